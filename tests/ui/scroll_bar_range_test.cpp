/*
 * Runs a table of row counts and pixel totals through the two range setters, reads back the
 * resulting range and steps, and then moves the slider.
 */
#include <gtest/gtest.h>

#include <QScrollBar>

#include "ui/panels/scroll_bar_range.h"
#include "ui_application.h"

TEST(ScrollBarRange, RangesAndSteps)
{
    UiTestApplication();
    struct Case {
        const char* what;
        bool rows;
        int count, step, page;  // rows: count rows of step pixels; else count is the total in pixels
        int maximum, pageStep, singleStep;
    };
    // The maximum is content minus page, never below 0: 20 rows of 24 make 480, less 300 leaves
    // 180. The huge row count must stop at the int limit instead of wrapping.
    const Case cases[] = {
        {"rows that fit the page", true, 10, 24, 300, 0, 300, 24},
        {"rows that overflow the page", true, 20, 24, 300, 180, 300, 24},
        {"no rows", true, 0, 24, 300, 0, 300, 24},
        {"rows too many for an int", true, 0x7FFFFFFF, 24, 300, 0x7FFFFFFF, 300, 24},
        {"pixels that overflow the page", false, 1000, 0, 300, 700, 300, 10},
        {"pixels that fit the page", false, 120, 0, 300, 0, 300, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QScrollBar bar;
        bar.setValue(5);
        if (c.rows)
            setScrollBarRange(&bar, c.count, c.step, c.page);
        else
            setScrollBarPixelRange(&bar, c.count, c.page);
        EXPECT_EQ(bar.minimum(), 0);
        EXPECT_EQ(bar.maximum(), c.maximum);
        EXPECT_EQ(bar.pageStep(), c.pageStep);
        EXPECT_EQ(bar.singleStep(), c.singleStep);
        bar.setValue(150);
        // With a maximum of 180 the slider stays at 150; with 0 it is clamped to 0.
        EXPECT_EQ(sliderValue(&bar), std::min(150, c.maximum));
    }
}
