// Shared pieces of the benches: test documents of layers, their pixels, and a millisecond clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "core/blend/blend_mode.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A 32-bit integer hash (two multiply-xorshift rounds).
inline uint32_t Hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Resets the document to w x h and removes all of its layers.
inline void ResetEmpty(CDocument& doc, int w, int h)
{
    doc.Reset(w, h);
    while (doc.GetLayerCount() > 0)
        doc.GetLayers().RemoveAndReselect(0);
}

// Appends a w x h layer of the kind, with the next free id.
inline CLayer* AppendLayer(CDocument& doc, int kind, int w, int h)
{
    int index = -1;
    CLayer* l = doc.GetLayers().AppendNewLayer(index);
    l->Create(kind, w, h, &doc);
    l->SetId(doc.GetMaxLayerId() + 1);
    return l;
}

// Hashed noise of the seed (alpha at least 0x20) over the side x side square at (x0, y0).
inline void FillNoise(koru::CImageTile32& img, int x0, int y0, int side, uint32_t seed)
{
    std::vector<uint32_t> row(size_t(img.TilesX()) * 128);
    for (int y = y0; y < y0 + side; ++y) {
        img.GetRow(row.data(), x0, y, side);
        for (int x = x0; x < x0 + side; ++x) {
            const uint32_t h = Hash(seed ^ uint32_t(x * 7919 + y * 104729));
            row[size_t(x)] = ((h >> 24) | 0x20u) << 24 | (h & 0xFFFFFF);
        }
        img.SetRow(row.data(), x0, y, side);
    }
}

// An opaque w x h image of hashed noise, standing alone (the size of a filter's capture).
inline void MakeOpaqueNoiseImage(koru::CImageTile32& image, int w, int h)
{
    image.Resize(w, h);
    std::vector<uint32_t> row(size_t(image.TilesX()) * 128);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            row[size_t(x)] = 0xFF000000u | (Hash(uint32_t(x * 7919 + y * 104729)) & 0xFFFFFFu);
        image.SetRow(row.data(), 0, y, w);
    }
}

// A canvas x canvas document of `layers` layers, each a patch x patch square of noise at a hashed place: blocks of
// ten layers, three members of a multiplying folder with its own buffer, three of a pass-through folder with a
// mask, two at top level; the third member of each folder and the second top-level layer clip onto the layer
// below (3 of 10). Single top-level layers fill up the rest. Every fifth patch has a mask. With pyramids, the
// masks' and layers' pyramids are rebuilt. Returns the corner of the first patch.
inline void BuildLayeredDocument(CDocument& doc, int canvas, int patch, int layers, bool pyramids, int* firstX = nullptr,
                                 int* firstY = nullptr)
{
    ResetEmpty(doc, canvas, canvas);
    auto addPatch = [&](uint32_t seed) {
        CLayer* l = AppendLayer(doc, kLayer32bpp, canvas, canvas);
        const int x0 = int(Hash(seed) % uint32_t(canvas - patch)) & ~127;
        const int y0 = int(Hash(seed * 3 + 1) % uint32_t(canvas - patch));
        if (seed == 1) {
            if (firstX)
                *firstX = x0;
            if (firstY)
                *firstY = y0;
        }
        FillNoise(l->GetTiles32(), x0, y0, patch, seed);
        if (seed % 5 == 0) {
            CLayerMask* m = l->CreateMask();
            for (int r = 0; r < m->GetImage().TilesY(); r += 2)
                for (int c = 0; c < m->GetImage().TilesX(); ++c)
                    m->GetImage().SetTileValue(c, r, uint16_t(Hash(uint32_t(c + 97 * r)) & 0xFFFF));
            if (pyramids)
                m->GetPyramid().Rebuild();
        }
        if (pyramids)
            l->UpdatePyramidsRect(x0, y0, patch, patch);
        return l;
    };
    uint32_t seed = 1;
    while (doc.GetLayerCount() < layers) {
        if (layers - doc.GetLayerCount() < 10) {
            addPatch(seed++);
            continue;
        }
        for (int pass = 0; pass < 2; ++pass) {
            CLayer* members[3];
            for (CLayer*& m : members)
                m = addPatch(seed++);
            members[2]->SetClipping(true);
            CLayer* folder = AppendLayer(doc, kLayerFolder, canvas, canvas);
            folder->SetBlendMode(pass == 0 ? kBlendMul : 0);
            folder->SetOpacity(200);
            if (pass == 1) {
                folder->CreateMask()->GetImage().SetTileValue(3, 3, 0x8000);
                if (pyramids)
                    folder->GetMask()->GetPyramid().Rebuild();
            }
            for (CLayer* m : members)
                m->SetParentId(folder->GetId());
        }
        addPatch(seed++);
        addPatch(seed++)->SetClipping(true);
    }
}

// Adds `layers` opaque 32-bit side x side layers to the document (reset to side x side first): horizontal and
// vertical gradients over a checker of 37 x 53 cells, shifted per layer, with two bits of noise.
inline void AddGradientLayers(CDocument& doc, int side, int layers)
{
    doc.Reset(side, side);
    std::vector<uint32_t> row(static_cast<size_t>(side));
    for (int l = 0; l < layers; ++l) {
        int index = -1;
        CLayer* layer = doc.AddLayer32bpp(index, false, false);
        uint32_t seed = uint32_t(l + 1);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const uint32_t noise = (seed >> 28) & 3;
                const uint32_t r = uint32_t((x + 97 * l) * 255 / (side + 970)) + noise;
                const uint32_t g = uint32_t(y * 255 / side);
                const uint32_t bl = uint32_t((((x + l * 11) / 37 + y / 53) & 1) ? 200 : 40) + noise;
                row[size_t(x)] = 0xFF000000u | (std::min(r, 255u) << 16) | (g << 8) | bl;
            }
            layer->GetTiles32().SetRow(row.data(), 0, y, side);
        }
    }
}

}  // namespace bench
