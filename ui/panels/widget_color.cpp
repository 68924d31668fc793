/*
 * Shows and edits the paint context's foreground and background colours. A drag goes from the
 * mouse to the picker's model, then by TakeColour into the context, and from there to the numbers
 * and swatches. Typed channels and pasted codes go the other way: they write the context first,
 * then WidgetColor::updateColors reloads both the picker and the numbers. The swatches hold no
 * colour of their own and read the context at each paint, so a repaint is enough to bring them up
 * to date. The palette and the gradient views are told separately, after a drag has ended.
 */
#include "ui/panels/widget_color.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "fileio/base/color_manager.h"
#include "i18n/common_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/gradient_editor.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "core/image/line_clipped.h"
#include "ui/panels/widget_palette.h"
#include "ui/small_widgets.h"

namespace {

CPaintContext& ColourPaint() { return CAppCore::Get()->GetPaintContext(); }

WidgetCanvas* ColourCanvas() { return mainWindow ? mainWindow->currentCanvas() : nullptr; }

// The colour panel a widget sits in, else the main window's.
WidgetColor* ColourPanel(const QWidget* widget = nullptr)
{
    // The walk starts at the widget itself and goes up through its parents, so a control in a
    // second colour panel refreshes that panel and not the main window's. A null widget skips the
    // loop.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* panel = dynamic_cast<WidgetColor*>(const_cast<QWidget*>(w)))
            return panel;
    return mainWindow ? mainWindow->colorPanel() : nullptr;
}

uint32_t WindowColour(const QWidget* widget) { return widget->palette().color(QPalette::Window).rgba(); }

// The colour panel's refresh after a change of the foreground colour, when there is a panel.
void SyncPalette()
{
    if (WidgetPalette* palette = mainWindow ? mainWindow->palettePanel() : nullptr)
        palette->syncPalette();
}

void RepaintColourPanel(QWidget* fallback)
{
    if (WidgetColor* panel = ColourPanel(fallback))
        panel->repaintColors();
    else
        fallback->update();
}

// k = 4 at a UI scale of at least 4, 2 at least 2, else 1.
int SwatchFrame(double scale) { return scale >= 4.0 ? 4 : scale >= 2.0 ? 2 : 1; }

// The division comes first: an image 30 wide gives d = 30 / 4 * 3 = 21, so the background square
// covers 9 to 29 and the foreground 0 to 20. The background is drawn first because the two overlap
// and the foreground must lie on top.
void DrawForeBackSwatches(koru::CImage32& image, uint32_t fore, uint32_t back, bool active, double scale)
{
    const int n = image.Width();
    const int d = n / 4 * 3;
    const int k = SwatchFrame(scale);
    image.BlendRect(n - d, n - d, d, d, back, 255);
    DrawRectFrame(image, n - d, n - d, d, d, 0xFF000000u, 128, k);
    image.FillRect(0, 0, d, d, fore);
    // The second red frame is inset by k on each side, so it lies directly inside the first and
    // doubles the border.
    if (active) {
        DrawRectFrame(image, 0, 0, d, d, 0xFFFF0000u, 255, k);
        DrawRectFrame(image, k, k, d - 2 * k, d - 2 * k, 0xFFFF0000u, 255, k);
    }
    else
        DrawRectFrame(image, 0, 0, d, d, 0xFF000000u, 128, k);
}

}  // namespace

// Without a canvas nothing is refused, so colours can be chosen with no document open. Press and
// move handlers ask this, release handlers do not, so a drag that has begun can still end.
bool colourInputRefused()
{
    WidgetCanvas* canvas = ColourCanvas();
    return canvas && canvas->GetRecord().IsInputBusy();
}

// ---- WidgetColorPicker ----

WidgetColorPicker::WidgetColorPicker(QWidget* parent) : QWidget(parent)
{
    // With tracking on, moves arrive with no button held too; mouseMoveEvent therefore asks the
    // model whether a drag is running before it writes a colour.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_grid.reset();
    m_grid.setMode(kModeHueWheel);
}

void WidgetColorPicker::syncFromForeground()
{
    m_grid.setColor(ColourPaint().ForeColor());
    update();
}

