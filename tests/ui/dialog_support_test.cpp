/*
 * Checks the helpers that dialogs share: the preview debounce, the text forwarder, the remembered
 * window place and the wait cursor scope. Time comes from a settable clock, so the debounce is
 * tested without sleeping. Hooks installed for the whole process are put back before the test
 * ends.
 */
#include <gtest/gtest.h>

#include <QDialog>

#include "core/util/progress.h"
#include "tests/ui/ui_application.h"
#include "ui/dialogs/dialog_support.h"

namespace {

// Time as the debounce sees it; tests set it directly and it does not advance by itself.
int64_t g_supportClock = 0;
int64_t SupportTestClock() { return g_supportClock; }

QString SupportTable(int id) { return QString::number(id); }

// Restores the normal clock even when an assertion leaves the test early.
struct SupportClockGuard {
    SupportClockGuard() { SetClockSourceForTest(SupportTestClock); }
    ~SupportClockGuard() { SetClockSourceForTest(nullptr); }
};

}  // namespace

TEST(DialogSupport, DebounceFiresOnceAfterTheQuietTime)
{
    SupportClockGuard guard;
    CPreviewDebounce debounce(50);
    g_supportClock = 1000;
    EXPECT_FALSE(debounce.takeDue());  // nothing changed yet
    debounce.changed();
    struct Case {
        int64_t at;
        bool due;
    };
    // At the quiet time exactly the value has not rested long enough; a later change restarts the rest.
    const Case cases[] = {{1020, false}, {1050, false}, {1051, true}, {1200, false}};
    for (const Case& c : cases) {
        g_supportClock = c.at;
        EXPECT_EQ(debounce.takeDue(), c.due) << c.at;
    }
    // The clock still stands at 1200 here. The change at 1240 restarts the rest: 1280 is 80 after
    // the first change but only 40 after the second, so nothing is due until 1291, which is 51
    // after it.
    debounce.changed();
    g_supportClock = 1240;
    debounce.changed();
    g_supportClock = 1280;
    EXPECT_FALSE(debounce.takeDue());
    g_supportClock = 1291;
    EXPECT_TRUE(debounce.takeDue());
    debounce.changed();
    debounce.clear();
    g_supportClock = 5000;
    EXPECT_FALSE(debounce.takeDue());
}

TEST(DialogSupport, ForwarderAddsTheBase)
{
    constexpr CTextForwarder text(SupportTable, 1700);
    EXPECT_EQ(text(3), QStringLiteral("1703"));
    EXPECT_EQ(text.base(), 1700);
}

TEST(DialogSupport, PlaceIsRememberedWithSizeOnlyWhenAsked)
{
    UiTestApplication();
    TDialogPlace place;
    QDialog first;
    first.resize(300, 200);
    first.move(40, 60);
    rememberPlace(&first, place, false);
    EXPECT_TRUE(place.known);
    EXPECT_FALSE(place.size.isValid());
    rememberPlace(&first, place, true);
    EXPECT_EQ(place.size, QSize(300, 200));

    QDialog second;
    second.resize(100, 100);
    restorePlace(&second, place, false);
    EXPECT_EQ(second.pos(), QPoint(40, 60));
    EXPECT_EQ(second.size(), QSize(100, 100));
    restorePlace(&second, place, true);
    EXPECT_EQ(second.size(), QSize(300, 200));
}

TEST(DialogSupport, WaitCursorScopeCountsAndRestores)
{
    int shows = 0;
    int restores = 0;
    // The two hooks are lambdas without captures, so they reach the local counters through static
    // pointers.
    static int* s_shows;
    static int* s_restores;
    s_shows = &shows;
    s_restores = &restores;
    TWaitCursorProvider provider;
    provider.show = [] { ++*s_shows; };
    provider.restore = [] { ++*s_restores; };
    SetWaitCursorProvider(provider);
    // The count runs on across scopes, so only its difference is compared.
    const int before = GetWaitCursorCallCount();
    {
        CWaitCursorScope scope;
        EXPECT_EQ(shows, 1);
        EXPECT_EQ(restores, 0);
    }
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(GetWaitCursorCallCount(), before + 1);
    // Puts a default provider back before the counters go out of scope.
    SetWaitCursorProvider(TWaitCursorProvider());
}
