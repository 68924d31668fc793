#pragma once
// Profiling slots 0..71 that time marked stretches of work; this build records nothing.

class CPerfCounters {
public:
    static constexpr int kSlotCount = 72;

    static void Begin(int slot) { (void)slot; }
    static void End(int slot) { (void)slot; }
};

// The slots of the document files: decoding a layer image, encoding one, rebuilding what derives from it.
enum : int { kPerfDecode = 38, kPerfEncode = 39, kPerfDerived = 40 };

// Times the stretch of its own lifetime in a slot.
class CPerfScope {
public:
    explicit CPerfScope(int slot) : m_slot(slot) { CPerfCounters::Begin(slot); }
    ~CPerfScope() { CPerfCounters::End(m_slot); }
    CPerfScope(const CPerfScope&) = delete;
    CPerfScope& operator=(const CPerfScope&) = delete;

private:
    int m_slot;
};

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
