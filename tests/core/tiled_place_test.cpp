/*
 * Compares three tiled operations pixel by pixel with results worked out on flat arrays:
 * BuildBarrier and PlaceTiles in five pixel formats, and BuildGapBank1 on 1-bit images. The typed
 * tests take their image and its flat copy px from the flood_formats fixture, so the expected
 * values need no tile lookup. Both also check that a uniform tile stays unallocated, which pixel
 * values alone would not reveal. The gap test draws its own random lines and closes them by brute
 * force.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/tile/tiled_image.h"
#include "tests/core/flood_formats.h"

using namespace koru;
using namespace flood_formats;

namespace {

// The tests run once per format. A format added to the list must offer V, Tiled, Tolerances,
// Differs and Palette, and work with TFixture.
template <class F>
class FillReferences : public testing::Test {};
using TTiledPlaceFormats = testing::Types<F1, F8, F16, F32, F64>;
TYPED_TEST_SUITE(FillReferences, TTiledPlaceFormats);

// The barrier against the plain reference, on a barrier of the reference's size and on a larger one whose
// extra pixels read as the reference's default value 0.
TYPED_TEST(FillReferences, BarrierMarksWhatDiffersFromTheSeed)
{
    using F = TypeParam;
    using Fix = TFixture<F>;
    const Fix fix(3);
    const int seeds[][2] = {{0, 0}, {150, 10}, {128, 5}, {299, 199}, {-1, 4}};
    for (const TSize size : {TSize{Fix::W, Fix::H}, TSize{400, 260}}) {
        for (int t : F::Tolerances()) {
            for (const auto& sd : seeds) {
                CImageTile8 barrier;
                ASSERT_TRUE(barrier.Resize(size.width, size.height));
                ASSERT_TRUE(fix.img.BuildBarrier(barrier, sd[0], sd[1], t));
                // Looking at x alone is enough because (-1, 4) is the only outside seed; such a
                // seed counts as value 0 and must not index px.
                const bool inside = sd[0] >= 0;
                const auto s = inside ? fix.px[size_t(sd[1]) * Fix::W + sd[0]] : typename F::V(0);
                for (int y = 0; y < size.height; ++y)
                    for (int x = 0; x < size.width; ++x) {
                        const auto v = x < Fix::W && y < Fix::H ? fix.px[size_t(y) * Fix::W + x] : typename F::V(0);
                        uint8_t b = 0;
                        barrier.GetPixel(&b, x, y);
                        ASSERT_EQ(b, F::Differs(v, s, t) ? 255 : 0)
                            << x << "," << y << " seed " << sd[0] << "," << sd[1] << " t " << t;
                    }
                // The uniform tile stays unallocated in the barrier.
                EXPECT_EQ(barrier.GetTile(1, 0), nullptr);
            }
        }
    }
}

TYPED_TEST(FillReferences, PlaceTilesMovesTheImageByItsOffset)
{
    using F = TypeParam;
    using Fix = TFixture<F>;
    const Fix fix(5);
    const int offsets[][2] = {{0, 0}, {128, 0}, {-128, -128}, {256, 128}, {5, -3}};
    for (const auto& o : offsets) {
        typename F::Tiled dst;
        ASSERT_TRUE(dst.Resize(400, 330));
        dst.SetPixel(399, 329, F::Palette().back());  // cleared by the placement
        ASSERT_TRUE(dst.PlaceTiles(o[0], o[1], fix.img));
        for (int y = 0; y < dst.Height(); ++y)
            for (int x = 0; x < dst.Width(); ++x) {
                // Maps back from destination to source: with offset (5, -3), destination (0, 0)
                // would come from (-5, 3), which is outside, so 0 is expected.
                const int sx = x - o[0], sy = y - o[1];
                const bool in = sx >= 0 && sy >= 0 && sx < Fix::W && sy < Fix::H;
                typename F::V v = 0;
                dst.GetPixel(&v, x, y);
                ASSERT_EQ(v, in ? fix.px[size_t(sy) * Fix::W + sx] : typename F::V(0))
                    << x << "," << y << " offset " << o[0] << "," << o[1];
            }
        // Whole-tile offsets carry the uniform tile over without allocating it.
        if (o[0] % 128 == 0 && o[1] % 128 == 0) {
            // The source's uniform tile is (1, 0). Offset (256, 128) moves it to (3, 1), while
            // (-128, -128) moves it to (0, -1), off the grid, where there is nothing to check.
            const int col = 1 + o[0] / 128, row = o[1] / 128;
            if (col >= 0 && row >= 0 && col < dst.TilesX() && row < dst.TilesY()) {
                EXPECT_EQ(dst.GetTile(col, row), nullptr);
                EXPECT_EQ(dst.UniformValue(col, row), F::Palette()[1]);
            }
        }
    }
}

// The bank of the lasso fill: the pixels the square closing by g adds to the lines (1-bit shrinking keeps
// the image edge: pixels outside take no part).
TEST(GapBank1, IsTheClosingMinusTheLines)
{
    const int W = 260, H = 140;
    // The fixed seed gives the same lines on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    std::vector<uint8_t> lines(size_t(W) * H, 0);
    CImageTile1 image;
    ASSERT_TRUE(image.Resize(W, H));
    for (int k = 0; k < 60; ++k) {
        const int x = int(rng() % W), y = int(rng() % H), len = 3 + int(rng() % 20);
        const bool across = rng() % 2 == 0;
        for (int i = 0; i < len; ++i) {
            const int px = across ? x + i : x, py = across ? y : y + i;
            // Cuts lines at the right and bottom edges; without the test on px, a line would
            // continue in the next row of the flat array.
            if (px < W && py < H) {
                lines[size_t(py) * W + px] = 1;
                image.SetPixel(px, py, 1);
            }
        }
    }
    const auto square = [&](const std::vector<uint8_t>& in, int r, bool max) {
        std::vector<uint8_t> out(in.size());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint8_t v = max ? 0 : 1;
                for (int j = std::max(0, y - r); j <= std::min(H - 1, y + r); ++j)
                    for (int i = std::max(0, x - r); i <= std::min(W - 1, x + r); ++i)
                        v = max ? std::max(v, in[size_t(j) * W + i]) : std::min(v, in[size_t(j) * W + i]);
                out[size_t(y) * W + x] = v;
            }
        return out;
    };
    for (int g : {0, 1, 2, 4}) {
        CImageTile1 bank;
        ASSERT_TRUE(image.BuildGapBank1(bank, g));
        // Growing and then shrinking by g fills gaps up to 2g pixels wide. For g = 1, long
        // vertical lines at columns 4 and 7 grow to 3..5 and 6..8, and shrinking leaves 4..7, so
        // columns 5 and 6 form the bank. For g = 0 nothing is closed and the bank must be empty.
        const auto closed = g > 0 ? square(square(lines, g, true), g, false) : lines;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint8_t b = 0;
                bank.GetPixel(&b, x, y);
                const size_t i = size_t(y) * W + x;
                ASSERT_EQ(b, closed[i] && !lines[i] ? 1 : 0) << x << "," << y << " g " << g;
            }
    }
}

}  // namespace
