#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/image/cubic.h"
#include "core/raster/bicubic_row.h"

using namespace koru;

namespace {

uint32_t Next(uint32_t& s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Pixels whose alphas are often 0, 255 or alike, so that opaque groups, transparent ones, equal pixels
// and mixed alphas (some giving a mixed alpha of 0 or below) all occur.
uint32_t Pixel(uint32_t& s)
{
    const uint32_t h = Next(s);
    static const uint32_t alphas[] = {0, 255, 255, 1, 128};
    const uint32_t pick = (h >> 24) & 7;
    const uint32_t a = pick < 5 ? alphas[pick] : (h >> 16) & 255;
    const uint32_t rgb = (h & 3) == 0 ? 0x00FFFFFFu : Next(s) & 0xFFFFFFu;
    return a << 24 | rgb;
}

}  // namespace

// Each form against CubicMix of the same four pixels and weights, over lengths that leave every tail of
// the vector groups, both in the taps pass (each column its own phase) and in the rows pass.
TEST(BicubicRow, EveryFormIsCubicMixOfItsFourPixels)
{
    const TCubicWeights* phases = BicubicPhaseWeights();
    for (int p : {0, 1, 77, 128, 254, 255}) {
        const TCubicWeights w = CubicWeights(float(p) / 255.0f);
        for (int t = 0; t < 4; ++t)
            ASSERT_EQ(phases[p].k[t], w.k[t]) << p;
    }
    uint32_t seed = 0x1234567u;
    std::vector<uint32_t> row(400);
    for (uint32_t& v : row)
        v = Pixel(seed);
    // Runs of equal pixels.
    for (int i = 40; i < 60; ++i)
        row[size_t(i)] = row[40];
    for (int n : {1, 3, 4, 7, 8, 9, 17, 300}) {
        std::vector<int32_t> start(static_cast<size_t>(n));
        std::vector<float> k[4];
        for (auto& kk : k)
            kk.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            start[size_t(i)] = int32_t(Next(seed) % 396u);
            const TCubicWeights& w = phases[Next(seed) & 255];
            for (int t = 0; t < 4; ++t)
                k[t][size_t(i)] = w.k[t];
        }
        const TBicubicTaps taps{start.data(), {k[0].data(), k[1].data(), k[2].data(), k[3].data()}};
        const uint32_t* rows[4] = {row.data(), row.data() + 1, row.data() + 50, row.data() + 97};
        const TCubicWeights& wy = phases[(n * 37) & 255];
        for (EBicubicRowPath path : {EBicubicRowPath::kScalar, EBicubicRowPath::kSse2, EBicubicRowPath::kAvx2}) {
            std::vector<uint32_t> out(size_t(n) + 1, 0xA5A5A5A5u), down(size_t(n) + 1, 0xA5A5A5A5u);
            // From 1: the pass writes only its outputs.
            if (!BicubicTapsRow32With(path, row.data(), taps, 1, n, out.data()))
                continue;
            ASSERT_TRUE(BicubicRowsRow32With(path, rows, wy, n, down.data()));
            EXPECT_EQ(out[0], 0xA5A5A5A5u);
            EXPECT_EQ(down[size_t(n)], 0xA5A5A5A5u);
            for (int i = 0; i < n; ++i) {
                const uint32_t v[4] = {rows[0][i], rows[1][i], rows[2][i], rows[3][i]};
                ASSERT_EQ(down[size_t(i)], CubicMix(v, wy)) << "rows, path " << int(path) << " n " << n << " at " << i;
                if (i == 0)
                    continue;
                const TCubicWeights w{{k[0][size_t(i)], k[1][size_t(i)], k[2][size_t(i)], k[3][size_t(i)]}};
                ASSERT_EQ(out[size_t(i)], CubicMix(row.data() + start[size_t(i)], w))
                    << "taps, path " << int(path) << " n " << n << " at " << i;
            }
        }
    }
}
