// Capture (cut) and restore of a 4096 x 4096 32-bit layer of noise under an elliptic selection, beside its
// reference: a tile-clone copy of the layer plus a pyramid rebuild over the copy (target: at most 2x). Both
// run one round untimed first.
// A three-layer commit (2048 x 2048 each, rotated and scaled, bilinear) through the command, beside the
// three kernel calls alone (target: at most 1.3x); both also run one round untimed first. Argument: 0
// multithreading off, 1 at the full thread count.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/bench_targets.h"
#include "bench_document.h"
#include "brush/base/paint_context.h"
#include "canvas/base/perf_counters.h"
#include "canvas/document_view.h"
#include "canvas/tool_controller.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "document/undo/undo_manager.h"
#include "render/base/mipmap.h"
#include "tools/base/selection.h"
#include "tools/transform_kernels.h"
#include "tools/transform_tool.h"

namespace {

constexpr int kCaptureSide = 4096;
constexpr int kCommitSide = 2048;

struct TTransformCanvas {
    TDocumentContext context;
    CDocument doc{context};
    CUndoManager undo{&doc};
    CDocumentView view{&doc};
    CToolController controller{&view, &undo, &context.paintContext};
    CTransformTool tool;

    TTransformCanvas(int side, int layers)
    {
        bench::ResetEmpty(doc, side, side);
        for (int i = 0; i < layers; ++i) {
            CLayer* layer = bench::AppendLayer(doc, kLayer32bpp, side, side);
            bench::FillNoise(layer->GetTiles32(), 0, 0, side, uint32_t(i + 1));
            layer->RefreshAll();
        }
        doc.SetCurrentLayer(layers - 1);
        for (int i = 0; i + 1 < layers; ++i)
            doc.GetLayers().SetSelected(i, true);
        controller.SetTransformTool(&tool);
    }

