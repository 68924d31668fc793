// Small helpers the canvas and brush code share: vector normalising, the rotated extents of a rectangle and
// the 1-bit tiled write by opacity.

#include <gtest/gtest.h>

#include <cmath>

#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/image/rect_ops.h"
#include "core/tile/tiled_image.h"
#include "core/util/numeric.h"

TEST(GeometryHelpers, Normalize2)
{
    double v[2] = {3, -4};
    EXPECT_EQ(Normalize2(v), 5.0);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[1], -0.8);
    double zero[2] = {0, 0};
    EXPECT_EQ(Normalize2(zero), 0.0);
    EXPECT_EQ(zero[0], 0.0);
    EXPECT_EQ(zero[1], 0.0);
}

TEST(GeometryHelpers, RotatedExtentsAreTheFullBox)
{
    const double pi = 3.14159265358979323846;
    struct Case {
        double angle;
        double w, h;
    };
    const Case cases[] = {{0, 100, 50}, {pi / 2, 50, 100}, {pi, 100, 50}, {pi / 4, 150 / std::sqrt(2.0), 150 / std::sqrt(2.0)}};
    for (const Case& c : cases) {
        double w = 0, h = 0;
        TRect(7, 9, 100, 50).GetRotatedHalfExtents(c.angle, w, h);
        EXPECT_NEAR(w, c.w, 1e-9) << c.angle;
        EXPECT_NEAR(h, c.h, 1e-9) << c.angle;
    }
}

TEST(GeometryHelpers, SetPixelIfOpaqueWritesFromHalfAlpha)
{
    koru::CImageTile1 image;
    ASSERT_TRUE(image.Resize(300, 200));
    image.SetPixelIfOpaque(5, 5, 0, 255);  // the tile already reads 0: nothing to create
    EXPECT_EQ(image.GetTile(0, 0), nullptr);
    image.SetPixelIfOpaque(5, 5, 1, 127);
    uint8_t v = 9;
    image.GetPixel(&v, 5, 5);
    EXPECT_EQ(v, 0);
    image.SetPixelIfOpaque(5, 5, 1, 128);
    image.GetPixel(&v, 5, 5);
    EXPECT_EQ(v, 1);
    image.SetPixelIfOpaque(-1, 5, 1, 255);   // outside: nothing
    image.SetPixelIfOpaque(300, 5, 1, 999);
    image.ResetTile(0, 0);
    image.GetPixel(&v, 5, 5);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(image.GetTile(0, 0), nullptr);
}

TEST(GeometryHelpers, Coverage16BlitsInTheContextColourClipped)
{
    koru::CImage32 dst;
    ASSERT_TRUE(dst.Resize(4, 3));
    dst.Fill(0);
    koru::CImage16 cover;
    ASSERT_TRUE(cover.Resize(3, 3));
    cover.Fill(0);
    cover.SetPixel(0, 0, 0xffff);
    cover.SetPixel(2, 2, 0xffff);
    TBlendContext32 ctx = InitBlendParams32(27);
    ctx.colour = 0xffff0000u;
    // The source rectangle runs past the source and the destination: only the overlap is drawn.
    EXPECT_TRUE(koru::BltCoverage16To32(&ctx, dst, 2, 1, cover, TRect(0, 0, 5, 5)));
    auto at = [&](int x, int y) {
        uint32_t v = 1;
        dst.GetPixel(&v, x, y);
        return v;
    };
    EXPECT_EQ(at(2, 1), 0xffff0000u);
    EXPECT_EQ(at(3, 1), 0u);
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(ctx.dirty, TRect(2, 1, 4, 2));  // grown as every blit grows it, one past the run
    EXPECT_FALSE(koru::BltCoverage16To32(&ctx, dst, 9, 9, cover, TRect(0, 0, 3, 3)));
}
