// The brush editor's load and apply of a pen, beside one preview render of the same brush: the load renders
// the preview once, the apply renders it again and refreshes the panels.
#include <benchmark/benchmark.h>

#include "bench/bench_qt_main.h"
#include "brush/base/brush_info.h"
#include "brush/brush_preview.h"
#include "core/image/image.h"
#include "ui/brush/dialog_brush_edit.h"

namespace {

CBrushInfo BenchPen()
{
    CBrushInfo pen;
    pen.PresetPen(QStringLiteral("Pen"));
    pen.SetRadius(20, true);
    return pen;
}

void BM_GetBrushInfo(benchmark::State& state)
{
    DialogBrushEdit editor;
    CBrushInfo pen = BenchPen();
    for (auto _ : state)
        editor.getBrushInfo(&pen, true);
}

void BM_SetBrushInfo(benchmark::State& state)
{
    DialogBrushEdit editor;
    CBrushInfo pen = BenchPen();
    editor.getBrushInfo(&pen, true);
    for (auto _ : state)
        editor.setBrushInfo();
}

void BM_PreviewRender(benchmark::State& state)
{
    CBrushInfo pen = BenchPen();
    koru::CImage32 target;
    target.Resize(350, 100);
    for (auto _ : state)
        PreviewStrokeToImage(pen, target, 0);
}

BENCHMARK(BM_GetBrushInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetBrushInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewRender)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunQtBenchmarks(argc, argv);
}
