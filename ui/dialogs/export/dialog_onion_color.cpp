/*
 * Edits two tint colours that live in the shared view options. A swatch holds no colour of its
 * own: painting and the picker's starting value both read the options, and pick writes there. The
 * dialog just arranges two swatches above its buttons, so a pick takes effect before either button
 * is pressed.
 */
#include "ui/dialogs/export/dialog_onion_color.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

#include "canvas/app_core.h"
#include "canvas/base/view_options.h"
#include "core/util/display_scale.h"
#include "i18n/common_texts.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

namespace {

TDialogPlace s_onionColorPlace;

// Returned by reference, so the assignment in pick changes the shared options and not a copy.
CViewOptions& OnionOptions() { return CAppCore::Get()->GetViewOptions(); }

}  // namespace

WidgetOnionColor::WidgetOnionColor(bool previous, QWidget* parent) : QWidget(parent), m_previous(previous)
{
    setFixedSize(ScaleByDpiCeil(24), ScaleByDpiCeil(24));
    setCursor(Qt::PointingHandCursor);
}

QSize WidgetOnionColor::sizeHint() const { return QSize(ScaleByDpiCeil(24), ScaleByDpiCeil(24)); }

uint32_t WidgetOnionColor::color() const
{
    const CViewOptions& o = OnionOptions();
    return m_previous ? o.onionPreviousColor : o.onionNextColor;
}

void WidgetOnionColor::pick(uint32_t colour)
{
    CViewOptions& o = OnionOptions();
    (m_previous ? o.onionPreviousColor : o.onionNextColor) = colour;
    update();
    // With no main window or no current canvas the colour is still stored; just the redraw is
    // skipped.
    if (WidgetCanvas* canvas = mainWindow ? mainWindow->currentCanvas() : nullptr)
        canvas->layoutCanvas();
}

void WidgetOnionColor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, QColor::fromRgba(color()));
    painter.setPen(QColor::fromRgba(0xFF3399FFu));
    // A one-pixel pen covers one pixel more than the rectangle's width. For a 24-pixel swatch the
    // blue outline is therefore 23 wide, and the white ring inside it 21.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::white);
    painter.drawRect(r.adjusted(1, 1, -2, -2));
}

void WidgetOnionColor::mousePressEvent(QMouseEvent*)
{
    // The picker has no parent, so this pointer is its sole owner and frees it whether or not a
    // colour was accepted.
    std::unique_ptr<QColorDialog> dialog(new QColorDialog(QColor::fromRgba(color())));
    if (CanvasPrompts().exec(dialog.get()) == QDialog::Accepted)
        pick(dialog->selectedColor().rgba());
}

DialogOnionColor::DialogOnionColor(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trCommon(2680));
    auto* layout = new QVBoxLayout(this);
    // The flag decides which option the swatch edits, so it has to match the label's text.
    const auto row = [this, layout](int textId, bool previous) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(trCommon(textId), this), 2);
        auto* swatch = new WidgetOnionColor(previous, this);
        line->addWidget(swatch, 1);
        line->addStretch(1);
        layout->addLayout(line);
        return swatch;
    };
    m_previous = row(2681, true);
    m_next = row(2682, false);
    layout->addStretch(1);
    addOkCancelButtons(this, layout);
}

QSize DialogOnionColor::sizeHint() const { return QSize(ScaleByDpiCeil(220), ScaleByDpiCeil(130)); }

void DialogOnionColor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_onionColorPlace);
}

void DialogOnionColor::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_onionColorPlace);
    QDialog::hideEvent(event);
}
