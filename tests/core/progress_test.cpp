/*
 * Progress reports are sent to a recording callback, and the tests check which ones arrive, with
 * what percentage, and what answer comes back. A fixture installs a clock that moves only when a
 * test advances g_fakeNow, so the 100 ms throttle can be tested to the millisecond. Record appends
 * each delivered report to g_seen and returns g_answer, which lets a test tell a delivered report
 * from a dropped one. The last tests leave the fixture: one runs on the real clock, the others
 * swap the key state and cursor providers in and out.
 */
#include "core/util/progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <thread>
#include <vector>

namespace {

std::atomic<int64_t> g_fakeNow{0};
std::atomic<int> g_clockReads{0};

int64_t FakeClock()
{
    // Counting the reads lets a test show that a report with a null callback never gets as far as
    // the clock.
    g_clockReads.fetch_add(1);
    return g_fakeNow.load();
}

std::vector<TProgressInfo> g_seen;
bool g_answer = true;

bool Record(TProgressInfo* info)
{
    g_seen.push_back(*info);
    return g_answer;
}

// Runs against a hand-driven clock; every test starts far past any earlier report.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClockSourceForTest(FakeClock);
        // The time is advanced, not reset: the throttle's memory of the last delivery outlives a
        // test, and a clock set back to 0 would lie before it.
        g_fakeNow += 1000000;
        g_clockReads = 0;
        g_seen.clear();
        g_answer = true;
        ClearProgressStage();
    }
    void TearDown() override
    {
        ClearProgressStage();
        SetClockSourceForTest(nullptr);
    }
    // Moves the clock on far enough that the next report is delivered.
    static void Pass() { g_fakeNow += 100; }
};

TEST_F(ProgressTest, NullCallbackDoesNothing)
{
    SetProgressStage(1, 4);
    EXPECT_TRUE(ReportProgressPercent(nullptr, 50.0));
    EXPECT_TRUE(ReportProgressCount(nullptr, 3, 10));
    EXPECT_TRUE(ReportProgressStep(nullptr, 1, 2));
    EXPECT_TRUE(ReportProgressRange(nullptr, 5, 0, 10));
    EXPECT_EQ(g_clockReads.load(), 0);

    // Null reports do not move the throttle either.
    EXPECT_TRUE(ReportProgressPercent(Record, 10.0));
    EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(ProgressTest, ThrottleIsSharedAndDropsReportsWithin100Ms)
{
    g_answer = false;  // a dropped report still answers true
    // Record answers false here, so a true from the calls below can only mean that the report was
    // dropped.
    ASSERT_FALSE(ReportProgressPercent(Record, 10.0));
    g_fakeNow += 50;
    EXPECT_TRUE(ReportProgressPercent(Record, 20.0));
    g_fakeNow += 49;
    EXPECT_TRUE(ReportProgressCount(Record, 1, 2));  // 99 ms after the delivered one
    EXPECT_EQ(g_seen.size(), 1u);

    g_fakeNow += 1;  // 100 ms: delivered, and the clock of the throttle restarts here
    EXPECT_FALSE(ReportProgressCount(Record, 2, 5));
    g_fakeNow += 99;
    EXPECT_TRUE(ReportProgressStep(Record, 1, 2));
    EXPECT_TRUE(ReportProgressRange(Record, 1, 0, 2));
    ASSERT_EQ(g_seen.size(), 2u);
    // Kind 1 is a count report: it carries value and maximum and leaves percent at 0. Percentages,
    // steps and ranges arrive as kind 0.
    EXPECT_EQ(g_seen[1].kind, 1);
    EXPECT_EQ(g_seen[1].value, 2);
    EXPECT_EQ(g_seen[1].maximum, 5);
    EXPECT_EQ(g_seen[1].percent, 0.0);

    // 100 % has no exception.
    g_fakeNow += 100;
    EXPECT_FALSE(ReportProgressPercent(Record, 50.0));
    EXPECT_TRUE(ReportProgressPercent(Record, 100.0));
    EXPECT_EQ(g_seen.size(), 3u);
}

TEST_F(ProgressTest, ReturnsTheCallbacksAnswer)
{
    for (bool answer : {false, true, false}) {
        g_answer = answer;
        // Without this step the second and third reports would be dropped and answer true whatever
        // g_answer holds.
        Pass();
        EXPECT_EQ(ReportProgressPercent(Record, 5.0), answer);
    }
    EXPECT_EQ(g_seen.size(), 3u);
}

TEST_F(ProgressTest, PercentagesOfStepsAndRanges)
{
    struct Case {
        const char* what;
        std::function<bool()> report;
        double percent;
    };
    // A step total of 0 and an empty range give 0 instead of dividing by zero, and values outside
    // a range are clamped, so 30 in 10..20 gives 100. The width of INT_MIN..INT_MAX is 4294967295,
    // which a 32-bit int cannot hold, so the last case needs wider arithmetic.
    const Case cases[] = {
        {"percent", [] { return ReportProgressPercent(Record, 42.5); }, 42.5},
        {"step 3 of 0", [] { return ReportProgressStep(Record, 3, 0); }, 0.0},
        {"step 1 of 4", [] { return ReportProgressStep(Record, 1, 4); }, 25.0},
        {"step 2 of 3", [] { return ReportProgressStep(Record, 2, 3); }, 200.0 / 3.0},
        {"empty range", [] { return ReportProgressRange(Record, 15, 10, 10); }, 0.0},
        {"above range", [] { return ReportProgressRange(Record, 30, 10, 20); }, 100.0},
        {"below range", [] { return ReportProgressRange(Record, -5, 10, 20); }, 0.0},
        {"inside range", [] { return ReportProgressRange(Record, 15, 10, 20); }, 50.0},
        {"negative range", [] { return ReportProgressRange(Record, -75, -100, 0); }, 25.0},
        {"whole int range", [] { return ReportProgressRange(Record, 0, INT_MIN, INT_MAX); },
         100.0 * 2147483648.0 / 4294967295.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pass();
        g_seen.clear();
        EXPECT_TRUE(c.report());
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].kind, 0);
        EXPECT_NEAR(g_seen[0].percent, c.percent, 1e-9);
    }
}

