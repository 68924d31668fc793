/*
 * Pins down the brush parameter types without drawing a stroke: default values, clamping, tip list
 * editing, path parsing, texture preparation, jitter arithmetic and the predicates an editor asks.
 * Tests change fields directly and then call the method that acts on them, because derived data
 * such as a parsed outline or a prepared texture is only renewed by such a call. Several tests
 * build up state line by line, so their expectations depend on the order of the statements.
 */
#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "core/image/image.h"

#include <limits>

using koru::CImage8;

TEST(UnifiedParams, BlockDefaults)
{
    const TUnifiedBrushParams b;
    EXPECT_FALSE(b.uEnabled);
    EXPECT_EQ(b.uMerge, kMergeNormal);
    EXPECT_EQ(b.blockBlend, 1);
    EXPECT_EQ(b.uInterval, 0.1);
    ASSERT_EQ(b.TipCount(), 1);
    EXPECT_EQ(b.uOpacity, 1.0);
    EXPECT_TRUE(b.uOpacityControl.enabled[kInputPressure]);
    EXPECT_TRUE(b.uSizeControl.enabled[kInputPressure]);
    EXPECT_TRUE(b.uSizeControl.curves[kInputPressure].IsIdentity());
    EXPECT_EQ(b.uStrokeColorSpec, 0xFF80C4F7u);
    EXPECT_EQ(b.uWcAround, 70);
    EXPECT_EQ(b.uWcBrush, 30);
    EXPECT_EQ(b.uWcExt, 0);
    // These four controls start with every input off, yet their speed curve is already set and
    // falls from 1 at input 0 to 0 at input 1. Enabling speed therefore weakens the effect as the
    // input rises.
    for (const TInputControl* c : {&b.uWcMixControl, &b.uWcWaterControl, &b.uWcExtControl, &b.uTextureEffectControl}) {
        EXPECT_FALSE(c->AnyEnabled());
        EXPECT_EQ(c->curves[kInputSpeed].Points(), (std::vector<CEditCurve::TPoint>{{0, 1}, {1, 0}}));
    }
    EXPECT_TRUE(b.tipIndexControl.enabled[kInputPressure]);
    EXPECT_EQ(b.uScatterTimes, 10);
    EXPECT_EQ(b.uScatterPointDensityPer, 150);
    EXPECT_EQ(b.uTextureOp, kTextureSub);
    EXPECT_EQ(b.uTextureEffect, 0.5);
    EXPECT_EQ(b.uTextureSizeMul, 1.0);
    EXPECT_EQ(b.texturePrepared, nullptr);
}

TEST(UnifiedParams, TipDefaults)
{
    const TBrushTip t;
    EXPECT_EQ(t.uType, kTipCircle);
    EXPECT_TRUE(t.uFile.isEmpty());
    EXPECT_EQ(t.path.svg, "M 0 0 L 10 5 L 0 10 L 3 5 Z");
    // The default path text is stored but not parsed. Parsing takes a call to SetPath or
    // ReparsePaths.
    EXPECT_FALSE(t.path.parsed);
    EXPECT_EQ(t.path.rule, kPathRuleEvenOdd);
    EXPECT_TRUE(t.uStrokeColor);
    EXPECT_EQ(t.uColor, kColorFore);
    EXPECT_EQ(t.tipOpacity, 100);
    EXPECT_EQ(t.uMul, 100);
    EXPECT_EQ(t.uWeight, 10);
    EXPECT_TRUE(t.uRotAlong);
    EXPECT_FALSE(t.uSoftEdge);
    EXPECT_EQ(t.uSoftEdgeHardness, 1.0);
    EXPECT_EQ(t.softProfile, 1);
    EXPECT_EQ(t.uColorSpec, 0xFF80C4F7u);
}

// Resetting a block restores its values and cuts the tip list back from two tips to one, but
// whether the block takes part in the brush is left as it was.
TEST(UnifiedParams, SetDefaultsKeepsTheEnabledFlag)
{
    TUnifiedBrushParams b;
    b.uEnabled = true;
    b.uOpacity = 0.3;
    b.AddTip();
    b.SetDefaults();
    EXPECT_TRUE(b.uEnabled);
    EXPECT_EQ(b.uOpacity, 1.0);
    EXPECT_EQ(b.TipCount(), 1);
}

