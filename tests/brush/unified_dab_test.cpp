#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/base/tip_image.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/unified_dab.h"

namespace {

constexpr uint64_t kOpaqueBlue64 = 0xFFFF00000000FFFFull;

// A unified brush over a 256 x 256 layer of the asked format (32-bit: opaque red).
struct TUnifiedFixture {
    TStrokeBuffers buffers;
    koru::CImageTile32 layer32, backup32;
    koru::CImageTile64 layer64, backup64;
    koru::CImageTile8 layer8;
    TStrokeStyle style;
    CBrushInfo brush;
    CStrokeList list;
    CBrush engine;

    explicit TUnifiedFixture(int format = kTargetBits32)
    {
        buffers.Resize(256, 256);
        brush.SetKindUnified();
        brush.ResetUnified();
        list.brush = &brush;
        style.radius = 10.0;
        if (format == kTargetBits64) {
            layer64.Resize(256, 256);
            backup64.Resize(256, 256);
            engine.SetStrokeTarget64(nullptr, &layer64, &backup64, nullptr, &buffers);
        } else if (format == kTargetBits8) {
            layer8.Resize(256, 256);
            engine.SetStrokeTarget8(nullptr, &layer8, nullptr, nullptr, &buffers);
        } else {
            layer32.Resize(256, 256);
            layer32.FillRect(0, 0, 256, 256, 0xFFFF0000u);
            backup32.Resize(256, 256);
            engine.SetStrokeTarget32(nullptr, &layer32, &backup32, nullptr, &buffers);
        }
        engine.slotColor[0] = kOpaqueBlue64;
    }
    TUnifiedBrushParams& Block(int i = 0) { return brush.blocks[i]; }
    TDabSample Sample(double x, double y, double radius, int block = 0)
    {
        TDabSample s;
        s.strokeList = &list;
        s.style = &style;
        s.x = s.lastX = x;
        s.y = s.lastY = y;
        s.radius = radius;
        s.size = 2 * radius;
        s.block = block;
        s.firstDab = 1;
        return s;
    }
    bool Draw(TDabSample& s)
    {
        bool drew = false;
        UnifiedDab(engine, s, drew);
        return drew;
    }
    uint16_t Plane(int x, int y, int block = 0)
    {
        uint16_t v = 0;
        buffers.blockCoverage16[block].GetPixel(&v, x, y);
        return v;
    }
    uint64_t Work(int x, int y, int block = 0)
    {
        uint64_t v = 0;
        buffers.blockColor64[block].GetPixel(&v, x, y);
        return v;
    }
};

uint32_t Ch(uint64_t p, int shift) { return uint32_t((p >> shift) & 0xFFFF); }

}  // namespace

