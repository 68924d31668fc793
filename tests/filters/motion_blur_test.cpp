// Motion blur: the weights, the sample offsets on a one-pixel streak, the whole result against the
// sampling formula pixel by pixel, the selection and the skipped tiles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/tile/tiled_image.h"
#include "filters/motion_blur.h"

using koru::CImageTile32;
using koru::CImageTile8;

namespace {

// p starts at 0, so a pixel that GetPixel leaves unwritten reads as transparent black or zero ink.
template <class TTiles>
typename TTiles::Value MotionPx(const TTiles& img, int x, int y)
{
    typename TTiles::Value p = 0;
    img.GetPixel(&p, x, y);
    return p;
}

// The mask is left as Init sets it; the masked cases below fill in the mask and its offsets
// themselves.
TFilterArea MotionWhole(int w, int h)
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, w, h);
    return area;
}

// The result of pixel (x, y) by the formula, sample by sample.
uint32_t Oracle32(const CImageTile32& src, int x, int y, double distance, double angle)
{
    // The weights and steps come from the code under test, so this oracle checks only the sampling
    // and the averaging. The numbers themselves are pinned in WeightsAndSteps.
    const TMotionBlurSteps s = MakeMotionBlurSteps(distance, angle);
    uint64_t S = 0, T = 0, R = 0, G = 0, B = 0;
    uint32_t last = 0;
    for (int k = -s.L; k <= s.L; ++k) {
        // dx and dy are in 1/65536 pixel. The shift rounds towards minus infinity, not towards
        // zero: with dx = 32768, k = -1 gives -1 but k = 1 gives 0. Plain division would make the
        // offsets symmetric and move the result.
        const int sx = x + int((int64_t(k) * s.dx) >> 16), sy = y + int((int64_t(k) * s.dy) >> 16);
        // A sample outside the image adds nothing to S, so the mean is taken over the samples
        // inside. It still resets last, which matters when every inside sample is transparent.
        if (sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height()) {
            last = 0;
            continue;
        }
        // One weight serves both directions, so the table holds L + 1 entries for 2L + 1 samples.
        const uint32_t p = MotionPx(src, sx, sy), o = s.weights[size_t(std::abs(k))];
        last = p;
        S += o;
        // Colours are weighted by alpha as well as by distance, so the hidden colour of a
        // transparent pixel cannot bleed into its visible neighbours.
        const uint64_t t = (p >> 24) * o;
        T += t;
        R += t * ((p >> 16) & 255);
        G += t * ((p >> 8) & 255);
        B += t * (p & 255);
    }
    // The k = 0 sample is the pixel itself, so for a pixel inside the image S is at least its
    // centre weight.
    if (S == 0)
        return 0;
    // With no alpha there is no weighted colour to divide by T. The result is transparent and
    // carries the colour of the k = L sample, or 0 if that one fell outside.
    if (T == 0)
        return last & 0xFFFFFF;
    // Alpha is divided by the whole weight, colours by the alpha-weighted one, and each division
    // truncates.
    return uint32_t(T / S) << 24 | uint32_t(R / T) << 16 | uint32_t(G / T) << 8 | uint32_t(B / T);
}

// The same walk for one channel: no alpha, so the result is a plain weighted mean of the samples
// inside.
uint8_t Oracle8(const CImageTile8& src, int x, int y, double distance, double angle)
{
    const TMotionBlurSteps s = MakeMotionBlurSteps(distance, angle);
    uint64_t S = 0, V = 0;
    for (int k = -s.L; k <= s.L; ++k) {
        const int sx = x + int((int64_t(k) * s.dx) >> 16), sy = y + int((int64_t(k) * s.dy) >> 16);
        if (sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height())
            continue;
        S += s.weights[size_t(std::abs(k))];
        V += uint64_t(MotionPx(src, sx, sy)) * s.weights[size_t(std::abs(k))];
    }
    return S ? uint8_t(V / S) : 0;
}