    // The ellipse inscribed in the canvas, fully selected, its mask compacted as the selection tools'
    // notification leaves it (tiles wholly inside are one value).
    void SelectEllipse(int side)
    {
        CSelection* selection = doc.GetCurrentSelection();
        const double r = side / 2.0;
        for (int y = 0; y < side; ++y) {
            const double dy = (y + 0.5 - r) / r;
            const double half = dy * dy < 1.0 ? r * std::sqrt(1.0 - dy * dy) : 0.0;
            const int x0 = int(r - half), x1 = int(r + half);
            if (x1 > x0)
                selection->GetMask().FillRect(x0, y, x1 - x0, 1, 255);
        }
        selection->GetMask().Optimize();
        selection->SetState(1);
    }
};

void BM_CaptureRestore32(benchmark::State& state)
{
    SetMultiThreadEnabled(state.range(0) != 0);
    TTransformCanvas c(kCaptureSide, 1);
    c.SelectEllipse(kCaptureSide);
    // One round untimed, as for the reference: a run of one timed round would otherwise measure the
    // system's first mapping of the copies' memory.
    if (c.tool.BeginFree(&c.doc)) {
        c.tool.RestoreSaved();
        c.tool.End();
    }
    GetPerfCounters().SetEnabled(true);
    GetPerfCounters().ResetAll();
    double restoreMs = 0.0, endMs = 0.0;
    for (auto _ : state) {
        if (!c.tool.BeginFree(&c.doc))
            state.SkipWithError("the capture failed");
        const auto t0 = std::chrono::steady_clock::now();
        c.tool.RestoreSaved();
        const auto t1 = std::chrono::steady_clock::now();
        c.tool.End();
        const auto t2 = std::chrono::steady_clock::now();
        restoreMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        endMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCaptureSide) * kCaptureSide);
    // Where the time goes: milliseconds per round in the capture's profiling slots, the restore and the end.
    const char* stages[] = {"rect", "copy", "mask", "pyramid", "cut", "refresh", "folder"};
    for (int k = 0; k < 7; ++k)
        state.counters[stages[k]] = double(GetPerfCounters().GetTicks(50 + k)) / 1e6 / double(state.iterations());
    state.counters["restore"] = restoreMs / double(state.iterations());
    state.counters["end"] = endMs / double(state.iterations());
    GetPerfCounters().SetEnabled(false);
    SetMultiThreadEnabled(true);
}
BENCHMARK(BM_CaptureRestore32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CaptureReferenceCloneAndPyramid(benchmark::State& state)
{
    SetMultiThreadEnabled(state.range(0) != 0);
    TTransformCanvas c(kCaptureSide, 1);
    const auto round = [&] {
        koru::CImageTile32 copy;
        CMipmap32 pyramid;
        copy.CopyFrom(c.doc.GetLayer(0)->GetTiles32());
        pyramid.SetSourceAndResize(&copy);
        pyramid.Rebuild();
        benchmark::DoNotOptimize(pyramid.GetLevel(1));
    };
    round();
    for (auto _ : state) {
        koru::CImageTile32 copy;
        CMipmap32 pyramid;
        copy.CopyFrom(c.doc.GetLayer(0)->GetTiles32());
        pyramid.SetSourceAndResize(&copy);
        pyramid.Rebuild();
        benchmark::DoNotOptimize(pyramid.GetLevel(1));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCaptureSide) * kCaptureSide);
    SetMultiThreadEnabled(true);
}
BENCHMARK(BM_CaptureReferenceCloneAndPyramid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr double kCommitAngle = 0.4, kCommitScale = 0.8;

void BM_CommitThreeLayers32(benchmark::State& state)
{
    SetMultiThreadEnabled(state.range(0) != 0);
    TTransformCanvas c(kCommitSide, 3);
    const auto place = [&] {
        c.tool.SetAngle(kCommitAngle);
        c.tool.SetScaleX(kCommitScale);
        c.tool.SetScaleY(kCommitScale);
    };
    // One commit untimed, as the reference's rounds repeat: the first would measure the system's first
    // mapping of the undo step's memory.
    if (c.tool.BeginFree(&c.doc)) {
        place();
        c.controller.CommitTransform(1, false, nullptr);
        c.controller.Undo();
    }
    GetPerfCounters().SetEnabled(true);
    GetPerfCounters().ResetTransform();
    for (auto _ : state) {
        state.PauseTiming();
        c.undo.Clear();
        if (!c.tool.BeginFree(&c.doc) || c.tool.GetLayerCount() != 3)
            state.SkipWithError("the capture failed");
        place();
        state.ResumeTiming();
        if (c.controller.CommitTransform(1, false, nullptr) != 291)
            state.SkipWithError("the commit changed nothing");
        state.PauseTiming();
        c.controller.Undo();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 3 * int64_t(kCommitSide) * kCommitSide);
    // Where the time goes: milliseconds per commit in the stages' profiling slots.
    const char* stages[] = {"restore", "undo", "erase", "transform", "refit", "refresh"};
    for (int k = 0; k < 6; ++k)
        state.counters[stages[k]] = double(GetPerfCounters().GetTicks(57 + k)) / 1e6 / double(state.iterations());
    GetPerfCounters().SetEnabled(false);
    SetMultiThreadEnabled(true);
}
BENCHMARK(BM_CommitThreeLayers32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CommitReferenceKernels32(benchmark::State& state)
{
    SetMultiThreadEnabled(state.range(0) != 0);
    TTransformCanvas c(kCommitSide, 3);
    std::vector<koru::CImageTile32> targets(3);
    TWarpParams params;
    params.filter = 1;
    const auto kernels = [&] {
        for (int i = 0; i < 3; ++i)
            TransformFree32(params, targets[size_t(i)], c.doc.GetLayer(i)->GetTiles32(), kCommitSide / 2.0 + 0.5,
                            kCommitSide / 2.0 + 0.5, kCommitAngle, kCommitScale, kCommitScale, false, nullptr);
    };
    for (auto& t : targets)
        t.Resize(kCommitSide, kCommitSide);
    kernels();
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& t : targets) {
            t.Resize(kCommitSide, kCommitSide);
            t.Clear();
        }
        state.ResumeTiming();
        kernels();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 3 * int64_t(kCommitSide) * kCommitSide);
    SetMultiThreadEnabled(true);
}
BENCHMARK(BM_CommitReferenceKernels32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<bench::TTarget> targets = {
        {"capture_restore_vs_clone_mt_off", "<=", 2.0, "BM_CaptureRestore32/0/real_time",
         "BM_CaptureReferenceCloneAndPyramid/0/real_time"},
        {"capture_restore_vs_clone_mt_max", "<=", 2.0, "BM_CaptureRestore32/1/real_time",
         "BM_CaptureReferenceCloneAndPyramid/1/real_time"},
        {"commit_three_vs_kernels_mt_off", "<=", 1.3, "BM_CommitThreeLayers32/0/real_time",
         "BM_CommitReferenceKernels32/0/real_time"},
        {"commit_three_vs_kernels_mt_max", "<=", 1.3, "BM_CommitThreeLayers32/1/real_time",
         "BM_CommitReferenceKernels32/1/real_time"},
    };
    return bench::RunWithTargets(argc, argv, targets);
}
