/*
 * Checks the tone tables and the 1-bit negative against values worked out by hand. The table tests
 * hand the makers a buffer of 256 or 65536 entries and read single entries back, so the 8-bit and
 * 16-bit versions are held to the same rules. The negative tests run Negative1 on tiled bit images
 * through a filter area, first with bounds alone and then with a selection mask, and look at
 * pixels and at tile storage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "colour_fixture.h"
#include "filters/tone.h"

using koru::CImageTile1;
using koru::CImageTile8;

namespace {

// Ordered comparisons with NaN are false, so the cases using it pin down which way a bad number
// falls: as the input low it sends even input 10 to 255, while as the output low it gives 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The four limits are fractions of the full range, not pixel values, so one set of parameters
// serves both table sizes.
TLevelParams Levels(double lo, double hi, double outLo, double outHi, double gamma)
{
    TLevelParams p;
    p.inputLow = lo;
    p.inputHigh = hi;
    p.outputLow = outLo;
    p.outputHigh = outHi;
    p.gamma = gamma;
    return p;
}

}  // namespace

TEST(ToneTables, Levels)
{
    struct Case {
        TLevelParams p;
        int in8, out8;
        int in16, out16;
    };
    const TLevelParams defaults;
    // Results truncate rather than round. With gamma 2, 64 gives sqrt(64 / 255) x 255 = 127.75, so
    // 127; the step from 0.1 to 0.9 gives 25.5 and 229.5, so 25 and 229. With the exponent of
    // 1000, 254 gives (254 / 255)^1000 x 255 = 5.01, so 5.
    const Case cases[] = {
        {defaults, 0, 0, 0, 0},
        {defaults, 77, 77, 40000, 40000},
        {defaults, 255, 255, 65535, 65535},
        // Black point at one half: everything up to it goes to 0, the white point stays.
        {Levels(0.5, 1, 0, 1, 1), 127, 0, 32767, 0},
        {Levels(0.5, 1, 0, 1, 1), 255, 255, 65535, 65535},
        {Levels(0.5, 1, 0, 1, 1), 191, 127, 49151, 32767},
        // Output range: trunc((t x 0.5 + 0.25) x max).
        {Levels(0, 1, 0.25, 0.75, 1), 0, 63, 0, 16383},
        {Levels(0, 1, 0.25, 0.75, 1), 255, 191, 65535, 49151},
        // Gamma 2: the square root.
        {Levels(0, 1, 0, 1, 2), 64, 127, 16384, 32767},
        // Input high not above input low: a step at the input low.
        {Levels(0.5, 0.5, 0.1, 0.9, 1), 127, 25, 32767, 6553},
        {Levels(0.5, 0.5, 0.1, 0.9, 1), 128, 229, 32768, 58981},
        {Levels(0.6, 0.2, 0, 1, 1), 200, 255, 60000, 65535},
        {Levels(kNaN, 1, 0, 1, 1), 10, 255, 1000, 65535},
        // Gamma 0, negative or not a number: 1e-3, an exponent of 1000.
        {Levels(0, 1, 0, 1, 0), 254, 5, 65534, 64542},
        {Levels(0, 1, 0, 1, -2), 255, 255, 65535, 65535},
        {Levels(0, 1, 0, 1, kNaN), 200, 0, 60000, 0},
        // Entries are cut into range.
        {Levels(0, 1, -1, 2, 1), 0, 0, 0, 0},
        {Levels(0, 1, -1, 2, 1), 255, 255, 65535, 65535},
        {Levels(0, 1, kNaN, 1, 1), 100, 0, 100, 0},
    };
    // One entry for each possible input. The makers get a bare pointer, so these sizes must match
    // the range they fill.
    std::vector<uint8_t> t8(256);
    std::vector<uint16_t> t16(65536);
    for (const Case& c : cases) {
        MakeLevelsLut8(t8.data(), c.p);
        MakeLevelsLut16(t16.data(), c.p);
        EXPECT_EQ(t8[c.in8], c.out8) << c.in8 << " lo " << c.p.inputLow << " g " << c.p.gamma;
        EXPECT_EQ(t16[c.in16], c.out16) << c.in16 << " lo " << c.p.inputLow << " g " << c.p.gamma;
    }
    // The defaults give the identity in both sizes.
    MakeLevelsLut8(t8.data(), defaults);
    MakeLevelsLut16(t16.data(), defaults);
    // ASSERT ends the test at the first wrong entry, where EXPECT could report tens of thousands.
    for (int i = 0; i < 65536; ++i) {
        ASSERT_EQ(t16[i], i);
        if (i < 256) {
            ASSERT_EQ(t8[i], i);
        }
    }
}

TEST(ToneTables, PosterizeCurveNegative)
{
    std::vector<uint8_t> t8(256);
    std::vector<uint16_t> t16(65536);
    struct Case {
        int levels, in, out8;
    };
    // The input range splits into equal bands and the outputs spread from 0 to the maximum: with 4
    // levels, 64 falls in band 64 x 4 / 256 = 1 and gives 1 x 255 / 3 = 85.
    const Case posterize[] = {
        {2, 0, 0},    {2, 127, 0},   {2, 128, 255}, {2, 255, 255},  {4, 63, 0},  {4, 64, 85},
        {4, 127, 85}, {4, 128, 170}, {4, 191, 170}, {4, 192, 255},  {4, 255, 255},
        // Fewer than 2 levels count as 2.
        {1, 127, 0},  {1, 128, 255}, {0, 200, 255}, {-5, 100, 0},
    };
    for (const Case& c : posterize) {
        MakePosterizeLut8(t8.data(), c.levels);
        EXPECT_EQ(t8[c.in], c.out8) << c.levels << " " << c.in;
    }
    MakePosterizeLut16(t16.data(), 2);
    EXPECT_EQ(t16[32767], 0);
    EXPECT_EQ(t16[32768], 65535);
    EXPECT_EQ(t16[65535], 65535);
    MakePosterizeLut16(t16.data(), 0);
    EXPECT_EQ(t16[40000], 65535);

    std::vector<double> curve(256, 0.0);
    // Curve entries are already in output units: fractions are cut off, values beyond either end
    // clamp (300 to 255, -4 to 0) and NaN becomes 0.
    curve[1] = 255.9;
    curve[2] = 0.99;
    curve[3] = 300.0;
    curve[4] = -4.0;
    curve[5] = kNaN;
    curve[6] = 17.5;
    ConvertCurveLut8(t8.data(), curve.data());
    const int expected[] = {0, 255, 0, 255, 0, 0, 17};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(t8[i], expected[i]) << i;
    std::vector<double> wide(65536);
    for (int i = 0; i < 65536; ++i)
        wide[i] = i + 0.75;
    // An outlier among good entries: it clamps to 65535 while its neighbour still reads 8.75 cut
    // to 8.
    wide[9] = 70000.0;
    ConvertCurveLut16(t16.data(), wide.data());
    EXPECT_EQ(t16[8], 8);
    EXPECT_EQ(t16[9], 65535);
    EXPECT_EQ(t16[65535], 65535);

    MakeNegativeLut8(t8.data());
    MakeNegativeLut16(t16.data());
    EXPECT_EQ(t8[0], 255);
    EXPECT_EQ(t8[200], 55);
    EXPECT_EQ(t16[0], 65535);
    EXPECT_EQ(t16[1000], 64535);
}

TEST(ToneNegative, BitsInvertInsideTheBoundsAndCompact)
{
    CImageTile1 bits;
    ASSERT_TRUE(bits.Resize(300, 260));
    // The image has 3 x 3 tiles of 128 pixels. These bits fall in tiles (0, 0) and (1, 1), the
    // only ones left with mixed values after the inversion.
    bits.SetPixel(5, 5, 1);
    bits.SetPixel(200, 200, 1);
    TFilterArea area = colour_fixture::WholeArea(300, 260);
    Negative1(area, bits);
    uint8_t v = 9;
    EXPECT_EQ(bits.GetPixel(v, 5, 5), 0);
    EXPECT_EQ(bits.GetPixel(v, 6, 5), 1);
    EXPECT_EQ(bits.GetPixel(v, 299, 259), 1);
    EXPECT_EQ(bits.GetPixel(v, 200, 200), 0);
    // Whole tiles without the changed pixels end uniform 1, edge tiles included.
    EXPECT_EQ(colour_fixture::AllocatedTiles(bits), 2);
    EXPECT_EQ(bits.UniformValue(2, 2) & 1, 1);
    EXPECT_EQ(bits.UniformValue(1, 0) & 1, 1);

    // Bounds smaller than the image: nothing outside them changes.
    CImageTile1 part;
    ASSERT_TRUE(part.Resize(300, 260));
    // Columns 10 to 139 and rows 20 to 24, so the strip crosses the tile edge at column 128.
    area.bounds = TRect(10, 20, 130, 5);
    Negative1(area, part);
    for (int y = 0; y < 260; y += 3)
        for (int x = 0; x < 300; x += 7)
            ASSERT_EQ(part.GetPixel(v, x, y), (x >= 10 && x < 140 && y >= 20 && y < 25) ? 1 : 0) << x << "," << y;
}

TEST(ToneNegative, BitsUseTheSelectionAsAThreshold)
{
    // The two values on either side of the threshold: a bit cannot be partly inverted, so 127
    // leaves it alone and 128 flips it.
    for (uint8_t m : {uint8_t(127), uint8_t(128)}) {
        CImageTile8 mask;
        ASSERT_TRUE(mask.Resize(200, 200));
        mask.FillRect(10, 10, 20, 20, m);
        CImageTile1 bits;
        ASSERT_TRUE(bits.Resize(200, 200));
        // The image lies 3 pixels right of the mask's origin.
        const TFilterArea area = colour_fixture::MaskArea(200, 200, mask, 3, 0);
        Negative1(area, bits);
        uint8_t v = 0;
        // Mask column is image column + 3, so the filled columns 10 to 29 are image columns 7 to
        // 26. The first two points are opposite corners of that square; the other three lie one
        // pixel outside it.
        EXPECT_EQ(bits.GetPixel(v, 7, 10), m >= 128 ? 1 : 0);
        EXPECT_EQ(bits.GetPixel(v, 26, 29), m >= 128 ? 1 : 0);
        EXPECT_EQ(bits.GetPixel(v, 27, 29), 0);
        EXPECT_EQ(bits.GetPixel(v, 6, 10), 0);
        EXPECT_EQ(bits.GetPixel(v, 7, 30), 0);
    }
}
