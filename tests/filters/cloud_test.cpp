#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "colour_fixture.h"
#include "core/blend/blend_kernels.h"
#include "filters/cloud.h"

using colour_fixture::FillRandom;
using colour_fixture::MaskArea;
using colour_fixture::Pixels;
using colour_fixture::WholeArea;
using koru::CImageTile32;
using koru::CImageTile8;

TEST(PerlinNoise, ReferencePointsLatticeAndPeriod)
{
    // The published improved noise gives 0.136919958784 at (3.14, 42, 7); here mapped to [0, 1].
    EXPECT_NEAR(PerlinNoise3(3.14, 42.0, 7.0, -1, nullptr), (0.13691995878400012 + 1.0) * 0.5, 1e-12);
    // Every lattice point is 0 before the mapping.
    for (double x : {0.0, 1.0, 17.0, 255.0, 300.0})
        EXPECT_DOUBLE_EQ(PerlinNoise3(x, 3.0, 0.0, -1, nullptr), 0.5) << x;
    // A period repeats the lattice every period cells, also across the table's 256.
    for (double x : {0.3, 1.7, 3.9, 250.25})
        EXPECT_NEAR(PerlinNoise3(x + 4.0, 2.5, 0.0, 4, nullptr), PerlinNoise3(x, 2.5, 0.0, 4, nullptr), 1e-12) << x;
    // The gradient set, with its doubled entries 12 to 15.
    const double grads[16] = {3, 1, -1, -3, 5, 3, -3, -5, 6, 2, -2, -6, 3, 2, 1, -6};
    for (int h = 0; h < 16; ++h)
        EXPECT_EQ(PerlinGrad(h + 32, 1.0, 2.0, 4.0), grads[h]) << h;
    // One octave is the noise itself; the fractal sum stays in [0, 1].
    EXPECT_DOUBLE_EQ(PerlinFractal(5.3, 2.1, 0.0, 1, 0.6, -1, nullptr), PerlinNoise3(5.3, 2.1, 0.0, -1, nullptr));
    for (int i = 0; i < 200; ++i) {
        const double v = PerlinFractal(i * 0.37, i * 0.11, 0.0, 8, 1.0, -1, nullptr);
        EXPECT_TRUE(v >= 0.0 && v <= 1.0) << v;
    }
}

TEST(CloudAndSand, ExtremesMapToTheTwoColoursAndSeedsRepeat)
{
    struct Case {
        const char* name;
        bool perlin;
        bool sand;
        bool bicubic;
    };
    const Case cases[] = {{"perlin cloud", true, false, false}, {"perlin sand", true, true, false},
                          {"value cloud", false, false, false}, {"value sand bicubic", false, true, true}};
    const uint32_t first = 0xFF204060u, second = 0xFFF0E0D0u;
    auto run = [&](const Case& c, CImageTile32& img, uint64_t seed) {
        img.Resize(150, 90);
        const TFilterArea area = WholeArea(150, 90);
        if (c.perlin) {
            TPerlinCloudParams p;
            c.sand ? p.SetSand() : p.SetCloud();
            p.seed = seed;
            return PerlinCloud32(area, img, first, second, p);
        }
        TValueCloudParams p;
        c.sand ? p.SetSand() : p.SetCloud();
        p.bicubic = c.bicubic;
        p.seed = seed;
        return ValueCloud32(area, img, first, second, p);
    };
    for (const Case& c : cases) {
        CImageTile32 img, again, other;
        ASSERT_TRUE(run(c, img, 77)) << c.name;
        run(c, again, 77);
        run(c, other, 78);
        const auto px = Pixels(img);
        EXPECT_EQ(Pixels(again), px) << c.name;
        EXPECT_NE(Pixels(other), px) << c.name;
        // Every pixel is a ramp entry; the lowest noise gets exactly the second colour, the highest the first.
        std::set<uint32_t> ramp;
        for (uint32_t k = 0; k < 256; ++k) {
            uint32_t e = 0xFF000000u;
            for (int s = 0; s < 24; s += 8)
                e |= ((((second >> s) & 255) * (255 - k) + ((first >> s) & 255) * k) / 255) << s;
            ramp.insert(e);
        }
        int lows = 0, highs = 0, off = 0;
        for (uint32_t p : px) {
            lows += p == second;
            highs += p == first;
            off += ramp.count(p) == 0;
        }
        EXPECT_GT(lows, 0) << c.name;
        EXPECT_GT(highs, 0) << c.name;
        EXPECT_EQ(off, 0) << c.name;
    }
}

