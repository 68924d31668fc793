/*
 * The blur is too slow for one call, so the preview runs as a job in time-limited slices driven by
 * a timer. startPreviewJob() captures the current layer and starts m_job; each tick then goes
 * through advancePreview(), which runs a slice and has copyJobRows() move the finished rows into
 * the displayed copy. m_previewActive gates this path: while it is false, advancePreview() does
 * nothing. dropJob() clears both and is the common exit for finished, stopped, outdated and hidden
 * previews. apply() uses a job of its own at full size and loops until it ends.
 */
#include "ui/dialogs/filter/dialog_filter_lens_blur.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/tile/filter_area.h"
#include "core/util/display_scale.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "document/layer.h"
#include "filters/base/filter_preview.h"
#include "i18n/filter_texts.h"
#include "tools/base/selection.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/filter/filter_dialog_canvas.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

namespace {

const CTextForwarder kLensText(trFilter, 800);

QString LensExponentText(int value) { return QString::number(value / 100.0, 'f', 2); }

// One slice of the job, on the workers when multithreading is on.
void LensBlurSlice(CLensBlur& job)
{
    // Both calls get the same time limit, so the setting changes how much is done per slice, not
    // how the callers drive the job.
    if (IsMultiThreadEnabled())
        job.StepParallel(DialogFilterLensBlur::kSliceMs);
    else
        job.Step(DialogFilterLensBlur::kSliceMs);
}

}  // namespace

int& DialogFilterLensBlur::rememberedPosition()
{
    // Set to the default on first use, then kept for the program's run and shared by all
    // instances.
    static int position = RadiusDefaultPosition(ERadiusMap::kLens);
    return position;
}

TDialogPlace& DialogFilterLensBlur::place()
{
    static TDialogPlace place;
    return place;
}

// The parent argument is not used: the dialog has no Qt parent, so none will delete it.
DialogFilterLensBlur::DialogFilterLensBlur(QWidget*) : QDialog(nullptr)
{
    removeHelpButton(this);
    setWindowTitle(kLensText(0));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    // As long as no dialog place has been stored, each new dialog starts from the default radius.
    if (!place().known)
        rememberedPosition() = RadiusDefaultPosition(ERadiusMap::kLens);
    auto* layout = new QVBoxLayout(this);
    const QString radiusName = kLensText(1), brightnessName = kLensText(3);
    m_radius = filterSliderRow(this, layout, &radiusName, 0, kRadiusSliderMax, rememberedPosition(), m_radiusValue,
                               2, 5, 1);
    // The signals are not connected yet, so the labels must be filled by hand here and below.
    m_radiusValue->setText(RadiusText(radius()));
    m_brightness = filterSliderRow(this, layout, &brightnessName, 200, 400, 200, m_exponentValue, 2, 5, 1);
    m_exponentValue->setText(LensExponentText(m_brightness->value()));
    m_preview = new QCheckBox(kLensText(2), this);
    m_preview->setChecked(true);
    layout->addWidget(m_preview);
    addOkCancelButtons(this, layout);
    connect(m_radius, &QSlider::valueChanged, this, &DialogFilterLensBlur::onValueChange);
    connect(m_brightness, &QSlider::valueChanged, this, &DialogFilterLensBlur::onValueChange);
    // clicked, unlike toggled, is not sent by setChecked(), so only a click on the box reaches the
    // handler.
    connect(m_preview, &QCheckBox::clicked, this, &DialogFilterLensBlur::onPreviewChecked);
    m_constructed = true;
}

DialogFilterLensBlur::~DialogFilterLensBlur() { dropJob(); }

QSize DialogFilterLensBlur::sizeHint() const { return QSize(ScaleByDpiCeil(350), 1); }

double DialogFilterLensBlur::radius() const { return RadiusAt(ERadiusMap::kLens, m_radius->value()); }

double DialogFilterLensBlur::exponent() const { return m_brightness->value() / 100.0; }

