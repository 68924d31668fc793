// The view's display tiles.
//
// BM_RenderTile/level: CViewCompositor::RenderTile of one 128 x 128 tile at pyramid level 0, 2 or 5 of a
// 2,048 x 2,048 document of 50 layers (a clipping pair in every five, a folder with its own buffer, masks on
// every seventh layer; each layer a 768 x 768 patch of noise over the tile), tiles per second; beside it
// BM_CompositeLayersBand, the main compositor's CompositeLayers of the same layers onto a 128 x 128 band of
// the same canvas area over the same transparent background (the view's under its checkerboard).
//
// BM_FullRefresh/transform: the 64 tiles of a level-1 full refresh (the whole canvas) rendered serially (slot
// -1) and as parallel-for tasks in the same run: ms of each and the speed-up; transform 1 adds a free
// transform preview (turned and scaled) of a layer holding a 2,000 x 2,000 patch.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_document.h"
#include "canvas/document_view.h"
#include "core/blend/blend_mode.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "render/compositor.h"
#include "render/view_compositor.h"
#include "render/view_transform_source.h"
#include "tools/transform_tool.h"

using namespace koru;

namespace {

constexpr int kCanvas = 2048;
constexpr int kLayers = 50;

struct TBenchView {
    TDocumentContext context;
    CDocument doc{context};
    CDocumentView view{&doc};
    CTransformTool tool;
    TViewTransformSource<CTransformTool> source{&tool};

    CLayer* Add(int kind) { return bench::AppendLayer(doc, kind, kCanvas, kCanvas); }

    explicit TBenchView(bool transform)
    {
        InstallCompositor();
        bench::ResetEmpty(doc, kCanvas, kCanvas);
        CLayer* folder = nullptr;
        int folderIndex = -1;
        for (int k = 0; k < kLayers; ++k) {
            if (k == 20) {
                folder = Add(kLayerFolder);
                folder->SetBlendMode(kBlendMul);
                folderIndex = doc.GetLayerCount() - 1;
                continue;
            }
            CLayer* l = Add(kLayer32bpp);
            l->SetOpacity(200);
            bench::FillNoise(l->GetTiles32(), 640 + (k % 4) * 16, 640 + (k % 3) * 16, 768, uint32_t(k + 1));
            if (k % 5 == 4)
                l->SetClipping(true);
            if (k % 7 == 0)
                l->CreateMask()->GetImage().FillRect(700, 700, 300, 600, 0x8000);
            l->Refresh(false);
            if (l->GetMask())
                l->GetMask()->RebuildMipmaps();
        }
        // The members of the folder: the ten layers below it.
        for (int i = folderIndex - 10; i < folderIndex; ++i)
            doc.GetLayer(i)->SetParentId(folder->GetId());
        if (transform) {
            CLayer* big = Add(kLayer32bpp);
            bench::FillNoise(big->GetTiles32(), 24, 24, 2000, 99);
            big->Refresh(false);
            doc.SetCurrentLayer(doc.GetLayerCount() - 1);
            tool.BeginFree(&doc);
            tool.SetAngle(0.3);
            tool.SetScaleX(0.8);
            tool.SetScaleY(0.8);
            view.GetCompositor().SetTransformSource(&source);
            view.GetCompositor().interpolationMode = 1;
        }
    }
};

void BM_RenderTile(benchmark::State& state)
{
    const int level = int(state.range(0));
    static TBenchView v(false);
    CImage32 tile(128, 128);
    const int side = 128 << level;
    const TRect rect(level < 4 ? 1024 / side * side : 0, level < 4 ? 1024 / side * side : 0, side, side);
    for (auto _ : state) {
        v.view.GetCompositor().RenderTile(tile, rect, level, std::ldexp(1.0, -level), -1);
        benchmark::DoNotOptimize(tile.RowAddress(0));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["tiles_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTile)->Arg(0)->Arg(2)->Arg(5);

void BM_CompositeLayersBand(benchmark::State& state)
{
    static TBenchView v(false);
    CImage32 band(128, 128);
    TCompositeOptions options;
    options.background = 0;  // as the view's tile under the checkerboard
    for (auto _ : state) {
        CompositeLayers(v.doc, &band, nullptr, options, 1024 / 128, -1024, -1);
        benchmark::DoNotOptimize(band.RowAddress(0));
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["tiles_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompositeLayersBand);

struct TTileJob {
    CViewCompositor* compositor = nullptr;
    TRect rect;
    CImage32 tile{128, 128};
};

void TileTask(void* p)
{
    auto* param = static_cast<TParallelFuncParam*>(p);
    auto* job = static_cast<TTileJob*>(param->task);
    job->compositor->RenderTile(job->tile, job->rect, 1, 0.5, param->slot);
}

void BM_FullRefresh(benchmark::State& state)
{
    TBenchView v(state.range(0) != 0);
    CViewCompositor& compositor = v.view.GetCompositor();
    std::vector<TTileJob> jobs(64);
    std::vector<void*> list;
    for (int t = 0; t < 64; ++t) {
        jobs[size_t(t)].compositor = &compositor;
        jobs[size_t(t)].rect = TRect((t % 8) * 256, (t / 8) * 256, 256, 256);
        list.push_back(&jobs[size_t(t)]);
    }
    double serialMs = 0, parallelMs = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = bench::Clock::now();
        compositor.PrepareMeshQuads(1);
        for (TTileJob& j : jobs)
            compositor.RenderTile(j.tile, j.rect, 1, 0.5, -1);
        const auto t1 = bench::Clock::now();
        compositor.PrepareMeshQuads(1);
        CParallelRunner runner(TileTask);
        runner.Run(list);
        const auto t2 = bench::Clock::now();
        const double s = bench::Ms(t0, t1);
        const double p = bench::Ms(t1, t2);
        serialMs += s;
        parallelMs += p;
        state.SetIterationTime(p / 1000.0);
        ++n;
    }
    state.counters["ms_serial"] = serialMs / n;
    state.counters["ms_parallel"] = parallelMs / n;
    state.counters["speedup"] = serialMs / parallelMs;
    state.counters["threads"] = GetMaxThreadCount();
}
BENCHMARK(BM_FullRefresh)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
