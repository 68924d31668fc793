/*
 * Three sliders feed amounts(), which turns their signed positions into the one-sided amounts that
 * ColorBalanceTiles takes. A slider move only updates its label and marks the debounce; the timer
 * made at the first show calls tick(), which runs preview() once the move has rested. The preview
 * filters the view's captured copies, while apply() records undo and then filters the layers' own
 * tiles. Both read the sliders when they run, so apply() uses the current positions even if they
 * have not been previewed yet.
 */
#include "ui/dialogs/filter/dialog_filter_color_balance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <vector>

#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/tile/filter_area.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "document/layer.h"
#include "filters/base/filter_preview.h"
#include "i18n/color_balance_texts.h"
#include "tools/base/selection.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/filter/filter_dialog_canvas.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/widget_central.h"

// Static, so a newly built dialog can take up the place stored when an earlier one was hidden.
TDialogPlace DialogFilterColorBalance::s_place;

namespace {

constexpr CTextForwarder kBalanceText(trColorBalance, 200);

// The pixels a balance may change: a 32-bit layer whose pixels, not its mask, are the edit target.
bool ColorBalanceChanges(const CLayer& layer) { return layer.Is32bpp() && layer.IsEditingPixels(); }

}  // namespace

DialogFilterColorBalance::DialogFilterColorBalance(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(kBalanceText(0));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    // Text indices for the labels at the two ends of each row: left[] stands at the -255 end,
    // right[] at the 255 end.
    const int left[3] = {4, 5, 6};
    const int right[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(kBalanceText(left[i]), this), 2);
        m_slider[i] = new QSlider(Qt::Horizontal, this);
        m_slider[i]->setRange(-255, 255);
        m_slider[i]->setValue(0);
        row->addWidget(m_slider[i], 6);
        row->addWidget(new QLabel(kBalanceText(right[i]), this), 2);
        m_value[i] = new QLabel(QStringLiteral("0"), this);
        row->addWidget(m_value[i], 1);
        layout->addLayout(row);
    }
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch();
    m_reset = new QPushButton(kBalanceText(7), this);
    resetRow->addWidget(m_reset);
    layout->addLayout(resetRow);
    addOkCancelButtons(this, layout);
    // Connected after the sliders have their range and value, so building the dialog marks no
    // change.
    connect(m_slider[0], &QSlider::valueChanged, this, &DialogFilterColorBalance::onSlider1Change);
    connect(m_slider[1], &QSlider::valueChanged, this, &DialogFilterColorBalance::onSlider2Change);
    connect(m_slider[2], &QSlider::valueChanged, this, &DialogFilterColorBalance::onSlider3Change);
    connect(m_reset, &QPushButton::clicked, this, &DialogFilterColorBalance::onReset);
    m_constructed = true;
}

// The height of 1 is a token value: the layout's minimum size decides the real height.
QSize DialogFilterColorBalance::sizeHint() const { return QSize(ScaleByDpiCeil(500.0), 1); }

TColorBalance DialogFilterColorBalance::amounts(int slider1, int slider2, int slider3)
{
    // Each slider sets one field of its pair and leaves the other at its default. Sliders -30, 0
    // and 120 give cyan 30, magenta 0 and blue 120; a slider at 0 takes the negative side, where
    // the amount is 0 as well.
    TColorBalance b;
    (slider1 > 0 ? b.red : b.cyan) = slider1 > 0 ? slider1 : -slider1;
    (slider2 > 0 ? b.green : b.magenta) = slider2 > 0 ? slider2 : -slider2;
    (slider3 > 0 ? b.blue : b.yellow) = slider3 > 0 ? slider3 : -slider3;
    return b;
}

TColorBalance DialogFilterColorBalance::amounts() const
{
    return amounts(m_slider[0]->value(), m_slider[1]->value(), m_slider[2]->value());
}

void DialogFilterColorBalance::onSlider1Change(int value)
{
    m_value[0]->setText(QString::number(value));
    m_debounce.changed();
}

