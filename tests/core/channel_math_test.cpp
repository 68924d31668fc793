/*
 * Pins the integer arithmetic under the blending code to exact values, including where it
 * truncates or leaves its exact range. The division helpers come first, since the lerps and
 * weighted sums depend on such rounding, then the alpha-weighted averages, the row fills and the
 * gamma tables. Expected numbers are written out by hand, so a change of rounding by a single step
 * fails here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/blend/channel_math.h"
#include "core/blend/gamma.h"
#include "core/blend/row_fill.h"

TEST(ChannelMath, DivisionsAreExactOverTheirRangeAndUsedAsWrittenBeyond) {
  for (uint32_t x = 0; x < 65790; ++x) ASSERT_EQ(R8(x), x / 255) << x;
  // 65790 is 258 x 255, the first multiple at which the result falls short. Callers that pass
  // larger sums get the low value, as 2 x 255 x 255 does with 509 instead of 510.
  EXPECT_EQ(R8(65790), 257u);  // 258 exactly: one short once outside the range
  EXPECT_EQ(R8(2 * 255 * 255), 509u);

  const uint64_t samples[] = {0, 1, 65534, 65535, 65536, 65535ull * 65535, 4294967295ull,
                              4295032829ull};
  for (uint64_t x : samples) EXPECT_EQ(R16(x), x / 65535) << x;
  // The stride thins over four billion inputs to about 4,300. The samples above cover the edges,
  // including 65535 x 65535, the largest product of two 16-bit values.
  for (uint64_t x = 0; x < 4295032830ull; x += 999983) ASSERT_EQ(R16(x), x / 65535) << x;
  EXPECT_EQ(R16(4295032830ull), 65537u);  // 65538 exactly

  // Signed form floors: d = 200 moved fully toward 55.
  EXPECT_EQ(SR8(-145 * 255), -145);
  EXPECT_EQ(SR8(-255), -1);
  EXPECT_EQ(SR8(255 * 255), 255);
}

TEST(ChannelMath, LerpsAndWeightedAddSub) {
  uint16_t d16 = 0, s16 = 0xffff;
  LerpPixel16(&d16, &s16, 0x8000);
  EXPECT_EQ(d16, 0x7fff);  // shifted, not rounded
  d16 = 1234;
  LerpPixel16(&d16, &s16, 0);
  EXPECT_EQ(d16, 1234);
  s16 = 4321;
  // Full weight must land on the source exactly. A bare 16-bit shift of 3087 x 65535 gives 3086
  // and would stop at 4320.
  LerpPixel16(&d16, &s16, 0xffff);
  EXPECT_EQ(d16, 4321);

  struct Case {
    uint8_t dst, src, a, lerp, add, sub;
  };
  const Case cases[] = {
      {0, 255, 128, 128, 128, 0},
      {200, 200, 128, 200, 255, 100},   // add clamps at 255
      {50, 200, 128, 125, 150, 0},      // sub clamps at 0; lerp R8(25600 + 6350)
      {77, 10, 0, 77, 77, 77},
      {77, 10, 255, 10, 87, 67},
  };
  for (const Case& c : cases) {
    // The helpers write through their first argument, so v is reloaded from dst before each
    // operation.
    uint8_t v = c.dst;
    LerpPixel8(&v, &c.src, c.a);
    EXPECT_EQ(v, c.lerp) << int(c.dst) << " " << int(c.src) << " " << int(c.a);
    v = c.dst;
    AddChannelWeighted8(&v, &c.src, c.a);
    EXPECT_EQ(v, c.add);
    v = c.dst;
    SubChannelWeighted8(&v, &c.src, c.a);
    EXPECT_EQ(v, c.sub);
  }
}

TEST(ChannelMath, AlphaWeightedAverages) {
  // 2 x 2 blocks in the first two columns of a 3-wide buffer, so the stride matters.
  struct Case32 {
    uint32_t p[4];
    uint32_t expected;
  };
  // Colours are weighted by alpha, while the alpha itself is the plain mean. In the last row alpha
  // is (128 + 64) / 4 = 48, red is 255 x 128 / 192 = 170 and blue is 255 x 64 / 192 = 85; the
  // white pixel with alpha 0 adds nothing.
  const Case32 cases32[] = {
      {{0xffff0000, 0, 0, 0}, 0x3fff0000},                                // red at alpha 63
      {{0, 0, 0, 0}, 0},
      {{0xff000000, 0xff040404, 0xff080808, 0xff0c0c0c}, 0xff060606},     // all opaque: plain mean
      {{0x80ff0000, 0x400000ff, 0x00ffffff, 0}, 0x30aa0055},              // weights 128 and 64
  };
  for (const Case32& c : cases32) {
    // The third column is opaque white, so a wrong stride would show up in the result.
    const uint32_t buf[6] = {c.p[0], c.p[1], 0xffffffff, c.p[2], c.p[3], 0xffffffff};
    EXPECT_EQ(Average2x2Alpha32(buf, 3), c.expected) << std::hex << c.expected;
  }

  auto px64 = [](uint64_t a, uint64_t r, uint64_t g, uint64_t b) {
    return (a << 48) | (r << 32) | (g << 16) | b;
  };
  struct Case64 {
    uint64_t p[4];
    uint64_t expected;
  };
  // In the low-alpha row the alphas 3, 3, 3 and 5 give 14 / 4 = 3. Quartering them first would
  // leave weights 0, 0, 0 and 1 over 3, turning 1000 into 333.
  const Case64 cases64[] = {
      {{px64(65535, 65535, 0, 0), 0, 0, 0}, px64(16383, 65535, 0, 0)},
      {{px64(1, 9, 9, 9), px64(1, 9, 9, 9), px64(1, 9, 9, 9), 0}, 0},  // weights shift to nothing
      {{px64(65535, 4, 0, 0), px64(65535, 8, 0, 0), px64(65535, 12, 0, 0), px64(65535, 0, 0, 1)},
       px64(65535, 6, 0, 0)},
      // weights 10000 and 5000 over f = 15000
      {{px64(40000, 1000, 0, 0), px64(20000, 0, 0, 3000), 0, 0}, px64(15000, 666, 0, 1000)},
      // Low unequal alphas keep a uniform colour (quartered weights would darken it to a third).
      {{px64(3, 1000, 2000, 3000), px64(3, 1000, 2000, 3000), px64(3, 1000, 2000, 3000), px64(5, 1000, 2000, 3000)},
       px64(3, 1000, 2000, 3000)},
      // Equal alphas: the plain means, as the weighted form gives them.
      {{px64(7, 1, 2, 3), px64(7, 5, 6, 7), px64(7, 0, 0, 0), px64(7, 2, 0, 9)}, px64(7, 2, 2, 4)},
  };
  for (const Case64& c : cases64) {
    const uint64_t buf[6] = {c.p[0], c.p[1], ~0ull, c.p[2], c.p[3], ~0ull};
    EXPECT_EQ(Average2x2Alpha64(buf, 3), c.expected) << std::hex << c.expected;
  }

  // The halved weights are 15000 and 5000 over 20000, so red is (100 x 15000 + 500 x 5000) / 20000
  // = 200 and green is 40 x 5000 / 20000 = 10.
  EXPECT_EQ(Average2Alpha64(px64(30000, 100, 0, 0), px64(10000, 500, 40, 0)), px64(20000, 200, 10, 0));
  // With no alpha at all there is no weight to divide by, and the result is zero whatever the
  // colours.
  EXPECT_EQ(Average2Alpha64(px64(0, 100, 0, 0), px64(0, 500, 40, 0)), 0u);

  const uint8_t b8[6] = {1, 2, 99, 3, 5, 99};
  EXPECT_EQ(Average2x2_8(b8, 3), 2);  // 11 >> 2
  const uint16_t b16[6] = {65535, 65535, 0, 65535, 65534, 0};
  // The sum 262139 needs more than 16 bits before the division by 4, which then drops the fraction
  // of 65534.75.
  EXPECT_EQ(Average2x2_16(b16, 3), 65534);
}

TEST(ChannelMath, IsBlackRgbIgnoresAlpha) {
  EXPECT_TRUE(IsBlackRgb32(0));
  EXPECT_TRUE(IsBlackRgb32(0xff000000));
  EXPECT_FALSE(IsBlackRgb32(0xff000001));
  EXPECT_FALSE(IsBlackRgb32(0x00010000));
}

TEST(RowFill, WholeValuesOnlyAndZeroClearsEveryByte) {
  uint8_t buf[16];
  auto reset = [&] { std::memset(buf, 0xaa, sizeof(buf)); };

  reset();
  // The length is in bytes even for wider values: 7 bytes hold one 32-bit word, and the 3 left
  // over stay untouched.
  FillBytes32(buf, 7, 0x11223344);
  uint32_t word;
  std::memcpy(&word, buf, 4);
  EXPECT_EQ(word, 0x11223344u);
  EXPECT_EQ(buf[4], 0xaa);  // the partial word is not written
  EXPECT_EQ(buf[6], 0xaa);

  reset();
  // Zero is the exception to whole words: the 3 odd bytes are cleared too, though not the byte
  // after them.
  FillBytes32(buf, 7, 0);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(buf[i], 0) << i;
  EXPECT_EQ(buf[7], 0xaa);

  reset();
  FillBytes16(buf, 5, 0x0102);
  // This is the high byte of the second value, stored low byte first.
  EXPECT_EQ(buf[3], 0x01);
  EXPECT_EQ(buf[4], 0xaa);

  reset();
  FillBytes64(buf, 15, 0x0102030405060708ull);
  EXPECT_EQ(buf[0], 0x08);
  EXPECT_EQ(buf[8], 0xaa);

  reset();
  FillBytes64(buf, 7, 5);  // count 0: nothing
  EXPECT_EQ(buf[0], 0xaa);
  // Negative and zero lengths must write nothing; taken as unsigned, they would run far past the
  // buffer.
  FillBytes64(buf, -8, 0);
  FillBytes8(buf, -1, 0);
  FillBytes1(buf, 0, 1);
  for (uint8_t b : buf) EXPECT_EQ(b, 0xaa);

  // Bit 0 of the value picks the byte written, 0xff or 0, and the length again counts bytes.
  FillBytes1(buf, 3, 3);
  EXPECT_EQ(buf[2], 0xff);
  FillBytes1(buf, 2, 2);  // bit 0 clear
  EXPECT_EQ(buf[1], 0);
  EXPECT_EQ(buf[2], 0xff);
  FillBytes8(buf, 4, 0x5a);
  EXPECT_EQ(buf[3], 0x5a);
  EXPECT_EQ(buf[4], 0xaa);
}

TEST(GammaTables, ProcessTablesHoldTheTruncatedPowers) {
  const TGammaTables& g = GetGammaTables();
  // A missing table has to end the test here, because the lines below index all five.
  ASSERT_TRUE(g.sqrtTable && g.decode8 && g.encode8 && g.decode16 && g.encode16);
  EXPECT_EQ(g.sqrtTable[0], 0);
  EXPECT_EQ(g.sqrtTable[1], 15);
  // sqrt(128 x 255) is 180.67, cut to 180.
  EXPECT_EQ(g.sqrtTable[128], 180);
  EXPECT_EQ(g.sqrtTable[255], 255);
  EXPECT_EQ(g.decode8[11], 0);
  EXPECT_EQ(g.decode8[12], 1);
  EXPECT_EQ(g.decode8[254], 253);
  EXPECT_EQ(g.decode8[255], 255);
  EXPECT_EQ(g.encode8[1], 11);
  EXPECT_EQ(g.encode8[255], 255);
  EXPECT_EQ(g.decode16[0], 0u);
  EXPECT_EQ(g.decode16[1], 0u);
  // The entries agree with a power of 1.8 for decoding and its inverse for encoding: 65535 x
  // 0.5^1.8 is about 18820.
  EXPECT_EQ(g.decode16[32768], 18820u);
  EXPECT_EQ(g.decode16[65534], 65533u);
  EXPECT_EQ(g.decode16[65535], 65535u);
  EXPECT_EQ(g.encode16[0], 0u);
  EXPECT_EQ(g.encode16[1], 138u);
  EXPECT_EQ(g.encode16[32768], 44590u);
  EXPECT_EQ(g.encode16[65534], 65534u);
  EXPECT_EQ(g.encode16[65535], 65535u);
  EXPECT_EQ(&GetGammaTables(), &g);  // one record per process
}

TEST(GammaTables, BuildAndFreeOwnRecord) {
  TGammaTables t;
  ASSERT_TRUE(BuildGammaTables(&t));
  const TGammaTables& g = GetGammaTables();
  EXPECT_EQ(std::memcmp(t.decode16, g.decode16, 65536 * sizeof(uint64_t)), 0);
  EXPECT_EQ(std::memcmp(t.encode8, g.encode8, 256), 0);
  // The caller owns a record it built and must free it; the pointers are cleared, so stale use
  // shows up as null.
  FreeGammaTables(&t);
  EXPECT_EQ(t.sqrtTable, nullptr);
  EXPECT_EQ(t.encode16, nullptr);
}
