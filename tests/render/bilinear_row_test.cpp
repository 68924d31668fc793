// The row samplers of upright 32-bit runs, each form (scalar, SSE2, AVX2 where the CPU has it) against the
// warp scan's own interior sample: the 2 x 2 block read through the tiled reader, equal blocks unmixed,
// the rest mixed. Sources hold opaque, translucent, transparent-with-colour and repeated pixels, a tile
// left at a non-zero uniform value, a row pair across a tile border and opaque rows; runs step up, down, by
// less and more than a pixel and not at all, across tile columns.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "core/span/span_path.h"
#include "core/tile/bilinear_row.h"
#include "core/tile/nearest_row.h"
#include "core/tile/tiled_image.h"
#include "core/tile/tiled_pixels.h"
#include "render/warp_scan.h"

namespace {

using namespace koru;

const CImageTile32& RowSource()
{
    static const std::unique_ptr<CImageTile32> image = [] {
        auto p = std::make_unique<CImageTile32>();
        CImageTile32& img = *p;
        img.Resize(420, 300);
        std::mt19937 rng(7);
        uint32_t last = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 420; ++x) {
                // Tile (1, 1) stays at its uniform value.
                if (x >= 128 && x < 256 && y >= 128 && y < 256)
                    continue;
                const uint32_t kind = rng() % 8, rgb = rng() & 0xFFFFFFu;
                uint32_t v = last;
                // Rows from 280 on are opaque, so that no sample there is passed to the scalar form.
                if (kind < 3 || y >= 280)
                    v = 0xFF000000u | rgb;
                else if (kind == 3)
                    v = rgb;  // transparent, with colour
                else if (kind == 4)
                    v = (uint32_t(1 + rng() % 254) << 24) | rgb;
                else if (kind == 5)
                    v = (0x80000000u) | rgb;  // a shared translucent alpha
                img.SetPixel(x, y, v);
                last = v;
            }
        img.SetTileUniform(1, 1, 0x80336699u);
        return p;
    }();
    return *image;
}

// The warp scan's interior sample at 16.16 (u, v).
uint32_t ScanSample(const CImageTile32& src, int u, int v)
{
    const TTiledPixels<CImageTile32> reader(src);
    uint32_t q[4];
    reader.Get2x2(u >> 16, v >> 16, q);
    if (q[0] == q[1] && q[0] == q[2] && q[0] == q[3])
        return q[0];
    return warp::MixInteriorBilinear(q, BilinearWeights(u, v));
}

struct TRowCase {
    const char* name;
    double x, y, step;  // first position and step in pixels
    int count;
};

TEST(BilinearRow, EveryFormMatchesTheScanSample)
{
    const CImageTile32& src = RowSource();
    const TRowCase cases[] = {
        {"shrink across tile columns", 0.3, 10.6, 1.67, 240},
        {"enlarge", 100.1, 127.5, 0.37, 500},       // rows 127 and 128: two tile rows
        {"enlarge in the uniform tile", 130.0, 140.2, 0.61, 180},
        {"whole pixels", 3.0, 5.0, 1.0, 410},
        {"backwards", 417.9, 200.3, -1.31, 300},
        {"steady", 250.45, 30.7, 0.0, 37},
        {"a long stride", 0.5, 77.9, 9.7, 42},
        {"short", 126.99, 255.1, 0.5, 3},
        {"nearly two pixels a step, across three tile columns", 0.9, 40.3, 1.99, 210},
        {"enlarge across a tile column", 120.2, 60.6, 0.61, 40},
        {"opaque, across tile columns", 2.2, 285.4, 1.37, 300},
    };
    const EBilinearRowPath paths[] = {EBilinearRowPath::kScalar, EBilinearRowPath::kSse2, EBilinearRowPath::kAvx2};
    const char* names[] = {"scalar", "SSE2", "AVX2"};
    for (const TRowCase& c : cases) {
        const int u = int(c.x * 65536.0), v = int(c.y * 65536.0), du = int(c.step * 65536.0);
        std::vector<uint32_t> want(size_t(c.count));
        for (int i = 0; i < c.count; ++i)
            want[size_t(i)] = ScanSample(src, int(uint32_t(u) + uint32_t(i) * uint32_t(du)), v);
        for (int k = 0; k < 3; ++k) {
            std::vector<uint32_t> got(size_t(c.count), 0xDEADBEEFu);
            if (!SampleBilinearRow32With(paths[k], src, u, v, du, c.count, got.data())) {
                EXPECT_FALSE(CpuHasAvx2()) << names[k];
                continue;
            }
            int wrong = 0, first = -1;
            for (int i = 0; i < c.count; ++i)
                if (got[size_t(i)] != want[size_t(i)] && wrong++ == 0)
                    first = i;
            EXPECT_EQ(wrong, 0) << c.name << " (" << names[k] << "), first at " << first;
        }
        // The process's own choice (the baseline under INKTHISTLE_SIMD=baseline).
        std::vector<uint32_t> got(size_t(c.count));
        SampleBilinearRow32(src, u, v, du, c.count, got.data());
        EXPECT_EQ(got, want) << c.name << " (" << SpanPathName() << ")";
    }
}

