/*
 * Exercises a table of performance counters, first through the fixture's own CPerfCounters and
 * then through the application's shared one. The fixture swaps the clock source for a variable
 * that the tests advance by hand, so elapsed milliseconds can be checked exactly, while the ticks
 * are compared by order or sign unless Count produced them. Further tests sweep the slots to check
 * bounds and group resets, count from several threads at once, and time a scope on the shared
 * counters. That last test puts the enabled flag back when it is done.
 */
#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

#include "canvas/base/perf_counters.h"
#include "core/util/progress.h"

namespace {

int64_t g_perfCountersNow = 0;
int64_t PerfCountersTestClock() { return g_perfCountersNow; }

struct PerfCountersTest : ::testing::Test {
    CPerfCounters counters;
    void SetUp() override
    {
        // A start other than zero lets a duration be told apart from an absolute time, which the
        // unmatched End below relies on.
        g_perfCountersNow = 1000;
        SetClockSourceForTest(PerfCountersTestClock);
    }
    void TearDown() override { SetClockSourceForTest(nullptr); }
};

}  // namespace

TEST_F(PerfCountersTest, MeasuresOnlyWhileEnabled)
{
    EXPECT_FALSE(counters.IsEnabled());
    counters.Begin(5);
    g_perfCountersNow += 40;
    counters.End(5);
    counters.Count(6);
    for (int slot = 0; slot < CPerfCounters::kSlotCount; ++slot) {
        EXPECT_EQ(counters.GetMilliseconds(slot), 0);
        EXPECT_EQ(counters.GetTicks(slot), 0);
    }

    counters.SetEnabled(true);
    counters.Begin(5);
    g_perfCountersNow += 30;
    counters.End(5);
    counters.Begin(5);
    g_perfCountersNow += 12;
    counters.End(5);
    // 30 + 12 = 42: pairs on one slot add up, and the 40 that passed while the counters were
    // disabled stays out.
    EXPECT_EQ(counters.GetMilliseconds(5), 42);
    EXPECT_GT(counters.GetTicks(5), 0);
    counters.Count(30);
    counters.Count(30);
    EXPECT_EQ(counters.GetMilliseconds(30), 2);
    EXPECT_EQ(counters.GetTicks(30), 2);

    // An End with no Begin before it counts from the clocks' start.
    counters.End(7);
    // The clock has reached 1000 + 40 + 30 + 12 = 1082 here, and the whole of it is booked on slot
    // 7.
    EXPECT_EQ(counters.GetMilliseconds(7), g_perfCountersNow);
    EXPECT_LE(counters.GetTicks(7), GetPerformanceCounter());
    EXPECT_GT(counters.GetTicks(7), counters.GetTicks(5));
}

TEST_F(PerfCountersTest, SlotsOutsideTheTableAreIgnored)
{
    counters.SetEnabled(true);
    // 72 is one past the last slot, 71; the two extremes catch index arithmetic that would
    // overflow.
    for (int slot : {-1, 72, INT_MIN, INT_MAX}) {
        counters.Begin(slot);
        counters.End(slot);
        counters.Count(slot);
        EXPECT_EQ(counters.GetMilliseconds(slot), 0);
        EXPECT_EQ(counters.GetTicks(slot), 0);
    }
    // Sweeps the valid slots too, in case an outside index was folded into one of them.
    for (int slot = 0; slot < CPerfCounters::kSlotCount; ++slot)
        EXPECT_EQ(counters.GetTicks(slot), 0) << slot;
}

TEST_F(PerfCountersTest, ResetsClearTheirGroupOnly)
{
    // Both bounds are inclusive. Slots 36, 37 and 50 to 56 belong to no group in the table below,
    // so ResetAll alone clears them.
    struct Case {
        void (CPerfCounters::*reset)();
        int first, last;
    };
    const Case cases[] = {
        {&CPerfCounters::ResetView, 0, 7},          {&CPerfCounters::ResetStrokeTool, 8, 12},
        {&CPerfCounters::ResetBrushEngine, 13, 19}, {&CPerfCounters::ResetDabs, 20, 30},
        {&CPerfCounters::ResetEdgeEffect, 31, 35},  {&CPerfCounters::ResetFile, 38, 40},
        {&CPerfCounters::ResetBucket, 41, 49},      {&CPerfCounters::ResetTransform, 57, 62},
        {&CPerfCounters::ResetLassoPolygon, 63, 65}, {&CPerfCounters::ResetLassoFill, 66, 71},
        {&CPerfCounters::ResetAll, 0, 71},
    };
    counters.SetEnabled(true);
    for (const Case& c : cases) {
        // One count in each slot makes a zero after the reset proof that this reset cleared it.
        for (int slot = 0; slot < CPerfCounters::kSlotCount; ++slot)
            counters.Count(slot);
        (counters.*c.reset)();
        for (int slot = 0; slot < CPerfCounters::kSlotCount; ++slot) {
            const bool cleared = slot >= c.first && slot <= c.last;
            EXPECT_EQ(counters.GetMilliseconds(slot) == 0, cleared) << c.first << " slot " << slot;
            EXPECT_EQ(counters.GetTicks(slot) == 0, cleared) << c.first << " slot " << slot;
        }
        counters.ResetAll();
    }
}

// Begin and End of one slot on many threads share its start: only the figures skew, nothing races.
TEST(PerfCountersThreaded, CountsFromManyThreadsLoseNothing)
{
    CPerfCounters counters;
    counters.SetEnabled(true);
    constexpr int kThreads = 8, kCounts = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&counters] {
            for (int i = 0; i < kCounts; ++i) {
                counters.Count(3);
                counters.Begin(4);
                counters.End(4);
            }
        });
    for (std::thread& t : threads)
        t.join();
    // 8 threads with 20000 counts each must give exactly 160000; a lost update would leave less.
    // Slot 4 gets no check because its figures depend on how the threads interleave.
    EXPECT_EQ(counters.GetMilliseconds(3), kThreads * kCounts);
    EXPECT_EQ(counters.GetTicks(3), int64_t(kThreads) * kCounts);
}

TEST(PerfCounters, ScopeTimesTheApplicationCounters)
{
    CPerfCounters& counters = GetPerfCounters();
    // These counters are shared by the process, so the previous state is kept and put back at the
    // end.
    const bool was = counters.IsEnabled();
    counters.ResetAll();
    { CPerfScope scope(kPerfDecode); }
    EXPECT_EQ(counters.GetTicks(kPerfDecode), 0);
    counters.SetEnabled(true);
    { CPerfScope scope(kPerfDecode); }
    EXPECT_GT(counters.GetTicks(kPerfDecode), 0);
    counters.SetEnabled(was);
    counters.ResetAll();
}
