/*
 * Turns a canvas window's touch events into pointer records for the tablet handler.
 * hookCanvasWindow puts an event filter on the window; for each touch event the filter builds the
 * records, hands them over in order, and then lets the event continue to the window.
 */
#include "app/pen_input.h"

#include <QEvent>
#include <QObject>
#include <QTouchEvent>
#include <QWidget>

namespace {

// The role of the canvas window's message procedure: the touch events go to the handler first, then on
// to the window, which delivers them to its controller.
class CCanvasWindowPenFilter : public QObject {
public:
    explicit CCanvasWindowPenFilter(QObject* parent) : QObject(parent)
    {
        // hookCanvasWindow finds an existing filter by this name, so the two strings must stay
        // equal or a window would be hooked twice.
        setObjectName(QStringLiteral("canvasWindowProc"));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            for (const TPointerRecord& record : TouchPointerRecords(*static_cast<QTouchEvent*>(event)))
                TabletHandler().handlePointerMessage(record);
            break;
        default:
            break;
        }
        // The base implementation returns false, so the event is not consumed and still reaches
        // the window.
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

std::vector<TPointerRecord> TouchPointerRecords(const QTouchEvent& event)
{
    std::vector<TPointerRecord> records;
    for (const QTouchEvent::TouchPoint& point : event.touchPoints()) {
        TPointerRecord record;
        switch (point.state()) {
        case Qt::TouchPointPressed: record.message = kPointerMessageDown; break;
        case Qt::TouchPointMoved: record.message = kPointerMessageUpdate; break;
        case Qt::TouchPointReleased: record.message = kPointerMessageLeave; break;
        // This continue belongs to the loop, so a stationary point is skipped before its record is
        // stored.
        default: continue;
        }
        record.type = kPointerTypeTouch;
        record.id = uint32_t(point.id());
        record.screenPos = point.screenPos().toPoint();
        records.push_back(record);
    }
    return records;
}

void hookCanvasWindow(QWidget* canvas)
{
    if (!canvas || canvas->findChild<QObject*>(QStringLiteral("canvasWindowProc"),
                                          Qt::FindDirectChildrenOnly))
        return;
    // As a child of the canvas the filter is deleted with it, and the name lookup above can find
    // it.
    canvas->installEventFilter(new CCanvasWindowPenFilter(canvas));
}