// The nearest walks of turned runs, each form against the tiled reader's pixel at every position: walks that
// cross tile edges in both directions, run into and out of the uniform tile, end near the image's edges
// (where the positions asked for ahead leave the image), and stop short of a whole group of eight.
TEST(NearestRun, EveryFormMatchesTheReader)
{
    const CImageTile32& src = RowSource();
    const TTiledPixels<CImageTile32> reader(src);
    struct TWalk {
        const char* name;
        double x, y, dx, dy;
        int count;
    };
    const TWalk walks[] = {
        {"turned, shrinking", 2.5, 3.2, 1.237, 0.714, 230},
        {"turned the other way, into the uniform tile", 410.0, 40.0, -1.1, 0.93, 250},
        {"steep, down across tile rows", 200.7, 0.2, 0.13, 0.99, 299},
        {"up and left", 419.9, 299.9, -0.8, -0.6, 350},
        {"upright", 0.0, 130.5, 1.0, 0.0, 420},
        {"a long stride", 1.0, 1.0, 3.3, 2.2, 90},
        {"still", 300.3, 200.6, 0.0, 0.0, 19},
        {"seven", 127.2, 127.9, 0.41, 0.33, 7},
        {"one", 256.0, 255.0, 0.5, 0.5, 1},
    };
    const ENearestRunPath paths[] = {ENearestRunPath::kScalar, ENearestRunPath::kAvx2};
    const char* names[] = {"scalar", "AVX2"};
    for (const TWalk& w : walks) {
        const int u = int(w.x * 65536.0), v = int(w.y * 65536.0);
        const int du = int(w.dx * 65536.0), dv = int(w.dy * 65536.0);
        std::vector<uint32_t> want(size_t(w.count));
        for (int i = 0; i < w.count; ++i) {
            const int pu = int(uint32_t(u) + uint32_t(i) * uint32_t(du)), pv = int(uint32_t(v) + uint32_t(i) * uint32_t(dv));
            ASSERT_TRUE(pu >= 0 && (pu >> 16) < src.Width() && pv >= 0 && (pv >> 16) < src.Height()) << w.name << " " << i;
            want[size_t(i)] = reader.At(pu >> 16, pv >> 16);
        }
        for (int k = 0; k < 2; ++k) {
            std::vector<uint32_t> got(size_t(w.count) + 1, 0xDEADBEEFu);
            if (!SampleNearestRun32With(paths[k], src, u, v, du, dv, w.count, got.data())) {
                EXPECT_FALSE(CpuHasAvx2()) << names[k];
                continue;
            }
            EXPECT_EQ(got.back(), 0xDEADBEEFu) << w.name << " (" << names[k] << "): written past the end";
            got.pop_back();
            EXPECT_EQ(got, want) << w.name << " (" << names[k] << ")";
        }
        std::vector<uint32_t> got(size_t(w.count));
        SampleNearestRun32(src, u, v, du, dv, w.count, got.data());
        EXPECT_EQ(got, want) << w.name << " (" << SpanPathName() << ")";
    }
}

// The full-opacity write of the upright runs against the paint of each pixel.
TEST(BilinearRow, OpaqueRunWriteMatchesThePaint)
{
    std::mt19937 rng(3);
    const uint32_t alphas[] = {0, 0, 255, 255, 128, 1, 254};
    std::vector<uint32_t> row(203), samples(203);
    for (size_t i = 0; i < row.size(); ++i) {
        row[i] = (alphas[rng() % 7] << 24) | (rng() & 0xFFFFFFu);
        samples[i] = (alphas[rng() % 7] << 24) | (rng() & 0xFFFFFFu);
    }
    std::vector<uint32_t> want = row;
    for (size_t i = 0; i < row.size(); ++i)
        want[i] = BlendPixelPaint32(want[i], samples[i], 255);
    warp::PutOpaqueRun32(row.data(), samples.data(), int(row.size()));
    EXPECT_EQ(row, want);
}

}  // namespace
