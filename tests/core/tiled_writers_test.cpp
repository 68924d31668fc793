/*
 * Checks the span, pixel and tile-copy writers of tiled images: what they change, what they clip
 * or ignore, and when a tile stays one uniform value with no pixels allocated.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/tile/tiled_image.h"

using namespace koru;

namespace {

template <class TTiled>
typename TTiled::Value Px(const TTiled& img, int x, int y)
{
    typename TTiled::Value v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

}  // namespace

TEST(TiledWriters, FillSpanValueOrdersAndClipsItsEnds)
{
    // Both depths run the same cases on fresh 200 x 10 images: 50..10 is put in order, 190..400 is
    // cut at column 199, and a span with no pixel inside returns false.
    const struct {
        int x0, x1, y;
        bool result;
        int first, last;  // filled run; first > last for none
    } cases[] = {
        {50, 10, 3, true, 10, 50}, {-5, 3, 3, true, 0, 3}, {200, 250, 3, false, 1, 0},
        {-9, -1, 3, false, 1, 0},  {5, 9, -1, false, 1, 0}, {190, 400, 3, true, 190, 199},
    };
    for (const auto& c : cases) {
        CImageTile8 img8;
        img8.Resize(200, 10);
        CImageTile16 img16;
        img16.Resize(200, 10);
        EXPECT_EQ(img8.FillSpanValue(c.x0, c.x1, c.y, 200, 255), c.result) << c.x0 << ".." << c.x1;
        EXPECT_EQ(img16.FillSpanValue(c.x0, c.x1, c.y, 50000, 65535), c.result) << c.x0 << ".." << c.x1;
        for (int x = 0; x < 200; ++x) {
            const bool in = c.y == 3 && x >= c.first && x <= c.last;
            ASSERT_EQ(Px(img8, x, 3), in ? 200 : 0) << c.x0 << ".." << c.x1 << " at " << x;
            ASSERT_EQ(Px(img16, x, 3), in ? 50000 : 0) << c.x0 << ".." << c.x1 << " at " << x;
        }
    }
    // The 16-bit span blends at its opacity.
    CImageTile16 img;
    img.Resize(20, 2);
    // Over 0 this gives 40000 * 32768 / 65535 = 20000.3; the tolerance of 2 leaves room for
    // rounding.
    ASSERT_TRUE(img.FillSpanValue(0, 9, 0, 40000, 32768));
    EXPECT_NEAR(Px(img, 4, 0), 20000, 2);
}

TEST(TiledWriters, PixelWritersKeepUniformTilesUnallocated)
{
    CImageTile1 bits;
    bits.Resize(300, 300);
    // Writing the value a uniform tile already has must not allocate it; the later write of 1 at
    // the same place differs, so it must.
    bits.SetPixel(5, 5, 0);
    EXPECT_EQ(bits.GetTile(0, 0), nullptr);
    bits.SetTileUniform(1, 0, 1);
    bits.SetPixel(130, 5, 1);
    EXPECT_EQ(bits.GetTile(1, 0), nullptr);
    bits.SetPixel(5, 5, 1);
    ASSERT_NE(bits.GetTile(0, 0), nullptr);
    EXPECT_EQ(Px(bits, 5, 5), 1);
    bits.SetPixel(-1, 5, 1);  // outside: ignored
    bits.SetPixel(300, 5, 1);

    CImageTile16 v;
    v.Resize(300, 300);
    v.SetTileUniform(0, 0, 50000);
    // The tile already holds more than 40000, so the maximum changes nothing and no pixels are
    // needed.
    v.MaxPixelScaled(5, 5, 40000, 65535);
    EXPECT_EQ(v.GetTile(0, 0), nullptr);
    v.SetTileUniform(1, 0, 0);
    v.SetPixel(131, 1, 35000);
    // A scale of 32768 out of 65535 turns 60000 into 30000, which beats the 0 in column 130 but
    // not the 35000 in column 131.
    v.MaxPixelScaled(130, 1, 60000, 32768);
    v.MaxPixelScaled(131, 1, 60000, 32768);
    EXPECT_EQ(Px(v, 130, 1), 30000);
    EXPECT_EQ(Px(v, 131, 1), 35000);
    v.MaxPixelScaled(-3, 1, 60000, 65535);

    CImageTile64 c;
    c.Resize(200, 200);
    c.MaxPixelScaled(3, 3, 0xFFFF100020003000ull, 65535);
    EXPECT_EQ(Px(c, 3, 3) >> 48, 0xFFFFu);
}

TEST(TiledWriters, CopyTilesFromCopiesWholeTiles)
{
    CImageTile64 src, dst;
    src.Resize(300, 300);
    dst.Resize(300, 300);
    src.FillRect(0, 0, 300, 300, 0x1111222233334444ull);
    // Tile (1, 1) covers pixels 128 to 255 on both axes. It becomes uniform here, so the second
    // copy must pass on a value with no pixels behind it.
    src.FreeTile(1, 1);
    src.SetTileUniform(1, 1, 0x0101010101010101ull);
    dst.FillRect(0, 0, 300, 300, 0x5555ull);
    const TRect pixel(3, 3, 1, 1);
    dst.CopyTilesFrom(src, &pixel);
    EXPECT_EQ(Px(dst, 127, 127), 0x1111222233334444ull);  // the whole tile of the pixel
    EXPECT_EQ(Px(dst, 128, 0), 0x5555ull);
    const TRect cell(200, 200, 1, 1);
    dst.CopyTilesFrom(src, &cell);
    EXPECT_EQ(dst.GetTile(1, 1), nullptr);
    EXPECT_EQ(Px(dst, 200, 200), 0x0101010101010101ull);
    dst.CopyTilesFrom(src, nullptr);  // no rectangle: nothing
    CImageTile64 other;
    other.Resize(10, 10);
    // Pixel (3, 3) of this source was never written, so the old value found below shows that the
    // copy was refused.
    dst.CopyTilesFrom(other, &pixel);  // another size: nothing
    EXPECT_EQ(Px(dst, 3, 3), 0x1111222233334444ull);
}
