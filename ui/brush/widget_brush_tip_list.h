#pragma once
// The tip strip of the unified stroke page: one square cell per tip of the stroke layer the brush editor
// shows (its current stroke tab, in its target brush), the current tip framed, a horizontal scroll bar
// along the bottom; a press on a cell selects that tip in the editor.

#include <QWidget>

#include "core/image/display_image.h"

class CBrushInfo;
class QScrollBar;

class WidgetBrushTipList : public QWidget {
public:
    static constexpr uint32_t kCurrentFrameColour = 0xFFFF8080u;

    explicit WidgetBrushTipList(QWidget* parent = nullptr);

    // Scaled cell side and scroll-bar height.
    static int cellSize();
    static int barHeight();

    // Along the bottom edge, ranged over the tips of the shown layer.
    void updateScrollBar();
    void onSliderChanged(int);
    QScrollBar* scrollBar() const { return m_bar; }
    // The picture paintEvent shows.
    const koru::CImageView& image() const { return m_image; }
    void render();

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The editor's target and the layer of its current stroke tab; null without them.
    static const CBrushInfo* shownBrush(int& layer);

    koru::CImageView m_image;
    QScrollBar* m_bar;
};
