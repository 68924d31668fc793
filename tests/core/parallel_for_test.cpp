/*
 * Checks that CParallelRunner and RunTasksClaimed run each task of a list once, in batches, and
 * that they report progress, stop and resume as expected. A test builds a list of task pointers,
 * runs it, and afterwards reads what the task function logged through the TParallelFuncParam it
 * was given. Start and end numbers from one global counter show which tasks overlapped. The
 * fixture installs a stepping clock and a fixed thread count and puts the defaults back, since
 * these settings are global. The last tests cover nested runs, the thread benchmark and several
 * callers at once.
 */
#include "core/util/parallel_for.h"

#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// A clock that moves on 1 s per reading: every report is delivered and every time limit is crossed.
std::atomic<int64_t> g_now{0};

int64_t SteppingClock()
{
    // The atomic += returns the new value, so two threads reading at once still get different
    // times.
    return g_now += 1000;
}

// Gives starts and ends one common order across threads. It is never reset, because the tests
// compare numbers with each other and not with fixed values.
std::atomic<int> g_sequence{0};

// What one task saw when it ran; -1 and runs 0 mean it never did. The fields are plain, so the
// tests read them after the run has returned.
struct TLoggedTask {
    int runs = 0;
    int32_t slot = -1, threadCount = -1, taskId = -1;
    int startSeq = -1, endSeq = -1;
    std::thread::id thread;
};

void LoggedTask(void* param)
{
    int32_t slot, threadCount, taskId;
    // Get fills in the three numbers and returns the pointer from the task list, here the log
    // itself.
    auto* log = static_cast<TLoggedTask*>(
        static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threadCount, taskId));
    log->startSeq = g_sequence++;
    ++log->runs;
    log->slot = slot;
    log->threadCount = threadCount;
    log->taskId = taskId;
    log->thread = std::this_thread::get_id();
    // Long enough that a batch started early would overlap this one.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    log->endSeq = g_sequence++;
}

// Filled without a lock, which relies on progress being reported on the calling thread;
// FiveTasksInBatchesOfTwo checks that.
std::vector<double> g_reports;
std::vector<std::thread::id> g_reportThreads;
int g_stopAtCall = 0;  // 1-based call that answers false; 0 = never

bool RecordProgress(TProgressInfo* info)
{
    g_reports.push_back(info->percent);
    g_reportThreads.push_back(std::this_thread::get_id());
    // The report is stored first, so the size is the 1-based number of this call. It is at least 1
    // and so never matches a g_stopAtCall of 0.
    return static_cast<int>(g_reports.size()) != g_stopAtCall;
}

class ParallelForTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetClockSourceForTest(SteppingClock);
        SetMultiThreadEnabled(true);
        // A fixed count keeps the expected batch widths the same on every machine.
        SetThreadCountOverride(4);
        g_reports.clear();
        g_reportThreads.clear();
        g_stopAtCall = 0;
    }
    void TearDown() override
    {
        // 0 returns to the automatic count and nullptr to the normal clock, so later tests do not
        // inherit these settings.
        SetThreadCountOverride(0);
        SetMultiThreadEnabled(true);
        SetClockSourceForTest(nullptr);
    }

    void MakeTasks(int n)
    {
        // The logs get their final size before their addresses are taken; growing the vector later
        // would leave the list with dangling pointers.
        logs.assign(n, TLoggedTask());
        list.clear();
        for (TLoggedTask& log : logs)
            list.push_back(&log);
    }

    // Every task ran once with the threaded parameters of batches of t, and no task started before
    // the whole previous batch had finished.
    void ExpectBatches(int t)
    {
        const int n = static_cast<int>(logs.size());
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << "task " << i);
            const TLoggedTask& log = logs[i];
            EXPECT_EQ(log.runs, 1);
            EXPECT_EQ(log.slot, i % t);
            EXPECT_EQ(log.threadCount, t);
            EXPECT_EQ(log.taskId, 1000000 + i);
            // With t = 2, task 4 is in batch 2 and is compared with tasks 2 and 3. For batch 0, j
            // starts at -t and the loop does not run.
            const int batch = i / t;
            for (int j = (batch - 1) * t; j >= 0 && j < batch * t; ++j)
                EXPECT_GT(log.startSeq, logs[j].endSeq) << "started before task " << j << " ended";
        }
    }

    std::vector<double> StepPercents(int from, int to, int count)
    {
        // The reports are compared with ==, so the order of the division and the multiplication
        // matters: another order could round differently.
        std::vector<double> percents;
        for (int i = from; i < to; ++i)
            percents.push_back(double(i) / double(count) * 100.0);
        return percents;
    }

    std::vector<TLoggedTask> logs;
    std::vector<void*> list;
};

