/*
 * Checks the process-wide clipboard that the free functions SetClipboardImage and
 * GetClipboardImage forward to. With none installed the calls must fail; with a CMemoryClipboard
 * installed, an image written at one depth is read back into the output of that depth. The
 * installed clipboard is shared state, so the tests that install one do it through a scope object
 * that removes it again.
 */
#include <gtest/gtest.h>

#include "core/util/system_clipboard.h"

namespace {

// Declare this after the clipboard it installs: locals are destroyed in reverse order, so the
// global pointer is cleared before the clipboard itself goes away.
struct ClipboardScope {
    explicit ClipboardScope(ISystemClipboard* c) { SetSystemClipboard(c); }
    ~ClipboardScope() { SetSystemClipboard(nullptr); }
};

TEST(SystemClipboard, WithoutClipboardEveryCallFails)
{
    SetSystemClipboard(nullptr);
    koru::CImageTile32 i32;
    koru::CImageTile16 i16;
    koru::CImageTile8 i8;
    koru::CImageTile1 i1;
    ASSERT_TRUE(i32.Resize(4, 4) && i16.Resize(4, 4) && i8.Resize(4, 4) && i1.Resize(4, 4));
    // The value -1 lets the last check show that a failing read leaves the depth as it was.
    int depth = -1;
    EXPECT_FALSE(SetClipboardImage32(i32));
    EXPECT_FALSE(SetClipboardImage16(i16));
    EXPECT_FALSE(SetClipboardImage8(i8));
    EXPECT_FALSE(SetClipboardImage1(i1));
    EXPECT_FALSE(GetClipboardImage(i32, i8, i1, depth));
    EXPECT_EQ(depth, -1);
}

TEST(SystemClipboard, MemoryClipboardGivesBackTheLastImageWithItsDepth)
{
    CMemoryClipboard clipboard;
    ClipboardScope scope(&clipboard);
    koru::CImageTile32 out32;
    koru::CImageTile8 out8;
    koru::CImageTile1 out1;
    int depth = 0;
    EXPECT_FALSE(GetClipboardImage(out32, out8, out1, depth));

    koru::CImageTile32 image32;
    ASSERT_TRUE(image32.Resize(200, 3));
    image32.SetPixel(150, 2, 0x80112233u);
    ASSERT_TRUE(SetClipboardImage32(image32));
    koru::CImageTile1 image1;
    ASSERT_TRUE(image1.Resize(9, 9));
    image1.SetPixel(8, 8, 1);
    ASSERT_TRUE(SetClipboardImage1(image1));  // replaces the 32-bit image

    ASSERT_TRUE(GetClipboardImage(out32, out8, out1, depth));
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(out1.Width(), 9);
    uint8_t bit = 0;
    out1.GetPixel(&bit, 8, 8);
    EXPECT_EQ(bit, 1);
    // Reading a 1-bit image leaves the 32-bit output at its initial, empty size.
    EXPECT_EQ(out32.Width(), 0);

    ASSERT_TRUE(SetClipboardImage32(image32));
    ASSERT_TRUE(GetClipboardImage(out32, out8, out1, depth));
    EXPECT_EQ(depth, 32);
    uint32_t v = 0;
    out32.GetPixel(&v, 150, 2);
    EXPECT_EQ(v, 0x80112233u);
}

TEST(SystemClipboard, SixteenBitGoesAsEightBitHighBytes)
{
    CMemoryClipboard clipboard;
    ClipboardScope scope(&clipboard);
    koru::CImageTile16 image;
    ASSERT_TRUE(image.Resize(300, 2));
    image.SetPixel(0, 0, 0xFFFF);
    // The low byte is dropped, not rounded: 0x80FF becomes 0x80 and 0x00FF becomes 0.
    image.SetPixel(299, 1, 0x80FF);
    image.SetPixel(5, 1, 0x00FF);
    ASSERT_TRUE(SetClipboardImage16(image));
    EXPECT_EQ(clipboard.GetDepth(), 8);
    koru::CImageTile32 out32;
    koru::CImageTile8 out8;
    koru::CImageTile1 out1;
    int depth = 0;
    ASSERT_TRUE(GetClipboardImage(out32, out8, out1, depth));
    ASSERT_EQ(out8.Width(), 300);
    ASSERT_EQ(out8.Height(), 2);
    uint8_t v = 0;
    out8.GetPixel(&v, 0, 0);
    EXPECT_EQ(v, 0xFF);
    out8.GetPixel(&v, 299, 1);
    EXPECT_EQ(v, 0x80);
    out8.GetPixel(&v, 5, 1);
    EXPECT_EQ(v, 0x00);
}

}  // namespace
