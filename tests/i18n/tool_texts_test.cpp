#include <gtest/gtest.h>

#include "i18n/tool_texts.h"

TEST(ToolTexts, AutoSaveTextsAndOtherIds)
{
    const std::pair<int, const char*> cases[] = {
        {130, "Auto Saving..."},
        {131, "Auto Save Done"},
        {132, "Auto Save Disabled (Insufficient Memory)\n\nThe stability of the application is significantly reduced"},
        {133, "Recover Auto Saved Image?"},
        {129, "5 * 5 px Average"},
        {134, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trTool(c.first), QString::fromUtf8(c.second)) << c.first;
}
