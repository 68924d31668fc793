/*
 * Pins the exact table indexes, fixed-point amounts and blended edge pixels that a gradient drag
 * produces. A drag becomes an axis that goes into each evaluation, while the shape receives the
 * same end points together with the type and spread. Both must describe one drag, or the expected
 * numbers no longer apply. The main drag runs from (0.5, 0.5) to (100.5, 0.5), so 100 pixels span
 * the 65536 table entries.
 */
#include "tools/gradient_shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drags from pixel centres, as the pointer tool gives them.
TGradientAxis ShapeAxis(double x0, double y0, double x1, double y1)
{
    TGradientAxis g;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a refused drag is reported
    // and the axis is still returned.
    EXPECT_TRUE(g.Set(x0, y0, x1, y1));
    return g;
}

TEST(GradientShape, TableIndexByTypeAndSpread)
{
    struct Case {
        const char* what;
        int32_t type, spread;
        double x, y;
        int expected;
    };
    // An index is the position times 65535 with the fraction dropped towards zero, but the wrap
    // has a period of 65536. At x = 110.5 the position 1.1 gives 72088; repeat leaves 72088 -
    // 65536 = 6552 and reflect gives 131071 - 72088 = 58983.
    const Case cases[] = {
        {"linear pad behind the start", kGradientLinear, kGradientPad, -10, 0.5, 0},
        {"linear pad beyond the end", kGradientLinear, kGradientPad, 200, 0.5, 65535},
        {"linear half way", kGradientLinear, kGradientPad, 50.5, 7, 32767},
        {"linear repeat starts over", kGradientLinear, kGradientRepeat, 110.5, 0.5, 6552},
        {"linear reflect runs back", kGradientLinear, kGradientReflect, 110.5, 0.5, 58983},
        {"linear repeat behind the start", kGradientLinear, kGradientRepeat, -9.5, 0.5, 58983},
        {"linear reflect behind the start", kGradientLinear, kGradientReflect, -9.5, 0.5, 6553},
        {"linear far pixel", kGradientLinear, kGradientPad, 1e15, 0.5, 65535},
        {"radial centre", kGradientRadial, kGradientRepeat, 0.5, 0.5, 0},
        {"radial half the radius", kGradientRadial, kGradientPad, 0.5, 50.5, 32767},
        {"radial pad outside", kGradientRadial, kGradientPad, 150.5, 0.5, 65535},
        {"radial repeat", kGradientRadial, kGradientRepeat, 150.5, 0.5, 32766},
        {"radial reflect", kGradientRadial, kGradientReflect, 150.5, 0.5, 32769},
        {"conic along the drag", kGradientConic, kGradientPad, 10.5, 0.5, 0},
        {"conic a quarter turn clockwise", kGradientConic, kGradientPad, 0.5, 10.5, 16383},
        {"conic just before the seam", kGradientConic, kGradientPad, 10.5, -0.5, 64495},
        {"unknown type", 7, kGradientPad, 30, 30, 0},
    };
    const TGradientAxis g = ShapeAxis(0.5, 0.5, 100.5, 0.5);
    for (const Case& c : cases) {
        TGradientShape shape;
        shape.Set(0.5, 0.5, 100.5, 0.5, c.type, c.spread);
        EXPECT_EQ(shape.EvaluateAt(g, c.x, c.y), c.expected) << c.what;
    }
    // The conic start follows the drag direction; the length does not matter.
    TGradientShape down;
    // For a drag pointing down, the point to the left is a quarter turn clockwise on the screen:
    // 0.25 * 65535 = 16383.
    down.Set(0.5, 0.5, 0.5, 3.5, kGradientConic, kGradientPad);
    const TGradientAxis gd = ShapeAxis(0.5, 0.5, 0.5, 3.5);
    EXPECT_EQ(down.EvaluateAt(gd, 0.5, 40.5), 0);
    EXPECT_EQ(down.EvaluateAt(gd, -9.5, 0.5), 16383);
    TGradientShape still;
    TGradientAxis none;
    // A drag that ends where it began has no direction or length to scale by, so PrepareGeometry
    // has to report false.
    still.Set(3.5, 3.5, 3.5, 3.5, kGradientLinear, kGradientPad);
    EXPECT_FALSE(still.PrepareGeometry(none));
}

