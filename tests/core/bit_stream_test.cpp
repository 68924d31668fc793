/*
 * Exercises a growing byte buffer with one cursor, made of a byte and a bit position, that reads
 * and writes share. The usual path is to write, rewind and read back in the same order with the
 * same sizes, since the stream stores no marks between items. Other tests check the cursor after
 * skips and alignment, the block's capacity as it grows, is fitted or changes hands, and the
 * refusals: a failed read leaves the cursor in place, and a failed growth blocks later writes for
 * good.
 */
#include "core/util/bit_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// i counts bits from the start of the buffer, least significant first within each byte.
bool BitAt(const uint8_t* p, int64_t i)
{
    return (p[i / 8] >> (i % 8)) & 1;
}

// Writes 16 bytes into a stream whose block is exactly 16 bytes long.
void WriteExact16(CBitStream& s, const uint8_t* src)
{
    // One write of 16 bytes into a fresh stream would take a second step, as a length that is an
    // exact multiple of the step does in the Fit test. After 15 bytes the block is 16 long and the
    // last byte just fits.
    ASSERT_TRUE(s.WriteBytes(src, 15));
    ASSERT_TRUE(s.WriteBytes(src + 15, 1));
    ASSERT_EQ(s.GetCapacity(), 16);
}

}  // namespace

TEST(BitStream, BitWritesPackLeastSignificantFirst)
{
    CBitStream s(64);
    const uint8_t three = 0x05;  // bits 1, 0, 1
    const uint8_t ones = 0xFF;
    ASSERT_TRUE(s.WriteBits(&three, 3));
    // The first five ones fill bits 3 to 7 of byte 0, giving 0xFD, and the other three open byte
    // 1. The cursor is then at bit 11, byte 1 bit 3, and the length counts the started byte as a
    // whole one.
    ASSERT_TRUE(s.WriteBits(&ones, 8));
    EXPECT_EQ(s.GetData()[0], 0xFD);
    // Only the three written bits are compared; the rest of the byte is not part of the result.
    EXPECT_EQ(s.GetData()[1] & 0x07, 0x07);
    EXPECT_EQ(s.GetBytePos(), 1);
    EXPECT_EQ(s.GetBitPos(), 3);
    EXPECT_EQ(s.GetLength(), 2);
    // A count of 0 is refused, not treated as an empty success.
    EXPECT_FALSE(s.WriteBits(&ones, 0));
}

TEST(BitStream, PadTo4CompletesPartialByteThenBytes)
{
    for (bool fill : {true, false}) {
        CBitStream s(64);
        const uint8_t bytes[5] = {1, 2, 3, 4, 5};
        const uint8_t two = 0x02;  // bits 0, 1
        ASSERT_TRUE(s.WriteBytes(bytes, 5));
        ASSERT_TRUE(s.WriteBits(&two, 2));
        // The cursor stands at byte 5, bit 2. Padding first completes that byte, where ones give
        // 0xFC | 0x02 = 0xFE, and then adds bytes 6 and 7 to reach a multiple of four.
        ASSERT_TRUE(s.PadTo4(fill));
        EXPECT_EQ(s.GetBytePos(), 8);
        EXPECT_EQ(s.GetBitPos(), 0);
        const uint8_t* d = s.GetData();
        EXPECT_EQ(std::memcmp(d, bytes, 5), 0);
        EXPECT_EQ(d[5], fill ? 0xFE : 0x02) << fill;
        EXPECT_EQ(d[6], fill ? 0xFF : 0x00);
        EXPECT_EQ(d[7], fill ? 0xFF : 0x00);
        // Already aligned: nothing more.
        ASSERT_TRUE(s.PadTo4(fill));
        EXPECT_EQ(s.GetBytePos(), 8);
    }
}

