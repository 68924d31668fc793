#pragma once
// The motion blur dialog: a distance slider, a direction dial and a small picture of the whole current
// layer blurred with the current values. The canvas preview runs on slider release, dial release and the
// Preview box; there is no tick. The apply blurs the current 32- or 8-bit layer with its own undo step.

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "brush/editor/dialog_helpers.h"
#include "core/image/image.h"

class QCheckBox;
class QLabel;
class QSlider;

// The direction dial: 0 points right, positive angles turn clockwise on screen.
class WidgetImageDir : public QWidget {
public:
    explicit WidgetImageDir(QWidget* parent = nullptr);
    QSize sizeHint() const override { return m_picture.size(); }
    double angle() const { return m_angle; }
    void setAngle(double angle);
    // The angle toward the position from the middle of the dial.
    void setFromMouse(const QPoint& position);
    // The dial drawn anew into the picture.
    void redraw();
    const QImage& picture() const { return m_picture; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    koru::CImage32 m_image;
    QImage m_picture;
    double m_angle = 0.0;
    bool m_dragging = false;
};

// The whole current layer fitted into the widget and blurred at the thumbnail's scale, rendered at every
// paint.
class WidgetMotionBlurPreview : public QWidget {
public:
    explicit WidgetMotionBlurPreview(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(m_image.Width(), m_image.Height()); }
    // The picture of the current values; without a canvas the last picture stays.
    void render();
    const QImage& picture() const { return m_picture; }
    // The distance the last render blurred with (0 before any).
    int lastDistance() const { return m_lastDistance; }

    // The thumbnail's distance: trunc(distance x fitted width / layer width), at least 1.
    static int ScaledDistance(int distance, int fittedWidth, int layerWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    koru::CImage32 m_image;
    QImage m_picture;
    int m_lastDistance = 0;
};

class DialogFilterMotionBlur : public QDialog {
public:
    explicit DialogFilterMotionBlur(QWidget* parent = nullptr);
    ~DialogFilterMotionBlur() override;

    void preview();
    void apply();
    // The slider's distance, the dial's angle.
    int distance() const;
    double angle() const;
    // The canvas preview's distance at a level scale: trunc(distance x scale), at least 1.
    static int PreviewDistance(int distance, double scale);

    QSlider* slider() const { return m_slider; }
    QLabel* valueLabel() const { return m_value; }
    QCheckBox* previewBox() const { return m_preview; }
    WidgetImageDir* dial() const { return m_dial; }
    WidgetMotionBlurPreview* ownPreview() const { return m_own; }

    // The distance remembered for the run (initially 10).
    static int& rememberedDistance();
    static TDialogPlace& place();
    static DialogFilterMotionBlur* openDialog() { return s_open.data(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onSliderPx(int value);
    void onSliderRelease();
    void onCheckPreview(bool checked);

    static QPointer<DialogFilterMotionBlur> s_open;
    WidgetImageDir* m_dial = nullptr;
    WidgetMotionBlurPreview* m_own = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_value = nullptr;
    QCheckBox* m_preview = nullptr;
};
