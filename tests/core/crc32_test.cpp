/*
 * Checks the checksum first against known constants, including empty and null input of length 0,
 * then against zlib on pseudo-random data.
 */
#include "core/util/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

TEST(Crc32, CheckValues)
{
    CCrc32 crc;
    EXPECT_EQ(crc.Compute("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc.Compute("123456789", 9), 0xCBF43926u);  // no running state
    EXPECT_EQ(crc.Compute("", 0), 0u);
    EXPECT_EQ(crc.Compute(nullptr, 0), 0u);
    const char* fox = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(crc.Compute(fox, std::strlen(fox)), 0x414FA339u);
    // The PNG end chunk's type.
    EXPECT_EQ(crc.Compute("IEND", 4), 0xAE426082u);
}

TEST(Crc32, AgreesWithZlib)
{
    std::mt19937 rng(3);
    CCrc32 crc;
    for (size_t len : {1u, 2u, 3u, 255u, 256u, 1000u, 65537u}) {
        std::vector<uint8_t> data(len);
        for (auto& b : data)
            b = uint8_t(rng());
        // The inner call returns zlib's starting value, which the outer call needs as its running
        // checksum. The fixed seed repeats the same bytes each run.
        const uLong expected = crc32(crc32(0L, Z_NULL, 0), data.data(), uInt(len));
        EXPECT_EQ(crc.Compute(data.data(), len), uint32_t(expected)) << len;
    }
}
