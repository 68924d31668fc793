/*
 * Keeps a ready-made picture of the background choice and paints it over the left half of the
 * widget. The setters, a picked colour and a show event rebuild it with updateImage, and
 * paintEvent does so when its size no longer fits the widget.
 */
#include "ui/dialogs/newimage/widget_bg.h"

#include <QDialog>
#include <QPainter>

#include <memory>

#include "core/image/line_clipped.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/canvas/dialog_bg_color.h"

WidgetBG::WidgetBG(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void WidgetBG::setBackground(int index, uint32_t colour)
{
    m_index = index;
    m_color = colour;
    updateImage();
}

void WidgetBG::setIndex(int index)
{
    m_index = index;
    updateImage();
    update();
}

void WidgetBG::updateImage()
{
    // A widget without room for a picture, such as one 1 pixel wide (1 / 2 = 0), gets nothing
    // drawn.
    if (!m_image.Resize(width() / 2, height()) || m_image.Width() <= 0 || m_image.Height() <= 0)
        return;
    if (m_index == kIndexTransparent)
        m_image.FillCheckerboard(0xFFFFFFFF, 0xFFE0E0E0, 8);  // period 8: squares of 4
    else
        m_image.Fill(m_color);
    DrawRectOutline(m_image, 0, 0, m_image.Width(), m_image.Height(), 0xFF202020, 255);
}

void WidgetBG::mousePressEvent(QMouseEvent*)
{
    auto dialog = std::make_unique<DialogBgColor>(nullptr, nullptr);
    dialog->setColor(m_color);
    if (CanvasPrompts().exec(dialog.get()) != QDialog::Accepted)
        return;
    // Index and colour are stored before the signal, so a slot connected to colorPicked reads the
    // new values.
    m_index = kIndexColor;
    m_color = dialog->color();
    dialog.reset();
    emit colorPicked();
    updateImage();
    update();
}

void WidgetBG::paintEvent(QPaintEvent*)
{
    // A layout that resized the widget after it was shown.
    if (m_image.Width() != width() / 2 || m_image.Height() != height())
        updateImage();
    QPainter painter(this);
    m_image.Draw(&painter);
}

void WidgetBG::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateImage();
    update();
}
