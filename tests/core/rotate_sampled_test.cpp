#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/image/image.h"
#include "core/tile/tiled_image.h"

using namespace koru;

namespace {

constexpr uint32_t kSampledBackground = 0x11223344u;

uint32_t SampledColour(int x, int y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y); }

CImage32 SampledSource(int w, int h)
{
    CImage32 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixel(x, y, SampledColour(x, y));
    return img;
}

uint32_t SampledAt(const CImage32& img, int x, int y)
{
    uint32_t v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

}  // namespace

// Nearest sampling of a W x 4 source into a W x 4 destination: each case gives the source pixel that
// destination pixel (x, y) takes; one off the source leaves the destination pixel alone.
TEST(DrawRotatedSampled, NearestCases)
{
    const double kMirrorY[2] = {1.0, -1.0};
    const double kDoubleX[2] = {2.0, 1.0};
    const double kHalfX[2] = {0.5, 1.0};
    struct Case {
        const char* what;
        int w;
        double angle, scale;
        const double* axis;
        double cx, cy, offX, offY;
        int (*srcX)(int);
        int (*srcY)(int);
    };
    const Case cases[] = {
        {"identity copies", 6, 0.0, 1.0, nullptr, 3, 2, 0, 0, [](int x) { return x; }, [](int y) { return y; }},
        // The destination half is rounded down, the source centre is not: everything moves one pixel.
        {"odd width shifts", 7, 0.0, 1.0, nullptr, 3.5, 2, 0, 0, [](int x) { return x + 1; },
         [](int y) { return y; }},
        {"offset", 6, 0.0, 1.0, nullptr, 3, 2, 2, -1, [](int x) { return x + 2; }, [](int y) { return y - 1; }},
        {"axis scale doubles the x steps", 6, 0.0, 1.0, kDoubleX, 3, 2, 0, 0, [](int x) { return 2 * x - 3; },
         [](int y) { return y; }},
        {"axis scale mirrors y", 6, 0.0, 1.0, kMirrorY, 3, 2, 0, 0, [](int x) { return x; },
         [](int y) { return 4 - y; }},
        {"scale 2 with half the x axis", 6, 0.0, 2.0, kHalfX, 3, 2, 0, 0,
         [](int x) { return int(std::floor(3.5 + (x - 3) * 0.25)); },
         [](int y) { return int(std::floor(2.5 + (y - 2) * 0.5)); }},
        // About the destination's centre (3, 2) onto the source's (3.5, 2.5).
        {"half turn", 6, M_PI, 1.0, nullptr, 3, 2, 0, 0, [](int x) { return 6 - x; }, [](int y) { return 4 - y; }},
    };
    for (const Case& c : cases) {
        const CImage32 src = SampledSource(c.w, 4);
        CImage32 dst(c.w, 4);
        dst.Fill(kSampledBackground);
        dst.DrawRotatedSampled(src, c.angle, c.scale, 0, c.axis, 0, 0, c.w, 4, c.cx, c.cy, c.offX, c.offY);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int sx = c.srcX(x), sy = c.srcY(y);
                const bool inside = sx >= 0 && sx < c.w && sy >= 0 && sy < 4;
                EXPECT_EQ(SampledAt(dst, x, y), inside ? SampledColour(sx, sy) : kSampledBackground)
                    << c.what << " at " << x << "," << y;
            }
    }
}

