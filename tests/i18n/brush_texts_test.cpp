#include <gtest/gtest.h>

#include "i18n/brush_texts.h"

TEST(BrushTexts, EnglishNamesAndSuffixes)
{
    const std::pair<int, const char*> message[] = {
        {0, "Pen"},          {1, "Pencil"},       {2, "AirBrush"},       {3, "Eraser"},
        {4, "Watercolor"},   {5, "Blur"},         {6, "Smudge"},         {10, "Pen (Fade In/Out)"},
        {41, " (Soft)"},     {42, " (Canvas)"},   {43, " (Sketchbook)"}, {44, " (Bleeding)"},
        {100, "Marker"},     {106, "Polka Dot"},  {115, "Leaf"},         {116, "Flower"},
        {117, "Particle"},   {118, "Flat Brush"}, {119, "Star"},         {120, "Stalk"},
        {121, "Arrow"},      {122, "Raimon"},
    };
    for (const auto& c : message)
        EXPECT_EQ(trBrushMessage(c.first), QString::fromUtf8(c.second)) << c.first;
    EXPECT_EQ(trBrushEdit(33), QStringLiteral("Edge Pen"));
    EXPECT_EQ(trBrushEdit(48), QStringLiteral("Mix"));
    EXPECT_EQ(trBrushEdit(34), QStringLiteral("Edge Width"));
    for (int id : {-1, 45, 99, 108, 123})
        EXPECT_TRUE(trBrushMessage(id).isEmpty()) << id;
    EXPECT_EQ(trBrushEdit(9), QStringLiteral("Edit Brush"));
    EXPECT_EQ(trBrushEdit(101), QStringLiteral("Revert to Original Settings"));
    for (int id : {-1, 105, 200})
        EXPECT_TRUE(trBrushEdit(id).isEmpty()) << id;
}
