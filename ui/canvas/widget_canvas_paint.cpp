// The canvas window's painting: the paint event with its debug lines, the brush circle, the network-busy
// ring, scrolling through the bars and the display colour conversion.

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <cmath>
#include <mutex>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "fileio/base/color_manager.h"
#include "ui/canvas/widget_canvas.h"

namespace {

// Builds the shared debug-line form, so a count of 7 with label "OS Paint" and rectangle (0, 0,
// 80, 60) gives "7 : OS Paint ( 0, 0, 80, 60 )".
QString RectText(int count, const char* label, const TRect& r)
{
    return QString::number(count) + QStringLiteral(" : ") + QLatin1String(label) + QStringLiteral(" ( ") +
           QString::number(r.x) + QStringLiteral(", ") + QString::number(r.y) + QStringLiteral(", ") +
           QString::number(r.w) + QStringLiteral(", ") + QString::number(r.h) + QStringLiteral(" )");
}

// A rectangle without width or height is ignored instead of adding its corner, so an empty one can
// start a running union. For example (0, 0, 10, 10) with (20, 5, 10, 10) gives (0, 0, 30, 15).
TRect Union(const TRect& a, const TRect& b)
{
    if (a.w <= 0 || a.h <= 0)
        return b;
    if (b.w <= 0 || b.h <= 0)
        return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return TRect(x0, y0, x1 - x0, y1 - y0);
}

// Halves away from zero, then odd.
int OddDiameter(double d)
{
    // 12.5 rounds to 13 and stays, 6.2 rounds to 6 and becomes 7. 0 becomes 1, so a size that is
    // not negative always leaves at least one pixel.
    int n = int(std::lround(d));
    if (n % 2 == 0)
        ++n;
    return n;
}

}  // namespace

void WidgetCanvas::paintEvent(QPaintEvent* event)
{
    if (!m_shownInWindow)
        return;
    QPainter painter(this);
    if (!m_controller) {
        painter.fillRect(event->rect(), Qt::darkGray);
        return;
    }
    FollowViewInNavigator();
    CCanvasView* view = m_controller->GetView();
    CDirtyRegionList& dirty = view->GetDirtyRegions();
    {
        // The lock covers the count and the entries read below and ends with this block. It has to
        // be released by then, because the busy path further down locks the same non-recursive
        // mutex again.
        std::lock_guard<std::mutex> lock(dirty.Mutex());
        const QRect e = event->rect();
        ++m_paintCount;
        // An empty list means that the application marked nothing itself, so the event's own
        // rectangle is reported, in slot 4. Otherwise the union of the grids' bounds goes to slot
        // 5.
        if (dirty.Count() == 0) {
            Host().SetDebugInfo(4, RectText(m_paintCount, "OS Paint", TRect(e.x(), e.y(), e.width(), e.height())));
        } else {
            TRect bounds;
            for (int i = 0; i < dirty.Count(); ++i)
                bounds = Union(bounds, dirty.EntryAt(i).grid.GetBounds());
            const QString line = RectText(m_paintCount, "App Paint", bounds);
            if (!IsBrushDirtyMode()) {
                Host().SetDebugInfo(5, line);
            } else {
                // Each grid with rectangles reports to the same slot 5 under the common bounds.
                // Grids without rectangles are passed over, and when none has any the slot is not
                // written.
                for (int i = 0; i < dirty.Count(); ++i) {
                    const CDirtyGrid& grid = dirty.EntryAt(i).grid;
                    const size_t rects = grid.GetDirtyRects().size();
                    if (rects == 0)
                        continue;
                    Host().SetDebugInfo(5, line + QStringLiteral(" <") + QString::number(dirty.Count()) +
                                               QStringLiteral(">") + QStringLiteral("[") + QString::number(rects) +
                                               QStringLiteral("] ") + QString::number(grid.GetCoveragePercent()) +
                                               QStringLiteral("%"));
                }
            }
        }
    }
    // The surround only where the view's picture does not reach (the picture covers its own pixels).
    {
        // Without a screen image the picture rectangle is empty and the whole event area gets the
        // surround colour. With a picture 640 wide in an 800-wide event of the same height, only
        // the strip from x = 640 is filled.
        const koru::CImage32* screen = view->GetScreenImage();
        const QRect picture = screen ? QRect(0, 0, screen->Width(), screen->Height()) : QRect();
        const QColor surround = QColor::fromRgb(m_core->GetViewOptions().surroundColor);
        for (const QRect& r : QRegion(event->rect()).subtracted(QRegion(picture)))
            painter.fillRect(r, surround);
    }
    const CDocument* doc = m_controller->GetDocument();
    // This path returns early, so overlays, ring and brush circle are not drawn and m_lastPaintMs
    // keeps its value. A centred circle that was asked for stays requested until a normal paint.
    if ((doc && doc->IsBusy()) || m_controller->GetToolController()->IsEventLocked()) {
        // The last picture as it is; the document is not touched.
        if (const koru::CImage32* screen = view->GetScreenImage(); screen && screen->Width() > 0) {
            // The QImage below wraps the screen's pixels without copying them, so the lock has to
            // last until drawImage has finished reading.
            std::lock_guard<std::mutex> lock(view->GetScreenMutex());
            const QImage image(reinterpret_cast<const uchar*>(screen->RowAddress(0)), screen->Width(),
                               screen->Height(), screen->Stride(), QImage::Format_RGB32);
            painter.drawImage(0, 0, image);
        }
        std::lock_guard<std::mutex> lock(dirty.Mutex());
        dirty.Clear();
        return;
    }
    QElapsedTimer timer;
    // The time covers the canvas, overlays, buttons, ring and circle, but not the debug lines or
    // the surround fill above.
    timer.start();
    m_controller->Paint(painter, event->rect());
    m_controller->PaintOverlays(painter);
    for (const TOverlayButton& button : view->GetOverlayButtons()) {
        // A picture at most one pixel wide counts as no picture.
        if (!button.visible || button.picture.Width() <= 1)
            continue;
        const QImage picture(reinterpret_cast<const uchar*>(button.picture.RowAddress(0)), button.picture.Width(),
                             button.picture.Height(), button.picture.Stride(), QImage::Format_ARGB32);
        painter.drawImage(button.rect.x, button.rect.y, picture);
    }
    if (!m_busyRing.isNull())
        painter.drawImage(8, 8, m_busyRing);
    // wantsBrushCircle() stands first so that its tracking of the overlay buttons runs on every
    // normal paint. The second condition lets a centred circle show even when the pointer is
    // outside the canvas. Clearing m_circleCentred after drawing makes each centred request last
    // for one paint.
    if (wantsBrushCircle() || (m_circlePending && m_circleCentred)) {
        drawBrushCircle(painter, m_circleCentred);
        m_circleCentred = false;
    }
    m_lastPaintMs = timer.elapsed();
}

