#include <gtest/gtest.h>

#include <cstdint>

#include "core/image/cubic.h"
#include "core/image/image.h"

using namespace koru;

namespace {

constexpr int Fx(int pixel, int fraction) { return int(unsigned(pixel) << 16) + fraction; }

uint8_t Bicubic(const CImage8& img, int fx, int fy, bool wrap)
{
    uint8_t v = 0;
    EXPECT_TRUE(img.SampleBicubic(fx, fy, &v, wrap));
    return v;
}

}  // namespace

TEST(CubicKernel, KnownValues)
{
    struct Case {
        float s, k;
    };
    const Case cases[] = {
        {0.0f, 1.0f},   {1.0f, 0.0f},      {2.0f, 0.0f},  {0.5f, 0.59375f}, {-0.5f, 0.59375f},
        {1.5f, -0.09375f}, {-1.5f, -0.09375f}, {2.5f, 0.0f}, {-3.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CubicKernel(c.s), c.k) << c.s;
    // The four weights of any fraction sum to 1.
    for (int f = 0; f <= 255; ++f) {
        const TCubicWeights w = CubicWeights(float(f) / 255.0f);
        EXPECT_NEAR(w.k[0] + w.k[1] + w.k[2] + w.k[3], 1.0f, 1e-5f);
    }
}

TEST(CubicInterpolate, SingleChannel)
{
    struct Case {
        int a, b, c, d;
        float t;
        int out8, out16;  // the 16-bit form gets the values x 100
    };
    const Case cases[] = {
        {7, 7, 7, 7, 0.3f, 7, 700},
        {10, 20, 30, 40, 0.0f, 20, 2000},  // t = 0 is b
        {10, 20, 30, 40, 1.0f, 30, 3000},  // t = 1 is c
        {10, 20, 30, 40, 0.5f, 25, 2500},
        {0, 100, 200, 0, 0.5f, 178, 17812},   // 178.125 + 0.45; 17812.5 + 0.45
        {0, 255, 255, 0, 0.5f, 255, 25500},  // overshoot clamped to the largest input
        {255, 0, 0, 255, 0.5f, 0, 0},        // undershoot clamped to the smallest
        {0, 0, 255, 255, 0.25f, 58, 5777},   // 255 x (k(0.75) + k(1.75)) = 57.77 + 0.45
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(CubicInterpolate8(uint8_t(c.a), uint8_t(c.b), uint8_t(c.c), uint8_t(c.d), c.t)), c.out8)
            << c.a << " " << c.b << " " << c.c << " " << c.d << " " << c.t;
        EXPECT_EQ(int(CubicInterpolate16(uint16_t(c.a * 100), uint16_t(c.b * 100), uint16_t(c.c * 100),
                                         uint16_t(c.d * 100), c.t)),
                  c.out16)
            << c.a << " " << c.b << " " << c.c << " " << c.d << " " << c.t;
    }
    EXPECT_EQ(CubicInterpolate16(0, 40000, 50000, 0, 0.5f), 50000);
}

TEST(CubicInterpolate, ColourOpaqueAndTranslucentPaths)
{
    struct Case {
        uint32_t a, b, c, d;
        uint32_t out;
    };
    const Case cases32[] = {
        // Opaque: channels mixed directly (blue 0, 100, 200, 0 gives 178), alpha full.
        {0xFF000000u, 0xFF000064u, 0xFF0000C8u, 0xFF000000u, 0xFF0000B2u},
        // Translucent: a transparent green neighbour adds no green; alpha -12 + 0 + 76 - 12 = 52.
        {0x80FF0000u, 0x0000FF00u, 0x80FF0000u, 0x80FF0000u, 0x34FF0000u},
        // All transparent: alpha 0, the undivided colour sum is clamped to the inputs' range.
        {0x00000010u, 0x00000020u, 0x00000030u, 0x00000040u, 0x00000010u},
        {0x12345678u, 0x12345678u, 0x12345678u, 0x12345678u, 0x12345678u},
    };
    for (const Case& c : cases32)
        EXPECT_EQ(CubicInterpolate32(c.a, c.b, c.c, c.d, 0.5f), c.out) << std::hex << c.a << " " << c.b;

    const uint64_t kOpaque = 0xFFFF000000000000ull;
    EXPECT_EQ(CubicInterpolate64(kOpaque | 1000, kOpaque | 2000, kOpaque | 3000, kOpaque | 4000, 0.5f),
              kOpaque | 2500);
    EXPECT_EQ(CubicInterpolate64(0x8000FFFF00000000ull, 0x00000000FFFF0000ull, 0x8000FFFF00000000ull,
                                 0x8000FFFF00000000ull, 0.5f),
              0x3400FFFF00000000ull);
    // Opaque pixels of full channels stay full.
    EXPECT_EQ(CubicInterpolate64(~0ull, kOpaque, ~0ull, ~0ull, 0.5f) >> 48, 0xFFFFu);
}

TEST(CubicSample8, ConstantRampAndWrap)
{
    CImage8 flat(20, 20);
    flat.Fill(77);
    for (int fy : {Fx(1, 0), Fx(9, 0x4000), Fx(17, 0xFF00)})
        for (int fx : {Fx(1, 0), Fx(9, 0x8000), Fx(17, 0xFF00)})
            EXPECT_EQ(Bicubic(flat, fx, fy, false), 77);
    for (int fy : {Fx(-5, 0x1000), 0, Fx(19, 0xFF00)})
        for (int fx : {Fx(-1, 0x8000), 0, Fx(19, 0x8000), Fx(25, 0)})
            EXPECT_EQ(Bicubic(flat, fx, fy, true), 77);
    EXPECT_EQ(Bicubic(flat, Fx(-1, 0x8000), Fx(5, 0), false), 39);  // 0 outside: (k(1 - t) + k(2 - t)) x 77

    CImage8 ramp(20, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x)
            ramp.SetPixel(x, y, uint8_t(x * 10));
    for (int x = 1; x < 17; ++x) {
        int last = 0;
        for (int f = 0; f < 256; ++f) {
            const int v = Bicubic(ramp, Fx(x, f << 8), Fx(1, 0), false);
            ASSERT_GE(v, x * 10) << x << "." << f;
            ASSERT_LE(v, x * 10 + 10) << x << "." << f;
            ASSERT_GE(v, last);
            last = v;
        }
    }

    // Only the last column set: with wrap, half a pixel left of the image lies between it and column 0.
    CImage8 edge(20, 4);
    edge.Fill(0);
    for (int y = 0; y < 4; ++y)
        edge.SetPixel(19, y, 200);
    EXPECT_EQ(Bicubic(edge, Fx(-1, 0x8000), Fx(1, 0), true), 118);  // k(128 / 255) x 200 + 0.45
    EXPECT_EQ(Bicubic(edge, Fx(-1, 0x8000), Fx(1, 0), false), 0);
}
