/*
 * Lets the user choose colours other than the foreground: the document's background, the current
 * layer's colour, or a value held by the widget and edited in a dialog. The first two feed mouse
 * events to a swatch grid in bar mode and copy its colour into the document. The background is
 * written on release only, the layer's colour at the press and during the drag as well. After
 * either write the document is marked as changed before the canvas is asked to update.
 */
#include "ui/panels/widget_color_bg.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

#include "core/util/display_scale.h"
#include "document/document.h"
#include "document/layer.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "core/image/line_clipped.h"
#include "ui/panels/widget_color.h"

namespace {

WidgetCanvas* PickerCanvas() { return mainWindow ? mainWindow->currentCanvas() : nullptr; }

uint32_t PickerWindowColour(const QWidget* widget) { return widget->palette().color(QPalette::Window).rgba(); }

}  // namespace

void markPickerColourWritten(WidgetCanvas* canvas)
{
    // The canvas is used below without a check of its own, so this relies on DocumentOf giving no
    // document for a null canvas.
    CDocument* doc = DocumentOf(canvas);
    if (!doc)
        return;
    // The document, the canvas and its record each keep a flag of their own, so the three are set
    // together.
    doc->SetModified();
    canvas->settingsChanged = true;
    canvas->GetRecord().unsaved = true;
}

// ---- WidgetColorBG ----

WidgetColorBG::WidgetColorBG(WidgetCanvas* canvas, QWidget* parent) : QWidget(parent), m_canvas(canvas)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_grid.setMode(CColorSwatchGrid::kModeBar);
    m_grid.reset();
}

QSize WidgetColorBG::sizeHint() const { return QSize(ScaleByDpiCeil(128), ScaleByDpiCeil(100)); }

void WidgetColorBG::resizeEvent(QResizeEvent*)
{
    m_grid.resize(width(), height(), GetDpiScale());
    if (m_grid.isUserSet() && PickerCanvas())
        update();
}

// Press and move change only the model and its picture; the document's background waits for the
// release.
void WidgetColorBG::mousePressEvent(QMouseEvent* event)
{
    if (colourInputRefused())
        return;
    m_grid.mousePress(event->x(), event->y());
    update();
}

void WidgetColorBG::mouseMoveEvent(QMouseEvent* event)
{
    if (colourInputRefused())
        return;
    m_grid.mouseMove(event->x(), event->y());
    update();
}

void WidgetColorBG::mouseReleaseEvent(QMouseEvent*)
{
    m_grid.mouseRelease();
    update();
    // The canvas is the one given at construction, not the current one as in WidgetColorLayer.
    // Without a document the model has still been released and repainted.
    CDocument* doc = DocumentOf(m_canvas);
    if (!doc)
        return;
    doc->SetBgColor(m_grid.color());
    markPickerColourWritten(m_canvas);
    m_canvas->onUpdateDirty();
}

void WidgetColorBG::paintEvent(QPaintEvent*)
{
    m_grid.render(PickerWindowColour(this));
    QPainter painter(this);
    m_grid.view().Draw(&painter);
}

// ---- WidgetColorLayer ----

WidgetColorLayer::WidgetColorLayer(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_grid.setMode(CColorSwatchGrid::kModeBar);
    m_grid.reset();
}

QSize WidgetColorLayer::sizeHint() const { return QSize(ScaleByDpiCeil(128), ScaleByDpiCeil(100)); }

void WidgetColorLayer::syncFromLayer()
{
    CDocument* doc = DocumentOf(PickerCanvas());
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // With no current layer the grid keeps the colour it has.
    if (!layer)
        return;
    m_grid.setColor(layer->GetProps().color);
    update();
}

void WidgetColorLayer::resizeEvent(QResizeEvent*)
{
    m_grid.resize(width(), height(), GetDpiScale());
    if (!m_grid.isUserSet())
        return;
    // After a new layout the colour is set again, from the layer when the widget writes to one,
    // otherwise from the model itself.
    if (m_writesLayer)
        syncFromLayer();
    else
        m_grid.setColor(m_grid.color());
}

