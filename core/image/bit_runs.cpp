/*
 * Fills or combines runs of bits that may start and end inside a byte, with bit 0 as the lowest
 * bit of each byte. The public functions drop empty runs and turn the run-time kind into a
 * template argument, so the inner loops need not test it. Each run is then split into a partial
 * head, whole bytes and a partial tail, with masks protecting the neighbouring bits.
 */
#include "core/image/bit_runs.h"

#include <cstring>

namespace koru {
namespace {

using bitrun_detail::ApplyMasked;

// Offset 5 with count 14 takes 3 bits in the head under mask 0xE0, then one whole byte, then a
// tail of 3 bits.
template <int Kind>
void FillBitRunT(uint8_t* row, int bitOffset, int count, bool on)
{
    uint8_t* p = row + (bitOffset >> 3);
    const int bit = bitOffset & 7;
    const int first = 8 - bit;
    const uint8_t bits = on ? 0xFF : 0x00;
    // The run ends before the top of its first byte, so one mask bounded on both sides is enough.
    // A run that exactly reaches the top takes the head path and leaves nothing over.
    if (count < first) {
        const uint8_t mask = uint8_t(kBitTable.entries[kBitTableLow + count] << bit);
        ApplyMasked<Kind>(*p, mask, uint8_t(bits & mask));
        return;
    }
    const uint8_t head = uint8_t(0xFF << bit);
    ApplyMasked<Kind>(*p++, head, uint8_t(bits & head));
    count -= first;

    const int whole = count >> 3;
    if constexpr (Kind == kBitRunSet) {
        std::memset(p, bits, size_t(whole));
    } else if constexpr (Kind == kBitRunAnd || Kind == kBitRunAndNot) {
        // Clears for AND with 0 and for AND-NOT with 1. The opposite values change no bits, so
        // those bytes are skipped.
        if (on == (Kind == kBitRunAndNot))
            std::memset(p, 0, size_t(whole));
    } else if constexpr (Kind == kBitRunOr) {
        if (on)
            std::memset(p, 0xFF, size_t(whole));
    } else {
        if (on)
            for (int i = 0; i < whole; ++i)
                p[i] = uint8_t(~p[i]);
    }
    p += whole;

    const int tail = count & 7;
    // Without this test, a run ending on a byte boundary would access the byte after it.
    if (tail) {
        const uint8_t mask = uint8_t(kBitTable.entries[kBitTableLow + tail]);
        ApplyMasked<Kind>(*p, mask, uint8_t(bits & mask));
    }
}

// Combines n source bits, right-aligned in s (n <= 8), into dst from bit d (0..7), touching dst[1] only
// when the bits reach it.
template <int Kind>
inline void PutBits(uint8_t* dst, int d, unsigned s, int n)
{
    // Up to 15 bits wide. With d = 6 and n = 5 the mask is 0x7C0: 0xC0 goes to the first byte and
    // 0x07 to the second.
    const unsigned mask = unsigned(kBitTable.entries[kBitTableLow + n]) << d;
    const unsigned bits = s << d;
    ApplyMasked<Kind>(dst[0], uint8_t(mask), uint8_t(bits));
    if (mask > 0xFF)
        ApplyMasked<Kind>(dst[1], uint8_t(mask >> 8), uint8_t(bits >> 8));
}

// Advances to a source byte boundary first, so the main loop reads whole source bytes and only the
// writes straddle two bytes. d stays the destination bit position throughout.
template <int Kind>
void CombineBitRunT(const uint8_t* src, int srcBit, int count, uint8_t* dst, int dstBit)
{
    src += srcBit >> 3;
    dst += dstBit >> 3;
    const int s = srcBit & 7;
    int d = dstBit & 7;
    const int first = 8 - s;
    if (count < first) {
        PutBits<Kind>(dst, d, (unsigned(*src) >> s) & unsigned(kBitTable.entries[kBitTableLow + count]), count);
        return;
    }
    PutBits<Kind>(dst, d, unsigned(*src) >> s, first);
    ++src;
    count -= first;
    d += first;
    // d is at most 15 here, so one step brings it back to 0..7.
    if (d >= 8) {
        ++dst;
        d -= 8;
    }

    const int whole = count >> 3;
    if (d == 0) {
        for (int i = 0; i < whole; ++i)
            ApplyMasked<Kind>(dst[i], 0xFF, src[i]);
    } else {
        // With d = 3, the low 5 bits of a source byte go under mask 0xF8 and its top 3 under 0x07
        // of the next byte. The masks do not overlap, so each destination bit is combined once,
        // which XOR depends on.
        const uint8_t hiMask = uint8_t(0xFF << d);
        const uint8_t loMask = uint8_t(~hiMask);
        for (int i = 0; i < whole; ++i) {
            const uint8_t b = src[i];
            ApplyMasked<Kind>(dst[i], hiMask, uint8_t(b << d));
            ApplyMasked<Kind>(dst[i + 1], loMask, uint8_t(b >> (8 - d)));
        }
    }
    src += whole;
    dst += whole;

    const int tail = count & 7;
    // Skipped when no bits remain, so the source is not read past its run.
    if (tail)
        PutBits<Kind>(dst, d, unsigned(*src) & unsigned(kBitTable.entries[kBitTableLow + tail]), tail);
}

}  // namespace

// Any non-zero value means one bits. An unknown kind leaves the row unchanged.
void FillBitRun(uint8_t* row, int bitOffset, int count, int value, int kind)
{
    if (count <= 0)
        return;
    const bool on = value != 0;
    switch (kind) {
    case kBitRunSet: FillBitRunT<kBitRunSet>(row, bitOffset, count, on); break;
    case kBitRunAnd: FillBitRunT<kBitRunAnd>(row, bitOffset, count, on); break;
    case kBitRunOr: FillBitRunT<kBitRunOr>(row, bitOffset, count, on); break;
    case kBitRunAndNot: FillBitRunT<kBitRunAndNot>(row, bitOffset, count, on); break;
    case kBitRunXor: FillBitRunT<kBitRunXor>(row, bitOffset, count, on); break;
    default: break;
    }
}

void CombineBitRun(const uint8_t* src, int srcBit, int count, uint8_t* dst, int dstBit, int kind)
{
    if (count <= 0)
        return;
    switch (kind) {
    case kBitRunSet: CombineBitRunT<kBitRunSet>(src, srcBit, count, dst, dstBit); break;
    case kBitRunAnd: CombineBitRunT<kBitRunAnd>(src, srcBit, count, dst, dstBit); break;
    case kBitRunOr: CombineBitRunT<kBitRunOr>(src, srcBit, count, dst, dstBit); break;
    case kBitRunAndNot: CombineBitRunT<kBitRunAndNot>(src, srcBit, count, dst, dstBit); break;
    case kBitRunXor: CombineBitRunT<kBitRunXor>(src, srcBit, count, dst, dstBit); break;
    default: break;
    }
}

}  // namespace koru
