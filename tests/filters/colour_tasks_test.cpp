// Reference pixels of the per-pixel colour adjustments, worked out by hand from their formulas.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "colour_fixture.h"
#include "core/blend/channel_math.h"
#include "filters/colour_tasks.h"
#include "filters/hue_saturation.h"
#include "filters/monochrome.h"
#include "tools/base/gradient.h"

using colour_fixture::MaskArea;
using colour_fixture::WholeArea;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

namespace {

// A 200 x 200 image (two tiles across) holding pixel at (x, y); the rest transparent.
template <class TTiled>
TTiled& OnePixel(TTiled& image, typename TTiled::Value pixel, int x = 130, int y = 5)
{
    image.Resize(200, 200);
    image.SetPixel(x, y, pixel);
    return image;
}

template <class TTiled>
typename TTiled::Value At(const TTiled& image, int x = 130, int y = 5)
{
    typename TTiled::Value v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

// A 200 x 200 mask of one value everywhere.
const CImageTile8& Coverage(CImageTile8& mask, uint8_t m)
{
    mask.Resize(200, 200);
    mask.FillRect(0, 0, 200, 200, m);
    return mask;
}

}  // namespace

TEST(ColourHls, ReferencePixels)
{
    struct Case {
        uint32_t pixel;
        double hue, lightness, saturation;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFFFF0000u, 120, 1, 1, 0xFF00FF00u},
        {0xFFFF0000u, 0, 1, 1, 0xFFFF0000u},
        {0x80FF0000u, 240, 1, 1, 0x800000FFu},
        {0xFF3366CCu, 0, 0, 1, 0xFF000000u},  // lightness 0: black, alpha kept
        {0xFF3366CCu, 0, 2, 1, 0xFFFFFFFFu},  // 2: white
        {0xFF3366CCu, 0, 5, 1, 0xFFFFFFFFu},  // cut to 2
        // Saturation 0: the grey trunc(L x 255), L = (0.8 + 0.2) / 2.
        {0xFF3366CCu, 0, 1, 0, 0xFF7F7F7Fu},
        // Lightness 0.5 halves each channel, truncating.
        {0xFFFF0000u, 0, 0.5, 1, 0xFF7F0000u},
        // 1.5 moves half-way to white: 0 + trunc(255 x 0.5) = 127.
        {0xFFFF0000u, 0, 1.5, 1, 0xFFFF7F7Fu},
        {0x00FF0000u, 120, 1, 1, 0x00FF0000u},  // transparent: unchanged
    };
    for (const Case& c : cases) {
        CImageTile32 image;
        OnePixel(image, c.pixel);
        Hls32(WholeArea(200, 200), image, c.hue, c.lightness, c.saturation);
        EXPECT_EQ(At(image), c.expected) << std::hex << c.pixel << std::dec << " " << c.hue << " " << c.lightness;
    }
    // Coverage 128 mixes about half-way: red R8(0 x 128 + 255 x 127) = 127, green 128.
    CImageTile32 image;
    OnePixel(image, 0xFFFF0000u);
    CImageTile8 half;
    Coverage(half, 128);
    Hls32(MaskArea(200, 200, half), image, 120, 1, 1);
    EXPECT_EQ(At(image), 0xFF7F8000u);
    // 64 bits: the same rotation, and the exact 16-bit mix under coverage.
    CImageTile64 wide;
    OnePixel(wide, 0xFFFFFFFF00000000ull);
    Hls64(WholeArea(200, 200), wide, 120, 1, 1);
    EXPECT_EQ(At(wide), 0xFFFF0000FFFF0000ull);
    CImageTile64 wideHalf;
    OnePixel(wideHalf, 0xFFFFFFFF00000000ull);
    Hls64(MaskArea(200, 200, half), wideHalf, 120, 1, 1);
    const uint64_t red = MixCoverage16(65535, 0, 128), green = MixCoverage16(0, 65535, 128);
    EXPECT_EQ(At(wideHalf), 0xFFFF000000000000ull | red << 32 | green << 16);
    // Parameters that are not numbers change nothing.
    CImageTile32 odd;
    OnePixel(odd, 0xFFFF0000u);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    Hls32(WholeArea(200, 200), odd, nan, inf, -nan);
    EXPECT_EQ(At(odd), 0xFFFF0000u);
}

