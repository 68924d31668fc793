#include <gtest/gtest.h>

#include "i18n/common_texts.h"

TEST(CommonTexts, EditorTextsAndGaps)
{
    const std::pair<int, const char*> cases[] = {
        {2000, "Brush Script Editor"},
        {2003, "Save as\xE3\x80\x80(Executable script only)"},
        {2006, "Select File"},
        {2010, "Sample 1 (Simple main)"},
        {2013, "Sample 4 (Pen)"},
        {2020, "Are you sure to import script?"},
        {2022, "Width"},
        {2023, "Brush Script (*.bs)"},
        {2024, "Save Brush Script File"},
        {2025, "Sample 5 (Debug Output)"},
        {2027, "Sample 7 (Interval)"},
        // No text: the gaps inside the range and anything outside it.
        {2007, ""}, {2009, ""}, {2014, ""}, {2021, ""}, {1999, ""}, {2028, ""}, {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trCommon(c.first), QString::fromUtf8(c.second)) << c.first;
    // The save button's text holds one ideographic space, not an ASCII one.
    EXPECT_EQ(trCommon(2003).count(QChar(0x3000)), 1);
}

TEST(CommonTexts, AnimationExportTexts)
{
    const char* const texts[] = {"APNG Settings", "Make the background transparent", "Animated GIF Settings",
                                 "Infinite Loop", "Loop Count",    "MP4 Settings"};
    for (int id = 0; id < 6; ++id) {
        EXPECT_EQ(trAnimationExport(id), QString::fromLatin1(texts[id])) << id;
        EXPECT_EQ(trCommon(2700 + id), trAnimationExport(id)) << id;
    }
    EXPECT_EQ(trCommon(2699), "");
    EXPECT_EQ(trCommon(2706), "");
    EXPECT_EQ(trAnimationExport(6), "");
}

TEST(CommonTexts, OtherBlocks)
{
    const std::pair<int, const char*> cases[] = {
        {0, "Are you sure you want to initialize the brush?"},
        {1, "Are you sure you want to initialize the gradients?"},
        {15, "33 days"},
        {20, "Posting image to TamrelGET..."},
        {40, "Post a Workspace Image"},
        {2100, "Brush"},
        {2110, "Brush Edit Dialog..."},
        {2200, "(Global)"},
        {2800, "Brush Store"},
        {3201, "Once selected, it can be set again from the File menu"},
        {3502, "OS Standard Clipboard"},
        {2, ""}, {18, ""}, {2099, ""}, {3503, ""}, {100000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trCommon(c.first), QString::fromUtf8(c.second)) << c.first;
}
