// The view's render cache, dirty regions and profiling counters.
//
// BM_DirtyAdd/locked against BM_DirtyAdd/unlocked: 1,024 small rectangles added to the dirty-region list of a
// 1,920 x 1,080 screen image, each add taking the list's mutex, beside the same adds without it; adds/s, and
// the locked run reports the cost of the lock as locked_over_plain (time ratio).
//
// BM_PerfBeginEndOff against BM_EmptyLoop: 1,024 Begin/End pairs with the counters off, beside the same loop
// with nothing in it (both keep the slot in a register the compiler cannot drop); BM_PerfBeginEndOn for
// comparison with measuring on.
//
// BM_RenderTilesCold/threads:1 and /threads:8: RenderTiles of a cold cache (cleared every iteration) for a
// 1,920 x 1,080 view at 100 % over a 4,000 x 4,000 document of 10 layers (the visible part filled, every third
// layer in a blend mode other than normal, one at 50 % opacity), on the parallel-for limited to 1 and to 8
// threads; tiles/s, and the 8-thread run reports parallel_over_serial (its tiles/s over the 1-thread run's).
// BM_MemcpyView copies the view's bytes once per iteration as the memory reference.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "canvas/base/perf_counters.h"
#include "canvas/view_render_cache.h"
#include "core/image/dirty_grid.h"
#include "core/image/image.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "document/layer.h"
#include "tests/canvas/recording_view.h"
#include "tests/canvas/tile_composers.h"

namespace {

constexpr int kViewW = 1920, kViewH = 1080, kCanvas = 4000, kLayers = 10;
constexpr int kAdds = 1024;

double g_plainAddSeconds = 0.0;
double g_serialTilesPerSecond = 0.0;

void DirtyAdds(benchmark::State& state, bool locked)
{
    koru::CImage32 screen(kViewW, kViewH);
    CDirtyRegionList list;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kAdds; ++i) {
            const int x = (i * 37) % (kViewW - 16), y = (i * 91) % (kViewH - 16);
            if (locked)
                list.AddLocked(&screen, x, y, 16, 16);
            else
                list.MarkDirty(&screen, x, y, 16, 16);
        }
        benchmark::DoNotOptimize(list.Count());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        list.Clear();
        state.ResumeTiming();
    }
    seconds /= double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kAdds);
    if (!locked)
        g_plainAddSeconds = seconds;
    else if (g_plainAddSeconds > 0.0)
        state.counters["locked_over_plain"] = seconds / g_plainAddSeconds;
}

void BM_DirtyAdd(benchmark::State& state) { DirtyAdds(state, state.range(0) != 0); }
// The plain adds run first, so that the locked run can report the ratio.
BENCHMARK(BM_DirtyAdd)->Arg(0)->Arg(1)->ArgName("locked");

void BM_EmptyLoop(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < kAdds; ++i) {
            int slot = i & 63;
            benchmark::DoNotOptimize(slot);
        }
    }
    state.SetItemsProcessed(state.iterations() * kAdds);
}
BENCHMARK(BM_EmptyLoop);

void PerfPairs(benchmark::State& state, bool on)
{
    CPerfCounters& perf = GetPerfCounters();
    perf.SetEnabled(on);
    for (auto _ : state) {
        for (int i = 0; i < kAdds; ++i) {
            int slot = i & 63;
            benchmark::DoNotOptimize(slot);
            perf.Begin(slot);
            perf.End(slot);
        }
    }
    perf.SetEnabled(false);
    perf.ResetAll();
    state.SetItemsProcessed(state.iterations() * kAdds);
}
void BM_PerfBeginEndOff(benchmark::State& state) { PerfPairs(state, false); }
void BM_PerfBeginEndOn(benchmark::State& state) { PerfPairs(state, true); }
BENCHMARK(BM_PerfBeginEndOff);
BENCHMARK(BM_PerfBeginEndOn);

// The document and the view at 100 %, centred.
struct TRenderFixture {
    TDocumentContext context;
    CDocument doc{context};
    CRecordingView view{&doc};
    CDocumentTileComposer composer{doc};
    CViewRenderCache cache{&view};
    TRect visible;

    TRenderFixture()
    {
        InstallCompositor();
        doc.Reset(kCanvas, kCanvas);
        visible = TRect((kCanvas - kViewW) / 2, (kCanvas - kViewH) / 2, kViewW, kViewH);
        for (int k = 0; k < kLayers; ++k) {
            int index = -1;
            CLayer* layer = doc.GetLayers().AppendNewLayer(index);
            layer->Create(kLayer32bpp, kCanvas, kCanvas, &doc);
            layer->SetId(k + 1);
            layer->SetBlendMode(k % 3 == 2 ? 2 + k % 5 : 1);
            if (k == 4)
                layer->SetOpacity(128);
            koru::CImageTile32& image = layer->GetTiles32();
            // Bands of colour over the visible part, with a transparent gap in every layer but the first.
            for (int y = visible.y - 64; y < visible.Bottom() + 64; y += 8) {
                const uint32_t alpha = k == 0 ? 0xFF000000u : uint32_t((64 + 16 * k) & 0xFF) << 24;
                const uint32_t colour = alpha | ((uint32_t(y) * 2654435761u + uint32_t(k) * 40503u) & 0xFFFFFFu);
                image.FillRect(visible.x - 64, y, visible.w + 128, 8, colour);
            }
            if (k > 0)
                image.FillRect(visible.x + 100 * k, visible.y, 64, visible.h, 0);
        }
        cache.SetComposer(&composer);
        cache.Resize(kViewW, kViewH);
        int ox = 0, oy = 0;
        cache.BuildTileList(kViewW, kViewH, visible, 1.0, 1.0, 1.0, ox, oy);
    }
};

void BM_RenderTilesCold(benchmark::State& state)
{
    static std::unique_ptr<TRenderFixture> fixture(new TRenderFixture());
    const int threads = int(state.range(0));
    SetThreadCountOverride(threads);
    SetMultiThreadEnabled(true);
    const int64_t tiles = int64_t(fixture->cache.GetTileSquares().size());
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        fixture->cache.RenderTiles(1.0, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        fixture->cache.Clear();
        state.ResumeTiming();
    }
    SetThreadCountOverride(0);
    state.SetItemsProcessed(state.iterations() * tiles);
    state.counters["tiles"] = double(tiles);
    const double tilesPerSecond = double(state.iterations() * tiles) / seconds;
    if (threads == 1)
        g_serialTilesPerSecond = tilesPerSecond;
    else if (g_serialTilesPerSecond > 0.0)
        state.counters["parallel_over_serial"] = tilesPerSecond / g_serialTilesPerSecond;
}
BENCHMARK(BM_RenderTilesCold)->Arg(1)->Arg(8)->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyView(benchmark::State& state)
{
    std::vector<uint8_t> a(size_t(kViewW) * kViewH * 4, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(a.size()));
}
BENCHMARK(BM_MemcpyView)->Unit(benchmark::kMillisecond);

}  // namespace
