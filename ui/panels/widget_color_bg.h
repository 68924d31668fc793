#pragma once
// Three small colour widgets used outside the colour panel: the document background picker, the layer
// colour picker (both a bar-layout CColorSwatchGrid writing into the document without an undo step) and a
// swatch that opens the standard colour dialog.

#include <QWidget>

#include <cstdint>

#include "core/image/display_image.h"
#include "ui/panels/color_swatch_grid.h"

class WidgetCanvas;

// The document of the canvas took a colour from a picker: modified, and closing asks.
void markPickerColourWritten(WidgetCanvas* canvas);

class WidgetColorBG : public QWidget {
public:
    explicit WidgetColorBG(WidgetCanvas* canvas, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    CColorSwatchGrid& grid() { return m_grid; }
    WidgetCanvas* canvas() const { return m_canvas; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CColorSwatchGrid m_grid;
    WidgetCanvas* m_canvas = nullptr;
};

class WidgetColorLayer : public QWidget {
public:
    using TReleaseCallback = void (*)();

    explicit WidgetColorLayer(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    CColorSwatchGrid& grid() { return m_grid; }
    // The model from the current canvas's current layer colour, when there is one; a repaint.
    void syncFromLayer();
    void setReleaseCallback(TReleaseCallback callback) { m_release = callback; }
    // False: picks only change the grid's colour, never the layer's (and the grid does not follow the layer).
    void setWritesLayer(bool on) { m_writesLayer = on; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The model's colour into the current layer, and the canvas redrawn.
    void WriteLayerColour();

    CColorSwatchGrid m_grid;
    TReleaseCallback m_release = nullptr;
    bool m_pressed = false;
    bool m_writesLayer = true;
};

class WidgetColorSelector : public QWidget {
public:
    using TChangeCallback = void (*)(uint32_t colour, uint64_t userData);

    explicit WidgetColorSelector(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const koru::CImageView& image() const { return m_image; }
    void renderImage();

    bool enabled = false;
    uint32_t colour = 0xFF000000u;
    TChangeCallback callback = nullptr;
    uint64_t userData = 0;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void resizeEvent(QResizeEvent* event) override;

private:
    koru::CImageView m_image;
};
