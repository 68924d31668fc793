/*
 * Checks how a DPI value becomes the display scale, and what the platform queries answer without a
 * GUI application.
 */
#include <gtest/gtest.h>

#include "core/util/display_scale.h"
#include "platform/system_info.h"

TEST(SystemInfo, UiScaleCutsTheDpiAndTheDisplayScaleClampsIt)
{
    // 120.9 is cut to 120 before dividing by 96, which gives 1.25. 350 / 96 is about 3.65 and is
    // applied as 3.0; 5 / 96 is about 0.05 and is applied as 0.1.
    const struct {
        double dpi;
        double scale;    // UiScaleForDpi
        double applied;  // after SetDisplayScale
    } cases[] = {
        {96.0, 1.0, 1.0},
        {144.0, 1.5, 1.5},
        {120.9, 1.25, 1.25},
        {350.0, 350.0 / 96.0, 3.0},
        {5.0, 5.0 / 96.0, 0.1},
    };
    const double before = GetDisplayScale();
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(UiScaleForDpi(c.dpi), c.scale) << c.dpi;
        SetDisplayScale(UiScaleForDpi(c.dpi));
        EXPECT_DOUBLE_EQ(GetDisplayScale(), c.applied) << c.dpi;
    }
    // The scale is shared by the process, so later tests need the old value back.
    SetDisplayScale(before);
}

TEST(SystemInfo, WithoutAGuiApplicationNothingIsScaled)
{
    const double before = GetDisplayScale();
    EXPECT_EQ(PrimaryScreenLogicalDpiX(), 0.0);
    EXPECT_EQ(ApplyPrimaryScreenDisplayScale(), before);
}

TEST(SystemInfo, PlatformAnswers)
{
    EXPECT_EQ(OsVersionRequestField(), 0);
    EXPECT_FALSE(IsPointerInputAvailable());
    EXPECT_FALSE(IsDarkTitleBarAvailable());
    const QString folder = SystemColorFolder();
    EXPECT_TRUE(folder.isEmpty() || folder.endsWith(QLatin1Char('/')));
}
