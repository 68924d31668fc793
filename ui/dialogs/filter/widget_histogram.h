#pragma once
// The levels dialog's histogram: the current layer's tone counts, taken once, drawn into a display image
// of the widget's size with the input range marked.

#include <QWidget>

#include <functional>

#include "core/image/display_image.h"
#include "filters/base/histogram.h"

class WidgetHistogram : public QWidget {
    Q_OBJECT
public:
    explicit WidgetHistogram(QWidget* parent = nullptr);

    // The current canvas's current layer counted under the wait cursor (a folder composited first); its
    // kind chooses the drawing. Without a canvas every table stays 0 and nothing is drawn.
    void computeHistogram();
    // The image redrawn with the marks black and white (0..255): the red, green and blue graph for a
    // folder, a 32-bit or a 64-bit layer, the grey graph for an 8-bit layer, nothing for other kinds.
    void drawHistogram(double black, double white);

    const THistogramSet& histogram() const { return m_histogram; }
    const koru::CImageView& image() const { return m_image; }
    int layerKind() const { return m_kind; }

    // Called after a press, release or move over the widget when set.
    std::function<void()> onPress;
    std::function<void()> onRelease;
    std::function<void()> onMove;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    koru::CImageView m_image;
    THistogramSet m_histogram;
    int m_kind = -1;  // the counted layer's kind; -1 before counting or without a layer
    double m_black = 0.0, m_white = 255.0;
    bool m_drawn = false;
};