TEST_F(ParallelForTest, FiveTasksInBatchesOfTwo)
{
    MakeTasks(5);
    CParallelRunner runner(LoggedTask, RecordProgress);
    runner.maxThreads = 2;
    runner.Run(list);

    ExpectBatches(2);
    EXPECT_EQ(g_reports, StepPercents(0, 3, 3));  // 0, 33.33, 66.67: never 100
    for (std::thread::id id : g_reportThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
    // State 2 means finished, 1 stopped by progress, and 0 that work is left or there was none.
    // batchIndex counts finished batches: 2 + 2 + 1 tasks make 3.
    EXPECT_EQ(runner.state, 2);
    EXPECT_EQ(runner.batchIndex, 3);
}

TEST_F(ParallelForTest, BatchWidths)
{
    SetThreadCountOverride(16);
    struct Case {
        int n, maxThreads, width;
    };
    // maxThreads narrows the batch when it is positive and below the thread count; 0, -2 and 100
    // leave it at 16. The width does not shrink with the list: 2 tasks still see a thread count of
    // 16. A width of 1 keeps the threaded task ids, so it is not the serial path.
    const Case cases[] = {
        {2, 0, 16}, {16, 0, 16}, {17, 0, 16}, {40, 100, 16}, {33, 3, 3}, {7, 1, 1}, {9, -2, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " tasks, maxThreads " << c.maxThreads);
        MakeTasks(c.n);
        g_reports.clear();
        CParallelRunner runner(LoggedTask, RecordProgress);
        runner.maxThreads = c.maxThreads;
        runner.Run(list);
        ExpectBatches(c.width);
        const int batches = (c.n + c.width - 1) / c.width;
        EXPECT_EQ(g_reports, StepPercents(0, batches, batches));
        EXPECT_EQ(runner.state, 2);
    }
}

TEST_F(ParallelForTest, SerialPathWhenSwitchedOff)
{
    SetMultiThreadEnabled(false);
    MakeTasks(3);
    CParallelRunner runner(LoggedTask, RecordProgress);
    runner.maxThreads = 2;
    // The serial path ignores both settings: the clock passes the limit at once, yet the 3 tasks
    // run and each sees a thread count of 4. Progress comes once a task, and batchIndex stays 0.
    runner.timeLimitMs = 1;
    runner.Run(list);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "task " << i);
        EXPECT_EQ(logs[i].runs, 1);
        EXPECT_EQ(logs[i].slot, 0);
        EXPECT_EQ(logs[i].threadCount, 4);
        EXPECT_EQ(logs[i].taskId, 2000000 + i);
        EXPECT_EQ(logs[i].thread, std::this_thread::get_id());
        if (i > 0) {
            EXPECT_GT(logs[i].startSeq, logs[i - 1].endSeq);
        }
    }
    EXPECT_EQ(g_reports, StepPercents(0, 3, 3));
    EXPECT_EQ(runner.state, 2);
    EXPECT_EQ(runner.batchIndex, 0);
}

TEST_F(ParallelForTest, OneTaskRunsOnTheCallingThread)
{
    // A single task takes the serial path even with threading on, which the id of 2000000 shows.
    MakeTasks(1);
    CParallelRunner runner(LoggedTask);
    runner.Run(list);
    EXPECT_EQ(logs[0].runs, 1);
    EXPECT_EQ(logs[0].slot, 0);
    EXPECT_EQ(logs[0].threadCount, 4);
    EXPECT_EQ(logs[0].taskId, 2000000);
    EXPECT_EQ(logs[0].thread, std::this_thread::get_id());
    EXPECT_EQ(runner.state, 2);
}

