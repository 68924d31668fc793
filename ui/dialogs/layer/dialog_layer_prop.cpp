/*
 * Builds a layer property dialog whose sections depend on the layer's kind, so a control of an
 * absent section stays null and the methods test for that. Changes of colour, effect kind and
 * effect width are written at once to the canvas's current layer, looked up anew each time; name,
 * draft flag, frames and halftone stay in the controls until they are read. Colour runs both ways:
 * typing goes through editChannel to applyColor and the swatch grid, and a pick in the grid
 * returns through the static onColorPicked, which finds the dialog by s_propDialog. The opener
 * fills the halftone and effect sections with setHalftone and setEffect after construction.
 */
#include "ui/dialogs/layer/dialog_layer_prop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/interface_helpers.h"
#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "i18n/panel_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/panels/widget_color_bg.h"
#include "ui/panels/widget_image32.h"
#include "ui/panels/widget_trackbar.h"

namespace {

// The dialog constructed last. The QPointer turns null when that dialog is destroyed, so
// instance() gives no dangling pointer.
QPointer<DialogLayerProp> s_propDialog;
TDialogPlace s_propPlace;

// A whole decimal number of the text; fallback when there is none.
int PropTextInt(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : fallback;
}

}  // namespace

DialogLayerProp::DialogLayerProp(const koru::CImage32& preview, const CLayer& layer, QWidget* parent,
                                 WidgetCanvas* canvas)
    : QDialog(parent), m_preview(preview), m_canvas(canvas)
{
    removeHelpButton(this);
    s_propDialog = this;
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    // The widget gets the address of the member, not of the parameter, so it does not depend on
    // the caller's image object staying alive.
    auto* picture = new WidgetImage32(&m_preview, this);
    picture->setFixedSize(picture->sizeHint());
    layout->addWidget(picture, 0, Qt::AlignHCenter);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(trLayer(400), this));
    m_name = new QLineEdit(this);
    nameRow->addWidget(m_name);
    layout->addLayout(nameRow);

    const int kind = layer.GetKind();
    if (kind == kLayer1bpp || kind == kLayer8bpp) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(trLayer(403), this), 0, Qt::AlignTop);
        auto* edits = new QGridLayout;
        const uint32_t colour = layer.GetColor();
        const char* names[3] = {"R", "G", "B"};
        for (int i = 0; i < 3; ++i) {
            edits->addWidget(new QLabel(QString::fromLatin1(names[i]), this), i, 0);
            // The shift runs 16, 8, 0 for red, green and blue: 0xFF336699 fills the edits with 51,
            // 102 and 153.
            m_rgb[i] = new QLineEdit(QString::number((colour >> (16 - 8 * i)) & 0xFF), this);
            // The validator still lets an empty edit through while typing, and textChanged fires
            // for it, so editChannel has its own fallback and clamp.
            m_rgb[i]->setValidator(new QIntValidator(0, 255, m_rgb[i]));
            m_rgb[i]->setMinimumWidth(int(40 * GetDpiScale()));
            edits->addWidget(m_rgb[i], i, 1);
        }
        row->addLayout(edits);
        m_grid = new WidgetColorLayer(this);
        // The callback is a static member and receives no dialog, which is why onColorPicked has
        // to ask instance().
        m_grid->setReleaseCallback(&DialogLayerProp::onColorPicked);
        row->addWidget(m_grid, 1);
        layout->addLayout(row);
    }
    if (kind == kLayer8bpp) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(trLayer(418), this));
        m_halftone = new QCheckBox(trLayer(425), this);
        row->addWidget(m_halftone);
        m_halftoneType = new QComboBox(this);
        m_halftoneType->addItems({trLayer(422), trLayer(423), trLayer(424)});
        row->addWidget(m_halftoneType);
        layout->addLayout(row);
        auto* density = new QHBoxLayout;
        density->addWidget(new QLabel(trLayer(419), this));
        m_density = new QComboBox(this);
        setNumberComboEditable(m_density);
        for (int v = 10; v <= 80; v += 10)
            m_density->addItem(QString::number(v));
        // The items start at 10 in steps of 10, so index 4 is 50.
        m_density->setCurrentIndex(4);
        density->addWidget(m_density);
        m_lines = new QLabel(trLayer(420), this);
        density->addWidget(m_lines);
        layout->addLayout(density);
    }
    if (kind == kLayer32bpp) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(trLayer(411), this));
        m_effect = new QComboBox(this);
        m_effect->addItems({trLayer(412), trLayer(413), trLayer(414)});
        row->addWidget(m_effect);
        layout->addLayout(row);
        auto* bar = new QHBoxLayout;
        m_width = new WidgetTrackbarStep(this);
        m_width->model().setRange(1, 10, 1);
        bar->addWidget(m_width, 1);
        m_widthLabel = new QLabel(this);
        bar->addWidget(m_widthLabel);
        layout->addLayout(bar);
        // Pressing and moving only rewrite the label; the layer is recomputed once, at release.
        m_width->onPress = [this] { onWidthMoved(); };
        m_width->onMove = [this] { onWidthMoved(); };
        m_width->onRelease = [this] { onWidthReleased(); };
    }
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    const CDocument* doc = controller ? controller->GetDocument() : nullptr;
    const CAnimation* animation = doc ? doc->GetAnimation() : nullptr;
    // Frames are offered only for a top-level layer while animation is enabled. Without a canvas,
    // controller or document the section is left out as well, and framesBox() is null.
    if (animation && animation->IsEnabled() && layer.IsTopLevel()) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(trLayer(426), this));
        m_frames = new QSpinBox(this);
        m_frames->setRange(1, 9999);
        m_frames->setValue(layer.GetFrameNum());
        row->addWidget(m_frames);
        row->addWidget(new QLabel(trLayer(427), this));
        layout->addLayout(row);
    }
    m_draft = new QCheckBox(trLayer(401), this);
    layout->addWidget(m_draft);
    addOkCancelButtons(this, layout);
    setWindowTitle(trLayer(402));

    // Connected only now, after the edits received their first texts, so that building the dialog
    // writes no colour to the layer. The three edits are created together, so m_rgb[0] stands for
    // them all.
    for (int i = 0; i < 3 && m_rgb[0]; ++i) {
        static void (DialogLayerProp::*const kSlots[3])(const QString&) = {
            &DialogLayerProp::onEditR, &DialogLayerProp::onEditG, &DialogLayerProp::onEditB};
        connect(m_rgb[i], &QLineEdit::textChanged, this, kSlots[i]);
    }
    // clicked is emitted for the user's clicks but not for setChecked, so setHalftone has to call
    // onCheckHalftone itself.
    if (m_halftone)
        connect(m_halftone, &QCheckBox::clicked, this, &DialogLayerProp::onCheckHalftone);
    // activated reports only a choice by the user; the setCurrentIndex in setEffect therefore does
    // not write the effect back to the layer or recompute it.
    if (m_effect)
        connect(m_effect, QOverload<int>::of(&QComboBox::activated), this, [this] { onComboEffect(); });
}

