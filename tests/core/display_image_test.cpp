/*
 * Checks two 32-bit images that can be drawn with Qt. One keeps its pixels in a QImage and is
 * reached through row addresses, the other owns one contiguous block that a QImage shares for
 * painting. The tests write pixels through the image's own addressing and read them through Qt, or
 * the other way round, to show that both see the same memory. They also cover resizing, clipping,
 * and the empty state after a failed allocation, from which a later resize must recover.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "core/image/display_image.h"
#include "core/util/memory.h"

using namespace koru;

namespace {

// Pixel (x, y) of a 32-bit image without the alpha byte.
uint32_t Rgb(const QImage& img, int x, int y)
{
    // Format_RGB32 doesn't define the top byte, so it is masked off before colours are compared.
    return reinterpret_cast<const uint32_t*>(img.constScanLine(y))[x] & 0xFFFFFFu;
}

void FillPattern(CImage32& img)
{
    // Each pixel gets its own value, so a shifted or swapped copy shows up: (3, 2) becomes
    // 0x00300004. The top byte stays 0 for up to 15 rows; the sixteenth would spill into it.
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            *img.PixelAddress(x, y) = 0x00100000u * uint32_t(y + 1) + uint32_t(x + 1);
}

}  // namespace

TEST(ImageView, DefaultViewAndAddressing)
{
    CImageView v;
    EXPECT_EQ(v.Width(), 8);
    EXPECT_EQ(v.Height(), 8);
    EXPECT_EQ(v.Stride(), 32);
    // The pixels aren't offered as one block, so Pixels is null and callers have to go through the
    // row or pixel addresses.
    EXPECT_FALSE(v.IsContiguous());
    EXPECT_EQ(v.Pixels(), nullptr);
    ASSERT_NE(v.Image(), nullptr);
    EXPECT_EQ(v.Image()->format(), QImage::Format_RGB32);
    EXPECT_EQ(v.Image()->size(), QSize(8, 8));

    // The checked address returns null one step past either side, which callers rely on to skip
    // pixels outside the image.
    EXPECT_EQ(v.PixelAddress(8, 0), nullptr);
    EXPECT_EQ(v.PixelAddress(-1, 0), nullptr);
    EXPECT_EQ(v.PixelAddress(0, 8), nullptr);
    const CImageView& cv = v;
    for (int y : {0, 3, 7}) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(v.Image()->constScanLine(y));
        EXPECT_EQ(cv.PixelAddress(5, y), row + 5);
        EXPECT_EQ(v.PixelAddressUnchecked(5, y), v.PixelAddress(5, y));
        EXPECT_EQ(v.RowAddress(y), row);
    }
    // Writes land in the QImage, alpha byte included.
    *v.PixelAddress(2, 6) = 0x80123456u;
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(v.Image()->constScanLine(6))[2], 0x80123456u);
}

TEST(ImageView, Resize)
{
    CImageView v(5, 4);
    *v.PixelAddress(4, 3) = 0x00ABCDEFu;
    const QImage* image = v.Image();
    const uint32_t* pixel = v.PixelAddress(4, 3);
    // Resizing to the current size must keep the image, its address and its content, so pointers
    // taken earlier remain valid.
    EXPECT_TRUE(v.Resize(5, 4));
    EXPECT_EQ(v.Image(), image);
    EXPECT_EQ(v.PixelAddress(4, 3), pixel);
    EXPECT_EQ(*v.PixelAddress(4, 3), 0x00ABCDEFu);

    EXPECT_TRUE(v.Resize(7, 2));
    ASSERT_NE(v.Image(), nullptr);
    EXPECT_EQ(v.Image()->size(), QSize(7, 2));
    EXPECT_EQ(v.Stride(), 28);
    EXPECT_EQ(v.PixelAddress(4, 3), nullptr);
    EXPECT_NE(v.PixelAddress(6, 1), nullptr);

    // No clamping: 0 x 0 (and a negative side counts as 0).
    for (auto [w, h] : {std::pair{0, 0}, {0, 5}, {-3, 4}}) {
        EXPECT_TRUE(v.Resize(w, h));
        EXPECT_EQ(v.Width(), std::max(w, 0));
        EXPECT_EQ(v.Height(), h);
        EXPECT_EQ(v.Image(), nullptr);
        EXPECT_EQ(v.PixelAddress(0, 0), nullptr);
    }

    v.ReleaseBuffer();
    EXPECT_EQ(v.Image(), nullptr);
    // A released view can be used again: Resize allocates a new image.
    EXPECT_TRUE(v.Resize(3, 3));
    EXPECT_NE(v.PixelAddress(2, 2), nullptr);
}

TEST(ImageView, FailedResizeIsReportedAndSafe)
{
    // The out-of-memory flag outlives the view, so it is cleared before the test and again at the
    // end to keep other tests unaffected.
    SetOutOfMemory(false);
    CImageView v(4, 4);
    // Wider than a QImage can be: the allocation fails without trying.
    EXPECT_FALSE(v.Resize(1 << 27, 1));
    EXPECT_TRUE(IsOutOfMemory());
    // After a failure the view is consistently empty, with size 0 x 0 and null addresses,
    // including the unchecked one. Keeping the requested size would let callers walk over missing
    // rows.
    EXPECT_EQ(v.Image(), nullptr);
    EXPECT_EQ(v.Width(), 0);
    EXPECT_EQ(v.Height(), 0);
    EXPECT_EQ(v.PixelAddress(0, 0), nullptr);
    EXPECT_EQ(v.PixelAddressUnchecked(0, 0), nullptr);
    EXPECT_EQ(v.RowAddress(0), nullptr);

    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(0xFF00FF00u);
    {
        QPainter p(&target);
        v.Draw(&p);
        v.DrawAt(&p, 1, 1);
        v.DrawRect(&p, TRect(0, 0, 4, 4));
    }
    EXPECT_EQ(Rgb(target, 0, 0), 0x00FF00u);

    // A retry at the same size tries again rather than reporting success.
    EXPECT_FALSE(v.Resize(1 << 27, 1));
    EXPECT_TRUE(v.Resize(4, 4));
    EXPECT_NE(v.PixelAddress(3, 3), nullptr);
    SetOutOfMemory(false);
}

TEST(ImageView, DrawPlacesThePixels)
{
    CImageView v(4, 3);
    FillPattern(v);  // alpha 0: drawn as opaque all the same

    struct Case {
        const char* name;
        int mode;  // 0 Draw, 1 DrawAt (2, 5), 2 DrawRect
        TRect rect;
        // For the clipped case, (-2, 2, 4, 5) against a 4 x 3 view leaves columns 0 and 1 of row
        // 2, so (0, 2, 2, 1).
        TRect expected;  // the view's pixels that reach the target
        int dx, dy;      // offset of the drawn pixels
    };
    const Case cases[] = {
        {"Draw", 0, {}, {0, 0, 4, 3}, 0, 0},
        {"DrawAt", 1, {}, {0, 0, 4, 3}, 2, 5},
        {"DrawRect inside", 2, {1, 1, 2, 1}, {1, 1, 2, 1}, 0, 0},
        {"DrawRect clipped", 2, {-2, 2, 4, 5}, {0, 2, 2, 1}, 0, 0},
        {"DrawRect empty", 2, {}, {}, 0, 0},
        {"DrawRect zero width", 2, {1, 0, 0, 3}, {}, 0, 0},
        {"DrawRect outside", 2, {5, 0, 4, 3}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage target(10, 10, QImage::Format_RGB32);
        target.fill(0u);
        {
            QPainter p(&target);
            if (c.mode == 0)
                v.Draw(&p);
            else if (c.mode == 1)
                v.DrawAt(&p, 2, 5);
            else
                v.DrawRect(&p, c.rect);
        }
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // Target coordinates are turned back into view coordinates. For DrawAt, target
                // pixel (2, 5) is view pixel (0, 0). The Contains test also keeps the null address
                // of an outside pixel from being read.
                const int sx = x - c.dx, sy = y - c.dy;
                const uint32_t want = c.expected.Contains(sx, sy) ? *v.PixelAddress(sx, sy) & 0xFFFFFFu : 0u;
                ASSERT_EQ(Rgb(target, x, y), want) << x << "," << y;
            }
    }
    // A null painter draws nothing and does not crash.
    v.Draw(nullptr);
    v.DrawAt(nullptr, 1, 1);
    v.DrawRect(nullptr, TRect(0, 0, 4, 3));
}

TEST(ImageView, CopiesThroughTheVirtualAddressing)
{
    CImage32 plain(6, 5);
    FillPattern(plain);
    // The view starts at 8 x 8 and the copy back at 1 x 1, so both copies have to resize their
    // target. They also cross between contiguous and row-addressed storage in each direction.
    CImageView v;
    v.Copy(plain);
    ASSERT_EQ(v.Width(), 6);
    ASSERT_EQ(v.Height(), 5);
    CImage32 back(1, 1);
    back.Copy(v);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            ASSERT_EQ(*v.PixelAddress(x, y), *plain.PixelAddress(x, y));
            ASSERT_EQ(*back.PixelAddress(x, y), *plain.PixelAddress(x, y));
        }
}

TEST(ImageViewWin32, ContiguousBlockWithAPaintImage)
{
    CImageViewWin32 v;
    EXPECT_EQ(v.Width(), 8);
    EXPECT_EQ(v.Height(), 8);
    EXPECT_TRUE(v.IsContiguous());
    ASSERT_NE(v.Pixels(), nullptr);
    // Two full rows plus 3 pixels of 4 bytes give the offset 2 x stride + 12.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(v.PixelAddress(3, 2)), v.Pixels() + 2 * v.Stride() + 12);
    EXPECT_EQ(v.PixelAddress(8, 0), nullptr);

    // Unlike the other view, this one raises a zero side to 1, so it still has a pixel.
    EXPECT_TRUE(v.Resize(0, 5));
    EXPECT_EQ(v.Width(), 1);
    EXPECT_EQ(v.Height(), 5);
    EXPECT_EQ(v.Stride(), 4);
    EXPECT_TRUE(v.Resize(6, 4));
    QImage* paint = v.PaintImage();
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->size(), QSize(6, 4));
    // The paint image uses the view's own block and copies nothing, so the two strides must agree.
    // It must not be used once the block is released.
    EXPECT_EQ(paint->constBits(), v.Pixels());
    EXPECT_EQ(paint->bytesPerLine(), v.Stride());

    // Painting reaches the same pixels; untouched pixels keep every byte.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            *v.PixelAddress(x, y) = 0x00000000u;
    {
        QPainter p(paint);
        p.fillRect(1, 1, 2, 2, QColor(0x12, 0x34, 0x56));
    }
    // The top byte of painted pixels is left to Qt and is masked off, while the unpainted pixels
    // below must be zero in full.
    EXPECT_EQ(*v.PixelAddress(1, 1) & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(*v.PixelAddress(2, 2) & 0xFFFFFFu, 0x123456u);
    EXPECT_EQ(*v.PixelAddress(0, 0), 0u);
    EXPECT_EQ(*v.PixelAddress(3, 1), 0u);

    uint8_t* pixels = v.Pixels();
    // Resizing to the same size keeps both the block and its paint image, so neither pointer goes
    // stale.
    EXPECT_TRUE(v.Resize(6, 4));
    EXPECT_EQ(v.Pixels(), pixels);
    EXPECT_EQ(v.PaintImage(), paint);

    v.ReleaseBuffer();
    EXPECT_EQ(v.Pixels(), nullptr);
    EXPECT_EQ(v.PaintImage(), nullptr);
}

TEST(ImageViewWin32, FailedResizeLeavesNoPixels)
{
    SetOutOfMemory(false);
    CImageViewWin32 v;
    // This asks for 2^60 pixels, or 2^62 bytes, which no allocation can supply.
    EXPECT_FALSE(v.Resize(1 << 30, 1 << 30));
    EXPECT_TRUE(IsOutOfMemory());
    EXPECT_EQ(v.Pixels(), nullptr);
    EXPECT_EQ(v.PaintImage(), nullptr);
    EXPECT_EQ(v.Width(), 0);
    EXPECT_EQ(v.Height(), 0);
    EXPECT_EQ(v.PixelAddress(0, 0), nullptr);
    // The same size fails again and isn't mistaken for an unchanged one, because the failure left
    // the view at 0 x 0. A small size then works normally.
    EXPECT_FALSE(v.Resize(1 << 30, 1 << 30));
    EXPECT_TRUE(v.Resize(2, 2));
    EXPECT_NE(v.PaintImage(), nullptr);
    EXPECT_NE(v.PixelAddress(1, 1), nullptr);
    SetOutOfMemory(false);
}