TEST(ColourBalance, ReferencePixels)
{
    TColorBalanceParams red;
    red.red = 255;
    // Grey 128 tinted toward red at opacity (255 x 128) >> 9 = 63 gives (159, 96, 96); with the grey's
    // luma kept the result is (172, 109, 109).
    uint32_t p = 0xFF808080u;
    ApplyColorBalance32(p, &red);
    EXPECT_EQ(p, 0xFFAC6D6Du);
    for (uint32_t ends : {0xFF000000u, 0xFF010101u, 0xFFFEFEFEu, 0xFFFFFFFFu, 0xFFFEFFFDu}) {
        uint32_t q = ends;
        ApplyColorBalance32(q, &red);
        EXPECT_EQ(q, ends) << std::hex << ends;
    }
    // On a layer: the change goes in by the pixel's alpha, so half-transparent pixels take half of it.
    CImageTile32 image;
    OnePixel(image, 0x80808080u);
    image.SetPixel(0, 0, 0x00808080u);
    ColorBalance32(WholeArea(200, 200), image, &red);
    EXPECT_EQ(At(image), 0x80967676u);
    EXPECT_EQ(At(image, 0, 0), 0x00808080u);
}

TEST(ColourChannelOp, ReferencePixels)
{
    struct Case {
        int a, r, g, b;
        uint32_t pixel, expected;
    };
    const Case cases[] = {
        {0, 1, 2, 3, 0x8010201Fu, 0x8010201Fu},
        {0, 3, 2, 1, 0x80112233u, 0x80332211u},
        {9, 1, 2, 3, 0x00112233u, 0xFF112233u},  // transparent pixels too
        {4, 5, 6, 7, 0x40112233u, 0xBFEEDDCCu},
        {8, 10, 11, 10, 0xFF0A141Fu, 0x0014EB14u},  // mean of (10, 20, 31) is 20
        {12, -1, 99, 3, 0x80112233u, 0x80112233u},  // unknown codes keep the channel
    };
    for (const Case& c : cases) {
        CImageTile32 image;
        OnePixel(image, c.pixel);
        ChannelOp32(WholeArea(200, 200), image, c.a, c.r, c.g, c.b);
        EXPECT_EQ(At(image), c.expected) << std::hex << c.pixel;
    }
    CImageTile64 wide;
    OnePixel(wide, 0x1000FFFF00000010ull);
    ChannelOp64(WholeArea(200, 200), wide, 4, 8, 9, 10);
    EXPECT_EQ(At(wide), 0xEFFF0000FFFF555Aull);  // mean (65535 + 16) / 3
}

