// The colour panels' painting.
//
// BM_PickerDragStep/<mode>: one drag step of the colour picker model (mode 0 the hue bar, 1 the wheel) at
// 240 x 180: a move over the square (the marker and the display images again) and a render of the view, us
// per step. BM_PickerHueStep/<mode>: the same for a hue drag, which rebuilds the square.
// BM_PickerSetColor/<mode>: setColor of a changing colour (the bar searches five squares, the wheel one), us
// per call. BM_PickerFill: one fill of the picker's view, the reference timed in the same run.
// Read: a drag step should cost well under a frame (16 ms), a few fills' worth for the square alone.
//
// BM_CellsPaint/<count>: the paint of a colour cell grid of 256 cells (a full history) and 110 cells (the
// built-in palette) into 200 x 300, us per paint, beside BM_CellsFill, one fill of the same image.

#include <benchmark/benchmark.h>

#include <QScrollBar>

#include <vector>

#include "bench_qt_main.h"
#include "ui/panels/color_cell_list.h"
#include "ui/panels/color_swatch_grid.h"

namespace {

constexpr int kPickerW = 240;
constexpr int kPickerH = 180;

void BM_PickerDragStep(benchmark::State& state)
{
    CColorSwatchGrid grid;
    grid.setMode(int(state.range(0)));
    grid.resize(kPickerW, kPickerH, 1.0);
    const TRect square = grid.squareRect();
    grid.mousePress(square.x + 1, square.y + 1);
    int i = 0;
    for (auto _ : state) {
        grid.mouseMove(square.x + (i * 7) % square.w, square.y + (i * 13) % square.h);
        grid.render(0xFF303030u);
        ++i;
    }
    benchmark::DoNotOptimize(grid.color());
}

void BM_PickerHueStep(benchmark::State& state)
{
    CColorSwatchGrid grid;
    grid.setMode(int(state.range(0)));
    grid.resize(kPickerW, kPickerH, 1.0);
    int x = 0, y = 0;
    if (grid.mode() == CColorSwatchGrid::kModeBar) {
        x = grid.hueRect().x + 2;
    } else {
        x = grid.ringSize() / 2 + grid.ringSize() / 2 - grid.ringThickness() / 2;
        y = grid.ringSize() / 2;
    }
    grid.mousePress(x, y);
    int i = 0;
    for (auto _ : state) {
        if (grid.mode() == CColorSwatchGrid::kModeBar)
            grid.mouseMove(x, (i * 7) % kPickerH);
        else
            grid.mouseMove(x - (i % 20), y + (i % 40) - 20);
        grid.render(0xFF303030u);
        ++i;
    }
}

void BM_PickerSetColor(benchmark::State& state)
{
    CColorSwatchGrid grid;
    grid.setMode(int(state.range(0)));
    grid.resize(kPickerW, kPickerH, 1.0);
    uint32_t colour = 0xFF204080u;
    for (auto _ : state) {
        grid.setColor(colour);
        colour = 0xFF000000u | ((colour * 2654435761u) & 0xFFFFFFu);
    }
}

void BM_PickerFill(benchmark::State& state)
{
    CColorSwatchGrid grid;
    grid.resize(kPickerW, kPickerH, 1.0);
    uint32_t colour = 0xFF000000u;
    for (auto _ : state)
        grid.view().Fill(++colour);
    state.SetBytesProcessed(int64_t(state.iterations()) * kPickerW * kPickerH * 4);
}

void BM_CellsPaint(benchmark::State& state)
{
    std::vector<TColorCell> cells;
    for (int i = 0; i < state.range(0); ++i)
        cells.push_back(TColorCell{0xFF000000u | uint32_t(i * 0x010203), QStringLiteral("NONAME")});
    QScrollBar bar(Qt::Vertical);
    CColorCellList list;
    list.attach(&bar, &cells);
    list.layout(200, 300);
    list.render(nullptr);
    list.layout(200, 300);
    list.mouseMove(20, 20);
    list.select(3);
    for (auto _ : state)
        list.render(nullptr);
}

void BM_CellsFill(benchmark::State& state)
{
    koru::CImageView image(200, 300);
    uint32_t colour = 0xFF000000u;
    for (auto _ : state)
        image.Fill(++colour);
}

}  // namespace

BENCHMARK(BM_PickerDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickerHueStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickerSetColor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickerFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CellsPaint)->Arg(256)->Arg(110)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CellsFill)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
