// The gradient editor's drawing: a full list repaint with a warm and a cold row cache and a scroll through
// the whole built-in set, beside rendering the visible rows directly; the tool bar preview in the custom
// source beside the two table builds alone; the two-colour renderer at 512 x 512 beside a plain loop writing
// the same pixels; and the editor's first opening with the full set beside an empty QDialog's.

#include <benchmark/benchmark.h>

#include <QDialog>
#include <QImage>

#include <memory>
#include <vector>

#include "bench/bench_qt_main.h"
#include "brush/base/paint_context.h"
#include "core/image/image.h"
#include "core/util/display_scale.h"
#include "fileio/gradient_presets.h"
#include "tools/base/gradient_lut.h"
#include "tools/gradient_shape.h"
#include "ui/dialogs/gradient/dialog_grad_edit.h"
#include "ui/dialogs/gradient/gradient_preview_render.h"
#include "ui/dialogs/gradient/gradient_views.h"
#include "ui/main_window.h"

namespace {

const std::vector<CGradient>& BenchSet()
{
    static const std::vector<CGradient> set = [] {
        std::vector<CGradient> s;
        builtinGradients(s);
        return s;
    }();
    return set;
}

constexpr int kListWidth = 220, kListHeight = 320;

// 0 warm cache, 1 cold cache (emptied before each repaint), 2 the visible rows rendered directly.
void BM_ListRepaint(benchmark::State& state)
{
    SetDisplayScale(1);
    std::vector<CGradient> set = BenchSet();
    CGradListView view;
    view.SetSet(&set);
    view.Relayout(kListWidth, kListHeight);
    const int mode = int(state.range(0));
    const int rows = kListHeight / CGradListView::RowHeight() + 1;
    koru::CImage32 row(kListWidth - CGradListView::ScrollBarWidth(), CGradListView::RowHeight());
    CGradientLut lut(255);
    for (auto _ : state) {
        if (mode == 2) {
            for (int k = 0; k < rows; ++k) {
                set[size_t(k)].BuildLut(lut, 0xFF000000u, 0xFFFFFFFFu);
                FillGradientChecker(row);
                TGradientShape shape;
                shape.Set(0, row.Height() / 2, row.Width(), row.Height() / 2, kGradientLinear, kGradientPad);
                RenderGradientFromLut(row, TRect(0, 0, row.Width(), row.Height()), shape, lut);
                view.View().CopyImage(0, k * row.Height(), row);
            }
            continue;
        }
        if (mode == 1)
            view.Cache().Empty();
        view.Paint(0, 0xFF000000u, 0xFFFFFFFFu);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// A scroll of one row per repaint from the top of the set to its bottom and back.
void BM_ListScrollWholeSet(benchmark::State& state)
{
    SetDisplayScale(1);
    std::vector<CGradient> set = BenchSet();
    CGradListView view;
    view.SetSet(&set);
    view.Relayout(kListWidth, kListHeight);
    const int r = CGradListView::RowHeight();
    const int last = int(set.size()) * r - kListHeight;
    for (auto _ : state) {
        for (int s = 0; s <= last; s += r)
            view.Paint(s, 0xFF000000u, 0xFFFFFFFFu);
        for (int s = last; s >= 0; s -= r)
            view.Paint(s, 0xFF000000u, 0xFFFFFFFFu);
    }
    state.SetItemsProcessed(state.iterations() * 2 * (last / r + 1));
}

// 0 the whole preview in the custom source, 1 the two table builds alone.
void BM_ToolBarPreview(benchmark::State& state)
{
    SetDisplayScale(1);
    CPaintContext paint;
    paint.gradientColors = 3;
    const CGradient& g = BenchSet()[20];
    koru::CImage32 image(120, 24);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            DrawGradientToolPreview(image, paint, g);
        } else {
            g.BuildLut(paint.GradientLut(), paint.ForeColor(), paint.BackColor());
            g.BuildLut64(paint.GradientLut64(), paint.ForeColor(), paint.BackColor());
        }
        benchmark::ClobberMemory();
    }
}

// 0 the two-colour renderer (linear pad, mode 0), 1 a plain loop writing a ramp into the same pixels.
void BM_TwoColour512(benchmark::State& state)
{
    koru::CImage32 image(512, 512);
    TGradientShape shape;
    shape.Set(0, 0, 512, 512, kGradientLinear, kGradientPad);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            RenderTwoColorGradient(image, TRect(0, 0, 512, 512), shape, 0xFF000000u, 0xFFFFFFFFu, 0);
        } else {
            for (int y = 0; y < 512; ++y) {
                uint32_t* row = image.PixelAddress(0, y);
                for (int x = 0; x < 512; ++x) {
                    const uint32_t v = uint32_t((x + y) >> 2);
                    row[x] = 0xFF000000u | v << 16 | v << 8 | v;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 512 * 512 * 4);
}

// 0 an empty QDialog, 1 the editor over the full built-in set: construction and first paint.
void BM_EditorFirstOpening(benchmark::State& state)
{
    MainWindow window;
    window.gradientList() = BenchSet();
    QImage target(700, 700, QImage::Format_ARGB32_Premultiplied);
    const bool empty = state.range(0) == 0;
    for (auto _ : state) {
        std::unique_ptr<QDialog> dialog = empty ? std::make_unique<QDialog>() : std::make_unique<DialogGradEdit>();
        dialog->resize(dialog->sizeHint().expandedTo(QSize(500, 500)));
        dialog->render(&target);
    }
}

}  // namespace

BENCHMARK(BM_ListRepaint)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListScrollWholeSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToolBarPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoColour512)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorFirstOpening)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
