#pragma once
// Runs a list of independent tasks in batches on the parallel-for's worker threads, or serially.

#include "core/util/progress.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace koru {

// What a task function receives.
struct TParallelFuncParam {
    int32_t slot;         // worker index within the batch, 0 .. threadCount - 1; 0 on the serial path
    int32_t threadCount;  // tasks per batch; on the serial path GetMaxThreadCount()
    int32_t taskId;       // 1,000,000 + list index (threaded) or 2,000,000 + list index (serial)
    void* task;           // the caller's pointer from the list

    // Writes the three integers and returns the task pointer.
    void* Get(int32_t& slotOut, int32_t& threadCountOut, int32_t& taskIdOut) const
    {
        slotOut = slot;
        threadCountOut = threadCount;
        taskIdOut = taskId;
        return task;
    }
};

}  // namespace koru

// Takes a pointer to the task's koru::TParallelFuncParam.
using TParallelTaskFunc = void (*)(void* param);

// Most tasks that run at once, and the size of every per-slot scratch array.
constexpr int32_t kMaxParallelThreads = 16;

// Built on the caller's stack next to the task list; owns nothing. The tasks of one batch may run
// at the same time and get distinct slots; a batch starts only when the previous one has finished.
// Progress is reported on the calling thread between batches (threaded) or tasks (serial), and a
// false answer stops the run there: started tasks complete, later ones never start.
class CParallelRunner {
public:
    explicit CParallelRunner(TParallelTaskFunc taskFunc);
    CParallelRunner(TParallelTaskFunc taskFunc, TProgressFunc progress);

    // Blocks until the run ends; the outcome is in state. An empty list changes nothing.
    void Run(const std::vector<void*>& list);

    TParallelTaskFunc taskFunc;
    TProgressFunc progress;  // may be null
    int32_t maxThreads;      // requested batch width; 0 = as many as allowed
    int32_t batchIndex;      // next batch of the threaded path
    int64_t timeLimitMs;     // 0 = none; else the threaded path stops after the batch that crosses it
    int32_t state;           // 0 = not finished, 1 = stopped by the progress callback, 2 = all tasks ran

private:
    void RunThreaded(const std::vector<void*>& list);
    void RunSerial(const std::vector<void*>& list);
};

// The list in at most maxBatches batches of one pool task per thread: the tasks of a batch claim runs of
// runItems tasks from the batch's shared cursor and call taskFunc for each (slot: the worker's), so a late
// or slow worker holds up nobody for long and the waits between batches stay few; a batch holds at least
// minPerWorker tasks per thread. Progress is reported between batches, and a false answer stops the run
// there. Multithreading off, one thread or one task: the tasks one after another through CParallelRunner.
// False when stopped.
bool RunTasksClaimed(const std::vector<void*>& list, TParallelTaskFunc taskFunc, TProgressFunc progress,
                     int32_t runItems = 4, int32_t maxBatches = 8, int32_t minPerWorker = 16);

// Each job's Run(): on the calling thread when there are fewer than inlineBelow, else through
// RunTasksClaimed with runs of runItems. Jobs must not depend on one another.
template <class TJob>
void RunJobsClaimed(std::vector<TJob>& jobs, size_t inlineBelow, int32_t runItems = 4)
{
    if (jobs.size() < inlineBelow) {
        for (TJob& job : jobs)
            job.Run();
        return;
    }
    std::vector<void*> list;
    list.reserve(jobs.size());
    for (TJob& job : jobs)
        list.push_back(&job);
    RunTasksClaimed(list, [](void* param) {
        static_cast<TJob*>(static_cast<koru::TParallelFuncParam*>(param)->task)->Run();
    }, nullptr, runItems);
}

// The override when set, else the ideal thread count limited to 1..16.
int32_t GetMaxThreadCount();
// requested when 0 < requested < GetMaxThreadCount(), else GetMaxThreadCount().
int32_t GetThreadCount(int32_t requested);
// n limited to 1 .. GetMaxThreadCount().
int32_t ClampThreadCount(int32_t n);
// QThread::idealThreadCount, at least 1, not capped.
int32_t GetIdealThreadCount();
// 0 (automatic) when n < 1, else min(n, 16).
void SetThreadCountOverride(int32_t n);

// false forces every runner onto the serial path. On by default.
bool IsMultiThreadEnabled();
void SetMultiThreadEnabled(bool on);

// Milliseconds of one CPU benchmark run through the runner: mode 0 is memory-heavy, mode 1
// compute-heavy, other modes do no work. -1 when its buffers cannot be allocated.
int64_t RunThreadBenchmark(int32_t mode);
inline int64_t RunTheoreticalBenchmark(int32_t mode) { return RunThreadBenchmark(mode); }

// For tests: replaces the benchmark's zero-filled buffer allocation and its release; null for both
// restores calloc and free.
using TBenchmarkAllocFunc = void* (*)(size_t bytes);
using TBenchmarkFreeFunc = void (*)(void* block);
void SetBenchmarkAllocatorForTest(TBenchmarkAllocFunc alloc, TBenchmarkFreeFunc release);
