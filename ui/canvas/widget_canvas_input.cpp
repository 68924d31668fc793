// The canvas window's pointer input: the three pointer operations, the mouse, tablet and wheel handlers and
// the double click.

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QWheelEvent>

#include <cmath>

#include "brush/base/paint_context.h"
#include "brush/base/stroke_list.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tablet_state.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/undo/undo_manager.h"
#include "fileio/document_backup.h"
#include "tools/base/snap.h"
#include "document/document.h"
#include "document/layer.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/layer/dialog_text.h"
#include "ui/canvas/widget_canvas.h"

namespace {

// Buttons other than the right one, the middle one included, count as kSourceMouse.
int MouseSource(Qt::MouseButton button) { return button == Qt::RightButton ? kSourceRightButton : kSourceMouse; }

// Mouse events the window system made up from touch: touch goes its own way (the touch events).
bool IsFromSystem(const QMouseEvent* event) { return event->source() == Qt::MouseEventSynthesizedBySystem; }

// Gives 0 when the record has no holder or no undo manager. mousePressEvent stores the value and
// pointerUp compares it with the current one, so a difference means the undo state has moved on
// since the press.
uint64_t UndoSerial(const TCanvasRecord& record)
{
    return record.holder && record.holder->undo ? record.holder->undo->GetSerial() : 0;
}

}  // namespace

// ---- The three pointer operations ----

void WidgetCanvas::pointerDown(double x, double y, double pressure, int id, int source)
{
    if (!m_controller)
        return;
    // The overlay buttons are asked first, even during a right-button stroke. A press they take,
    // or one that comes while the right button draws, is not posted to the input.
    if (m_controller->PressOverlayButton(x, y, pressure) || m_rightButtonStroke)
        return;
    // While this is set, other presses and kSourceMouse releases are dropped, and tabletEvent
    // stores -1.0 in place of the altitude.
    if (source == kSourceRightButton)
        m_rightButtonStroke = true;
    SyncBrushTimer();
    AfterInput(m_input.PostPress(x, y, pressure, id, source));
    updateTitle();
    updateStatus();
    UpdateCursor();
}

void WidgetCanvas::pointerMove(double x, double y, double pressure, int id, int source)
{
    if (!m_controller)
        return;
    m_lastX = x;
    m_lastY = y;
    m_pointerSeen = true;
    CCanvasView* view = m_controller->GetView();
    // Must run before m_buttonTransition is tested, and its answer is kept for the end of the
    // function, when the move has been posted.
    const bool circle = wantsBrushCircle();  // also notes a move onto or off a share button
    if (m_buttonTransition) {
        // Cleared as it is consumed, so one transition asks for one repaint.
        m_buttonTransition = false;
        update();
        Host().AddDebugLogLines({QStringLiteral("Canvas Button transitioned")});
    }
    // Unlike the flags of a press or release, these do not go through AfterInput: only a result
    // with bit 0x4 reaches the host. A result of 0x24 is passed on whole, 0x20 is not passed on at
    // all.
    const int flags = m_input.PostMove(x, y, pressure, id, source);
    // A pending resize and the dirty repaint are handled here only when the input is idle; during
    // a busy spell they are left for a later call.
    if (!m_input.IsBusy()) {
        ApplyPendingResize();
        m_controller->RepaintDirty(m_repaint);
        // The ruler is read by a queued stroke: written only while none is.
        CSnapRuler& ruler = m_core->GetSnapRuler();
        if (!ruler.IsEditing()) {
            const TPointD canvas = view->WindowToCanvas(TPointD(x, y));
            // The cast cuts toward zero, so 12.7 gives 12 and -0.5 gives 0. NewText uses floor
            // instead, where -0.5 gives -1.
            ruler.handleX = int(canvas.x);
            ruler.handleY = int(canvas.y);
        }
    }
    updateTitle();
    updateStatus();
    if (flags & 0x4)
        Host().MangaUpdate(flags);
    UpdateCursor();
    if (circle)
        updateBrushCircle(0.0, false);
}