int g_emptyCalls = 0;

void CountingTask(void*)
{
    ++g_emptyCalls;
}

TEST_F(ParallelForTest, EmptyListDoesNothing)
{
    for (bool threaded : {true, false}) {
        SetMultiThreadEnabled(threaded);
        CParallelRunner runner(CountingTask, RecordProgress);
        runner.Run({});
        // An empty list leaves the state at 0, not 2, so 0 alone does not mean that work is left.
        EXPECT_EQ(runner.state, 0);
        EXPECT_EQ(runner.batchIndex, 0);
    }
    EXPECT_EQ(g_emptyCalls, 0);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(ParallelForTest, FalseProgressStopsBetweenBatchesOrTasks)
{
    struct Case {
        bool threaded;
        int stopAtCall;
        int ran;  // tasks 0 .. ran - 1 ran, the others never started
    };
    // A false answer at call k comes after k batches of 2, or k single tasks, have run. In the
    // rows {true, 3, 6} and {false, 6, 6} nothing is left to stop, yet the state is still 1.
    const Case cases[] = {
        {true, 1, 2}, {true, 2, 4}, {true, 3, 6}, {false, 1, 1}, {false, 4, 4}, {false, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.threaded ? "threaded" : "serial") << ", false at call "
                                        << c.stopAtCall);
        SetMultiThreadEnabled(c.threaded);
        MakeTasks(6);
        g_reports.clear();
        g_stopAtCall = c.stopAtCall;
        CParallelRunner runner(LoggedTask, RecordProgress);
        runner.maxThreads = 2;
        runner.Run(list);
        EXPECT_EQ(runner.state, 1);
        EXPECT_EQ(g_reports.size(), size_t(c.stopAtCall));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(logs[i].runs, i < c.ran ? 1 : 0) << "task " << i;
    }
}

TEST_F(ParallelForTest, ClaimedRunsCoverEveryTaskOnceAndStopBetweenBatches)
{
    // 4 threads, at least 2 tasks per worker a batch: 37 tasks make 4 batches (9, 9, 9, 10 tasks).
    struct Case {
        bool threaded;
        int stopAtCall;  // 0: never
        int ran;         // tasks 0 .. ran - 1 ran, the others never started
        size_t reports;
    };
    const Case cases[] = {{true, 0, 37, 4}, {true, 2, 18, 2}, {false, 0, 37, 37}, {false, 5, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.threaded ? "threaded" : "serial") << ", false at call " << c.stopAtCall);
        SetMultiThreadEnabled(c.threaded);
        MakeTasks(37);
        g_reports.clear();
        g_stopAtCall = c.stopAtCall;
        // Answers false when progress stopped the run. Batch ends fall at 9, 18, 27 and 37, so a
        // stop at call 2 leaves 18 tasks run.
        EXPECT_EQ(RunTasksClaimed(list, LoggedTask, RecordProgress, 3, 8, 2), c.stopAtCall == 0);
        EXPECT_EQ(g_reports.size(), c.reports);
        for (int i = 0; i < 37; ++i) {
            EXPECT_EQ(logs[i].runs, i < c.ran ? 1 : 0) << "task " << i;
            if (logs[i].runs == 0)
                continue;
            // Workers claim tasks as they go, so the slot is checked against a range and not
            // against i % t as in ExpectBatches.
            EXPECT_GE(logs[i].slot, 0);
            EXPECT_LT(logs[i].slot, c.threaded ? 4 : 1);
            EXPECT_EQ(logs[i].taskId, (c.threaded ? 1000000 : 2000000) + i);
        }
        // Slots are distinct among tasks running at once: no two overlapping tasks share one.
        for (int i = 0; i < c.ran; ++i)
            for (int j = i + 1; j < c.ran; ++j)
                if (logs[i].slot == logs[j].slot) {
                    EXPECT_TRUE(logs[i].endSeq < logs[j].startSeq || logs[j].endSeq < logs[i].startSeq)
                        << i << " and " << j;
                }
    }
}

