/*
 * Exercises a growable byte buffer whose unused space stays zero, so its contents can also be read
 * as a C string. The tests follow one life cycle: appends double the block from 16 bytes, a
 * refused growth sets a lasting failure flag, Reset returns to an empty 16-byte block, and Free
 * drops the block until the next append. Two helpers compare the used bytes and check the zero
 * tail.
 */
#include "core/util/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

std::vector<uint8_t> Contents(const CByteBuffer& b)
{
    // The length bounds the copy, so zero bytes inside the data are compared too and the tail is
    // left out.
    return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetLength());
}

// Every byte from the length to the end of the block is zero.
bool TailIsZero(const CByteBuffer& b)
{
    for (uint64_t i = b.GetLength(); i < b.GetCapacity(); ++i)
        if (b.GetData()[i] != 0)
            return false;
    // A completely full block fails as well: at least one zero must follow the data, or the
    // EXPECT_STREQ checks would read past the end.
    return b.GetLength() < b.GetCapacity();
}

}  // namespace

TEST(ByteBuffer, GrowsByDoublingAndKeepsZeroTail)
{
    CByteBuffer b;
    EXPECT_EQ(b.GetCapacity(), 16u);
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_TRUE(TailIsZero(b));
    const char text[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    ASSERT_TRUE(b.Append(text, 15));
    EXPECT_EQ(b.GetCapacity(), 16u);
    EXPECT_TRUE(TailIsZero(b));
    // The 16th byte would fit the block exactly but leave no room for the closing zero, so the
    // capacity doubles here already.
    ASSERT_TRUE(b.AppendByte('p'));
    EXPECT_EQ(b.GetCapacity(), 32u);
    EXPECT_TRUE(TailIsZero(b));
    ASSERT_TRUE(b.Append(text + 16, 20));  // 36 bytes: two doublings at once
    EXPECT_EQ(b.GetCapacity(), 64u);
    EXPECT_TRUE(TailIsZero(b));
    EXPECT_STREQ(reinterpret_cast<const char*>(b.GetData()), text);
    EXPECT_FALSE(b.IsFailed());

    b.Reset();
    EXPECT_EQ(b.GetCapacity(), 16u);
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_TRUE(TailIsZero(b));
}

TEST(ByteBuffer, IntegerAndStringAppends)
{
    CByteBuffer b;
    ASSERT_TRUE(b.AppendByte(0x1234));
    ASSERT_TRUE(b.AppendInt16(0xA1B2));
    ASSERT_TRUE(b.AppendInt32(0x01020304));
    ASSERT_TRUE(b.AppendInt16Swapped(0xA1B2, true));
    ASSERT_TRUE(b.AppendInt16Swapped(0xA1B2, false));
    ASSERT_TRUE(b.AppendInt32Swapped(0x01020304, true));
    ASSERT_TRUE(b.AppendInt32Swapped(0x01020304, false));
    ASSERT_TRUE(b.AppendString("8BPS"));
    ASSERT_TRUE(b.AppendString(""));
    // Plain appends store the low byte first, and a true flag reverses that. AppendByte keeps the
    // low 8 bits of 0x1234, and the string goes in without its terminator.
    const std::vector<uint8_t> expected = {0x34, 0xB2, 0xA1, 0x04, 0x03, 0x02, 0x01, 0xA1, 0xB2, 0xB2, 0xA1,
                                           0x01, 0x02, 0x03, 0x04, 0x04, 0x03, 0x02, 0x01, '8', 'B', 'P', 'S'};
    EXPECT_EQ(Contents(b), expected);
    EXPECT_TRUE(TailIsZero(b));
}

TEST(ByteBuffer, PadTo)
{
    struct Case {
        int length;
        int n;
        int after;
    };
    // Lengths round up to a multiple of n, so 13 with 4 gives 16. With n = 8 or 0 a length of 5
    // stays as it is, and the call still reports success.
    const Case cases[] = {{6, 4, 8}, {8, 4, 8}, {7, 4, 8}, {5, 4, 8}, {5, 2, 6}, {6, 2, 6},
                          {6, 3, 6}, {5, 8, 5}, {5, 0, 5}, {0, 4, 0}, {13, 4, 16}};
    for (const Case& c : cases) {
        CByteBuffer b;
        const std::vector<uint8_t> ones(size_t(c.length), 0xFF);
        ASSERT_TRUE(b.Append(ones.data(), ones.size()));
        ASSERT_TRUE(b.PadTo(c.n));
        ASSERT_EQ(b.GetLength(), uint64_t(c.after)) << c.length << " " << c.n;
        for (int i = c.length; i < c.after; ++i)
            EXPECT_EQ(b.GetData()[i], 0);
    }
}

// A growth that cannot happen leaves the buffer as it was and says so.
TEST(ByteBuffer, FailedGrowthKeepsOldBlock)
{
    CByteBuffer b;
    ASSERT_TRUE(b.AppendString("keep me"));
    const uint8_t* before = b.GetData();
    const uint64_t capacity = b.GetCapacity();
    // These sizes strain the arithmetic where size_t has 64 bits: 7 + max wraps to 6, max - 7 plus
    // 7 leaves no room for a closing zero, and the last needs a capacity beyond 2^63, where
    // another doubling wraps to 0. The refusal must come before any copying, since "x" holds just
    // two bytes.
    const size_t hugeSizes[] = {std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max() - 7,
                                (size_t(1) << 63) + 1};
    for (size_t n : hugeSizes) {
        EXPECT_FALSE(b.Append("x", n)) << n;
        EXPECT_TRUE(b.IsFailed());
        EXPECT_EQ(b.GetData(), before);
        EXPECT_EQ(b.GetCapacity(), capacity);
        EXPECT_EQ(b.GetLength(), 7u);
        EXPECT_STREQ(reinterpret_cast<const char*>(b.GetData()), "keep me");
    }
    // Small appends still work afterwards; the flag keeps the earlier loss visible.
    EXPECT_TRUE(b.AppendByte('!'));
    EXPECT_STREQ(reinterpret_cast<const char*>(b.GetData()), "keep me!");
    EXPECT_TRUE(b.IsFailed());
    b.Reset();
    EXPECT_FALSE(b.IsFailed());
}

TEST(ByteBuffer, FreeReleasesAndAppendStartsAgain)
{
    CByteBuffer b;
    ASSERT_TRUE(b.AppendString("abc"));
    b.Free();
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetLength(), 0u);
    // Length 0 is already a multiple of 4, so padding succeeds without a block.
    EXPECT_TRUE(b.PadTo(4));
    ASSERT_TRUE(b.AppendString("xyz"));
    EXPECT_EQ(b.GetCapacity(), 16u);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.GetData()), "xyz");
    EXPECT_TRUE(TailIsZero(b));
}