void WidgetColorLayer::WriteLayerColour()
{
    // With the flag off the widget is a plain picker: it keeps the colour in its model and leaves
    // the document alone.
    if (!m_writesLayer)
        return;
    // Canvas and layer are looked up at each write, so the colour goes to whichever layer is
    // current at that moment.
    WidgetCanvas* canvas = PickerCanvas();
    CDocument* doc = DocumentOf(canvas);
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    layer->Props().color = m_grid.color();
    markPickerColourWritten(canvas);
    canvas->onUpdateDirty();
}

void WidgetColorLayer::mousePressEvent(QMouseEvent* event)
{
    if (colourInputRefused())
        return;
    // Set only for a press that was accepted. Moves also arrive with no button held, and this flag
    // keeps them, and the release after a refused press, from writing to the layer.
    m_pressed = true;
    m_grid.mousePress(event->x(), event->y());
    update();
    // Written at the press too, so a click without any movement already shows its effect.
    WriteLayerColour();
}

void WidgetColorLayer::mouseMoveEvent(QMouseEvent* event)
{
    if (colourInputRefused())
        return;
    m_grid.mouseMove(event->x(), event->y());
    update();
    if (m_pressed)
        WriteLayerColour();
}

void WidgetColorLayer::mouseReleaseEvent(QMouseEvent*)
{
    const bool pressed = m_pressed;
    // Cleared before m_release runs, so the callback finds the widget idle.
    m_pressed = false;
    m_grid.mouseRelease();
    update();
    if (!pressed)
        return;
    // The last write comes before the callback, which therefore sees the final colour in the
    // layer.
    WriteLayerColour();
    if (m_release)
        m_release();
}

void WidgetColorLayer::paintEvent(QPaintEvent*)
{
    m_grid.render(PickerWindowColour(this));
    applyColorManagement(PickerCanvas(), m_grid.view());
    QPainter painter(this);
    m_grid.view().Draw(&painter);
}

// ---- WidgetColorSelector ----

WidgetColorSelector::WidgetColorSelector(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetColorSelector::sizeHint() const { return QSize(ScaleByDpiCeil(24), ScaleByDpiCeil(24)); }

// The cursor is chosen on entry; a change of enabled while the pointer is inside shows at the next
// entry.
void WidgetColorSelector::enterEvent(QEvent*) { setCursor(enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor); }

void WidgetColorSelector::leaveEvent(QEvent*) { setCursor(Qt::ArrowCursor); }

void WidgetColorSelector::renderImage()
{
    // Checked here as well as in resizeEvent, so the image fits the widget even if it is rendered
    // before a resize event arrives.
    if (m_image.Width() != width() || m_image.Height() != height())
        m_image.Resize(width(), height());
    if (enabled) {
        m_image.Fill(colour);
        DrawRectFrame(m_image, 0, 0, m_image.Width(), m_image.Height(), 0xFF808080u, 255, 2);
    }
    else
        m_image.Fill(0xFF808080u);
}

void WidgetColorSelector::paintEvent(QPaintEvent*)
{
    renderImage();
    QPainter painter(this);
    m_image.Draw(&painter);
}

void WidgetColorSelector::mousePressEvent(QMouseEvent*)
{
    if (!enabled)
        return;
    std::unique_ptr<QColorDialog> dialog(new QColorDialog(QColor::fromRgba(colour)));
    if (CanvasPrompts().exec(dialog.get()) == QDialog::Accepted)
        colour = dialog->selectedColor().rgba();
    // The dialog is destroyed before the callback runs, so the callback does not work with it
    // still open.
    dialog.reset();
    update();
    // Called after a cancelled dialog too, then with the unchanged colour.
    if (callback)
        callback(colour, userData);
}

void WidgetColorSelector::resizeEvent(QResizeEvent*) { m_image.Resize(width(), height()); }
