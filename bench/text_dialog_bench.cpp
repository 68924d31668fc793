// The text dialog and its font chooser.
//
// BM_ChooserRedraw: one redraw of the chooser's list with 200 fonts and 15 visible rows (a hovered row and its
// sample included), us per redraw, beside BM_ChooserNamesQPainter, QPainter::drawText of the same 15 names
// into a QImage of the same size. Read: the chooser should stay within a few times the plain drawing.
// BM_TextPreview: the dialog's preview tick of a 10-line text on a text layer at 600 dpi (getTextObject, the
// layer's render and the redraw of a 1500 x 950 main window's canvas), the text changed in one line between
// ticks, beside BM_TextRenderDirect, RenderText32 of the same two text objects (the dialog's own) in turn;
// target at most 1.1x.
// BM_DialogFirstOpen: the first text dialog of a run (the font enumeration included, one iteration);
// BM_DialogOpen: a later one; BM_EmptyDialog: an empty QDialog, for scale.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>

#include <memory>
#include <vector>

#include "bench/bench_targets.h"
#include "bench_qt_main.h"
#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "document/layer.h"
#include "objects/base/text_object.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/layer/dialog_text.h"
#include "ui/dialogs/layer/dialog_text_font.h"
#include "ui/main_window.h"

namespace {

constexpr int kChooserFonts = 200;
constexpr int kChooserRows = 15;

QString ChooserName(int i) { return QStringLiteral("DejaVu Sans ") + QString::number(i); }

void BM_DialogFirstOpen(benchmark::State& state)
{
    for (auto _ : state) {
        DialogText dialog;
        benchmark::DoNotOptimize(DialogText::fontCount());
    }
}

void BM_DialogOpen(benchmark::State& state)
{
    DialogText::ensureFontList();
    for (auto _ : state) {
        DialogText dialog;
        benchmark::DoNotOptimize(&dialog);
    }
}

void BM_EmptyDialog(benchmark::State& state)
{
    for (auto _ : state) {
        QDialog dialog;
        benchmark::DoNotOptimize(&dialog);
    }
}

void BM_ChooserRedraw(benchmark::State& state)
{
    SetDisplayScale(1);
    // The program's list is put back afterwards: the text benchmarks render in its fonts.
    DialogText::ensureFontList();
    std::vector<TFontRecord> real;
    for (int i = 0; i < DialogText::fontCount(); ++i)
        real.push_back({DialogText::fontName(i), DialogText::fontCharsetAt(i)});
    std::vector<TFontRecord> fonts;
    for (int i = 0; i < kChooserFonts; ++i)
        fonts.push_back({ChooserName(i), 0});
    DialogText::setFontListForTest(fonts);
    DialogText text;
    DialogTextFont chooser;
    WidgetTextFont* list = chooser.list();
    const QSize size(500, WidgetTextFont::rowHeight() * kChooserRows);
    list->resize(size);
    QResizeEvent resize(size, QSize());
    QApplication::sendEvent(list, &resize);
    QMouseEvent move(QEvent::MouseMove, QPoint(40, 100), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list, &move);
    for (auto _ : state)
        list->redraw();
    DialogText::setFontListForTest(real);
}

void BM_ChooserNamesQPainter(benchmark::State& state)
{
    const int row = 28;
    QImage image(500 - 20, row * kChooserRows, QImage::Format_ARGB32_Premultiplied);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(row * 0.85));
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        for (int i = 0; i < kChooserRows; ++i)
            painter.drawText(4, row * i + row - 6, ChooserName(i));
    }
}

// Ten lines; the two variants differ in one short line (an edit within a line that changes no size).
QString TenLines(int variant)
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << QStringLiteral("Line %1 of the quick brown fox").arg(i);
    lines[4] = variant ? QStringLiteral("Line 4 of the slow") : QStringLiteral("Line 4 of the quick");
    return lines.join(QLatin1Char('\n'));
}

void BM_TextPreview(benchmark::State& state)
{
    MainWindow window;
    auto* canvas = new WidgetCanvas(CAppCore::Get());
    window.addCanvasWindow(canvas, QStringLiteral("Untitled"));
    koru::CImage32 image(800, 600);
    image.Fill(0xFFFFFFFFu);
    canvas->setDocumentImage32(image);
    CDocument* doc = canvas->GetController()->GetDocument();
    doc->SetDpi(600);
    // The canvas on the screen at a working size: the preview's redraw is part of its cost.
    window.resize(1500, 950);
    window.show();
    QApplication::processEvents();
    int index = -1;
    CLayer* layer = doc->AddTextLayer(index, false);
    DialogText dialog;
    dialog.prepareNewText(true);
    dialog.setPreviewLayer(canvas, layer);
    dialog.textEdit()->setPlainText(TenLines(1));
    dialog.markNextTick();
    dialog.previewTick();
    int variant = 0;
    for (auto _ : state) {
        // The edit itself is the text box's, not the preview's.
        state.PauseTiming();
        dialog.textEdit()->setPlainText(TenLines(variant));
        variant ^= 1;
        state.ResumeTiming();
        dialog.markNextTick();
        dialog.previewTick();
    }
}

void BM_TextRenderDirect(benchmark::State& state)
{
    // The very text objects the preview renders (the dialog's font and size included), in the same turns.
    DialogText dialog;
    dialog.prepareNewText(true);
    CTextObject t[2];
    for (int v = 0; v < 2; ++v) {
        dialog.textEdit()->setPlainText(TenLines(v));
        dialog.getTextObject(t[v]);
    }
    int variant = 0;
    for (auto _ : state) {
        koru::CImage32 out;
        RenderText32(t[variant], out, 600);
        variant ^= 1;
        benchmark::DoNotOptimize(out.Width());
    }
}

}  // namespace

BENCHMARK(BM_DialogFirstOpen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyDialog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooserRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChooserNamesQPainter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRenderDirect)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::RunInQtApplication(argv, [&] {
        return bench::RunWithTargets(argc, argv,
                                     {{"text_preview_vs_render", "<=", 1.1, "BM_TextPreview", "BM_TextRenderDirect"}});
    });
}