// A radius of 10 at scale 0.25 gives 2.5 and so 3; a small radius on a zoomed-out view can round
// to 0.
int DialogFilterLensBlur::PreviewRadius(double radius, double scale) { return int(std::lround(radius * scale)); }

void DialogFilterLensBlur::onValueChange(int)
{
    m_radiusValue->setText(RadiusText(radius()));
    m_exponentValue->setText(LensExponentText(m_brightness->value()));
    m_debounce.changed();
    // Stored on every change rather than on OK, so a cancelled dialog also passes its radius on to
    // the next one.
    rememberedPosition() = m_radius->value();
}

void DialogFilterLensBlur::dropJob()
{
    m_job.Reset();
    m_previewActive = false;
}

void DialogFilterLensBlur::startPreviewJob()
{
    // The old job goes first, so every early return below leaves no job and an inactive preview.
    dropJob();
    WidgetCanvas* canvas = filterDialogCanvas();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !layer->Is32bpp())
        return;
    CCanvasView* view = controller->GetView();
    CFilterPreview& copies = view->GetFilterPreview();
    // A fresh capture gives the new job unfiltered pixels instead of rows an earlier job has
    // already blurred.
    copies.CaptureCurrentLayer(CCanvasController::kFilterMargin);
    const int index = doc->GetCurrentLayerIndex();
    TFilterPreviewEntry* entry = copies.EntryAt(copies.FindLayer(index));
    if (!entry || !entry->image32)
        return;  // no level at this zoom: nothing to blur
    TFilterArea area;
    area.Init();
    view->GetSelectionOutlineInfo(layer, area);
    const koru::CImageTile32& image = *entry->image32;
    if (!m_job.Start(area, image, PreviewRadius(radius(), copies.GetScale()), exponent())) {
        m_job.Reset();  // no memory for the job: the copy stays unfiltered
        return;
    }
    m_jobLayer = index;
    // Read after the capture above; any later capture changes the generation, and copyJobRows()
    // then refuses to write.
    m_jobCapture = copies.GetGeneration();
    m_jobRect = TRect::Intersected(area.bounds, TRect(0, 0, image.Width(), image.Height()));
    // No row is copied yet, so copying begins at the top of the job's rectangle, not at row 0.
    m_copiedRow = m_jobRect.y;
    m_previewActive = true;
    ++m_starts;
}

bool DialogFilterLensBlur::copyJobRows()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    CCanvasController* controller = canvas->GetController();
    CFilterPreview& copies = controller->GetView()->GetFilterPreview();
    const int index = controller->GetDocument()->GetCurrentLayerIndex();
    TFilterPreviewEntry* entry = copies.EntryAt(copies.FindLayer(index));
    // The user may have switched layers or the view may have captured again since the start; the
    // job's rows would then land in the wrong picture.
    if (index != m_jobLayer || copies.GetGeneration() != m_jobCapture || !entry || !entry->image32)
        return false;
    // With the rectangle at y 10 and height 100, a job at row 42 copies rows 10 to 41; if it next
    // reports 130, this is capped at 110 and rows 42 to 109 follow.
    const int done = std::min(m_job.GetRow(), m_jobRect.y + m_jobRect.h);
    if (done > m_copiedRow && m_jobRect.w > 0)
        entry->image32->CopyRect(m_job.GetDestination(), TRect(m_jobRect.x, m_copiedRow, m_jobRect.w, done - m_copiedRow));
    m_copiedRow = std::max(m_copiedRow, done);
    return true;
}

