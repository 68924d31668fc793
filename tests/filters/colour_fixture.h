#pragma once
// Small builders for the colour filter tests: images of pseudo-random pixels, selection masks, areas and
// whole-image comparisons.

#include <cstdint>
#include <vector>

#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"

namespace colour_fixture {

inline uint32_t NextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Every pixel set from the generator; opaque sets alpha to the maximum.
template <class TTiled>
void FillRandom(TTiled& image, int w, int h, uint32_t seed, bool opaque)
{
    image.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint64_t v = uint64_t(NextRandom(seed)) << 32 | NextRandom(seed);
            using V = typename TTiled::Value;
            if constexpr (sizeof(V) == 4)
                v = opaque ? (v | 0xFF000000u) : v;
            else if constexpr (sizeof(V) == 8)
                v = opaque ? (v | 0xFFFF000000000000ull) : v;
            image.SetPixel(x, y, V(v));
        }
}

template <class TTiled>
std::vector<typename TTiled::Value> Pixels(const TTiled& image)
{
    std::vector<typename TTiled::Value> out(size_t(image.Width()) * size_t(image.Height()));
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.GetPixel(&out[size_t(y) * size_t(image.Width()) + size_t(x)], x, y);
    return out;
}

template <class TTiled>
int AllocatedTiles(const TTiled& image)
{
    int n = 0;
    for (int i = 0; i < image.TileCount(); ++i)
        n += image.Tiles()[i] != nullptr;
    return n;
}

// No selection, bounds = the whole image.
inline TFilterArea WholeArea(int w, int h)
{
    TFilterArea a;
    a.Init();
    a.bounds = TRect(0, 0, w, h);
    return a;
}

// The area of a selection mask set up as the filter commands do.
inline TFilterArea MaskArea(int w, int h, const koru::CImageTile8& mask, int offsetX = 0, int offsetY = 0)
{
    TFilterArea a;
    a.Init();
    a.Setup(TSize{w, h}, offsetX, offsetY, mask, nullptr);
    return a;
}

}  // namespace colour_fixture
