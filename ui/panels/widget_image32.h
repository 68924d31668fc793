#pragma once
// A 32-bit image shown at its own size (texture previews, the print and layer-property dialogs): a copy of
// it is kept as a QImage, and the size hint is that copy's size, with a fixed size policy.

#include <QImage>
#include <QWidget>

namespace koru {
class CImage32;
}

class WidgetImage32 : public QWidget {
public:
    explicit WidgetImage32(const koru::CImage32* image = nullptr, QWidget* parent = nullptr);

    // A copy of the image's pixels; null keeps the picture shown. The size hint follows the picture
    // (0 x 0 while there is none).
    void setImage(const koru::CImage32* image);
    const QImage& picture() const { return m_picture; }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QSize m_size{0, 0};
};
