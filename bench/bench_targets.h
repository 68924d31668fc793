#pragma once
// The target lines that end a benchmark program: each target is the ratio of the seconds per iteration of
// two runs of the same program, printed as `target <name>: <value> (goal <op> <number>)`. Given --targets,
// the program runs only the benchmarks its targets need.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

struct TTarget {
    const char* name;
    const char* op;  // ">=" or "<="
    double goal;
    std::string over;   // value = seconds of over / seconds of under
    std::string under;
};

// Seconds per iteration of every run, by the run's full name.
class CTargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0)
                seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

// The machine's load average, printed beside the target lines.
inline void PrintLoadAverage()
{
    double load[3] = {0, 0, 0};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = load[1] = load[2] = 0;
        std::fclose(f);
    }
    std::printf("load average: %.2f, %.2f, %.2f\n", load[0], load[1], load[2]);
}

// The main of a benchmark program with target lines.
inline int RunWithTargets(int argc, char** argv, const std::vector<TTarget>& targets)
{
    std::vector<char*> args;
    bool only = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--targets") == 0)
            only = true;
        else
            args.push_back(argv[i]);
    }
    std::string filter;
    if (only) {
        filter = "--benchmark_filter=^(";
        for (size_t i = 0; i < targets.size(); ++i)
            filter += (i ? "|" : "") + targets[i].over + "|" + targets[i].under;
        filter += ")$";
        args.push_back(&filter[0]);
    }
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    CTargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintLoadAverage();
    for (const TTarget& t : targets) {
        const auto a = reporter.seconds.find(t.over), b = reporter.seconds.find(t.under);
        if (a == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0)
            std::printf("target %s: not measured (goal %s %g)\n", t.name, t.op, t.goal);
        else
            std::printf("target %s: %.2f (goal %s %g)\n", t.name, a->second / b->second, t.op, t.goal);
    }
    std::fflush(stdout);
    return 0;
}

// The main of a program that measures its target lines itself: the benchmarks unless --targets is given,
// then printTargets(targetsOnly).
inline int RunThenPrintTargets(int argc, char** argv, const std::function<void(bool)>& printTargets)
{
    bool targetsOnly = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--targets") == 0)
            targetsOnly = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (!targetsOnly) {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    printTargets(targetsOnly);
    return 0;
}

}  // namespace bench
