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