TEST(ColourChromatic, ReferencePixels)
{
    CImageTile32 image;
    ASSERT_TRUE(image.Resize(200, 200));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            image.SetPixel(x, y, 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(199 - x));
    image.SetPixel(60, 60, 0x00123456u);
    CImageTile32 source;
    ASSERT_TRUE(source.CopyFrom(image));
    auto pixel = [](int x, int y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(199 - x); };

    CImageTile32 right;
    ASSERT_TRUE(right.CopyFrom(image));
    ChromaticAberration32(WholeArea(200, 200), right, &source, 5, 0);
    // Red from 5 to the right, blue from 5 to the left.
    EXPECT_EQ(At(right, 130, 7), (pixel(130, 7) & 0xFF00FF00u) | 135u << 16 | uint32_t(199 - 125));
    // At the edges the samples read 0.
    EXPECT_EQ(At(right, 197, 7) & 0x00FF0000u, 0u);
    EXPECT_EQ(At(right, 2, 7) & 0xFFu, 0u);
    EXPECT_EQ(At(right, 60, 60), 0x00123456u) << "transparent pixels stay";

    CImageTile32 down;
    ASSERT_TRUE(down.CopyFrom(image));
    ChromaticAberration32(WholeArea(200, 200), down, &source, 0, 5);
    EXPECT_EQ(At(down, 130, 7), pixel(130, 7));  // red and blue of the pixel below equal its own here
    EXPECT_EQ(At(down, 130, 197), pixel(130, 197) & 0xFF00FF00u);

    CImageTile32 zero;
    ASSERT_TRUE(zero.CopyFrom(image));
    ChromaticAberration32(WholeArea(200, 200), zero, &source, 0, 0);
    EXPECT_EQ(colour_fixture::Pixels(zero), colour_fixture::Pixels(image));
    // The image as its own source reads an unchanged copy, not the pixels already shifted.
    CImageTile32 self;
    ASSERT_TRUE(self.CopyFrom(image));
    ChromaticAberration32(WholeArea(200, 200), self, &self, 5, 0);
    EXPECT_EQ(colour_fixture::Pixels(self), colour_fixture::Pixels(right));

    // 64 bits under full coverage: a full red stays full.
    CImageTile64 wide;
    ASSERT_TRUE(wide.Resize(200, 200));
    wide.FillUniform(0xFFFFFFFF00000000ull);
    CImageTile64 wideSource;
    ASSERT_TRUE(wideSource.CopyFrom(wide));
    CImageTile8 full;
    Coverage(full, 255);
    ChromaticAberration64(MaskArea(200, 200, full), wide, &wideSource, 3, 0);
    EXPECT_EQ(At(wide, 100, 100), 0xFFFFFFFF00000000ull);
    EXPECT_EQ(At(wide, 198, 100), 0xFFFF000000000000ull);
}

TEST(ColourGradientMap, ReferencePixels)
{
    CGradient g;
    TGradientStop black, white;
    black.position = 0.0;
    black.colour = 0xFF000000u;
    white.position = 1.0;
    white.colour = 0xFFFFFFFFu;
    g.stops = {black, white};
    for (uint32_t p : {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFFFF0000u}) {
        CImageTile32 image;
        OnePixel(image, p);
        GradientMap32(WholeArea(200, 200), image, &g, 0, 0);
        const uint32_t luma = koru::GetLuma32(&p);
        const uint32_t out = At(image);
        EXPECT_EQ(out >> 24, 255u);
        EXPECT_NEAR(int(out & 0xFF), int(luma), 1) << std::hex << p;
        EXPECT_EQ(out & 0xFF, (out >> 16) & 0xFF);
    }
    {
        CImageTile32 clear;
        OnePixel(clear, 0x00FFFFFFu);
        GradientMap32(WholeArea(200, 200), clear, &g, 0, 0);
        EXPECT_EQ(At(clear), 0x00FFFFFFu);
    }
    // A half-transparent end: an opaque white pixel gets about half alpha, under any coverage that is
    // full, and the alpha is mixed by the coverage like the colour.
    white.opacity = 0.5;
    g.stops = {black, white};
    CImageTile32 image;
    OnePixel(image, 0xFFFFFFFFu);
    GradientMap32(WholeArea(200, 200), image, &g, 0, 0);
    EXPECT_NEAR(int(At(image) >> 24), 127, 1);
    CImageTile32 half;
    OnePixel(half, 0xFFFFFFFFu);
    CImageTile8 cover;
    Coverage(cover, 128);
    GradientMap32(MaskArea(200, 200, cover), half, &g, 0, 0);
    const uint32_t a = At(image) >> 24;
    EXPECT_EQ(At(half) >> 24, R8(a * 128 + 255 * 127));
    CImageTile64 wide;
    OnePixel(wide, 0xFFFFFFFFFFFFFFFFull);
    GradientMap64(MaskArea(200, 200, cover), wide, &g, 0, 0);
    CImageTile64 wideFull;
    OnePixel(wideFull, 0xFFFFFFFFFFFFFFFFull);
    GradientMap64(WholeArea(200, 200), wideFull, &g, 0, 0);
    EXPECT_EQ(At(wide) >> 48, MixCoverage16(65535, uint32_t(At(wideFull) >> 48), 128));
    EXPECT_NEAR(double(At(wideFull) >> 48), 32767.0, 2.0);
    // No gradient: nothing changes.
    CImageTile32 none;
    OnePixel(none, 0xFF123456u);
    GradientMap32(WholeArea(200, 200), none, nullptr, 0, 0);
    EXPECT_EQ(At(none), 0xFF123456u);
}

