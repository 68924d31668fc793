/*
 * Checks reads at fractional positions from tiled images of 16, 64 and 1 bit per pixel, with and
 * without wrapping, then the cubic functions on bare values. The table test fills one shared
 * fixture, puts each sampler call behind a lambda of a common shape and runs a list of positions
 * through them. Expected values are exact, so they pin weights, rounding and clamping as well as
 * the choice of pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "core/image/cubic.h"
#include "core/tile/tiled_image.h"

using namespace koru;

namespace {

// Builds a 16.16 fixed-point coordinate. The fraction counts upwards even from a negative pixel,
// so (-1, 0x8000) gives -32768, that is -0.5, halfway between columns -1 and 0. The product must
// fit an int.
int SamplerCaseFx(int pixel, int fraction) { return pixel * 65536 + fraction; }

constexpr uint64_t kGrey64 = 0xFFFF800080008000ull;
constexpr uint64_t kRed64 = 0xFFFFFFFF00000000ull;
constexpr uint64_t kBlue64 = 0xFFFF00000000FFFFull;

// 130 x 2, two tile columns. 16 bits: tile 0 reads 30000 (column 0 holds 1000), column 128 holds 20000 and
// the last column 60000. 64 bits: tile 0 reads opaque grey (column 0 opaque blue), row 0 of the second tile
// transparent white then opaque red, row 1 two transparent pixels of different colours.
struct TSamplerFixture {
    CImageTile16 m16;
    CImageTile64 m64;
    CImageTile1 m1;

    TSamplerFixture()
    {
        m16.Resize(130, 2);
        m16.SetTileUniform(0, 0, 30000);
        m64.Resize(130, 2);
        m64.SetTileUniform(0, 0, kGrey64);
        m1.Resize(130, 2);
        for (int y = 0; y < 2; ++y) {
            m16.SetPixel(0, y, 1000);
            m16.SetPixel(128, y, 20000);
            m16.SetPixel(129, y, 60000);
            m64.SetPixel(0, y, kBlue64);
        }
        m64.SetPixel(128, 0, 0x0000FFFFFFFFFFFFull);
        m64.SetPixel(129, 0, kRed64);
        m64.SetPixel(128, 1, 0x0000FFFF00000000ull);
        m64.SetPixel(129, 1, 0x0000123456789ABCull);
        // The one set bit sits in the last column and the last row, so a wrong wrap on either axis
        // reads 0.
        m1.SetPixel(129, 1, 1);
    }
};

}  // namespace

TEST(TiledSamplerCases, Table)
{
    const TSamplerFixture f;
    struct Case {
        const char* what;
        std::function<uint64_t(bool&)> sample;
        bool ok;
        uint64_t expected;
    };
    // v starts at 1, a result no bilinear case expects, so a refused position passes only if the
    // sampler itself writes 0 besides returning false.
    auto bilinear16 = [&](int fx, int fy) {
        return [&f, fx, fy](bool& ok) {
            uint16_t v = 1;
            ok = f.m16.SampleBilinear(fx, fy, &v);
            return uint64_t(v);
        };
    };
    // The wrapping samplers are judged by value alone, so ok is set to true by hand.
    auto wrap16 = [&](int fx, int fy) {
        return [&f, fx, fy](bool& ok) {
            uint16_t v = 1;
            f.m16.SampleBilinearWrap(fx, fy, &v);
            ok = true;
            return uint64_t(v);
        };
    };
    auto bilinear64 = [&](int fx, int fy) {
        return [&f, fx, fy](bool& ok) {
            uint64_t v = 1;
            ok = f.m64.SampleBilinear(fx, fy, &v);
            return v;
        };
    };
    auto wrap64 = [&](int fx, int fy) {
        return [&f, fx, fy](bool& ok) {
            uint64_t v = 1;
            f.m64.SampleBilinearWrap(fx, fy, &v);
            ok = true;
            return v;
        };
    };
    auto nearest1 = [&](int fx, int fy) {
        return [&f, fx, fy](bool& ok) {
            uint8_t v = 9;
            f.m1.SampleNearestWrap(fx, fy, &v);
            ok = true;
            return uint64_t(v);
        };
    };
    const int kHalf = 0x8000;
    // A half fraction weighs the neighbours 127 and 128 out of 255, and the added 127 rounds the
    // division: across the tile edge (3810000 + 2560000 + 127) / 255 = 24980. At 129.5 the right
    // neighbour is outside and counts as 0, which leaves 29882. Position -1.0 is still accepted,
    // although column 0 has no weight there. With wrapping, column 259 - 130 = 129 gives 60000.
    // Red at weight 128 beside a transparent pixel gets alpha 65535 * 128 / 255 = 0x8080.
    const Case cases[] = {
        {"16 inside", bilinear16(SamplerCaseFx(5, 0), 0), true, 30000},
        {"16 equal neighbours", bilinear16(SamplerCaseFx(50, kHalf), SamplerCaseFx(0, kHalf)), true, 30000},
        {"16 across the tile edge", bilinear16(SamplerCaseFx(127, kHalf), 0), true,
         (30000u * 127u + 20000u * 128u + 127u) / 255u},
        {"16 last pixel", bilinear16(SamplerCaseFx(129, 0), SamplerCaseFx(1, 0)), true, 60000},
        {"16 last pixel, right half outside", bilinear16(SamplerCaseFx(129, kHalf), 0), true,
         (60000u * 127u + 127u) / 255u},
        {"16 just outside", bilinear16(SamplerCaseFx(130, 0), 0), false, 0},
        {"16 below", bilinear16(0, SamplerCaseFx(2, 0)), false, 0},
        {"16 at -1.0", bilinear16(-65536, 0), true, 0},
        {"16 one step left of -1.0", bilinear16(-65537, 0), false, 0},
        {"16 wrap, negative", wrap16(SamplerCaseFx(-1, kHalf), 0), true, (60000u * 127u + 1000u * 128u + 127u) / 255u},
        {"16 wrap, whole period left", wrap16(SamplerCaseFx(-130, 0), SamplerCaseFx(-2, 0)), true, 1000},
        {"16 wrap, past the end", wrap16(SamplerCaseFx(259, 0), SamplerCaseFx(3, 0)), true, 60000},
        {"64 inside, equal neighbours", bilinear64(SamplerCaseFx(50, kHalf), SamplerCaseFx(0, kHalf)), true, kGrey64},
        // Only the opaque red weighs in: its colour, alpha by its weight.
        {"64 transparent neighbour", bilinear64(SamplerCaseFx(128, kHalf), 0), true, 0x8080FFFF00000000ull},
        {"64 all transparent", bilinear64(SamplerCaseFx(128, kHalf), SamplerCaseFx(1, kHalf)), true, 0},
        {"64 just outside", bilinear64(SamplerCaseFx(130, 0), 0), false, 0},
        {"64 wrap, equal neighbours", wrap64(SamplerCaseFx(60, kHalf), SamplerCaseFx(-1, kHalf)), true, kGrey64},
        // Red (weight 127) and blue (128) across the left edge, both opaque.
        {"64 wrap, negative", wrap64(SamplerCaseFx(-1, kHalf), 0), true, 0xFFFF7F7F00008080ull},
        {"64 wrap, all transparent", wrap64(SamplerCaseFx(128, kHalf), SamplerCaseFx(1, 0)), true, 0},
        {"1 nearest", nearest1(SamplerCaseFx(129, 0xFFFF), SamplerCaseFx(1, 0)), true, 1},
        {"1 nearest, negative wrap", nearest1(SamplerCaseFx(-1, 0), SamplerCaseFx(-1, 0)), true, 1},
        {"1 nearest, unset", nearest1(SamplerCaseFx(128, 0), SamplerCaseFx(1, 0)), true, 0},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        const uint64_t v = c.sample(ok);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(v, c.expected) << c.what << ": " << std::hex << v;
    }
}

TEST(TiledSamplerCases, BicubicClampsTheOvershootAndKeepsEqualSamples)
{
    // Columns 0, 65535, 65535, 0: between the two full columns the kernel reaches about 1.19 x 65535.
    CImageTile16 spike;
    // Sampling at column 1.5 and row 1 uses columns 0 to 3 and rows 0 to 3, so 4 x 4 just holds
    // all samples.
    ASSERT_TRUE(spike.Resize(4, 4));
    for (int y = 0; y < 4; ++y) {
        spike.SetPixel(1, y, 65535);
        spike.SetPixel(2, y, 65535);
    }
    uint16_t v = 0;
    EXPECT_TRUE(spike.SampleBicubic(SamplerCaseFx(1, 0x8000), SamplerCaseFx(1, 0), &v, false));
    EXPECT_EQ(v, 65535);
    // Four equal samples return that value; the fraction 255 is t = 1 exactly: the third sample.
    CImageTile64 flat;
    ASSERT_TRUE(flat.Resize(8, 8));
    flat.SetTileUniform(0, 0, kGrey64);
    uint64_t p = 0;
    EXPECT_TRUE(flat.SampleBicubic(SamplerCaseFx(3, 0x4000), SamplerCaseFx(3, 0xC000), &p, false));
    EXPECT_EQ(p, kGrey64);
    flat.SetPixel(4, 3, kRed64);
    // Column 4 is the third of columns 2 to 5, and row 3 has fraction 0, so no grey may mix into
    // the red.
    EXPECT_TRUE(flat.SampleBicubic(SamplerCaseFx(3, 0xFF00), SamplerCaseFx(3, 0), &p, false));
    EXPECT_EQ(p, kRed64);
}

TEST(TiledSamplerCases, CubicInterpolators)
{
    struct Case32 {
        uint32_t p[4];
        float t;
        uint32_t expected;
    };
    // At t = 0.5 the weights are -0.09375, 0.59375, 0.59375 and -0.09375. With the second pixel
    // transparent, alpha is 255 * 0.40625 = 103.6, rounded to 104 = 0x68, and 26416 / 104 = 254 =
    // 0xFE.
    const Case32 c32[] = {
        {{0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}, 0.0f, 0xFF405060u},
        {{0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u}, 1.0f, 0xFF708090u},
        {{0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u}, 0.5f, 0xFFFFFFFFu},
        {{0x12345678u, 0x12345678u, 0x12345678u, 0x12345678u}, 0.3f, 0x12345678u},
        // A transparent black neighbour adds no black, only less alpha: 26416 / 104 for each channel.
        {{0xFFFFFFFFu, 0x00000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}, 0.5f, 0x68FEFEFEu},
    };
    for (const Case32& c : c32)
        EXPECT_EQ(CubicInterp32(c.p[0], c.p[1], c.p[2], c.p[3], c.t), c.expected) << std::hex << c.expected;

    // 64 bits, opaque: alpha 65535 and the red channel's overshoot clamped to the largest red.
    const uint64_t lo = 0xFFFF000011112222ull, hi = 0xFFFFFFFF11112222ull;
    EXPECT_EQ(CubicInterp64(lo, hi, hi, lo, 0.5f), hi);
    EXPECT_EQ(CubicInterp64(lo, hi, lo, hi, 0.0f), hi);
    // 16 bits: clamped to the range of the four.
    EXPECT_EQ(CubicInterp16(0, 65535, 65535, 0, 0.5f), 65535);
    // The undershoot, -0.1875 * 65535 = -12288, is clamped to 0. The even ramp below needs no
    // clamping: 0.59375 * 500 - 0.09375 * 500 = 250.
    EXPECT_EQ(CubicInterp16(65535, 0, 0, 65535, 0.5f), 0);
    EXPECT_EQ(CubicInterp16(100, 200, 300, 400, 0.5f), 250);
    EXPECT_FLOAT_EQ(CubicWeight(0.0f), 1.0f);
    // Distance 1.5 lies in the kernel's negative lobe, and 2.5 is beyond its reach of two pixels.
    EXPECT_FLOAT_EQ(CubicWeight(-1.5f), -0.09375f);
    EXPECT_FLOAT_EQ(CubicWeight(2.5f), 0.0f);
}