void DialogFilterColorBalance::onSlider2Change(int value)
{
    m_value[1]->setText(QString::number(value));
    m_debounce.changed();
}

void DialogFilterColorBalance::onSlider3Change(int value)
{
    m_value[2]->setText(QString::number(value));
    m_debounce.changed();
}

void DialogFilterColorBalance::onReset(bool)
{
    // Sliders already at 0 send no signal, so the preview is run directly below; that also spares
    // the user the quiet time.
    for (QSlider* s : m_slider)
        s->setValue(0);
    CWaitCursorScope wait;
    preview();
}

void DialogFilterColorBalance::tick()
{
    // Most ticks end here; the wait cursor appears only when a preview really runs.
    if (!m_debounce.takeDue())
        return;
    CWaitCursorScope wait;
    preview();
}

void DialogFilterColorBalance::preview()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    CDocument* doc = filterDialogDocument();
    if (!canvas || !doc)
        return;
    CCanvasView* view = canvas->GetController()->GetView();
    CFilterPreview& capture = view->GetFilterPreview();
    // Captured anew on each preview, so the balance starts from the layers' pixels and does not
    // pile up on the previous preview.
    capture.Capture(doc->GetTargetPixelLayers(), CCanvasController::kFilterMargin);
    const TColorBalance balance = amounts();
    for (int i = 0; i < capture.GetCount(); ++i) {
        const CLayer* layer = doc->GetLayer(capture.GetLayerIndex(i));
        TFilterPreviewEntry* entry = capture.EntryAt(i);
        // A captured layer may be of another kind or have no 32-bit copy; it is passed over and
        // shown unchanged.
        if (!layer || !layer->Is32bpp() || !entry->image32)
            continue;
        TFilterArea area;
        area.Init();
        // The copy is at the view's scale, so its area comes from the view and not from the
        // layer-sized Setup() used in apply().
        view->GetSelectionOutlineInfo(layer, area);
        ColorBalanceTiles(area, *entry->image32, balance);
    }
    canvas->onUpdateDirty();
}

void DialogFilterColorBalance::apply()
{
    WidgetCanvas* canvas = filterDialogCanvas();
    CDocument* doc = filterDialogDocument();
    if (!canvas || !doc)
        return;
    CToolController* tools = canvas->GetController()->GetToolController();
    beginProcessing();
    mainWindow->startBenchTimer();
    const std::vector<int> layers = doc->GetTargetPixelLayers();
    // Recorded before the loop, while the tiles still hold the pixels that undo must bring back.
    tools->RecordFilterUndo(layers, "");
    const TColorBalance balance = amounts();
    const CSelection* selection = doc->GetCurrentSelection();
    for (int index : layers) {
        CLayer* layer = doc->GetLayer(index);
        if (!layer || !ColorBalanceChanges(*layer))
            continue;
        koru::CImageTile32& image = layer->GetTiles32();
        const TSize size{image.Width(), image.Height()};
        TFilterArea area;
        area.Init();
        if (selection) {
            area.Setup(size, layer->GetOffsetX(), layer->GetOffsetY(), selection->GetMask(), progressCallback);
        } else {
            // With no selection there is no mask to set up from, so the area is filled by hand to
            // cover the whole image.
            area.offsetX = layer->GetOffsetX();
            area.offsetY = layer->GetOffsetY();
            area.callback = progressCallback;
            area.bounds = TRect(0, 0, size.width, size.height);
        }
        ColorBalanceTiles(area, image, balance);
    }
    tools->RefreshFilteredLayers(layers);
    mainWindow->addBenchTime(QStringLiteral("ColorBalance: "));
    endProcessing();
}

void DialogFilterColorBalance::showEvent(QShowEvent* event)
{
    restorePlace(this, s_place);
    QDialog::showEvent(event);
    if (m_constructed && !m_tick)
        m_tick = startPreviewTick(this, [this] { tick(); });
    // Drops a change left from before the show, so opening the dialog does not preview by itself.
    m_debounce.clear();
}

void DialogFilterColorBalance::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_place);
    QDialog::hideEvent(event);
}
