#pragma once
// The bit table of the 1-bit code and the operations on runs of bits in packed 1-bit rows.
//
// Bit b of a row is bit (b mod 8) of byte b / 8, least significant bit first. Bit offsets are split with
// >> 3 and & 7, so a negative offset addresses the bytes before the row pointer.
//
// Run kinds: 0 replace, 1 AND, 2 OR, 3 AND-NOT (clear where the other operand is 1), 4 XOR. Any other kind
// changes nothing. Bits outside the run are never changed, and no byte outside the run is read or written.

#include <cstdint>

namespace koru {

enum EBitRunKind : int {
    kBitRunSet = 0,
    kBitRunAnd = 1,
    kBitRunOr = 2,
    kBitRunAndNot = 3,
    kBitRunXor = 4,
};

// Layout of the bit table.
constexpr int kBitTableSingle = 0;    // 0..7: 1 << i
constexpr int kBitTableLow = 8;       // 8..16: (1 << n) - 1 for n = 0..8
constexpr int kBitTableHigh = 16;     // 16..23: (0xFF << n) & 0xFF for n = 0..7
constexpr int kBitTableRuns = 24;     // 24..31: (1 << (i + 1)) - 1
constexpr int kBitTableCount8 = 32;   // 32..287: set bits of every byte
constexpr int kBitTableCount4 = 288;  // 288..303: set bits of every 4-bit value
constexpr int kBitTableCount2 = 304;  // 304..307: set bits of every 2-bit value
constexpr int kBitTableSize = 308;

struct TBitTable {
    int32_t entries[kBitTableSize];
};

// Builds the bit table. Evaluated at compile time, so the table is complete before any code runs.
constexpr TBitTable InitBitTables()
{
    TBitTable t{};
    for (int i = 0; i < 8; ++i) {
        t.entries[kBitTableSingle + i] = 1 << i;
        t.entries[kBitTableRuns + i] = (1 << (i + 1)) - 1;
    }
    t.entries[kBitTableLow] = 0;
    for (int n = 1; n < 8; ++n)
        t.entries[kBitTableLow + n] = t.entries[kBitTableRuns + n - 1];
    for (int n = 0; n < 8; ++n)
        t.entries[kBitTableHigh + n] = (t.entries[kBitTableRuns + 7 - n] << n) & 0xFF;
    for (int v = 0; v < 256; ++v) {
        int bits = 0;
        for (int b = v; b; b >>= 1)
            bits += b & 1;
        t.entries[kBitTableCount8 + v] = bits;
        if (v < 16)
            t.entries[kBitTableCount4 + v] = bits;
        if (v < 4)
            t.entries[kBitTableCount2 + v] = bits;
    }
    return t;
}

inline constexpr TBitTable kBitTable = InitBitTables();

// The table is complete at compile time, so there is nothing left to build at start-up.
inline void buildBitTables() {}

// The process-wide bit table of kBitTableSize entries; read-only, shared by all threads.
inline const int32_t* GetBitTable()
{
    return kBitTable.entries;
}

namespace bitrun_detail {

// One byte of a run: mask marks the run's bits, bits holds the other operand (a subset of mask).
template <int Kind>
inline void ApplyMasked(uint8_t& d, uint8_t mask, uint8_t bits)
{
    if constexpr (Kind == kBitRunSet)
        d = uint8_t((d & ~mask) | bits);
    else if constexpr (Kind == kBitRunAnd)
        d = uint8_t(d & (~mask | bits));
    else if constexpr (Kind == kBitRunOr)
        d = uint8_t(d | bits);
    else if constexpr (Kind == kBitRunAndNot)
        d = uint8_t(d & ~bits);
    else if constexpr (Kind == kBitRunXor)
        d = uint8_t(d ^ bits);
}

inline void ApplyMasked(int kind, uint8_t& d, uint8_t mask, uint8_t bits)
{
    switch (kind) {
    case kBitRunSet: ApplyMasked<kBitRunSet>(d, mask, bits); break;
    case kBitRunAnd: ApplyMasked<kBitRunAnd>(d, mask, bits); break;
    case kBitRunOr: ApplyMasked<kBitRunOr>(d, mask, bits); break;
    case kBitRunAndNot: ApplyMasked<kBitRunAndNot>(d, mask, bits); break;
    case kBitRunXor: ApplyMasked<kBitRunXor>(d, mask, bits); break;
    default: break;
    }
}

}  // namespace bitrun_detail

// Applies a constant bit (value 0 or not 0) to min(count, 8 - bit) bits of *p from bit 0..7.
inline void FillBitRunByte(uint8_t* p, int bit, int count, int value, int kind)
{
    if (count <= 0)
        return;
    const int n = count < 8 - bit ? count : 8 - bit;
    const uint8_t mask = uint8_t(kBitTable.entries[kBitTableLow + n] << bit);
    bitrun_detail::ApplyMasked(kind, *p, mask, value ? mask : uint8_t(0));
}

// Combines min(count, 8 - srcBit) bits of *src from srcBit into dst from dstBit 0..7; the bits may reach
// into dst[1], which is touched only then.
inline void CombineBitRunByte(const uint8_t* src, int srcBit, int count, uint8_t* dst, int dstBit, int kind)
{
    if (count <= 0)
        return;
    const int n = count < 8 - srcBit ? count : 8 - srcBit;
    const unsigned m = unsigned(kBitTable.entries[kBitTableLow + n]);
    const unsigned s = (unsigned(*src) >> srcBit) & m;
    const unsigned mask = m << dstBit;
    const unsigned bits = s << dstBit;
    bitrun_detail::ApplyMasked(kind, dst[0], uint8_t(mask), uint8_t(bits));
    if (mask > 0xFF)
        bitrun_detail::ApplyMasked(kind, dst[1], uint8_t(mask >> 8), uint8_t(bits >> 8));
}

// Applies a constant bit (value 0 or not 0) to count bits of the row from bitOffset.
void FillBitRun(uint8_t* row, int bitOffset, int count, int value, int kind);

// Combines count bits of src from srcBit into dst from dstBit. The two runs must not overlap in memory
// unless they are the same bits.
void CombineBitRun(const uint8_t* src, int srcBit, int count, uint8_t* dst, int dstBit, int kind);

}  // namespace koru