TEST(CloudAndSand, ConstantNoiseEmptyAreasAndFailedFields)
{
    // A single pixel has no spread: range 0 maps it to entry 0, the second colour, in both forms.
    CImageTile8 one;
    one.Resize(4, 4);
    TFilterArea area = WholeArea(4, 4);
    area.bounds = TRect(1, 2, 1, 1);
    TPerlinCloudParams perlin;
    ASSERT_TRUE(PerlinCloud8(area, one, 200, 30, perlin));
    uint8_t v = 0;
    one.GetPixel(&v, 1, 2);
    EXPECT_EQ(v, 30);
    one.SetPixel(1, 2, 0);
    ASSERT_TRUE(ValueCloud8(area, one, 200, 30, TValueCloudParams()));
    one.GetPixel(&v, 1, 2);
    EXPECT_EQ(v, 30);

    // An empty side refuses the first form; a field that cannot be had leaves the image as it was.
    CImageTile32 img;
    FillRandom(img, 20, 20, 4, true);
    const auto before = Pixels(img);
    area = WholeArea(20, 20);
    area.bounds = TRect(0, 0, 0, 20);
    EXPECT_FALSE(PerlinCloud32(area, img, 0xFFFFFFFFu, 0xFF000000u, perlin));
#ifndef __SANITIZE_ADDRESS__
    // (AddressSanitizer aborts on a request of this size instead of failing it.)
    area.bounds = TRect(0, 0, 1 << 20, 1 << 20);
    EXPECT_FALSE(PerlinCloud32(area, img, 0xFFFFFFFFu, 0xFF000000u, perlin));
    EXPECT_FALSE(ValueCloud32(area, img, 0xFFFFFFFFu, 0xFF000000u, TValueCloudParams()));
#endif
    EXPECT_EQ(Pixels(img), before);
}

TEST(CloudAndSand, ProtectAlphaAndSelection)
{
    // Protect alpha without a selection: transparent pixels stay, the others keep their alpha.
    CImageTile32 img;
    img.Resize(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            img.SetPixel(x, y, x < 20 ? 0x00000000u : 0x80808080u);
    TPerlinCloudParams p;
    p.protectAlpha = true;
    ASSERT_TRUE(PerlinCloud32(WholeArea(40, 30), img, 0xFFFF0000u, 0xFF0000FFu, p));
    int changed = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            uint32_t c = 0;
            img.GetPixel(&c, x, y);
            if (x < 20) {
                EXPECT_EQ(c, 0u) << x << "," << y;
            } else {
                EXPECT_EQ(c >> 24, 0x80u);
                changed += c != 0x80808080u;
            }
        }
    EXPECT_GT(changed, 0);

    // A selection: coverage 0 leaves a pixel, any other mixes the ramp value in at that opacity. The field
    // covers the same bounds as an unselected run, which shows the ramp values themselves.
    for (bool perlin : {true, false}) {
        CImageTile8 mask;
        mask.Resize(40, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                mask.SetPixel(x, y, x < 10 ? 0 : x < 20 ? 100 : 255);
        CImageTile8 grey, plain;
        FillRandom(grey, 40, 30, 9, false);
        plain.Resize(40, 30);
        const auto old = Pixels(grey);
        const TFilterArea masked = MaskArea(40, 30, mask), whole = WholeArea(40, 30);
        ASSERT_EQ(masked.bounds, whole.bounds);
        if (perlin) {
            PerlinCloud8(masked, grey, 255, 0, TPerlinCloudParams());
            PerlinCloud8(whole, plain, 255, 0, TPerlinCloudParams());
        } else {
            ValueCloud8(masked, grey, 255, 0, TValueCloudParams());
            ValueCloud8(whole, plain, 255, 0, TValueCloudParams());
        }
        const auto got = Pixels(grey), ramp = Pixels(plain);
        for (size_t i = 0; i < got.size(); ++i) {
            const int x = int(i % 40);
            const uint8_t m = x < 10 ? 0 : x < 20 ? 100 : 255;
            EXPECT_EQ(got[i], BlendPixelValue8(old[i], ramp[i], m)) << perlin << " " << i;
        }
    }
}
