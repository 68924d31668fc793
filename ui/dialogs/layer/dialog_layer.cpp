/*
 * Implements the dialogs for merging layers, rotating a layer and choosing two division counts;
 * each remembers its window place when hidden and restores it when shown. In the rotate dialog,
 * typed text goes through onRotate to the dial, and a finished drag comes back through the
 * released callback, which changes only the text. The dial therefore holds the exact angle, the
 * edit may show a rounded one, and angle() reads the dial. The document is reached through the
 * main window's current canvas and may be null.
 */
#include "ui/dialogs/layer/dialog_layer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "core/blend/blend_context.h"
#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/tile/tiled_blit.h"
#include "core/util/display_scale.h"
#include "core/util/numeric.h"
#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "i18n/panel_texts.h"
#include "i18n/transform_texts.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"

namespace {

constexpr double kRotateDialPi = 3.14159265358979323846;

// One place per dialog class, kept at file level so that it outlives the dialog objects and serves
// the next one opened.
TDialogPlace s_mergePlace;
TDialogPlace s_rotatePlace;
TDialogPlace s_dividePlace;

// Null when any link is absent: window, canvas, controller or document. The merge dialog uses it
// as well.
const CDocument* RotateDialogDocument()
{
    MainWindow* window = mainWindow;
    WidgetCanvas* canvas = window ? window->currentCanvas() : nullptr;
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    return controller ? controller->GetDocument() : nullptr;
}

}  // namespace

DialogLayerMerge::DialogLayerMerge(bool preserveInvisible, bool preserveText, bool mergeBackground, QWidget* parent)
    : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trLayer(200));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    m_invisible = new QCheckBox(trLayer(204), this);
    m_text = new QCheckBox(trLayer(205), this);
    m_background = new QCheckBox(trLayer(203), this);
    m_invisible->setChecked(preserveInvisible);
    m_text->setChecked(preserveText);
    // Not final: showEvent clears this box again when the document does not allow the choice.
    m_background->setChecked(mergeBackground);
    layout->addWidget(m_invisible);
    layout->addWidget(m_text);
    layout->addWidget(m_background);
    addOkCancelButtons(this, layout);
}

void DialogLayerMerge::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_mergePlace);
    const CDocument* doc = RotateDialogDocument();
    // Merging the background is offered only with a document that has no checkerboard background.
    // The box is cleared as well as disabled, because a disabled check box keeps its state and
    // would still read as checked.
    const bool enable = doc && !doc->IsCheckerBg();
    m_background->setEnabled(enable);
    if (!enable)
        m_background->setChecked(false);
}

void DialogLayerMerge::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_mergePlace);
    QDialog::hideEvent(event);
}

WidgetLayerRotate::WidgetLayerRotate(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
    m_display.Resize(20, 20);
    redraw();
}

// The picture is assigned to a member and the pointer is not kept, so the caller may pass a local
// image. Null leaves an empty 20 by 20 dial.
void WidgetLayerRotate::setPicture(const koru::CImage32* picture)
{
    m_hasPicture = picture != nullptr;
    if (picture)
        m_picture = *picture;
    // Leaves 10 pixels on each side: a 260 by 130 picture gets a 280 by 150 display. The size
    // policy is fixed, so the layout has to be told of the new hint through updateGeometry.
    m_display.Resize(picture ? picture->Width() + 20 : 20, picture ? picture->Height() + 20 : 20);
    updateGeometry();
    redraw();
}

QSize WidgetLayerRotate::sizeHint() const { return QSize(m_display.Width(), m_display.Height()); }

void WidgetLayerRotate::setAngle(double degrees)
{
    m_angle = degrees;
    redraw();
}

void WidgetLayerRotate::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    m_last = event->pos();
    setCursor(Qt::ClosedHandCursor);
}

void WidgetLayerRotate::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        setCursor(Qt::OpenHandCursor);
    } else {
        const int cx = m_display.Width() / 2;
        const int cy = m_display.Height() / 2;
        // Both pointer positions become angles around the centre of the display, and their
        // difference is the turn since the last move. As y grows downwards, a positive turn is
        // clockwise on screen.
        const double a0 = Atan2Safe(m_last.y() - cy, m_last.x() - cx);
        const double a1 = Atan2Safe(event->pos().y() - cy, event->pos().x() - cx);
        double d = (a1 - a0) * 180.0 / kRotateDialPi;
        // The angle jumps between 180 and -180 on the left side of the centre. Going from 175 to
        // -175 gives -350, which becomes the true step of 10.
        if (d > 180.0)
            d -= 360.0;
        else if (d < -180.0)
            d += 360.0;
        // The sum is not wrapped, so turning on from 350 by 20 gives 370.
        m_angle += d;
        redraw();
    }
    m_last = event->pos();
}

void WidgetLayerRotate::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    // Reported once, at the end of the drag, and only if a callback has been set.
    if (released)
        released(m_angle);
}

// Renders into the display image, which paintEvent merely copies; a change of angle or picture
// shows only after this has run.
void WidgetLayerRotate::redraw()
{
    // Cells of 8 pixels: the pattern repeats every 16.
    m_display.FillCheckerboard(0xFFF0F0F0u, 0xFFE0E0E0u, 16);
    // The angle is negated and converted to radians, so 90 degrees is passed as about -1.571. The
    // checkerboard fill before it wipes out the picture drawn at the previous angle.
    if (m_hasPicture)
        m_display.DrawRotatedScaled(m_picture, -m_angle * kRotateDialPi / 180.0, 1.0, m_angle != 0.0 ? 1 : 0, nullptr, 0, 0,
                                    m_display.Width(), m_display.Height(), m_picture.Width() / 2,
                                    m_picture.Height() / 2, 0.0, 0.0);
    update();
}

