// The main window as it comes back at the next start: the docks keep the room they had.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QStyleOptionButton>

#include <string>
#include <vector>

#include "i18n/language_manager.h"
#include "ui/main_window.h"
#include "ui/window_state_manager.h"
#include "ui_application.h"

namespace {

void RunEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Until the restore has settled and the panels' visibility followed (3 s at most, a guard only).
void SettleDocks(MainWindow& window)
{
    QElapsedTimer clock;
    clock.start();
    while (window.panel(0)->trackingSuspended && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(window.panel(0)->trackingSuspended);
    RunEventsFor(50);
}

std::vector<QRect> DockRects(const MainWindow& window)
{
    std::vector<QRect> rects;
    for (int i = 0; i < MainWindow::kPanelCount; ++i)
        rects.push_back(window.dock(i)->isVisible() ? window.dock(i)->geometry() : QRect());
    return rects;
}

// Where a shown label or check box of the docks has less room than its text measures in its own font: one
// line per widget, empty when every text fits.
std::string CutTexts(const MainWindow& window)
{
    std::string cut;
    for (int i = 0; i < MainWindow::kPanelCount; ++i) {
        QDockWidget* dock = window.dock(i);
        if (!dock->isVisible())
            continue;
        for (const QLabel* label : dock->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty() || label->wordWrap() ||
                label->textFormat() == Qt::RichText)
                continue;
            const int need = label->fontMetrics().horizontalAdvance(label->text());
            const int room = label->contentsRect().width() - 2 * label->margin() - 2 * std::max(0, label->indent());
            if (room < need)
                cut += "label \"" + label->text().toStdString() + "\": " + std::to_string(room) + " < " +
                       std::to_string(need) + "\n";
        }
        for (const QCheckBox* box : dock->findChildren<QCheckBox*>()) {
            if (!box->isVisible() || box->text().isEmpty())
                continue;
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            const int need = box->fontMetrics().horizontalAdvance(box->text());
            if (contents.width() < need)
                cut += "check box \"" + box->text().toStdString() + "\": " + std::to_string(contents.width()) +
                       " < " + std::to_string(need) + "\n";
        }
    }
    return cut;
}

}  // namespace

TEST(WindowLayout, TheSavedFrameSizeIsReadFromTheGeometryBytes)
{
    UiTestApplication();
    QWidget normal;
    normal.resize(320, 240);
    QWidget maximized;
    maximized.resize(330, 250);
    maximized.setWindowState(Qt::WindowMaximized);
    for (QWidget* w : {&normal, &maximized})
        EXPECT_EQ(WindowStateManager::savedFrameSize(w->saveGeometry()), w->frameGeometry().size());
    const QByteArray bytes = normal.saveGeometry();
    for (const QByteArray& bad : {QByteArray(), bytes.left(20), QByteArray("not a geometry at all, none")})
        EXPECT_FALSE(WindowStateManager::savedFrameSize(bad).isValid()) << bad.toHex().toStdString();
}

// The window system shows the window first at another size and gives it its own only later, as window
// managers do with a maximized window: the docks come back with the heights they were left with, not
// squeezed into the first size and stretched after.
TEST(WindowLayout, RestoredDocksKeepTheirRoomWhenTheWindowsSizeComesLate)
{
    TestDataHome home;
    const QSize leftSize(1400, 960);
    std::vector<QRect> left;
    {
        MainWindow window;
        window.show();
        SettleDocks(window);
        window.showNormal();
        window.resize(leftSize);
        RunEventsFor(100);
        ASSERT_EQ(window.size(), leftSize);
        left = DockRects(window);
        ASSERT_TRUE(window.close());
    }
    MainWindow window;
    ASSERT_EQ(window.size(), leftSize);
    window.resize(1000, 700);
    window.show();
    // The first size holds for a while before the window manager's own comes.
    RunEventsFor(WindowStateManager::kSettleMs * 3);
    window.resize(leftSize);
    SettleDocks(window);
    const std::vector<QRect> restored = DockRects(window);
    for (int i = 0; i < MainWindow::kPanelCount; ++i) {
        EXPECT_EQ(restored[size_t(i)].isNull(), left[size_t(i)].isNull()) << i;
        EXPECT_NEAR(restored[size_t(i)].top(), left[size_t(i)].top(), 2) << i;
        EXPECT_NEAR(restored[size_t(i)].height(), left[size_t(i)].height(), 2) << i;
    }
    window.close();
}

// In every language of the tables, the panels' labels and check boxes get the room their texts need in the
// font they are drawn with (the layouts used to squeeze them to ten pixels: "Alpha schütz", "Sperr").
TEST(WindowLayout, PanelTextsFitInEveryLanguage)
{
    // Language.ini's index: 1 English, then each language id + 1.
    for (int index = 1; index <= LanguageManager::kLanguageCount; ++index) {
        TestDataHome home;
        QDir().mkpath(home.DataFolder());
        {
            QSettings language(home.DataFolder() + QStringLiteral("Language.ini"), QSettings::IniFormat);
            language.setValue(QStringLiteral("language/index"), index);
        }
        MainWindow window;
        window.show();
        SettleDocks(window);
        EXPECT_EQ(CutTexts(window), "") << "language index " << index;
        window.close();
    }
    LanguageManager::setLanguage(LanguageManager::kEnglish);
    LanguageManager::setTranslationEnabled(false);
}