TEST_F(ProgressTest, StageRangeMapsPercentages)
{
    struct Case {
        int32_t index, count;
        double in, out;
    };
    // Each stage owns a slice 100 / count wide. Stage 1 of 4 starts at 25, and 50 % of its width
    // of 25 adds 12.5, which makes 37.5.
    const Case cases[] = {
        {1, 4, 50.0, 37.5},
        {0, 3, 0.0, 0.0},
        {1, 3, 0.0, 33.0},                  // the slice starts at the truncated 100 / 3
        {2, 3, 100.0, 66.0 + 100.0 / 3.0},  // and the last one ends at 99.33
        {0, 0, 50.0, 50.0},                 // no stages
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "/" << c.count << " at " << c.in);
        SetProgressStage(c.index, c.count);
        Pass();
        g_seen.clear();
        ReportProgressPercent(Record, c.in);
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_NEAR(g_seen[0].percent, c.out, 1e-9);
    }

    // Steps go through the mapping; counts do not; clearing ends it.
    SetProgressStage(1, 2);
    // Step 1 of 2 is 50 %, and stage 1 of 2 maps that to 50 + 25 = 75.
    Pass();
    ReportProgressStep(Record, 1, 2);
    Pass();
    ReportProgressCount(Record, 7, 9);
    ClearProgressStage();
    Pass();
    ReportProgressPercent(Record, 20.0);
    // g_seen still holds the report from the last pass of the loop, so the three new ones are at
    // indices 1 to 3.
    ASSERT_EQ(g_seen.size(), 4u);
    EXPECT_NEAR(g_seen[1].percent, 75.0, 1e-9);
    EXPECT_EQ(g_seen[2].kind, 1);
    EXPECT_EQ(g_seen[2].value, 7);
    EXPECT_NEAR(g_seen[3].percent, 20.0, 1e-9);
}

TEST(ProgressClock, RealClockAdvancesAndDrivesTheThrottle)
{
    SetClockSourceForTest(nullptr);
    const int64_t t0 = GetElapsedMs();
    const int64_t p0 = GetPerformanceCounter();
    EXPECT_GE(t0, 0);
    EXPECT_NE(p0, 0);

    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    // This test does not use the fixture, so it has to reset the globals behind Record itself.
    g_seen.clear();
    g_answer = true;
    ReportProgressPercent(Record, 1.0);
    EXPECT_EQ(g_seen.size(), 1u);
    EXPECT_GE(GetElapsedMs() - t0, 110);
    // The bound takes the counter to run in nanoseconds, so 110 ms must show as at least
    // 110,000,000.
    EXPECT_GE(GetPerformanceCounter() - p0, 110 * 1000000LL);

    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    ReportProgressPercent(Record, 2.0);
    EXPECT_EQ(g_seen.size(), 2u);
}

std::vector<int32_t> g_keysAsked;

bool ShiftOnly(int32_t key)
{
    g_keysAsked.push_back(key);
    return key == kKeyShift;
}

TEST(PlatformHooks, KeyStateComesFromTheProvider)
{
    g_keysAsked.clear();
    EXPECT_FALSE(IsKeyDown(kKeyShift));
    SetKeyStateProvider(ShiftOnly);
    EXPECT_TRUE(IsKeyDown(kKeyShift));
    EXPECT_FALSE(IsKeyDown(kKeySpace));
    SetKeyStateProvider(nullptr);
    EXPECT_FALSE(IsKeyDown(kKeyShift));
    // Only the two calls made while ShiftOnly was installed reached it; with no provider IsKeyDown
    // answers false without asking anyone.
    EXPECT_EQ(g_keysAsked, (std::vector<int32_t>{kKeyShift, kKeySpace}));
}

int g_cursorA, g_cursorB, g_cursorShown;
std::vector<TCursorHandle> g_cursorsSet;

TCursorHandle FakeSetCursor(TCursorHandle cursor)
{
    g_cursorsSet.push_back(cursor);
    // No test passes this handle in, so seeing it returned proves that the answer came from the
    // provider.
    return &g_cursorShown;
}

TEST(PlatformHooks, CursorHandles)
{
    // Without a provider the previous handle is the one stored by the last call.
    g_cursorsSet.clear();
    // Brings the stored handle to a known value; what this call returns depends on earlier calls
    // and is not checked.
    SetCursorHandle(nullptr);
    EXPECT_EQ(SetCursorHandle(&g_cursorA), nullptr);
    EXPECT_EQ(SetCursorHandle(&g_cursorB), &g_cursorA);

    SetCursorProvider(FakeSetCursor);
    EXPECT_EQ(SetCursorHandle(&g_cursorA), &g_cursorShown);
    SetCursorProvider(nullptr);
    EXPECT_EQ(g_cursorsSet, (std::vector<TCursorHandle>{&g_cursorA}));
    // g_cursorA was passed while the provider was installed. Getting it back here, and not
    // g_cursorB, shows that the handle is stored even when a provider does the work.
    EXPECT_EQ(SetCursorHandle(nullptr), &g_cursorA);
}

}  // namespace
