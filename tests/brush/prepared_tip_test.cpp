/*
 * Checks how a tip image and a dab sample become a prepared tip: its size, its placement, its
 * target offset and an optional 8-bit or 32-bit image. Most cases call PrepareTipImage directly
 * with one shared opaque tip and a sample built by DabAt. The last test goes through PrepareTip,
 * which also takes the brush's tip set and the engine's layer offset. Results gather in a
 * TPreparedTip that may be reused between calls, so some checks depend on what the previous call
 * left in it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/base/tip_image.h"
#include "brush/brush_engine.h"
#include "brush/prepared_tip.h"

namespace {

// Loads the tip on the first call and returns the same object afterwards. A width of 0 marks the
// tip as not loaded yet, so the 256 x 256 fill is paid for once per run.
const TTipImage& OpaqueTip256()
{
    static TTipImage tip;
    if (tip.Width() == 0) {
        koru::CImage32 colour;
        colour.Resize(256, 256);
        colour.Fill(0xFF102030u);
        tip.Load(colour, QString(), 0);
    }
    return tip;
}

TDabSample DabAt(double x, double y, double size, double angle = 0.0)
{
    TDabSample s;
    s.x = x;
    s.y = y;
    s.size = size;
    s.angle = angle;
    return s;
}

}  // namespace

TEST(PreparedTip, SizePlacementAndLevels)
{
    // Each row gives the dab size and angle, the pyramid switch and the expected image sides. The
    // rotated row needs a larger box: 64 x 1.41421 is 90.51, which rounds up to 91.
    struct Case {
        double size, angle;
        bool usePyramid;
        int w, h;
    };
    const Case cases[] = {
        {64.0, 0.0, true, 64, 64},     // level 2 at full size
        {100.0, 0.0, true, 100, 100},  // level 1 at 0.78
        {64.0, 0.0, false, 64, 64},
        {200.0, 0.0, true, 200, 200},
        {400.0, 0.0, true, 400, 400},  // enlarged, resampled in parallel bands
        {64.0, 3.14159265358979323846 / 4, true, 91, 91},  // 64 x sqrt 2 rounded up
    };
    for (const Case& c : cases) {
        TPreparedTip out;
        ASSERT_TRUE(PrepareTipImage(&OpaqueTip256(), 1.0, DabAt(100.3, 50.8, c.size, c.angle), 10, -4, true,
                                    true, out, false, c.usePyramid))
            << c.size;
        EXPECT_EQ(out.width, c.w) << c.size;
        EXPECT_EQ(out.height, c.h) << c.size;
        // The cast truncates towards zero and does not floor. At size 64 the left edge is
        // int(67.8) = 67; at size 400 the top is int(-149.7) = -149, where a floor would give
        // -150.
        EXPECT_EQ(out.left, int(100.3 - c.w * 0.5 - 0.5));
        EXPECT_EQ(out.top, int(50.8 - c.h * 0.5 - 0.5));
        // The target offset is the negated sum of layer offset and edge. For size 64 that is -(10
        // + 67) = -77 across and -(-4 + 18) = -14 down.
        EXPECT_EQ(out.targetX, -(10 + out.left));
        EXPECT_EQ(out.targetY, -(-4 + out.top));
        ASSERT_TRUE(out.tip8);
        EXPECT_EQ(out.tip8->Width(), c.w);
        // The opaque tip covers the middle of the dab.
        uint8_t v = 0;
        out.tip8->GetPixel(&v, c.w / 2, c.h / 2);
        EXPECT_GT(v, 200) << c.size;
    }
}

TEST(PreparedTip, ReplacesOnlyTheAskedKind)
{
    TPreparedTip out;
    ASSERT_TRUE(PrepareTipImage(&OpaqueTip256(), 1.0, DabAt(20, 20, 16), 0, 0, false, false, out, false, true));
    ASSERT_TRUE(out.tip32);
    // The address is kept to prove that the 8-bit request below leaves the existing 32-bit image
    // in place instead of building it again.
    const koru::CImage32* first32 = out.tip32.get();
    ASSERT_TRUE(PrepareTipImage(&OpaqueTip256(), 1.0, DabAt(20, 20, 8), 0, 0, false, true, out, false, true));
    EXPECT_EQ(out.tip32.get(), first32);
    ASSERT_TRUE(out.tip8);
    EXPECT_EQ(out.tip8->Width(), 8);
    uint32_t c = 0;
    // The 32-bit image still has its 16-pixel side from the first call, so (8, 8) is its middle
    // although the latest dab was 8 pixels wide.
    out.tip32->GetPixel(&c, 8, 8);
    EXPECT_EQ(c >> 24, 0xFFu);
    out.Free();
    EXPECT_FALSE(out.tip8);
    EXPECT_FALSE(out.tip32);

    // Bounds only: placement without an image.
    ASSERT_TRUE(PrepareTipImage(&OpaqueTip256(), 1.0, DabAt(20, 20, 16), 0, 0, true, true, out, true, true));
    EXPECT_EQ(out.width, 16);
    EXPECT_FALSE(out.tip8);
}

TEST(PreparedTip, NoTipOrBadSizeDrawsNothing)
{
    TTipImage empty;
    TPreparedTip out;
    EXPECT_FALSE(PrepareTipImage(nullptr, 1.0, DabAt(0, 0, 10), 0, 0, true, true, out, false, true));
    EXPECT_FALSE(PrepareTipImage(&empty, 1.0, DabAt(0, 0, 10), 0, 0, true, true, out, false, true));
    // Zero, negative, NaN and overflowing sizes must be refused before an image is allocated. A
    // NaN angle or position is refused in the same way below.
    for (double size : {0.0, -3.0, std::nan(""), 1e300})
        EXPECT_FALSE(PrepareTipImage(&OpaqueTip256(), 1.0, DabAt(0, 0, size), 0, 0, true, true, out, false, true))
            << size;
    EXPECT_FALSE(PrepareTipImage(&OpaqueTip256(), 1.0, DabAt(0, 0, 10, std::nan("")), 0, 0, true, true, out,
                                 false, true));
    EXPECT_FALSE(PrepareTipImage(&OpaqueTip256(), 1.0, DabAt(std::nan(""), 0, 10), 0, 0, true, true, out, false,
                                 true));
    EXPECT_FALSE(out.tip8);
}

TEST(PreparedTip, BrushTipWithRelativeScaleAndLayerOffset)
{
    // Two loaded tips: 64 px and 32 px; the smaller one draws at half the dab size.
    TTipImageSet set;
    koru::CImage32 big, small;
    big.Resize(64, 64);
    big.Fill(0xFFFFFFFFu);
    small.Resize(32, 32);
    small.Fill(0xFFFFFFFFu);
    set.LoadSlot(big, 0, 0);
    set.LoadSlot(small, 1, 0);
    CBrushInfo brush;
    brush.SetKindBitmap();
    brush.blocks[0].tipImages = &set;
    CBrush engine;
    engine.SetLayerOffset(7, 9);
    TDabSample s = DabAt(50.0, 60.0, 40.0);
    TPreparedTip out;
    // The second tip has half the side of the first, 32 / 64, so a 40-pixel dab gives 40 and then
    // 20. Only the bounds are asked for, so no pixels are resampled here.
    for (int index : {0, 1}) {
        s.tipIndex = index;
        ASSERT_TRUE(PrepareTip(brush, s, engine, true, false, out, true, true)) << index;
        EXPECT_EQ(out.width, index == 0 ? 40 : 20) << index;
        EXPECT_EQ(out.targetX, -(7 + out.left));
        EXPECT_EQ(out.targetY, -(9 + out.top));
    }
    brush.blocks[0].tipImages = nullptr;
    EXPECT_FALSE(PrepareTip(brush, s, engine, true, false, out, true, true));
}