TEST_F(ParallelForTest, TimeLimitStopsAfterABatchAndRunContinues)
{
    MakeTasks(5);
    CParallelRunner runner(LoggedTask, RecordProgress);
    runner.maxThreads = 2;
    runner.timeLimitMs = 1;  // every clock reading moves on 1 s

    // batchIndex survives the return, so calling Run again with the same runner and list goes on
    // with the next batch. The last batch ends with state 2 although the limit has passed again.
    const int expectedState[] = {0, 0, 2};
    for (int run = 0; run < 3; ++run) {
        runner.Run(list);
        EXPECT_EQ(runner.state, expectedState[run]);
        EXPECT_EQ(runner.batchIndex, run + 1);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(logs[i].runs, i < (run + 1) * 2 ? 1 : 0) << "run " << run << ", task " << i;
    }
    ExpectBatches(2);
    EXPECT_EQ(g_reports, StepPercents(0, 3, 3));
}

struct TOuterTask {
    // Atomic because the inner tasks of one outer task add to it from several threads at once.
    std::atomic<int> innerRuns{0};
};

void InnerTask(void* param)
{
    auto* outer = static_cast<TOuterTask*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    ++outer->innerRuns;
}

void OuterTask(void* param)
{
    auto* outer = static_cast<TOuterTask*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    // The same pointer 16 times. The list and the runner live on this stack, so Run must not
    // return before the last inner task is done.
    std::vector<void*> inner(16, outer);
    CParallelRunner runner(InnerTask);
    runner.Run(inner);
}

TEST_F(ParallelForTest, RunsInsideTasksShareThePool)
{
    // Up to 16 outer tasks wait for inner runs at the same time. If waiting tasks could use up the
    // pool and leave none for the inner ones, this test would hang rather than fail.
    SetThreadCountOverride(16);
    std::vector<TOuterTask> outers(32);
    std::vector<void*> list;
    for (TOuterTask& outer : outers)
        list.push_back(&outer);
    CParallelRunner runner(OuterTask);
    runner.Run(list);
    EXPECT_EQ(runner.state, 2);
    for (const TOuterTask& outer : outers)
        EXPECT_EQ(outer.innerRuns.load(), 16);
}

TEST_F(ParallelForTest, ThreadCounts)
{
    const int automatic = std::min(std::max(1, QThread::idealThreadCount()), 16);
    EXPECT_EQ(GetIdealThreadCount(), std::max(1, QThread::idealThreadCount()));

    struct OverrideCase {
        int32_t set, max;
    };
    const OverrideCase overrides[] = {
        {1, 1}, {5, 5}, {16, 16}, {40, 16}, {0, automatic}, {-1, automatic}, {3, 3},
    };
    for (const OverrideCase& c : overrides) {
        SetThreadCountOverride(c.set);
        EXPECT_EQ(GetMaxThreadCount(), c.max) << "override " << c.set;
    }

    SetThreadCountOverride(8);
    struct CountCase {
        int32_t n, thread, clamp;
    };
    // The two functions differ for counts of 0 or less: GetThreadCount takes them as no limit and
    // gives 8, ClampThreadCount gives 1.
    const CountCase counts[] = {
        {0, 8, 1}, {-3, 8, 1}, {100, 8, 8}, {1, 1, 1}, {2, 2, 2}, {7, 7, 7}, {8, 8, 8}, {9, 8, 8},
    };
    for (const CountCase& c : counts) {
        EXPECT_EQ(GetThreadCount(c.n), c.thread) << "GetThreadCount " << c.n;
        EXPECT_EQ(ClampThreadCount(c.n), c.clamp) << "ClampThreadCount " << c.n;
    }
}

TEST_F(ParallelForTest, BenchmarkRuns)
{
    SetClockSourceForTest(nullptr);
    SetThreadCountOverride(2);
    for (int32_t mode : {0, 1, 2}) {
        EXPECT_GE(RunThreadBenchmark(mode), 0) << "mode " << mode;
    }
}

// Hands out zero-filled blocks until the budget is spent, then fails; frees are checked off.
int g_allocBudget = 0;
std::vector<void*> g_allocated;
std::vector<void*> g_freed;