void WidgetCanvas::pointerUp(double x, double y, double pressure, int id, int source)
{
    if (!m_controller)
        return;
    // The counterpart of the test in pointerDown. With right down, left down, left up, right up,
    // both left events are dropped, and the stroke ends at the right release, which clears the
    // flag before it is posted.
    if (source == kSourceMouse && m_rightButtonStroke)
        return;
    if (source == kSourceRightButton)
        m_rightButtonStroke = false;
    QElapsedTimer timer;
    timer.start();
    const int flags = m_input.PostRelease(x, y, pressure, id, source);
    const TToolState& tool = m_core->GetToolState();
    if (tool.IsDrawKind() && m_core->GetPaintContext().brushShapeMode != 0 &&
        m_controller->GetToolController()->NoKeyHeld())
        Host().AddBenchLog(QStringLiteral("Shape Brush: ") + QString::number(timer.elapsed()) + QStringLiteral(" [ms]"));
    AfterInput(flags);
    updateTitle();
    updateStatus();
    Host().UpdateSnapButton();
    UpdateCursor();
    Host().RefreshNavigator();
    // Colour history grows only if the undo serial differs from the one noted at the mouse press,
    // say 8 against 7. A click that recorded no step adds nothing, nor do the liquify, select and
    // move tools.
    if (UndoSerial(m_record) != m_undoSerialAtPress && !tool.IsLiquifyTool() && tool.kind != TToolState::kSelect &&
        tool.kind != TToolState::kMove)
        Host().AddColorHistory();
    // tabletEvent may have left -1.0 as the fourth sample value during the right-button stroke. It
    // goes back to 1.0 with position and pressure kept, and the cursor is updated again from the
    // new state.
    if (source == kSourceRightButton) {
        CTabletState& tablet = m_core->GetTabletState();
        tablet.SetSample(tablet.GetX(), tablet.GetY(), tablet.GetPressure(), 1.0);
        UpdateCursor();
    }
    const CViewOptions& options = m_core->GetViewOptions();
    if (options.debugShowStroke || options.debugShowFragment)
        onUpdate();
    m_backup->MarkActivity();
}

void WidgetCanvas::updateStatus() { AppContext().updateStatusText(); }

// ---- Mouse ----

bool WidgetCanvas::isMouseAccepted() const
{
    // Mouse events are refused only with threaded input, where tabletEvent can feed the pointer
    // operations itself through TabletStep. The mouse events Qt makes from the same pen would
    // otherwise enter a running stroke a second time.
    if (!m_controller || !IsThreadedInput(*m_core))
        return true;
    const CViewOptions& options = m_core->GetViewOptions();
    if (options.AllowsPointerPressure() && m_controller->GetToolController()->IsPenInProximity() &&
        m_controller->IsStroking())
        return false;
    return !(options.AllowsNativeTablet() && Host().PointerPenPressure());
}

double WidgetCanvas::mousePressure(bool release) const
{
    // Full pressure unless pointer pressure is allowed and a pen is near. With a pen, a release
    // gives 0.0 and other events take the pressure of the stored tablet sample, which tabletEvent
    // sets to 0.0 on a pen press.
    if (!m_controller || !m_core->GetViewOptions().AllowsPointerPressure() ||
        !m_controller->GetToolController()->IsPenInProximity())
        return 1.0;
    return release ? 0.0 : m_core->GetTabletState().GetPressure();
}

void WidgetCanvas::mousePressEvent(QMouseEvent* event)
{
    if (IsFromSystem(event))
        return;
    if (Host().PointerInputActive()) {
        Host().AddDebugLogLines({QStringLiteral("mousePress Canceled")});
        return;
    }
    // The serial, the space key and the canvas position are noted before the acceptance test, so
    // they are up to date even when the press itself is refused. The release handler and pointerUp
    // read them.
    m_undoSerialAtPress = UndoSerial(m_record);
    m_spaceAtPress = IsKeyDown(kKeySpace);
    if (m_controller)
        m_pressCanvas = m_controller->GetView()->WindowToCanvas(TPointD(event->localPos().x(), event->localPos().y()));
    if (!isMouseAccepted())
        return;
    QElapsedTimer timer;
    timer.start();
    const int source = MouseSource(event->button());
    m_mouseSource = source;
    // The id is -1 here and also in TabletStep, so mouse and pen act as the same pointer; the
    // source tells the right button apart.
    pointerDown(event->localPos().x(), event->localPos().y(), mousePressure(false), -1, source);
    Host().SetInputTiming(0, QStringLiteral("mousePress"), timer.elapsed());
    Host().AddDebugLogLines({QStringLiteral("mousePressEvent")});
}

void WidgetCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (IsFromSystem(event) || Host().PointerInputActive())
        return;
    if (isMouseAccepted()) {
        QElapsedTimer timer;
        timer.start();
        pointerMove(event->localPos().x(), event->localPos().y(), mousePressure(false), -1, kSourceMouse);
        Host().SetInputTiming(1, QStringLiteral("mouseMove"), timer.elapsed());
    }
    // The debug readout below also runs for moves that were refused above.
    if (!m_controller || !m_core->GetViewOptions().debugShowStroke)
        return;
    const TPointD at = m_controller->GetView()->WindowToCanvas(TPointD(event->localPos().x(), event->localPos().y()));
    const CStrokeList& stroke = m_controller->GetView()->GetLastStroke();
    const int index = stroke.NearestPoint(at.x, at.y);
    // Catches an empty stroke too, as its count is 0 and no index passes. PointAt(0) further down
    // relies on this test.
    if (index < 0 || index >= stroke.Count())
        return;
    const TStrokePoint& p = stroke.PointAt(index);
    const auto g = [](double v) { return QString::number(v, 'g', 6); };
    // Values are shown with six significant digits, and the time counts from the first point of
    // the stroke: a point at 1500 in a stroke that began at 1200 shows 300.
    Host().SetMainWindowTitle(QStringLiteral("[") + QString::number(index) + QStringLiteral("] p:") + g(p.pressure) +
                              QStringLiteral("  speed:") + g(p.speed) + QStringLiteral("  altitude:") + g(p.altitude) +
                              QStringLiteral("  azimuth:") + g(p.azimuth) + QStringLiteral("  time:") +
                              QString::number(int64_t(p.time - stroke.PointAt(0).time)));
}

void WidgetCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (IsFromSystem(event))
        return;
    if (Host().PointerInputActive()) {
        Host().AddDebugLogLines({QStringLiteral("mouseRelease Canceled")});
        return;
    }
    const int source = MouseSource(event->button());
    // Releases of buttons other than the left one pass even when the mouse is refused. Without
    // this a right-button stroke could miss its release and leave m_rightButtonStroke set, which
    // blocks later presses.
    if (isMouseAccepted() || event->button() != Qt::LeftButton) {
        QElapsedTimer timer;
        timer.start();
        pointerUp(event->localPos().x(), event->localPos().y(), mousePressure(true), -1, source);
        Host().SetInputTiming(2, QStringLiteral("mouseRelease"), timer.elapsed());
        Host().AddDebugLogLines({QStringLiteral("mouseReleaseEvent")});
    }
    if (source == m_mouseSource)
        m_mouseSource = 0;
    if (!m_controller)
        return;
    WriteReleaseReports();
    // A text layer is made on release, after pointerUp has run. Both the press and the release
    // must lie where new text may go, so a drag that starts or ends on existing text makes none,
    // nor does a press with space held.
    if (event->button() == Qt::LeftButton && m_core->GetToolState().IsTextTool() &&
        !m_controller->IsTransformActive() && !m_spaceAtPress) {
        CCanvasView* view = m_controller->GetView();
        const TPointD release = view->WindowToCanvas(TPointD(event->localPos().x(), event->localPos().y()));
        CToolController* tools = m_controller->GetToolController();
        if (tools->IsNewTextPlace(m_pressCanvas.x, m_pressCanvas.y) && tools->IsNewTextPlace(release.x, release.y))
            NewText(release);
    }
}

