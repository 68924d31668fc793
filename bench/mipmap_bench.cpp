// Display pyramid rebuilds of a 32-bit tiled image of 8,000 x 8,000 pixels, every tile allocated and
// holding varied pixels (opaque, translucent and transparent), serially and with tile jobs.
//   Rect: the ten levels above a 256 x 256 rectangle (an edit), in level-0 bytes per second.
//   Full: all ten levels from the whole image, in level-0 bytes per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "render/base/mipmap.h"

using namespace koru;

namespace {

constexpr int kSide = 8000;

struct TFixture {
    CImageTile32 image;
    CMipmap32 pyramid;
};

TFixture& Dense()
{
    static std::unique_ptr<TFixture> f;
    if (!f) {
        f = std::make_unique<TFixture>();
        f->image.Resize(kSide, kSide);
        uint32_t state = 12345;
        for (int row = 0; row < f->image.TilesY(); ++row)
            for (int col = 0; col < f->image.TilesX(); ++col) {
                CImage32* tile = f->image.TileAllocChecked(col, row);
                uint32_t* p = tile->Data();
                for (int i = 0; i < 128 * 128; ++i) {
                    state = state * 214013u + 2531011u;
                    const uint32_t pick = (state >> 28) & 15;
                    const uint32_t alpha = pick < 10 ? 255u : pick < 14 ? (state >> 20) & 255 : 0u;
                    // Runs of equal pixels, as painted areas have.
                    p[i] = (i & 7) && i > 0 ? p[i - 1] : (alpha << 24) | (state & 0xFFFFFF);
                }
            }
        f->pyramid.SetSourceAndResize(&f->image);
        f->pyramid.RebuildAllParallel();
    }
    return *f;
}

void Rect(benchmark::State& state, bool parallel)
{
    TFixture& f = Dense();
    SetMultiThreadEnabled(true);
    int i = 0;
    for (auto _ : state) {
        const int x = 1000 + (i * 389) % 6000, y = 700 + (i * 211) % 6000;
        ++i;
        if (parallel)
            f.pyramid.RebuildRectParallel(x, y, 256, 256);
        else
            f.pyramid.RebuildRect(x, y, 256, 256, 10);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
}

void Full(benchmark::State& state, int form)
{
    TFixture& f = Dense();
    SetMultiThreadEnabled(form != 1);
    for (auto _ : state) {
        if (form == 0)
            f.pyramid.Rebuild();
        else
            f.pyramid.RebuildAllParallel();
    }
    SetMultiThreadEnabled(true);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

}  // namespace

BENCHMARK_CAPTURE(Rect, serial, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Rect, parallel, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Full, serial_rebuild, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Full, jobs_one_thread, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Full, jobs_parallel, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
