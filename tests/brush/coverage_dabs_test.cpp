/*
 * Draws single dabs through the routine table and checks where each kind writes, how strong the
 * result is and which rect it reports. A fixture binds one engine to a layer of one bit depth and
 * to a set of work buffers; a test fills in a sample, draws it, then reads pixels back from the
 * buffers or the layer. No merge step runs here, so the values read from the buffers are the dab's
 * own coverage. Written tiles stay in the fixture, so the table-driven cases build a new one for
 * each case. The last test needs no engine and checks the rect arithmetic alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/dab_steps.h"

using namespace koru;

namespace {

// An engine bound to a target of one format and a set of buffers, with the brush of the kind.
struct TDabFixture {
    TStrokeBuffers set;
    CImageTile1 layer1;
    CImageTile8 layer8;
    CImageTile16 layer16;
    CImageTile32 layer32;
    CImageTile64 layer64;
    CBrushInfo brush;
    CStrokeList list;
    TPaintParams params;
    CBrush engine;

    // All five layers get the canvas size, but just the one matching the format is bound. The kind
    // is set twice, on the brush info for its options and on the engine, because Draw picks the
    // routine from the engine's kind.
    TDabFixture(int format, int kind, int w = 256, int h = 256)
    {
        set.Resize(w, h);
        layer1.Resize(w, h);
        layer8.Resize(w, h);
        layer16.Resize(w, h);
        layer32.Resize(w, h);
        layer64.Resize(w, h);
        brush.SetKind(kind);
        list.brush = &brush;
        switch (format) {
        case kTargetBits1: engine.SetStrokeTarget1(nullptr, &layer1, nullptr, nullptr, &set); break;
        case kTargetBits8: engine.SetStrokeTarget8(nullptr, &layer8, nullptr, nullptr, &set); break;
        case kTargetBits16: engine.SetStrokeTarget16(nullptr, &layer16, nullptr, nullptr, &set); break;
        case kTargetBits32: engine.SetStrokeTarget32(nullptr, &layer32, nullptr, nullptr, &set); break;
        default: engine.SetStrokeTarget64(nullptr, &layer64, nullptr, nullptr, &set); break;
        }
        engine.SetDabKind(kind);
    }

    // InitDabSample must run first: the centre and radius set afterwards replace whatever it put
    // there. The other sample values stay as it left them unless a test changes them.
    TDabSample Sample(double x, double y, double r)
    {
        TDabSample s;
        InitDabSample(s, &list, &params);
        s.x = x;
        s.y = y;
        s.radius = r;
        return s;
    }

    // The flag starts false, so a true result can only come from the routine itself.
    bool Draw(TDabSample& s)
    {
        bool drew = false;
        GetDabRoutine(engine.DabKind())(engine, s, drew);
        return drew;
    }
};

enum EWrites { kNone, kCov8, kCov16, kEdge, kLayer };

// Judges by allocated tiles, not by pixel values, so a buffer must start without tiles for the
// answer to mean anything. The edge pair counts as one target and needs tiles in both of its
// buffers. If more than one target was touched the result is -1, which matches no table entry and
// makes the comparison fail.
EWrites WhatChanged(TDabFixture& f)
{
    const bool cov8 = f.set.coverage8.HasTiles(), cov16 = f.set.blockCoverage16[0].HasTiles();
    const bool edge = f.set.edgeFore8.HasTiles() && f.set.edgeBack8.HasTiles();
    const bool layer = f.layer1.HasTiles() || f.layer8.HasTiles();
    const int count = int(cov8) + int(cov16) + int(edge) + int(layer);
    if (count > 1)
        return EWrites(-1);
    return cov8 ? kCov8 : cov16 ? kCov16 : edge ? kEdge : layer ? kLayer : kNone;
}

}  // namespace

TEST(CoverageDabs, EachKindWritesItsBufferOnEveryFormat)
{
    // The order here must match the columns of the writes arrays, since one index reads both.
    const int formats[5] = {kTargetBits1, kTargetBits8, kTargetBits16, kTargetBits32, kTargetBits64};
    struct Case {
        int kind;
        EWrites writes[5];  // 1, 8, 16, 32, 64 bits
    };
    const Case cases[] = {
        {kBrushPen, {kCov8, kCov8, kCov16, kCov8, kCov16}},
        {kBrushAir, {kLayer, kCov16, kCov16, kCov16, kCov16}},
        {kBrushEraser, {kCov16, kCov16, kCov16, kCov16, kCov16}},
        {kBrushDot, {kCov8, kCov8, kNone, kCov8, kNone}},
        {kBrushEdge, {kEdge, kEdge, kEdge, kEdge, kEdge}},
        {kBrushEdge2, {kEdge, kEdge, kEdge, kEdge, kEdge}},
        {kBrushBlur, {kNone, kCov8, kNone, kCov8, kNone}},
        {kBrushClone, {kLayer, kLayer, kNone, kCov8, kNone}},
        {kBrushPattern, {kCov8, kCov8, kNone, kCov8, kNone}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 5; ++i) {
            TDabFixture f(formats[i], c.kind);
            f.brush.blocks[0].cloneOffsetX = 40;
            // A clone on 1 and 8 bits needs source pixels in the layer. Filling them allocates
            // tiles, so the tile check could no longer tell whether the dab wrote; these two cases
            // read a pixel instead and skip the table comparison.
            const bool copies = c.kind == kBrushClone && (formats[i] == kTargetBits8 || formats[i] == kTargetBits1);
            if (copies) {
                // Content under the clone source, so that a copy changes the layer.
                for (int y = 20; y < 60; ++y)
                    for (int x = 60; x < 110; ++x) {
                        f.layer8.SetPixel(x, y, 200);
                        f.layer1.SetPixel(x, y, 1);
                    }
            }
            TDabSample s = f.Sample(40.5, 40.5, 6.0);
            const bool drew = f.Draw(s);
            if (copies) {
                // The copy lands in the layer: pixel (40, 40) takes (80, 40).
                uint8_t v = 0;
                if (formats[i] == kTargetBits8)
                    f.layer8.GetPixel(&v, 40, 40);
                else
                    f.layer1.GetPixel(&v, 40, 40);
                EXPECT_EQ(v, formats[i] == kTargetBits8 ? 200 : 1) << "clone " << i;
                EXPECT_TRUE(drew);
                continue;
            }
            EXPECT_EQ(WhatChanged(f), c.writes[i]) << "kind " << c.kind << " format " << formats[i];
            EXPECT_EQ(drew, c.writes[i] != kNone) << "kind " << c.kind << " format " << formats[i];
            // The rect is expected even for formats the kind skips, so it can't be used to tell
            // whether something was drawn. Here 40.5 - 6 - 2 = 32.5 is cut to 32, and the size is
            // 2 * 6 + 4 = 16.
            EXPECT_EQ(s.bounds, TRect(32, 32, 16, 16)) << "kind " << c.kind;
        }
    }
}

TEST(CoverageDabs, StrengthIsThePressureFactorAndTheDabLandsAtTheLayerOffset)
{
    for (int format : {kTargetBits32, kTargetBits64}) {
        TDabFixture f(format, kBrushPen);
        f.engine.SetLayerOffset(30, -10);
        // With the offset (30, -10) the centre moves to (80.5, 50.5), hence the reads at (80, 50).
        // The rect below stays at the unshifted position.
        TDabSample s = f.Sample(50.5, 60.5, 5.0);
        s.pressureOpacity = 0.5;
        s.opacity = 0.25;  // the brush's alpha is the merge's
        EXPECT_TRUE(f.Draw(s));
        if (format == kTargetBits32) {
            uint8_t v = 0;
            f.set.coverage8.GetPixel(&v, 80, 50);
            // 0.5 * 255 = 127.5, cut to 127. Had the opacity of 0.25 been applied as well, the
            // value would be near 31.
            EXPECT_EQ(v, 127);
        } else {
            uint16_t v = 0;
            f.set.blockCoverage16[0].GetPixel(&v, 80, 50);
            EXPECT_EQ(v, 32767);
        }
        EXPECT_EQ(s.bounds, TRect(43, 53, 14, 14));  // canvas pixels
    }
    // The eraser and air run at the dab's opacity.
    TDabFixture e(kTargetBits8, kBrushEraser);
    TDabSample s = e.Sample(50.5, 60.5, 5.0);
    s.opacity = 0.5;
    EXPECT_TRUE(e.Draw(s));
    uint16_t v = 0;
    e.set.blockCoverage16[0].GetPixel(&v, 50, 60);
    EXPECT_EQ(v, 32767);
}

TEST(CoverageDabs, EdgeRings)
{
    struct Case {
        int kind, width;
        double radius;
        // The two probes sit one pixel either side of the inner radius. For radius 4, distance 3
        // must be full and distance 5 empty, while the pixel at the radius itself is not checked.
        int innerReach;  // pixels from the centre still inside the inner disc; -1: no inner disc
    };
    // The width means a percentage of the radius for kBrushEdge, so 25 gives 0.75 * 20 = 15, but
    // pixels for kBrushEdge2, so 2 gives 20 - 2 = 18.
    const Case cases[] = {
        {kBrushEdge, 80, 20.0, 3},    // inner radius 0.2 r = 4
        {kBrushEdge, 25, 20.0, 14},   // 15
        {kBrushEdge2, 2, 20.0, 17},   // r - 2 = 18
        {kBrushEdge2, 20, 20.0, -1},  // width at the radius: only the outer disc
        {kBrushEdge2, 100, 20.0, -1},
    };
    for (const Case& c : cases) {
        TDabFixture f(kTargetBits32, c.kind);
        f.brush.options.value[0] = c.width;
        TDabSample s = f.Sample(100.5, 100.5, c.radius);
        EXPECT_TRUE(f.Draw(s));
        uint8_t outer = 0, inner = 0;
        f.set.edgeFore8.GetPixel(&outer, 100 + 18, 100);
        EXPECT_EQ(outer, 255) << c.kind << " " << c.width;
        if (c.innerReach < 0) {
            EXPECT_FALSE(f.set.edgeBack8.HasTiles()) << c.width;
            continue;
        }
        f.set.edgeBack8.GetPixel(&inner, 100 + c.innerReach, 100);
        EXPECT_EQ(inner, 255) << c.kind << " " << c.width;
        f.set.edgeBack8.GetPixel(&inner, 100 + c.innerReach + 2, 100);
        EXPECT_EQ(inner, 0) << c.kind << " " << c.width;
    }
}

TEST(CoverageDabs, DotPenWeights)
{
    struct Case {
        double x, y;
        int size;
        int px, py;
        uint8_t expected;
    };
    const Case cases[] = {
        {10.5, 10.5, 1, 10, 10, 255},  // a pixel centre: that pixel alone
        {10.5, 10.5, 1, 11, 10, 0},
        {10.5, 10.5, 1, 10, 11, 0},
        {10.0, 10.5, 1, 9, 10, 135},   // 9/17 of 256
        {10.0, 10.5, 1, 10, 10, 120},  // 8/17: the fraction is quantised down
        {10.0, 10.5, 1, 11, 10, 0},
        {20.5, 20.5, 3, 19, 19, 255},  // size 3 at a centre: 3 x 3 whole pixels from 19
        {20.5, 20.5, 3, 21, 21, 255},
        {20.5, 20.5, 3, 22, 21, 0},
        {20.5, 20.5, 3, 18, 20, 0},
    };
    for (const Case& c : cases) {
        TDabFixture f(kTargetBits8, kBrushDot, 64, 64);
        // The dot takes its size from the paint parameters; the sample's own radius stays 0.5 in
        // every case, even for size 3.
        f.params.radius = c.size;
        TDabSample s = f.Sample(c.x, c.y, 0.5);
        EXPECT_TRUE(f.Draw(s));
        uint8_t v = 0;
        f.set.coverage8.GetPixel(&v, c.px, c.py);
        EXPECT_EQ(v, c.expected) << c.x << "," << c.y << " size " << c.size << " at " << c.px << "," << c.py;
    }
    // Written by maximum, through the mask, skipping pixels outside the buffer.
    TDabFixture f(kTargetBits32, kBrushDot, 64, 64);
    CImageTile8 mask;
    mask.Resize(64, 64);
    mask.FillUniform(255);
    mask.SetPixel(31, 30, 100);
    f.engine.selection = &mask;
    // Size 2 centred on 31.0 spans 30 to 32, so pixels 30 and 31 are covered whole and pixel 32
    // gets nothing. At (31, 30) the mask value 100 scales full coverage down to 100.
    f.params.radius = 2;
    f.set.coverage8.SetPixel(32, 30, 250);  // weight 0 there: the larger value stays
    f.set.coverage8.SetPixel(31, 31, 10);
    TDabSample s = f.Sample(31.0, 31.0, 0.5);
    EXPECT_TRUE(f.Draw(s));
    uint8_t v = 0;
    f.set.coverage8.GetPixel(&v, 32, 30);
    EXPECT_EQ(v, 250);
    f.set.coverage8.GetPixel(&v, 31, 31);
    EXPECT_EQ(v, 255);
    f.set.coverage8.GetPixel(&v, 31, 30);
    EXPECT_EQ(v, 100);
    // The centre lies left of the buffer, yet the dab still counts as drawn.
    TDabSample edge = f.Sample(-1.0, 63.5, 0.5);
    EXPECT_TRUE(f.Draw(edge));
}

TEST(CoverageDabs, AirOnOneBitLayersWritesTheLayerDithered)
{
    TDabFixture dark(kTargetBits1, kBrushAir);
    // If the offset were applied, the dab would land far outside the 256-pixel layer and the count
    // below would be 0.
    dark.engine.SetLayerOffset(1000, 1000);  // the layer is addressed in canvas pixels
    TDabSample s = dark.Sample(100, 100, 40);
    EXPECT_TRUE(dark.Draw(s));
    int set = 0;
    for (int y = 60; y < 140; ++y)
        for (int x = 60; x < 140; ++x) {
            uint8_t b = 0;
            dark.layer1.GetPixel(&b, x, y);
            set += b;
        }
    EXPECT_GT(set, 100);      // soft and dithered: some bits,
    // The limit is 4800, just under the disc's area of about 5027 pixels, so a solidly filled disc
    // would fail.
    EXPECT_LT(set, 40 * 40 * 3);  // never the whole disc
    // Erasing (or a light colour) writes 0 bits.
    TDabFixture erase(kTargetBits1, kBrushAir);
    erase.layer1.FillUniform(1);
    erase.engine.SetErase(true);
    TDabSample e = erase.Sample(100, 100, 40);
    EXPECT_TRUE(erase.Draw(e));
    // Starts at 1 so that the 0 expected below has to come from the layer.
    uint8_t b = 1;
    erase.layer1.GetPixel(&b, 100, 100);
    EXPECT_EQ(b, 0);
}

TEST(CoverageDabs, BadRadiiAndCentresDrawNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN fails every ordered comparison, so a plain "radius <= 0" test would let it through;
    // 1e300 is finite but far too large to convert to int.
    const double radii[] = {0.0, -2.0, nan, 1e300};
    for (int kind : {kBrushPen, kBrushAir, kBrushEraser, kBrushEdge, kBrushBlur, kBrushPattern, kBrushClone}) {
        for (double r : radii) {
            TDabFixture f(kTargetBits32, kind);
            TDabSample s = f.Sample(50, 50, r);
            EXPECT_FALSE(f.Draw(s)) << kind << " " << r;
        }
        TDabFixture f(kTargetBits32, kind);
        // This centre is a valid number, only far off the canvas, unlike the NaN centre below,
        // which must also leave the rect empty.
        TDabSample far = f.Sample(-1e7, 50, 5);
        EXPECT_FALSE(f.Draw(far)) << kind;
        TDabSample lost = f.Sample(nan, 50, 5);
        EXPECT_FALSE(f.Draw(lost)) << kind;
        EXPECT_TRUE(lost.bounds.IsEmpty());
    }
}

TEST(DabSteps, DabRectFromRadius)
{
    struct Case {
        double x, y, r;
        TRect expected;
    };
    // The corner is centre - radius - 2 and the side 2 * radius + 4. For x = -3.5 and radius 2 the
    // corner is -7.5, which becomes -7, where rounding down would give -8.
    const Case cases[] = {
        {10.5, 10.5, 1.0, TRect(7, 7, 6, 6)},
        {0.0, 0.0, 0.5, TRect(-2, -2, 5, 5)},
        {-3.5, 4.25, 2.0, TRect(-7, 0, 8, 8)},  // truncation toward zero
        {100.0, 100.0, std::numeric_limits<double>::quiet_NaN(), TRect()},
    };
    for (const Case& c : cases) {
        TDabSample s;
        s.x = c.x;
        s.y = c.y;
        s.radius = c.r;
        SetDabRectFromRadius(s);
        EXPECT_EQ(s.bounds, c.expected) << c.x << " " << c.r;
    }
    // Unites into what the sample already holds.
    TDabSample s;
    s.bounds = TRect(0, 0, 1, 1);
    s.x = s.y = 20.0;
    s.radius = 1.0;
    SetDabRectFromRadius(s);
    // The dab alone gives (17, 17, 6, 6), which ends at 23; joined with the pixel at the origin,
    // the rect runs from 0 to 23.
    EXPECT_EQ(s.bounds, TRect(0, 0, 23, 23));
}
