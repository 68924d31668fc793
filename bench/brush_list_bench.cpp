// The brush list's model: applying the active entry per selection on a list of 1,000 brushes in 20 groups
// beside one of 10, and an insertion with its save of both list files beside a raw write of the same bytes,
// in the same run. Targets (read from the output, never asserted): the apply does not grow with the list;
// the insertion costs about one raw write of the two files. Offscreen, in a fresh data folder.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <memory>

#include "bench/bench_qt_main.h"
#include "canvas/base/app_context.h"
#include "ui/brush/widget_brush_list.h"

namespace {

std::unique_ptr<WidgetBrushList> MakeList(int brushes, int groups)
{
    AppContext().setupDataFolder();
    auto list = std::make_unique<WidgetBrushList>();
    WidgetBrushList::TList& l = list->list(WidgetBrushList::kBrushList);
    for (int g = 0; g < groups; ++g)
        l.groups.push_back({true, QStringLiteral("group %1").arg(g)});
    for (int i = 0; i < brushes; ++i) {
        CBrushInfo brush;
        brush.name = QStringLiteral("brush %1").arg(i);
        brush.group = groups > 0 ? i * groups / brushes : -1;
        l.append(std::move(brush));
    }
    list->setListKind(WidgetBrushList::kBrushList);
    list->selectBrush(0);
    return list;
}

void BM_ApplyPerSelection(benchmark::State& state)
{
    auto list = MakeList(int(state.range(0)), int(state.range(1)));
    int i = 0;
    for (auto _ : state) {
        list->selectBrush(i);
        i = (i + 7) % list->count();
    }
}
BENCHMARK(BM_ApplyPerSelection)->Args({10, 0})->Args({1000, 20});

void BM_InsertWithSave(benchmark::State& state)
{
    auto list = MakeList(int(state.range(0)), 20);
    CBrushInfo brush;
    brush.name = QStringLiteral("inserted");
    for (auto _ : state) {
        list->insertBrush(brush);
        state.PauseTiming();
        list->setListWriter([](const QString&, const BrushListEntries&, const std::vector<BrushListGroup>&, int) {
            return true;
        });
        list->removeActiveBrush();
        list->setListWriter({});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertWithSave)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same two files' bytes written straight to disk.
void BM_RawWriteOfTheSameBytes(benchmark::State& state)
{
    auto list = MakeList(int(state.range(0)), 20);
    list->saveBrushLists();
    QByteArray bytes[2];
    for (int k = 0; k < 2; ++k) {
        QFile f(WidgetBrushList::brushListPath(k));
        if (f.open(QIODevice::ReadOnly))
            bytes[k] = f.readAll();
    }
    const QString target = AppContext().DataFolder() + QStringLiteral("raw.xml");
    for (auto _ : state)
        for (const QByteArray& b : bytes) {
            QFile f(target);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(b);
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * (bytes[0].size() + bytes[1].size()));
}
BENCHMARK(BM_RawWriteOfTheSameBytes)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