DialogLayerProp::~DialogLayerProp() = default;

DialogLayerProp* DialogLayerProp::instance() { return s_propDialog.data(); }

// Looks the layer up again at every call instead of keeping a pointer. Null when the canvas is
// gone or has no controller, document or current layer; the callers then skip the preview.
CLayer* DialogLayerProp::previewLayer() const
{
    WidgetCanvas* canvas = m_canvas.data();
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    CDocument* doc = controller ? controller->GetDocument() : nullptr;
    return doc ? doc->GetCurrentLayer() : nullptr;
}

void DialogLayerProp::refreshCanvas() const
{
    if (WidgetCanvas* canvas = m_canvas.data())
        canvas->layoutCanvas();
}

void DialogLayerProp::setHalftone(const CLayer& layer)
{
    if (!m_halftone)
        return;
    const int type = layer.GetHalftoneType();
    m_halftone->setChecked(type != 0);
    // Types 1, 2 and 3 are the entries 0, 1 and 2, and halftoneType() adds the 1 back. Type 0
    // means off: the box is unchecked and the first entry is preselected.
    m_halftoneType->setCurrentIndex(type == 2 ? 1 : type == 3 ? 2 : 0);
    // Set as text, not by index, so a count missing from the list, such as 65, is shown as it is.
    m_density->setEditText(QString::number(layer.GetHalftoneLines()));
    onCheckHalftone(m_halftone->isChecked());
}

void DialogLayerProp::setEffect(const CLayer& layer)
{
    if (!m_effect)
        return;
    const int kind = layer.GetEdgeEffect().GetKind();
    // A kind outside 0..2 has no entry and is shown as the first one.
    m_effect->setCurrentIndex(kind >= 0 && kind <= 2 ? kind : 0);
    updateEffectWidth(layer);
}

void DialogLayerProp::syncColor()
{
    if (m_grid)
        m_grid->syncFromLayer();
}

uint32_t DialogLayerProp::color() const { return m_grid ? m_grid->grid().color() : 0xFF000000u; }

int DialogLayerProp::halftoneType() const
{
    if (!m_halftone || !m_halftone->isChecked())
        return 0;
    return m_halftoneType->currentIndex() + 1;
}

int DialogLayerProp::halftoneLines() const
{
    if (!m_density)
        return 60;
    const int v = PropTextInt(m_density->currentText(), 60);
    // The list ends at 80 but the upper limit is 100, so a typed 90 is kept and 120 becomes 100.
    // Text that is no number counts as 60.
    return v < 10 ? 10 : v > 100 ? 100 : v;
}

