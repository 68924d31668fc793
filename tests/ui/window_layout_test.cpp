// The main window as it comes back at the next start: the docks keep the room they had.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QElapsedTimer>

#include <vector>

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
