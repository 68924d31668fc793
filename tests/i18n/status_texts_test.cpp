#include <gtest/gtest.h>

#include "i18n/status_texts.h"
#include "text_checks.h"

namespace {

const bool kStatusTextsChecked = RegisterTextTableCheck({
    "trStatus", trStatus, 35, TTextCheckKind::kPlain,
    {{LanguageManager::kEnglish, "0-10,12-35"}},
    {},
});

}  // namespace

TEST(StatusTexts, EnglishTable)
{
    const std::pair<int, const char*> cases[] = {
        {0, "Layer"},    {1, "Paste"},  {2, "Folder"},  {3, "Frame"},        {4, "Mask"},
        {5, "Stencil"},  {6, "Rect"},   {7, "Ellipse"}, {8, "Polygon"},      {9, "Line"},
        {10, "Frame"},   {12, "Stroke"}, {14, "Drawing Layer is Hidden"},
        {24, "Zoom In by Clicking. "},  {25, "Zoom Out by Clicking. "},
        {28, "Determine a vanishing point with 4 clicks."},
        {35, "Get active layer color with +Shift"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textStatusW(c.first), QString::fromUtf8(c.second)) << c.first;
    EXPECT_TRUE(textStatusW(13).startsWith(QStringLiteral("Draw a straight line by holding down Shift")));
    EXPECT_TRUE(textStatusW(13).endsWith(QStringLiteral("A+click to activate layer")));
}

TEST(StatusTexts, IdsWithoutTextAreEmpty)
{
    for (int id : {11, 36, -1, -100, 1000}) {
        EXPECT_TRUE(textStatusW(id).isEmpty()) << id;
        EXPECT_TRUE(trStatus(id).isEmpty()) << id;
    }
    for (int id = 0; id < kStatusTextCount; ++id)
        EXPECT_EQ(textStatusW(id).isEmpty(), id == 11) << id;
}
