// The brush panels' painters in the same run: the brush list view in compact style for 1,000 brushes in 20
// groups beside 10 brushes (target: the larger list costs at most twice the smaller, only visible rows are
// drawn), thumbnail rows with a warm cache and with every row a miss beside the preview renderer alone
// (the per-miss cost is the renderer's), the hit test per pointer move, and the size grid's paint beside one
// fill of its image. Targets are read from the output, never asserted.

#include <benchmark/benchmark.h>

#include <QScrollBar>

#include <memory>
#include <vector>

#include "bench/bench_qt_main.h"
#include "brush/brush_preview.h"
#include "ui/brush/brush_list_view.h"
#include "ui/brush/widget_brush_size.h"

namespace {

struct ListData {
    BrushListEntries brushes;
    std::vector<BrushListGroup> groups;
    int active = 0;
    int scroll = 0;
    QScrollBar bar{Qt::Vertical};
    BrushListView view{&bar};

    ListData(int count, int groupCount, int style)
    {
        for (int g = 0; g < groupCount; ++g)
            groups.push_back({true, QStringLiteral("group %1").arg(g)});
        for (int i = 0; i < count; ++i) {
            auto b = std::make_unique<CBrushInfo>();
            b->SetDefaults();
            b->name = QStringLiteral("brush %1").arg(i);
            b->group = groupCount > 0 ? i * groupCount / count : -1;
            brushes.push_back(std::move(b));
        }
        view.setRowStyle(style);
        view.bind(&brushes, &groups, &active, &scroll);
        view.resize(240, 400);
    }
};

void BM_ListPaintCompact(benchmark::State& state)
{
    ListData list(int(state.range(0)), int(state.range(1)), 0);
    for (auto _ : state)
        list.view.render();
}
BENCHMARK(BM_ListPaintCompact)->Args({10, 0})->Args({1000, 20});

void BM_ListPaintThumbnailsWarm(benchmark::State& state)
{
    ListData list(1000, 20, 1);
    list.view.render();
    for (auto _ : state)
        list.view.render();
}
BENCHMARK(BM_ListPaintThumbnailsWarm);

// Every thumbnail a miss: one row's stroke rendered per iteration.
void BM_ThumbnailMiss(benchmark::State& state)
{
    ListData list(1, 0, 1);
    CBrushInfo& brush = *list.brushes[0];
    for (auto _ : state) {
        brush.SetDefaults();  // a new serial
        benchmark::DoNotOptimize(list.view.thumbnailFor(brush).Width());
    }
}
BENCHMARK(BM_ThumbnailMiss)->Unit(benchmark::kMillisecond);

void BM_PreviewRendererAlone(benchmark::State& state)
{
    CBrushInfo brush;
    brush.SetDefaults();
    koru::CImage32 image(5 * 35, 35);
    for (auto _ : state)
        PreviewToCleanImage(brush, image, 1);
}
BENCHMARK(BM_PreviewRendererAlone)->Unit(benchmark::kMillisecond);

void BM_ListHitTestPerMove(benchmark::State& state)
{
    ListData list(int(state.range(0)), int(state.range(1)), 0);
    int y = 0;
    for (auto _ : state) {
        list.view.move(100, y);
        y = (y + 13) % 400;
    }
}
BENCHMARK(BM_ListHitTestPerMove)->Args({10, 0})->Args({1000, 20});

void BM_SizeGridPaint(benchmark::State& state)
{
    const std::vector<double> sizes = WidgetBrushSize::defaultBrushSizes();
    BrushSizeGrid grid;
    grid.layout(240, 300, int(sizes.size()));
    for (auto _ : state)
        grid.paint(sizes);
}
BENCHMARK(BM_SizeGridPaint);

void BM_SizeGridOneFill(benchmark::State& state)
{
    koru::CImage32 image(240, 300);
    for (auto _ : state)
        image.Fill(0xFFF0F0F0u);
    state.SetBytesProcessed(int64_t(state.iterations()) * 240 * 300 * 4);
}
BENCHMARK(BM_SizeGridOneFill);

}  // namespace

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
