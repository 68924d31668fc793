#pragma once
// The tone-curve dialog's editor: a fixed square over the four-curve model. Presses, moves (tracked
// without a button too) and releases go to the model; the cursor shows what a press would grab.

#include <QWidget>

#include <functional>

#include "core/image/display_image.h"
#include "ui/panels/tone_curve_set.h"

class WidgetToneCurve : public QWidget {
    Q_OBJECT
public:
    explicit WidgetToneCurve(QWidget* parent = nullptr);

    TToneCurveModel& model() { return m_model; }
    const koru::CImageView& image() const { return m_image; }
    // Called after every release over the editor (the dialog previews).
    std::function<void()> onReleased;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    koru::CImageView m_image;
    TToneCurveModel m_model;
};
