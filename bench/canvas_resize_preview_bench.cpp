// The canvas-size dialog's preview.
//
// BM_ResizePreviewRepaint/<anchor>: one repaint of the preview image (200 x 200 at scale 1): the checkerboard,
// the thumbnail of a 1600 x 1200 document and the two outlines of an enlarged canvas, us per repaint.
// BM_ResizePreviewFill: one fill of an image of the same size, the reference timed in the same run.
// Read: a repaint should cost a few fills, far below a frame (16 ms), so that typing redraws at once.

#include <benchmark/benchmark.h>

#include "bench_qt_main.h"
#include "brush/base/paint_context.h"
#include "core/image/image.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "ui/dialogs/canvas/dialog_canvas_resize.h"

namespace {

void BM_ResizePreviewRepaint(benchmark::State& state)
{
    SetDisplayScale(1);
    TDocumentContext context;
    CDocument doc{context};
    doc.Reset(1600, 1200);
    WidgetResizeImage preview;
    preview.setDocument(&doc);
    preview.setAnchor(int(state.range(0)));
    preview.setNewSize(2400, 1800);
    for (auto _ : state) {
        preview.renderPreview();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * preview.display().Width() * preview.display().Height());
}

void BM_ResizePreviewFill(benchmark::State& state)
{
    koru::CImage32 image(200, 200);
    uint32_t colour = 0xFF000000u;
    for (auto _ : state) {
        image.Fill(colour++);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 200 * 200);
}

}  // namespace

BENCHMARK(BM_ResizePreviewRepaint)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizePreviewFill)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
