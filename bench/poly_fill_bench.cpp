// Polygon fill of a 1,000-point star (500 spikes, inner radius 0.9 of the outer) centred in a
// 4096 x 4096 8-bit image, plain and tiled. range(0): 0 = antialiased both ways (sub-scanlines and
// fractional ends: the coverage path), 1 = fractional ends only (the plain path). Items per second count
// the image's pixels per fill.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "core/image/image.h"
#include "core/raster/poly_fill.h"
#include "core/tile/tiled_image.h"

namespace {

constexpr int kSide = 4096;

TPolygonList Star()
{
    constexpr int kPoints = 1000;
    constexpr double kPi = 3.14159265358979323846;
    const double outer = kSide * 0.48, inner = outer * 0.9, c = kSide / 2.0;
    TPolygon p;
    p.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double r = (i & 1) ? inner : outer, a = 2 * kPi * i / kPoints;
        p.emplace_back(c + r * std::cos(a), c + r * std::sin(a));
    }
    return {p};
}

CPolyFill Filler(const benchmark::State& state)
{
    CPolyFill f;
    f.Init(true);
    if (state.range(0) == 1)
        f.verticalAntialias = false;
    return f;
}

void BM_PolyFillPlain8(benchmark::State& state)
{
    const TPolygonList star = Star();
    const CPolyFill f = Filler(state);
    koru::CImage8 img(kSide, kSide);
    img.Fill(0);
    for (auto _ : state) {
        if (!f.FillPolygonsImage8(img, star, 255, 200)) {
            state.SkipWithError("fill failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

void BM_PolyFillTiled8(benchmark::State& state)
{
    const TPolygonList star = Star();
    const CPolyFill f = Filler(state);
    koru::CImageTile8 img;
    if (!img.Resize(kSide, kSide)) {
        state.SkipWithError("resize failed");
        return;
    }
    for (auto _ : state) {
        if (!f.FillPolygonsTile8(img, star, 255, 200)) {
            state.SkipWithError("fill failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

}  // namespace

BENCHMARK(BM_PolyFillPlain8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyFillTiled8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