// What each sampling writes: pixels are replaced (a translucent sample over an opaque pixel stays
// translucent); off the source nearest and bilinear leave the pixel, bicubic writes its 0; scale 0 and an
// unknown sampling change nothing; a negative width draws the turned rectangle only.
TEST(DrawRotatedSampled, WritesAndRefusals)
{
    CImage32 src(4, 4);
    src.Fill(0x80FF0000u);
    struct Case {
        const char* what;
        int sampling;
        double scale;
        double offX;
        int x, w;
        uint32_t inside;   // pixel (0, 1): within the source, its 2 x 2 block too
        uint32_t outside;  // pixel (3, 1): source column 5 or beyond
    };
    const Case cases[] = {
        {"nearest", 0, 1.0, 2.0, 0, 4, 0x80FF0000u, kSampledBackground},
        {"bilinear", 1, 1.0, 2.0, 0, 4, 0x80FF0000u, kSampledBackground},
        {"bicubic", 2, 1.0, 2.0, 0, 4, 0x80FF0000u, 0u},
        {"scale 0", 0, 0.0, 0.0, 0, 4, kSampledBackground, kSampledBackground},
        {"sampling 3", 3, 1.0, 0.0, 0, 4, kSampledBackground, kSampledBackground},
        {"negative width", 0, 1.0, 0.0, 2, -2, 0x80FF0000u, kSampledBackground},
    };
    for (const Case& c : cases) {
        CImage32 dst(4, 4);
        dst.Fill(kSampledBackground);
        dst.DrawRotatedSampled(src, 0.0, c.scale, c.sampling, nullptr, c.x, 0, c.w, 4, 2, 2, c.offX, 0);
        EXPECT_EQ(SampledAt(dst, 0, 1), c.inside) << c.what;
        EXPECT_EQ(SampledAt(dst, 3, 1), c.outside) << c.what;
    }
}

// The plain draw and the tiled draw of one source share the mapping: nearest samples of an opaque source
// land on the same pixels for any angle, scale, axis scale and offset.
TEST(DrawRotatedSampled, PlainAndTiledDrawsAgree)
{
    const CImage32 src = SampledSource(150, 140);
    CImageTile32 tiledSrc;
    ASSERT_TRUE(tiledSrc.Resize(150, 140));
    ASSERT_TRUE(tiledSrc.CopyImage(0, 0, src));
    const double axis[2] = {1.3, -0.7};
    struct Case {
        double angle, scale;
        const double* axis;
        double cx, cy, ox, oy;
    };
    const Case cases[] = {
        {0.0, 1.0, nullptr, 75, 70, 0, 0}, {0.7, 1.2, nullptr, 60.25, 70, 3.5, -2}, {-2.1, 0.6, axis, 80, 20, 0, 0},
        {M_PI / 2, 1.0, axis, 75, 70, -10, 4},
    };
    for (const Case& c : cases) {
        CImage32 plain(131, 129);
        plain.Fill(0);
        plain.DrawRotatedSampled(src, c.angle, c.scale, 0, c.axis, 0, 0, 131, 129, c.cx, c.cy, c.ox, c.oy);
        CImageTile32 tiled;
        ASSERT_TRUE(tiled.Resize(131, 129));
        tiled.DrawRotatedFrom(tiledSrc, c.angle, c.scale, 0, c.axis, 0, 0, 131, 129, c.cx, c.cy, c.ox, c.oy,
                              nullptr);
        int drawn = 0;
        for (int y = 0; y < 129; ++y)
            for (int x = 0; x < 131; ++x) {
                uint32_t t = 0;
                tiled.GetPixel(&t, x, y);
                ASSERT_EQ(SampledAt(plain, x, y), t) << c.angle << " at " << x << "," << y;
                drawn += t != 0;
            }
        EXPECT_GT(drawn, 1000) << c.angle;
    }
    // Steps past the step limit (a tiny scale): every position from the formula, so only the centre pixel
    // reaches the source, in both draws.
    CImage32 plain(131, 129);
    plain.Fill(0);
    plain.DrawRotatedSampled(src, 0.3, 1e-12, 0, nullptr, 0, 0, 131, 129, 75, 70, 0, 0);
    CImageTile32 tiled;
    ASSERT_TRUE(tiled.Resize(131, 129));
    tiled.DrawRotatedFrom(tiledSrc, 0.3, 1e-12, 0, nullptr, 0, 0, 131, 129, 75, 70, 0, 0, nullptr);
    for (int y = 0; y < 129; ++y)
        for (int x = 0; x < 131; ++x) {
            uint32_t t = 0;
            tiled.GetPixel(&t, x, y);
            const uint32_t expected = x == 65 && y == 64 ? SampledColour(75, 70) : 0u;
            ASSERT_EQ(SampledAt(plain, x, y), expected) << x << "," << y;
            ASSERT_EQ(t, expected) << x << "," << y;
        }
}

