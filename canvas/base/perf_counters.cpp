/*
 * Keeps a start and a running total per slot on two clocks. BeginMeasured stores the starts,
 * EndMeasured adds the time passed since them, and CountMeasured adds plain ones to the same
 * totals.
 */
#include "canvas/base/perf_counters.h"

#include "core/util/progress.h"

CPerfCounters g_perfCounters;

void CPerfCounters::BeginMeasured(int slot)
{
    if (!InRange(slot))
        return;
    m_startMs[slot].store(GetElapsedMs(), std::memory_order_relaxed);
    m_startTicks[slot].store(GetPerformanceCounter(), std::memory_order_relaxed);
}

void CPerfCounters::EndMeasured(int slot)
{
    if (!InRange(slot))
        return;
    const int64_t ms = GetElapsedMs();
    const int64_t ticks = GetPerformanceCounter();
    // The start stays stored: begun at 100, an end at 130 adds 30 and a second end at 150 adds
    // another 50.
    m_totalMs[slot].fetch_add(ms - m_startMs[slot].load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_totalTicks[slot].fetch_add(ticks - m_startTicks[slot].load(std::memory_order_relaxed),
                                 std::memory_order_relaxed);
}

void CPerfCounters::CountMeasured(int slot)
{
    if (!InRange(slot))
        return;
    m_totalMs[slot].fetch_add(1, std::memory_order_relaxed);
    m_totalTicks[slot].fetch_add(1, std::memory_order_relaxed);
}

int32_t CPerfCounters::GetMilliseconds(int slot) const
{
    return InRange(slot) ? int32_t(m_totalMs[slot].load(std::memory_order_relaxed)) : 0;
}

int64_t CPerfCounters::GetTicks(int slot) const
{
    return InRange(slot) ? m_totalTicks[slot].load(std::memory_order_relaxed) : 0;
}

void CPerfCounters::ResetRange(int first, int last)
{
    // Includes last. Starts are kept, so a stretch still open during a reset later adds its whole
    // time, the part before the reset included.
    for (int slot = first; slot <= last; ++slot) {
        m_totalMs[slot].store(0, std::memory_order_relaxed);
        m_totalTicks[slot].store(0, std::memory_order_relaxed);
    }
}
