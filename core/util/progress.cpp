/*
 * Forwards progress to a caller-supplied callback at a limited rate and passes clock, key and
 * cursor requests to replaceable function pointers. Step and range reports are turned into
 * percentages and go through ReportProgressPercent, which applies the stage slice; count reports
 * go straight to the callback. Both routes share one throttle time, so a report for one operation
 * can suppress the next one of another. All state is process-wide and held in relaxed atomics,
 * which order no other memory.
 */
#include "core/util/progress.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>

namespace {

std::atomic<TClockSourceFunc> g_clockSource{nullptr};
// Clock reading at the last report that reached a callback.
std::atomic<uint64_t> g_lastReportMs{0};
std::atomic<int32_t> g_stageIndex{0};
std::atomic<int32_t> g_stageCount{0};

std::atomic<TKeyDownFunc> g_keyStateProvider{nullptr};
std::atomic<TSetCursorFunc> g_cursorProvider{nullptr};
std::atomic<TCursorHandle> g_cursor{nullptr};

constexpr uint64_t kThrottleMs = 100;

// Claims the right to report: false when the last delivered report is less than 100 ms old.
bool PassThrottle()
{
    const uint64_t now = static_cast<uint64_t>(GetElapsedMs());
    // The subtraction is unsigned, so a clock that reads earlier than the last report wraps to a
    // huge difference and the report passes.
    if (now - g_lastReportMs.load(std::memory_order_relaxed) < kThrottleMs)
        return false;
    // Stored before the callback runs, so the time spent inside the callback counts towards the
    // 100 ms.
    g_lastReportMs.store(now, std::memory_order_relaxed);
    return true;
}

}  // namespace

bool ReportProgressPercent(TProgressFunc callback, double percent)
{
    // The null test comes first so that a call without a callback does not use up the shared
    // throttle interval.
    if (!callback || !PassThrottle())
        return true;
    const int32_t count = g_stageCount.load(std::memory_order_relaxed);
    if (count != 0) {
        const int32_t index = g_stageIndex.load(std::memory_order_relaxed);
        // With count 4 and index 1, 50 percent becomes 25 + 12.5 = 37.5.
        percent = static_cast<double>((100 / count) * index) + percent / count;
    }
    TProgressInfo info;
    info.kind = 0;
    info.percent = percent;
    return callback(&info);
}

bool ReportProgressCount(TProgressFunc callback, int32_t value, int32_t maximum)
{
    if (!callback || !PassThrottle())
        return true;
    TProgressInfo info;
    info.kind = 1;
    info.percent = 0.0;
    info.value = value;
    info.maximum = maximum;
    return callback(&info);
}

bool ReportProgressStep(TProgressFunc callback, int32_t i, int32_t n)
{
    if (!callback)
        return true;
    const double percent = n == 0 ? 0.0 : static_cast<double>(i) / static_cast<double>(n) * 100.0;
    return ReportProgressPercent(callback, percent);
}

bool ReportProgressRange(TProgressFunc callback, int32_t value, int32_t low, int32_t high)
{
    if (!callback)
        return true;
    // An empty range would divide by zero below.
    if (low == high)
        return ReportProgressPercent(callback, 0.0);
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
    // 64-bit differences: a range wider than int32 must not wrap.
    const double percent = static_cast<double>(int64_t(value) - low) /
                           static_cast<double>(int64_t(high) - low) * 100.0;
    return ReportProgressPercent(callback, percent);
}

void SetProgressStage(int32_t index, int32_t count)
{
    g_stageIndex.store(index, std::memory_order_relaxed);
    g_stageCount.store(count, std::memory_order_relaxed);
}

void ClearProgressStage()
{
    SetProgressStage(0, 0);
}

int64_t GetElapsedMs()
{
    if (TClockSourceFunc source = g_clockSource.load(std::memory_order_relaxed))
        return source();
    // Initialised once, even when several threads make the first call together.
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

void SetClockSourceForTest(TClockSourceFunc source)
{
    g_clockSource.store(source, std::memory_order_relaxed);
}

int64_t GetPerformanceCounter()
{
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<int64_t>(ticks.count());
}

void SetKeyStateProvider(TKeyDownFunc provider)
{
    g_keyStateProvider.store(provider, std::memory_order_relaxed);
}

bool IsKeyDown(int32_t virtualKey)
{
    // Loaded once, so the null test and the call use the same pointer even if the provider is
    // replaced meanwhile.
    TKeyDownFunc provider = g_keyStateProvider.load(std::memory_order_relaxed);
    return provider && provider(virtualKey);
}

void SetCursorProvider(TSetCursorFunc provider)
{
    g_cursorProvider.store(provider, std::memory_order_relaxed);
}

TCursorHandle SetCursorHandle(TCursorHandle cursor)
{
    // Stored even when a provider answers, so the handle is current if the provider is later
    // removed.
    const TCursorHandle stored = g_cursor.exchange(cursor, std::memory_order_relaxed);
    if (TSetCursorFunc provider = g_cursorProvider.load(std::memory_order_relaxed))
        return provider(cursor);
    return stored;
}
