/*
 * Checks bit-run fills and combines against a slow reference that handles one bit at a time. The
 * helpers build a repeatable byte pattern, apply the operation bit by bit to a copy, run the real
 * function on the other copy and compare the whole buffers, guard bytes included. Worked examples
 * with fixed bytes stand beside these comparisons, so that the reference is not the sole judge.
 * The lookup table is checked entry by entry.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/image/bit_runs.h"

using namespace koru;

namespace {

constexpr int kGuard = 2;  // guard bytes on each side of every destination

// Bits count from the least significant end: bit 10 is bit 2 of byte 1.
bool GetBit(const uint8_t* row, int b) { return (row[b >> 3] >> (b & 7)) & 1; }
void PutBit(uint8_t* row, int b, bool on)
{
    if (on)
        row[b >> 3] |= uint8_t(1u << (b & 7));
    else
        row[b >> 3] &= uint8_t(~(1u << (b & 7)));
}

// Bit-by-bit meaning of the run kinds.
bool Apply(int kind, bool d, bool s)
{
    // The same kind number goes to the reference and to the function under test, so these cases
    // must follow the library's numbering. Any other number leaves the destination as it is.
    switch (kind) {
    case 0: return s;
    case 1: return d && s;
    case 2: return d || s;
    case 3: return d && !s;
    case 4: return d != s;
    default: return d;
    }
}

std::vector<uint8_t> Pattern(size_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        // Taken from bits 23 to 30, because the low bits of such a generator repeat after short
        // periods. Equal seeds give equal bytes, so a failing case can be run again.
        b = uint8_t(seed >> 23);
    }
    return v;
}

// Fills buf (with guards) around the run and checks FillBitRun against the bit-by-bit reference.
void CheckFill(int bitOffset, int count, int value, int kind)
{
    // Whole bytes touched by the run plus one spare; a negative count is sized as 0. Offset 5 with
    // count 13 gives 25 / 8 + 1 = 4 bytes, and 8 with the guards.
    const int bytes = (bitOffset + (count > 0 ? count : 0) + 7) / 8 + 1;
    std::vector<uint8_t> buf = Pattern(size_t(bytes + 2 * kGuard), uint32_t(bitOffset * 131 + count * 7 + kind));
    std::vector<uint8_t> want = buf;
    for (int i = 0; i < count; ++i) {
        const int b = kGuard * 8 + bitOffset + i;
        // A nonzero value counts as a set bit, so 7 must act as 1.
        PutBit(want.data(), b, Apply(kind, GetBit(want.data(), b), value != 0));
    }
    FillBitRun(buf.data() + kGuard, bitOffset, count, value, kind);
    // The whole buffers are compared, so a changed bit outside the run, even in a guard byte,
    // fails the test.
    EXPECT_EQ(buf, want) << "offset " << bitOffset << " count " << count << " value " << value << " kind " << kind;
}

// The source row ends with the run's last byte, so an over-read shows under ASan.
void CheckCombine(int srcBit, int dstBit, int count, int kind)
{
    const std::vector<uint8_t> srcRow = Pattern(size_t((srcBit + count) / 8 + 2), uint32_t(srcBit * 977 + count));
    // From bit 7, 17 bits end in the third byte, so exact holds 3 bytes while srcRow holds 5. The
    // reference reads srcRow and the function reads exact; the run's bits are the same in both. A
    // count of 0 or less still gets one byte, so the pointer is valid.
    const std::vector<uint8_t> exact(srcRow.begin(), srcRow.begin() + (count > 0 ? (srcBit + count + 7) / 8 : 1));

    const int dstBytes = (dstBit + count + 7) / 8 + 1;
    std::vector<uint8_t> dst = Pattern(size_t(dstBytes + 2 * kGuard), uint32_t(dstBit * 31 + kind + 5));
    std::vector<uint8_t> want = dst;
    for (int i = 0; i < count; ++i) {
        const int b = kGuard * 8 + dstBit + i;
        PutBit(want.data(), b, Apply(kind, GetBit(want.data(), b), GetBit(srcRow.data(), srcBit + i)));
    }
    CombineBitRun(exact.data(), srcBit, count, dst.data() + kGuard, dstBit, kind);
    EXPECT_EQ(dst, want) << "src " << srcBit << " dst " << dstBit << " count " << count << " kind " << kind;
}

}  // namespace

// The table packs several small tables end to end: single bits from 0, masks of the low n bits
// from 8, masks from bit i upward from 16, masks up to and including bit i from 24, then bit
// counts for bytes from 32, for nibbles from 288 and for two-bit values from 304. Entry 16 is
// shared: it is the mask of the low 8 bits and also the mask from bit 0 upward, 255 in both roles.
TEST(BitTable, Contents)
{
    const int32_t* t = GetBitTable();
    ASSERT_EQ(t, GetBitTable());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(t[i], 1 << i) << i;
        EXPECT_EQ(t[24 + i], (1 << (i + 1)) - 1) << i;
        EXPECT_EQ(t[16 + i], (0xFF << i) & 0xFF) << i;
    }
    for (int n = 0; n <= 8; ++n)
        EXPECT_EQ(t[8 + n], (1 << n) - 1) << n;
    EXPECT_EQ(t[16], 255);
    EXPECT_EQ(t[23], 128);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(t[32 + v], __builtin_popcount(unsigned(v))) << v;
    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(t[288 + v], __builtin_popcount(unsigned(v))) << v;
    EXPECT_EQ(t[304], 0);
    EXPECT_EQ(t[305], 1);
    EXPECT_EQ(t[306], 1);
    EXPECT_EQ(t[307], 2);
}

TEST(BitRuns, FillExamples)
{
    uint8_t row[4] = {0, 0, 0, 0};
    // Bits 5 to 17 are set: the top three of byte 0, the whole of byte 1 and the low two of byte
    // 2.
    FillBitRun(row, 5, 13, 1, kBitRunSet);
    EXPECT_EQ(row[0], 0xE0);
    EXPECT_EQ(row[1], 0xFF);
    EXPECT_EQ(row[2], 0x03);
    EXPECT_EQ(row[3], 0x00);

    // Nothing for an empty run or an unknown kind.
    uint8_t same[3] = {0x5A, 0xA5, 0x3C};
    FillBitRun(same, 3, 0, 1, kBitRunSet);
    FillBitRun(same, 3, -4, 1, kBitRunSet);
    FillBitRun(same, 3, 12, 1, 5);
    FillBitRun(same, 3, 12, 1, -1);
    EXPECT_EQ(same[0], 0x5A);
    EXPECT_EQ(same[1], 0xA5);
    EXPECT_EQ(same[2], 0x3C);
}

TEST(BitRuns, FillMatchesBitwise)
{
    struct Case {
        int offset, count;
    };
    // Offsets and counts cover runs inside one byte, runs that end on a byte edge, runs over
    // several bytes, offsets of 8 and more, and empty and negative counts.
    const Case cases[] = {
        {0, 1},  {7, 1},  {3, 1},   {2, 4},   {0, 8},   {0, 7},  {1, 7},   {7, 2},  {6, 3},
        {5, 13}, {0, 16}, {3, 21},  {7, 17},  {7, 25},  {0, 40}, {4, 36},  {13, 3}, {9, 30},
        {0, 0},  {5, -2},
    };
    for (const Case& c : cases)
        for (int kind = 0; kind <= 5; ++kind)
            for (int value : {0, 1, 7})
                CheckFill(c.offset, c.count, value, kind);
}

TEST(BitRuns, FillByteStaysInItsByte)
{
    struct Case {
        int bit, count, value, kind;
        uint8_t before, after;
    };
    // A run that passes the end of the byte is cut there: from bit 6, a count of 5 sets only bits
    // 6 and 7, giving 0xC0. From bit 4, a count of 9 flips the high nibble, 0x5A ^ 0xF0 = 0xAA.
    const Case cases[] = {
        {0, 8, 1, kBitRunSet, 0x00, 0xFF},    {6, 5, 1, kBitRunSet, 0x00, 0xC0},
        {2, 3, 0, kBitRunSet, 0xFF, 0xE3},    {2, 3, 0, kBitRunAnd, 0xFF, 0xE3},
        {2, 3, 1, kBitRunAnd, 0x5A, 0x5A},    {7, 1, 1, kBitRunOr, 0x00, 0x80},
        {1, 4, 1, kBitRunAndNot, 0xFF, 0xE1}, {1, 4, 0, kBitRunAndNot, 0xFF, 0xFF},
        {4, 9, 1, kBitRunXor, 0x5A, 0xAA},    {3, 0, 1, kBitRunSet, 0x12, 0x12},
    };
    for (const Case& c : cases) {
        // The second byte shows whether the fill spills over.
        uint8_t b[2] = {c.before, 0x77};
        FillBitRunByte(b, c.bit, c.count, c.value, c.kind);
        EXPECT_EQ(b[0], c.after) << c.bit << " " << c.count << " kind " << c.kind;
        EXPECT_EQ(b[1], 0x77);
    }
}

TEST(BitRuns, CombineCopiesAcrossTwoDestinationBytes)
{
    // Eight source bits from offset 3 land in destination bits 6..13.
    const uint8_t src[2] = {0xA8, 0x05};  // bits 3..10 = 1,0,1,0,1,1,0,1
    uint8_t dst[3] = {0x15, 0x80, 0x3C};
    // The eight bits read as 0xB5. Shifted up by 6 they make 0x2D40, so 0x40 joins byte 0 and 0x2D
    // joins byte 1.
    CombineBitRun(src, 3, 8, dst, 6, kBitRunSet);
    EXPECT_EQ(dst[0], 0x55);  // bits 0..5 kept (0x15), bits 6, 7 = 1, 0
    EXPECT_EQ(dst[1], 0xAD);  // bits 8..13 = 1,0,1,1,0,1; bits 14, 15 kept (0x80)
    EXPECT_EQ(dst[2], 0x3C);
}

TEST(BitRuns, CombineMatchesBitwise)
{
    struct Case {
        int srcBit, dstBit, count;
    };
    const Case cases[] = {
        {0, 0, 1},   {7, 0, 1},   {0, 7, 1},   {7, 7, 1},    // single bits
        {2, 3, 4},   {1, 1, 6},   {0, 0, 8},   {3, 0, 5},    // within one byte
        {3, 6, 8},   {6, 2, 4},   {5, 5, 6},   {0, 4, 8},    // crossing one boundary
        {7, 7, 17},  {7, 0, 23},  {0, 7, 23},  {2, 5, 40},   // crossing several
        {0, 0, 64},  {4, 4, 36},  {1, 6, 33},  {6, 1, 33},
        {11, 19, 27}, {16, 3, 16}, {3, 0, 0},  {3, 4, -5},
    };
    for (const Case& c : cases)
        for (int kind = 0; kind <= 5; ++kind)
            CheckCombine(c.srcBit, c.dstBit, c.count, kind);
}

TEST(BitRuns, CombineSweep)
{
    // Offsets 0 to 8 take in each position within a byte and the start of the next, and counts up
    // to 26 reach across several bytes.
    for (int kind = 0; kind <= 4; ++kind)
        for (int s = 0; s < 9; ++s)
            for (int d = 0; d < 9; ++d)
                for (int count = 0; count <= 26; ++count) {
                    CheckCombine(s, d, count, kind);
                    // CheckCombine only records a failure, so the sweep stops here at the first
                    // one instead of printing thousands.
                    if (HasFailure())
                        return;
                }
}

TEST(BitRuns, CombineByteLimitsToRestOfSourceByte)
{
    struct Case {
        int srcBit, count, dstBit, kind;
        uint8_t src, d0, d1, want0, want1;
    };
    // The count is cut to what the source byte still holds, not to the destination byte. With
    // and-not, source 0x81 shifted up by 5 is 0x1020, which clears bit 5 of the first byte (0xDF)
    // and bit 4 of the second (0xEF).
    const Case cases[] = {
        // only 3 bits remain in the source byte from bit 5
        {5, 8, 0, kBitRunSet, 0xE0, 0x00, 0x00, 0x07, 0x00},
        // fits in the first destination byte: the second stays as it was
        {0, 4, 4, kBitRunSet, 0x0F, 0x00, 0x5A, 0xF0, 0x5A},
        // reaches into the second byte
        {0, 8, 5, kBitRunOr, 0xFF, 0x00, 0x00, 0xE0, 0x1F},
        {0, 8, 5, kBitRunAnd, 0x00, 0xFF, 0xFF, 0x1F, 0xE0},
        {0, 8, 5, kBitRunAndNot, 0x81, 0xFF, 0xFF, 0xDF, 0xEF},
        {0, 8, 5, kBitRunXor, 0xFF, 0xFF, 0x00, 0x1F, 0x1F},
        {2, 6, 7, 5, 0xFF, 0x12, 0x34, 0x12, 0x34},
    };
    for (const Case& c : cases) {
        uint8_t d[2] = {c.d0, c.d1};
        CombineBitRunByte(&c.src, c.srcBit, c.count, d, c.dstBit, c.kind);
        EXPECT_EQ(d[0], c.want0) << "kind " << c.kind << " dstBit " << c.dstBit;
        EXPECT_EQ(d[1], c.want1) << "kind " << c.kind << " dstBit " << c.dstBit;
    }
}
