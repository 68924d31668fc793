// The Filter menu: each dialog filter runs its dialog in the controller's filter mode and applies on OK; the
// negative, monochrome, cloud and sand filters run at once.

#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/canvas_controller.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/filter/dialog_filter_blur.h"
#include "ui/dialogs/filter/dialog_filter_bright.h"
#include "ui/dialogs/filter/dialog_filter_channel_op.h"
#include "ui/dialogs/filter/dialog_filter_color_balance.h"
#include "ui/dialogs/filter/dialog_filter_hue.h"
#include "ui/dialogs/filter/dialog_filter_lens_blur.h"
#include "ui/dialogs/filter/dialog_filter_level.h"
#include "ui/dialogs/filter/dialog_filter_lines.h"
#include "ui/dialogs/filter/dialog_filter_mosaic.h"
#include "ui/dialogs/filter/dialog_filter_motion_blur.h"
#include "ui/dialogs/filter/dialog_filter_swirl.h"
#include "ui/dialogs/filter/dialog_filter_tone_curve.h"
#include "ui/dialogs/filter/dialog_filter_wagara.h"
#include "ui/gradient_editor.h"
#include "ui/main_window.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/widget_central.h"

namespace {

// The common gate: the transform ended, the gate asked, floating content committed; the current canvas's
// controller, or null when the command must not run.
CCanvasController* FilterController(MainWindow& window)
{
    WidgetCanvas* canvas = window.commandGate();
    return canvas ? canvas->GetController() : nullptr;
}

// The opener of every filter dialog: the gate, filter mode (the preview holds the unfiltered current layer),
// the dialog run through the canvas prompts; apply and the refresh only on Accepted; the dialog deleted and
// the preview cleared in every case.
template <class Dialog, class Before, class Apply>
void RunFilterDialog(MainWindow& window, Dialog* dialog, Before before, Apply apply)
{
    CCanvasController* controller = FilterController(window);
    if (!controller) {
        delete dialog;
        return;
    }
    controller->StartFilterTool(nullptr);
    before(*dialog);
    if (CanvasPrompts().exec(dialog) == QDialog::Accepted) {
        apply(*dialog);
        window.mangaUpdate(0x21);
    }
    delete dialog;
    controller->ClearFilterPreview();
}

template <class Dialog>
void RunFilterDialog(MainWindow& window, Dialog* dialog)
{
    RunFilterDialog(window, dialog, [](Dialog&) {}, [](Dialog& d) { d.apply(); });
}

}  // namespace

void MainWindow::onFilterLevel() { RunFilterDialog(*this, new DialogFilterLevel(0)); }
void MainWindow::onFilterExtract() { RunFilterDialog(*this, new DialogFilterLevel(1)); }
void MainWindow::onFilterBright() { RunFilterDialog(*this, new DialogFilterBright); }
void MainWindow::onFilterHue() { RunFilterDialog(*this, new DialogFilterHue); }
void MainWindow::onFilterToneCurve() { RunFilterDialog(*this, new DialogFilterToneCurve); }
void MainWindow::onFilterPoster() { RunFilterDialog(*this, new DialogFilterPoster); }
void MainWindow::onFilterColorBalance() { RunFilterDialog(*this, new DialogFilterColorBalance); }
void MainWindow::onFilterChannelOp() { RunFilterDialog(*this, new DialogFilterChannelOp); }
void MainWindow::onFilterChromaticAberration() { RunFilterDialog(*this, new DialogFilterChromaticAbe); }
void MainWindow::onFilterUnsharpMask() { RunFilterDialog(*this, new DialogFilterUnsharpMask); }
void MainWindow::onFilterGauss() { RunFilterDialog(*this, new DialogFilterGauss); }
void MainWindow::onFilterMotionBlur() { RunFilterDialog(*this, new DialogFilterMotionBlur); }
void MainWindow::onFilterLensBlur() { RunFilterDialog(*this, new DialogFilterLensBlur); }
void MainWindow::onFilterMosaic() { RunFilterDialog(*this, new DialogMosaic); }
void MainWindow::onFilterSwirl() { RunFilterDialog(*this, new DialogFilterSwirl); }
void MainWindow::onFilterWave() { RunFilterDialog(*this, new DialogFilterWave); }
void MainWindow::onFilterWagara() { RunFilterDialog(*this, new DialogFilterWagara); }
void MainWindow::onFilterNoise() { RunFilterDialog(*this, new DialogFilterNoise); }

// The speed-line dialogs load their remembered values once more before they run.
template <class Dialog>
static void RunLineDialog(MainWindow& window)
{
    RunFilterDialog(
        window, new Dialog, [](Dialog& d) { d.loadValues(false); }, [](Dialog& d) { d.apply(); });
}

void MainWindow::onFilterLineConcent() { RunLineDialog<DialogFilterLineConcent>(*this); }
void MainWindow::onFilterLineUrchin() { RunLineDialog<DialogFilterLineUrchin>(*this); }
void MainWindow::onFilterLineRyusen() { RunLineDialog<DialogFilterLineRyusen>(*this); }

void MainWindow::onFilterGradMap()
{
    hideGradientEditor();
    RunFilterDialog(
        *this, new DialogGradEdit, [](DialogGradEdit& d) { d.setMapMode(); },
        [](DialogGradEdit& d) { d.applyGradientMap(); });
}

// No engines for these two.
void MainWindow::onFilterRadialBlur() {}
void MainWindow::onFilterMedian() {}

void MainWindow::onFilterNegaPosi()
{
    CCanvasController* controller = FilterController(*this);
    if (!controller)
        return;
    BeginWaitCursor();
    controller->FilterNegaPosi(nullptr);
    EndWaitCursor();
    mangaUpdate(0xAA0);
}

static void RunMonoFilter(MainWindow& window, int mode)
{
    CCanvasController* controller = FilterController(window);
    if (!controller)
        return;
    BeginWaitCursor();
    controller->FilterMono(mode, nullptr);
    EndWaitCursor();
    window.mangaUpdate(0xAA0);
}

void MainWindow::onFilterMonoY() { RunMonoFilter(*this, 0); }
void MainWindow::onFilterMonoRGB() { RunMonoFilter(*this, 1); }

static void RunCloudSandFilter(MainWindow& window, int kind)
{
    CCanvasController* controller = FilterController(window);
    if (!controller)
        return;
    BeginWaitCursor();
    beginProcessing();
    controller->FilterCloudSand(kind, progressCallback);
    endProcessing();
    EndWaitCursor();
    window.mangaUpdate(0xA20);
}

void MainWindow::onFilterCloud() { RunCloudSandFilter(*this, 0); }
void MainWindow::onFilterSand() { RunCloudSandFilter(*this, 1); }

void MainWindow::afterFilter(WidgetCanvas* canvas)
{
    if (CCanvasController* controller = canvas ? canvas->GetController() : nullptr)
        controller->ClearFilterPreview();
}
