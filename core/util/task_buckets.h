#pragma once
// Dispatch of a task list on the parallel-for: one pool task per item when there are no more items than
// threads, else thread-count buckets with item j in bucket j mod n.

#include <vector>

#include "core/util/parallel_for.h"

// One bucket: the indices of its tasks, in order.
template <class TTask>
struct TTaskBucketOf {
    std::vector<TTask>* tasks = nullptr;
    std::vector<int> indices;
};

// One pool task per item; eachTask receives one TTask as its task pointer.
template <class TTask>
void RunTasksEach(std::vector<TTask>& tasks, TParallelTaskFunc eachTask)
{
    std::vector<void*> list;
    list.reserve(tasks.size());
    for (TTask& t : tasks)
        list.push_back(&t);
    CParallelRunner runner(eachTask);
    runner.maxThreads = 0;
    runner.Run(list);
}

// eachBucket receives one TTaskBucketOf<TTask>.
template <class TTask>
void RunTasksBucketed(std::vector<TTask>& tasks, int maxThreads, TParallelTaskFunc eachTask,
                      TParallelTaskFunc eachBucket)
{
    const int n = GetThreadCount(maxThreads);
    if (int(tasks.size()) <= n) {
        RunTasksEach(tasks, eachTask);
        return;
    }
    std::vector<void*> list;
    std::vector<TTaskBucketOf<TTask>> buckets(static_cast<size_t>(n));
    for (TTaskBucketOf<TTask>& b : buckets)
        b.tasks = &tasks;
    for (int j = 0; j < int(tasks.size()); ++j)
        buckets[size_t(j % n)].indices.push_back(j);
    for (TTaskBucketOf<TTask>& b : buckets)
        list.push_back(&b);
    CParallelRunner runner(eachBucket);
    runner.maxThreads = maxThreads;
    runner.Run(list);
}
