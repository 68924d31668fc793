// The status-bar text with held keys and the canvas window title with a colour profile, per call, beside a
// plain QString build of the same parts.

#include <benchmark/benchmark.h>

#include <QString>

#include "canvas/base/app_context_text.h"
#include "core/util/progress.h"

namespace {

// Measures two text builders, the status line and the window title, against references that join
// similar parts with plain QString calls. A fixed key provider reports Space and Shift as held, so
// the status text does not depend on the real keyboard. Inputs are prepared before each loop,
// leaving only the per-call work to be timed.
bool StatusBenchKeys(int32_t key) { return key == kKeySpace || key == kKeyShift; }

void BM_StatusText(benchmark::State& state)
{
    SetKeyStateProvider(&StatusBenchKeys);
    TStatusTextParts parts;
    parts.width = 2480;
    parts.height = 3508;
    parts.dpi = 350;
    parts.zoom = 0.75;
    parts.mirrored = true;
    parts.toolText1 = QStringLiteral("R 10");
    for (auto _ : state) {
        // Reading the keys is inside the loop because its cost belongs to each status update.
        ReadStatusHeldKeys(parts);
        benchmark::DoNotOptimize(BuildStatusText(parts));
    }
    // The provider is global state, so it is removed before other benchmarks run.
    SetKeyStateProvider(nullptr);
}
BENCHMARK(BM_StatusText)->Unit(benchmark::kMicrosecond);

void BM_StatusTextPlainReference(benchmark::State& state)
{
    const QString b = QStringLiteral("   ");
    for (auto _ : state) {
        // Sizes in centimetres and the zoom percentage are ready-made numbers here, so this loop
        // pays for formatting and joining but not for conversion or key queries. For scale, 2480
        // pixels at 350 dpi are 2480 / 350 * 2.54, about 18 cm.
        QString text = QStringLiteral("[Space] ") + QStringLiteral("[Shift] ") + b + QString::number(2480) +
                       QStringLiteral(" * ") + QString::number(3508) + QStringLiteral(" pixel") + b +
                       QStringLiteral("(") + QString::number(17.998, 'g', 6) + QStringLiteral(" * ") +
                       QString::number(25.5, 'g', 6) + QStringLiteral("cm)") + b + QString::number(350) +
                       QStringLiteral(" dpi") + b + QString::number(75) + QStringLiteral(" % (Flip)") + b +
                       QStringLiteral("R 10") + b;
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_StatusTextPlainReference)->Unit(benchmark::kMicrosecond);

void BM_WindowTitle(benchmark::State& state)
{
    const QString name = QStringLiteral("/home/user/comics/page 12.kvp");
    const QString profile = QStringLiteral("Coated FOGRA39");
    for (auto _ : state)
        benchmark::DoNotOptimize(CanvasWindowTitle(name, true, 2, 1, profile));
}
BENCHMARK(BM_WindowTitle)->Unit(benchmark::kMicrosecond);

void BM_WindowTitlePlainReference(benchmark::State& state)
{
    const QString name = QStringLiteral("/home/user/comics/page 12.kvp");
    const QString profile = QStringLiteral("Coated FOGRA39");
    for (auto _ : state) {
        // The last slash is at index 17, so the file part starts at 18 and gives "page 12.kvp". A
        // name without a slash would give -1 + 1 = 0 and be kept whole.
        QString title = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral(" - ") + name +
                        QStringLiteral(" #") + QString::number(2) + QStringLiteral(" < ") + profile +
                        QStringLiteral(" >");
        benchmark::DoNotOptimize(title);
    }
}
BENCHMARK(BM_WindowTitlePlainReference)->Unit(benchmark::kMicrosecond);

}  // namespace