void* BudgetAlloc(size_t bytes)
{
    // The budget keeps falling below 0, so once an allocation has failed the later ones fail too.
    if (g_allocBudget-- <= 0)
        return nullptr;
    void* block = std::calloc(bytes, 1);
    g_allocated.push_back(block);
    return block;
}

void CheckedFree(void* block)
{
    g_freed.push_back(block);
    std::free(block);
}

TEST_F(ParallelForTest, BenchmarkFreesItsBuffers)
{
    struct Case {
        int budget;
        int64_t result;  // -1 = failure; else any time
    };
    // Mode 2 takes 16 blocks at the fixture's 4 threads. Budgets 0, 5 and 15 fail at the first, a
    // middle and the last allocation, and the blocks handed out before that must still be freed.
    const Case cases[] = {{0, -1}, {5, -1}, {15, -1}, {16, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "budget " << c.budget);
        g_allocBudget = c.budget;
        g_allocated.clear();
        g_freed.clear();
        SetBenchmarkAllocatorForTest(BudgetAlloc, CheckedFree);
        const int64_t result = RunThreadBenchmark(2);
        // Restored before the checks, so that later benchmark runs do not meet a spent budget.
        SetBenchmarkAllocatorForTest(nullptr, nullptr);
        if (c.result < 0)
            EXPECT_EQ(result, -1);
        else
            EXPECT_GE(result, 0);
        EXPECT_EQ(g_allocated.size(), size_t(c.budget));
        // Blocks may be freed in another order, so both lists are sorted; equal lists mean no leak
        // and no double free.
        std::vector<void*> freed = g_freed;
        std::sort(freed.begin(), freed.end());
        std::sort(g_allocated.begin(), g_allocated.end());
        EXPECT_EQ(freed, g_allocated);
    }
}

}  // namespace

namespace {

struct TCountedTask {
    std::atomic<int> runs{0};
    std::atomic<int> innerRuns{0};
};

void CountedInnerTask(void* param)
{
    static_cast<TCountedTask*>(static_cast<koru::TParallelFuncParam*>(param)->task)->innerRuns++;
}

void CountedTask(void* param)
{
    auto* task = static_cast<TCountedTask*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    task->runs++;
    std::vector<void*> inner(3, task);
    CParallelRunner runner(CountedInnerTask);
    runner.Run(inner);
}

}  // namespace

// Several threads run batches at once, each task starting batches of its own: every task runs exactly once
// and every run returns; the pool's workers are shared by all of them.
TEST(ParallelForThreaded, ConcurrentCallersEachRunTheirTasksOnce)
{
    // There is no fixture here, so the test sets the global switches itself.
    SetMultiThreadEnabled(true);
    SetThreadCountOverride(4);
    constexpr int kCallers = 4, kRounds = 100, kTasks = 11;
    // Atomics can be neither copied nor moved, so each inner vector is built at its full size and
    // handed over whole.
    std::vector<std::vector<TCountedTask>> tasks(kCallers);
    for (auto& perCaller : tasks)
        perCaller = std::vector<TCountedTask>(kRounds * kTasks);
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([&tasks, c] {
            for (int r = 0; r < kRounds; ++r) {
                // Each round uses its own 11 counters, r * 11 to r * 11 + 10, so a task run twice
                // or in the wrong round shows up in the totals.
                std::vector<void*> list;
                for (int i = 0; i < kTasks; ++i)
                    list.push_back(&tasks[size_t(c)][size_t(r * kTasks + i)]);
                CParallelRunner runner(CountedTask);
                runner.Run(list);
                // A failing ASSERT leaves just this lambda, ending this caller's rounds; the tasks
                // it never started then fail the count below.
                ASSERT_EQ(runner.state, 2);
            }
        });
    for (std::thread& caller : callers)
        caller.join();
    SetThreadCountOverride(0);
    for (const auto& perCaller : tasks)
        for (const TCountedTask& task : perCaller) {
            ASSERT_EQ(task.runs.load(), 1);
            ASSERT_EQ(task.innerRuns.load(), 3);
        }
}
