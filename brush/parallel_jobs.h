#pragma once
// Runs a vector of independent jobs of one type on the parallel-for. A job type supplies its body as a
// member `void Run() const`; a job writes only what it owns and reads the rest. The calling thread waits
// until every job has run.
//
// RunParallelJobs deals the jobs round-robin into n = GetThreadCount(requested) groups (group i holds
// the jobs j with j mod n = i, ascending) unless there are no more jobs than workers, in which case every
// job is a task of its own (RunParallelJobsEach).

#include <cstdint>
#include <vector>

#include "core/util/parallel_for.h"
#include "core/util/progress.h"

// One worker's share of a run: the job vector and the indices of its jobs, ascending.
template <class TJob>
struct TParallelJobGroup {
    const std::vector<TJob>* jobs = nullptr;
    std::vector<int64_t> indices;

    void Run() const
    {
        for (int64_t j : indices)
            (*jobs)[size_t(j)].Run();
    }
};

namespace parallel_jobs_detail {

// The task function of the runner: the task pointer is a job (or a group).
template <class T>
void RunTask(void* param)
{
    static_cast<const T*>(static_cast<koru::TParallelFuncParam*>(param)->task)->Run();
}

// The groups' dealing: group i of n takes the jobs i, i + n, i + 2n, ...
template <class TJob>
std::vector<TParallelJobGroup<TJob>> DealJobs(const std::vector<TJob>& jobs, int n)
{
    std::vector<TParallelJobGroup<TJob>> groups(size_t(n > 0 ? n : 1));
    const int64_t count = int64_t(jobs.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        groups[i].jobs = &jobs;
        groups[i].indices.reserve(size_t(count / int64_t(groups.size()) + 1));
    }
    for (int64_t j = 0; j < count; ++j)
        groups[size_t(j % int64_t(groups.size()))].indices.push_back(j);
    return groups;
}

}  // namespace parallel_jobs_detail

// Every job as a parallel task of its own, in vector order; no thread limit. Returns the runner's state
// (0 for no jobs).
template <class TJob>
int RunParallelJobsEach(const std::vector<TJob>& jobs, TProgressFunc progress = nullptr)
{
    if (jobs.empty())
        return 0;
    std::vector<void*> list;
    list.reserve(jobs.size());
    for (const TJob& job : jobs)
        list.push_back(const_cast<TJob*>(&job));
    CParallelRunner runner(&parallel_jobs_detail::RunTask<TJob>, progress);
    runner.maxThreads = 0;
    runner.Run(list);
    return runner.state;
}

// Every job once on at most GetThreadCount(requested) workers; requested 0 or above the maximum means as
// many as allowed. Returns the runner's state (0 for no jobs).
template <class TJob>
int RunParallelJobs(const std::vector<TJob>& jobs, int requested)
{
    if (jobs.empty())
        return 0;
    const int n = GetThreadCount(requested);
    if (int64_t(n) >= int64_t(jobs.size()))
        return RunParallelJobsEach(jobs, nullptr);
    const std::vector<TParallelJobGroup<TJob>> groups = parallel_jobs_detail::DealJobs(jobs, n);
    std::vector<void*> list;
    list.reserve(groups.size());
    for (const TParallelJobGroup<TJob>& g : groups)
        list.push_back(const_cast<TParallelJobGroup<TJob>*>(&g));
    CParallelRunner runner(&parallel_jobs_detail::RunTask<TParallelJobGroup<TJob>>, nullptr);
    runner.maxThreads = requested;
    runner.Run(list);
    return runner.state;
}
