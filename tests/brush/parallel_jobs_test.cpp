#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "brush/parallel_jobs.h"
#include "core/util/parallel_for.h"

namespace {

// Records the order in which jobs run and how often each ran.
struct TRecorder {
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::atomic<int>> runs;
    explicit TRecorder(size_t n) : runs(n) {}
};

struct TProbeJob {
    TRecorder* recorder = nullptr;
    int index = 0;
    void Run() const
    {
        recorder->runs[size_t(index)].fetch_add(1);
        std::lock_guard<std::mutex> hold(recorder->lock);
        recorder->order.push_back(index);
    }
};

std::vector<TProbeJob> MakeJobs(TRecorder& r, int n)
{
    std::vector<TProbeJob> jobs;
    jobs.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        jobs[size_t(i)] = TProbeJob{&r, i};
    return jobs;
}

// Restores the global thread settings a test changes.
struct TThreadSettings {
    ~TThreadSettings()
    {
        SetMultiThreadEnabled(true);
        SetThreadCountOverride(0);
    }
};

}  // namespace

TEST(ParallelJobs, SerialRunsFollowTheRoundRobinDealing)
{
    TThreadSettings restore;
    SetMultiThreadEnabled(false);
    struct Case {
        int maxThreads, requested, jobs;
        std::vector<int> order;
    };
    const Case cases[] = {
        {2, 0, 5, {0, 2, 4, 1, 3}},                 // two groups: even, then odd
        {3, 0, 7, {0, 3, 6, 1, 4, 2, 5}},
        {8, 3, 7, {0, 3, 6, 1, 4, 2, 5}},           // the request limits the groups
        {8, 0, 5, {0, 1, 2, 3, 4}},                 // no more jobs than workers: one task each
        {4, 99, 6, {0, 4, 1, 5, 2, 3}},             // above the maximum: as many as allowed
        {1, 0, 3, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SetThreadCountOverride(c.maxThreads);
        TRecorder r{size_t(c.jobs)};
        RunParallelJobs(MakeJobs(r, c.jobs), c.requested);
        EXPECT_EQ(r.order, c.order) << c.maxThreads << " " << c.requested << " " << c.jobs;
    }
    TRecorder each(4);
    RunParallelJobsEach(MakeJobs(each, 4));
    EXPECT_EQ(each.order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ParallelJobs, EveryJobRunsExactlyOnceOnThePool)
{
    TThreadSettings restore;
    SetThreadCountOverride(16);
    for (int n : {0, 1, 10, 16, 17, 40, 100}) {
        TRecorder r{size_t(n)};
        RunParallelJobs(MakeJobs(r, n), 0);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(r.runs[size_t(i)].load(), 1) << n << " job " << i;
        TRecorder e{size_t(n)};
        RunParallelJobsEach(MakeJobs(e, n));
        EXPECT_EQ(int(e.order.size()), n);
    }
    // 40 jobs on 8 threads split into groups of one parity each when asked for two workers.
    SetThreadCountOverride(8);
    SetMultiThreadEnabled(false);
    TRecorder two(40);
    RunParallelJobs(MakeJobs(two, 40), 2);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(two.order[size_t(i)], i < 20 ? 2 * i : 2 * (i - 20) + 1) << i;
}