TEST(MotionBlur, WeightsAndSteps)
{
    struct Case {
        double distance;
        std::vector<uint32_t> weights;
    };
    // The entries run from the centre outwards, two steps per pixel: distance 3 has L = 6 and so 7
    // weights.
    const Case cases[] = {
        {1, {100, 31, 1}},
        {2, {100, 75, 31, 7, 1}},
        {3, {100, 88, 60, 31, 12, 4, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeMotionBlurSteps(c.distance, 0.0).weights, c.weights) << c.distance;
    // 300 pixels in half-pixel steps give L = 600 and dx = 0.5 x 65536 = 32768.
    const TMotionBlurSteps s = MakeMotionBlurSteps(300, 0.0);
    EXPECT_EQ(s.L, 600);
    EXPECT_EQ(s.reach, 3);
    EXPECT_EQ(s.dx, 32768);
    EXPECT_EQ(s.dy, 0);
    EXPECT_EQ(MakeMotionBlurSteps(100, 0.0).reach, 2);
    // L = 0 leaves only the centre sample, so such a blur has nothing to mix in.
    EXPECT_EQ(MakeMotionBlurSteps(0.4, 0.0).L, 0);
}

TEST(MotionBlur, OnePixelStreakLeansLeft)
{
    // Angle 0, distance 1: x offsets -1, -1, 0, 0, 1 with weights 1, 31, 100, 31, 1 (164 in all): the pixel
    // keeps 131 of them, its right neighbour takes 32 and its left one 1.
    CImageTile32 img;
    ASSERT_TRUE(img.Resize(300, 130));
    img.SetPixel(200, 60, 0xFF4080C0u);
    ASSERT_TRUE(MotionBlur32(MotionWhole(300, 130), img, 1.0, 0.0));
    // 255 x 131 / 164 truncates to 203, and the neighbours get 49 and 1. The colour stays 4080C0
    // in all three because the transparent samples carry no colour weight.
    EXPECT_EQ(MotionPx(img, 200, 60), (uint32_t(255 * 131 / 164) << 24) | 0x4080C0u);
    EXPECT_EQ(MotionPx(img, 201, 60), (uint32_t(255 * 32 / 164) << 24) | 0x4080C0u);
    EXPECT_EQ(MotionPx(img, 199, 60), (uint32_t(255 / 164) << 24) | 0x4080C0u);
    EXPECT_EQ(MotionPx(img, 202, 60), 0u);
    EXPECT_EQ(MotionPx(img, 198, 60), 0u);
    EXPECT_EQ(MotionPx(img, 200, 59), 0u);
}

TEST(MotionBlur, EveryPixelFollowsTheSamplingFormula)
{
    // Varied pixels with transparent ones over 2 x 2 tiles; angles with both signs and a steep one.
    CImageTile32 img32;
    CImageTile8 img8;
    ASSERT_TRUE(img32.Resize(200, 140));
    ASSERT_TRUE(img8.Resize(200, 140));
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
            // One pixel in five has alpha 0 but keeps a colour, which would show up if it leaked.
            // The others get alpha 1 or more.
            img32.SetPixel(x, y, (x + 2 * y) % 5 == 0 ? (v & 0xFFFFFF) : v | 0x01000000u);
            img8.SetPixel(x, y, uint8_t(v >> 8));
        }
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(200, 140));
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 200; ++x)
            mask.SetPixel(x, y, x < 60 ? 0 : x < 120 ? uint8_t(x + y) : 255);
    struct Case {
        double distance, angle;
        bool masked;
    };
    const Case cases[] = {{3, 0.4, false}, {5.5, -2.3, false}, {7, 1.5, true}, {2, 3.14159, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        TFilterArea area = MotionWhole(200, 140);
        if (c.masked) {
            area.mask = &mask;
            area.offsetX = 4;
            area.offsetY = -2;
        }
        CImageTile32 got32;
        CImageTile8 got8;
        // The filter works in place, so each case starts from a fresh copy and the oracles read
        // the untouched originals.
        ASSERT_TRUE(got32.CopyFrom(img32));
        ASSERT_TRUE(got8.CopyFrom(img8));
        ASSERT_TRUE(MotionBlur32(area, got32, c.distance, c.angle));
        ASSERT_TRUE(MotionBlur8(area, got8, c.distance, c.angle));
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 200; ++x) {
                uint32_t want32 = Oracle32(img32, x, y, c.distance, c.angle);
                uint32_t want8 = Oracle8(img8, x, y, c.distance, c.angle);
                if (c.masked) {
                    // The mask is shifted by (4, -2), so rows 0 and 1 and the last four columns
                    // look past it. There m stays 0 and the old pixel is expected.
                    uint8_t m = 0;
                    mask.GetPixel(&m, x + 4, y - 2);
                    const uint32_t old32 = MotionPx(img32, x, y), old8 = MotionPx(img8, x, y);
                    uint32_t mixed = 0;
                    // All four bytes are mixed alike, alpha included, and truncated: old 200,
                    // blurred 100 and m = 128 give 38200 / 255 = 149.
                    for (int s = 0; s < 32; s += 8)
                        mixed |= ((((old32 >> s) & 255) * (255 - m) + ((want32 >> s) & 255) * m) / 255) << s;
                    want32 = mixed;
                    want8 = (old8 * (255u - m) + want8 * m) / 255u;
                }
                ASSERT_EQ(MotionPx(got32, x, y), want32) << x << "," << y;
                ASSERT_EQ(MotionPx(got8, x, y), want8) << x << "," << y;
            }
    }
}