void WidgetCanvas::NewText(const TPointD& at)
{
    CDocument* doc = m_controller->GetDocument();
    DialogText dialog;
    dialog.prepareNewText(Host().TextAntiAliasing());
    // Read before the new layer is added: a cancel makes this layer current again, and the undo
    // step stores it beside the new index.
    const int noted = doc->GetCurrentLayerIndex();
    int index = -1;
    CLayer* layer = doc->AddTextLayer(index, false);
    if (!layer)
        return;
    // Floor keeps positions left of or above the origin on the right pixel: -0.5 becomes -1, where
    // a plain cast would give 0.
    layer->GetText().SetTextOffset(int(std::floor(at.x)), int(std::floor(at.y)));
    layer->SetColor(m_core->GetPaintContext().ForeColor());
    // The layer already exists in the document while the dialog is open, so the text can be
    // previewed in place.
    dialog.setPreviewLayer(this, layer);
    // Rejected, or accepted without text: the new layer goes, as no step recorded it.
    if (CanvasPrompts().exec(&dialog) != QDialog::Accepted || !dialog.hasText()) {
        doc->DeleteLayer(index);
        doc->SetCurrentLayer(noted);
    } else {
        m_record.holder->undo->PushLayerAdd(index, noted, "Layer (Add Text)");
        // The dialog's text object has to be fetched first, since the colour, the rendering and
        // the name are all taken from it. Its colour replaces the brush colour set before the
        // dialog opened.
        CTextObject& text = layer->GetText().text;
        dialog.getTextObject(text);
        layer->SetColor(text.colour);
        layer->RenderText();
        if (text.GetLineCount() > 0)
            layer->SetName(text.GetFirstLine());
        doc->SetModified();
        doc->TouchLayerAndParents(layer);
        m_controller->RefreshView();
    }
    // Runs after a cancel as well, since the layer was added and removed again in the meantime.
    Host().MangaUpdate(0xA20);
}

void WidgetCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_controller || IsFromSystem(event) || event->button() != Qt::LeftButton)
        return;
    CToolController* tools = m_controller->GetToolController();
    // The text tool opens the text under the pointer (the press that came before holds its place).
    if (m_core->GetToolState().IsTextTool() && !tools->TextPickRefused()) {
        // Vector text is tried before text layers. The text tool returns even when neither is hit,
        // so its double click does not become a press.
        int layer = -1, object = -1;
        if (tools->HitVectorText(layer, object, true))
            Host().OpenTextObject(layer, object);
        else if (tools->HitTextLayer(layer))
            Host().OpenLayerProperties(layer);
        return;
    }
    // Outside the normal mode the double click action is skipped, but the press is still sent. Qt
    // delivers the second press of a double click as this event, so without it the following
    // release would have no press. It goes straight to the controller, not through m_input.
    int flags = tools->GetMode() != CToolController::kModeNormal ? 0 : m_controller->OnDoubleClick();
    flags |= m_controller->OnPointerPress(event->localPos().x(), event->localPos().y(), 1.0, -1, kSourceMouse);
    Host().MangaUpdate(flags);
    Host().AddDebugLogLines({QStringLiteral("DoubleClickEvent")});
}

// ---- Tablet ----

