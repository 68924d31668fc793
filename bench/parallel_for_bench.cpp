// Dispatch overhead of the parallel-for: empty tasks, threaded and serial.
#include "core/util/parallel_for.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void EmptyTask(void* param)
{
    benchmark::DoNotOptimize(param);
}

void RunEmptyTasks(benchmark::State& state, bool threaded)
{
    // The threading switch is shared by the whole process, so its value is saved here and put back
    // after the loop; otherwise the benchmarks that run later would inherit this one's setting.
    const bool saved = IsMultiThreadEnabled();
    SetMultiThreadEnabled(threaded);
    std::vector<int> records(state.range(0));
    std::vector<void*> list;
    // The list points into records, which must keep its size from here on: a reallocation would
    // leave the tasks with dangling pointers.
    for (int& record : records)
        list.push_back(&record);
    for (auto _ : state) {
        CParallelRunner runner(EmptyTask);
        runner.Run(list);
        benchmark::DoNotOptimize(runner.state);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    SetMultiThreadEnabled(saved);
}

void BM_ParallelForThreaded(benchmark::State& state)
{
    RunEmptyTasks(state, true);
}

void BM_ParallelForSerial(benchmark::State& state)
{
    RunEmptyTasks(state, false);
}

}  // namespace

// Wall time is used because the default CPU time would miss work done on other threads.
BENCHMARK(BM_ParallelForThreaded)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();
BENCHMARK(BM_ParallelForSerial)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();
