#pragma once
// Throttled progress reporting, the stage range, and the process-wide millisecond clock.

#include <cstdint>

// One progress report, built on the reporter's stack; a callback must not keep the pointer.
struct TProgressInfo {
    int32_t kind = 0;       // 0 = percentage, 1 = value of a maximum, 2 = busy counter
    double percent = 0.0;   // 0..100 for kind 0, 0.0 for kind 1
    int32_t value = 0;      // kind 1
    int32_t maximum = 0;    // kind 1
    int32_t counter = 0;    // kind 2
};

// true = continue, false = the operation is asked to stop. A null callback means no reporting.
using TProgressFunc = bool (*)(TProgressInfo* info);

// Every reporter returns the callback's result, or true without calling anything when the callback
// is null or the report falls within 100 ms of the last one that reached a callback (all reporters
// share that time).
bool ReportProgressPercent(TProgressFunc callback, double percent);
bool ReportProgressCount(TProgressFunc callback, int32_t value, int32_t maximum);
// Percentage of step i of n (0 when n is 0). Callers pass the step just finished.
bool ReportProgressStep(TProgressFunc callback, int32_t i, int32_t n);
// Position of value, clamped to [low, high], as a percentage (0 when low == high).
bool ReportProgressRange(TProgressFunc callback, int32_t value, int32_t low, int32_t high);

// While a stage range is set, percentages land in slice index of count slices of 0..100. An
// operation that sets it must clear it when done.
void SetProgressStage(int32_t index, int32_t count);
void ClearProgressStage();

// Milliseconds since the first call in the process; never restarted.
int64_t GetElapsedMs();
// For tests: replaces the clock behind GetElapsedMs and the throttle; null restores the real one.
using TClockSourceFunc = int64_t (*)();
void SetClockSourceForTest(TClockSourceFunc source);

// High-resolution tick count for profiling, in nanoseconds of a monotonic clock; 0 on failure.
int64_t GetPerformanceCounter();
inline int64_t ReadPerformanceCounter() { return GetPerformanceCounter(); }

// Keyboard and cursor state belong to the user interface, which installs the providers at start-up.
// Key codes are the Windows virtual-key codes.
enum : int32_t {
    kKeyShift = 0x10,
    kKeyControl = 0x11,
    kKeyAlt = 0x12,
    kKeyEscape = 0x1B,
    kKeyNonConvert = 0x1D,
    kKeySpace = 0x20,
    kKeyA = 0x41,
    kKeyZ = 0x5A,
};
using TKeyDownFunc = bool (*)(int32_t virtualKey);
void SetKeyStateProvider(TKeyDownFunc provider);
// Whether the key is down at the time of the event being processed; false without a provider.
bool IsKeyDown(int32_t virtualKey);

// Opaque cursor handle of the user interface; null is no cursor.
using TCursorHandle = void*;
// Shows the cursor and returns the one shown before.
using TSetCursorFunc = TCursorHandle (*)(TCursorHandle cursor);
void SetCursorProvider(TSetCursorFunc provider);
// Returns the previous cursor: the provider's answer, or without a provider the handle stored by
// the last call.
TCursorHandle SetCursorHandle(TCursorHandle cursor);
