/*
 * The random helpers are checked against fixed sequences, value ranges and statistics, and the
 * weighted pick and the integer hash against tables. The generator keeps its state per thread, so
 * a test seeds it first and seeds it again to replay the same draws.
 */
#include "core/util/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

TEST(Random, KnownSequenceForSeedOne)
{
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    SeedRandom(1);
    for (int v : expected)
        EXPECT_EQ(RandomInt(), v);
    SeedRandom(1);
    // One draw is divided by 32767, the largest value RandomInt returns, so the result can reach
    // both 0 and 1.
    EXPECT_DOUBLE_EQ(Random01(), 41 / 32767.0);
    EXPECT_DOUBLE_EQ(Random01(), 18467 / 32767.0);
}

// Every thread has its own sequence, which starts as if seeded with 1.
TEST(Random, PerThreadState)
{
    SeedRandom(12345);
    const int first = RandomInt();
    SeedRandom(12345);
    std::vector<int> other;
    std::thread t([&] {
        for (int i = 0; i < 3; ++i)
            other.push_back(RandomInt());
        SeedRandom(999);
        RandomInt();
    });
    t.join();
    EXPECT_EQ(other, (std::vector<int>{41, 18467, 6334}));
    // The other thread drew and reseeded in between, yet this thread still gets the first value
    // after its own seed.
    EXPECT_EQ(RandomInt(), first);
}

TEST(Random, ValuesStayInRange)
{
    SeedRandom(77);
    int lo = 32767, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        const int v = RandomInt();
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    // The seed is fixed, so hitting both end values is repeatable and not a matter of luck.
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
}

TEST(Random, GaussianUsesFortyEightDraws)
{
    SeedRandom(5);
    // Skips 48 draws to learn the 49th. A deviation of 0 makes the result exactly the mean, but
    // the call must still use up its 48 draws.
    for (int i = 0; i < 48; ++i)
        RandomInt();
    const int next = RandomInt();
    SeedRandom(5);
    EXPECT_EQ(RandomGaussian(3.5, 0.0), 3.5);
    EXPECT_EQ(RandomInt(), next);

    SeedRandom(2024);
    const int n = 20000;
    double sum = 0, sum2 = 0;
    for (int i = 0; i < n; ++i) {
        const double g = RandomGaussian(10.0, 3.0);
        sum += g;
        sum2 += g * g;
    }
    const double mean = sum / n;
    const double sd = std::sqrt(sum2 / n - mean * mean);
    EXPECT_NEAR(mean, 10.0, 0.1);
    EXPECT_NEAR(sd, 3.0, 0.1);
}

TEST(Random, PickWeightedIndex)
{
    struct Case {
        std::vector<uint32_t> weights;
        uint32_t r;
        int expected;
    };
    // r is taken modulo the sum of the weights and then located in their running sums. For {2, 5,
    // 1} the sums are 2, 7 and 8, so 6 picks index 1 and 7 picks index 2. For {1, 0, 3} an r of 4
    // wraps to 0 and picks index 0, and the zero weight is never picked. An empty list or a sum of
    // 0 gives index 0.
    const Case cases[] = {
        {{1, 0, 3}, 1, 2},
        {{1, 0, 3}, 2, 2},
        {{1, 0, 3}, 3, 2},
        {{1, 0, 3}, 4, 0},
        {{1, 0, 3}, 0, 0},
        {{2, 5, 1}, 6, 1},
        {{2, 5, 1}, 7, 2},
        {{}, 9, 0},
        {{0, 0}, 9, 0},
        {{0xFFFFFFFFu, 1}, 5, 0},
        {{0xFFFFFFFFu, 1}, 0xFFFFFFFFu, 1},  // the total of 2^32 does not wrap to 0
        {{0xFFFFFFF0u, 0x20, 4}, 19, 0},
        {{0xFFFFFFF0u, 0x20, 4}, 0xFFFFFFF5u, 1},
        {{0x80000000u, 0x80000000u, 6}, 4, 0},
        {{0x80000000u, 0x80000000u, 6}, 0x80000004u, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickWeightedIndex(c.weights, c.r), c.expected) << "r " << c.r;
    // Signed weights: negatives count as 0.
    EXPECT_EQ(PickWeightedIndex(std::vector<int32_t>{-5, 3, 2}, 0), 1);
    // With -5 counted as 0 the running sums are 0, 3 and 5, so 4 falls to index 2.
    EXPECT_EQ(PickWeightedIndex(std::vector<int32_t>{-5, 3, 2}, 4), 2);
    EXPECT_EQ(PickWeightedIndex(std::vector<int32_t>{-1, -2}, 4), 0);
}

TEST(Random, HashInt64)
{
    // Published MurmurHash3 x86 32-bit values of 8-byte little-endian keys with seed 0.
    struct Case {
        int64_t key;
        int32_t murmur;
    };
    const Case cases[] = {{0, 1669671676},
                          {-42, -846261623},
                          {42, 1871679806},
                          {std::numeric_limits<int64_t>::min(), 1366273829},
                          {std::numeric_limits<int64_t>::max(), -2106506049}};
    // HashInt64 clears the top bit: -846261623 is 3448705673 unsigned, which becomes 1301222025.
    for (const Case& c : cases)
        EXPECT_EQ(HashInt64(c.key, 0), uint32_t(c.murmur) & 0x7FFFFFFFu) << c.key;

    // The seed matters, and the same inputs repeat.
    EXPECT_NE(HashInt64(42, 1), HashInt64(42, 0));
    EXPECT_EQ(HashInt64(42, 1), HashInt64(42, 1));
    // The high word counts too.
    EXPECT_NE(HashInt64(int64_t(1) << 32, 7), HashInt64(0, 7));
}