TEST(BitStream, Int32RoundTripAlignedAndAtBitOffset)
{
    // Two of the values have the top bit set, which would show a sign bit smeared by a right shift
    // when a value is split across bytes.
    const int32_t values[] = {0x12345678, -2, std::numeric_limits<int32_t>::min(), 1};
    for (int offset : {0, 3, 7}) {
        CBitStream s(16);
        ASSERT_TRUE(s.SkipBits(offset));
        for (int32_t v : values)
            ASSERT_TRUE(s.WriteInt32(v));
        EXPECT_EQ(int64_t(s.GetBytePos()) * 8 + s.GetBitPos(), offset + 32 * 4);
        // Rewind clears the bit position too, so the same skip leads back to the first value.
        ASSERT_TRUE(s.Rewind());
        ASSERT_TRUE(s.SkipBits(offset));
        for (int32_t v : values)
            EXPECT_EQ(s.ReadInt32(), v) << "offset " << offset;
        EXPECT_EQ(int64_t(s.GetBytePos()) * 8 + s.GetBitPos(), offset + 32 * 4);
    }
    // Aligned values are stored least significant byte first.
    CBitStream s(16);
    ASSERT_TRUE(s.WriteInt32(0x11223344));
    EXPECT_EQ(s.GetData()[0], 0x44);
    EXPECT_EQ(s.GetData()[3], 0x11);
}

TEST(BitStream, ReadBytesFromBitOffset)
{
    CBitStream s(16);
    const uint8_t src[16] = {0xA5, 0x3C, 0xF0, 0x0F};
    WriteExact16(s, src);
    s.Rewind();
    ASSERT_TRUE(s.SkipBits(4));
    uint8_t out[2] = {0, 0};
    ASSERT_TRUE(s.ReadBytes(out, 2));
    EXPECT_EQ(out[0], 0xCA);  // high nibble of 0xA5, low nibble of 0x3C
    EXPECT_EQ(out[1], 0x03);  // high nibble of 0x3C, low nibble of 0xF0
    EXPECT_EQ(s.GetBytePos(), 2);
    EXPECT_EQ(s.GetBitPos(), 4);
}

// Random chunks written at every bit offset through every write path read back identically.
TEST(BitStream, MixedChunksRoundTrip)
{
    // The fixed seed makes each run produce the same chunks.
    std::mt19937 rng(7);
    struct Chunk {
        int kind;  // 0 bits, 1 bytes, 2 int32
        int n;     // bits for kind 0, bytes for kind 1
        std::vector<uint8_t> bytes;
        int32_t value;
    };
    std::vector<Chunk> chunks;
    // A step of 5 makes the block grow often and at places that do not line up with the chunks.
    CBitStream s(5);
    for (int i = 0; i < 400; ++i) {
        Chunk c{int(rng() % 3), int(rng() % 70) + 1, {}, int32_t(rng())};
        // n / 8 + 1 bytes hold n bits whether or not n is a multiple of 8; a byte chunk is then
        // resized to exactly n.
        c.bytes.resize(size_t(c.n / 8 + 1));
        if (c.kind == 1)
            c.bytes.resize(size_t(c.n));
        for (auto& b : c.bytes)
            b = uint8_t(rng());
        if (c.kind == 0) {
            ASSERT_TRUE(s.WriteBits(c.bytes.data(), c.n));
        } else if (c.kind == 1) {
            ASSERT_TRUE(s.WriteBytes(c.bytes.data(), c.n));
        } else {
            ASSERT_TRUE(s.WriteInt32(c.value));
        }
        chunks.push_back(c);
    }
    s.Rewind();
    for (const Chunk& c : chunks) {
        if (c.kind == 0) {
            // The 0xEE filling makes it visible if ReadBits changes bits past the count in its
            // last byte.
            std::vector<uint8_t> out(c.bytes.size(), 0xEE);
            ASSERT_TRUE(s.ReadBits(out.data(), c.n));
            for (int b = 0; b < c.n; ++b)
                ASSERT_EQ(BitAt(out.data(), b), BitAt(c.bytes.data(), b));
            // Destination bits past the count keep their values.
            for (int b = c.n; b < (c.n + 7) / 8 * 8; ++b)
                ASSERT_EQ(BitAt(out.data(), b), bool((0xEE >> (b % 8)) & 1));
        } else if (c.kind == 1) {
            std::vector<uint8_t> out(c.bytes.size());
            ASSERT_TRUE(s.ReadBytes(out.data(), c.n));
            ASSERT_EQ(out, c.bytes);
        } else {
            ASSERT_EQ(s.ReadInt32(), c.value);
        }
    }
}