TEST(MotionBlur, EmptyTilesAreSkippedAndShortDistancesDoNothing)
{
    // Content in tile (0, 0) of a 5 x 5 tile image: at distance 10 (reach 1) tiles two away stay unallocated.
    CImageTile32 img;
    ASSERT_TRUE(img.Resize(640, 640));
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x)
            img.SetPixel(x, y, 0xFF102030u);
    ASSERT_TRUE(MotionBlur32(MotionWhole(640, 640), img, 10, 0.7));
    // The streak ends near x = 69, well inside tile (0, 0). Tile (1, 1) is allocated merely for
    // lying within reach, not for receiving any colour.
    EXPECT_NE(img.GetTile(1, 1), nullptr);
    EXPECT_EQ(img.GetTile(2, 0), nullptr);
    EXPECT_EQ(img.GetTile(4, 4), nullptr);
    CImageTile32 empty;
    ASSERT_TRUE(empty.Resize(300, 300));
    ASSERT_TRUE(MotionBlur32(MotionWhole(300, 300), empty, 50, 0.0));
    EXPECT_FALSE(empty.HasTiles());
    // Below half a pixel nothing changes.
    CImageTile32 before;
    ASSERT_TRUE(before.CopyFrom(img));
    ASSERT_TRUE(MotionBlur32(MotionWhole(640, 640), img, 0.4, 0.0));
    for (int y = 30; y < 70; ++y)
        for (int x = 30; x < 70; ++x)
            ASSERT_EQ(MotionPx(img, x, y), MotionPx(before, x, y));
    // The edges of an opaque image stay opaque.
    CImageTile32 opaque;
    ASSERT_TRUE(opaque.Resize(150, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 150; ++x)
            opaque.SetPixel(x, y, 0xFF000000u | uint32_t(x));
    ASSERT_TRUE(MotionBlur32(MotionWhole(150, 20), opaque, 20, 0.3));
    // Samples past the edge leave the divisor too. Counted as transparent, they would pull the
    // alpha at the corners below 255.
    EXPECT_EQ(MotionPx(opaque, 0, 0) >> 24, 255u);
    EXPECT_EQ(MotionPx(opaque, 149, 19) >> 24, 255u);
}

}  // namespace