// A source that is the destination reads the untouched image.
TEST(DrawRotatedSampled, OntoItself)
{
    CImage32 self = SampledSource(9, 9);
    const CImage32 original = self;
    CImage32 expected = SampledSource(9, 9);
    expected.DrawRotatedSampled(original, 0.4, 1.1, 2, nullptr, 0, 0, 9, 9, 4, 4, 0, 0);
    self.DrawRotatedSampled(self, 0.4, 1.1, 2, nullptr, 0, 0, 9, 9, 4, 4, 0, 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(SampledAt(self, x, y), SampledAt(expected, x, y)) << x << "," << y;
}

namespace {

constexpr uint32_t kScaledBackdrop = 0xFF808080u;

// 13 x 9 opaque gradient with a transparent 3 x 3 hole: the hole samples 0 and must leave the target.
CImage32 ScaledSource()
{
    CImage32 img(13, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            img.SetPixel(x, y, 0xFF000000u | uint32_t(x * 19) << 16 | uint32_t(y * 27) << 8 | 0x40u);
    for (int y = 3; y < 6; ++y)
        for (int x = 5; x < 8; ++x)
            img.SetPixel(x, y, 0);
    return img;
}

uint32_t ScaledAt(const CImage32& img, int x, int y)
{
    uint32_t v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

}  // namespace

// Against the replacing resample with the same steps: on an empty target both agree pixel for pixel; on
// an opaque backdrop an opaque sample replaces the pixel and a sample of 0 (off the picture or the hole)
// leaves it.
TEST(DrawRotatedScaled, BlendsWhatTheSampledRotationReads)
{
    const CImage32 src = ScaledSource();
    const double kAxes[2] = {1.0, -1.0};
    const struct {
        int kind;
        double angle, scale;
        const double* axes;
        double ox, oy;
    } cases[] = {{0, 0.0, 1.0, nullptr, 0, 0},    {0, 0.7, 1.5, nullptr, 0, 0},  {1, 0.0, 1.0, nullptr, 0, 0},
                 {1, -0.4, 0.8, nullptr, 1.5, 0}, {1, 2.5, 1.0, kAxes, 0, 0},    {2, 0.3, 1.2, nullptr, 0, 0},
                 {2, -3.0, 2.0, nullptr, 0, -2}};
    for (const auto& c : cases) {
        CImage32 sampled(31, 27), drawn(31, 27), over(31, 27);
        sampled.Fill(0);
        drawn.Fill(0);
        over.Fill(kScaledBackdrop);
        sampled.SampleRotated(src, c.angle, c.scale, c.kind, c.axes, 0, 0, 31, 27, 6, 4, c.ox, c.oy);
        drawn.DrawRotatedScaled(src, c.angle, c.scale, c.kind, c.axes, 0, 0, 31, 27, 6, 4, c.ox, c.oy);
        over.DrawRotatedScaled(src, c.angle, c.scale, c.kind, c.axes, 0, 0, 31, 27, 6, 4, c.ox, c.oy);
        int empty = 0;
        for (int y = 0; y < 27; ++y)
            for (int x = 0; x < 31; ++x) {
                const uint32_t s = ScaledAt(sampled, x, y);
                ASSERT_EQ(ScaledAt(drawn, x, y), s) << c.kind << " " << c.angle << " at " << x << "," << y;
                if (s == 0)
                    ++empty;
                if (s == 0 || (s >> 24) == 0xFF)
                    ASSERT_EQ(ScaledAt(over, x, y), s == 0 ? kScaledBackdrop : s) << c.kind << " at " << x << "," << y;
            }
        EXPECT_GT(empty, 0) << c.kind;
    }
}

TEST(DrawRotatedScaled, ClipsTheRectangleAndRefusesScaleZero)
{
    const CImage32 src = ScaledSource();
    CImage32 target(20, 20);
    target.Fill(kScaledBackdrop);
    target.DrawRotatedScaled(src, 0.5, 0.0, 1, nullptr, 0, 0, 20, 20, 6, 4, 0, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(ScaledAt(target, x, y), kScaledBackdrop);
    // A turned-around rectangle (-10 wide from x 10) covers 0..9 only; the rest of the row stays.
    target.DrawRotatedScaled(src, 0.0, 1.0, 0, nullptr, 10, 0, -10, 20, 6, 4, 0, 0);
    EXPECT_NE(ScaledAt(target, 9, 12), kScaledBackdrop);
    EXPECT_EQ(ScaledAt(target, 10, 12), kScaledBackdrop);
}
