/*
 * Checks that the shared network manager lives and dies with a main window. A window registers
 * itself as the network host when built, initNetwork makes the manager as its child, and the
 * window's end clears both so that a later window can start again.
 */
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "app/web_request.h"
#include "canvas/base/style_colors.h"
#include "ui/dialogs/developer/dialog_debug.h"
#include "ui/main_window.h"
#include "ui_application.h"

namespace {

struct NetFreshHome : TestDataHome {
    NetFreshHome()
    {
    }
    ~NetFreshHome() { qputenv("XDG_DATA_HOME", previous); }
};

}  // namespace

TEST(MainWindowNetwork, TheManagerIsMadeOnceByTheNewestWindowAndGoesWithIt)
{
    NetFreshHome home;
    {
        // The inner scope destroys this window while the data folder still exists, so the checks
        // after it see the cleared state.
        MainWindow window;
        EXPECT_EQ(NetHost().owner, &window);
        EXPECT_TRUE(bool(NetHost().brushDownload));
        window.showDebugLog();
        window.initNetwork();
        QNetworkAccessManager* manager = Http::Manager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->parent(), &window);
        // A repeated call keeps the same manager, and the log still holds one Http::Init line.
        window.initNetwork();
        EXPECT_EQ(Http::Manager(), manager);
        EXPECT_EQ(window.debugLog()->logText().count(QStringLiteral(" ms [Http::Init]")), 1);
        EXPECT_EQ(window.isDarkStyle(), IsDarkStyle());
    }
    EXPECT_EQ(Http::Manager(), nullptr);
    EXPECT_EQ(NetHost().owner, nullptr);
    EXPECT_FALSE(bool(NetHost().brushDownload));
    MainWindow second;
    second.initNetwork();
    ASSERT_NE(Http::Manager(), nullptr);
    EXPECT_EQ(Http::Manager()->parent(), &second);
}
