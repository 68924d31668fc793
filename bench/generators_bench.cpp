// The noise and cloud generators on a 4,096 x 4,096 32-bit tiled image, on the calling thread as they run.
// Items per second count pixels.
//
// - PerlinCloud32 (cloud: 6 octaves) against the bare fractal sum it is made of, PerlinFractal of every
//   pixel into a float buffer of the same size: the normalising and writing pass on top of the field
//   (target: at most 1.2 times the field).
// - Noise32, colour and monochrome, in Mpixels/s beside a memcpy of the image's bytes.
// `--targets` measures only what the target lines need.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_targets.h"
#include "core/tile/tiled_image.h"
#include "filters/cloud.h"
#include "filters/noise.h"

using koru::CImageTile32;

namespace {

constexpr int kSide = 4096;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

TFilterArea WholeImage()
{
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, kSide, kSide);
    return area;
}

void FillOpaque(CImageTile32& img)
{
    img.Resize(kSide, kSide);
    std::vector<uint32_t> row(size_t(img.TilesX()) * 128);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
            row[size_t(x)] = 0xFF000000u | uint32_t(x * 2654435761u ^ y * 40503u) >> 8;
        img.SetRow(row.data(), 0, y, kSide);
    }
}

void BM_PerlinCloud32(benchmark::State& state)
{
    CImageTile32 img;
    img.Resize(kSide, kSide);
    TPerlinCloudParams params;
    params.SetCloud();
    const TFilterArea area = WholeImage();
    for (auto _ : state) {
        params.seed++;
        benchmark::DoNotOptimize(PerlinCloud32(area, img, 0xFFFFFFFFu, 0xFF204080u, params));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_PerlinCloud32)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The reference: the same octaves at the same coordinates into a plain float buffer.
void BM_PerlinFractalField(benchmark::State& state)
{
    std::vector<float> field(static_cast<size_t>(kPixels));
    TPerlinCloudParams params;
    params.SetCloud();
    const double g = 512.0, step = 1.0 / g;
    for (auto _ : state) {
        float* out = field.data();
        for (int j = 0; j < kSide; ++j) {
            double x = 17.0;
            const double y = j / g + 42.0;
            for (int i = 0; i < kSide; ++i, x += step)
                *out++ = float(PerlinFractal(x, y, 0.0, params.octaves, params.persistence, -1, nullptr));
        }
        benchmark::DoNotOptimize(field.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_PerlinFractalField)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// range(0): the noise kind (0 colour, 1 monochrome).
void BM_Noise32(benchmark::State& state)
{
    CImageTile32 img;
    FillOpaque(img);
    const TFilterArea area = WholeImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(Noise32(area, img, 0.5, int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_Noise32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> a(size_t(kPixels), 1u), b(static_cast<size_t>(kPixels));
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithTargets(
        argc, argv,
        {{"cloud over its fractal field", "<=", 1.2, "BM_PerlinCloud32/iterations:2/real_time",
          "BM_PerlinFractalField/iterations:2/real_time"}});
}
