// The raster-core operations the filters and fills reach under their own names.

#include <gtest/gtest.h>

#include "core/image/image.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_image.h"

using koru::CImage32;
using koru::CImageTile1;
using koru::CImageTile16;
using koru::CImageTile8;

TEST(FilterServiceNames, SinglePixelBlends)
{
    CImage32 image(4, 1);
    image.Fill(0x80102030u);
    image.SetPixel(1, 0, 0x00102030u);
    // Add: colour weighted by its alpha times the opacity, the pixel's alpha kept; nothing outside.
    image.BlendPixelAdd(0, 0, 0xFF204060u, 255);
    image.BlendPixelAdd(9, 0, 0xFF204060u, 255);
    uint32_t p = 0;
    image.GetPixel(&p, 0, 0);
    EXPECT_EQ(p >> 24, 0x80u);
    EXPECT_EQ(p & 0xFFu, 0x90u);
    // The alpha-locked blend leaves transparent pixels alone.
    image.BlendPixelAlphaLockedIfVisible(1, 0, 0xFFFFFFFFu, 255);
    image.BlendPixelAlphaLockedIfVisible(2, 0, 0xFFFFFFFFu, 255);
    image.GetPixel(&p, 1, 0);
    EXPECT_EQ(p, 0x00102030u);
    image.GetPixel(&p, 2, 0);
    EXPECT_EQ(p, 0x80FFFFFFu);
}

TEST(FilterServiceNames, TiledBitsAndDepthCopies)
{
    CImageTile1 bits;
    ASSERT_TRUE(bits.Resize(200, 10));
    bits.SetPixelMasked(3, 3, 1, 127);
    EXPECT_FALSE(bits.HasTiles()) << "below 128 nothing is written";
    bits.SetPixelMasked(3, 3, 1, 128);
    bits.SetPixelMasked(4, 3, 1, 300);  // held to 255
    bits.SetPixelMasked(200, 3, 1, 255);
    uint8_t v = 0;
    EXPECT_EQ(bits.GetPixel(v, 3, 3), 1);
    EXPECT_EQ(bits.GetPixel(v, 4, 3), 1);
    EXPECT_EQ(bits.GetPixel(v, -1, 3), 0);
    EXPECT_EQ(bits.GetPixel(v, 200, 3), 0);

    // The 1-bit blit with op 2 ORs the source's bits into the destination.
    CImageTile1 more;
    ASSERT_TRUE(more.Resize(200, 10));
    more.SetPixel(150, 3, 1);
    TBlendContextBits ctx;
    ctx.Init(2);
    EXPECT_TRUE(bits.BlendRect(&ctx, 0, 0, more, 0, 0, 200, 10));
    EXPECT_EQ(bits.GetPixel(v, 3, 3), 1);
    EXPECT_EQ(bits.GetPixel(v, 150, 3), 1);

    // 16 to 8 bits: each value's high byte, at the position given.
    CImageTile16 wide;
    ASSERT_TRUE(wide.Resize(130, 4));
    wide.SetPixel(129, 1, 0xABCD);
    wide.SetPixel(0, 0, 0x00FF);
    CImageTile8 narrow;
    ASSERT_TRUE(narrow.Resize(140, 4));
    narrow.FillUniform(7);
    EXPECT_TRUE(koru::CopyTile16IntoTile8(narrow, 2, 0, wide));
    uint8_t b = 0;
    narrow.GetPixel(&b, 131, 1);
    EXPECT_EQ(b, 0xAB);
    narrow.GetPixel(&b, 2, 0);
    EXPECT_EQ(b, 0x00);
    narrow.GetPixel(&b, 1, 0);
    EXPECT_EQ(b, 7);
}
