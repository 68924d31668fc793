#pragma once
// Documents for the PSD tests, benches and seeds: layers of every written kind, nested folders, masks,
// names inside and outside Shift-JIS, guides and a resolution.

#include <QString>

#include <cstdint>

#include "core/blend/blend_mode.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"

namespace psd_test {

inline CLayer* AppendLayer(CDocument& doc, int kind)
{
    int index = -1;
    CLayer* layer = doc.GetLayers().AppendNewLayer(index);
    layer->Create(kind, doc.GetWidth(), doc.GetHeight(), &doc);
    layer->SetId(doc.GetMaxLayerId() + 1);
    layer->SetName(QStringLiteral("Layer %1").arg(layer->GetId()));
    return layer;
}

inline uint32_t PatternPixel(int x, int y, int seed)
{
    uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y + 31 * seed) * 2246822519u;
    v ^= v >> 13;
    return v;
}

// Pattern pixels in the rectangle; alpha at least 1 (opaque with `opaque`).
inline void Paint32(koru::CImageTile32& image, int x0, int y0, int w, int h, int seed, bool opaque)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint32_t v = PatternPixel(x, y, seed);
            v = opaque ? (v | 0xFF000000u) : (v & 0x00FFFFFFu) | (((v >> 24) | 1u) << 24);
            image.SetPixel(x, y, v);
        }
}

// A mask (type 0) or stencil (type 1) layer appended on top: its coverage ramps from 0 at x0 to 255 at
// x0 + w - 1 over rows y0 .. y0 + h - 1, 0 elsewhere.
inline CLayer* AppendMasking(CDocument& doc, int type, int x0, int y0, int w, int h)
{
    CLayer* m = AppendLayer(doc, kLayer8bpp);
    m->SetMasking(true);
    m->SetMaskingType(type);
    m->SetName(type ? QStringLiteral("Stencil") : QStringLiteral("Mask"));
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            m->GetTiles8().SetPixel(x, y, uint8_t((x - x0) * 255 / (w > 1 ? w - 1 : 1)));
    return m;
}

// An opaque pattern layer named "Base" under a mask layer, and a second one under a stencil at opacity 200
// moved by (3, 2): on a w x h canvas (at least 24 x 16), both carried over as layer masks.
inline void BuildMaskedDocument(CDocument& doc, int w, int h)
{
    doc.Reset(w, h);
    doc.SetCheckerBg(true);
    CLayer* base = AppendLayer(doc, kLayer32bpp);
    base->SetName(QStringLiteral("Base"));
    Paint32(base->GetTiles32(), 0, 0, w, h, 1, true);
    AppendMasking(doc, 0, 2, 3, 12, 6);
    CLayer* second = AppendLayer(doc, kLayer32bpp);
    Paint32(second->GetTiles32(), 10, 0, w - 10, h / 2, 2, true);
    CLayer* stencil = AppendMasking(doc, 1, 0, 0, w - 4, h - 4);
    stencil->SetOpacity(200);
    stencil->SetOffset(3, 2);
}

// The layered document of the round trips on a w x h canvas (w and h at least 140 x 80): from the bottom
//   32-bit "Ink 1" with offset (-10, -20), clipping, mul; 8-bit "線画" in a colour; 1-bit hidden and alpha-
//   protected; 64-bit at opacity 128, screen; pen layer; folder "Outer" (closed) holding folder "Inner" (open,
//   pass-through) holding a 32-bit layer with an enabled mask and one with a disabled mask, named in Hangul
//   and in 300 hiragana.
inline void BuildLayeredDocument(CDocument& doc, int w, int h)
{
    doc.Reset(w, h);
    doc.SetCheckerBg(true);
    doc.SetDpi(300);
    doc.GetGuides() = {TGuide{0, 10.5}, TGuide{1, 33.25}};

    CLayer* ink = AppendLayer(doc, kLayer32bpp);
    ink->SetName(QStringLiteral("Ink 1"));
    Paint32(ink->GetTiles32(), 5, 25, 130, 50, 1, false);
    ink->SetOffset(-10, -20);
    ink->SetClipping(true);
    ink->SetBlendMode(kBlendMul);

    CLayer* grey = AppendLayer(doc, kLayer8bpp);
    grey->SetName(QString::fromUtf8("線画"));
    grey->SetColor(0xFF2040A0u);
    for (int y = 3; y < 60; ++y)
        for (int x = 100; x < 137; ++x)
            grey->GetTiles8().SetPixel(x, y, uint8_t(PatternPixel(x, y, 2)));

    CLayer* bits = AppendLayer(doc, kLayer1bpp);
    bits->SetColor(0xFF00FF00u);
    for (int y = 0; y < h; y += 3)
        for (int x = y % 7; x < w; x += 5)
            bits->GetTiles1().SetPixel(x, y, 1);
    bits->SetVisible(false);
    bits->SetProtectAlpha(true);

    CLayer* deep = AppendLayer(doc, kLayer64bpp);
    for (int y = 40; y < 70; ++y)
        for (int x = 1; x < 60; ++x) {
            const uint64_t v = uint64_t(PatternPixel(x, y, 4)) * 0x100000001ull | 0xFFFF000000000000ull;
            deep->GetTiles64().SetPixel(x, y, v);
        }
    deep->SetOpacity(128);
    deep->SetBlendMode(kBlendScreen);

    CLayer* pen = AppendLayer(doc, kLayerPen);
    Paint32(pen->GetTiles32(), 60, 10, 9, 9, 5, true);

    CLayer* masked = AppendLayer(doc, kLayer32bpp);
    masked->SetName(QString::fromUtf8("한국어"));
    Paint32(masked->GetTiles32(), 0, 0, 129, 3, 6, true);
    CLayerMask* m = masked->CreateMask();
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 90; ++x)
            m->GetImage().SetPixel(x, y, y < 10 ? 0xFFFF : y < 20 ? 0x8000 : 0x1200);
    masked->SetBlendMode(kBlendHue);

    CLayer* off = AppendLayer(doc, kLayer32bpp);
    QString longName;
    for (int i = 0; i < 300; ++i)
        longName += QChar(0x3042);
    off->SetName(longName);
    Paint32(off->GetTiles32(), 30, 30, 20, 20, 7, true);
    off->CreateMask()->GetImage().SetPixel(35, 35, 0xFFFF);
    off->GetMask()->SetEnabled(false);

    CLayer* inner = AppendLayer(doc, kLayerFolder);
    inner->SetName(QStringLiteral("Inner"));
    inner->SetBlendMode(0);
    inner->SetFolderOpen(true);
    CLayer* outer = AppendLayer(doc, kLayerFolder);
    outer->SetName(QStringLiteral("Outer"));
    outer->SetFolderOpen(false);
    outer->SetOpacity(200);
    masked->SetParentId(inner->GetId());
    off->SetParentId(inner->GetId());
    inner->SetParentId(outer->GetId());

    doc.SetCurrentLayer(2);
}

}  // namespace psd_test
