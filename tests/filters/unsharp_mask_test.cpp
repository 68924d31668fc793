#include <gtest/gtest.h>

#include <cstdint>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"
#include "filters/base/gaussian_blur.h"
#include "filters/unsharp_mask.h"

using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

namespace {

TFilterArea UnsharpArea(int x, int y, int w, int h)
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(x, y, w, h);
    return area;
}

uint32_t UnsharpPx32(const CImageTile32& img, int x, int y)
{
    uint32_t p = 0;
    img.GetPixel(&p, x, y);
    return p;
}

}  // namespace

// Two pixels blurred at radius 9 both read their mean, so each case's blurred value is exact: the
// sharpened value truncates toward zero and clamps, in every format.
TEST(UnsharpMask, TruncatesTowardZeroAndClamps)
{
    struct Case {
        int o, other, amount, want;
    };
    const Case cases[] = {
        {200, 100, 100, 250}, {100, 200, 100, 50}, {10, 70, 300, 0},
        {100, 102, 50, 100},  {101, 99, 50, 101},  {240, 160, 100, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.o << " beside " << c.other << " amount " << c.amount);
        CImageTile8 img8;
        img8.Resize(2, 1);
        img8.SetPixel(0, 0, uint8_t(c.o));
        img8.SetPixel(1, 0, uint8_t(c.other));
        UnsharpMask8(UnsharpArea(0, 0, 2, 1), img8, 9.0, c.amount);
        uint8_t v = 0;
        img8.GetPixel(&v, 0, 0);
        EXPECT_EQ(v, c.want);

        // Opaque colour: each channel alone, alpha kept.
        CImageTile32 img32;
        img32.Resize(2, 1);
        img32.SetPixel(0, 0, 0xFF000000u | uint32_t(c.o) << 16 | uint32_t(c.o));
        img32.SetPixel(1, 0, 0xFF000000u | uint32_t(c.other) << 16 | uint32_t(c.other));
        UnsharpMask32(UnsharpArea(0, 0, 2, 1), img32, 9.0, c.amount);
        EXPECT_EQ(UnsharpPx32(img32, 0, 0), 0xFF000000u | uint32_t(c.want) << 16 | uint32_t(c.want));
    }
    // 16-bit channels clamp at 65535.
    CImageTile64 img64;
    img64.Resize(2, 1);
    img64.SetPixel(0, 0, 0xFFFF00000000EA60ull);  // blue 60000
    img64.SetPixel(1, 0, 0xFFFF000000009C40ull);  // blue 40000
    UnsharpMask64(UnsharpArea(0, 0, 2, 1), img64, 9.0, 100);
    uint64_t p = 0;
    img64.GetPixel(&p, 0, 0);
    EXPECT_EQ(p, 0xFFFF00000000FFFFull);
    img64.GetPixel(&p, 1, 0);
    EXPECT_EQ(p, 0xFFFF000000007530ull);  // 40000 - 10000
}

// Against the blur itself: every pixel of the bounds' tiles is O + amount (O - B) / 100 per colour channel
// with its alpha kept; outside the bounds and in a uniform region nothing changes.
TEST(UnsharpMask, SharpensAgainstTheBlurredCopy)
{
    CImageTile32 img;
    img.Resize(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            uint32_t v = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
            v ^= v >> 13;
            v *= 0x2C1B3C6Du;
            img.SetPixel(x, y, x < 150 ? (v | 0x20000000u) : 0xFF406080u);
        }
    CImageTile32 before, blurred;
    before.CopyFrom(img);
    blurred.CopyFrom(img);
    const TFilterArea area = UnsharpArea(20, 10, 250, 170);
    GaussBlur32(area, blurred, 3.0);
    UnsharpMask32(area, img, 3.0, 150);
    auto sharpen = [](int o, int b) { return std::min(255, std::max(0, o + (150 * (o - b)) / 100)); };
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const uint32_t o = UnsharpPx32(before, x, y), b = UnsharpPx32(blurred, x, y);
            uint32_t want = o & 0xFF000000u;
            for (int sh = 0; sh < 24; sh += 8)
                want |= uint32_t(sharpen(int((o >> sh) & 0xFF), int((b >> sh) & 0xFF))) << sh;
            ASSERT_EQ(UnsharpPx32(img, x, y), want) << x << " " << y;
            const bool inside = x >= 20 && x < 270 && y >= 10 && y < 180;
            if (!inside || (x > 170 && x < 260 && y > 20 && y < 170)) {
                ASSERT_EQ(UnsharpPx32(img, x, y), o) << x << " " << y;
            }
        }
}

// 8 bits: a uniform tile of 0 stays unallocated; another uniform tile is sharpened like stored pixels
// where the blur differs from it, and stays uniform where it does not.
TEST(UnsharpMask, EightBitUniformTiles)
{
    CImageTile8 img;
    img.Resize(384, 128);
    img.SetTileValue(0, 0, 200);
    img.SetTileValue(1, 0, 50);
    CImageTile8 lone;
    lone.Resize(128, 128);
    lone.SetTileValue(0, 0, 77);
    CImageTile8 empty;
    empty.Resize(256, 256);
    UnsharpMask8(UnsharpArea(0, 0, 384, 128), img, 4.0, 100);
    UnsharpMask8(UnsharpArea(0, 0, 128, 128), lone, 4.0, 100);
    UnsharpMask8(UnsharpArea(0, 0, 256, 256), empty, 4.0, 100);
    uint8_t v = 0;
    img.GetPixel(&v, 127, 64);
    EXPECT_GT(v, 200);  // pushed away from the darker blur across the tile edge
    img.GetPixel(&v, 128, 64);
    EXPECT_LT(v, 50);
    img.GetPixel(&v, 20, 64);
    EXPECT_EQ(v, 200);
    EXPECT_EQ(img.GetTile(2, 0), nullptr);
    EXPECT_FALSE(lone.HasTiles());
    lone.GetPixel(&v, 64, 64);
    EXPECT_EQ(v, 77);
    EXPECT_FALSE(empty.HasTiles());
}

namespace {

int64_t g_unsharpClock = 0;
int g_unsharpReports = 0;

}  // namespace

// A false answer of the callback stops the sharpening between tasks; the tiles done stay sharpened.
TEST(UnsharpMask, CallbackStopsBetweenTasks)
{
    SetClockSourceForTest([] { return g_unsharpClock += 1000; });
    SetMultiThreadEnabled(false);
    CImageTile32 img;
    img.Resize(512, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 512; ++x)
            img.SetPixel(x, y, (x + y) % 2 ? 0xFF808080u : 0xFF404040u);
    TFilterArea area = UnsharpArea(0, 0, 512, 128);
    area.callback = [](TProgressInfo*) {
        ++g_unsharpReports;
        return false;
    };
    UnsharpMask32(area, img, 2.0, 100);
    SetMultiThreadEnabled(true);
    SetClockSourceForTest(nullptr);
    EXPECT_GT(g_unsharpReports, 0);
    EXPECT_NE(UnsharpPx32(img, 10, 10), 0xFF808080u);  // the first tile ran
    EXPECT_EQ(UnsharpPx32(img, 400, 11), 0xFF808080u);  // the last did not
}