int DialogLayerProp::effectKind() const { return m_effect ? m_effect->currentIndex() : 0; }

int DialogLayerProp::effectWidth() const { return m_width ? int(m_width->model().value()) : 1; }

void DialogLayerProp::editChannel(int shift, const QString& text)
{
    if (!m_grid || !previewLayer())
        return;
    // An emptied edit counts as 0, so the preview loses that channel until a digit is typed.
    int v = PropTextInt(text, 0);
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    // Replaces one byte and keeps the other channels and the top byte: 0xFF336699 with shift 8 and
    // value 0 becomes 0xFF330099. The base is the grid's colour, so the grid must be up to date
    // before an edit changes.
    const uint32_t colour = (m_grid->grid().color() & ~(0xFFu << shift)) | uint32_t(v) << shift;
    applyColor(colour);
}

void DialogLayerProp::onEditR(const QString& text) { editChannel(16, text); }
void DialogLayerProp::onEditG(const QString& text) { editChannel(8, text); }
void DialogLayerProp::onEditB(const QString& text) { editChannel(0, text); }

void DialogLayerProp::applyColor(uint32_t colour)
{
    if (m_grid) {
        m_grid->grid().setColor(colour);
        m_grid->update();
    }
    if (CLayer* layer = previewLayer()) {
        layer->SetColor(colour);
        refreshCanvas();
    }
}

void DialogLayerProp::onColorPicked()
{
    DialogLayerProp* d = instance();
    CLayer* layer = d ? d->previewLayer() : nullptr;
    if (!layer || !d->m_rgb[0])
        return;
    // Read once before the loop: each setText that changes an edit fires textChanged, which runs
    // editChannel and applyColor and sets the layer's colour before the next channel is written.
    const uint32_t colour = layer->GetColor();
    for (int i = 0; i < 3; ++i)
        d->m_rgb[i]->setText(QString::number((colour >> (16 - 8 * i)) & 0xFF));
}

void DialogLayerProp::onComboEffect()
{
    CLayer* layer = previewLayer();
    if (!layer || !m_effect)
        return;
    CWaitCursorScope wait;
    // The order matters: the kind is stored first, then the layer is refreshed with it, then the
    // canvas, and last the width row, which reads the kind back from the layer.
    layer->GetEdgeEffect().SetKind(m_effect->currentIndex());
    layer->RefreshAll();
    refreshCanvas();
    updateEffectWidth(*layer);
    update();
}

void DialogLayerProp::updateEffectWidth(const CLayer& layer)
{
    if (!m_width)
        return;
    const CLayerEdgeEffect& edge = layer.GetEdgeEffect();
    const int kind = edge.GetKind();
    // Only kinds 1 and 2 use a width. For others the bar is disabled and the label shows "---",
    // but the bar's value is left alone, so effectWidth() still returns it.
    m_widthActive = kind == 1 || kind == 2;
    m_width->model().setEnabled(m_widthActive);
    if (m_widthActive) {
        m_width->model().setValue(edge.GetWidth());
        m_widthLabel->setEnabled(true);
        // Taken back from the model instead of the layer, so that the label agrees with the bar,
        // whose range is 1 to 10.
        m_widthLabel->setText(QString::number(int(m_width->model().value())) + QStringLiteral(" px"));
    } else {
        m_widthLabel->setEnabled(false);
        m_widthLabel->setText(QStringLiteral("---"));
    }
    m_width->update();
}

void DialogLayerProp::onWidthMoved()
{
    if (m_widthActive)
        m_widthLabel->setText(QString::number(int(m_width->model().value())) + QStringLiteral(" px"));
}

void DialogLayerProp::onWidthReleased()
{
    CLayer* layer = previewLayer();
    // m_widthActive keeps a release on the disabled bar from writing a width to a layer whose
    // effect has none.
    if (!m_widthActive || !layer)
        return;
    CWaitCursorScope wait;
    layer->GetEdgeEffect().SetWidth(int(m_width->model().value()));
    layer->RefreshAll();
    refreshCanvas();
}

void DialogLayerProp::onCheckHalftone(bool)
{
    if (!m_halftone)
        return;
    // The slot's argument is ignored and the box is read, so direct calls and clicks act alike.
    // Type and density keep their values while disabled; halftoneType() returns 0 for an unchecked
    // box, but halftoneLines() still gives the count.
    const bool on = m_halftone->isChecked();
    m_halftoneType->setEnabled(on);
    m_density->setEnabled(on);
    m_lines->setEnabled(on);
}

void DialogLayerProp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_propPlace);
    // The name is selected as a whole, so typing at once replaces it.
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
}

void DialogLayerProp::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_propPlace);
    QDialog::hideEvent(event);
}
