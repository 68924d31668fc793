#pragma once
// Two small widgets of the bars and panels: a label that reports presses, and a slider with a fixed size
// hint.

#include <QLabel>
#include <QSlider>

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    // With the pointing-hand cursor.
    explicit ClickableLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    // Every press emits clicked and goes no further.
    void mousePressEvent(QMouseEvent* event) override;
};

class QSliderAlpha : public QSlider {
    Q_OBJECT
public:
    // Horizontal, size policy minimum both ways.
    explicit QSliderAlpha(QWidget* parent = nullptr);
    explicit QSliderAlpha(Qt::Orientation orientation, QWidget* parent = nullptr);
    // 100 x 12, each scaled with the display (ScaleByDpiCeil).
    QSize sizeHint() const override;
};
