#pragma once
// The brush preview panel: on the left a box with the current brush's size as it will look on the current
// canvas (its minimum size inside, an asterisk while the size differs from the base size), on the right a
// sample stroke of the brush. A click sets the size back to the base size.

#include "core/image/display_image.h"
#include "core/image/image.h"
#include "ui/panel_widget.h"

class WidgetBrushPreview : public PanelWidget {
public:
    static constexpr int kMaxImageWidth = 512;

    explicit WidgetBrushPreview(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The current brush's sample stroke into the stroke image (seed 0); no repaint.
    void setBrush();
    // The size box drawn again, the view composed and repainted.
    void renderPreview();
    void refresh()
    {
        setBrush();
        renderPreview();
    }
    // The box's width for a panel of w x h: min(h, 2 (w / 5)) within 1..512.
    static int boxWidth(int w, int h);

    const koru::CImageView& view() const { return m_view; }
    const koru::CImageViewWin32& sizeBox() const { return m_box; }
    const koru::CImage32& strokeImage() const { return m_stroke; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    koru::CImageView m_view;
    // Contiguous, for the disc rasteriser, with a QImage over it for the mark.
    koru::CImageViewWin32 m_box;
    koru::CImage32 m_stroke;
};
