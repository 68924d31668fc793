/*
 * Checks the per-pixel and whole-image operations of the 1, 8, 16, 32 and 64-bit images, and of
 * the display view that keeps its pixels in a QImage. Most tests build a tiny image, apply one
 * operation and read the result straight from memory through an address, so that reading and
 * writing are not tested by each other alone. Expected values are either worked constants or the
 * output of the matching blend kernel applied to a copy of the pixel. Bounds are a recurring
 * theme: checked calls must ignore writes outside the image and return 0 for reads, while the
 * unchecked variants are only called with positions that are valid. The view tests at the end run
 * the same operations on a view and on a plain image and demand equal pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/image/display_image.h"
#include "core/image/image.h"
#include "core/image/pixel_helpers.h"

using namespace koru;

namespace {

// Holds a position, and in the fill tests also an image size, with x as width and y as height.
struct TPos {
    int x, y;
};

// Positions outside a 5 x 3 image.
const TPos kOutside53[] = {{-1, 0}, {5, 0}, {0, 3}, {0, -1}, {INT_MIN, 0}, {0, INT_MAX}, {-1, -1}};

// Fills the image from each pixel's row-major index alone, so two images of the same size and
// format get identical content. The index starts at 1 because 0 would make the first product 0,
// and the cast keeps the low bits that fit the format.
template <class TImage>
void PixelOpsFillPattern(TImage& img)
{
    using P = typename TImage::Pixel;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.SetPixel(x, y, P(0x9E3779B97F4A7C15ull * uint64_t(y * img.Width() + x + 1) >> 7));
}

// Copies the pixels row by row through GetPixel, so pixel (x, y) lands at index y * width + x. Row
// padding never enters the result, and it also works for a view that has no buffer of its own.
template <class TImage>
std::vector<typename TImage::Pixel> PixelsOf(const TImage& img)
{
    std::vector<typename TImage::Pixel> v;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            typename TImage::Pixel p;
            img.GetPixel(&p, x, y);
            v.push_back(p);
        }
    return v;
}

template <class T>
class PixelOpsFormats : public testing::Test {};
using TPixelOpsFormats = testing::Types<CImage8, CImage16, CImage32, CImage64>;
// The 1-bit image is not in the list because it stores a single bit per pixel, so the full-width
// values these tests write would not read back.
TYPED_TEST_SUITE(PixelOpsFormats, TPixelOpsFormats);

}  // namespace

// ---- Single pixels ----

TYPED_TEST(PixelOpsFormats, GetAndSetPixelIgnoreOutside)
{
    using P = typename TypeParam::Pixel;
    TypeParam img(5, 3);
    img.Fill(0);
    // The cast keeps the low bytes, which gives each format a value that fills its width: 0x87 for
    // 8 bits, 0x9687 for 16.
    const P v = P(0xA5C3E1F0B4D29687ull);
    img.SetPixel(4, 2, v);
    P out = 1;
    img.GetPixel(&out, 4, 2);
    EXPECT_EQ(out, v);
    EXPECT_EQ(*img.PixelAddress(4, 2), v);

    // Each outside write uses 7 and each read starts from 1, so both a stray write and a read that
    // leaves its output alone are caught. The extreme coordinates would overflow a careless offset
    // calculation.
    for (const TPos& p : kOutside53) {
        img.SetPixel(p.x, p.y, P(7));
        out = 1;
        img.GetPixel(&out, p.x, p.y);
        EXPECT_EQ(out, P(0)) << p.x << "," << p.y;
    }
    // The whole image is compared, because an outside position such as (5, 0) could otherwise have
    // landed in the next row. Index 14 is 2 * 5 + 4, the one pixel written inside.
    std::vector<P> expected(15, P(0));
    expected[14] = v;
    EXPECT_EQ(PixelsOf(img), expected);
}

TEST(PixelOps, SetPixelUnchecked)
{
    CImage8 a(3, 2);
    CImage32 b(3, 2);
    CImage64 c(3, 2);
    CImage1 d(11, 2);
    a.Fill(0);
    b.Fill(0);
    c.Fill(0);
    d.Fill(0);
    a.SetPixelUnchecked(2, 1, 9);
    b.SetPixelUnchecked(2, 1, 0x12345678u);
    c.SetPixelUnchecked(2, 1, 0x1122334455667788ull);
    d.SetPixelUnchecked(10, 1, 1);
    EXPECT_EQ(*a.PixelAddress(2, 1), 9);
    EXPECT_EQ(*b.PixelAddress(2, 1), 0x12345678u);
    EXPECT_EQ(*c.PixelAddress(2, 1), 0x1122334455667788ull);
    // Bits are numbered from the lowest: pixel 10 is bit 10 - 8 = 2 of the second byte, hence
    // 0x04.
    EXPECT_EQ(d.RowAddress(1)[1], 0x04);
    d.SetPixelUnchecked(10, 1, 0);
    EXPECT_EQ(d.RowAddress(1)[1], 0x00);
}

TEST(PixelOps, GetPixelClearTransparent)
{
    CImage32 a(2, 1);
    CImage64 b(2, 1);
    a.SetPixel(0, 0, 0x00123456u);
    a.SetPixel(1, 0, 0x01123456u);
    // The 64-bit pair separates alpha 0 from alpha 0x0001, the smallest value that must keep its
    // colour.
    b.SetPixel(0, 0, 0x0000111122223333ull);
    b.SetPixel(1, 0, 0x0001111122223333ull);
    uint32_t o32 = 1;
    uint64_t o64 = 1;
    a.GetPixelClearTransparent(&o32, 0, 0);
    EXPECT_EQ(o32, 0u);
    a.GetPixelClearTransparent(&o32, 1, 0);
    EXPECT_EQ(o32, 0x01123456u);
    // Position (2, 0) is just past the right edge and must read as 0, like a transparent pixel.
    a.GetPixelClearTransparent(&o32, 2, 0);
    EXPECT_EQ(o32, 0u);
    b.GetPixelClearTransparent(&o64, 0, 0);
    EXPECT_EQ(o64, 0u);
    b.GetPixelClearTransparent(&o64, 1, 0);
    EXPECT_EQ(o64, 0x0001111122223333ull);
}

// ---- 1-bit pixels ----

TEST(PixelOps1, BitAndByteAccess)
{
    CImage1 img(11, 3);  // stride 2
    img.Fill(0);
    img.SetPixel(9, 1, 3);  // bit 0 of 3 is 1
    EXPECT_EQ(img.RowAddress(1)[1], 0x02);
    uint8_t out = 7;
    img.GetPixel(&out, 9, 1);
    EXPECT_EQ(out, 1);
    img.GetPixel(&out, 8, 1);
    EXPECT_EQ(out, 0);
    img.SetPixel(9, 1, 2);  // bit 0 of 2 is 0
    EXPECT_EQ(img.RowAddress(1)[1], 0x00);

    // Or with 0 and And with 1 leave the bit alone; Or with 1 sets it and And with 0 clears it.
    // Pixels 3 and 4 together give 0x08 + 0x10 = 0x18.
    img.OrPixel(3, 0, 0);
    EXPECT_EQ(img.RowAddress(0)[0], 0x00);
    img.OrPixel(3, 0, 1);
    img.OrPixel(4, 0, 1);
    EXPECT_EQ(img.RowAddress(0)[0], 0x18);
    img.AndPixel(3, 0, 1);
    EXPECT_EQ(img.RowAddress(0)[0], 0x18);
    img.AndPixel(3, 0, 0);
    EXPECT_EQ(img.RowAddress(0)[0], 0x10);

    // Coverage of 128 is the threshold: 127 leaves the pixel as it was, 128 and above write the
    // value, and that value may be 0 as well as 1.
    img.SetPixelIfCovered(0, 2, 1, 127);
    EXPECT_EQ(img.RowAddress(2)[0], 0x00);
    img.SetPixelIfCovered(0, 2, 1, 128);
    EXPECT_EQ(img.RowAddress(2)[0], 0x01);
    img.SetPixelIfCovered(0, 2, 0, 255);
    EXPECT_EQ(img.RowAddress(2)[0], 0x00);

    // The byte holding pixel x: x = 8..10 all address the second byte, padding bits included.
    img.SetByte(10, 2, 0xF5);
    img.GetByte(&out, 8, 2);
    EXPECT_EQ(out, 0xF5);
    // 0xF5 is 11110101 in binary, so bit 2, which is pixel 10, is set.
    img.GetPixel(&out, 10, 2);
    EXPECT_EQ(out, 1);

    // Position x = 11 is the telling one: its bit exists in memory as padding of the second byte,
    // but it lies beyond the width and has to be refused.
    for (const TPos& p : {TPos{-1, 0}, TPos{11, 0}, TPos{0, 3}, TPos{0, -1}}) {
        img.SetPixel(p.x, p.y, 1);
        img.OrPixel(p.x, p.y, 1);
        img.SetByte(p.x, p.y, 0xFF);
        img.SetPixelIfCovered(p.x, p.y, 1, 255);
        out = 9;
        img.GetPixel(&out, p.x, p.y);
        EXPECT_EQ(out, 0);
        out = 9;
        img.GetByte(&out, p.x, p.y);
        EXPECT_EQ(out, 0);
    }
    // The full buffer, two bytes per row: only pixel 4 is left in row 0, row 1 was cleared again,
    // and row 2 holds the byte written with SetByte.
    const uint8_t expected[] = {0x10, 0x00, 0x00, 0x00, 0x00, 0xF5};
    EXPECT_EQ(std::memcmp(img.Pixels(), expected, sizeof expected), 0);
}

TEST(PixelOps1, GetPixelWrapFoldsBothWays)
{
    CImage1 img(3, 5);
    img.Fill(0);
    img.SetPixel(2, 4, 1);
    img.SetPixel(1, 0, 1);
    struct Case {
        int x, y;
        uint8_t expected;
    };
    // Negative positions need care because the remainder in C++ takes the sign of the dividend: -4
    // % 3 is -1, while the wrapped column is 2. So (-4, -6) folds to (2, 4), which is set, and
    // (-3, -5) to (0, 0), which is clear.
    const Case cases[] = {{-1, -1, 1}, {2, 4, 1}, {5, 9, 1}, {-4, -6, 1}, {-3, -5, 0}, {1, 5, 1}, {-2, 10, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        uint8_t out = 9;
        img.GetPixelWrap(&out, c.x, c.y);
        EXPECT_EQ(out, c.expected) << c.x << "," << c.y;
    }
}

TEST(PixelOps1, SampleCoverage2x2)
{
    // Rows y and y + 1 of a 16 x 3 image, written as two bytes each; the pair is at x.
    struct Case {
        uint8_t row0, row1;
        int x, y;
        uint8_t expected;
    };
    // Each set pixel of the 2 x 2 block adds 64, and the full count of 4 x 64 = 256 is capped at
    // 255. For {0x30, 0x10} at x = 4, bits 4 and 5 above and bit 4 below make three, so 192.
    const Case cases[] = {
        {0x00, 0x00, 0, 0, 0},
        {0x01, 0x00, 0, 0, 64},
        {0x02, 0x01, 0, 0, 128},
        {0x03, 0x02, 0, 0, 192},
        {0x03, 0x03, 0, 0, 255},
        {0xFF, 0xFF, 4, 0, 255},
        {0xFC, 0xFC, 0, 0, 0},    // the other bits of the bytes do not count
        {0x30, 0x10, 4, 0, 192},
        {0x80, 0x80, 6, 0, 128},
        {0xFF, 0x00, 2, 0, 128},
        {0x00, 0xC0, 6, 0, 128},
        {0xFF, 0xFF, 0, 2, 128},  // the row below the image counts as clear
    };
    for (const Case& c : cases) {
        CImage1 img(16, 3);
        img.Fill(0);
        img.SetByte(c.x, c.y, c.row0);
        // For the case with y = 2 this row is 3, outside the image, so the write is ignored.
        img.SetByte(c.x, c.y + 1, c.row1);
        uint8_t out = 9;
        img.SampleCoverage2x2(&out, c.x, c.y);
        EXPECT_EQ(out, c.expected) << int(c.row0) << " " << int(c.row1) << " x " << c.x;
        // The unchecked variant may only run when the row below exists, because it is meant for
        // positions already known to be valid.
        if (c.y + 1 < img.Height()) {
            out = 9;
            img.SampleCoverage2x2Unchecked(&out, c.x, c.y);
            EXPECT_EQ(out, c.expected);
        }
    }
    CImage1 img(16, 3);
    img.Fill(1);
    uint8_t out = 9;
    // A block starting right of the image gives 0. One starting a row above it still counts the
    // two set pixels in row 0, giving 2 x 64 = 128.
    img.SampleCoverage2x2(&out, 16, 0);
    EXPECT_EQ(out, 0);
    img.SampleCoverage2x2(&out, 0, -1);
    EXPECT_EQ(out, 128);
}

TEST(PixelOps1, FillAndIsUniformCoverRowPadding)
{
    // Buffers of 4 and 6 bytes (whole words and not), with and without padding bits.
    for (const TPos& size : {TPos{16, 2}, TPos{16, 3}, TPos{9, 2}, TPos{9, 3}, TPos{1, 1}}) {
        CImage1 img(size.x, size.y);
        // Counts whole rows with their padding, because Fill and IsUniform work on every byte of
        // the buffer.
        const size_t bytes = size_t(img.Stride()) * img.Height();
        img.Fill(1);
        for (size_t i = 0; i < bytes; ++i)
            EXPECT_EQ(img.Pixels()[i], 0xFF);
        uint8_t bit = 9;
        EXPECT_TRUE(img.IsUniform(&bit));
        EXPECT_EQ(bit, 1);
        // Any byte of the buffer, the last one included, breaks uniformity.
        for (size_t i = 0; i < bytes; ++i) {
            // 0x7F clears only bit 7. In an image 9 pixels wide that bit is padding in the second
            // byte of each row, and it must still break uniformity.
            img.Pixels()[i] = 0x7F;
            EXPECT_FALSE(img.IsUniform(&bit)) << size.x << "x" << size.y << " byte " << i;
            img.Pixels()[i] = 0xFF;
        }
        img.Fill(2);  // bit 0 of 2 is 0
        EXPECT_TRUE(img.IsUniform(&bit));
        EXPECT_EQ(bit, 0);
        img.Pixels()[bytes - 1] = 0x01;
        EXPECT_FALSE(img.IsUniform(&bit));
    }
    // Every pixel set but the padding bits clear: not uniform, the padding counts.
    CImage1 img(9, 2);
    img.Fill(0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x)
            img.SetPixel(x, y, 1);
    uint8_t bit = 9;
    // The value is written even when the answer is false: bit is 1 here, as the first pixel is.
    // Images filled pixel by pixel can therefore look uniform and still fail, unlike those set
    // with Fill.
    EXPECT_FALSE(img.IsUniform(&bit));
    EXPECT_EQ(bit, 1);

    // An image without pixels counts as uniform with the value 0.
    CImage1 empty(0, 0);
    EXPECT_TRUE(empty.IsUniform(&bit));
    EXPECT_EQ(bit, 0);
}

// ---- Single-pixel blends, 8 and 16 bits ----

TEST(PixelOps8, BlendLerpMaxMin)
{
    struct Case {
        uint8_t pixel, v, opacity, expected;
    };
    // Truncating division: 200 x 200 / 255 = 156.9 gives 156.
    const Case blend[] = {{0, 255, 128, 128}, {0, 255, 1, 1}, {0, 200, 200, 156}, {100, 7, 255, 7},
                          {100, 7, 0, 100},   {255, 0, 128, 127}};
    for (const Case& c : blend) {
        CImage8 img(2, 2);
        img.SetPixel(1, 1, c.pixel);
        img.BlendPixel(1, 1, c.v, c.opacity);
        EXPECT_EQ(*img.PixelAddress(1, 1), c.expected) << int(c.pixel) << " " << int(c.v) << " " << int(c.opacity);
    }
    // The last case is 10 + 240 x 64 / 255 = 70.2, stored as 70.
    const Case lerp[] = {{0, 255, 128, 128}, {200, 100, 255, 100}, {200, 100, 0, 200}, {10, 250, 64, 70}};
    for (const Case& c : lerp) {
        CImage8 img(1, 1);
        img.SetPixel(0, 0, c.pixel);
        img.LerpPixel(0, 0, c.v, c.opacity);
        uint8_t expected = c.pixel;
        // The kernel result is checked against both the image and the fixed number, so an error
        // shared by kernel and image method would still be found.
        LerpPixel8(&expected, &c.v, c.opacity);
        EXPECT_EQ(*img.PixelAddress(0, 0), expected);
        EXPECT_EQ(expected, c.expected);
    }

    struct ScaledCase {
        uint8_t pixel, v, a, expected;
    };
    // The value is first scaled by a, then kept only if it is larger than the pixel. Scaling 255
    // by 128 gives 128, so a pixel of 127 rises to 128 while 129 stays.
    const ScaledCase scaled[] = {{128, 255, 128, 128}, {127, 255, 128, 128}, {129, 255, 128, 129},
                                 {0, 255, 255, 255},   {0, 100, 0, 0}};
    for (const ScaledCase& c : scaled) {
        CImage8 img(1, 1);
        img.SetPixel(0, 0, c.pixel);
        img.MaxPixelScaled(0, 0, c.v, c.a);
        EXPECT_EQ(*img.PixelAddress(0, 0), c.expected);
    }

    CImage8 img(1, 1);
    img.SetPixel(0, 0, 50);
    img.MaxPixel(0, 0, 40);
    EXPECT_EQ(*img.PixelAddress(0, 0), 50);
    img.MaxPixel(0, 0, 60);
    EXPECT_EQ(*img.PixelAddress(0, 0), 60);
    img.MinPixel(0, 0, 70);
    EXPECT_EQ(*img.PixelAddress(0, 0), 60);
    img.MinPixel(0, 0, 20);
    EXPECT_EQ(*img.PixelAddress(0, 0), 20);

    // Outside: nothing, and no crash.
    for (const TPos& p : {TPos{-1, 0}, TPos{1, 0}, TPos{0, 1}}) {
        // The arguments are chosen to change the pixel if they got through: 255 would raise the
        // stored 20, and 0 in MinPixel would lower it.
        img.BlendPixel(p.x, p.y, 255, 255);
        img.LerpPixel(p.x, p.y, 255, 255);
        img.MaxPixel(p.x, p.y, 255);
        img.MaxPixelScaled(p.x, p.y, 255, 255);
        img.MinPixel(p.x, p.y, 0);
    }
    EXPECT_EQ(*img.PixelAddress(0, 0), 20);
}

TEST(PixelOps16, LerpAndMax)
{
    CImage16 img(2, 1);
    img.SetPixel(0, 0, 1000);
    img.LerpPixel(0, 0, 65535, 32768);
    uint16_t expected = 1000;
    const uint16_t full = 65535;
    // The kernel supplies the expected value, which is used again at the end to show that the
    // outside writes did not disturb this pixel.
    LerpPixel16(&expected, &full, 32768);
    EXPECT_EQ(*img.PixelAddress(0, 0), expected);

    struct Case {
        uint16_t pixel, v, a, expected;
    };
    // R16(65535 x 32768) = 32768.
    const Case scaled[] = {{32768, 65535, 32768, 32768}, {32767, 65535, 32768, 32768}, {32769, 65535, 32768, 32769},
                           {0, 65535, 65535, 65535},     {0, 1000, 0, 0}};
    for (const Case& c : scaled) {
        img.SetPixel(1, 0, c.pixel);
        img.MaxPixelScaled(1, 0, c.v, c.a);
        EXPECT_EQ(*img.PixelAddress(1, 0), c.expected) << c.pixel;
    }
    img.SetPixel(1, 0, 500);
    img.MaxPixel(1, 0, 499);
    EXPECT_EQ(*img.PixelAddress(1, 0), 500);
    img.MaxPixel(1, 0, 501);
    EXPECT_EQ(*img.PixelAddress(1, 0), 501);
    // With a width of 2, x = 2 and x = -1 are the nearest positions outside on either side.
    img.MaxPixel(2, 0, 60000);
    img.LerpPixel(-1, 0, 60000, 65535);
    EXPECT_EQ(*img.PixelAddress(0, 0), expected);
}

// ---- Single-pixel blends, 32 and 64 bits ----

TEST(PixelOps32, BlendPixelRules)
{
    struct Case {
        uint32_t pixel, colour;
        uint8_t opacity;
        uint32_t expected;
    };
    // The first case scales alpha as 128 x 128 / 255 = 64.25, stored as 0x40. The third shows that
    // a transparent pixel takes the new colour even at opacity 0, with alpha staying 0.
    const Case fixed[] = {
        {0x00000000u, 0x80102030u, 128, 0x40102030u},  // transparent: colour, alpha R8(128 x 128)
        {0x00FFFFFFu, 0x80102030u, 255, 0x80102030u},
        {0x00FFFFFFu, 0x80102030u, 0, 0x00102030u},
        {0x40FFFFFFu, 0xFF112233u, 255, 0xFF112233u},  // opaque colour at full opacity replaces
        {0xFFFFFFFFu, 0xFF112233u, 255, 0xFF112233u},
    };
    for (const Case& c : fixed) {
        CImage32 img(2, 2);
        img.SetPixel(1, 0, c.pixel);
        img.BlendPixel(1, 0, c.colour, c.opacity);
        EXPECT_EQ(*img.PixelAddress(1, 0), c.expected) << std::hex << c.pixel << " " << c.colour;
    }
    // Translucent pixels take source-over, opaque ones the alpha-locked mix.
    const Case viaKernel[] = {{0x80C86432u, 0x8040C0FFu, 200, 0}, {0x10C86432u, 0xFF40C0FFu, 254, 0},
                              {0xFEC86432u, 0x8040C0FFu, 100, 0}, {0xFFC86432u, 0x8040C0FFu, 100, 0},
                              {0xFFC86432u, 0xFF40C0FFu, 100, 0},
                              {0xFF7053C0u, 0x17A38090u, 129, 0}};  // the two kernels differ here
    for (const Case& c : viaKernel) {
        CImage32 img(1, 1);
        img.SetPixel(0, 0, c.pixel);
        img.BlendPixel(0, 0, c.colour, c.opacity);
        uint32_t expected = c.pixel;
        // The choice depends on the pixel's alpha before the blend, and only 255 counts as opaque;
        // 0xFE still takes source-over. The expected field of these cases is not read.
        if ((c.pixel >> 24) == 255)
            BlendPixelAlphaLocked32(&expected, &c.colour, c.opacity);
        else
            BlendPixelOver32(&expected, &c.colour, c.opacity);
        EXPECT_EQ(*img.PixelAddress(0, 0), expected) << std::hex << c.pixel;
        // Makes sure the kernel changed something, since otherwise a BlendPixel that did nothing
        // would pass.
        EXPECT_NE(expected, c.pixel);
    }
}

TEST(PixelOps32, OtherPixelBlends)
{
    const uint32_t colour = 0x8040C0FFu;
    // The two pixels with alpha 0 differ in their hidden colour, and the other two cover a
    // translucent and an opaque target.
    const uint32_t pixels[] = {0x00000000u, 0x00C86432u, 0x60C86432u, 0xFFC86432u};
    const uint8_t addModes[] = {0, 1};
    for (uint32_t pixel : pixels) {
        CImage32 img(1, 1);
        uint32_t expected = pixel;
        img.SetPixel(0, 0, pixel);
        img.BlendPixelAlphaLocked(0, 0, colour, 200);
        BlendPixelAlphaLocked32(&expected, &colour, 200);
        EXPECT_EQ(*img.PixelAddress(0, 0), expected);
        // The alpha-locked blend must leave alpha as it was, whatever the colour's own alpha.
        EXPECT_EQ(expected >> 24, pixel >> 24);

        img.SetPixel(0, 0, pixel);
        img.BlendPixelOnVisible(0, 0, colour, 200);
        // On a visible pixel the result equals the alpha-locked blend computed above. With alpha 0
        // the pixel stays untouched, hidden colour included.
        EXPECT_EQ(*img.PixelAddress(0, 0), (pixel >> 24) ? expected : pixel);

        for (uint8_t mode : addModes) {
            // The mode is set by a free function and stays in force for later calls, so AddPixel
            // and the kernel below run under the same one. It is put back to 0 after the loop to
            // keep other tests independent of this one.
            SetAddMode(mode);
            img.SetPixel(0, 0, pixel);
            img.AddPixel(0, 0, colour, 200);
            uint32_t added = pixel;
            BlendAddOpaque32(&added, &colour, 200);
            EXPECT_EQ(*img.PixelAddress(0, 0), added);
        }
        SetAddMode(0);
    }

    // MaxAlphaPixel: a = R8(128 x 200) = 100.
    struct Case {
        uint32_t pixel, expected;
    };
    // The pixel is replaced only when its alpha is below a = 100 = 0x64. It then takes the
    // colour's channels with that alpha: 0x63 is replaced, while 0x64 already suffices and keeps
    // its colour.
    const Case maxAlpha[] = {{0x00000000u, 0x6440C0FFu}, {0x63123456u, 0x6440C0FFu}, {0x64123456u, 0x64123456u},
                             {0xFF123456u, 0xFF123456u}};
    for (const Case& c : maxAlpha) {
        CImage32 img(1, 1);
        img.SetPixel(0, 0, c.pixel);
        img.MaxAlphaPixel(0, 0, colour, 200);
        EXPECT_EQ(*img.PixelAddress(0, 0), c.expected);
    }

    CImage32 img(1, 1);
    img.SetPixel(0, 0, 0x12345678u);
    for (const TPos& p : {TPos{-1, 0}, TPos{1, 0}, TPos{0, 1}}) {
        img.BlendPixel(p.x, p.y, 0xFFFFFFFFu, 255);
        img.BlendPixelAlphaLocked(p.x, p.y, 0xFFFFFFFFu, 255);
        img.BlendPixelOnVisible(p.x, p.y, 0xFFFFFFFFu, 255);
        img.AddPixel(p.x, p.y, 0xFFFFFFFFu, 255);
        img.MaxAlphaPixel(p.x, p.y, 0xFFFFFFFFu, 255);
    }
    EXPECT_EQ(*img.PixelAddress(0, 0), 0x12345678u);
}

TEST(PixelOps64, PixelBlends)
{
    const uint64_t colour = 0x80004000C000FFFFull;
    // Transparent with and without a hidden colour, translucent and opaque, so that each blend
    // meets every kind of target alpha it may treat differently.
    const uint64_t pixels[] = {0, 0x0000C80064003200ull, 0x6000C80064003200ull, 0xFFFFC80064003200ull};
    for (uint64_t pixel : pixels) {
        CImage64 img(1, 1);
        uint64_t expected = pixel;
        img.SetPixel(0, 0, pixel);
        img.BlendPixel(0, 0, colour, 40000);
        // The source-over kernel is expected for the opaque pixel too, whereas the 32-bit
        // BlendPixel switches to the alpha-locked kernel there.
        BlendPixelOver64(&expected, &colour, 40000);
        EXPECT_EQ(*img.PixelAddress(0, 0), expected);

        expected = pixel;
        img.SetPixel(0, 0, pixel);
        img.BlendPixelAlphaLocked(0, 0, colour, 40000);
        BlendPixelAlphaLocked64(&expected, &colour, 40000);
        EXPECT_EQ(*img.PixelAddress(0, 0), expected);

        expected = pixel;
        img.SetPixel(0, 0, pixel);
        img.BlendPixelCoverage(0, 0, colour, 40000);
        BlendPixelOverLerpAlpha64(&expected, &colour, 40000);
        EXPECT_EQ(*img.PixelAddress(0, 0), expected);

        // The weight is R16(colour alpha x opacity).
        expected = pixel;
        img.SetPixel(0, 0, pixel);
        img.MaxAlphaBlendPixel(0, 0, colour, 40000);
        BlendPixelMaxAlpha64(&expected, colour, uint16_t(R16(0x8000ull * 40000)));
        EXPECT_EQ(*img.PixelAddress(0, 0), expected);
    }
    // Onto a transparent pixel: the colour's channels with alpha R16(0x8000 x 40000) = 20000.
    CImage64 img(1, 1);
    img.SetPixel(0, 0, 0);
    img.MaxAlphaBlendPixel(0, 0, colour, 40000);
    // 0x4E20 is 20000, the scaled alpha; the colour channels arrive unscaled because nothing
    // visible lies beneath.
    EXPECT_EQ(*img.PixelAddress(0, 0), 0x4E20'4000'C000'FFFFull);
    img.SetPixel(0, 0, 0);
    // At full opacity a transparent pixel becomes the colour itself, with its alpha of 0x8000.
    img.BlendPixelCoverage(0, 0, colour, 65535);
    EXPECT_EQ(*img.PixelAddress(0, 0), colour);

    img.SetPixel(0, 0, 5);
    for (const TPos& p : {TPos{-1, 0}, TPos{1, 0}, TPos{0, 1}}) {
        img.BlendPixel(p.x, p.y, ~0ull, 65535);
        img.BlendPixelAlphaLocked(p.x, p.y, ~0ull, 65535);
        img.BlendPixelCoverage(p.x, p.y, ~0ull, 65535);
        img.MaxAlphaBlendPixel(p.x, p.y, ~0ull, 65535);
    }
    EXPECT_EQ(*img.PixelAddress(0, 0), 5u);
}

// ---- Wrapped and neighbourhood reads ----

TEST(PixelOps, GetPixelWrap)
{
    struct Case {
        int w, h, x, y, ex, ey;
    };
    // Power-of-two sizes such as 4 x 4 and 8 x 2 stand beside sizes such as 3 x 5, as a bit mask
    // can only wrap the former. In the third case 9 folds to 1 and -6 to 2. INT_MIN has no
    // positive counterpart in an int, so wrapping must not rely on negating it.
    const Case cases[] = {
        {4, 4, -1, -1, 3, 3}, {3, 5, -1, -1, 2, 4}, {4, 4, 9, -6, 1, 2},  {3, 5, -3, -5, 0, 0},
        {3, 5, -4, 11, 2, 1}, {3, 5, 7, 4, 1, 4},   {8, 2, -9, 3, 7, 1},  {1, 1, 1000, -77, 0, 0},
        {6, 4, INT_MIN, 0, 4, 0},  // -2^31 mod 6 folds to 4
    };
    for (const Case& c : cases) {
        CImage32 img32(c.w, c.h);
        CImage8 img8(c.w, c.h);
        PixelOpsFillPattern(img32);
        PixelOpsFillPattern(img8);
        uint32_t out32 = 0;
        uint8_t out8 = 0;
        img32.GetPixelWrap(&out32, c.x, c.y);
        img8.GetPixelWrap(&out8, c.x, c.y);
        // The expected pixel is fetched by address at the folded position (ex, ey), so the
        // comparison does not depend on the wrapping code.
        EXPECT_EQ(out32, *img32.PixelAddress(c.ex, c.ey)) << c.w << "x" << c.h << " " << c.x << "," << c.y;
        EXPECT_EQ(out8, *img8.PixelAddress(c.ex, c.ey)) << c.w << "x" << c.h << " " << c.x << "," << c.y;
    }
}

TEST(PixelOps, Get2x2ReadsZeroOutside)
{
    CImage32 img32(3, 2);
    CImage8 img8(3, 2);
    PixelOpsFillPattern(img32);
    PixelOpsFillPattern(img8);
    // The range covers blocks that lie wholly outside, blocks that straddle an edge or corner and
    // blocks wholly inside.
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 3; ++x) {
            uint32_t q[4];
            uint8_t b[4];
            img32.Get2x2(x, y, &q[0], &q[1], &q[2], &q[3]);
            img8.Get2x2(x, y, &b[0], &b[1], &b[2], &b[3]);
            // This is the output order: top left, top right, bottom left, bottom right. Each of
            // the four is judged by itself, so a block half outside still returns its inside
            // pixels.
            const TPos at[4] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
            for (int i = 0; i < 4; ++i) {
                uint32_t e32;
                uint8_t e8;
                img32.GetPixel(&e32, at[i].x, at[i].y);
                img8.GetPixel(&e8, at[i].x, at[i].y);
                EXPECT_EQ(q[i], e32) << x << "," << y << " #" << i;
                EXPECT_EQ(b[i], e8) << x << "," << y << " #" << i;
            }
        }
}

TEST(PixelOps, Average2x2)
{
    CImage8 a(3, 3);
    CImage16 b(3, 3);
    CImage32 c(3, 3);
    CImage64 d(3, 3);
    // The 41 makes the first block add up to 121, which 4 does not divide, so truncation to 30 is
    // tested.
    const uint8_t v8[9] = {10, 20, 30, 41, 50, 60, 70, 80, 90};
    const uint32_t v32[9] = {0xFF0000FFu, 0x800000FFu, 0x00FFFFFFu, 0xFFFF0000u, 0xFF00FF00u,
                             0xFF000000u, 0x40FFFFFFu, 0xFFFFFFFFu, 0x10101010u};
    for (int i = 0; i < 9; ++i) {
        a.SetPixel(i % 3, i / 3, v8[i]);
        // The largest value is 90 x 300 = 27000, which fits 16 bits, though the sum of a block can
        // exceed them: the four lower right values add up to 84000.
        b.SetPixel(i % 3, i / 3, uint16_t(v8[i] * 300));
        c.SetPixel(i % 3, i / 3, v32[i]);
        uint32_t p = v32[i];
        d.SetPixel(i % 3, i / 3, Pixel32To64(&p));
    }
    uint8_t o8 = 1;
    uint16_t o16 = 1;
    uint32_t o32 = 1;
    uint64_t o64 = 1;
    a.Average2x2(&o8, 0, 0);
    EXPECT_EQ(o8, (10 + 20 + 41 + 50) >> 2);
    a.Average2x2Unchecked(&o8, 1, 1);
    EXPECT_EQ(o8, (50 + 60 + 80 + 90) >> 2);
    b.Average2x2(&o16, 1, 0);
    EXPECT_EQ(o16, (20 + 30 + 50 + 60) * 300 >> 2);
    b.Average2x2Unchecked(&o16, 0, 1);
    EXPECT_EQ(o16, (41 + 50 + 70 + 80) * 300 >> 2);

    const uint32_t* p32 = c.PixelAddress(0, 0);
    for (const TPos& p : {TPos{0, 0}, TPos{1, 0}, TPos{0, 1}, TPos{1, 1}}) {
        // The second argument is the distance between rows in pixels, 3 here. The pointer
        // arithmetic relies on the rows following each other without padding.
        const uint32_t expected = Average2x2Alpha32(p32 + p.y * 3 + p.x, 3);
        c.Average2x2(&o32, p.x, p.y);
        EXPECT_EQ(o32, expected);
        c.Average2x2Unchecked(&o32, p.x, p.y);
        EXPECT_EQ(o32, expected);
        d.Average2x2Unchecked(&o64, p.x, p.y);
        EXPECT_EQ(o64, Average2x2Alpha64(d.PixelAddress(p.x, p.y), 3));
    }
    // Blocks that leave the image give 0.
    for (const TPos& p : {TPos{2, 0}, TPos{0, 2}, TPos{-1, 0}, TPos{0, -1}, TPos{INT_MAX, 0}, TPos{0, INT_MAX}}) {
        // Outputs start at 1 so that the 0 has to be written. For INT_MAX the neighbour at x + 1
        // cannot be held in an int, so the bounds check must refuse the position without forming
        // that sum.
        o8 = o16 = o32 = 1;
        a.Average2x2(&o8, p.x, p.y);
        b.Average2x2(&o16, p.x, p.y);
        c.Average2x2(&o32, p.x, p.y);
        EXPECT_EQ(o8, 0);
        EXPECT_EQ(o16, 0);
        EXPECT_EQ(o32, 0u);
    }

    // Clamped: bottom row and right column fall back to the nearest single pixel.
    struct Case {
        int x, y;
        int single;  // index of the single pixel, -1 for the block mean, -2 for 0
    };
    // Positions beyond the right or bottom are first brought back to the last column or row: (9,
    // 1) becomes (2, 1), which is index 1 * 3 + 2 = 5. Negative positions are not brought back and
    // give 0.
    const Case clamped[] = {{0, 0, -1}, {1, 1, -1}, {2, 0, 2}, {2, 1, 5}, {0, 2, 6},  {2, 2, 8},
                            {5, 2, 8},  {7, 9, 8},  {9, 1, 5}, {-1, 0, -2}, {0, -1, -2}};
    for (const Case& k : clamped) {
        a.Average2x2Clamped(&o8, k.x, k.y);
        c.Average2x2Clamped(&o32, k.x, k.y);
        uint8_t e8 = 0;
        uint32_t e32 = 0;
        // The index -2 matches neither branch and leaves the expected values at 0.
        if (k.single >= 0) {
            e8 = v8[k.single];
            e32 = v32[k.single];
        } else if (k.single == -1) {
            a.Average2x2(&e8, k.x, k.y);
            c.Average2x2(&e32, k.x, k.y);
        }
        EXPECT_EQ(o8, e8) << k.x << "," << k.y;
        EXPECT_EQ(o32, e32) << k.x << "," << k.y;
    }
}

// ---- Whole image ----

TYPED_TEST(PixelOpsFormats, FillIsUniformIsAll)
{
    using P = typename TypeParam::Pixel;
    const P v = P(0x8070605040302010ull);
    // The low and the high byte of one pixel, so that comparisons of whole words are exercised.
    const P flips[] = {P(1), P(P(0x80) << (8 * (sizeof(P) - 1)))};
    // The sizes give a single pixel, rows that do not fill whole machine words in the narrow
    // formats, and longer runs that do.
    for (const TPos& size : {TPos{1, 1}, TPos{13, 3}, TPos{7, 1}, TPos{128, 2}}) {
        TypeParam img(size.x, size.y);
        img.Fill(v);
        EXPECT_EQ(PixelsOf(img), std::vector<P>(size_t(size.x) * size.y, v));
        P out = 0;
        EXPECT_TRUE(img.IsUniform(&out));
        EXPECT_EQ(out, v);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                for (P flip : flips) {
                    img.SetPixel(x, y, P(v ^ flip));
                    // A single pixel is uniform whatever its value, so the size is part of the
                    // condition. The call stands first in it so that it also runs for 1 x 1 and
                    // out is fresh for the next check.
                    EXPECT_FALSE(img.IsUniform(&out) && size.x * size.y > 1) << x << "," << y;
                    // The value returned is that of the first pixel, even when the answer is
                    // false. It is the flipped one only when x and y are both 0.
                    EXPECT_EQ(out, (x | y) ? v : P(v ^ flip));
                    // Restores the pixel, so that exactly one differs in each round.
                    img.SetPixel(x, y, v);
                }
    }
    // IsAll is only called for these two formats; the compile-time condition drops the block for
    // the others, which need not offer it.
    if constexpr (std::is_same_v<TypeParam, CImage8> || std::is_same_v<TypeParam, CImage32>) {
        TypeParam img(13, 3);
        img.Fill(v);
        EXPECT_TRUE(img.IsAll(v));
        EXPECT_FALSE(img.IsAll(P(v ^ 1)));
        img.SetPixel(12, 2, P(v ^ 1));
        EXPECT_FALSE(img.IsAll(v));
    }
}

TEST(PixelOps32, EqualsAndGetDiffRect)
{
    CImage32 a(9, 7), b(9, 7);
    PixelOpsFillPattern(a);
    PixelOpsFillPattern(b);
    // Both images carry the same pattern because it depends only on size and position.
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(a.GetDiffRect(b).IsEmpty());

    b.SetPixel(3, 5, 0x01020304u);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_EQ(a.GetDiffRect(b), TRect(3, 5, 1, 1));
    b.SetPixel(7, 1, 0x01020304u);
    // The rectangle is x, y, width and height, and encloses all differences: columns 3 to 7 and
    // rows 1 to 5 give a size of 5 x 5. The next change, at (0, 6), stretches it to columns 0 to 7
    // and rows 1 to 6.
    EXPECT_EQ(a.GetDiffRect(b), TRect(3, 1, 5, 5));
    b.SetPixel(0, 6, 0x01020304u);
    EXPECT_EQ(a.GetDiffRect(b), TRect(0, 1, 8, 6));

    CImage32 c(9, 7), d(9, 7);
    PixelOpsFillPattern(c);
    PixelOpsFillPattern(d);
    // Differences in opposite corners check that the search includes the first and the last row
    // and column.
    d.SetPixel(0, 0, 0);
    EXPECT_EQ(c.GetDiffRect(d), TRect(0, 0, 1, 1));
    d.SetPixel(8, 6, 0);
    EXPECT_EQ(c.GetDiffRect(d), TRect(0, 0, 9, 7));

    // Images of different size are never equal, and the difference is the full area of the image
    // the method is called on, so the two directions give different results.
    CImage32 other(9, 8);
    EXPECT_FALSE(a.Equals(other));
    EXPECT_EQ(a.GetDiffRect(other), TRect(0, 0, 9, 7));
    EXPECT_EQ(other.GetDiffRect(a), TRect(0, 0, 9, 8));
}

TEST(PixelOps64, GetMaxAbsPair)
{
    // Packs two signed 32-bit numbers into a pixel, x in the low half. The detour through uint32_t
    // stops a negative x from filling the upper half with its sign.
    const auto pair = [](int32_t x, int32_t y) { return uint64_t(uint32_t(x)) | uint64_t(uint32_t(y)) << 32; };
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> pixels;
        int32_t maxX, maxY;
    };
    // The two maxima are independent: in the first case 3 comes from one pixel and 9 from the
    // other. The magnitude of INT_MIN is 2^31, one more than an int32_t can hold, so it is capped
    // at INT_MAX.
    const Case cases[] = {
        {{{-3, 5}, {2, -9}}, 3, 9},
        {{{-3, -5}, {-7, -1}}, 7, 5},
        {{{4, 6}}, 4, 6},
        {{{0, 0}, {0, 0}, {65536 * 40, -65536 * 3}}, 65536 * 40, 65536 * 3},
        {{{INT_MIN, INT_MAX}, {1, 1}}, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        CImage64 img(int(c.pixels.size()), 1);
        for (size_t i = 0; i < c.pixels.size(); ++i)
            img.SetPixel(int(i), 0, pair(c.pixels[i].first, c.pixels[i].second));
        int32_t mx = -1, my = -1;
        img.GetMaxAbsPair(&mx, &my);
        EXPECT_EQ(mx, c.maxX);
        EXPECT_EQ(my, c.maxY);
    }
    CImage64 img(3, 2);
    img.Fill(pair(-1, 2));
    // The extreme pair sits in the last pixel of the second row, so a scan that stops early would
    // report 1 and 2.
    img.SetPixel(2, 1, pair(100, -200));
    int32_t mx = -1, my = -1;
    img.GetMaxAbsPair(&mx, &my);
    EXPECT_EQ(mx, 100);
    EXPECT_EQ(my, 200);
}

TEST(PixelOps, ClearTransparent)
{
    CImage32 a(3, 1);
    CImage64 b(3, 1);
    a.SetPixel(0, 0, 0x00FFFFFFu);
    a.SetPixel(1, 0, 0x01FFFFFFu);
    a.SetPixel(2, 0, 0x00000001u);
    b.SetPixel(0, 0, 0x0000FFFFFFFFFFFFull);
    b.SetPixel(1, 0, 0x0001FFFFFFFFFFFFull);
    // Alpha 0x00FF has a zero high byte but is not transparent, so all 16 bits must be tested.
    b.SetPixel(2, 0, 0x00FF000000000000ull);
    a.ClearTransparent();
    b.ClearTransparent();
    EXPECT_EQ(PixelsOf(a), (std::vector<uint32_t>{0, 0x01FFFFFFu, 0}));
    EXPECT_EQ(PixelsOf(b), (std::vector<uint64_t>{0, 0x0001FFFFFFFFFFFFull, 0x00FF000000000000ull}));
}

TEST(PixelOps32, Unpremultiply)
{
    struct Case {
        uint32_t pixel, expected;
    };
    // Each channel is divided by alpha / 255 and truncated, while alpha 0 and 255 leave the pixel
    // alone. The case with alpha 1 depends on single precision: exact arithmetic would give 255
    // instead of 254.
    const Case cases[] = {
        {0x80402010u, 0x807F3F1Fu},  // 64 / 0.50196 = 127.49999 in single precision
        {0x00402010u, 0x00402010u},
        {0xFF402010u, 0xFF402010u},
        {0x0AC80100u, 0x0AFF1900u},  // clamped at 255; 1 / (10 / 255) = 25.5
        {0x01010000u, 0x01FE0000u},  // 1 / (1 / 255) = 254.99998 in single precision
        {0xFE7F0000u, 0xFE7F0000u},  // 127 / (254 / 255) = 127.5
    };
    CImage32 img(int(std::size(cases)), 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        img.SetPixel(int(i), 0, cases[i].pixel);
    img.Unpremultiply();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(*img.PixelAddress(int(i), 0), cases[i].expected) << std::hex << cases[i].pixel;
}

TEST(PixelOps32, BitOpKinds)
{
    const uint32_t p = 0x7F3C5A96u;
    const uint32_t v = 0xC0FFEE11u;
    uint32_t luma = GetLuma32(&p);
    uint32_t flattened = v;
    // Lays the pixel over the constant v. The kernel keeps the alpha of its target, so the result
    // carries the alpha of v, which kind 5 relies on.
    BlendPixelAlphaLocked32(&flattened, &p, 255);
    struct Case {
        int kind;
        uint32_t pixel, expected;
    };
    // Kind 4 turns alpha into 0 or 255 with the limit at 128. Kind 6 takes the colour of v and an
    // alpha that falls as luma rises: white gives 0, and opaque black gives 255 x 256 >> 8 = 255.
    // Kind 7 makes the pixel grey and keeps its alpha. Kind 8 ignores the pixel's alpha and uses
    // 255 minus the mean of its channels. Unknown kinds change nothing.
    const Case cases[] = {
        {0, p, p & v},
        {1, p, p | v},
        {2, p, p ^ v},
        {3, p, ~p},
        {4, 0x7F3C5A96u, 0x003C5A96u},
        {4, 0x803C5A96u, 0xFF3C5A96u},
        {5, p, flattened},
        {5, 0x003C5A96u, v},
        {5, 0xFF3C5A96u, 0xC03C5A96u},
        {6, p, (v & 0xFFFFFFu) | (((255 - luma) * (0x7F + 1)) >> 8) << 24},
        {6, 0xFFFFFFFFu, v & 0xFFFFFFu},
        {6, 0xFF000000u, v | 0xFF000000u},
        {7, p, (p & 0xFF000000u) | luma * 0x010101u},
        {8, 0x12030201u, (v & 0xFFFFFFu) | 0xFD000000u},  // 255 - trunc(6 / 3)
        {8, 0x12FFFF01u, (v & 0xFFFFFFu) | 0x55000000u},  // 255 - trunc(511 / 3)
        {9, p, p},
        {-1, p, p},
    };
    EXPECT_EQ(flattened >> 24, v >> 24);
    for (const Case& c : cases) {
        CImage32 img(1, 1);
        img.SetPixel(0, 0, c.pixel);
        // The result is true for the unknown kinds as well, since it reports that the rectangle
        // meets the image and not that a pixel changed.
        EXPECT_TRUE(img.BitOpRect(0, 0, 1, 1, c.kind, v));
        EXPECT_EQ(*img.PixelAddress(0, 0), c.expected) << "kind " << c.kind << " " << std::hex << c.pixel;
    }
}

TEST(PixelOps, BitOpRectClipsAndCoversOnlyTheRectangle)
{
    CImage32 a(6, 4);
    CImage8 b(6, 4);
    a.Fill(0x11111111u);
    b.Fill(0x11);
    EXPECT_TRUE(a.BitOpRect(-2, 2, 4, 9, 1, 0xFF000000u));
    EXPECT_TRUE(b.BitOpRect(-2, 2, 4, 9, 1, 0x3F0));  // low byte 0xF0
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // Starting at x = -2 with a width of 4 leaves columns 0 and 1; starting at y = 2 with
            // a height of 9 leaves rows 2 and 3. Clipping has to shorten the rectangle, not move
            // it.
            const bool inside = x < 2 && y >= 2;
            EXPECT_EQ(*a.PixelAddress(x, y), inside ? 0xFF111111u : 0x11111111u) << x << "," << y;
            EXPECT_EQ(*b.PixelAddress(x, y), inside ? 0xF1 : 0x11) << x << "," << y;
        }
    // These miss the image in different ways: starting at the right edge, ending at the left edge,
    // zero width and negative height. Kind 3 inverts, so a pixel touched by mistake would not keep
    // its value.
    for (const TRect& r : {TRect(6, 0, 1, 1), TRect(-1, 0, 1, 4), TRect(0, 0, 0, 4), TRect(0, 0, 6, -1)}) {
        EXPECT_FALSE(a.BitOpRect(r.x, r.y, r.w, r.h, 3, 0));
        EXPECT_FALSE(b.BitOpRect(r.x, r.y, r.w, r.h, 3, 0));
    }
    EXPECT_TRUE(a.BitOpRect(0, 0, 6, 4, 99, 0));

    // BitOpAll is checked in both areas left by the earlier step: 0x11 inverts to 0xEE outside the
    // rectangle and 0xF1 to 0x0E inside it.
    a.BitOpAll(3, 0);
    b.BitOpAll(3, 0);
    EXPECT_EQ(*a.PixelAddress(5, 0), 0xEEEEEEEEu);
    EXPECT_EQ(*a.PixelAddress(0, 3), 0x00EEEEEEu);
    EXPECT_EQ(*b.PixelAddress(5, 0), 0xEE);
    EXPECT_EQ(*b.PixelAddress(0, 3), 0x0E);
}

TEST(PixelOps8, BitOpKinds)
{
    struct Case {
        int kind;
        uint8_t pixel;
        uint32_t value;
        uint8_t expected;
    };
    // Only the low byte of the value counts, so 0x1F0F acts as 0x0F. The 8-bit format knows the
    // kinds 0 to 4 in this table; kind 5 leaves the pixel alone here, although it blends in the
    // 32-bit format.
    const Case cases[] = {
        {0, 0xCA, 0x1F0F, 0x0A}, {1, 0xCA, 0x1F0F, 0xCF}, {2, 0xCA, 0x1F0F, 0xC5}, {3, 0xCA, 0, 0x35},
        {4, 127, 0, 0},          {4, 128, 0, 255},        {5, 0xCA, 0xFF, 0xCA},  {-1, 0xCA, 0xFF, 0xCA},
    };
    for (const Case& c : cases) {
        CImage8 img(2, 1);
        img.Fill(c.pixel);
        img.BitOpAll(c.kind, c.value);
        EXPECT_EQ(*img.PixelAddress(0, 0), c.expected) << "kind " << c.kind;
        EXPECT_EQ(*img.PixelAddress(1, 0), c.expected) << "kind " << c.kind;
    }
}

// ---- Display images: the 32-bit operations reach the QImage's rows ----

TEST(PixelOpsView, OperationsMatchAPlainImage)
{
    CImageView view(7, 5);
    CImage32 plain(7, 5);
    // The view reports no pixel buffer, so an operation that worked on Pixels() instead of asking
    // for each row would fail on it.
    ASSERT_EQ(view.Pixels(), nullptr);
    // Runs one operation on both images. The view is passed as its base class, which shows that
    // code written for CImage32 reaches the QImage as well.
    const auto both = [&](auto op) {
        op(static_cast<CImage32&>(view));
        op(plain);
    };
    both([](CImage32& i) { i.Fill(0x80C86432u); });
    uint32_t colour = 0;
    EXPECT_TRUE(view.IsUniform(&colour));
    EXPECT_EQ(colour, 0x80C86432u);
    EXPECT_TRUE(view.IsAll(0x80C86432u));
    // Reads the last pixel directly from the QImage, without the view's own accessors, to prove
    // that the fill arrived there.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(view.Image()->constScanLine(4))[6], 0x80C86432u);

    // The order matters, because some pixels are written twice: (0, 0) is first made transparent
    // and then blended, which takes the transparent path. The last rectangle runs past the right
    // and bottom edges and is clipped.
    both([](CImage32& i) {
        i.SetPixel(0, 0, 0x00123456u);
        i.SetPixel(6, 4, 0xFF102030u);
        i.SetPixelUnchecked(1, 4, 0x20405060u);
        i.BlendPixel(2, 1, 0x8040C0FFu, 200);
        i.BlendPixel(0, 0, 0x8040C0FFu, 100);
        i.BlendPixelAlphaLocked(3, 1, 0x8040C0FFu, 200);
        i.BlendPixelOnVisible(4, 1, 0x8040C0FFu, 200);
        i.AddPixel(5, 1, 0x8040C0FFu, 200);
        i.MaxAlphaPixel(6, 1, 0xFF40C0FFu, 255);
        i.BitOpRect(1, 2, 3, 2, 5, 0xFFFFFFFFu);
        i.BitOpRect(4, 3, 9, 9, 7, 0);
    });
    EXPECT_FALSE(view.IsUniform(&colour));
    // Equality is tested both ways because either image may be the one whose rows come from the
    // QImage.
    EXPECT_TRUE(view.Equals(plain));
    EXPECT_TRUE(plain.Equals(view));
    EXPECT_EQ(PixelsOf(view), PixelsOf(plain));

    // Reads go through the view's rows as well.
    for (int y = -1; y < 5; ++y)
        for (int x = -1; x < 7; ++x) {
            // Position -1 is included so that reads outside are compared too. Slot 0 is reused for
            // the single-value reads below.
            uint32_t v[4], p[4];
            view.Get2x2(x, y, &v[0], &v[1], &v[2], &v[3]);
            plain.Get2x2(x, y, &p[0], &p[1], &p[2], &p[3]);
            EXPECT_EQ(std::vector<uint32_t>(v, v + 4), std::vector<uint32_t>(p, p + 4));
            view.Average2x2(&v[0], x, y);
            plain.Average2x2(&p[0], x, y);
            EXPECT_EQ(v[0], p[0]);
            view.Average2x2Clamped(&v[0], x, y);
            plain.Average2x2Clamped(&p[0], x, y);
            EXPECT_EQ(v[0], p[0]);
            view.GetPixelClearTransparent(&v[0], x, y);
            plain.GetPixelClearTransparent(&p[0], x, y);
            EXPECT_EQ(v[0], p[0]);
        }

    // Changes one pixel of the plain image to see it reported alone; afterwards the pixel is
    // copied back from the view so that the two match again for the steps that follow.
    plain.SetPixel(5, 3, 0);
    EXPECT_EQ(view.GetDiffRect(plain), TRect(5, 3, 1, 1));
    plain.SetPixel(5, 3, *view.PixelAddress(5, 3));

    // Alpha is forced to 255 last. Done first, it would leave the other two steps with nothing to
    // do, as neither changes an opaque pixel.
    both([](CImage32& i) {
        i.Unpremultiply();
        i.ClearTransparent();
        i.BitOpAll(1, 0xFF000000u);
    });
    EXPECT_TRUE(view.Equals(plain));
    EXPECT_EQ(PixelsOf(view), PixelsOf(plain));
    uint32_t first = 0;
    view.GetPixel(&first, 0, 0);
    EXPECT_EQ(first >> 24, 0xFFu);
}

TEST(PixelOpsView, ViewWithoutPixels)
{
    // With no size the view has no QImage at all, so each operation below has to cope with a
    // missing image: reads give 0 and writes do nothing.
    CImageView view(0, 0);
    ASSERT_EQ(view.Image(), nullptr);
    uint32_t out = 1;
    view.GetPixel(&out, 0, 0);
    EXPECT_EQ(out, 0u);
    view.SetPixel(0, 0, 5);
    view.BlendPixel(0, 0, 5, 255);
    view.Fill(5);
    view.ClearTransparent();
    view.Unpremultiply();
    view.BitOpAll(3, 0);
    // As for any image without pixels, the answer is true and the value 0, and two empty images
    // are equal with an empty difference.
    EXPECT_TRUE(view.IsUniform(&out));
    EXPECT_EQ(out, 0u);
    CImage32 other(0, 0);
    EXPECT_TRUE(view.Equals(other));
    EXPECT_TRUE(view.GetDiffRect(other).IsEmpty());
}
