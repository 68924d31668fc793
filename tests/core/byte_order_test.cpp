/*
 * Checks byte swapping in place, word assembly from two parts, and bit reversal within a byte.
 * Swaps and reversals are their own inverse, which the tests use by applying them twice and
 * expecting the starting bytes.
 */
#include "core/util/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

TEST(ByteOrder, SwapBytesInPlaceAtAnyAlignment)
{
    uint8_t buf[7] = {0, 1, 2, 3, 4, 5, 6};
    // Offset 1 reverses bytes 1 to 4, and the neighbours at 0 and 5 must survive.
    SwapBytes32(buf + 1);
    const uint8_t swapped32[7] = {0, 4, 3, 2, 1, 5, 6};
    EXPECT_EQ(std::memcmp(buf, swapped32, 7), 0);
    SwapBytes16(buf + 5);
    const uint8_t swapped16[7] = {0, 4, 3, 2, 1, 6, 5};
    EXPECT_EQ(std::memcmp(buf, swapped16, 7), 0);

    SwapBytes16If(buf, false);
    SwapBytes32If(buf, false);
    EXPECT_EQ(std::memcmp(buf, swapped16, 7), 0);
    SwapBytes16If(buf + 5, true);
    SwapBytes32If(buf + 1, true);
    const uint8_t original[7] = {0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(buf, original, 7), 0);
}

TEST(ByteOrder, MakeWord16)
{
    EXPECT_EQ(MakeWord16(0x34, 0x12), 0x1234);
    EXPECT_EQ(MakeWord16(0xFF, 0xFF), 0xFFFF);
    // The parts are added, not OR-ed: 300 + 1 x 256 = 556, whereas OR would give 300.
    EXPECT_EQ(MakeWord16(300, 1), 556);     // low spills into high
    EXPECT_EQ(MakeWord16(0x01, 0x1FF), 0xFF01);  // truncated to 16 bits
}

TEST(ByteOrder, ReverseByteBits)
{
    for (int bit = 0; bit < 8; ++bit) {
        uint8_t b = uint8_t(1u << bit);
        ReverseByteBits(&b);
        EXPECT_EQ(b, uint8_t(1u << (7 - bit)));
    }
    // The mixed pattern 0x2C is 00101100, which reads backwards as 00110100, or 0x34.
    const uint8_t cases[][2] = {{0x00, 0x00}, {0xFF, 0xFF}, {0x0F, 0xF0}, {0xA0, 0x05}, {0x2C, 0x34}};
    for (const auto& c : cases) {
        uint8_t b = c[0];
        ReverseByteBits(&b);
        EXPECT_EQ(b, c[1]);
    }
    for (int v = 0; v < 256; ++v) {
        uint8_t b = uint8_t(v);
        ReverseByteBits(&b);
        ReverseByteBits(&b);
        EXPECT_EQ(b, v);
    }
}