// A write inside existing content changes exactly the written bits.
TEST(BitStream, OverwriteTouchesOnlyWrittenBits)
{
    for (int start = 0; start < 12; ++start) {
        for (int count : {1, 5, 7, 8, 9, 16, 23, 40}) {
            CBitStream s(8);
            std::vector<uint8_t> ones(16, 0xFF);
            // All 128 bits start as ones and zeros are written over them, so a bit cleared outside
            // the range, or one missed inside it, shows in the scan below. Rewinding and writing
            // must also keep the content after the cursor.
            ASSERT_TRUE(s.WriteBytes(ones.data(), 16));
            s.Rewind();
            ASSERT_TRUE(s.SkipBits(start));
            const std::vector<uint8_t> zeros(8, 0);
            ASSERT_TRUE(s.WriteBits(zeros.data(), count));
            EXPECT_EQ(int64_t(s.GetBytePos()) * 8 + s.GetBitPos(), start + count);
            for (int b = 0; b < 128; ++b) {
                const bool written = b >= start && b < start + count;
                ASSERT_EQ(BitAt(s.GetData(), b), !written) << start << " " << count << " bit " << b;
            }
        }
    }
}

TEST(BitStream, ReadsStopAtCapacityAndMoveNothing)
{
    CBitStream empty(16);
    uint8_t out[8] = {};
    EXPECT_FALSE(empty.ReadBits(out, 1));
    EXPECT_FALSE(empty.ReadBytes(out, 1));
    // ReadInt32 returns 0 on failure, which is also a valid value; the unmoved cursor is what
    // tells the two apart.
    EXPECT_EQ(empty.ReadInt32(), 0);

    CBitStream s(16);
    // The block is full, so the end of the capacity and the end of the content coincide.
    const uint8_t src[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    WriteExact16(s, src);
    s.Rewind();
    ASSERT_TRUE(s.SkipBytes(13));
    EXPECT_EQ(s.ReadInt32(), 0);  // only 3 bytes left
    EXPECT_EQ(s.GetBytePos(), 13);
    EXPECT_FALSE(s.ReadBytes(out, 4));
    // From byte 13, 24 bits remain: 25 are refused as a whole, with no partial read, and 24
    // succeed.
    EXPECT_FALSE(s.ReadBits(out, 25));
    EXPECT_EQ(s.GetBytePos(), 13);
    EXPECT_EQ(s.GetBitPos(), 0);
    EXPECT_TRUE(s.ReadBits(out, 24));  // exactly to the end
    EXPECT_EQ(s.GetBytePos(), 16);
    EXPECT_EQ(s.GetCapacity(), 16);

    // Unaligned: 3 bytes and 4 bits left.
    s.Rewind();
    ASSERT_TRUE(s.SkipBytes(12));
    ASSERT_TRUE(s.SkipBits(4));
    // 28 bits are left and 32 are needed. Whole bytes alone would suggest that 4 remain, so the
    // bit position has to count in the limit.
    EXPECT_EQ(s.ReadInt32(), 0);
    EXPECT_FALSE(s.ReadBytes(out, 4));
    EXPECT_EQ(s.GetBytePos(), 12);
    EXPECT_EQ(s.GetBitPos(), 4);
    EXPECT_FALSE(s.ReadBits(out, 0));
    EXPECT_FALSE(s.ReadBytes(out, -1));
}

TEST(BitStream, BackwardSkipsClampAtStart)
{
    CBitStream s(16);
    ASSERT_TRUE(s.SkipBytes(4));
    ASSERT_TRUE(s.SkipBytes(-10));
    EXPECT_EQ(s.GetBytePos(), 0);
    EXPECT_EQ(s.GetBitPos(), 0);

    ASSERT_TRUE(s.SkipBits(19));  // byte 2, bit 3
    ASSERT_TRUE(s.SkipBits(-5));  // byte 1, bit 6
    EXPECT_EQ(s.GetBytePos(), 1);
    EXPECT_EQ(s.GetBitPos(), 6);
    // Bit 14 less 15 would be -1; the cursor stops at 0 and the call still succeeds.
    ASSERT_TRUE(s.SkipBits(-15));
    EXPECT_EQ(s.GetBytePos(), 0);
    EXPECT_EQ(s.GetBitPos(), 0);
    // The smallest int32 has no positive counterpart, so the skip must not depend on negating it
    // in 32 bits.
    ASSERT_TRUE(s.SkipBits(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(s.GetBytePos(), 0);
    // A backward byte skip keeps the bit cursor.
    ASSERT_TRUE(s.SkipBits(21));
    // 21 bits is byte 2, bit 5; one byte back gives byte 1, bit 5.
    ASSERT_TRUE(s.SkipBytes(-1));
    EXPECT_EQ(s.GetBytePos(), 1);
    EXPECT_EQ(s.GetBitPos(), 5);
}

TEST(BitStream, Align)
{
    struct Case {
        int bits;
        int n;
        int bytePos;
    };
    // A started byte is completed first and the byte position then rounded up to a multiple of n:
    // 43 bits is byte 5, bit 3, which becomes 6 and then 8. n need not be a power of two: 9 bits
    // becomes byte 2 and then 3. With n of 0 or less nothing moves, not even the bit position.
    const Case cases[] = {{43, 4, 8}, {40, 4, 8}, {32, 4, 4}, {33, 1, 5}, {33, 0, 4}, {33, -2, 4}, {9, 3, 3}};
    for (const Case& c : cases) {
        CBitStream s(16);
        ASSERT_TRUE(s.SkipBits(c.bits));
        ASSERT_TRUE(s.Align(c.n));
        EXPECT_EQ(s.GetBytePos(), c.bytePos) << c.bits << " " << c.n;
        EXPECT_EQ(s.GetBitPos(), c.n <= 0 ? c.bits % 8 : 0);
    }
}

TEST(BitStream, GrowsInWholeSteps)
{
    const int32_t step = 1048576;
    CBitStream s(step);
    EXPECT_EQ(s.GetCapacity(), 0);
    // Construction allocates nothing; the first write takes the first step.
    EXPECT_EQ(s.GetData(), nullptr);
    ASSERT_TRUE(s.WriteInt32(7));
    EXPECT_EQ(s.GetCapacity(), step);
    std::vector<uint8_t> big(3000000, 0x5A);
    ASSERT_TRUE(s.WriteBytes(big.data(), int32_t(big.size())));
    // The 3000004 bytes would fit in three steps, but growing from one step leads to four, so the
    // capacity can depend on the order of writes.
    EXPECT_EQ(s.GetCapacity(), 4 * step);
    EXPECT_EQ(s.GetBytePos(), 3000004);
    s.Rewind();
    EXPECT_EQ(s.ReadInt32(), 7);
    std::vector<uint8_t> back(big.size());
    ASSERT_TRUE(s.ReadBytes(back.data(), int32_t(back.size())));
    EXPECT_EQ(back, big);

    // Free drops the block and resets the cursor but keeps the step, so the next write starts
    // again with one step.
    s.Free();
    EXPECT_EQ(s.GetData(), nullptr);
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(s.GetBytePos(), 0);
    ASSERT_TRUE(s.WriteInt32(1));
    EXPECT_EQ(s.GetCapacity(), step);
}

// Fit gives the capacity a freed stream takes for the same bytes, larger or smaller than before, and keeps
// them; a released block can be adopted by another stream as its empty block.
TEST(BitStream, FitReleaseAndAdopt)
{
    std::vector<uint8_t> bytes(5000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    struct Case {
        int32_t reserve, length, fitted;
    };
    // The fitted capacity is the first multiple of 1024 above the length: 5000 gives 5120, while
    // 1024 gives 2048 because an exact multiple takes one step more. The reserves make Fit shrink
    // a large block as well as handle one of ordinary size.
    const Case cases[] = {{100000, 5000, 5120}, {0, 5000, 5120}, {100000, 1024, 2048}, {0, 4, 1024}};
    for (const Case& c : cases) {
        CBitStream fresh(1024);
        ASSERT_TRUE(fresh.WriteBytes(bytes.data(), c.length));
        CBitStream s(1024);
        ASSERT_TRUE(s.Reserve(c.reserve));
        ASSERT_TRUE(s.WriteBytes(bytes.data(), c.length));
        ASSERT_TRUE(s.Fit());
        EXPECT_EQ(s.GetCapacity(), c.fitted) << c.reserve << " " << c.length;
        EXPECT_EQ(s.GetCapacity(), fresh.GetCapacity());
        EXPECT_EQ(std::memcmp(s.GetData(), bytes.data(), size_t(c.length)), 0);
    }

    CBitStream a(1024), b(1024);
    ASSERT_TRUE(a.WriteBytes(bytes.data(), 3000));
    int32_t capacity = 0;
    // The block leaves a together with its capacity, and until Adopt only this test holds it.
    uint8_t* block = a.Release(capacity);
    EXPECT_EQ(capacity, 3072);
    EXPECT_EQ(a.GetData(), nullptr);
    EXPECT_EQ(a.GetCapacity(), 0);
    // b gets a block of its own first, so Adopt has to replace existing content and set the length
    // back to 0.
    ASSERT_TRUE(b.WriteInt32(1));
    b.Adopt(block, capacity);
    EXPECT_EQ(b.GetData(), block);
    EXPECT_EQ(b.GetCapacity(), 3072);
    EXPECT_EQ(b.GetLength(), 0);
    // 3072 bytes fill the adopted block to the last byte, and the unchanged pointer shows that it
    // was not moved.
    ASSERT_TRUE(b.WriteBytes(bytes.data(), 3072));
    EXPECT_EQ(b.GetData(), block);  // no growth was needed
}

// A growth that cannot happen fails cleanly, the flag sticks, and what was written stays readable.
TEST(BitStream, FailedGrowthIsStickyAndKeepsContents)
{
    CBitStream s(16);
    ASSERT_TRUE(s.WriteInt32(0x0BADF00D));
    ASSERT_TRUE(s.WriteInt32(42));
    const int32_t capacity = s.GetCapacity();
    EXPECT_FALSE(s.IsFailed());

    // The refused request must leave the old block, capacity and cursor as they were.
    EXPECT_FALSE(s.Reserve(std::numeric_limits<int32_t>::max()));
    EXPECT_TRUE(s.IsFailed());
    EXPECT_EQ(s.GetCapacity(), capacity);
    EXPECT_EQ(s.GetBytePos(), 8);

    // Writes that need no growth fail too, and nothing moves.
    EXPECT_FALSE(s.Reserve(1));
    EXPECT_FALSE(s.WriteInt32(5));
    const uint8_t one = 1;
    EXPECT_FALSE(s.WriteBytes(&one, 1));
    EXPECT_FALSE(s.WriteBits(&one, 1));
    // A skip forward counts as a write here and is refused as well, although byte 9 lies within
    // the capacity.
    EXPECT_FALSE(s.SkipBytes(1));
    EXPECT_EQ(s.GetBytePos(), 8);

    // Reading back what fits still works and advances.
    s.Rewind();
    EXPECT_EQ(s.ReadInt32(), 0x0BADF00D);
    EXPECT_EQ(s.ReadInt32(), 42);
    EXPECT_EQ(s.GetBytePos(), 8);

    s.Free();
    // Free gives the block back but does not clear the failure, so the stream cannot be put to use
    // again by freeing it.
    EXPECT_TRUE(s.IsFailed());
    EXPECT_FALSE(s.WriteInt32(1));
}

TEST(BitStream, HugeRequestsFailWithoutCrash)
{
    {
        CBitStream s(1 << 20);
        std::vector<uint8_t> small(4, 0);
        ASSERT_TRUE(s.WriteBytes(small.data(), 4));
        // From byte 4 the target would be 2147483651, beyond int32, so the sum must not wrap to a
        // negative position. The call fails and the cursor stays at 4.
        EXPECT_FALSE(s.SkipBytes(std::numeric_limits<int32_t>::max()));
        EXPECT_TRUE(s.IsFailed());
        EXPECT_EQ(s.GetBytePos(), 4);
    }
    {
        CBitStream s(0);  // a zero step still grows
        ASSERT_TRUE(s.WriteInt32(3));
        ASSERT_TRUE(s.WriteInt32(4));
        s.Rewind();
        EXPECT_EQ(s.ReadInt32(), 3);
        EXPECT_EQ(s.ReadInt32(), 4);
    }
}
