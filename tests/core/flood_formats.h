#pragma once
// The pixel formats of the floods and barriers under test, each with its palette, tolerance classes and
// colour test, and a 300 x 200 fixture of palette blocks with a plain breadth-first flood as reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <utility>
#include <vector>

#include "core/image/colour_difference.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

namespace flood_formats {

using namespace koru;

struct F1 {
    using Tiled = CImageTile1;
    using V = uint8_t;
    static std::vector<V> Palette() { return {0, 1}; }
    static std::vector<int> Tolerances() { return {0}; }
    static bool Differs(V a, V s, int) { return a != s; }
};
struct F8 {
    using Tiled = CImageTile8;
    using V = uint8_t;
    static std::vector<V> Palette() { return {0, 1, 2, 40, 50, 255}; }
    static std::vector<int> Tolerances() { return {0, 1, 10}; }
    static bool Differs(V a, V s, int t) { return IsValueDifferent8(a, s, t); }
};
struct F16 {
    using Tiled = CImageTile16;
    using V = uint16_t;
    static std::vector<V> Palette() { return {0, 256, 257, 3000, 5000, 65535}; }
    static std::vector<int> Tolerances() { return {0, 1, 10}; }
    static bool Differs(V a, V s, int t) { return IsValueDifferent16(a, s, t); }
};
struct F32 {
    using Tiled = CImageTile32;
    using V = uint32_t;
    static std::vector<V> Palette()
    {
        return {0u, 0x00FF0000u, 0xFF000000u, 0xFF0A0A0Au, 0xF4000000u, 0xFFFFFFFFu, 0x80402010u};
    }
    static std::vector<int> Tolerances() { return {1, 10, 60}; }
    static bool Differs(V a, V s, int t) { return IsColorDifferent(a, s, t); }
};
struct F64 {
    using Tiled = CImageTile64;
    using V = uint64_t;
    static std::vector<V> Palette()
    {
        return {0ull, 0x0000FFFF00000000ull, 0xFFFF000000000000ull, 0xFFFF0A000A000A00ull, 0xF400000000000000ull,
                0xFFFFFFFFFFFFFFFFull};
    }
    static std::vector<int> Tolerances() { return {1, 10, 60}; }
    static bool Differs(V a, V s, int t) { return IsColorDifferent64(a, s, t); }
};

// A plain copy of a tiled image and the fixture behind it: 3 x 2 blocks of palette values over 300 x 200
// pixels, with tile (1, 0) left unallocated at a uniform value and one-pixel gaps that cross tile edges.
template <class F>
struct TFixture {
    static constexpr int W = 300, H = 200;
    typename F::Tiled img;
    std::vector<typename F::V> px;

    explicit TFixture(uint32_t seed)
    {
        const auto pal = F::Palette();
        std::mt19937 rng(seed);
        px.resize(size_t(W) * H);
        std::vector<typename F::V> blocks(size_t(W / 3 + 1) * (H / 2 + 1));
        for (auto& b : blocks)
            b = pal[rng() % 4 == 0 ? rng() % pal.size() : 0];  // mostly the first colour: large areas
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                px[size_t(y) * W + x] = blocks[size_t(y / 2) * (W / 3 + 1) + x / 3];
        // A wall of the last colour along column 128 with gaps, and a full row at 127.
        for (int y = 0; y < H; ++y)
            if (y % 17 != 3)
                px[size_t(y) * W + 128] = pal.back();
        for (int x = 140; x < W; ++x)
            px[size_t(127) * W + x] = pal.back();
        EXPECT_TRUE(img.Resize(W, H));
        const auto uniform = pal[1];
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (x >= 128 && x < 256 && y < 128) {
                    px[size_t(y) * W + x] = uniform;
                    continue;
                }
                img.SetPixel(x, y, px[size_t(y) * W + x]);
            }
        img.SetTileValue(1, 0, uniform);
    }

    // The breadth-first reference: filled pixels, count and whether the area touches the image border.
    std::vector<uint8_t> Reference(int sx, int sy, int t, const TRect* clip, bool& leaked, int& count) const
    {
        std::vector<uint8_t> out(px.size(), 0);
        leaked = false;
        count = 0;
        const auto inside = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < W && y < H && (!clip || clip->Contains(x, y));
        };
        if (!inside(sx, sy))
            return out;
        const auto s = px[size_t(sy) * W + sx];
        std::deque<std::pair<int, int>> q{{sx, sy}};
        out[size_t(sy) * W + sx] = 255;
        while (!q.empty()) {
            const auto [x, y] = q.front();
            q.pop_front();
            ++count;
            leaked = leaked || x == 0 || y == 0 || x == W - 1 || y == H - 1;
            const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& e : d) {
                const int nx = x + e[0], ny = y + e[1];
                if (inside(nx, ny) && !out[size_t(ny) * W + nx] && !F::Differs(px[size_t(ny) * W + nx], s, t)) {
                    out[size_t(ny) * W + nx] = 255;
                    q.push_back({nx, ny});
                }
            }
        }
        return out;
    }
};


}  // namespace flood_formats