void WidgetColorPicker::setPickerMode(int mode)
{
    m_grid.setMode(mode);
    layoutPicker();
    update();
}

void WidgetColorPicker::layoutPicker()
{
    m_grid.resize(width(), height(), GetDpiScale());
    // Until the model has been given a colour, only the numbers are refreshed. m_info stays null
    // until setInfo is called, so a picker used alone skips that step.
    if (m_grid.isUserSet()) {
        m_grid.setColor(ColourPaint().ForeColor());
        update();
    }
    else if (m_info)
        m_info->updateControl();
}

void WidgetColorPicker::paintEvent(QPaintEvent*)
{
    // The order matters: colour management works on the rendered view, so each paint renders
    // afresh before converting, and draws last.
    m_grid.render(WindowColour(this));
    applyColorManagement(ColourCanvas(), m_grid.view());
    QPainter painter(this);
    m_grid.view().Draw(&painter);
}

void WidgetColorPicker::TakeColour()
{
    // The colour goes one way here, from the model to the context; setColor is not called back on
    // the model during a drag.
    ColourPaint().SetForeColor(m_grid.color());
    update();
    if (m_info)
        m_info->updateControl();
}

void WidgetColorPicker::mousePressEvent(QMouseEvent* event)
{
    if (colourInputRefused())
        return;
    m_grid.mousePress(event->x(), event->y());
    // Asked after mousePress, which decides whether the point starts a drag; a press that starts
    // none leaves the foreground colour alone.
    if (m_grid.isDragging())
        TakeColour();
}

void WidgetColorPicker::mouseMoveEvent(QMouseEvent* event)
{
    if (colourInputRefused())
        return;
    m_grid.mouseMove(event->x(), event->y());
    if (m_grid.isDragging())
        TakeColour();
}

void WidgetColorPicker::mouseReleaseEvent(QMouseEvent*)
{
    // Read before mouseRelease, which ends the drag. The palette, gradient preview and gradient
    // editor are refreshed here, once for a drag, and not at each move.
    const bool dragging = m_grid.isDragging();
    m_grid.mouseRelease();
    if (!dragging)
        return;
    TakeColour();
    SyncPalette();
    if (mainWindow) {
        mainWindow->updateGradPreview(0);
        refreshGradientEditor();
    }
}

void WidgetColorPicker::resizeEvent(QResizeEvent*) { layoutPicker(); }

// ---- Swatches ----

WidgetForeBG::WidgetForeBG(QWidget* parent) : QWidget(parent)
{
    // The side is fixed at construction and truncated: 30 at a scale of 1.25 gives 37.
    const int side = int(30.0 * GetDpiScale());
    m_image.Resize(side, side);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetForeBG::sizeHint() const { return QSize(ScaleByDpiCeil(30), ScaleByDpiCeil(30)); }

void WidgetForeBG::renderImage()
{
    const CPaintContext& paint = ColourPaint();
    // The two squares leave the top right and bottom left corners bare, so these take the window's
    // colour.
    m_image.Fill(WindowColour(this));
    // The active flag is the opposite of the one WidgetToumei passes, so the two swatches are not
    // marked as active together.
    DrawForeBackSwatches(m_image, paint.ForeColor(), paint.BackColor(), !paint.IsTransparentColor(), GetDpiScale());
}

void WidgetForeBG::paintEvent(QPaintEvent*)
{
    renderImage();
    QPainter painter(this);
    m_image.Draw(&painter);
}

void WidgetForeBG::mousePressEvent(QMouseEvent*)
{
    if (colourInputRefused())
        return;
    CPaintContext& paint = ColourPaint();
    // In transparent mode the first press only returns to the foreground colour; swapping takes
    // another press. The whole panel is repainted because the mark moves between two widgets.
    if (paint.IsTransparentColor()) {
        paint.transparentColor = false;
        RepaintColourPanel(this);
        return;
    }
    // With a main window the swap, and whatever must follow it, is left to onColorSwap; the direct
    // swap below serves a widget used without one.
    if (mainWindow) {
        mainWindow->onColorSwap();
        return;
    }
    paint.SwapColors();
    update();
}

WidgetToumei::WidgetToumei(QWidget* parent) : QWidget(parent)
{
    const int side = int(30.0 * GetDpiScale());
    m_image.Resize(side, side);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WidgetToumei::sizeHint() const { return QSize(ScaleByDpiCeil(30), ScaleByDpiCeil(30)); }

void WidgetToumei::renderImage()
{
    m_image.Fill(WindowColour(this));
    DrawTransparencySwatch(m_image, 4, ColourPaint().IsTransparentColor(), GetDpiScale());
}

void WidgetToumei::paintEvent(QPaintEvent*)
{
    renderImage();
    QPainter painter(this);
    m_image.Draw(&painter);
}

void WidgetToumei::mousePressEvent(QMouseEvent*)
{
    if (colourInputRefused())
        return;
    // Only the flag changes. The foreground colour stays in the context, and a press on the other
    // swatch brings it back.
    ColourPaint().transparentColor = true;
    RepaintColourPanel(this);
}

// ---- WidgetRGBCode ----

WidgetRGBCode::WidgetRGBCode(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The range is wider than a channel on purpose of the input: 300 can be typed, and EditChannel
    // then holds it at 255.
    auto* validator = new QIntValidator(0, 9999, this);
    const char* names[3] = {"R", "G", "B"};
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QLatin1String(names[i]), this));
        m_edits[i] = new QLineEdit(QStringLiteral("0"), this);
        m_edits[i]->setValidator(validator);
        row->addWidget(m_edits[i]);
        layout->addLayout(row);
    }
    m_code = new ClickableLabel(this);
    m_code->setText(QStringLiteral("#000000"));
    layout->addWidget(m_code);
}