// ---- Brush circle ----

bool WidgetCanvas::wantsBrushCircle()
{
    if (!m_controller || m_controller->IsTransformActive())
        return false;
    // This query also changes state: entering or leaving an overlay button sets
    // m_buttonTransition, while staying on one or off one does not. It has to happen before the
    // return for a pointer on a button.
    const bool over = m_controller->GetView()->HitOverlayButton(m_lastX, m_lastY) >= 0;
    if (over != m_onButton) {
        m_onButton = over;
        m_buttonTransition = true;
    }
    if (over)
        return false;
    const CDocument* doc = m_controller->GetDocument();
    const CBrushInfo& brush = m_core->GetPaintContext().CurrentBrush();
    // The document is tested before IsCurrentLayerEditable is called on it. With two or more
    // touches the circle is hidden.
    return m_core->GetToolState().IsBrushStrokeTool() && m_controller->GetTouchCount() <= 1 && doc &&
           m_core->GetViewOptions().brushSizeCursor && m_mouseInside && m_pointerSeen &&
           doc->IsCurrentLayerEditable(brush.IsEraseThrough(), brush.IsKind20());
}

int WidgetCanvas::brushCircleDiameter(bool centred) const
{
    if (!m_controller)
        return 0;
    const double zoom = m_controller->GetView()->GetTransform().GetZoom();
    // The centred form takes the size given to updateBrushCircle and truncates, the other takes
    // the current brush's curR and rounds to an odd number. At zoom 0.5 a size of 25 gives 12 when
    // centred and 13 at the pointer.
    if (centred)
        return int(zoom * m_circleSize);
    return OddDiameter(zoom * m_core->GetPaintContext().CurrentBrush().curR);
}

// The size matters only for a centred circle, which refreshes the whole canvas. At the pointer the
// diameter comes from the brush, and only the old and new circle areas are repainted.
void WidgetCanvas::updateBrushCircle(double size, bool centred)
{
    m_circleSize = size;
    m_circlePending = true;
    m_circleCentred = centred;
    if (centred) {
        onUpdate();
        return;
    }
    const int d = brushCircleDiameter(false);
    // The 8-pixel margin on each side leaves room for the pen lines outside the diameter. With d =
    // 21 and the pointer at (100, 100) the rectangle starts at (82, 82) and is 37 wide.
    const TRect circle(int(m_lastX) - d / 2 - 8, int(m_lastY) - d / 2 - 8, d + 16, d + 16);
    const TRect both = Union(circle, m_lastCircleRect);
    // repaint() paints before it returns, and the union with the previous rectangle wipes the old
    // circle. The new rectangle is stored afterwards, since storing it earlier would lose the area
    // to be wiped.
    repaint(both.x, both.y, both.w, both.h);
    m_lastCircleRect = circle;
}