TEST(UnifiedParams, IntervalIsClamped)
{
    TUnifiedBrushParams b;
    // The accepted range is 0.01 to 10. NaN fails every ordered comparison, so it could slip
    // through a plain clamp; it has to come out as the lower bound.
    const struct { double in, out; } cases[] = {{0, 0.01}, {20, 10}, {0.5, 0.5}, {-3, 0.01}, {NAN, 0.01}};
    for (const auto& c : cases) {
        b.SetInterval(c.in);
        EXPECT_EQ(b.uInterval, c.out) << c.in;
    }
}

TEST(UnifiedParams, TipListEditing)
{
    TUnifiedBrushParams b;
    b.RemoveTip(0);  // never the last tip
    EXPECT_EQ(b.TipCount(), 1);
    b.TipAt(0).uMul = 1;  // A
    b.AddTip();
    b.TipAt(1).uMul = 2;  // B
    // The copy goes directly after its original, so the uMul values read 1, 1, 2 and B moves from
    // index 1 to index 2.
    b.DuplicateTip(0);
    ASSERT_EQ(b.TipCount(), 3);
    EXPECT_EQ(b.TipAt(0).uMul, 1);
    EXPECT_EQ(b.TipAt(1).uMul, 1);
    EXPECT_EQ(b.TipAt(2).uMul, 2);
    // Valid indices are 0 to 2 here. An index outside them is ignored and not clamped; otherwise
    // one of these calls would change the list.
    b.DuplicateTip(7);
    b.RemoveTip(-1);
    b.RemoveTip(3);
    EXPECT_EQ(b.TipCount(), 3);
    b.RemoveTip(0);
    EXPECT_EQ(b.TipCount(), 2);
    // TipForRead makes the list long enough for the index. Two tips become five with uMul values
    // 1, 2, 100, 100 and 9, the tips in between holding the default.
    b.TipForRead(4).uMul = 9;
    ASSERT_EQ(b.TipCount(), 5);
    EXPECT_EQ(b.TipAt(3).uMul, 100);
}

TEST(UnifiedParams, TipPathsParseFitOrDrawNothing)
{
    TTipPath p;
    p.SetPath(kTipPathDiamond);
    ASSERT_TRUE(p.parsed);
    const TRectD bounds = p.outline.GetBounds();
    // The parsed outline is scaled until its longer side is 1 and is centred on the origin, so tip
    // size and rotation can be applied without knowing the path's own coordinates.
    EXPECT_NEAR(std::max(bounds.w, bounds.h), 1.0, 1e-9);
    EXPECT_NEAR(bounds.x + bounds.w / 2, 0.0, 1e-9);
    EXPECT_NEAR(bounds.y + bounds.h / 2, 0.0, 1e-9);

    // p still holds the diamond when the first bad text arrives, so the empty outline shows that a
    // failed parse drops the old shape. The text itself is kept even though it cannot be drawn.
    for (const char* bad : {"", "M 0 0 X 4", "hello"}) {
        p.SetPath(bad);
        EXPECT_FALSE(p.parsed) << bad;
        EXPECT_TRUE(p.outline.IsEmpty()) << bad;
        EXPECT_EQ(p.svg, bad);
    }

    TUnifiedBrushParams b;
    b.TipAt(0).uType = kTipPath;
    // Writing svg directly does not parse it. ReparsePaths does so afterwards, and only for tips
    // whose type is kTipPath.
    b.TipAt(0).path.svg = kTipPathHeart;
    b.AddTip();  // a circle keeps its unparsed arrow
    b.ReparsePaths();
    EXPECT_TRUE(b.TipAt(0).path.parsed);
    EXPECT_FALSE(b.TipAt(1).path.parsed);
}

TEST(UnifiedParams, DirectionAndDrawPredicates)
{
    TUnifiedBrushParams b;
    // A circle does not follow the direction even though uRotAlong is on by default. A bitmap tip
    // follows it only while uRotAlong is on, and the roller follows it even with the flag off.
    EXPECT_FALSE(b.FollowsDirection());
    b.TipAt(0).uType = kTipBmp;
    EXPECT_TRUE(b.FollowsDirection());
    EXPECT_TRUE(b.IsSingleBitmapTip());
    b.TipAt(0).uRotAlong = false;
    EXPECT_FALSE(b.FollowsDirection());
    b.uDraw = kDrawRoller;
    EXPECT_TRUE(b.FollowsDirection());
    EXPECT_TRUE(b.DrawsRoller());
    EXPECT_TRUE(b.AntialiasFor(true));
    // Off and on override the argument in both directions: off gives false for true, on gives true
    // for false.
    b.uAA = kAAOff;
    EXPECT_FALSE(b.AntialiasFor(true));
    b.uAA = kAAOn;
    EXPECT_TRUE(b.AntialiasFor(false));
}

