// A page of 40 lines of 50 characters at 10 pt and 600 dpi through the text layouts (32-bit plain, with
// edges, rotated; 1-bit), each beside QPainter::drawText of the same lines into a QImage of the same size;
// and the font list's enumeration beside Qt's own family query.

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "bench_targets.h"
#include "core/image/image.h"
#include "objects/base/font_list.h"
#include "objects/base/text_object.h"

namespace {

// MakePage builds the text that both sides draw: the program's renderers through RenderText32 and
// RenderText1, and Qt through DrawPageWithQt on an image of the size RenderText32 produced. The
// main function prepares Qt without a screen, then hands pairs of benchmark names and limits to
// RunWithTargets. The two font list benchmarks run alongside but have no limit.
constexpr int kPageDpi = 600;

// Falls back to the first installed family. With none installed value(0) gives a null string
// instead of failing, but main leaves before any benchmark runs in that case.
QString PageFace()
{
    const QStringList families = QFontDatabase().families();
    return families.contains(QStringLiteral("DejaVu Serif")) ? QStringLiteral("DejaVu Serif")
                                                              : families.value(0);
}

// Kind 0 is plain, 1 has edges and 2 is rotated; the order must match the DenseRange of
// BM_RenderText32 and the target names in main. The text size is not set here, so the page relies
// on the default of CTextObject.
CTextObject MakePage(int kind)
{
    CTextObject t;
    t.SetFontFace(PageFace(), 0);
    // Starting at 100000 keeps the number at six digits, so with the 44 characters before it every
    // line has exactly 50.
    for (int i = 0; i < 40; ++i)
        t.AppendLine(QStringLiteral("The quick brown fox jumps over the lazy dog %1").arg(100000 + i));
    if (kind == 1) {
        t.edgeWidth = 4;
        t.edgeWidth2 = 4;
    } else if (kind == 2) {
        t.angle = 0.3;
    }
    return t;
}

// The reference: the same lines with Qt's text drawing, a font of the same cell height.
void DrawPageWithQt(const CTextObject& t, QImage& image)
{
    QFont font(t.GetFontFace());
    font.setStyleHint(QFont::Serif, QFont::PreferAntialias);
    // Points to pixels, rounded down: 10 pt gives 10 / 72 * 600 = 83.3, so 83. This is also the
    // line pitch below.
    const int cell = int(t.size / 72.0 * kPageDpi);
    int em = cell;
    // A font's ascent plus descent is usually larger than its pixel size, so the size is lowered
    // until both fit the cell. The metrics are rebuilt in each step because a QFontMetrics does
    // not follow later changes to its font.
    for (; em > 1; --em) {
        font.setPixelSize(em);
        const QFontMetrics fm(font);
        if (fm.ascent() + fm.descent() <= cell)
            break;
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // drawText takes the baseline, not the top, so line i is moved down by the ascent to begin at
    // i * cell.
    const int ascent = QFontMetrics(font).ascent();
    for (int i = 0; i < t.GetLineCount(); ++i)
        painter.drawText(0, i * cell + ascent, t.GetLine(i));
}

void BM_RenderText32(benchmark::State& state)
{
    const CTextObject t = MakePage(int(state.range(0)));
    koru::CImage32 out;
    for (auto _ : state) {
        if (!RenderText32(t, out, kPageDpi))
            state.SkipWithError("allocation failed");
        benchmark::DoNotOptimize(out.Pixels());
    }
    state.SetLabel(QStringLiteral("%1 x %2").arg(out.Width()).arg(out.Height()).toStdString());
}

void BM_RenderText1(benchmark::State& state)
{
    const CTextObject t = MakePage(0);
    koru::CImage1 out;
    for (auto _ : state) {
        if (!RenderText1(t, out, kPageDpi))
            state.SkipWithError("allocation failed");
        benchmark::DoNotOptimize(out.Pixels());
    }
    state.SetLabel(QStringLiteral("%1 x %2").arg(out.Width()).arg(out.Height()).toStdString());
}

void BM_QtDrawText(benchmark::State& state)
{
    // Always the plain page, so the edges and rotated targets are also measured against upright
    // text without edges.
    const CTextObject t = MakePage(0);
    koru::CImage32 sized;
    // Rendered once, outside the timing, only to learn the page size.
    RenderText32(t, sized, kPageDpi);
    QImage image(sized.Width(), sized.Height(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        DrawPageWithQt(t, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()).toStdString());
}

void BM_FontListEnumerate(benchmark::State& state)
{
    CFontList list;
    for (auto _ : state) {
        list.Enumerate(true);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.counters["families"] = list.GetCount();
}

void BM_QtFamilies(benchmark::State& state)
{
    for (auto _ : state) {
        const QFontDatabase database;
        // A family that supports both writing systems is listed twice, so this size need not equal
        // the families counter of BM_FontListEnumerate.
        QStringList all = database.families(QFontDatabase::Japanese) + database.families(QFontDatabase::Latin);
        benchmark::DoNotOptimize(all.size());
    }
}

}  // namespace

// The argument and UseRealTime become part of the reported name, as in
// BM_RenderText32/0/real_time. The targets in main look for these full names, so a change here
// must be repeated there.
BENCHMARK(BM_RenderText32)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderText1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtDrawText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FontListEnumerate)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QtFamilies)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    // Has to happen before the application object is created, which reads the variable. A platform
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt gets its own argument list, leaving the benchmark flags in argv untouched.
    // QGuiApplication keeps references to it, so these variables must outlive app.
    int qtArgc = 1;
    char name[] = "text_render_bench";
    char* qtArgv[] = {name, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    // The font database needs the application object, hence the check here. A machine without
    // fonts ends with success, not as a failed run.
    if (QFontDatabase().families().isEmpty()) {
        std::printf("no font installed\n");
        return 0;
    }
    return bench::RunWithTargets(
        argc, argv,
        {{"text32_plain_vs_drawtext", "<=", 3, "BM_RenderText32/0/real_time", "BM_QtDrawText/real_time"},
         {"text32_edges_vs_drawtext", "<=", 10, "BM_RenderText32/1/real_time", "BM_QtDrawText/real_time"},
         {"text32_rotated_vs_drawtext", "<=", 3, "BM_RenderText32/2/real_time", "BM_QtDrawText/real_time"},
         {"text1_vs_drawtext", "<=", 3, "BM_RenderText1/real_time", "BM_QtDrawText/real_time"}});
}
