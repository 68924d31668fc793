// The brush editor's load and apply of a unified brush with three stroke layers (every stroke page loaded,
// stored and enabled), beside one preview render of the same brush. The load renders the main and the three
// layer previews; the apply stores the three pages, renders them again and refreshes the panels.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench/bench_qt_main.h"
#include "bench/bench_targets.h"
#include "brush/base/brush_info.h"
#include "brush/brush_preview.h"
#include "core/image/image.h"
#include "ui/brush/dialog_brush_edit.h"

namespace {

CBrushInfo StrokeBenchBrush()
{
    CBrushInfo b;
    b.MakeUnifiedColourMix();
    for (int i = 0; i < CBrushInfo::kBlockCount; ++i) {
        b.blocks[i].uEnabled = true;
        b.blocks[i].uSizeMul = 1.0 - 0.2 * i;
        b.blocks[i].uSizeControl.enabled[kInputPressure] = true;
    }
    b.blocks[1].AddTip();
    b.blocks[2].uMerge = kMergeClipping;
    b.SetRadius(20, true);
    return b;
}

void BM_GetBrushInfo(benchmark::State& state)
{
    DialogBrushEdit editor;
    CBrushInfo brush = StrokeBenchBrush();
    for (auto _ : state)
        editor.getBrushInfo(&brush, true);
}

void BM_SetBrushInfo(benchmark::State& state)
{
    DialogBrushEdit editor;
    CBrushInfo brush = StrokeBenchBrush();
    editor.getBrushInfo(&brush, true);
    for (auto _ : state)
        editor.setBrushInfo();
}

void BM_PreviewRender(benchmark::State& state)
{
    CBrushInfo brush = StrokeBenchBrush();
    koru::CImage32 target;
    target.Resize(350, 100);
    for (auto _ : state)
        PreviewStrokeToImage(brush, target, 0);
}

BENCHMARK(BM_GetBrushInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetBrushInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewRender)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // A load or an apply costs the four previews it renders and a little more.
    return bench::RunInQtApplication(argv, [&] {
        return bench::RunWithTargets(argc, argv,
                                     {{"load_vs_preview", "<=", 6, "BM_GetBrushInfo", "BM_PreviewRender"},
                                      {"apply_vs_preview", "<=", 6, "BM_SetBrushInfo", "BM_PreviewRender"}});
    });
}