TEST(UnifiedParams, TextureStrengthAndAlphaJitter)
{
    TUnifiedBrushParams b;
    b.uTextureEffect = 0.5;
    // 0.5 * 255 = 127.5 is cut to 127. With pressure 0.5 as a further factor, 0.5 * 0.5 * 255 =
    // 63.75 is cut to 63.
    EXPECT_EQ(b.TextureStrength(), 127);  // no source: factor 1
    b.uTextureEffectControl.enabled[kInputPressure] = true;
    b.SetCurrentInput(0.5, 0.0);
    EXPECT_EQ(b.TextureStrength(), 63);  // no table: the pressure itself
    EXPECT_EQ(ApplyAlphaJitter(0, 200, 0.9), 200);
    // A jitter of 50 per cent with a random value of 0.5 takes a quarter off 200. With jitter 0
    // the random value has no effect.
    EXPECT_EQ(ApplyAlphaJitter(50, 200, 0.5), 150);
}

TEST(UnifiedParams, HueAndLightJitter)
{
    // The 16-bit fields are alpha, red, green and blue from the top down. Jitter has to leave
    // alpha at 0x8000.
    const uint64_t red = 0x8000FFFF00000000ull;  // half-transparent red
    EXPECT_EQ(ApplyHueLightJitter(0, 0, red, 0.9, 0.9), red);
    EXPECT_EQ(ApplyHueLightJitter(100, 0, red, 0.5, 0.9), red);  // a = 0.5 turns nothing
    // At full jitter the hue turns by a - 0.5 of a circle. A third of a turn leads from red to
    // green, and a third backwards leads to blue. The limits allow for the rounding of the colour
    // conversion.
    const uint64_t green = ApplyHueLightJitter(100, 0, red, 0.5 + 1.0 / 3.0, 0.5);
    EXPECT_EQ(green >> 48, 0x8000u);
    EXPECT_LE((green >> 32) & 0xFFFF, 2u);
    EXPECT_GE((green >> 16) & 0xFFFF, 0xFFFDu);
    const uint64_t blue = ApplyHueLightJitter(100, 0, red, 0.5 - 1.0 / 3.0, 0.5);  // below 0: one turn added
    EXPECT_GE(blue & 0xFFFF, 0xFFFDu);
    EXPECT_EQ(ApplyHueLightJitter(0, 100, red, 0.5, 1.0) & 0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFull);  // white
    EXPECT_EQ(ApplyHueLightJitter(0, 100, red, 0.5, 0.0) & 0xFFFFFFFFFFFFull, 0u);                 // black
}

TEST(UnifiedParams, PrepareTextureScalesAndInverts)
{
    CImage8 source(4, 2), prepared;
    source.Fill(40);
    TUnifiedBrushParams b;
    // Attaching the images prepares the texture at once. The block keeps pointers to both images
    // and does not copy them, so they have to outlive its use.
    b.SetTextureImages(&source, &prepared);
    ASSERT_EQ(b.texturePrepared, &prepared);
    EXPECT_EQ(prepared.Width(), 4);
    EXPECT_EQ(*prepared.PixelAt(3, 1), 40);

    b.uTextureSizeMul = 2.0;
    b.uTextureInvert = true;
    // Changed fields take effect only with this call. The 4 x 2 source doubles to 8 x 4 and the
    // value becomes 255 - 40 = 215. As the source is uniform, resampling cannot blur the expected
    // value.
    b.PrepareTexture();
    ASSERT_EQ(b.texturePrepared, &prepared);
    EXPECT_EQ(prepared.Width(), 8);
    EXPECT_EQ(prepared.Height(), 4);
    EXPECT_EQ(*prepared.PixelAt(5, 3), 215);

    b.uTextureSizeMul = 0.5;
    b.uTextureInvert = false;
    b.PrepareTexture();
    EXPECT_EQ(prepared.Width(), 2);
    EXPECT_EQ(prepared.Height(), 1);
    EXPECT_EQ(*prepared.PixelAt(1, 0), 40);
}

