/*
 * Draws single dabs with image-tip brushes and reads back pixels, mostly at the middle of the dab.
 * TTipFixture wires brush, tips, stroke list, buffers and engine together; Sample prepares a dab
 * and Draw sends it to the routine of the engine's dab kind. On 32- and 64-bit layers the result
 * is read from the 64-bit work buffer, on 1- and 8-bit layers from the layer itself. Preparation
 * and drawing share one random generator, so the jitter test reseeds it and repeats the same calls
 * in the same order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/stroke_buffers.h"
#include "brush/base/stroke_list.h"
#include "brush/base/tip_image.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/dab_steps.h"
#include "brush/prepared_tip.h"
#include "brush/tip_stamp.h"
#include "core/blend/blend_kernels.h"
#include "core/image/pixel_helpers.h"
#include "core/util/color_convert.h"
#include "core/util/random.h"

using namespace koru;

namespace {

// An engine on a 256 x 256 target of one format at layer offset (5, -3), with an image-tip brush of the
// kind whose only tip is an opaque black square.
struct TTipFixture {
    TStrokeBuffers set;
    CImageTile1 layer1;
    CImageTile8 layer8;
    CImageTile32 layer32;
    CImageTile64 layer64;
    CImageTile8 selection;
    TTipImageSet tips;
    CBrushInfo brush;
    CStrokeList list;
    TPaintParams params;
    CBrush engine;

    TTipFixture(int format, int kind, bool withTips = true)
    {
        set.Resize(256, 256);
        layer1.Resize(256, 256);
        layer8.Resize(256, 256);
        layer32.Resize(256, 256);
        layer64.Resize(256, 256);
        selection.Resize(256, 256);
        // Without tips the set is bound but empty, which is the case NoTipOrNoSizeDrawsNothing
        // needs.
        if (withTips) {
            CImage32 square(64, 64);
            square.Fill(0xFF000000u);
            tips.LoadSlot(square, 0, 0);
        }
        brush.SetKind(kind);
        // The brush and the stroke list keep the addresses of the fixture's own members, so a
        // copied fixture would still point into the first one.
        brush.blocks[0].tipImages = &tips;
        list.brush = &brush;
        params.color = 0xFFC02010u;
        params.backColor = 0xFF1040E0u;
        Bind(format, nullptr);
        engine.SetLayerOffset(5, -3);
        engine.SetDabKind(kind);
        // One carried colour, for the PickupAt(0) that the water-colour test sets and reads.
        engine.pickup.resize(1);
    }

    void Bind(int format, CImageTile8* sel)
    {
        switch (format) {
        case kTargetBits1: engine.SetStrokeTarget1(nullptr, &layer1, nullptr, sel, &set); break;
        case kTargetBits8: engine.SetStrokeTarget8(nullptr, &layer8, nullptr, sel, &set); break;
        case kTargetBits32: engine.SetStrokeTarget32(nullptr, &layer32, nullptr, sel, &set); break;
        default: engine.SetStrokeTarget64(nullptr, &layer64, nullptr, sel, &set); break;
        }
    }

    // The last position equals the current one, so the dab has no travel. PrepareSample runs last,
    // once position and radius are set, and may use up random numbers, which is why the jitter
    // test replays this call.
    TDabSample Sample(double x, double y, double r)
    {
        TDabSample s;
        InitDabSample(s, &list, &params);
        s.x = x;
        s.y = y;
        s.lastX = x;
        s.lastY = y;
        s.radius = r;
        PrepareSample(brush, engine, s);
        return s;
    }

    // drew starts as false, so a routine that returns without setting it counts as not drawn.
    bool Draw(TDabSample& s)
    {
        bool drew = false;
        GetDabRoutine(engine.DabKind())(engine, s, drew);
        return drew;
    }

    // colorWork[0] at a layer pixel.
    uint64_t Work(int x, int y) const
    {
        // Adds the layer offset (5, -3) to reach buffer coordinates: layer pixel (92, 80) is
        // buffer pixel (97, 77).
        uint64_t v = 0;
        set.blockColor64[0].GetPixel(&v, x + 5, y - 3);
        return v;
    }
};

// The middle of the dab in layer coordinates, where the square tip is solid and well away from its
// edges.
int CentreX(const TDabSample& s) { return s.bounds.x + s.bounds.w / 2; }
int CentreY(const TDabSample& s) { return s.bounds.y + s.bounds.h / 2; }

}  // namespace

TEST(ImageTipDabs, OpaqueTipAtFullStrengthEndsOpaqueInTheWorkBuffer)
{
    // A full-strength opaque dab into the 64-bit work buffer, on 32- and 64-bit layers, bitmap and scatter:
    // the stroke colour widened, alpha 65535.
    for (int format : {kTargetBits32, kTargetBits64}) {
        for (int kind : {kBrushBitmap, kBrushScatter}) {
            TTipFixture f(format, kind);
            f.brush.options.value[kind == kBrushBitmap ? 5 : 7] = 0;  // no colour jitter
            SeedRandom(3);
            TDabSample s = f.Sample(100.0, 90.0, 30.0);
            ASSERT_TRUE(f.Draw(s)) << format << " " << kind;
            ASSERT_GT(s.bounds.w, 8);
            EXPECT_EQ(f.Work(CentreX(s), CentreY(s)), 0xFFFFC0C020201010ull) << format << " " << kind;
        }
    }
}

TEST(ImageTipDabs, LowFormatsStampIntoTheLayer)
{
    // 8 bits: the inverted luma; erasing lowers. 1 bit: a dark colour sets, a light one clears.
    {
        TTipFixture f(kTargetBits8, kBrushBitmap);
        f.params.color = 0xFF000000u;
        TDabSample s = f.Sample(60.0, 60.0, 10.0);
        ASSERT_TRUE(f.Draw(s));
        uint8_t v = 0;
        f.layer8.GetPixel(&v, CentreX(s), CentreY(s));
        EXPECT_EQ(v, 255);
        f.engine.SetErase(true);
        ASSERT_TRUE(f.Draw(s));
        f.layer8.GetPixel(&v, CentreX(s), CentreY(s));
        EXPECT_EQ(v, 0);
    }
    for (uint32_t colour : {0xFF000000u, 0xFFFFFFFFu}) {
        TTipFixture f(kTargetBits1, kBrushBitmap);
        // The layer starts with the opposite bit, so the expected value can only come from the
        // stamp.
        f.layer1.FillUniform(colour == 0xFF000000u ? 0 : 1);
        f.params.color = colour;
        TDabSample s = f.Sample(60.0, 60.0, 10.0);
        ASSERT_TRUE(f.Draw(s));
        uint8_t bit = 9;
        f.layer1.GetPixel(&bit, CentreX(s), CentreY(s));
        EXPECT_EQ(bit, colour == 0xFF000000u ? 1 : 0);
    }
}

TEST(ImageTipDabs, SelectionCutsTheTip)
{
    TTipFixture f(kTargetBits32, kBrushBitmap);
    // Selected: buffer columns below 100 (layer columns below 95).
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 100; ++x)
            f.selection.SetPixel(x, y, 255);
    f.Bind(kTargetBits32, &f.selection);
    // The dab is centred on the selection's edge, so it reaches both sides: column 92 is buffer
    // column 97, inside, and column 97 is buffer column 102, outside.
    TDabSample s = f.Sample(95.0, 80.0, 10.0);
    ASSERT_TRUE(f.Draw(s));
    EXPECT_EQ(f.Work(92, 80) >> 48, 0xFFFFu);
    EXPECT_EQ(f.Work(97, 80), 0u);
    // The tip itself keeps only the selected part.
    TPreparedTip tip;
    ASSERT_TRUE(PrepareTip(f.brush, s, f.engine, true, true, tip, false, true));
    ClipTipToSelection(f.engine, tip);
    uint8_t in = 0, out = 0;
    // Tip pixels are counted from tip.left, so a layer column is turned into a tip column by
    // subtracting it.
    tip.tip8->GetPixel(&in, 92 - tip.left, tip.height / 2);
    tip.tip8->GetPixel(&out, 97 - tip.left, tip.height / 2);
    EXPECT_EQ(in, 255);
    EXPECT_EQ(out, 0);
}

TEST(ImageTipDabs, ColourJitterThenHueJitterAfterThePreparation)
{
    // With a fixed seed the routine draws after the sample's preparation: the colour jitter first, then
    // the hue jitter, one draw each, none when both are 0.
    TTipFixture f(kTargetBits32, kBrushBitmap);
    f.brush.options.value[5] = 0;
    f.brush.options.value[6] = 0;
    SeedRandom(1234);
    TDabSample s = f.Sample(100.0, 100.0, 8.0);
    ASSERT_TRUE(f.Draw(s));
    const int next = RandomInt();
    EXPECT_EQ(f.Work(CentreX(s), CentreY(s)), Pixel32To64(&f.params.color));
    SeedRandom(1234);
    f.Sample(100.0, 100.0, 8.0);
    // Preparation alone leaves the generator at the same next number, so drawing took none.
    EXPECT_EQ(RandomInt(), next);

    f.brush.options.value[5] = 60;
    f.brush.options.value[6] = 50;
    // Removes the first dab, so the pixel read back comes from the second one alone.
    f.set.blockColor64[0].Clear();
    SeedRandom(77);
    TDabSample j = f.Sample(100.0, 100.0, 8.0);
    ASSERT_TRUE(f.Draw(j));
    const uint64_t got = f.Work(CentreX(j), CentreY(j));
    const int after = RandomInt();
    // The same draws by hand.
    SeedRandom(77);
    f.Sample(100.0, 100.0, 8.0);
    uint32_t want = f.params.color;
    const uint32_t toward = f.params.backColor;
    // Option 5 is a percentage: a draw of 0.5 gives 0.5 * 60 * 255 / 100 = 76.5, cut to 76 of 255
    // toward the back colour.
    BlendPixelAlphaLocked32(&want, &toward, uint8_t(int(Random01() * 60 * 255 / 100)));
    JitterHue(want, 50);
    EXPECT_EQ(RandomInt(), after);
    EXPECT_EQ(got, Pixel32To64(&want));
    EXPECT_NE(want, f.params.color);
}

TEST(ImageTipDabs, JitterHueSpreadsOverHalfATurnEachWay)
{
    SeedRandom(5);
    uint32_t c = 0xFF00FF00u;  // pure green, hue 120
    JitterHue(c, 0);
    EXPECT_EQ(c, 0xFF00FF00u);
    float h, sat, v;
    float lo = 1000, hi = -1000;
    // Over 2000 tries the extremes should come close to half a turn on both sides.
    for (int i = 0; i < 2000; ++i) {
        uint32_t x = 0x8000FF00u;
        JitterHue(x, 100);
        EXPECT_EQ(x >> 24, 0x80u);
        ASSERT_TRUE(RgbToHsv(x, h, sat, v));
        // Brings the difference into -180 to 180: hue 350 is 230 above 120 and counts as -130.
        const float d = h - 120.0f < -180.0f ? h - 120.0f + 360.0f : h - 120.0f > 180.0f ? h - 120.0f - 360.0f
                                                                                         : h - 120.0f;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_LT(lo, -170.0f);
    EXPECT_GT(hi, 170.0f);
}

TEST(ImageTipDabs, WaterColourStampsTheCarriedColour)
{
    TTipFixture f(kTargetBits32, kBrushBitmapWc);
    TPickupColor& carried = f.engine.PickupAt(0);
    carried.amount = 1.0;
    carried.c0 = 200;
    carried.c1 = 100;
    carried.c2 = 50;
    TDabSample s = f.Sample(100.0, 100.0, 10.0);
    ASSERT_TRUE(f.Draw(s));
    // Read after the dab: the stamp must match the carried colour as it stands then, which need
    // not still be 200, 100, 50.
    const uint32_t now = f.engine.PickupAt(0).ToPixel32();
    EXPECT_EQ(f.Work(CentreX(s), CentreY(s)), Pixel32To64(&now));

    // On a 64-bit layer the wet kinds report drew and stamp nothing.
    TTipFixture g(kTargetBits64, kBrushScatterWc);
    TDabSample t = g.Sample(100.0, 100.0, 10.0);
    // The return value alone does not show that pixels were written; here it is true while the
    // work buffer stays without tiles.
    EXPECT_TRUE(g.Draw(t));
    EXPECT_FALSE(g.set.blockColor64[0].HasTiles());
}

TEST(ImageTipDabs, ScatterMixStampsThePickedColour)
{
    // 32 bits: the layer under the tip is loaded and its colour stamped back (op 54 leaves equal pixels).
    TTipFixture f(kTargetBits32, kBrushScatterMix);
    // A uniform layer gives the same picked colour wherever the tip samples it, so the expected
    // result is exact.
    f.layer32.FillUniform(0xFF336699u);
    TDabSample s = f.Sample(100.0, 100.0, 10.0);
    s.firstDab = 1;
    ASSERT_TRUE(f.Draw(s));
    EXPECT_EQ(f.Work(CentreX(s), CentreY(s)), 0xFFFF333366669999ull);
    // 8 bits: stamps even where the picked value is 0.
    TTipFixture g(kTargetBits8, kBrushScatterMix);
    TDabSample t = g.Sample(100.0, 100.0, 10.0);
    t.firstDab = 1;
    EXPECT_TRUE(g.Draw(t));
}

TEST(ImageTipDabs, NoTipOrNoSizeDrawsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int kind : {kBrushBitmap, kBrushBitmapWc, kBrushScatter, kBrushScatterWc, kBrushScatterMix}) {
        for (int format : {kTargetBits1, kTargetBits8, kTargetBits32}) {
            TTipFixture none(format, kind, false);
            TDabSample s = none.Sample(50.0, 50.0, 10.0);
            EXPECT_FALSE(none.Draw(s)) << kind;
            // Zero, not a number, and a finite but enormous radius must all be turned away before
            // a tile is allocated; a fresh fixture each time keeps one case from affecting the
            // next.
            for (double r : {0.0, nan, 1e12}) {
                TTipFixture f(format, kind);
                TDabSample z = f.Sample(50.0, 50.0, r);
                EXPECT_FALSE(f.Draw(z)) << kind << " r " << r;
                EXPECT_FALSE(f.set.blockColor64[0].HasTiles());
                EXPECT_FALSE(f.layer8.HasTiles());
            }
        }
    }
}