TEST(UnifiedDab, OpacityByInterval)
{
    struct Case {
        double g;
        bool byInterval, prioritizeAA, roller;
        double interval, expected;
    };
    const Case cases[] = {
        {0.5, true, false, false, 0.25, 1.0 - std::pow(0.5, 0.25)},  // about 0.159
        {1.0, true, false, false, 0.25, 1.0 - std::pow(0.001, 0.25)},
        {0.5, true, false, false, 1.0, 0.5},   // intervals of 1 and more keep G
        {0.5, true, true, false, 0.25, 0.5},   // antialias priority keeps G
        {0.5, true, false, true, 0.25, 0.5},   // ribbons keep G
        {0.5, false, false, false, 0.25, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(UnifiedOpacityFactor(c.g, c.byInterval, c.prioritizeAA, c.roller, c.interval), c.expected, 1e-12)
            << c.g << " " << c.interval;

    // The coverage dab carries the factor: int(65535 x 0.159...) at the centre.
    TUnifiedFixture f(kTargetBits8);
    f.Block().uOpacity = 0.5;
    f.Block().uOpacityByInterval = true;
    f.Block().uInterval = 0.25;
    TDabSample s = f.Sample(100, 100, 10);
    EXPECT_TRUE(f.Draw(s));
    EXPECT_NEAR(f.Plane(100, 100), int(65535 * (1.0 - std::pow(0.5, 0.25))), 1);
    EXPECT_EQ(s.bounds, TRect(88, 88, 25, 25));
}

TEST(UnifiedDab, CoverageModesAndTipColours)
{
    // 8-bit targets, the "mono" destination and the eraser all draw coverage; colour stays untouched.
    for (int variant = 0; variant < 3; ++variant) {
        TUnifiedFixture f(variant == 0 ? kTargetBits8 : kTargetBits32);
        if (variant == 1)
            f.brush.uDest = kDestMono;
        if (variant == 2)
            f.brush.uEraser = true;
        TDabSample s = f.Sample(60, 60, 6);
        EXPECT_TRUE(f.Draw(s)) << variant;
        EXPECT_EQ(f.Plane(60, 60), 65535) << variant;
        EXPECT_FALSE(f.buffers.blockColor64[0].HasTiles()) << variant;
    }
    // A white background tip colour draws no coverage; a black one full coverage.
    for (uint32_t back : {0xFFFFFFFFu, 0xFF000000u}) {
        TUnifiedFixture f(kTargetBits8);
        f.style.backColor = back;
        f.Block().TipAt(0).uStrokeColor = false;
        f.Block().TipAt(0).uColor = kColorBack;
        TDabSample s = f.Sample(60, 60, 6);
        f.Draw(s);
        EXPECT_EQ(f.Plane(60, 60), back == 0xFFFFFFFFu ? 0 : 65535);
    }
}

TEST(UnifiedDab, ScatterPointDropsDabsOverCoverage)
{
    TUnifiedFixture f(kTargetBits8);
    f.Block().uScatterEnabled = true;
    f.Block().uScatterPoint = true;
    f.Block().uScatterPointDensityPer = 150;
    TDabSample a = f.Sample(100, 100, 4);
    EXPECT_TRUE(f.Draw(a));
    // Within 1.5 x 4 = 6 pixels of a drawn pixel: dropped; further away: drawn.
    TDabSample near = f.Sample(108, 100, 4);
    EXPECT_FALSE(f.Draw(near));
    EXPECT_EQ(f.Plane(110, 100), 0);
    TDabSample far = f.Sample(120, 100, 4);
    EXPECT_TRUE(f.Draw(far));
    EXPECT_EQ(f.Plane(120, 100), 65535);

    // The colour work image is tested the same way by alpha.
    TUnifiedFixture c;
    c.Block().uScatterEnabled = true;
    c.Block().uScatterPoint = true;
    TDabSample b = c.Sample(100, 100, 4);
    EXPECT_TRUE(c.Draw(b));
    EXPECT_EQ(c.Work(100, 100), kOpaqueBlue64);
    TDabSample again = c.Sample(105, 100, 4);
    EXPECT_FALSE(c.Draw(again));
}

TEST(UnifiedDab, WaterColourMixValues)
{
    // Mix: alpha-weighted channels, alpha the mean of the weights.
    const uint64_t red = 0xFFFFFFFF00000000ull, blue = kOpaqueBlue64;
    const uint64_t half = MixWaterColour(red, blue, 0.5);
    EXPECT_EQ(Ch(half, 32), 32767u);
    EXPECT_EQ(Ch(half, 0), 32767u);
    EXPECT_EQ(half >> 48, 32767u);
    EXPECT_EQ(MixWaterColour(0, 0, 0.3), 0u);
    EXPECT_EQ(MixWaterColour(red, 0, 0.3) & 0xFFFFFFFFFFFFull, red & 0xFFFFFFFFFFFFull);
    // Water: full water takes the picked alpha, none keeps 65535.
    EXPECT_EQ(WaterAlpha(100, 1.0, 1000), 1000u);
    EXPECT_EQ(WaterAlpha(0, 1.0, 1000), 65535u);
    EXPECT_EQ(WaterAlpha(50, 1.0, 0), 32767u);
}

TEST(UnifiedDab, WaterColourOnTheLayer)
{
    struct Case {
        int mix, water;
        double expectedRed;  // share of the picked red in the dab colour
    };
    // "uWcMix" 100 mixes at 99 % unless the water is 100 too.
    const Case cases[] = {{100, 100, 1.0}, {100, 50, 0.99}, {0, 100, 0.0}};
    for (const Case& c : cases) {
        TUnifiedFixture f;
        f.brush.uDest = kDestLayer;
        f.Block().uStrokeMix = kMixWatercolour;
        f.Block().uWcMix = c.mix;
        f.Block().uWcWater = c.water;
        TDabSample s = f.Sample(100, 100, 8);
        ASSERT_TRUE(f.Draw(s)) << c.mix << " " << c.water;
        const uint64_t p = f.Work(100, 100);
        EXPECT_NEAR(Ch(p, 32) / 65535.0, c.expectedRed, 0.002) << c.mix << " " << c.water;
        EXPECT_NEAR(Ch(p, 0) / 65535.0, 1.0 - c.expectedRed, 0.002) << c.mix << " " << c.water;
        // The layer was loaded beside the dab: the work image holds it.
        EXPECT_EQ(f.Work(30, 30), 0xFFFFFFFF00000000ull);
    }

    // "uWcExt" 1 carries the first picked colour for five dabs; 0 carries none.
    for (int ext : {0, 1}) {
        TUnifiedFixture f;
        f.brush.uDest = kDestLayer;
        f.Block().uStrokeMix = kMixWatercolour;
        f.Block().uWcExt = ext;
        const double expected[5] = {0.8, 0.6, 0.4, 0.2, 0.0};
        for (int n = 0; n < 5; ++n) {
            TDabSample s = f.Sample(40 + 30 * n, 100, 6);
            s.firstDab = n == 0;
            f.Draw(s);
            EXPECT_NEAR(f.Block().wcCarried, ext ? expected[n] : 0.0, 1e-9) << ext << " " << n;
        }
    }

    // Over a transparent layer with full water the colour has no alpha: nothing drawn.
    TUnifiedFixture t(kTargetBits64);
    t.brush.uDest = kDestLayer;
    t.Block().uStrokeMix = kMixWatercolour;
    t.Block().uWcMix = 100;
    t.Block().uWcWater = 100;
    TDabSample s = t.Sample(100, 100, 8);
    EXPECT_FALSE(t.Draw(s));
    EXPECT_EQ(t.Work(100, 100), 0u);
}

TEST(UnifiedDab, SmudgeDragsTheLayerAndClearsItsCoverage)
{
    TUnifiedFixture f;
    f.layer32.FillRect(128, 0, 128, 256, 0xFF0000FFu);  // red left, blue right
    f.brush.uDest = kDestLayer;
    f.Block().uStrokeMix = kMixSmudge;
    TDabSample s = f.Sample(130, 100, 6);
    s.lastX = 124;  // moving from the red half into the blue one
    ASSERT_TRUE(f.Draw(s));
    const uint64_t p = f.Work(130, 100);
    EXPECT_EQ(p, 0xFFFFFFFF00000000ull);  // full coverage at the centre takes the red from the previous place
    EXPECT_EQ(f.Work(160, 100), kOpaqueBlue64);
    EXPECT_EQ(f.Plane(130, 100), 0);  // the coverage was only a step
}

TEST(UnifiedDab, OpaqueDabOnA64BitLayerEndsOpaque)
{
    TUnifiedFixture f(kTargetBits64);
    f.Block().uEnabled = true;
    TDabSample s = f.Sample(100.3, 100.7, 20);
    s.opacity = 1.0;
    ASSERT_TRUE(f.Draw(s));
    EXPECT_EQ(f.Work(100, 100), kOpaqueBlue64);
    EXPECT_EQ(f.Work(100, 90), kOpaqueBlue64);
    f.engine.MergeUnified(f.brush, f.style, TRect(60, 60, 80, 80), kTargetBits64);
    uint64_t out = 0;
    f.layer64.GetPixel(&out, 100, 100);
    EXPECT_EQ(out, kOpaqueBlue64);
}

TEST(UnifiedDab, BadInputDrawsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        TUnifiedFixture f;
        TDabSample a = f.Sample(100, 100, nan);
        EXPECT_FALSE(f.Draw(a));
        TDabSample b = f.Sample(nan, 100, 5);
        EXPECT_FALSE(f.Draw(b));
        TDabSample huge = f.Sample(100, 100, 1e300);
        EXPECT_FALSE(f.Draw(huge));
        TDabSample missingTip = f.Sample(100, 100, 5);
        missingTip.tipIndex = 3;
        EXPECT_FALSE(f.Draw(missingTip));
        f.Block().tips.clear();
        TDabSample noTips = f.Sample(100, 100, 5);
        EXPECT_FALSE(f.Draw(noTips));
        EXPECT_FALSE(f.buffers.blockColor64[0].HasTiles());
        TDabSample noBrush = f.Sample(100, 100, 5);
        noBrush.strokeList = nullptr;
        EXPECT_FALSE(f.Draw(noBrush));
    }
    // Stroke layers 1 and 2 on the "layer" destination draw nothing in colour mode.
    TUnifiedFixture f;
    f.brush.uDest = kDestLayer;
    for (int block : {1, 2}) {
        TDabSample s = f.Sample(100, 100, 5, block);
        EXPECT_FALSE(f.Draw(s)) << block;
    }
    TDabSample zero = f.Sample(100, 100, 5, 0);
    EXPECT_TRUE(f.Draw(zero));
    EXPECT_EQ(GetDabRoutine(kBrushUnified), &UnifiedDab);
}

TEST(UnifiedDab, RibbonStartsAtTheThirdPoint)
{
    for (int format : {kTargetBits8, kTargetBits32}) {
        TUnifiedFixture f(format);
        f.Block().uDraw = kDrawRoller;
        f.engine.perCopyState[0].resize(1);
        const double xs[3] = {50, 70, 90};
        bool drew[3];
        for (int i = 0; i < 3; ++i) {
            TDabSample s = f.Sample(xs[i], 100, 6);
            s.firstDab = i == 0;
            drew[i] = f.Draw(s);
        }
        EXPECT_FALSE(drew[0]) << format;
        EXPECT_FALSE(drew[1]) << format;
        EXPECT_TRUE(drew[2]) << format;
        // The first segment, 50 to 70 in a band 12 pixels wide, is drawn; nothing past it or beside it.
        if (format == kTargetBits8) {
            EXPECT_GT(f.Plane(60, 100), 0);
            EXPECT_EQ(f.Plane(60, 110), 0);
            EXPECT_EQ(f.Plane(80, 100), 0);
        } else {
            EXPECT_GT(f.Work(60, 100) >> 48, 0u);
            EXPECT_EQ(f.Work(60, 110), 0u);
            EXPECT_EQ(f.Work(80, 100), 0u);
        }
        // 20 pixels are 1.67 diameters; round tips of side 14 in cells of 14 advance as many tips.
        EXPECT_NEAR(f.engine.PerCopyState(0, 0).accumulator, 20.0 / 12.0, 1e-9);
    }
    // A ribbon without tips draws nothing.
    TUnifiedFixture f(kTargetBits8);
    f.Block().uDraw = kDrawRoller;
    f.engine.perCopyState[0].resize(1);
    for (int i = 0; i < 3; ++i) {
        TDabSample s = f.Sample(50 + 20 * i, 100, 6);
        if (i == 2)
            f.Block().tips.clear();
        EXPECT_FALSE(f.Draw(s));
    }
}

TEST(UnifiedDab, BitmapTipsStampWithinTheSelection)
{
    for (int format : {kTargetBits8, kTargetBits32}) {
        TUnifiedFixture f(format);
        TTipImageSet tips;
        koru::CImage32 square(32, 32);
        square.Fill(0xFF000000u);
        tips.LoadSlot(square, 0, 0);
        f.Block().tipImages = &tips;
        f.Block().TipAt(0).uType = kTipBmp;
        // A selection of the left half only.
        koru::CImageTile8 selection;
        selection.Resize(256, 256);
        selection.FillRect(0, 0, 100, 256, 255);
        f.engine.selection = &selection;
        TDabSample s = f.Sample(100, 100, 10);
        ASSERT_TRUE(f.Draw(s)) << format;
        if (format == kTargetBits8) {
            EXPECT_EQ(f.Plane(95, 100), 65535);
            EXPECT_EQ(f.Plane(105, 100), 0);
        } else {
            EXPECT_EQ(f.Work(95, 100), kOpaqueBlue64);
            EXPECT_EQ(f.Work(105, 100), 0u);
        }
        EXPECT_TRUE(s.bounds.Contains(90, 90)) << format;

        // A bitmap tip without a loaded image draws nothing.
        TTipImageSet none;
        f.Block().tipImages = &none;
        TDabSample missing = f.Sample(60, 60, 10);
        EXPECT_FALSE(f.Draw(missing)) << format;
    }
}
