/*
 * Tests the busy state, the wait cursor and the settings stores. Begin and end calls nest by
 * depth: the hook hears of the outermost pair, and the cursor returns when the level that asked
 * for it ends. Hooks, cursors and providers are set through free functions and outlast a test, so
 * each test removes its own.
 */
#include <gtest/gtest.h>

#include "canvas/base/app_services.h"

namespace {

// The hook is a plain function, so what it saw is kept in globals.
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
    // The addresses of these two integers serve as cursor handles that are easy to tell apart.
    int saved = 0, wait = 0;
    SetCursorHandle(&saved);
    SetWaitCursor(&wait);
    SetBusyHook(RecordBusy);
    g_hookCalls = 0;

    BeginBusyCursor(true);
    BeginBusyCursor(true);
    EXPECT_EQ(GetBusyDepth(), 2);
    // SetCursorHandle returns the previous handle, so passing the wait cursor again reads the
    // current one without changing it.
    EXPECT_EQ(SetCursorHandle(&wait), &wait);  // the wait cursor is shown
    EndBusyCursor();
    EXPECT_TRUE(g_lastBusy);
    EndBusyCursor();
    EndBusyCursor();  // one end too many is ignored
    EXPECT_EQ(GetBusyDepth(), 0);
    // One call for depth 0 to 1 and one for 1 to 0; the nested level and the surplus end add none.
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
    // The settings object is shared, so the values go back to their neutral state for later tests.
    s.SetInt(kSettingLayerFolderType, 0);
    s.SetBool(kSettingUndoLayerVisible, false);
}

namespace {
int g_shown = 0;
int g_restored = 0;
}  // namespace

TEST(AppServices, WaitCursorShowsFromTheLevelThatAskedForItThroughAProviderPair)
{
    TWaitCursorProvider provider;
    provider.show = [] { ++g_shown; };
    provider.restore = [] { ++g_restored; };
    SetWaitCursorProvider(provider);
    g_shown = g_restored = 0;

    BeginBusyCursor(false);  // busy without the cursor
    EXPECT_EQ(g_shown, 0);
    BeginBusyCursor(true);   // a nested level asks for it
    BeginBusyCursor(true);
    // Depth 2 showed the cursor, and depth 3 asks again without showing it twice.
    EXPECT_EQ(g_shown, 1);
    EndBusyCursor();
    EXPECT_EQ(g_restored, 0);
    EndBusyCursor();         // the level that showed it ends
    EXPECT_EQ(g_restored, 1);
    EndBusyCursor();
    EXPECT_EQ(GetBusyDepth(), 0);
    EXPECT_EQ(g_shown, 1);
    EXPECT_EQ(GetBusyProgressCallback(), nullptr);

    EXPECT_EQ(SetWaitCursor(), nullptr);  // the provider keeps its own stack
    EXPECT_EQ(g_shown, 2);
    SetWaitCursorProvider(TWaitCursorProvider());
}

TEST(AppServices, MemoryStoreReadsOnlyWhatParses)
{
    CMemorySettings s;
    // Text must parse as a whole: 12x is not read as 12, and the caller's fallback is returned.
    s.SetText("a/int", "12x");
    s.SetText("a/bool", "yes");
    s.SetText("a/double", "inf");
    s.SetText("a/uint", "-1");
    EXPECT_TRUE(s.Contains("a/int"));
    EXPECT_EQ(s.GetInt("a/int", 5), 5);
    EXPECT_TRUE(s.GetBool("a/bool", true));
    // Asking with both fallbacks proves that the result comes from the fallback and not from the
    // text.
    EXPECT_FALSE(s.GetBool("a/bool", false));
    EXPECT_EQ(s.GetDouble("a/double", 2.5), 2.5);
    EXPECT_EQ(s.GetUInt("a/uint", 7u), 7u);
    s.SetDouble("a/double", 0.1);
    EXPECT_EQ(s.GetText("a/double"), "0.1");
    EXPECT_EQ(s.GetDouble("a/double", 0), 0.1);
    // This value is above the signed 32-bit range, so it must survive the trip through text as
    // unsigned.
    s.SetUInt("a/uint", 0xff00ff00u);
    EXPECT_EQ(s.GetUInt("a/uint", 0), 0xff00ff00u);
    s.SetText("a/int", "+42");
    EXPECT_EQ(s.GetInt("a/int", 0), 42);
}
