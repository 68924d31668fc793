/*
 * Checks that one shared display scale drives number, integer and image scaling alike. A table row
 * first calls SetDisplayScale and then asks the scaling functions, so that order matters. The
 * scale outlives a test, which is why both put it back to 1.0 at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/image/image.h"
#include "core/util/display_scale.h"

TEST(DisplayScale, ScalesAndSteps)
{
    struct Case {
        double scale;
        double x;
        double scaled;
        int ceil;
        // The step doubles once the stored scale reaches 2 and grows no further in these rows:
        // 1.99 gives 4, while 2.0 and the capped 3 give 8.
        int step4;
    };
    const Case cases[] = {
        {1.0, 10.0, 10.0, 10, 4},
        {1.25, 10.0, 12.5, 13, 4},
        {2.0, 3.3, 6.6, 7, 8},
        {4.0, 1.0, 3.0, 3, 8},  // stored as 3
        {8.0, 0.5, 1.5, 2, 8},
        {0.05, 10.0, 1.0, 1, 4},  // stored as 0.1
        {1.99, 1.0, 1.99, 2, 4},
    };
    for (const Case& c : cases) {
        SetDisplayScale(c.scale);
        EXPECT_DOUBLE_EQ(ScaleByDpi(c.x), c.scaled) << c.scale;
        EXPECT_EQ(ScaleByDpiCeil(c.x), c.ceil) << c.scale;
        EXPECT_EQ(ScaleByDpiStep(4), c.step4) << c.scale;
    }
    SetDisplayScale(2.0);
    // None of these four may replace the stored 2.0.
    for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)})
        SetDisplayScale(bad);
    EXPECT_DOUBLE_EQ(GetDisplayScale(), 2.0);
    SetDisplayScale(1.0);
}

TEST(DisplayScale, IntScaleAndImageScaling)
{
    struct Case {
        double scale;
        int intScale;
        int side;  // of a 3 x 3 image after ScaleImageForDpi
    };
    // Fractional sides go up to a whole pixel, 3 * 1.5 = 4.5 to 5, while the int scale drops the
    // fraction, 2.99 to 2, but stays at least 1.
    const Case cases[] = {{1.0, 1, 3}, {0.5, 1, 2}, {1.5, 1, 5}, {2.0, 2, 6}, {2.99, 2, 9}};
    for (const Case& c : cases) {
        SetDisplayScale(c.scale);
        EXPECT_EQ(GetIntScale(), c.intScale) << c.scale;
        koru::CImage32 image(3, 3);
        image.Fill(0xFF336699u);
        image.SetPixel(0, 0, 0xFF000000u);
        ScaleImageForDpi(&image);
        ASSERT_EQ(image.Width(), c.side) << c.scale;
        ASSERT_EQ(image.Height(), c.side) << c.scale;
        // The far corner lies wholly over source pixels of one colour at every scale.
        EXPECT_EQ(*image.PixelAt(c.side - 1, c.side - 1), 0xFF336699u) << c.scale;
        if (c.scale == 1.0) {
            EXPECT_EQ(*image.PixelAt(0, 0), 0xFF000000u);
        }
        ScaleImageForDpi(nullptr);
    }
    SetDisplayScale(1.0);
}
