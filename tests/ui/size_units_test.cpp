/*
 * Runs the size unit and frame rate helpers on real Qt widgets and compares the results with
 * tables of cases. One test turns typed text into pixels, another turns pixels into text, with cm
 * and inches converted through the dpi. The last one checks the frame rate combo box: its item
 * order, its default and what unknown values do. The tests share no widgets, and each calls
 * UiTestApplication() before it creates one.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "ui/dialogs/export/frame_rate_table.h"
#include "ui/dialogs/newimage/size_units.h"
#include "ui_application.h"

TEST(SizeUnits, EditTextBecomesPixelsInEachUnit)
{
    UiTestApplication();
    struct Case {
        const char* text;
        // before is the value ahead of the call; text that gives no number must leave it as it is.
        int dpi, kind, before;
        int pixels;
        const char* textAfter;
    };
    // Lengths are cut to whole pixels, not rounded: 21.0 cm at 350 dpi is 21.0 / 2.54 * 350 =
    // 2893.7, so 2893.
    const Case cases[] = {
        {"1600", 350, kSizeUnitPixel, 1, 1600, "1600"},
        {"25000", 350, kSizeUnitPixel, 1, 20000, "20000"},  // rewritten in the edit
        {"0", 350, kSizeUnitPixel, 1, 0, "0"},              // no lower bound in pixels
        {"12.5", 350, kSizeUnitPixel, 7, 7, "12.5"},        // no integer: unchanged
        {"21.0", 350, kSizeUnitCm, 1, 2893, "21.0"},
        {"29.7", 600, kSizeUnitCm, 1, 7015, "29.7"},
        {"30000", 350, kSizeUnitCm, 1, 20000, "30000"},     // held, text as typed
        {"0.01", 1, kSizeUnitCm, 5, 1, "0.01"},             // held at 1
        {"4.57", 350, kSizeUnitInch, 1, 1599, "4.57"},
        {"", 350, kSizeUnitInch, 9, 9, ""},
        {"abc", 350, kSizeUnitCm, 9, 9, "abc"},
        {"100", 350, 3, 9, 9, "100"},                       // unknown unit
    };
    QLineEdit edit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit.setText(QString::fromLatin1(c.text));
        int value = c.before;
        pixelsFromEdit(value, c.dpi, c.kind, &edit);
        EXPECT_EQ(value, c.pixels);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.textAfter));
    }
}

TEST(SizeUnits, PixelsShownInUnitAndResolutionText)
{
    UiTestApplication();
    struct Case {
        int pixels, dpi, kind;
        const char* text;
    };
    // Two decimals are cut, not rounded: 1200 / 350 = 3.428 shows 3.42. Trailing zeros are
    // dropped: 4961 / 600 * 2.54 = 21.002 shows 21.
    const Case cases[] = {
        {1600, 350, kSizeUnitCm, "11.61"}, {1600, 350, kSizeUnitPixel, "1600"},
        {1600, 350, kSizeUnitInch, "4.57"}, {1200, 350, kSizeUnitInch, "3.42"},
        {2480, 300, kSizeUnitCm, "20.99"},  {4961, 600, kSizeUnitCm, "21"},
    };
    QLineEdit edit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        edit.setText(QStringLiteral("x"));
        showPixelsInUnit(c.pixels, c.dpi, c.kind, &edit);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.text));
    }
    // 5 is no unit, so the edit keeps the 21 of the last case.
    showPixelsInUnit(100, 350, 5, &edit);
    EXPECT_EQ(edit.text(), QStringLiteral("21"));

    // Numbers are held to 1..2400. Text that is no int gives 1, even when the number is too large
    // for an int.
    const std::pair<const char*, int> dpis[] = {{"350", 350}, {"0", 1},      {"-5", 1},   {"abc", 1},
                                                {"", 1},       {"2401", 2400}, {"72.5", 1}, {"99999999999", 1}};
    for (const auto& [text, dpi] : dpis)
        EXPECT_EQ(resolutionFromText(QString::fromLatin1(text)), dpi) << text;

    QComboBox units;
    fillUnitCombo(&units);
    ASSERT_EQ(units.count(), 3);
    EXPECT_EQ(units.itemText(2), QStringLiteral("inch"));
}

TEST(FrameRateTable, FillsMapsAndSelects)
{
    UiTestApplication();
    QComboBox combo;
    fillFpsCombo(&combo);
    ASSERT_EQ(combo.count(), kFpsTableCount);
    EXPECT_EQ(combo.currentText(), QStringLiteral(" 8 fps (125 ms)"));
    EXPECT_EQ(combo.maxVisibleItems(), 20);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("60 fps (16 ms)"));
    EXPECT_EQ(combo.itemText(11), QStringLiteral(" 1 fps (1000 ms)"));

    // Needs an entry for each of the kFpsTableCount rows, since the loop indexes it by that count.
    const int fps[] = {60, 30, 24, 12, 10, 8, 6, 5, 4, 3, 2, 1};
    for (int i = 0; i < kFpsTableCount; ++i) {
        EXPECT_EQ(fpsOfComboIndex(i), fps[i]);
        EXPECT_TRUE(combo.itemText(i).startsWith(QString::number(fps[i]).rightJustified(2) + " fps"));
    }
    // Both indexes lie just outside the table and fall back to the default of 8 fps.
    EXPECT_EQ(fpsOfComboIndex(-1), 8);
    EXPECT_EQ(fpsOfComboIndex(12), 8);

    combo.setCurrentIndex(2);
    // Neither 15 nor 0 is in the table, so index 2 stays selected.
    selectFpsInCombo(&combo, 15);
    selectFpsInCombo(&combo, 0);
    EXPECT_EQ(combo.currentIndex(), 2);
    selectFpsInCombo(&combo, 1);
    EXPECT_EQ(combo.currentIndex(), 11);
    selectFpsInCombo(&combo, 24);
    EXPECT_EQ(combo.currentText(), QStringLiteral("24 fps (42 ms)"));
}
