// Refreshes of an 8,000 x 8,000 32-bit layer whose every tile holds varied pixels (opaque, translucent and
// transparent), each serially (multithreading off) and on the pool.
//   Rect: RefreshRect of a 256 x 256 rectangle without the thumbnail (pyramid, compaction, bounds), in
//         rectangle bytes per second.
//   Stroke: UpdatePyramidsRect of a 256 x 256 rectangle, as during a stroke, in rectangle bytes per second.
//   All: RefreshAll (pyramid, compaction, bounds, thumbnail), in layer bytes per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "core/util/parallel_for.h"
#include "document/document.h"
#include "document/layer.h"

using namespace koru;

namespace {

constexpr int kSide = 8000;
constexpr int kRect = 256;

struct TFixture {
    TDocumentContext context;
    CDocument doc{context};
    CLayer layer;
};

TFixture& Dense()
{
    static std::unique_ptr<TFixture> f;
    if (!f) {
        f = std::make_unique<TFixture>();
        f->doc.Reset(kSide, kSide);
        f->layer.Create(kLayer32bpp, kSide, kSide, &f->doc);
        CImageTile32& image = f->layer.GetTiles32();
        uint32_t state = 12345;
        for (int row = 0; row < image.TilesY(); ++row)
            for (int col = 0; col < image.TilesX(); ++col) {
                CImage32* tile = image.TileAllocChecked(col, row);
                uint32_t* p = tile->Data();
                for (int i = 0; i < 128 * 128; ++i) {
                    state = state * 214013u + 2531011u;
                    const uint32_t pick = (state >> 28) & 15;
                    const uint32_t alpha = pick < 10 ? 255u : pick < 14 ? (state >> 20) & 255 : 0u;
                    // Runs of equal pixels, as painted areas have.
                    p[i] = (i & 7) && i > 0 ? p[i - 1] : (alpha << 24) | (state & 0xFFFFFF);
                }
            }
        f->layer.RefreshAll();
    }
    return *f;
}

void Rect(benchmark::State& state, bool parallel, bool stroke)
{
    TFixture& f = Dense();
    SetMultiThreadEnabled(parallel);
    int i = 0;
    for (auto _ : state) {
        const int x = 1000 + (i * 389) % 6000, y = 700 + (i * 211) % 6000;
        ++i;
        if (stroke)
            f.layer.UpdatePyramidsRect(x, y, kRect, kRect);
        else
            f.layer.RefreshRect(x, y, kRect, kRect, false);
    }
    SetMultiThreadEnabled(true);
    state.SetBytesProcessed(int64_t(state.iterations()) * kRect * kRect * 4);
}

void All(benchmark::State& state, bool parallel)
{
    TFixture& f = Dense();
    SetMultiThreadEnabled(parallel);
    for (auto _ : state)
        f.layer.RefreshAll();
    SetMultiThreadEnabled(true);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

}  // namespace

BENCHMARK_CAPTURE(Rect, Serial, false, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(Rect, Parallel, true, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(Rect, StrokeSerial, false, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(Rect, StrokeParallel, true, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(All, Serial, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(All, Parallel, true)->Unit(benchmark::kMillisecond)->UseRealTime();
