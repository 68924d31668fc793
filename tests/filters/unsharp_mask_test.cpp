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
    img.Resize(128, 512);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 128; ++x)
            img.SetPixel(x, y, (x + y) % 2 ? 0xFF808080u : 0xFF404040u);
    TFilterArea area = UnsharpArea(0, 0, 128, 512);
    area.callback = [](TProgressInfo*) {
        ++g_unsharpReports;
        return false;
    };
    UnsharpMask32(area, img, 2.0, 100);
    SetMultiThreadEnabled(true);
    SetClockSourceForTest(nullptr);
    EXPECT_GT(g_unsharpReports, 0);
    EXPECT_NE(UnsharpPx32(img, 10, 10), 0xFF808080u);  // the first band of tiles ran
    EXPECT_EQ(UnsharpPx32(img, 11, 400), 0xFF808080u);  // the last did not
}

namespace {

// The sharpening as done against a blurred copy: the copy blurred on the area, then every pixel of each
// tile of the bounds' span that holds content (created if uniform) pushed away from the copy's pixel, 0
// past the image's edge.
template <class TTiled, class TBlur, class TSharpen>
void UnsharpByCopy(const TFilterArea& area, TTiled& img, double radius, TBlur blur, TSharpen sharpen)
{
    using V = typename TTiled::Value;
    TTiled copy;
    ASSERT_TRUE(copy.CopyFrom(img));
    ASSERT_TRUE(blur(area, copy, radius));
    int col0 = 0, row0 = 0, cols = 0, rows = 0;
    area.bounds.ToTileSpan(col0, row0, cols, rows);
    for (int row = std::max(0, row0); row < std::min(img.TilesY(), row0 + rows); ++row)
        for (int col = std::max(0, col0); col < std::min(img.TilesX(), col0 + cols); ++col) {
            if (!img.GetTile(col, row) && img.UniformValue(col, row) == 0)
                continue;
            V* px = img.TileAllocChecked(col, row)->Data();
            for (int i = 0; i < 128; ++i)
                for (int j = 0; j < 128; ++j) {
                    const int x = col * 128 + j, y = row * 128 + i;
                    V b = 0;
                    if (x < img.Width() && y < img.Height())
                        copy.GetPixel(&b, x, y);
                    px[i * 128 + j] = sharpen(px[i * 128 + j], b);
                }
        }
}

template <class V, int kBits>
V UnsharpByHand(V o, V b, int amount)
{
    if (o == b)
        return o;
    constexpr int64_t kMax = (int64_t(1) << kBits) - 1;
    V out = o & (V(kMax) << (3 * kBits));
    for (int c = 0; c < 3; ++c) {
        const int64_t oc = int64_t((o >> (c * kBits)) & V(kMax)), bc = int64_t((b >> (c * kBits)) & V(kMax));
        out |= V(std::min(kMax, std::max<int64_t>(0, oc + amount * (oc - bc) / 100))) << (c * kBits);
    }
    return out;
}

// 300 x 260: hashed translucent pixels on the left, transparent pixels that keep a colour on the right
// (wider than the box passes reach) and in rows 100 .. 109, uniform tiles of colour (one on the corner,
// whose pixels past the image's edge are sharpened too) and one of 0.
template <class TTiled>
void UnsharpFixture(TTiled& img, uint64_t (*make)(uint32_t hash, bool transparent))
{
    ASSERT_TRUE(img.Resize(300, 260));
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x) {
            if (x >> 7 == 1 && y >> 7 == 1)
                continue;
            if (x >> 7 == 2 && (y >> 7 == 0 || y >> 7 == 2))
                continue;
            uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
            h ^= h >> 13;
            h *= 0x2C1B3C6Du;
            img.SetPixel(x, y, typename TTiled::Value(make(h, x >= 150 || (y >= 100 && y < 110))));
        }
    img.SetTileValue(1, 1, typename TTiled::Value(make(0x12345678u, false)));
    img.SetTileValue(2, 0, 0);
    img.SetTileValue(2, 2, typename TTiled::Value(make(0x9ABCDEF0u, false)));
}

template <class TTiled>
void ExpectSameTileMemory(const TTiled& a, const TTiled& b)
{
    for (int row = 0; row < a.TilesY(); ++row)
        for (int col = 0; col < a.TilesX(); ++col) {
            SCOPED_TRACE(testing::Message() << "tile " << col << "," << row);
            const auto* ta = a.GetTile(col, row);
            const auto* tb = b.GetTile(col, row);
            ASSERT_EQ(ta != nullptr, tb != nullptr);
            if (!ta) {
                ASSERT_EQ(a.UniformValue(col, row), b.UniformValue(col, row));
                continue;
            }
            for (int i = 0; i < 128 * 128; ++i)
                ASSERT_EQ(ta->Data()[i], tb->Data()[i]) << "pixel " << (i & 127) << "," << (i >> 7);
        }
}

}  // namespace

// Sharpening inside the blur's last pass gives, tile memory and tiles alike, what sharpening against a
// blurred copy gives: both blur methods, bounds inside the image and the whole of it, 32 and 64 bits.
TEST(UnsharpMask, InTheBlurEqualsAgainstABlurredCopy)
{
    const auto make32 = [](uint32_t h, bool transparent) -> uint64_t {
        return transparent ? (h & 0x00FFFFFFu) : (h | 0x01000000u);
    };
    const auto make64 = [](uint32_t h, bool transparent) -> uint64_t {
        const uint64_t rgb = uint64_t(h & 0xFFFF) << 32 | uint64_t(h >> 16) << 16 | uint64_t((h * 7u) & 0xFFFF);
        return transparent ? rgb : rgb | uint64_t((h >> 8) | 1u) << 48;
    };
    const TRect bounds[] = {TRect(0, 0, 300, 260), TRect(20, 10, 250, 230)};
    for (const TRect& b : bounds)
        for (double radius : {2.0, 4.5, 9.0, 20.0}) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << " bounds " << b.x << "," << b.y);
            const TFilterArea area = UnsharpArea(b.x, b.y, b.w, b.h);
            CImageTile32 img32, want32;
            UnsharpFixture(img32, +make32);
            UnsharpFixture(want32, +make32);
            UnsharpMask32(area, img32, radius, 170);
            UnsharpByCopy(area, want32, radius, GaussBlur32,
                          [](uint32_t o, uint32_t bl) { return UnsharpByHand<uint32_t, 8>(o, bl, 170); });
            ExpectSameTileMemory(img32, want32);
            CImageTile64 img64, want64;
            UnsharpFixture(img64, +make64);
            UnsharpFixture(want64, +make64);
            UnsharpMask64(area, img64, radius, 80);
            UnsharpByCopy(area, want64, radius, GaussBlur64,
                          [](uint64_t o, uint64_t bl) { return UnsharpByHand<uint64_t, 16>(o, bl, 80); });
            ExpectSameTileMemory(img64, want64);
        }
}
