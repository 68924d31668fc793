// Pen-layer re-render: a full rebuild of 300 strokes on a 4,000 x 4,000 layer with multithreading on and
// off, the longest pass of a rebuild sliced by the 100 ms budget against that budget, and the update of one
// dragged stroke beside the full rebuild.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>

#include "bench/bench_targets.h"
#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/pen_replay.h"
#include "core/util/parallel_for.h"
#include "objects/base/pen_strokes.h"

namespace {

constexpr int kPenSide = 4000;
constexpr int kPenStrokeCount = 300;
constexpr unsigned kPenBudgetMs = 100;

struct TPenBenchScene {
    koru::CImageTile32 layer, work;
    CPenStrokes strokes;

    TPenBenchScene()
    {
        InstallPenStrokeReplay();
        layer.Resize(kPenSide, kPenSide);
        work.Resize(kPenSide, kPenSide);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> pos(100.0, kPenSide - 100.0), step(-300.0, 300.0), r(2.0, 16.0);
        for (int i = 0; i < kPenStrokeCount; ++i) {
            CBrushInfo brush;
            brush.SetKindPen();
            brush.SetSimple(r(rng), false, false, 0.0);
            CStrokeList list;
            list.brush = &brush;
            double x = pos(rng), y = pos(rng);
            for (int k = 0; k < 8; ++k) {
                list.Add(TStrokePoint(x, y, 1.0));
                x = std::clamp(x + step(rng), 0.0, double(kPenSide));
                y = std::clamp(y + step(rng), 0.0, double(kPenSide));
            }
            TStrokeColor colour;
            InitStrokeColor(colour);
            colour.color = 0xFF000000u | uint32_t(rng() & 0xFFFFFF);
            strokes.AddStroke(list, kBrushPen, CSymmetry(), colour, TRect(), CDirtyGrid());
        }
        // Samples once; the rebuilds below redraw every stroke tile from them.
        strokes.StartRender(layer, work, 350);
        Passes(1u << 30);
    }
    // Every stroke tile pending, then passes to the end; the longest pass in seconds.
    double Rebuild(unsigned budget)
    {
        strokes.StartRender(layer, work, 350);
        strokes.PendingTiles().Merge(strokes.UnionStrokeTiles(kPenSide, kPenSide));
        return Passes(budget);
    }
    double Passes(unsigned budget)
    {
        bool done = false;
        double longest = 0.0;
        while (!done) {
            const auto t0 = std::chrono::steady_clock::now();
            strokes.RenderPass(layer, work, done, budget);
            longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return longest;
    }
};

TPenBenchScene& PenScene()
{
    static TPenBenchScene scene;
    return scene;
}

// Argument 1: multithreading on, 0: off.
void BM_PenFullRebuild(benchmark::State& state)
{
    TPenBenchScene& scene = PenScene();
    SetMultiThreadEnabled(state.range(0) != 0);
    for (auto _ : state)
        scene.Rebuild(1u << 30);
    SetMultiThreadEnabled(true);
}
BENCHMARK(BM_PenFullRebuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The longest pass of a rebuild sliced by the budget, as manual time, beside the budget itself.
void BM_PenLongestPass(benchmark::State& state)
{
    TPenBenchScene& scene = PenScene();
    for (auto _ : state)
        state.SetIterationTime(scene.Rebuild(kPenBudgetMs));
}
BENCHMARK(BM_PenLongestPass)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_PenBudget(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(kPenBudgetMs / 1000.0);
}
BENCHMARK(BM_PenBudget)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// One stroke dragged by a few pixels: resampled, its old and new tiles re-rendered.
void BM_PenUpdateStroke(benchmark::State& state)
{
    TPenBenchScene& scene = PenScene();
    const int index = kPenStrokeCount / 2;
    double dx = 3.0;
    for (auto _ : state) {
        TPenStroke& s = scene.strokes.Strokes()[size_t(index)];
        for (TStrokePoint& p : s.points.Points())
            p.x += dx;
        dx = -dx;
        s.dirty = true;
        scene.strokes.StartRender(scene.layer, scene.work, 350);
        scene.strokes.UpdateStroke(index);
        scene.Passes(1u << 30);
    }
}
BENCHMARK(BM_PenUpdateStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunWithTargets(
        argc, argv,
        {{"rebuild_speedup_vs_one_thread", ">=", 4, "BM_PenFullRebuild/0/iterations:3/real_time",
          "BM_PenFullRebuild/1/iterations:3/real_time"},
         {"longest_pass_vs_budget", "<=", 1.3, "BM_PenLongestPass/iterations:3/manual_time",
          "BM_PenBudget/iterations:1/manual_time"},
         {"update_stroke_vs_rebuild", "<=", 0.2, "BM_PenUpdateStroke/real_time",
          "BM_PenFullRebuild/1/iterations:3/real_time"}});
}
