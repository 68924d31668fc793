// The new-image dialog's OK path per page (a Standard default, A4 at 600 dpi, a four-panel page at 600 dpi,
// the largest animation with and without frame folders), each beside building the same document directly on
// a canvas window with InitSingleLayer and the same layer commands; and the dialog's construction and first
// paint with 200 profiles in the picker beside an empty QDialog's.

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QTabWidget>

#include <memory>

#include "bench/bench_qt_main.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "document/layer_props.h"
#include "fileio/base/color_profile_list.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/newimage/dialog_new.h"
#include "ui/dialogs/newimage/new_image_document.h"
#include "ui/dialogs/newimage/widget_new_anime.h"
#include "ui/dialogs/newimage/widget_new_comic.h"
#include "ui/dialogs/newimage/widget_new_standard.h"

namespace {

// The values double as benchmark arguments: both document benchmarks run a dense range from the
// first to the last, so they must stay contiguous. A kind added here needs a case in Configure and
// in BM_DirectDocument, or it falls to the default branch and measures the standard page again.
enum : int { kStandardDefault = 0, kStandardA4 = 1, kComicYonkoma = 2, kAnimeFolders = 3, kAnimeLayers = 4 };

void Configure(DialogNew& d, int kind)
{
    switch (kind) {
    case kStandardA4:
        d.standardTab()->setResolution(600);
        d.standardTab()->templateCombo()->setCurrentIndex(3);
        break;
    case kComicYonkoma:
        d.tabWidget()->setCurrentIndex(DialogNew::kTabComic);
        d.comicTab()->setTemplateIndex(WidgetNewComic::kTemplateYonkoma);
        break;
    case kAnimeFolders:
    case kAnimeLayers:
        d.tabWidget()->setCurrentIndex(DialogNew::kTabAnime);
        d.animeTab()->setFrameCount(WidgetNewAnime::kMaxFrames);
        // Both animation kinds share the maximum frame count and differ only in this box, so their
        // times show what the folders cost.
        d.animeTab()->folderBox()->setChecked(kind == kAnimeFolders);
        break;
    default:
        break;
    }
}

void BM_NewImageOk(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const TCanvasPrompts saved = CanvasPrompts();
    // The hook stands in for the modal loop: it fills in the dialog and accepts at once, so no
    // user input is needed. Configure therefore runs inside the timed loop. The cast holds only
    // while DialogNew is the one dialog that reaches this hook.
    CanvasPrompts().exec = [kind](QDialog* dialog) {
        Configure(*static_cast<DialogNew*>(dialog), kind);
        return int(QDialog::Accepted);
    };
    for (auto _ : state) {
        std::unique_ptr<WidgetCanvas> canvas(runNewImageDialog(nullptr, nullptr, QString()));
        if (!canvas)
            state.SkipWithError("no canvas");
        benchmark::DoNotOptimize(canvas->GetController()->GetDocument()->GetLayerCount());
    }
    // The prompts are shared state, so the saved copy goes back before another benchmark runs.
    CanvasPrompts() = saved;
}

void BM_DirectDocument(benchmark::State& state)
{
    const int kind = int(state.range(0));
    // Built once outside the loop, so that only applying the template is timed, not constructing
    // the widget.
    WidgetNewComic yonkoma;
    yonkoma.setTemplateIndex(WidgetNewComic::kTemplateYonkoma);
    for (auto _ : state) {
        auto canvas = std::make_unique<WidgetCanvas>(CAppCore::Get());
        CCanvasController* controller = canvas->GetController();
        switch (kind) {
        case kStandardA4:
            // A4 at 600 dpi, fractions dropped: 210 / 25.4 * 600 = 4960.6 gives 4960, and 297 /
            // 25.4 * 600 = 7015.7 gives 7015.
            controller->ResetCanvas(4960, 7015, kLayer32bpp, 600);
            break;
        case kComicYonkoma:
            controller->ResetCanvas(6307, 8835, kLayer32bpp, 600);
            yonkoma.applyToDocument(*controller->GetDocument());
            break;
        case kAnimeFolders:
        case kAnimeLayers:
            controller->ResetCanvas(1600, 1200, kLayer32bpp, 350);
            addAnimationFrames(*controller->GetDocument(), WidgetNewAnime::kMaxFrames, kind == kAnimeFolders);
            break;
        default:
            controller->ResetCanvas(1600, 1200, kLayer32bpp, 350);
            break;
        }
        canvas->finishSetup();
        benchmark::DoNotOptimize(controller->GetDocument()->GetLayerCount());
    }
}

void BM_DialogFirstPaint(benchmark::State& state)
{
    CColorProfileList& list = CAppCore::Get()->GetPaintContext().ColorManagement();
    // The list is reached by reference and belongs to the application's paint context, so a full
    // copy is kept to undo the additions below.
    const CColorProfileList before = list;
    // Each pass adds one RGB and one CMYK profile, 200 in all, pushing path and name together so
    // that their indexes stay paired.
    for (int i = 0; i < 100; ++i) {
        list.rgbPaths.push_back(QStringLiteral("/profiles/rgb%1.icc").arg(i));
        list.rgbNames.push_back("RGB working space profile number " + std::to_string(i));
        list.cmykPaths.push_back(QStringLiteral("/profiles/cmyk%1.icc").arg(i));
        list.cmykNames.push_back("CMYK press profile number " + std::to_string(i));
    }
    QImage target(800, 900, QImage::Format_ARGB32_Premultiplied);
    const bool empty = state.range(0) == 0;
    for (auto _ : state) {
        std::unique_ptr<QDialog> dialog = empty ? std::make_unique<QDialog>() : std::make_unique<DialogNew>();
        // A dialog without a layout has an invalid size hint of -1 x -1, which expandedTo raises
        // to 400 x 300, so the empty one still has an area to paint.
        dialog->resize(dialog->sizeHint().expandedTo(QSize(400, 300)));
        // Rendering into the image paints the dialog without showing a window.
        dialog->render(&target);
    }
    list = before;
}

}  // namespace

// DenseRange includes both ends, so this runs kinds 0 to 4.
BENCHMARK(BM_NewImageOk)->DenseRange(kStandardDefault, kAnimeLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectDocument)->DenseRange(kStandardDefault, kAnimeLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::RunQtBenchmarks(argc, argv); }