TEST(ColourMonochrome, ReferencePixels)
{
    CImageTile32 mean;
    OnePixel(mean, 0xFFFF0000u);
    mean.SetPixel(1, 1, 0x00FF0000u);
    MonoRgb32(WholeArea(200, 200), mean);
    EXPECT_EQ(At(mean), 0xFF555555u);
    EXPECT_EQ(At(mean, 1, 1), 0x00FF0000u);
    CImageTile32 luma;
    OnePixel(luma, 0xFFFF0000u);
    MonoY32(WholeArea(200, 200), luma);
    EXPECT_EQ(At(luma), 0xFF4C4C4Cu);
    // Coverage 128 by the mean: red ((t >> 8) + t) >> 8 with t = 85 x 128 + 1 + 255 x 127 = 169, the others
    // 42.
    CImageTile32 half;
    OnePixel(half, 0xFFFF0000u);
    half.SetPixel(1, 1, 0x00FF0000u);
    CImageTile8 cover;
    Coverage(cover, 128);
    MonoRgb32(MaskArea(200, 200, cover), half);
    EXPECT_EQ(At(half), 0xFFA92A2Au);
    EXPECT_EQ(At(half, 1, 1), 0x00FF0000u);
    CImageTile64 wide;
    OnePixel(wide, 0xFFFFFFFF00000000ull);
    MonoRgb64(MaskArea(200, 200, cover), wide);
    const uint64_t r = MixCoverage16(65535, 21845, 128), o = MixCoverage16(0, 21845, 128);
    EXPECT_EQ(At(wide), 0xFFFF000000000000ull | r << 32 | o << 16 | o);
    CImageTile64 wideLuma;
    OnePixel(wideLuma, 0xFFFF0000FFFF0000ull);
    MonoY64(WholeArea(200, 200), wideLuma);
    const uint64_t y = 38469u;  // the green weight of a full green
    EXPECT_EQ(At(wideLuma), 0xFFFF000000000000ull | y << 32 | y << 16 | y);
    // The plain forms.
    koru::CImage32 plain(3, 1);
    plain.Fill(0xFFFF0000u);
    MonoRgb(plain);
    uint32_t p = 0;
    plain.GetPixel(&p, 2, 0);
    EXPECT_EQ(p, 0xFF555555u);
}

TEST(ColourLineExtract, ReferencePixels)
{
    const TLevelParams defaults;
    CImageTile32 image;
    ASSERT_TRUE(image.Resize(200, 200));
    image.SetPixel(0, 0, 0xFFFFFFFFu);
    image.SetPixel(1, 0, 0xFF000000u);
    image.SetPixel(2, 0, 0xFF808080u);
    image.SetPixel(3, 0, 0xFE808080u);
    LineExtract32(WholeArea(200, 200), defaults, image);
    EXPECT_EQ(At(image, 0, 0), 0x00000000u);
    EXPECT_EQ(At(image, 1, 0), 0xFF000000u);
    EXPECT_EQ(At(image, 2, 0), 0x7F000000u);
    EXPECT_EQ(At(image, 3, 0), 0xFE808080u) << "not opaque: untouched";
    const auto once = colour_fixture::Pixels(image);
    LineExtract32(WholeArea(200, 200), defaults, image);
    EXPECT_EQ(colour_fixture::Pixels(image), once);
    // The selection is a threshold.
    for (uint8_t m : {uint8_t(127), uint8_t(128)}) {
        CImageTile32 sel;
        OnePixel(sel, 0xFF808080u);
        CImageTile8 cover;
        Coverage(cover, m);
        LineExtract32(MaskArea(200, 200, cover), defaults, sel);
        EXPECT_EQ(At(sel), m >= 128 ? 0x7F000000u : 0xFF808080u);
    }
}
