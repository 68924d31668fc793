/*
 * Checks the MP4 settings dialog: its list of frame rates, how typed text becomes a rate, and
 * where the dialog appears. Each test calls UiTestApplication() first, because widgets need a
 * running application object. The last position outlives the dialog object.
 */
#include "ui/dialogs/export/dialog_mp4.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include "ui/main_window_global.h"
#include "ui_application.h"

TEST(DialogMP4, LayoutItemsAndTitle)
{
    UiTestApplication();
    DialogMP4 dialog;
    QComboBox* box = dialog.rateBox();
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, QStringList({"60", "30", "24", "12", "10", "8", "6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(box->currentIndex(), 3);
    EXPECT_EQ(dialog.frameRate(), 12);
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->maxVisibleItems(), 20);
    EXPECT_EQ(dialog.windowTitle(), "MP4 Settings");
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(dialog.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);

    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    dialog.show();
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(DialogMP4, FrameRateFromTypedText)
{
    UiTestApplication();
    DialogMP4 dialog;
    // Text that is not a whole number falls back to 8, so "7.5" gives 8 and not 7. Whole numbers
    // are limited to 1..120: -5 becomes 1 and 500 becomes 120.
    const std::pair<const char*, int> cases[] = {
        {"abc", 8}, {"", 8}, {"0", 1}, {"-5", 1}, {"500", 120}, {"120", 120}, {"24", 24}, {"7.5", 8},
    };
    for (const auto& c : cases) {
        dialog.rateBox()->setCurrentText(c.first);
        EXPECT_EQ(dialog.frameRate(), c.second) << c.first;
    }
    dialog.setFrameRate(30);
    EXPECT_EQ(dialog.rateBox()->currentText(), "30");
    EXPECT_EQ(dialog.frameRate(), 30);
}

TEST(DialogMP4, FirstShownCentredThenWhereItWasLeft)
{
    UiTestApplication();
    // With a main window the centring on the screen checked below would not be certain.
    ASSERT_EQ(mainWindow, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QPoint left;
    {
        DialogMP4 first;
        first.show();
        // Without a main window it centres on the screen.
        EXPECT_LE((first.frameGeometry().center() - screen.center()).manhattanLength(), 2);
        // The offset moves the dialog clearly off centre, so the second one cannot match by being
        // centred again.
        left = first.pos() + QPoint(37, 21);
        first.move(left);
        first.hide();
    }
    DialogMP4 second;
    second.show();
    EXPECT_EQ(second.pos(), left);
}
