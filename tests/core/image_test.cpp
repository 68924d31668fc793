/*
 * Pins down how pixel images of 1, 8, 16, 32 and 64 bits per pixel handle sizes, strides, address
 * checks, running out of memory and copying. The tests write through the addresses an image hands
 * out and also compare those addresses, so the memory layout is checked along with the values.
 * Each test builds its own images; the out-of-memory flag lives outside them, so the allocation
 * test clears it before and after its work.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/image/image.h"
#include "core/util/memory.h"

using namespace koru;

TEST(Image, ResizeClampsAndKeepsSameSize)
{
    CImage32 img(4, 3);
    *img.PixelAddress(2, 1) = 0x11223344u;
    uint8_t* before = img.Pixels();
    // Resizing to the current size must neither reallocate nor clear: the pointer and the pixel
    // both have to survive.
    EXPECT_TRUE(img.Resize(4, 3));
    EXPECT_EQ(img.Pixels(), before);
    EXPECT_EQ(*img.PixelAddress(2, 1), 0x11223344u);

    // Sides below 1 are raised to 1, each on its own, so 0 x 7 becomes 1 x 7.
    EXPECT_TRUE(img.Resize(0, 7));
    EXPECT_EQ(img.Width(), 1);
    EXPECT_EQ(img.Height(), 7);
    EXPECT_TRUE(img.Resize(-3, -3));
    EXPECT_EQ(img.Width(), 1);
    EXPECT_EQ(img.Height(), 1);
}

TEST(Image, StridesPerFormat)
{
    struct Case {
        int w, stride1, stride8, stride16, stride32, stride64;
    };
    // Rows are packed without padding. A 1-bit row takes (w + 7) / 8 bytes, so 9 pixels need 2 and
    // 129 need 17; the other formats take w times the pixel size, 9 * 8 = 72 at 64 bits.
    const Case cases[] = {{1, 1, 1, 2, 4, 8}, {8, 1, 8, 16, 32, 64}, {9, 2, 9, 18, 36, 72}, {129, 17, 129, 258, 516, 1032}};
    for (const Case& c : cases) {
        EXPECT_EQ(CImage1(c.w, 2).Stride(), c.stride1);
        EXPECT_EQ(CImage8(c.w, 2).Stride(), c.stride8);
        EXPECT_EQ(CImage16(c.w, 2).Stride(), c.stride16);
        EXPECT_EQ(CImage32(c.w, 2).Stride(), c.stride32);
        EXPECT_EQ(CImage64(c.w, 2).Stride(), c.stride64);
    }
}

TEST(Image, OneBitAddressing)
{
    CImage1 img(9, 3);
    EXPECT_EQ(img.Stride(), 2);
    EXPECT_EQ(img.ByteAddress(8, 1), img.RowAddress(1) + 1);
    EXPECT_EQ(img.ByteAddress(7, 2), img.RowAddress(2));
    // Column 9 would still fall in the row's second byte, yet it is refused: the limit is the
    // width, not the stride.
    EXPECT_EQ(img.ByteAddress(9, 0), nullptr);
    EXPECT_EQ(img.ByteAddress(0, -1), nullptr);
    EXPECT_EQ(img.RowAddress(3), nullptr);
}

TEST(Image, PowerOfTwoFlag)
{
    struct Case {
        int w, h;
        bool pow2;
    };
    const Case cases[] = {{1, 1, true}, {128, 128, true}, {64, 256, true}, {6, 8, false}, {128, 127, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CImage8(c.w, c.h).IsPow2(), c.pow2) << c.w << "x" << c.h;
}

TEST(Image, EmptyImageStaysEmptyUntilResized)
{
    CImage16 img(0, 0);
    EXPECT_EQ(img.Width(), 0);
    EXPECT_EQ(img.Height(), 0);
    EXPECT_TRUE(img.IsOnInlineBuffer());
    EXPECT_EQ(img.RowAddress(0), nullptr);
    // An unchanged size wins over the raising to 1, so 0 x 0 stays empty, while 0 x 1 below is a
    // change and gives 1 x 1.
    EXPECT_TRUE(img.Resize(0, 0));
    EXPECT_EQ(img.Width(), 0);
    EXPECT_TRUE(img.Resize(0, 1));
    EXPECT_EQ(img.Width(), 1);
    EXPECT_EQ(img.Height(), 1);
    EXPECT_FALSE(img.IsOnInlineBuffer());
}

TEST(Image, AllocationFailureLeavesOnePixelFallback)
{
    SetOutOfMemory(false);
    CImage64 img(16, 16);
    // 2^30 x 2^30 pixels of 8 bytes make 2^63 bytes, one more than a signed 64-bit integer holds.
    // The 16 x 16 image is given up for a single inline pixel.
    EXPECT_FALSE(img.Resize(1 << 30, 1 << 30));
    EXPECT_EQ(img.Width(), 1);
    EXPECT_EQ(img.Height(), 1);
    EXPECT_EQ(img.Stride(), 8);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(img.PixelAddress(0, 0)), img.Pixels());
    EXPECT_TRUE(img.IsOnInlineBuffer());
    EXPECT_TRUE(IsOutOfMemory());
    *img.PixelAddress(0, 0) = ~0ull;  // the inline pixel is writable
    EXPECT_TRUE(img.Resize(3, 3));
    EXPECT_FALSE(img.IsOnInlineBuffer());

    CImage1 bits(8, 8);
    EXPECT_FALSE(bits.Resize(INT32_MAX, INT32_MAX));
    EXPECT_EQ(bits.Stride(), 1);
    SetOutOfMemory(false);
}

TEST(Image, PixelAddressRange)
{
    CImage32 img(5, 4);
    EXPECT_EQ(img.PixelAddress(-1, 0), nullptr);
    EXPECT_EQ(img.PixelAddress(5, 0), nullptr);
    EXPECT_EQ(img.PixelAddress(0, 4), nullptr);
    EXPECT_EQ(img.PixelAddress(4, 3), img.PixelAddressUnchecked(4, 3));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(img.PixelAddress(1, 2)), img.Pixels() + 2 * img.Stride() + 4);
    // This rectangle covers -3..0 on both axes and meets the image only in pixel (0, 0); the next
    // starts at x = 5, the first column outside.
    EXPECT_TRUE(img.IntersectsRect(-3, -3, 4, 4));
    EXPECT_FALSE(img.IntersectsRect(5, 0, 3, 3));
}

TEST(Image, CopyAllFormats)
{
    CImage8 a(7, 5);
    CImage16 b(7, 5);
    CImage32 c(7, 5);
    CImage64 d(7, 5);
    CImage1 e(13, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            *a.PixelAddress(x, y) = uint8_t(x * 31 + y);
            *b.PixelAddress(x, y) = uint16_t(x * 3001 + y);
            *c.PixelAddress(x, y) = 0x01020304u * uint32_t(x + 1) + uint32_t(y);
            *d.PixelAddress(x, y) = 0x0001000200030004ull * uint64_t(x + 1) + uint64_t(y);
        }
        // Each row gets its own byte value, so mixed-up rows would show.
        std::memset(e.RowAddress(y), 0xA5 ^ y, size_t(e.Stride()));
    }
    CImage8 a2(a);
    CImage16 b2;
    b2 = b;
    CImage32 c2(c);
    CImage64 d2(1, 1);
    // The target starts as 1 x 1, so Copy has to take over the size as well.
    d2.Copy(d);
    CImage1 e2(e);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(*a2.PixelAddress(x, y), *a.PixelAddress(x, y));
            EXPECT_EQ(*b2.PixelAddress(x, y), *b.PixelAddress(x, y));
            EXPECT_EQ(*c2.PixelAddress(x, y), *c.PixelAddress(x, y));
            EXPECT_EQ(*d2.PixelAddress(x, y), *d.PixelAddress(x, y));
        }
        EXPECT_EQ(std::memcmp(e2.RowAddress(y), e.RowAddress(y), 2), 0);
    }
    EXPECT_EQ(c2.Width(), 7);
    EXPECT_NE(c2.Pixels(), c.Pixels());
}