void WidgetCanvas::drawBrushCircle(QPainter& painter, bool centred)
{
    int d = brushCircleDiameter(centred);
    int left, top;
    if (centred) {
        const CCanvasView* view = m_controller->GetView();
        left = view->GetViewWidth() / 2 - d / 2;
        top = view->GetViewHeight() / 2 - d / 2;
    } else {
        left = int(m_lastX) - d / 2;
        top = int(m_lastY) - d / 2;
    }
    painter.setBrush(Qt::NoBrush);
    // QPainter's ellipse in the rectangle from (x0, y0) to (x1, y1) inclusive: width x1 - x0 with a 1-pixel pen.
    if (d > 0) {
        painter.setPen(QColor(32, 32, 32, 255));
        painter.drawEllipse(QRect(QPoint(left - 1, top - 1), QPoint(left + d - 2, top + d - 2)));
    }
    // The white ring lies one pixel inside the dark one, so the circle shows on light and dark
    // pictures alike. With d = 21 and left = 90 the dark corners are at x = 89 and 109, the white
    // ones at 90 and 108. A diameter of 1 or 2 gets the dark ring alone.
    d -= 2;
    if (d > 0) {
        painter.setPen(QColor(255, 255, 255, 255));
        painter.drawEllipse(QRect(QPoint(left, top), QPoint(left + d - 1, top + d - 1)));
    }
}

void WidgetCanvas::updateBrushCursor()
{
    // The 0.0 is not used for the diameter, because the circle at the pointer reads its size from
    // the brush.
    if (m_controller && wantsBrushCircle())
        updateBrushCircle(0.0, false);
}

// ---- Network busy ----

void WidgetCanvas::drawNetworkBusy(int64_t msSinceStart)
{
    if (!m_controller)
        return;
    CToolController* tools = m_controller->GetToolController();
    if (m_controller->IsToolPointerDown() || tools->IsEventLocked())
        return;
    // The phase runs from 0 up to just under 1 every 800 ms, and the second modulo keeps it in
    // range for a negative time: -100 gives 700 and so 0.875.
    const double x = double(((msSinceStart % 800) + 800) % 800) / 800.0;
    // At least one pixel, since a QImage of size 0 would be null and could not be painted on.
    const int side = std::max(1, int(1.3 * m_pixivIcon.Width()));
    QImage ring(side, side, QImage::Format_ARGB32);
    ring.fill(0);
    {
        // The painter ends with this block, before the image is shared with m_busyRing.
        QPainter p(&ring);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The disc fades as it grows. At x = 0.25 its alpha is 191 and its radius 0.12 of the
        // side; the radius stays below 0.48 of the side, so the disc never touches the image's
        // edge.
        p.setBrush(QColor(0x60, 0x60, 0x60, int((1.0 - x) * 255.0)));
        const double radius = 0.48 * side * x;
        p.drawEllipse(QPointF(side / 2.0, side / 2.0), radius, radius);
    }
    m_busyRing = ring;
    repaintDirty();
    // The place must match the (8, 8) at which paintEvent draws the ring.
    update(8, 8, side, side);
}

void WidgetCanvas::clearNetworkBusy()
{
    if (m_busyRing.isNull())
        return;
    // The rectangle is taken before the image is dropped, because a null image has no size left to
    // tell what to wipe.
    const QRect r(8, 8, m_busyRing.width(), m_busyRing.height());
    m_busyRing = QImage();
    update(r);
}

// ---- Scroll bars ----

void WidgetCanvas::scrollBarMoved()
{
    // While updateScrollRanges is setting the bars, a change of value is not a scroll by the user
    // and must not be turned back into a pan.
    if (!m_controller || m_syncingBars)
        return;
    m_controller->GetView()->ScrollBarsToPan();
    onUpdate();
    m_lastHValue = m_scrollH->value();
    m_lastVValue = m_scrollV->value();
    Host().MangaUpdate(0x10);
}

// ---- Colour management ----

void applyColorManagement(const WidgetCanvas* canvas, koru::CImage32& image)
{
    // Without a document or a colour manager, or with the manager switched off, the image keeps
    // its colours.
    CDocument* doc = DocumentOf(canvas);
    CColorManager* cm = doc ? doc->GetColorManager() : nullptr;
    if (cm && cm->IsEnabled())
        cm->ApplyToImage(image);
}
