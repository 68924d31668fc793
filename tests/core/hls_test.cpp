#include <gtest/gtest.h>

#include "core/blend/colour_space.h"

TEST(Hls, ConversionsBothWays)
{
    struct Case {
        uint32_t pixel;
        float hue, lightness, saturation;
    };
    const Case cases[] = {
        {0xFFFF0000u, 0.0f, 0.5f, 1.0f},
        {0xFF00FF00u, 120.0f, 0.5f, 1.0f},
        {0xFF0000FFu, 240.0f, 0.5f, 1.0f},
        {0xFFFFFF00u, 60.0f, 0.5f, 1.0f},   // red and green both maximal: the red formula
        {0xFFFF00FFu, 300.0f, 0.5f, 1.0f},  // negative before the turn is added
        {0xFF808080u, 0.0f, 128.0f / 255.0f, 0.0f},
        {0x00000000u, 0.0f, 0.0f, 0.0f},
        {0xFFFFFFFFu, 0.0f, 1.0f, 0.0f},
        {0xFFC04040u, 0.0f, 128.0f / 255.0f, 128.0f / 254.0f},  // lightness above 0.5: the second formula
    };
    for (const Case& c : cases) {
        float h = -5, l = -5, s = -5;
        ASSERT_TRUE(RgbToHls32(c.pixel, &h, &l, &s));
        EXPECT_NEAR(h, c.hue, 1e-4) << std::hex << c.pixel;
        EXPECT_NEAR(l, c.lightness, 2e-3) << std::hex << c.pixel;
        EXPECT_NEAR(s, c.saturation, 2e-3) << std::hex << c.pixel;
        // The 16-bit form of the same colour (each channel x 257) gives the same model.
        const uint64_t wide = uint64_t((c.pixel >> 16) & 0xFF) * 257 << 32 | uint64_t((c.pixel >> 8) & 0xFF) * 257 << 16 |
                              uint64_t(c.pixel & 0xFF) * 257;
        float h64, l64, s64;
        RgbToHls64(wide, &h64, &l64, &s64);
        EXPECT_NEAR(h64, h, 1e-3);
        EXPECT_NEAR(l64, l, 1e-5);
        EXPECT_NEAR(s64, s, 1e-5);
    }
    // Primaries and greys come back exactly; the alpha of the target is kept.
    for (uint32_t p : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFFFFFFu, 0xFF000000u}) {
        float h, l, s;
        RgbToHls32(p, &h, &l, &s);
        uint32_t out = 0x12000000u;
        ASSERT_TRUE(HlsToRgb32(h, l, s, &out));
        EXPECT_EQ(out, (p & 0xFFFFFFu) | 0x12000000u) << std::hex << p;
        uint64_t out64 = 0xABCD000000000000ull;
        HlsToRgb64(h, l, s, &out64);
        EXPECT_EQ(out64 >> 48, 0xABCDu);
        EXPECT_EQ((out64 >> 32) & 0xFFFF, ((p >> 16) & 0xFF) * 257u) << std::hex << p;
    }
    uint32_t grey = 0;
    HlsToRgb32(-1.0f, 0.5f, 1.0f, &grey);  // no hue: the grey of the lightness
    EXPECT_EQ(grey, 0x007F7F7Fu);
    EXPECT_DOUBLE_EQ(HlsHueToValue(0.2, 0.8, 390.0), 0.2 + 0.6 * 30.0 / 60.0);
    EXPECT_DOUBLE_EQ(HlsHueToValue(0.2, 0.8, -60.0), 0.2);
    EXPECT_DOUBLE_EQ(HlsHueToValue(0.2, 0.8, 210.0), 0.5);
}
