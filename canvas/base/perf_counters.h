#pragma once
// Profiling slots 0..71 that time marked stretches of work, in milliseconds of the application clock and in
// ticks (nanoseconds) of the performance counter. Measuring is off until SetEnabled(true); while off, Begin,
// End and Count test one flag and return. Any thread may measure: the flag, the starts and the totals are
// relaxed atomics and the totals grow by fetch_add, so no addition is lost. Two threads timing one slot at
// once share its start, which only skews that slot's figures.

#include <atomic>
#include <cstdint>

class CPerfCounters {
public:
    static constexpr int kSlotCount = 72;

    constexpr CPerfCounters() = default;
    CPerfCounters(const CPerfCounters&) = delete;
    CPerfCounters& operator=(const CPerfCounters&) = delete;

    bool IsEnabled() const { return m_enabled.load(std::memory_order_relaxed); }
    void SetEnabled(bool on) { m_enabled.store(on, std::memory_order_relaxed); }

    // Slots outside 0..71 are ignored by every operation.
    void Begin(int slot)
    {
        if (IsEnabled())
            BeginMeasured(slot);
    }
    // Adds the time since the slot's last Begin (since the clocks' start when there was none) to its totals.
    void End(int slot)
    {
        if (IsEnabled())
            EndMeasured(slot);
    }
    // Adds 1 to both totals.
    void Count(int slot)
    {
        if (IsEnabled())
            CountMeasured(slot);
    }

    // The millisecond total cut to 32 bits; 0 outside 0..71.
    int32_t GetMilliseconds(int slot) const;
    // The tick total; 0 outside 0..71.
    int64_t GetTicks(int slot) const;

    // Both totals of every slot, or of one group of slots, to 0.
    void ResetAll() { ResetRange(0, kSlotCount - 1); }
    void ResetView() { ResetRange(0, 7); }
    void ResetStrokeTool() { ResetRange(8, 12); }
    void ResetBrushEngine() { ResetRange(13, 19); }
    void ResetDabs() { ResetRange(20, 30); }
    void ResetEdgeEffect() { ResetRange(31, 35); }
    void ResetFile() { ResetRange(38, 40); }
    void ResetBucket() { ResetRange(41, 49); }
    void ResetTransform() { ResetRange(57, 62); }
    void ResetLassoPolygon() { ResetRange(63, 65); }
    void ResetLassoFill() { ResetRange(66, 71); }

private:
    static bool InRange(int slot) { return unsigned(slot) < unsigned(kSlotCount); }
    void BeginMeasured(int slot);
    void EndMeasured(int slot);
    void CountMeasured(int slot);
    void ResetRange(int first, int last);

    std::atomic<bool> m_enabled{false};
    std::atomic<int64_t> m_startMs[kSlotCount]{};
    std::atomic<int64_t> m_totalMs[kSlotCount]{};
    std::atomic<int64_t> m_startTicks[kSlotCount]{};
    std::atomic<int64_t> m_totalTicks[kSlotCount]{};
};

// The application's counters (built before any code runs, never destroyed before exit).
extern CPerfCounters g_perfCounters;
inline CPerfCounters& GetPerfCounters() { return g_perfCounters; }

// Times the stretch of its own lifetime in a slot of the application's counters.
class CPerfScope {
public:
    explicit CPerfScope(int slot) : m_slot(slot) { GetPerfCounters().Begin(slot); }
    ~CPerfScope() { GetPerfCounters().End(m_slot); }
    CPerfScope(const CPerfScope&) = delete;
    CPerfScope& operator=(const CPerfScope&) = delete;

private:
    int m_slot;
};

// Slots of the view.
enum : int { kPerfViewTiles = 3 };  // display tiles rendered

// The slots of a pen layer's re-render: one pass over pending tiles, the pyramid refresh after it.
enum : int { kPerfPenPass = 36, kPerfPenRefresh = 37 };

// The slots of the document files: decoding a layer image, encoding one, rebuilding what derives from it.
enum : int { kPerfDecode = 38, kPerfEncode = 39, kPerfDerived = 40 };

// Slots of the bucket fill and gap-closing stages.
enum : int {
    kPerfFillPreFlood = 41,   // the capped plain flood before the canvas barrier
    kPerfFillBarrier = 42,    // building the barrier
    kPerfGapExtend = 43,      // closing the gaps: the walls grown
    kPerfGapShrink = 44,      // and shrunk back
    kPerfGapReach = 45,       // the area reachable inside the closed walls
    kPerfGapGate = 46,        // the gate shrunk by one pixel
    kPerfGapFlood = 47,       // the two-phase flood
    kPerfGapBank = 48,        // the bank of plugs
    kPerfBucketFill = 49,     // the region fill
};
// The plain bucket flood and the expand step share the slots of the gap flood and the walls' growth.
enum : int { kPerfBucketFlood = kPerfGapFlood, kPerfBucketExpand = kPerfGapExtend };
// The three stages of the closed-area fill lasso.
enum : int {
    kPerfFillLassoPolygon = 63,    // the lasso polygon into its mask
    kPerfFillLassoSelection = 64,  // the mask limited by the selection
    kPerfFillLassoClosed = 65,     // the closed areas found and filled
};
