#pragma once
// The background swatch of the new-image dialog: the left half of the widget shows a checkerboard for a
// transparent background or the chosen colour, inside a dark frame. A press picks the colour in the
// background colour dialog (through the canvas prompts' exec, so tests answer it).

#include <QWidget>

#include <cstdint>

#include "core/image/display_image.h"

class WidgetBG : public QWidget {
    Q_OBJECT
public:
    enum : int { kIndexTransparent = 0, kIndexColor = 1 };

    explicit WidgetBG(QWidget* parent = nullptr);

    int index() const { return m_index; }
    uint32_t color() const { return m_color; }
    // Stores both and redraws the image; the widget repaints when next painted.
    void setBackground(int index, uint32_t colour);
    void setIndex(int index);
    // The image: half the widget's width, its full height; checkerboard or colour; 1-pixel frame 0xFF202020.
    void updateImage();
    const koru::CImageView& image() const { return m_image; }

signals:
    // A colour was picked in the colour dialog (the index is now 1).
    void colorPicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int m_index = kIndexTransparent;
    uint32_t m_color = 0xFFFFFFFF;
    koru::CImageView m_image;
};
