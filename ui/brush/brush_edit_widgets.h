#pragma once
// The small widgets of the brush editor: the sample-stroke preview (the whole brush or one stroke layer),
// the pressure-curve page with its curve editor, and the dialog that edits a tip's SVG path.

#include <QDialog>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "core/image/display_image.h"

class CBrushInfo;
class QComboBox;
class QPlainTextEdit;

// One line into the debug log window.
void BrushEditDebugLog(const QString& line);

// A sample stroke of a brush (stroke index -1) or of one stroke layer 0..2 of a unified brush, framed.
class WidgetBrushEditPreview : public QWidget {
public:
    static constexpr uint32_t kCurrentFrameColour = 0xff80c4f7u;

    explicit WidgetBrushEditPreview(int strokeIndex = -1, QWidget* parent = nullptr);

    int strokeIndex() const { return m_strokeIndex; }
    // Renders the brush (or its stroke layer, with the caption) into the render image and repaints; nothing
    // without a brush.
    void updateBrushPreview(CBrushInfo* brush);
    // The stroke tab the unified page shows (the layer preview of that index gets the accent frame), and
    // what a click on a layer preview does; both may be empty.
    void setCurrentStrokeSource(std::function<int()> source) { m_currentStroke = std::move(source); }
    void setStrokeChosen(std::function<void(int)> chosen) { m_strokeChosen = std::move(chosen); }

    // "Stroke " and the index, with " (Clipping)", " (Mask)" or " (Stencil)" for merge 1, 2, 3.
    static QString strokeCaption(int index, int merge);
    const koru::CImageView& renderImage() const { return m_render; }
    // The render image with this preview's frame, as paintEvent shows it.
    const koru::CImageView& composeDisplay();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_strokeIndex;
    koru::CImageView m_render;
    koru::CImageView m_display;
    std::function<int()> m_currentStroke;
    std::function<void(int)> m_strokeChosen;
};

// The pressure curve output = input ^ exponent, set by the horizontal position of the mouse.
class WidgetBrushGamma : public QWidget {
public:
    using ReleaseCallback = void (*)();
    static constexpr int kDoubleClickHoldMs = 500;

    explicit WidgetBrushGamma(QWidget* parent = nullptr);

    double exponent() const { return m_exponent; }
    void setExponent(double exponent) { m_exponent = exponent; }
    void setReleaseCallback(ReleaseCallback callback) { m_release = callback; }
    // The exponent for position x of the image: 0.2..1 over the left half, 1..4 over the right.
    void setFromX(int x);
    // The curve, the axes and the value text into the image.
    void redraw();
    const koru::CImageView& image() const { return m_image; }

    // Two decimals, with " (Hard)" above 1.2 and " (Soft)" below 0.8.
    static QString valueText(double exponent);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    koru::CImageView m_image;
    double m_exponent = 1.0;
    int64_t m_lastDoubleClick = 0;
    bool m_doubleClicked = false;
    ReleaseCallback m_release = nullptr;
};

// The "Pen Pressure Correction" page: the curve editor and a stretch.
class WidgetBrushEditPressure : public QWidget {
public:
    explicit WidgetBrushEditPressure(QWidget* parent = nullptr);
    WidgetBrushGamma* gamma() const { return m_gamma; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    WidgetBrushGamma* m_gamma;
};

// "Set SVG path": a preset chooser over a text edit; the opener fills and reads the text.
class DialogPathEdit : public QDialog {
public:
    explicit DialogPathEdit(QWidget* parent = nullptr);
    QPlainTextEdit* textEdit() const { return m_text; }
    QComboBox* presetCombo() const { return m_combo; }
    void setPathText(const QString& text);
    QString pathText() const;
    // The preset path of entry index (0 empties the text).
    void onCombo(int index);

private:
    QComboBox* m_combo;
    QPlainTextEdit* m_text;
};
