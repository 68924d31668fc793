#include <gtest/gtest.h>

#include <vector>

#include "core/image/brightness_contrast.h"

TEST(BrightnessContrast, TablesOfBothSizes)
{
    struct Case {
        int b, c;
        int in8, out8;
        int in16, out16;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},
        {0, 0, 255, 255, 65535, 65535},
        {0, 0, 77, 77, 40000, 40000},
        // Contrast 100: k = 4 about the middle, brightness after the truncation.
        {10, 100, 0, 0, 0, 0},
        {10, 100, 255, 255, 65535, 65535},
        {10, 100, 128, 138, 32768, 32768 + 2560},
        {0, 100, 129, 132, 32769, 32772},
        // Contrast -100: every entry is the middle plus brightness.
        {-20, -100, 0, 108, 0, 32768 - 5120},
        {-20, -100, 255, 108, 65535, 32768 - 5120},
        // Contrast 50: k = 2.5; (100 - 128) x 2.5 + 128 = 58.
        {0, 50, 100, 58, 0, 0},
        // Contrast -50: k = 0.5; (127 - 128) x 0.5 + 128 = 127.5 truncates to 127.
        {0, -50, 127, 127, 32767, 32767},
        // Brightness alone: 8-bit adds b, 16-bit adds 256 b (not 257 b), both clamped.
        {100, 0, 100, 200, 100, 25700},
        {100, 0, 200, 255, 50000, 65535},
        {-100, 0, 50, 0, 25600, 0},
    };
    std::vector<uint8_t> t8(256);
    std::vector<uint16_t> t16(65536);
    for (const Case& c : cases) {
        MakeBrightnessContrastLut8(t8.data(), c.b, c.c);
        MakeBrightnessContrastLut16(t16.data(), c.b, c.c);
        EXPECT_EQ(t8[size_t(c.in8)], c.out8) << c.b << " " << c.c << " " << c.in8;
        EXPECT_EQ(t16[size_t(c.in16)], c.out16) << c.b << " " << c.c << " " << c.in16;
    }
    MakeBrightnessContrastLut8(t8.data(), 0, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(t8[size_t(i)], i);
}

TEST(BrightnessContrast, MapsEveryPixelOfAnImage)
{
    koru::CImage8 image(3, 2);
    const uint8_t in[6] = {0, 100, 128, 129, 200, 255};
    for (int i = 0; i < 6; ++i)
        image.SetPixel(i % 3, i / 3, in[i]);
    BrightnessContrastTable8(image, -10, 50);
    uint8_t table[256];
    MakeBrightnessContrastLut8(table, -10, 50);
    for (int i = 0; i < 6; ++i) {
        uint8_t v = 0;
        image.GetPixel(&v, i % 3, i / 3);
        EXPECT_EQ(v, table[in[i]]) << i;
    }
    koru::CImage8 empty;
    empty.BrightnessContrast(10, 10);  // no pixels: nothing to do, no crash
}