TEST(UnifiedParams, PrepareTextureAppliesBrightnessNegatedAndContrast)
{
    CImage8 source(2, 1), prepared;
    *source.PixelAt(0, 0) = 100;
    *source.PixelAt(1, 0) = 200;
    TUnifiedBrushParams b;
    b.uTextureBrightness = 10;  // darkens: the stored value enters negated
    b.SetTextureImages(&source, &prepared);
    EXPECT_EQ(*prepared.PixelAt(0, 0), 90);
    EXPECT_EQ(*prepared.PixelAt(1, 0), 190);
    b.uTextureBrightness = 0;
    // 100 becomes 128 - 28 / 2 = 114 and 200 becomes 128 + 72 / 2 = 164; inverting afterwards
    // gives 141 and 91.
    b.uTextureContrast = -50;  // halves the distance to 128
    b.uTextureInvert = true;   // after the table
    b.PrepareTexture();
    EXPECT_EQ(*prepared.PixelAt(0, 0), 255 - 114);
    EXPECT_EQ(*prepared.PixelAt(1, 0), 255 - 164);
    // The negation of this value does not fit into int32_t. The result must still be the strongest
    // brightening, held at 255, and must not wrap round to dark.
    b.uTextureBrightness = std::numeric_limits<int32_t>::min();
    b.uTextureInvert = false;
    b.PrepareTexture();
    EXPECT_EQ(*prepared.PixelAt(1, 0), 255);
    EXPECT_EQ(*source.PixelAt(1, 0), 200);  // the source is never touched
}

TEST(UnifiedParams, PreparedSizeBelowOnePixelLeavesNoTexture)
{
    CImage8 source(4, 2), prepared;
    source.Fill(40);
    TUnifiedBrushParams b;
    // A factor of 0.25 would make the 4 x 2 source half a pixel high. Zero, negative and NaN
    // factors give no usable size, and infinity and 1e12 exceed any integer image size. All of
    // them leave the pointer null.
    for (double mul : {0.25, 0.0, -2.0, double(NAN), double(INFINITY), 1e12}) {
        b.uTextureSizeMul = mul;
        b.SetTextureImages(&source, &prepared);
        EXPECT_EQ(b.texturePrepared, nullptr) << mul;
    }
    b.uTextureSizeMul = 1.0;  // the images stay attached: a later preparation works again
    b.PrepareTexture();
    EXPECT_EQ(b.texturePrepared, &prepared);
    // Unlike a failed preparation, this also detaches the source image.
    b.ResetTexture(true);
    EXPECT_EQ(b.texturePrepared, nullptr);
    EXPECT_EQ(b.textureSource, nullptr);
}

TEST(UnifiedParams, SwapBlocksNeedsTwoEnabledBlocks)
{
    CBrushInfo brush;
    brush.blocks[0].uOpacity = 0.1;
    brush.blocks[2].uOpacity = 0.3;
    brush.SwapBlocks(0, 2);  // block 2 disabled
    EXPECT_EQ(brush.blocks[0].uOpacity, 0.1);
    brush.blocks[2].uEnabled = true;
    // Two blocks being enabled also shows that block 0 of a new CBrushInfo starts enabled, whereas
    // a TUnifiedBrushParams on its own does not.
    brush.SwapBlocks(0, 7);  // clamped to 2
    EXPECT_EQ(brush.blocks[0].uOpacity, 0.3);
    EXPECT_EQ(brush.blocks[2].uOpacity, 0.1);
    EXPECT_EQ(brush.EnabledBlockCount(), 2);
}

TEST(UnifiedParams, EditorPredicates)
{
    CBrushInfo b;
    b.SetKindUnified();
    EXPECT_FALSE(b.CanMerge(1));  // one block
    b.blocks[1].uEnabled = true;
    EXPECT_TRUE(b.CanMerge(1));
    // A merge mode says how a block combines with the blocks before it, and block 0 has none
    // before it.
    EXPECT_FALSE(b.CanMerge(0));
    b.blocks[1].uMerge = kMergeMask;
    EXPECT_FALSE(b.CanChooseMerge(1));
    // With the layer as destination only block 0 stays usable, so block 1 can no longer merge
    // although it is still enabled.
    b.uDest = kDestLayer;
    EXPECT_FALSE(b.CanMerge(1));
    EXPECT_FALSE(b.IsBlockUsable(1));
    EXPECT_TRUE(b.IsBlockUsable(0));
    b.blocks[0].uStrokeMix = kMixWatercolour;
    EXPECT_TRUE(b.IsLayerWatercolour(0));
    EXPECT_TRUE(b.HasHardCircleTips(0));
    b.FirstTip().uSoftEdge = true;
    EXPECT_FALSE(b.HasHardCircleTips(0));
    EXPECT_FALSE(b.TipIsBmp(0, 5));  // out of range
    EXPECT_FALSE(b.TipIsNotCircle(0, 0));
    EXPECT_FALSE(b.IsNotLayerNorEraser());
}