// ---- WidgetColorInfo ----

WidgetColorInfo::WidgetColorInfo(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* swatches = new QHBoxLayout;
    m_foreBG = new WidgetForeBG(this);
    m_toumei = new WidgetToumei(this);
    swatches->addWidget(m_foreBG);
    swatches->addWidget(m_toumei);
    layout->addLayout(swatches);
    m_rgbCode = new WidgetRGBCode(this);
    layout->addWidget(m_rgbCode);
    layout->addStretch();

    // The actions are made once and belong to this widget; prepareCodeMenu renames them before
    // each showing, and the short-lived menu only borrows them.
    m_copy1 = new QAction(trCommon(2300), this);
    m_copy2 = new QAction(trCommon(2300), this);
    m_paste = new QAction(trCommon(2301), this);
    // textEdited is sent for the user's typing but not for setText, so updateControl can fill the
    // edits without starting EditChannel again.
    connect(m_rgbCode->edit(0), &QLineEdit::textEdited, this, &WidgetColorInfo::onEditRed);
    connect(m_rgbCode->edit(1), &QLineEdit::textEdited, this, &WidgetColorInfo::onEditGreen);
    connect(m_rgbCode->edit(2), &QLineEdit::textEdited, this, &WidgetColorInfo::onEditBlue);
    connect(m_rgbCode->codeLabel(), &ClickableLabel::clicked, this, &WidgetColorInfo::onColorCode);
    connect(m_copy1, &QAction::triggered, this, &WidgetColorInfo::onActCopy1);
    connect(m_copy2, &QAction::triggered, this, &WidgetColorInfo::onActCopy2);
    connect(m_paste, &QAction::triggered, this, &WidgetColorInfo::onActPaste);
}

// The height of 1 has no weight, since the vertical policy is Ignored and the layout gives the
// column its height.
QSize WidgetColorInfo::sizeHint() const { return QSize(ScaleByDpiCeil(55), 1); }

void WidgetColorInfo::repaintSwatches()
{
    m_foreBG->update();
    m_toumei->update();
}

void WidgetColorInfo::updateControl()
{
    const uint32_t fore = ColourPaint().ForeColor();
    // The shifts are 16, 8 and 0: a foreground of 0xFF336699 shows 51, 102 and 153.
    for (int i = 0; i < 3; ++i)
        m_rgbCode->edit(i)->setText(QString::number((fore >> (16 - 8 * i)) & 0xFFu));
    m_rgbCode->codeLabel()->setText(QStringLiteral("#") + FormatColorCode(fore));
    update();
    repaintSwatches();
}

