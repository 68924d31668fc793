#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"

namespace {

TDabSample PenSample(double x, double y, double radius, double pressureOpacity, const TStrokeStyle* style)
{
    TDabSample s;
    s.x = x;
    s.y = y;
    s.radius = radius;
    s.pressureOpacity = pressureOpacity;
    s.style = style;
    return s;
}

}  // namespace

TEST(PenDab, CoverageAtThePressureFactorPerTargetFormat)
{
    TStrokeBuffers set;
    set.Resize(512, 512);
    koru::CImageTile32 layer32;
    layer32.Resize(512, 512);
    TStrokeStyle style;
    CBrush engine;
    engine.SetStrokeTarget32(nullptr, &layer32, nullptr, nullptr, &set);
    engine.SetLayerOffset(100, 50);

    TDabSample s = PenSample(20.5, 30.5, 6.0, 0.5, &style);
    bool drew = false;
    GetDabRoutine(kBrushPen)(engine, s, drew);
    EXPECT_TRUE(drew);
    // The disc lands at the sample plus the layer offset, in the 8-bit coverage.
    uint8_t v = 0;
    set.coverage8.GetPixel(&v, 120, 80);
    EXPECT_EQ(v, 127);
    set.coverage8.GetPixel(&v, 20, 30);
    EXPECT_EQ(v, 0);
    set.coverage8.GetPixel(&v, 120, 95);
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(layer32.HasTiles());  // never the layer itself
    // Bounds: the square of side 2r + 4 around the dab, in layer coordinates.
    EXPECT_EQ(s.bounds, TRect(12, 22, 16, 16));

    // Overlapping dabs keep the larger coverage.
    TDabSample lighter = PenSample(20.5, 30.5, 6.0, 0.25, &style);
    GetDabRoutine(kBrushPen)(engine, lighter, drew);
    set.coverage8.GetPixel(&v, 120, 80);
    EXPECT_EQ(v, 127);

    // 64-bit targets take the 16-bit coverage of block 0.
    koru::CImageTile64 layer64;
    layer64.Resize(512, 512);
    engine.SetStrokeTarget64(nullptr, &layer64, nullptr, nullptr, &set);
    engine.SetLayerOffset(0, 0);
    TDabSample deep = PenSample(200.5, 200.5, 8.0, 1.0, &style);
    drew = false;
    GetDabRoutine(99)(engine, deep, drew);
    EXPECT_TRUE(drew);
    uint16_t w = 0;
    set.blockCoverage16[0].GetPixel(&w, 200, 200);
    EXPECT_EQ(w, 65535);

    // A disc that cannot draw leaves the flag clear; no buffers, nothing drawn.
    TDabSample none = PenSample(10, 10, 0.0, 1.0, &style);
    drew = false;
    PenDab(engine, none, drew);
    EXPECT_FALSE(drew);
    engine.BindBuffers(kTargetBits32, nullptr);
    TDabSample lost = PenSample(10, 10, 4.0, 1.0, &style);
    PenDab(engine, lost, drew);
    EXPECT_FALSE(drew);
}

TEST(PickupStart, EachCopyPicksUpUnderItsOwnStartPoint)
{
    CBrushInfo brush;
    brush.SetKind(kBrushWatercolour);
    brush.options.value[1] = 25;  // refill: factor 0.75
    CStrokeList list;
    list.brush = &brush;
    list.Add(TStrokePoint(20, 20, 1.0));
    TStrokeStyle style;
    style.color = 0xFF0000FFu;

    TStrokeBuffers set;
    set.Resize(200, 100);
    koru::CImageTile32 layer;
    layer.Resize(200, 100);
    // Opaque red on the right half, transparent on the left.
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            layer.SetPixel(x, y, 0xFFFF0000u);
    CBrush engine;
    engine.SetDabKind(kBrushWatercolour);
    CSymmetry mirror;
    mirror.mode = CSymmetry::kMirror;
    engine.SetSymmetry(mirror);
    engine.SetCanvasInfo(200, 100, 350, 0.0, 1.0);
    engine.SetStrokeTarget32(nullptr, &layer, nullptr, nullptr, &set);
    CDirtyGrid grid(200, 100, 128);
    ASSERT_TRUE(engine.BeginStroke(list, style, 0, 1, grid));
    ASSERT_EQ(engine.PickupCount(), 2);
    // Copy 0 over transparent pixels keeps the stroke colour.
    const TPickupColor& a = engine.PickupAt(0);
    EXPECT_DOUBLE_EQ(a.amount, 1.0);
    EXPECT_DOUBLE_EQ(a.c0, 0.0);
    EXPECT_DOUBLE_EQ(a.c2, 255.0);
    // Copy 1 starts at (180, 20) over red: 0.75 of the way to red.
    const TPickupColor& b = engine.PickupAt(1);
    EXPECT_DOUBLE_EQ(b.c0, 255.0 * 0.75);
    EXPECT_DOUBLE_EQ(b.c2, 255.0 * 0.25);

    // Brushes that do not pick up colour leave the list alone.
    CBrushInfo pen;
    list.brush = &pen;
    CBrush other;
    ASSERT_TRUE(other.BeginStroke(list, style, 0, 1, grid));
    EXPECT_EQ(other.PickupCount(), 0);
}
