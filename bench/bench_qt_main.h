#pragma once
// The main() of a benchmark that needs a QApplication: the offscreen platform when no display is set, a fresh
// data folder, then the registered benchmarks.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace bench {

// Runs run() inside the application (its result is main's), with the data folder a fresh one.
template <typename Run>
int RunInQtApplication(char** argv, Run run)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    return run();
}

// atExit runs after the benchmarks, while the application still exists.
template <typename AtExit>
int RunQtBenchmarks(int argc, char** argv, AtExit atExit)
{
    return RunInQtApplication(argv, [&] {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        atExit();
        return 0;
    });
}

inline int RunQtBenchmarks(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv, [] {});
}

}  // namespace bench
