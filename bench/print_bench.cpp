// The print dialog's preview and the printed page.
//
// BM_PrintPreviewRedraw/<case>: one redraw of the 250 x 250 preview of a 4000 x 4000 document: 0 fitted,
// 1 at the image resolution reduced, 2 at the image resolution enlarged (sampled from the composed page).
// BM_FlattenFullSize: the document flattened into a 4000 x 4000 image, the reference of the same run.
// BM_PrintPageToPdf: the print path: the document composed on white, converted and drawn as one page into a
// PDF printer. BM_ComposeDocument: the composition alone.
// Read: a redraw should cost far less than one full-size flatten (typing a scale redraws at once); the
// page should cost a small multiple of composing the document (most of it is the PDF writer's compression).

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "app/interface_helpers.h"
#include "bench_document.h"
#include "bench_qt_main.h"
#include "bench_targets.h"
#include "core/image/image.h"
#include "render/band_composition.h"
#include "render/composite_option_sets.h"
#include "ui/dialogs/export/print_layout.h"

namespace {

constexpr int kPrintBenchSide = 4000;

struct PrintBenchDocument {
    TDocumentContext context;
    CDocument doc{context};
    PrintBenchDocument()
    {
        bench::BuildLayeredDocument(doc, kPrintBenchSide, 1024, 4, true);
        doc.SetDpi(300);
    }
};

PrintBenchDocument& PrintDoc()
{
    static PrintBenchDocument document;
    return document;
}

bool PrintBenchCompose(CDocument& doc, koru::CImage32& page)
{
    TCompositeOptions options = CanvasCompositeOptions(doc);
    SetCompositeBackground(options, doc, 0xFFFFFFFFu);
    return page.Resize(doc.GetWidth(), doc.GetHeight()) && CompositeDocumentToImage(doc, page, options, nullptr);
}

void BM_PrintPreviewRedraw(benchmark::State& state)
{
    CDocument& doc = PrintDoc().doc;
    koru::CImage32 page;
    PrintBenchCompose(doc, page);
    const int which = int(state.range(0));
    const int mode = which == 0 ? kPrintFitPaper : kPrintImageResolution;
    // A4 at 600 dpi; enlarged at 1000 % of a 9600-dpi printer.
    const TPrintPaper paper{4960, 7016, which == 2 ? 9600 : 600};
    const int scale = which == 2 ? 1000 : 100;
    koru::CImage32 preview;
    for (auto _ : state) {
        RenderPrintPreview(preview, mode, paper, scale, &doc, &page);
        benchmark::ClobberMemory();
    }
}

void BM_FlattenFullSize(benchmark::State& state)
{
    CDocument& doc = PrintDoc().doc;
    koru::CImage32 image;
    for (auto _ : state) {
        doc.FlattenToImage(image, kPrintBenchSide, kPrintBenchSide);
        benchmark::ClobberMemory();
    }
}

void BM_ComposeDocument(benchmark::State& state)
{
    CDocument& doc = PrintDoc().doc;
    koru::CImage32 page;
    for (auto _ : state) {
        PrintBenchCompose(doc, page);
        benchmark::ClobberMemory();
    }
}

void BM_PrintPageToPdf(benchmark::State& state)
{
    CDocument& doc = PrintDoc().doc;
    QTemporaryDir folder;
    koru::CImage32 page;
    for (auto _ : state) {
        PrintBenchCompose(doc, page);
        QImage picture(page.Width(), page.Height(), QImage::Format_RGB32);
        copyImage32ToQImage(page, picture, 0);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath("page.pdf"));
        printer.setFullPage(true);
        const QRectF paperRect = printer.paperRect(QPrinter::DevicePixel);
        const TPrintPaper paper{int(paperRect.width()), int(paperRect.height()), printer.resolution()};
        const TRect target = PrintTargetRect(kPrintFitPaper, paper, page.Width(), page.Height(), doc.GetDpi(), 100);
        QPainter painter;
        if (painter.begin(&printer)) {
            painter.drawImage(QRect(target.x, target.y, target.w, target.h), picture, picture.rect());
            painter.end();
        }
    }
}

}  // namespace

BENCHMARK(BM_PrintPreviewRedraw)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlattenFullSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrintPageToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::RunInQtApplication(argv, [&] {
        return bench::RunWithTargets(
            argc, argv,
            {{"preview_fit_vs_full_flatten", "<=", 0.25, "BM_PrintPreviewRedraw/0/real_time",
              "BM_FlattenFullSize/real_time"},
             {"preview_enlarged_vs_full_flatten", "<=", 0.25, "BM_PrintPreviewRedraw/2/real_time",
              "BM_FlattenFullSize/real_time"},
             {"pdf_page_vs_compose", "<=", 10, "BM_PrintPageToPdf/real_time", "BM_ComposeDocument/real_time"}});
    });
}
