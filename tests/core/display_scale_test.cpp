#include <gtest/gtest.h>

#include <cmath>

#include "core/util/display_scale.h"

TEST(DisplayScale, ScalesAndSteps)
{
    struct Case {
        double scale;
        double x;
        double scaled;
        int ceil;
        int step4;
    };
    const Case cases[] = {
        {1.0, 10.0, 10.0, 10, 4},
        {1.25, 10.0, 12.5, 13, 4},
        {2.0, 3.3, 6.6, 7, 8},
        {4.0, 1.0, 4.0, 4, 16},
        {8.0, 0.5, 4.0, 4, 32},
        {3.99, 1.0, 3.99, 4, 8},
    };
    for (const Case& c : cases) {
        SetDisplayScale(c.scale);
        EXPECT_DOUBLE_EQ(ScaleByDpi(c.x), c.scaled) << c.scale;
        EXPECT_EQ(ScaleByDpiCeil(c.x), c.ceil) << c.scale;
        EXPECT_EQ(ScaleByDpiStep(4), c.step4) << c.scale;
    }
    SetDisplayScale(2.0);
    for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)})
        SetDisplayScale(bad);
    EXPECT_DOUBLE_EQ(GetDisplayScale(), 2.0);
    SetDisplayScale(1.0);
}
