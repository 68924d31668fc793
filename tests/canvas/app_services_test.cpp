#include <gtest/gtest.h>

#include "canvas/base/app_services.h"

namespace {

int g_hookCalls = 0;
bool g_lastBusy = false;
void RecordBusy(bool busy)
{
    ++g_hookCalls;
    g_lastBusy = busy;
}

}  // namespace

TEST(AppServices, BusyStateNestsAndRestoresTheCursor)
{
    int saved = 0, wait = 0;
    SetCursorHandle(&saved);
    SetWaitCursor(&wait);
    SetBusyHook(RecordBusy);
    g_hookCalls = 0;

    BeginBusyCursor(true);
    BeginBusyCursor(true);
    EXPECT_EQ(GetBusyDepth(), 2);
    EXPECT_EQ(SetCursorHandle(&wait), &wait);  // the wait cursor is shown
    EndBusyCursor();
    EXPECT_TRUE(g_lastBusy);
    EndBusyCursor();
    EndBusyCursor();  // one end too many is ignored
    EXPECT_EQ(GetBusyDepth(), 0);
    EXPECT_EQ(g_hookCalls, 2);
    EXPECT_FALSE(g_lastBusy);
    EXPECT_EQ(SetCursorHandle(nullptr), &saved);

    SetBusyHook(nullptr);
    SetWaitCursor(nullptr);
}

TEST(AppServices, SettingsFallBackAndRemember)
{
    CAppSettings& s = AppSettings();
    EXPECT_EQ(s.GetInt("test/missing", 7), 7);
    s.SetInt(kSettingLayerFolderType, 1);
    s.SetBool(kSettingUndoLayerVisible, true);
    EXPECT_EQ(s.GetInt(kSettingLayerFolderType, 0), 1);
    EXPECT_TRUE(s.GetBool(kSettingUndoLayerVisible, false));
    s.SetInt(kSettingLayerFolderType, 0);
    s.SetBool(kSettingUndoLayerVisible, false);
}
