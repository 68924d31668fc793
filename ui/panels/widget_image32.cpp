/*
 * Paints a private QImage copy of a 32-bit image at its own pixel size, so a repaint does not need
 * the source image.
 */
#include "ui/panels/widget_image32.h"

#include <QPainter>

#include "app/interface_helpers.h"
#include "core/image/image.h"

WidgetImage32::WidgetImage32(const koru::CImage32* image, QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setImage(image);
}

void WidgetImage32::setImage(const koru::CImage32* image)
{
    if (image) {
        QImage picture(image->Width(), image->Height(), QImage::Format_ARGB32);
        if (!picture.isNull())
            copyImage32ToQImage(*image, picture, 0);
        m_picture = picture;
    }
    // Measured from the kept picture, not the argument, so a null image leaves the hint as it was.
    m_size = QSize(m_picture.width(), m_picture.height());
    updateGeometry();
    update();
}

void WidgetImage32::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(0, 0, m_picture);
}
