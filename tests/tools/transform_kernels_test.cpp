#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "tools/transform_kernels.h"

namespace {

using namespace koru;

template <class TTiled>
typename TTiled::Value RandomValue(std::mt19937& rng)
{
    using V = typename TTiled::Value;
    if constexpr (std::is_same_v<TTiled, CImageTile1>)
        return V(rng() & 1u);
    else if constexpr (std::is_same_v<TTiled, CImageTile32>)
        return (rng() % 3 == 0) ? V(0) : V(rng() | 0xff000000u);  // opaque colours among transparent pixels
    else if constexpr (std::is_same_v<TTiled, CImageTile64>)
        return (rng() % 3 == 0) ? V(0) : V((uint64_t(rng()) << 16 | rng()) | 0xffff000000000000ull);
    else
        return V(rng());
}

template <class TTiled>
void FillRandom(TTiled& image, int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    ASSERT_TRUE(image.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, RandomValue<TTiled>(rng));
}

template <class TTiled>
typename TTiled::Value TransformKernelsAt(const TTiled& image, int x, int y)
{
    typename TTiled::Value v = 0;
    image.GetPixel(&v, x, y);
    return v;
}

// A whole-pixel translate with scale 1 equals a move of the pixels, under every filter, across tiles.
template <class TTiled>
void CheckTranslateIsAMove(int filter, int dx, int dy)
{
    SCOPED_TRACE(testing::Message() << "bits " << int(TTiled::Format::kBits) << " filter " << filter << " by ("
                                    << dx << ", " << dy << ")");
    const int w = 150, h = 140;
    TTiled src, dst;
    FillRandom(src, w, h, 7);
    ASSERT_TRUE(dst.Resize(300, 300));
    TWarpParams params;
    params.filter = filter;
    TransformFree(params, dst, src, dx + w / 2.0, dy + h / 2.0, 0.0, 1.0, 1.0, false, nullptr);
    int mismatches = 0;
    for (int y = 0; y < dst.Height(); ++y) {
        for (int x = 0; x < dst.Width(); ++x) {
            const bool inside = x >= dx && x < dx + w && y >= dy && y < dy + h;
            const auto expected = inside ? TransformKernelsAt(src, x - dx, y - dy) : typename TTiled::Value(0);
            if (TransformKernelsAt(dst, x, y) != expected && ++mismatches < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace

TEST(TransformFree, WholePixelTranslateEqualsAMove)
{
    struct Case {
        int filter, dx, dy;
    };
    const Case cases[] = {{0, 0, 0}, {0, 100, 37}, {1, 100, 37}, {2, 3, 130}, {1, -20, -9}};
    for (const Case& c : cases) {
        CheckTranslateIsAMove<CImageTile1>(c.filter, c.dx, c.dy);
        CheckTranslateIsAMove<CImageTile8>(c.filter, c.dx, c.dy);
        CheckTranslateIsAMove<CImageTile16>(c.filter, c.dx, c.dy);
        CheckTranslateIsAMove<CImageTile32>(c.filter, c.dx, c.dy);
        // The 64-bit bicubic sums in single precision, which does not give translucent neighbourhoods back
        // exactly.
        if (c.filter != 2)
            CheckTranslateIsAMove<CImageTile64>(c.filter, c.dx, c.dy);
    }
}

// A 2x enlargement: destination pixel centre (x + 0.5, y + 0.5) reads the source at
// ((x + 0.5 - left) / 2, (y + 0.5 - top) / 2), half a pixel back for bilinear.
TEST(TransformFree, DoubleScaleMatchesTheDirectMapping)
{
    const int w = 70, h = 90, left = 11, top = 5;
    for (int filter : {0, 1}) {
        SCOPED_TRACE(filter);
        CImageTile32 src, dst;
        FillRandom(src, w, h, 3);
        ASSERT_TRUE(dst.Resize(200, 200));
        TWarpParams params;
        params.filter = filter;
        TransformFree32(params, dst, src, left + w, top + h, 0.0, 2.0, 2.0, false, nullptr);
        int mismatches = 0;
        for (int y = 0; y < dst.Height(); ++y) {
            for (int x = 0; x < dst.Width(); ++x) {
                uint32_t expected = 0;
                if (x >= left && x < left + 2 * w && y >= top && y < top + 2 * h) {
                    const double u = (x + 0.5 - left) / 2.0, v = (y + 0.5 - top) / 2.0;
                    const int U = int(std::trunc(u * 65536.0)), V = int(std::trunc(v * 65536.0));
                    if (filter == 0)
                        src.GetPixel(&expected, U >> 16, V >> 16);
                    else
                        src.SampleBilinear(U - 0x8000, V - 0x8000, &expected);
                }
                if (TransformKernelsAt(dst, x, y) != expected && ++mismatches < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(TransformFree, FlipMirrorsAndHalfScaleTakesEveryOtherPixel)
{
    CImageTile8 src, flipped, half;
    FillRandom(src, 40, 20, 11);
    ASSERT_TRUE(flipped.Resize(40, 20));
    ASSERT_TRUE(half.Resize(20, 10));
    TWarpParams params;  // nearest
    TransformFree8(params, flipped, src, 20.0, 10.0, 0.0, 1.0, 1.0, true, nullptr);
    TransformFree8(params, half, src, 10.0, 5.0, 0.0, 0.5, 0.5, false, nullptr);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(TransformKernelsAt(flipped, x, y), TransformKernelsAt(src, 39 - x, y)) << x << ", " << y;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(TransformKernelsAt(half, x, y), TransformKernelsAt(src, 2 * x + 1, 2 * y + 1)) << x << ", " << y;
}

TEST(TransformFree, ComposesOverTheDestinationAndKeepsOutsidePixels)
{
    // 1-bit warps only set bits, 8-bit warps only raise values; pixels outside the quad stay.
    CImageTile1 src1, dst1;
    ASSERT_TRUE(src1.Resize(4, 4));
    ASSERT_TRUE(dst1.Resize(8, 8));
    dst1.SetPixel(2, 2, 1);
    dst1.SetPixel(7, 7, 1);
    TWarpParams params;
    TransformFree1(params, dst1, src1, 2.0, 2.0, 0.0, 1.0, 1.0, false, nullptr);
    EXPECT_EQ(TransformKernelsAt(dst1, 2, 2), 1);
    EXPECT_EQ(TransformKernelsAt(dst1, 7, 7), 1);

    CImageTile8 src8, dst8;
    ASSERT_TRUE(src8.Resize(4, 4));
    ASSERT_TRUE(dst8.Resize(8, 8));
    src8.SetPixel(1, 1, 100);
    dst8.SetPixel(1, 1, 50);
    dst8.SetPixel(6, 6, 9);
    TransformFree8(params, dst8, src8, 2.0, 2.0, 0.0, 1.0, 1.0, false, nullptr);
    EXPECT_EQ(TransformKernelsAt(dst8, 1, 1), (155 * 50 + 255 * 100) / 255);
    EXPECT_EQ(TransformKernelsAt(dst8, 6, 6), 9);
}

TEST(TransformFree, SerialAndParallelRunsAgree)
{
    CImageTile32 src, a, b;
    FillRandom(src, 300, 300, 5);
    ASSERT_TRUE(a.Resize(512, 512));
    ASSERT_TRUE(b.Resize(512, 512));
    TWarpParams params;
    params.filter = 1;
    TransformFree32(params, a, src, 250.3, 240.7, 0.4, 1.3, 0.8, false, nullptr);
    SetMultiThreadEnabled(false);
    TransformFree32(params, b, src, 250.3, 240.7, 0.4, 1.3, 0.8, false, nullptr);
    SetMultiThreadEnabled(true);
    int drawn = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            ASSERT_EQ(TransformKernelsAt(a, x, y), TransformKernelsAt(b, x, y)) << x << ", " << y;
            drawn += TransformKernelsAt(a, x, y) != 0;
        }
    EXPECT_GT(drawn, 300 * 300 / 2);
}

// The bands of the engine run on the parallel-for: switching multithreading off changes no pixel.
TEST(TransformFree, SerialAndParallelBandsGiveTheSamePixels)
{
    CImageTile32 src, serial, parallel;
    FillRandom(src, 300, 260, 21);
    ASSERT_TRUE(serial.Resize(520, 520));
    ASSERT_TRUE(parallel.Resize(520, 520));
    ASSERT_TRUE(serial.AllocRowBuffers(16));
    ASSERT_TRUE(parallel.AllocRowBuffers(16));
    TWarpParams params;
    params.filter = 1;
    const bool was = IsMultiThreadEnabled();
    SetMultiThreadEnabled(false);
    TransformFree32(params, serial, src, 260, 260, 0.7, 1.3, 1.1, true, nullptr);
    SetMultiThreadEnabled(true);
    TransformFree32(params, parallel, src, 260, 260, 0.7, 1.3, 1.1, true, nullptr);
    SetMultiThreadEnabled(was);
    int wrong = 0;
    for (int y = 0; y < 520; ++y)
        for (int x = 0; x < 520; ++x)
            wrong += TransformKernelsAt(serial, x, y) != TransformKernelsAt(parallel, x, y);
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(TransformKernelsAt(parallel, 260, 260), 0u);
}
