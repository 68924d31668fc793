/*
 * Pins the English pattern names of trFilter and the export texts of trCommon, without setting a
 * language, so it relies on English being current.
 */
#include <gtest/gtest.h>

#include "i18n/common_texts.h"
#include "i18n/filter_texts.h"

TEST(FilterTexts, PatternNamesInListOrder)
{
    const char* const names[] = {
        "Sea (Seigaiha)", "Sea (Hishi Seigaiha)", "Sippou", "Sippou 2", "Sanki Kuzushi", "Arrow (Yagasuri)",
        "Arrow 2 (Yagasuri)", "Scale (Uroko)", "Hound's Tooth", "Polka Dot", "Suri Bitta", "Turtle (Kikkou)",
        "Checker Board", "Asanoha", "Tatewaku", "Hundou Tsunagi", "Sayagata", "Vertical Stripes",
        "Horizontal Stripes",
    };
    // The position in the array is the offset from 1000: index 3, "Sippou 2", must be id 1003.
    for (int kind = 0; kind < 19; ++kind)
        EXPECT_EQ(trFilter(1000 + kind), QString::fromUtf8(names[kind])) << kind;
    for (int id : {999, 1019, 4, -1, 1900})
        EXPECT_TRUE(trFilter(id).isEmpty()) << id;
}

// Shares its suite name with another test file, so test names must stay distinct across both, and
// neither may switch this suite to a fixture alone.
TEST(CommonTexts, ExportSettingsTexts)
{
    const std::pair<int, const char*> cases[] = {
        {2700, "APNG Settings"}, {2701, "Make the background transparent"}, {2702, "Animated GIF Settings"},
        {2703, "Infinite Loop"}, {2704, "Loop Count"},             {2705, "MP4 Settings"},
        {2699, ""},              {2706, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trCommon(c.first), QString::fromUtf8(c.second)) << c.first;
}