void DialogFilterLensBlur::advancePreview()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!m_previewActive || !canvas)
        return;
    CCanvasController* controller = canvas->GetController();
    CLayer* layer = controller->GetDocument()->GetCurrentLayer();
    if (layer && layer->Is32bpp()) {
        if (m_preview->isChecked()) {
            if (m_job.HasResult())
                LensBlurSlice(m_job);
            // The order matters: copyJobRows() runs before finished() is asked, so the last rows
            // reach the copy before the job is freed.
            if (!m_job.HasResult() || !copyJobRows() || m_job.finished() || m_job.stopped())
                dropJob();
        } else {
            // Happens once per uncheck, as dropJob() then makes the following ticks return at the
            // top.
            controller->PreviewUnfiltered();
            dropJob();
        }
    } else {
        dropJob();
    }
    // Also needed after a drop, to show the last rows or the unfiltered layer.
    canvas->onUpdateDirty();
}

void DialogFilterLensBlur::onPreviewTick()
{
    // takeDue() is asked even with the box unchecked; no change is lost by that, since checking
    // the box starts a job with the current values.
    if (m_debounce.takeDue() && m_preview->isChecked()) {
        CWaitCursorScope wait;
        startPreviewJob();
    }
    advancePreview();
}

void DialogFilterLensBlur::onPreviewChecked(bool checked)
{
    if (checked)
        startPreviewJob();
    else
        m_previewActive = true;
    // With the box unchecked there may be no job left; the flag set above lets this call pass its
    // guard, show the unfiltered layer and clear the flag again.
    advancePreview();
}

void DialogFilterLensBlur::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    if (!canvas)
        return;
    // No preview tick may start or advance a job while the layer is being filtered; showEvent()
    // starts the timer again.
    if (m_tick)
        m_tick->stop();
    dropJob();
    CWaitCursorScope wait;
    beginProcessing();
    mainWindow->startBenchTimer();
    CCanvasController* controller = canvas->GetController();
    CDocument* doc = controller->GetDocument();
    CLayer* layer = doc->GetCurrentLayer();
    if (layer && layer->Is32bpp()) {
        CToolController* tools = controller->GetToolController();
        // Recorded before the job starts, so it holds the unblurred pixels.
        tools->RecordCurrentLayerUndo("");
        koru::CImageTile32& image = layer->GetTiles32();
        const CSelection* selection = doc->GetCurrentSelection();
        // An empty mask stands for "no selection"; being static, it outlives the area set up with
        // it.
        static const koru::CImageTile8 noSelection;
        TFilterArea area;
        area.Init();
        area.Setup(TSize{image.Width(), image.Height()}, layer->GetOffsetX(), layer->GetOffsetY(),
                   selection ? selection->GetMask() : noSelection, progressCallback);
        CLensBlur job;
        // The layer's own size is used here, so the radius is rounded without the view's scale. If
        // the start fails, the layer stays as it is.
        if (job.Start(area, image, int(std::lround(radius())), exponent())) {
            while (!job.finished() && !job.stopped())
                LensBlurSlice(job);
            // Only a finished job is written; a stopped one leaves the layer as the step recorded it.
            const TRect rect = TRect::Intersected(area.bounds, TRect(0, 0, image.Width(), image.Height()));
            if (job.finished() && !job.stopped() && job.HasResult() && rect.w > 0 && rect.h > 0)
                image.CopyRect(job.GetDestination(), rect);
        }
        job.Reset();
        tools->RefreshCurrentLayer();
    }
    mainWindow->addBenchTime(QStringLiteral("LensBlur: "));
    endProcessing();
}

void DialogFilterLensBlur::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, place());
    // The first show makes the timer; later ones restart it, because hiding stopped it.
    if (m_constructed && !m_tick)
        m_tick = startPreviewTick(this, [this] { onPreviewTick(); }, kTickMs);
    else if (m_tick)
        m_tick->start();
    // Besides the job started at once below, this marks a change, so another start follows after
    // the quiet time if the box is checked.
    m_debounce.changed();
    startPreviewJob();
    advancePreview();
}

void DialogFilterLensBlur::hideEvent(QHideEvent* event)
{
    rememberPlace(this, place());
    if (m_tick)
        m_tick->stop();
    m_debounce.clear();
    // Frees the job's memory while the dialog is hidden, not only when it is destroyed.
    dropJob();
    QDialog::hideEvent(event);
}