void WidgetLayerRotate::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_display.Draw(&painter);
}

// Handles 32-bit and 8-bit layers. It returns false for other kinds, for an empty fit and for a
// failed resize, and the picture must not be used then.
bool DialogLayerRotate::layerPicture(const CLayer& layer, koru::CImage32& picture)
{
    const bool is32 = layer.GetKind() == kLayer32bpp, is8 = layer.GetKind() == kLayer8bpp;
    if (!is32 && !is8)
        return false;
    const TRect fit = GetFitRect(260, 260, layer.GetWidth(), layer.GetHeight());
    if (fit.w <= 0 || fit.h <= 0 || !picture.Resize(fit.w, fit.h))
        return false;
    // The thumbnail comes at the panel's size: stretched to the picture's.
    if (is32) {
        koru::CImage32 thumb(1, 1);
        layer.RenderThumbnail(nullptr, &thumb, nullptr, nullptr);
        picture.Fill(0);
        picture.StretchFrom(thumb, 0, 0, fit.w, fit.h, 1, nullptr);
    } else {
        koru::CImage8 thumb(1, 1), coverage(fit.w, fit.h);
        layer.RenderThumbnail(nullptr, nullptr, nullptr, &thumb);
        // The thumbnail of an 8-bit layer serves as coverage, through which opaque black is laid
        // on a white ground. Coverage starts at 0, so pixels that the stretch does not reach add
        // no black.
        coverage.Fill(0);
        coverage.StretchFrom(thumb, 0, 0, fit.w, fit.h, 1, nullptr);
        picture.Fill(0xFFFFFFFFu);
        TBlendContext32 ctx;
        ctx.Init(4);
        ctx.opacity = 255;
        ctx.colour = 0xFF000000u;
        koru::BltRectImage8ToImage32(&ctx, picture, 0, 0, coverage, 0, 0, fit.w, fit.h);
    }
    return true;
}

DialogLayerRotate::DialogLayerRotate(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trRotate(0));
    const CDocument* doc = RotateDialogDocument();
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // Without a document no controls are made, which is why angle, onRotate and showEvent test
    // their pointers first.
    if (!doc)
        return;
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(trRotate(1), this));
    m_edit = new QLineEdit(QStringLiteral("0"), this);
    row->addWidget(m_edit);
    row->addWidget(new QLabel(trRotate(2), this));
    layout->addLayout(row);
    m_dial = new WidgetLayerRotate(this);
    layout->addWidget(m_dial, 0, Qt::AlignHCenter);
    koru::CImage32 picture;
    m_dial->setPicture(layer && layerPicture(*layer, picture) ? &picture : nullptr);
    // Hidden but still there: the dial goes on holding the angle typed into the edit, and angle()
    // reads it from there.
    if (layer && layer->IsText())
        m_dial->hide();
    // The rounded angle goes to the edit without turning the dial back.
    m_dial->released = [this](double degrees) {
        // setText does not emit textEdited, so onRotate is not called: after a drag to 12.4 the
        // edit shows 12 and the dial keeps 12.4.
        m_edit->setText(QString::number(static_cast<long long>(std::round(degrees))));
    };
    connect(m_edit, &QLineEdit::textEdited, this, [this] { onRotate(); });
    addOkCancelButtons(this, layout);
}

double DialogLayerRotate::angle() const { return m_dial ? m_dial->angle() : 0.0; }

void DialogLayerRotate::onRotate()
{
    if (!m_edit)
        return;
    bool ok = false;
    const double value = m_edit->text().toDouble(&ok);
    if (ok && std::isfinite(value))
        m_dial->setAngle(value);
}

void DialogLayerRotate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_rotatePlace);
    if (m_edit) {
        // With the whole text selected, the first key typed replaces the initial 0.
        m_edit->setFocus(Qt::OtherFocusReason);
        m_edit->selectAll();
    }
}

void DialogLayerRotate::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_rotatePlace);
    QDialog::hideEvent(event);
}

DialogMaterialDivide::DialogMaterialDivide(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trComicPanel(0));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    // Each call appends a label and its box to the layout, so the order of the two calls below is
    // the order on screen.
    auto spin = [this, layout](int textId) {
        layout->addWidget(new QLabel(trComicPanel(textId), this));
        auto* box = new QSpinBox(this);
        box->setRange(1, 20);
        box->setValue(2);
        layout->addWidget(box);
        return box;
    };
    m_horizontal = spin(2);
    m_vertical = spin(1);
    addOkCancelButtons(this, layout);
}

// Only the width matters here; the layout's minimum size raises the height above 1.
QSize DialogMaterialDivide::sizeHint() const { return QSize(ScaleByDpiCeil(300), 1); }

void DialogMaterialDivide::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_dividePlace);
}

void DialogMaterialDivide::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_dividePlace);
    QDialog::hideEvent(event);
}

// The spin boxes limit both results to 1 to 20, so a caller can divide by them.
void DialogMaterialDivide::divisions(int& horizontal, int& vertical) const
{
    horizontal = m_horizontal->value();
    vertical = m_vertical->value();
}