void WidgetColorInfo::EditChannel(int channel)
{
    bool ok = false;
    const int value = m_rgbCode->edit(channel)->text().toInt(&ok, 10);
    // An emptied field does not parse, so the colour stays as it was while the user clears it to
    // type anew.
    if (!ok)
        return;
    const int byte = value < 0 ? 0 : value > 255 ? 255 : value;
    const int shift = 16 - 8 * channel;
    CPaintContext& paint = ColourPaint();
    // Clears the channel's eight bits and puts the new byte there, keeping the alpha and the other
    // channels. Green set to 200 has shift 8 and turns 0xFF336699 into 0xFF33C899.
    const uint32_t fore = (paint.ForeColor() & ~(0xFFu << shift)) | uint32_t(byte) << shift;
    paint.SetForeColor(fore);
    // The refresh writes the edits again, so an entry of 300 turns into 255 at once.
    if (WidgetColor* panel = ColourPanel(this))
        panel->updateColors();
    else
        updateControl();
    SyncPalette();
}

void WidgetColorInfo::onEditRed() { EditChannel(0); }
void WidgetColorInfo::onEditGreen() { EditChannel(1); }
void WidgetColorInfo::onEditBlue() { EditChannel(2); }

void WidgetColorInfo::prepareCodeMenu()
{
    const QString code = FormatColorCode(ColourPaint().ForeColor());
    m_copy1->setText(trCommon(2300) + QStringLiteral(" (") + code + QStringLiteral(")"));
    m_copy2->setText(trCommon(2300) + QStringLiteral(" (#") + code + QStringLiteral(")"));
    // Disabled first and enabled only when the clipboard text parses. m_pasteColour keeps its
    // earlier value when parsing fails, and the disabled action keeps that value from being
    // pasted.
    m_paste->setEnabled(false);
    m_paste->setText(trCommon(2301));
    const QClipboard* clipboard = QApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    QString digits;
    uint32_t colour = 0;
    if (!text.isEmpty() && ParseColorCodeText(text, &colour, &digits)) {
        m_pasteColour = colour;
        m_paste->setEnabled(true);
        m_paste->setText(trCommon(2301) + QStringLiteral(" (#") + digits + QStringLiteral(")"));
    }
}

void WidgetColorInfo::onColorCode()
{
    // Done at each opening, since the foreground and the clipboard may have changed since the last
    // one.
    prepareCodeMenu();
    QMenu menu(this);
    menu.addAction(m_copy1);
    menu.addAction(m_copy2);
    menu.addSeparator();
    menu.addAction(m_paste);
    menu.exec(QCursor::pos());
}

void WidgetColorInfo::onActCopy1(bool)
{
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(FormatColorCode(ColourPaint().ForeColor()));
}

void WidgetColorInfo::onActCopy2(bool)
{
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(QStringLiteral("#") + FormatColorCode(ColourPaint().ForeColor()));
}

void WidgetColorInfo::onActPaste(bool)
{
    // Takes the colour parsed when the menu was prepared, the one its text shows, and does not
    // read the clipboard again.
    ColourPaint().SetForeColor(m_pasteColour);
    if (WidgetColor* panel = ColourPanel(this))
        panel->updateColors();
    else
        updateControl();
}

// ---- WidgetColor ----

WidgetColor::WidgetColor(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_info = new WidgetColorInfo(this);
    m_picker = new WidgetColorPicker(this);
    // Without this link a drag would change the foreground but leave the numbers and swatches as
    // they were.
    m_picker->setInfo(m_info);
    layout->addWidget(m_info, 1);
    layout->addWidget(m_picker, 100);
    setMinimumHeight(ScaleByDpiCeil(90));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize WidgetColor::sizeHint() const { return QSize(ScaleByDpiCeil(240), ScaleByDpiCeil(120)); }

// Only repaints: the picker keeps the colour in its model. After writing the foreground from
// outside the picker, call updateColors instead.
void WidgetColor::repaintColors()
{
    m_info->repaintSwatches();
    m_picker->update();
}

void WidgetColor::updateColors()
{
    m_picker->syncFromForeground();
    m_info->updateControl();
}