TEST(GradientShape, TwoColourAmounts)
{
    struct Case {
        const char* what;
        bool radial;
        int maximum;
        int32_t spread;
        int x;
        int expected;
    };
    // Pixel 50 has the linear value 655 * 50 - 327 = 32423, which is the 16-bit amount; 32423 /
    // 256 = 126 is the 8-bit one. Radial pad follows the squared distance, so half the radius
    // gives a quarter of the maximum. Radial repeat and reflect follow the distance itself: 1.5 *
    // 255 = 382, and 382 - 256 = 126.
    const Case cases[] = {
        {"8 pad before", false, 255, kGradientPad, 0, 0},
        {"8 pad half", false, 255, kGradientPad, 50, 126},
        {"8 pad near the end", false, 255, kGradientPad, 100, 254},
        {"8 pad after", false, 255, kGradientPad, 101, 255},
        {"8 repeat", false, 255, kGradientRepeat, 150, 126},
        {"8 reflect", false, 255, kGradientReflect, 150, 129},
        {"8 reflect behind", false, 255, kGradientReflect, -50, 130},
        {"16 pad before", false, 65535, kGradientPad, -1, 0},
        {"16 pad half", false, 65535, kGradientPad, 50, 32423},
        {"16 pad after", false, 65535, kGradientPad, 101, 65535},
        {"16 repeat", false, 65535, kGradientRepeat, 150, 32387},
        {"16 reflect", false, 65535, kGradientReflect, 150, 33148},
        {"radial pad a quarter at half the radius", true, 255, kGradientPad, 50, 63},
        {"radial pad 16", true, 65535, kGradientPad, 50, 16383},
        {"radial pad at the radius", true, 255, kGradientPad, 100, 255},
        {"radial repeat centre", true, 255, kGradientRepeat, 0, 0},
        {"radial repeat", true, 255, kGradientRepeat, 150, 126},
        {"radial reflect", true, 255, kGradientReflect, 150, 129},
    };
    const TGradientAxis g = ShapeAxis(0.5, 0.5, 100.5, 0.5);
    const TGradientLinearFixed linear(g);
    // 65536 / 100 is 655.36 per pixel, cut to 655; C puts zero at the drag's start, half a pixel
    // in.
    EXPECT_EQ(linear.A, 655);
    EXPECT_EQ(linear.C, -327);
    for (const Case& c : cases) {
        int amount = 0;
        if (c.radial)
            amount = CGradientRadialFixed(g, c.maximum).AmountAt(c.x, 0, c.spread);
        else if (c.maximum == 255)
            amount = GradientLinearAmount8(linear.ValueAt(c.x, 0), c.spread);
        else
            amount = GradientLinearAmount16(linear.ValueAt(c.x, 0), c.spread);
        EXPECT_EQ(amount, c.expected) << c.what;
    }
    // A one-pixel drag on a wide layer: the value passes 32 bits.
    const TGradientLinearFixed shortDrag(ShapeAxis(0.5, 0.5, 1.5, 0.5));
    // 40000 * 65536 - 32768 is above 2147483647, so the value needs 64 bits. Modulo 65536 it
    // leaves 32768, hence 128 for the 8-bit repeat.
    const int64_t far = shortDrag.ValueAt(40000, 0);
    EXPECT_EQ(far, 2621407232);
    EXPECT_EQ(GradientLinearAmount8(far, kGradientPad), 255);
    EXPECT_EQ(GradientLinearAmount16(far, kGradientPad), 65535);
    EXPECT_EQ(GradientLinearAmount8(far, kGradientRepeat), 128);
    EXPECT_EQ(GradientLinearAmount16(far, kGradientRepeat), 32768);
}

TEST(GradientShape, AntialiasingAtBandEdges)
{
    // Opaque red up to index 32767, then transparent blue, then (from 49152) transparent green.
    std::vector<uint32_t> t32(65536, 0xFFFF0000u);
    std::vector<uint64_t> t64(65536, 0xFFFFFFFF00000000ull);
    for (int k = 32768; k < 65536; ++k) {
        // The transparent bands keep a colour under their zero alpha, so a blend that did not
        // weight colours by alpha would show blue or green.
        t32[size_t(k)] = k < 49152 ? 0x000000FFu : 0x0000FF00u;
        t64[size_t(k)] = k < 49152 ? 0xFFFFull : 0xFFFF0000ull;
    }
    std::vector<uint32_t> ramp(65536);
    for (int k = 0; k < 65536; ++k)
        ramp[size_t(k)] = 0xFF000000u | uint32_t(k >> 8) * 0x010101u;
    TGradientShape shape;
    shape.Set(0.5, 0.5, 100.5, 0.5, kGradientLinear, kGradientPad);
    const TGradientAxis g = ShapeAxis(0.5, 0.5, 100.5, 0.5);
    // Pixel 50 has six of its ten sample columns before the edge at x = 50.5008.
    EXPECT_EQ(shape.SampleAA32(g, t32.data(), 50, 3), 0x99FF0000u);
    // Six tenths of 65535 is 39321, or 0x9999; red stays full because transparent samples carry no
    // colour weight.
    EXPECT_EQ(shape.SampleAA64(g, t64.data(), 50, 3), 0x9999FFFF00000000ull);
    // Across two transparent bands: transparent black.
    EXPECT_EQ(shape.SampleAA32(g, t32.data(), 75, 3), 0u);
    EXPECT_EQ(shape.SampleAA64(g, t64.data(), 75, 3), 0u);
    // Inside a band, or where the corners differ little, the pixel's own entry.
    EXPECT_EQ(shape.SampleAA32(g, t32.data(), 60, 3), 0x000000FFu);
    // One pixel spans about 655 entries, so this grey changes by only two or three levels across
    // it.
    EXPECT_EQ(shape.SampleAA32(g, ramp.data(), 30, 3), ramp[size_t(shape.Evaluate(g, 30, 3))]);
}

}  // namespace
