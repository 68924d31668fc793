/*
 * Checks conversion between 8-bit RGB and floating-point HSV, with hue in degrees and the other
 * two from 0 to 1. Both directions are first tested against fixed values, then chained over a grid
 * of colours. The directions use different layouts: RgbToHsv takes a packed 0xRRGGBB value, while
 * HsvToRgb writes bytes in the order blue, green, red.
 */
#include "core/util/color_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

TEST(ColorConvert, HsvToRgb)
{
    struct Case {
        float h, s, v;
        int r, g, b;
    };
    // Results are truncated, so hue 30 gives green 127 from 127.5. Hue 360 equals 0, but hues
    // outside 0 to 360 and NaN give black and still return true.
    const Case cases[] = {
        {360, 1, 1, 255, 0, 0},   {0, 1, 1, 255, 0, 0},       {120, 1, 1, 0, 255, 0},
        {240, 1, 1, 0, 0, 255},   {60, 1, 1, 255, 255, 0},    {300, 1, 1, 255, 0, 255},
        {30, 1, 1, 255, 127, 0},  {180, 0.5f, 0.8f, 102, 204, 204},
        {0, 0, 0.999f, 254, 254, 254}, {77, 0, 1, 255, 255, 255}, {0, 0, 0, 0, 0, 0},
        {400, 1, 1, 0, 0, 0},     {-10, 1, 1, 0, 0, 0},       {1e30f, 1, 1, 0, 0, 0},
        {std::nanf(""), 1, 1, 0, 0, 0},
        {0, 0, 2.0f, 255, 255, 255},  // out-of-range values are held to the byte range
    };
    for (const Case& c : cases) {
        // The fourth byte is a guard: the conversion must leave it alone.
        uint8_t out[4] = {1, 2, 3, 0x77};
        EXPECT_TRUE(HsvToRgb(c.h, c.s, c.v, out));
        EXPECT_EQ(out[2], c.r) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(out[1], c.g) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(out[0], c.b) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(out[3], 0x77);
    }
}

TEST(ColorConvert, RgbToHsv)
{
    struct Case {
        uint32_t colour;
        float h, s, v;
    };
    // Bits above the 24 colour bits are ignored, and greys report hue 0. For 0x336699 the extremes
    // are 153 and 51, so saturation is 102 / 153 and hue is 240 - 60 x 51 / 102 = 210.
    const Case cases[] = {
        {0x0000FF, 240, 1, 1}, {0xFF0000FF, 240, 1, 1}, {0x808080, 0, 0, 128 / 255.0f},
        {0x000000, 0, 0, 0},   {0xFF0000, 0, 1, 1},     {0xFFFF00, 60, 1, 1},
        {0x00FFFF, 180, 1, 1}, {0xFF00FF, 300, 1, 1},   {0x336699, 210, 2 / 3.0f, 0.6f},
    };
    for (const Case& c : cases) {
        float h = -1, s = -1, v = -1;
        EXPECT_TRUE(RgbToHsv(c.colour, h, s, v));
        EXPECT_NEAR(h, c.h, 1e-4) << std::hex << c.colour;
        EXPECT_NEAR(s, c.s, 1e-6) << std::hex << c.colour;
        EXPECT_NEAR(v, c.v, 1e-6) << std::hex << c.colour;
    }
}

// Every sector comes back to its colour (within the truncation to bytes).
TEST(ColorConvert, RoundTrip)
{
    // The steps 17, 15 and 51 divide 255, so each channel reaches both 0 and 255.
    for (int r = 0; r < 256; r += 17) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 51) {
                float h, s, v;
                RgbToHsv(uint32_t(r << 16 | g << 8 | b), h, s, v);
                ASSERT_GE(h, 0.0f);
                ASSERT_LE(h, 360.0f);
                uint8_t out[4] = {};
                HsvToRgb(h, s, v, out);
                ASSERT_LE(std::abs(out[2] - r), 1) << r << " " << g << " " << b;
                ASSERT_LE(std::abs(out[1] - g), 1) << r << " " << g << " " << b;
                ASSERT_LE(std::abs(out[0] - b), 1) << r << " " << g << " " << b;
            }
        }
    }
}
