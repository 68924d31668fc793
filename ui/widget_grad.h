#pragma once
// The gradient bar's preview of the current gradient, with the gear that opens the gradient editor.

#include <QWidget>

#include "core/image/image.h"

class WidgetGrad : public QWidget {
    Q_OBJECT
public:
    explicit WidgetGrad(QWidget* parent = nullptr);
    // 120 x 24, each scaled with the display.
    QSize sizeHint() const override;
    // The tinted gear, scaled for the display.
    const koru::CImage32& gear() const { return m_gear; }

protected:
    // The current gradient of the main window's set with the gear at the right, vertically centred.
    void paintEvent(QPaintEvent* event) override;
    // Any button: the gradient editor.
    void mousePressEvent(QMouseEvent* event) override;

private:
    koru::CImage32 m_gear;
};

// The preview of the widget's size into image: the gradient, then the gear blended at the right edge.
void renderGradientPreview(koru::CImage32& image, const koru::CImage32& gear);
