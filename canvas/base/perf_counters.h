#pragma once
// Profiling slots 0..71 that time marked stretches of work; this build records nothing.

class CPerfCounters {
public:
    static constexpr int kSlotCount = 72;

    static void Begin(int slot) { (void)slot; }
    static void End(int slot) { (void)slot; }
};
