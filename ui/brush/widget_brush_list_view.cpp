// The brush list widget's drawing and pointer events, forwarded to its view.

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>

#include "core/image/image.h"
#include "core/image/picture_file.h"
#include "core/util/display_scale.h"
#include "ui/brush/brush_list_view.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/icon_manager.h"

namespace {

constexpr int kDragTimerMs = 50;

}  // namespace

void WidgetBrushList::initView()
{
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_view = std::make_unique<BrushListView>(m_scrollBar);
    m_gear = std::make_unique<koru::CImage32>();
    QImage gear(QStringLiteral(":/images/gear_12.png"));
    // Without a usable picture the view gets no icon but m_gear stays allocated, hence the width
    // test in paintEvent.
    if (!gear.isNull() && copyQImageToImage32(gear, *m_gear)) {
        ScaleImageForDpi(m_gear.get());
        m_view->setGearIcon(m_gear.get());
    }
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int) { update(); });
    connect(m_scrollBar, &QScrollBar::sliderReleased, this, [this] { m_view->rememberScroll(); });
    scrollToEnd = [this] { m_view->scrollToEnd(); };
    bindView();
    m_dragTimer = startTimer(kDragTimerMs);
}

void WidgetBrushList::bindView()
{
    TList& l = shownList();
    // The view works through pointers into the shown list, so it must be bound again when
    // m_listKind changes.
    m_view->bind(&l.brushes, &l.groups, &l.active, &l.scroll);
}

void WidgetBrushList::setListType(int type)
{
    m_listType = type == 1 ? 1 : 0;
    m_view->setRowStyle(m_listType);
    updateLayout();
}

void WidgetBrushList::updateLayout()
{
    const int bar = ScaleByDpiCeil(20);
    m_scrollBar->setGeometry(width() - bar, 0, bar, height());
    m_view->resize(width(), height());
    update();
}

void WidgetBrushList::resizeEvent(QResizeEvent*) { updateLayout(); }

void WidgetBrushList::paintEvent(QPaintEvent*)
{
    if (m_gear && m_gear->Width() > 0)
        tintIcon(*m_gear);
    QPainter painter(this);
    m_view->paint(&painter);
}

void WidgetBrushList::mousePressEvent(QMouseEvent* event)
{
    if (isInputBusy())
        return;
    m_view->press(event->pos().x(), event->pos().y(), event->button() == Qt::RightButton ? 2 : 1);
    // Must follow the press, whose hit it records: editActiveBrush, called later by a gear release
    // or double click, does nothing after a header press.
    setPointerOnGroupHeader(m_view->hitIsGroup() && m_view->hitIndex() >= 0);
    update();
    // The press can change the active index through the bound pointer, bypassing selectBrush, so
    // the entry is applied here.
    applyCurrentBrush();
}

void WidgetBrushList::mouseMoveEvent(QMouseEvent* event)
{
    m_view->move(event->pos().x(), event->pos().y());
    update();
}

void WidgetBrushList::mouseReleaseEvent(QMouseEvent* event)
{
    if (isInputBusy()) {
        // Finishing the drag could reorder the list while input is still queued, so it is given
        // up.
        m_view->cancelDrag();
        update();
        return;
    }
    const BrushListView::TRelease r = m_view->release(event->pos().x(), event->pos().y());
    update();
    if (r.moved)
        applyCurrentBrush();
    if (event->button() == Qt::RightButton)
        showContextMenu(event->globalPos());
    else if (r.gear)
        editActiveBrush();
    updateLayout();
}

void WidgetBrushList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isInputBusy())
        return;
    // Qt sends a double click in place of the second press, so with no row hovered it is passed on
    // as a press and the click is not lost.
    if (m_view->hoverIndex() >= 0)
        editActiveBrush();
    else
        m_view->press(event->pos().x(), event->pos().y(), 1);
}

void WidgetBrushList::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().isNull() && event->pixelDelta().isNull())
        return;
    const int h = m_view->rowHeight();
    // One row per event, whatever the angle: from 100 with rows of 40, a positive angle asks for
    // 60, a negative one for 140.
    m_view->setScrollValue(m_view->scrollValue() + (event->angleDelta().y() > 0 ? -h : h));
    update();
}

void WidgetBrushList::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_dragTimer)
        return QWidget::timerEvent(event);
    // The timer ticks even without a drag; only a nonzero tick result costs a repaint.
    if (m_view->dragScrollTick() != 0)
        update();
}

void WidgetBrushList::leaveEvent(QEvent*)
{
    m_view->clearHover();
    update();
}