void WidgetCanvas::tabletEvent(QTabletEvent* event)
{
    // Always left to Qt, which then delivers the mouse event it makes from it.
    event->ignore();
    if (!m_controller || !m_core->GetViewOptions().AllowsPointerPressure())
        return;
    CPaintContext& paint = m_core->GetPaintContext();
    const int brushCoord = Host().BrushCoord();
    // A non-zero value also stops this handler before tabletSample. The tablet state is still
    // stored by then, so mousePressure can read it for the mouse events.
    paint.brushCoordFromMouse = brushCoord != 0;
    Host().PenTail(event->pointerType() == QTabletEvent::Eraser);
    const QEvent::Type type = event->type();
    // Only moves carry the pen's pressure; press and release count as 0.0. A stroke therefore
    // starts at the first move with pressure: press 0, move 0.3, move 0.5, release 0 become hover,
    // down, move, up in TabletStep.
    const double pressure = type == QEvent::TabletMove ? event->pressure() : 0.0;
    double altitude = 1.0, azimuth = 0.0;
    TiltToAltitudeAzimuth(event->xTilt(), event->yTilt(), altitude, azimuth);
    const double fourth = m_rightButtonStroke ? -1.0 : altitude;
    CTabletState& tablet = m_core->GetTabletState();
    tablet.SetSample(event->posF().x(), event->posF().y(), pressure, fourth);
    tablet.SetAzimuth(azimuth);
    // The pen-contact flag of the pointer tool's long press.
    if (type == QEvent::TabletPress || type == QEvent::TabletRelease)
        m_controller->GetToolController()->GetPointerTool().SetPenContact(type == QEvent::TabletPress);
    if ((type != QEvent::TabletMove && type != QEvent::TabletPress && type != QEvent::TabletRelease) ||
        brushCoord != 0)
        return;
    TStrokePoint point;
    point.x = event->posF().x();
    point.y = event->posF().y();
    point.pressure = pressure;
    point.altitude = fourth;
    point.azimuth = azimuth;
    point.time = uint64_t(GetElapsedMs());
    tabletSample(point);
    Host().SetDebugInfo(6, QStringLiteral("tabletEvent: [") + QString::number(++m_tabletLogCount) +
                               QStringLiteral("] ") + QString::number(point.x, 'g', 6) + QStringLiteral(", ") +
                               QString::number(point.y, 'g', 6) + QStringLiteral(", ") +
                               QString::number(pressure, 'g', 6));
}

void WidgetCanvas::tabletSample(TStrokePoint& point)
{
    if (!m_controller)
        return;
    // A sample with pressure while the pen is up may begin a stroke, so the queueing permission is
    // refreshed before it is tested below.
    if (!m_penDown && point.pressure > 0.0) {
        m_input.RefreshQueueingAllowed();
        SyncBrushTimer();
    }
    if (!m_input.IsQueueingAllowed())
        return;
    // With threaded input the sample is turned into pointer operations; otherwise the tool
    // controller works out press, move and release itself.
    if (IsThreadedInput(*m_core)) {
        TabletStep(point.x, point.y, point.pressure);
        return;
    }
    bool penUp = false;
    AfterInput(m_controller->GetToolController()->OnTabletSample(point, penUp));
}

void WidgetCanvas::TabletStep(double x, double y, double pressure)
{
    // Only the value handed on is replaced by 1.0 when pressure is off. The raw pressure still
    // decides contact, since otherwise the pen could never lift.
    const double p = m_core->GetPaintContext().usePressure ? pressure : 1.0;
    if (!m_penDown) {
        if (pressure > 0.0) {
            pointerDown(x, y, 0.0, -1, kSourceMouse);
            // Set even if pointerDown returned early, for example on an overlay button, so the
            // zero sample that follows is still handled as a release.
            m_penDown = true;
        } else {
            pointerMove(x, y, p, -1, kSourceMouse);
        }
    } else if (pressure == 0.0) {
        pointerUp(x, y, p, -1, kSourceMouse);
        m_penDown = false;
    } else {
        pointerMove(x, y, p, -1, kSourceMouse);
    }
}

// ---- Wheel ----

void WidgetCanvas::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // The event is accepted first, so a wheel turn that is dropped here does not go on to the
    // parent widget. Turns during busy input are lost, not queued.
    if (!m_controller || Host().WheelForbidden() || m_input.IsBusy())
        return;
    if (event->angleDelta().isNull() && event->pixelDelta().isNull())
        return;
    const int delta = event->angleDelta().y();
    // wheelSwitch reverses the direction: a notch of 120 is passed as -120.
    const int flags = m_controller->OnWheel(m_core->GetViewOptions().wheelSwitch ? -delta : delta);
    updateScrollRanges();
    m_controller->RepaintDirty(m_repaint);
    update();
    Host().MangaUpdate(flags);
    updateTitle();
    updateStatus();
}
