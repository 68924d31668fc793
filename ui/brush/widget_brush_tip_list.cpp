/*
 * Paints a view of the brush editor's state and keeps no brush, layer or tip of its own. The
 * scroll range, the painting and the mouse handling each ask shownBrush anew, so they follow the
 * editor's current target and tab. paintEvent renders the whole strip again, so after a changed
 * selection update() is enough, but a change in the number of tips also needs updateScrollBar.
 */
#include "ui/brush/widget_brush_tip_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "brush/base/brush_info.h"
#include "brush/brush_preview.h"
#include "canvas/base/style_colors.h"
#include "core/image/line_clipped.h"
#include "core/util/display_scale.h"
#include "ui/brush/dialog_brush_edit.h"
#include "ui/panels/scroll_bar_range.h"

WidgetBrushTipList::WidgetBrushTipList(QWidget* parent) : QWidget(parent)
{
    m_bar = new QScrollBar(Qt::Horizontal, this);
    m_bar->setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int v) { onSliderChanged(v); });
}

int WidgetBrushTipList::cellSize() { return ScaleByDpiCeil(40); }
int WidgetBrushTipList::barHeight() { return ScaleByDpiCeil(20); }

QSize WidgetBrushTipList::sizeHint() const { return QSize(ScaleByDpiCeil(100), ScaleByDpiCeil(60)); }

// layer is written even when null is returned and may then be -1, so callers must test the pointer
// before indexing blocks with it.
const CBrushInfo* WidgetBrushTipList::shownBrush(int& layer)
{
    DialogBrushEdit* editor = DialogBrushEdit::instance();
    layer = editor ? editor->currentStrokeIndex() : -1;
    if (!editor || !editor->target() || layer < 0 || layer >= CBrushInfo::kBlockCount)
        return nullptr;
    return editor->target();
}

void WidgetBrushTipList::updateScrollBar()
{
    if (m_image.Width() != width() || m_image.Height() != height())
        m_image.Resize(width(), height());
    const int b = barHeight();
    m_bar->setGeometry(0, height() - b, width(), b);
    int layer = 0;
    const CBrushInfo* brush = shownBrush(layer);
    // Without a shown brush the range is set for 0 tips.
    setScrollBarRange(m_bar, brush ? brush->blocks[layer].TipCount() : 0, cellSize(), m_image.Width());
}

void WidgetBrushTipList::onSliderChanged(int) { update(); }

void WidgetBrushTipList::render()
{
    if (m_image.Width() != width() || m_image.Height() != height())
        m_image.Resize(width(), height());
    m_image.Fill(0xFF808080u);
    int layer = 0;
    const CBrushInfo* brush = shownBrush(layer);
    if (!brush)
        return;
    const int c = cellSize();
    const int scroll = m_bar->value();
    const int count = brush->blocks[layer].TipCount();
    const uint32_t background = PanelCellBackground(), foreground = PanelCellForeground();
    koru::CImage32 cell(c, c);
    int x = -scroll;
    for (int i = 0; i < count; ++i, x += c) {
        cell.Fill(background);
        PaintTipList(*brush, cell, layer, i, foreground);
        m_image.CopyRectTo(x, 0, cell, 0, 0, c, c);
        // All but the last outline are one pixel wider than the cell, so its right edge falls on
        // the column where the next cell draws its left edge and neighbours share a single line.
        DrawRectOutline(m_image, x, 0, i + 1 < count ? c + 1 : c, c, foreground, 255);
    }
    // Drawn after the cells so that none of them covers the frame. With cells of 40 and a scroll
    // of 50, tip 3 is framed from x = 70. The editor exists here, as shownBrush returned a brush.
    const int current = DialogBrushEdit::instance()->currentTipIndex();
    if (current >= 0)
        DrawRectFrame(m_image, current * c - scroll, 0, c + 1, c, kCurrentFrameColour, 255, 2);
}

void WidgetBrushTipList::paintEvent(QPaintEvent*)
{
    render();
    QPainter painter(this);
    m_image.Draw(&painter);
}

void WidgetBrushTipList::resizeEvent(QResizeEvent*)
{
    m_image.Resize(width(), height());
    updateScrollBar();
}

void WidgetBrushTipList::mousePressEvent(QMouseEvent* event)
{
    int layer = 0;
    const CBrushInfo* brush = shownBrush(layer);
    if (!brush)
        return;
    // The scroll value turns the panel position into a strip position: x = 30 at a scroll of 50 is
    // 80, cell 2 for a side of 40. The height of the press plays no part.
    const int x = event->x() + m_bar->value();
    const int i = x >= 0 ? x / cellSize() : -1;
    if (i < 0 || i >= brush->blocks[layer].TipCount())
        return;
    DialogBrushEdit::instance()->selectTip(i);
    update();
}
