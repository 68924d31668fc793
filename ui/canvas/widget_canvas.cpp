#include "ui/canvas/widget_canvas.h"

#include "canvas/base/app_context_text.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <algorithm>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/color_profile_setup.h"
#include "canvas/base/document_holder.h"
#include "core/util/display_scale.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/perf_reports.h"
#include "canvas/base/tablet_state.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/cursor_id.h"
#include "canvas/stroke_report.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/base/color_manager.h"
#include "app/pen_input.h"
#include "ui/canvas/canvas_cursor.h"

namespace {

Q_LOGGING_CATEGORY(lcCanvasInput, "inkthistle.canvas.input", QtWarningMsg)

int MouseSource(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return kSourceMouse;
    case Qt::RightButton:
        return kSourceRightButton;
    default:
        return 0;
    }
}

// Mouse events Qt made up from tablet or touch input: those already went their own way.
bool IsSynthesized(const QMouseEvent* event) { return event->source() != Qt::MouseEventNotSynthesized; }

// A new canvas's auto-save id: the host's; without one, the time in seconds, above every id given here
// before (user-interface thread only).
int64_t WidgetCanvasNewAutoSaveId(const TMainWindowHost& host)
{
    static int64_t s_lastId = 0;
    int64_t id = host.NewAutoSaveId();
    if (id <= 0)
        id = std::max<int64_t>(QDateTime::currentSecsSinceEpoch(), s_lastId < INT64_MAX ? s_lastId + 1 : s_lastId);
    s_lastId = std::max(s_lastId, id);
    return id;
}

}  // namespace

// One Qt scroll bar as the view's scroll-bar interface.
class WidgetCanvas::CBar : public CScrollBar {
public:
    explicit CBar(QScrollBar* bar) : m_bar(bar) {}
    int GetMaximum() const override { return m_bar->maximum(); }
    int GetValue() const override { return m_bar->value(); }
    void SetRange(int minimum, int maximum) override { m_bar->setRange(minimum, maximum); }
    void SetPageStep(int step) override { m_bar->setPageStep(step); }
    void SetValue(int value) override { m_bar->setValue(value); }

private:
    QScrollBar* m_bar;
};

WidgetCanvas::WidgetCanvas(CAppCore* core, const TMainWindowHost* host, QWidget* parent)
    : QWidget(parent), m_core(core), m_host(host)
{
    if (m_core)
        m_controller = CCanvasController::Create(m_core);
    Init();
    if (m_controller)
        m_record.holder->autoSaveId = WidgetCanvasNewAutoSaveId(Host());
}

WidgetCanvas::WidgetCanvas(CAppCore* core, TDocumentHolder* holder, const TMainWindowHost* host, QWidget* parent)
    : QWidget(parent), m_core(core), m_host(host)
{
    if (m_core && holder)
        m_controller = CCanvasController::Create(m_core, holder);
    Init();
}

void WidgetCanvas::Init()
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_scrollH = new QScrollBar(Qt::Horizontal, this);
    m_scrollV = new QScrollBar(Qt::Vertical, this);
    m_brushTimer.setInterval(kBrushTimerMs);
    connect(&m_brushTimer, &QTimer::timeout, this, [this] { timerBrush(); });
    hookCanvasWindow(this);

    if (!m_controller)
        return;
    m_input.SetController(m_controller.get());
    m_record.holder = m_controller->GetHolder();
    if (CDocument* doc = m_controller->GetDocument())
        if (CColorManager* cm = doc->GetColorManager())
            ApplyMonitorProfile(*cm);
    FillRecord();
    m_controller->GetToolController()->SetTabletState(&m_core->GetTabletState());
    // The pointer tool draws with the primary button.
    m_controller->GetToolController()->GetMoveTool().SetMode(1);

    m_barH = std::make_unique<CBar>(m_scrollH);
    m_barV = std::make_unique<CBar>(m_scrollV);
    m_controller->GetView()->SetScrollBars(m_barH.get(), m_barV.get());
    const auto barMoved = [this](int) {
        if (m_syncingBars || !m_controller)
            return;
        m_controller->GetView()->ScrollBarsToPan();
        m_controller->UpdateView();
        update();
    };
    connect(m_scrollH, &QScrollBar::valueChanged, this, barMoved);
    connect(m_scrollV, &QScrollBar::valueChanged, this, barMoved);
    SyncBrushTimer();
}

void WidgetCanvas::FillRecord()
{
    m_record.controller = m_controller.get();
    m_record.inputBusy = [this] { return m_input.IsBusy(); };
    m_record.resetHeldKeys = [this] { m_controller->GetToolController()->GetKeyHistory().clear(); };
    m_record.statusParts = [this](TStatusTextParts& parts) {
        const CDocument* doc = m_controller->GetDocument();
        if (!doc || m_controller->IsStroking())
            return false;
        parts.width = doc->GetWidth();
        parts.height = doc->GetHeight();
        parts.dpi = doc->GetDpi();
        const CViewTransform& view = m_controller->GetView()->GetTransform();
        parts.zoom = view.GetZoom();
        parts.mirrored = view.IsMirroredX();
        const CToolController* tools = m_controller->GetToolController();
        parts.toolText1 = tools->GetStatusText(0);
        parts.toolText2 = tools->GetStatusText(1);
        return true;
    };
    m_record.updateTitle = [this] { updateTitle(); };
    m_record.windowTitle = [this] { return windowTitle(); };
    m_record.setWindowTitle = [this](const QString& title) { setWindowTitle(title); };
    m_record.applyTransform = [this] { applyTransform(); };
    m_record.endTransform = [this] { endTransform(); };
    m_record.layoutCanvas = [this] { layoutCanvas(); };
}


WidgetCanvas::~WidgetCanvas()
{
    m_brushTimer.stop();
    m_input.Close();
    if (m_controller)
        m_controller->GetView()->SetScrollBars(nullptr, nullptr);
}

const TMainWindowHost& WidgetCanvas::Host() const { return m_host ? *m_host : MainWindowHost(); }

void WidgetCanvas::SyncBrushTimer()
{
    const bool run = (m_core && IsThreadedInput(*m_core)) || m_resizePending;
    if (run && !m_brushTimer.isActive())
        m_brushTimer.start();
    else if (!run && m_brushTimer.isActive())
        m_brushTimer.stop();
}

void WidgetCanvas::AfterInput(int flags)
{
    if (!m_controller || m_input.IsBusy())
        return;
    ApplyPendingResize();
    m_controller->RepaintDirty(m_repaint);
    Host().MangaUpdate(flags);
}

void WidgetCanvas::pointerDown(double x, double y, double pressure, int id, int source)
{
    if (!m_controller)
        return;
    SyncBrushTimer();
    AfterInput(m_input.PostPress(x, y, pressure, id, source));
    UpdateCursor();
}

void WidgetCanvas::pointerMove(double x, double y, double pressure, int id, int source)
{
    if (!m_controller)
        return;
    AfterInput(m_input.PostMove(x, y, pressure, id, source));
    UpdateCursor();
}

void WidgetCanvas::pointerUp(double x, double y, double pressure, int id, int source)
{
    if (!m_controller)
        return;
    AfterInput(m_input.PostRelease(x, y, pressure, id, source));
    UpdateCursor();
}

void WidgetCanvas::timerBrush()
{
    if (!m_controller)
        return;
    if (m_input.TakeDrained()) {
        qCDebug(lcCanvasInput) << "ACT Timer Done";
        m_controller->RepaintDirty(m_repaint);
        update();
        Host().MangaUpdate(m_input.GetResultFlags());
    } else if (m_input.IsStrokeActive()) {
        m_controller->RepaintDirty(m_repaint);
        qCDebug(lcCanvasInput).noquote() << QStringLiteral("ACT Timer -> ") + QString::number(m_input.GetReadIndex()) +
                                                QStringLiteral("/") + QString::number(m_input.GetQueueLength());
    }
    ApplyPendingResize();
    SyncBrushTimer();
}

void WidgetCanvas::UpdateCursor()
{
    if (!m_controller)
        return;
    CDocument* doc = m_controller->GetDocument();
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    CToolController& tools = *m_controller->GetToolController();
    TCursorInputs in = tools.MakeCursorInputs();
    in.tool = m_core->GetToolState();
    in.hasLayer = layer != nullptr;
    if (layer) {
        in.layerKind = layer->GetKind();
        in.layerHasMask = layer->HasMask();
        in.maskIsEditTarget = layer->IsEditingMask();
    }
    in.brushKind = m_core->GetPaintContext().CurrentBrush().kind;
    in.keyMode = tools.GetKeyMode();
    in.tabletEraser = m_core->GetTabletState().IsPenSeen() && m_core->GetTabletState().GetAltitude() < 0.0;
    in.busy = m_input.IsBusy();
    in.pointerButton = m_controller->IsToolPointerDown() ? (m_mouseSource == kSourceRightButton ? 2 : 1) : 0;
    const bool doubleSize = GetDisplayScale() >= 2.0;
    setCursor(CanvasCursorForId(GetCursorId(in), 0, m_core->GetViewOptions().rightHanded, doubleSize));
}

void WidgetCanvas::WriteReleaseReports()
{
    WriteReleaseProfileReports(m_core->GetToolState(), IsKeyDown(kKeySpace),
                               [this] { return BuildStrokeProfileReport(*m_controller); }, Host());
}

bool WidgetCanvas::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        if (m_controller)
            AfterInput(PostTouchEvent(m_input, *static_cast<QTouchEvent*>(event)));
        event->accept();
        return true;
    case QEvent::TouchCancel:
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

void WidgetCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!m_controller) {
        painter.fillRect(event->rect(), Qt::darkGray);
        return;
    }
    painter.fillRect(event->rect(), QColor::fromRgb(m_core->GetViewOptions().surroundColor));
    m_controller->PaintViewRect(painter, event->rect());
    m_controller->PaintOverlayLists(painter);
}

void WidgetCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutScrollBars();
    if (!m_controller)
        return;
    m_resizePending = true;
    ApplyPendingResize();
    // Still pending: the input thread is drawing; the brush timer applies it once the thread is free.
    SyncBrushTimer();
}

void WidgetCanvas::ApplyPendingResize()
{
    if (!m_resizePending || !m_controller || m_input.IsBusy())
        return;
    m_resizePending = false;
    m_controller->ResizeViewport(width() - m_scrollV->width(), height() - m_scrollH->height());
    m_syncingBars = true;
    m_controller->GetView()->UpdateScrollBars();
    m_syncingBars = false;
    update();
}

void WidgetCanvas::LayoutScrollBars()
{
    const int thickness = m_scrollV->sizeHint().width();
    const int w = std::max(0, width() - thickness);
    const int h = std::max(0, height() - thickness);
    m_scrollH->setGeometry(0, h, w, thickness);
    m_scrollV->setGeometry(w, 0, thickness, h);
}

void WidgetCanvas::mousePressEvent(QMouseEvent* event)
{
    const int source = MouseSource(event->button());
    if (IsSynthesized(event) || source == 0 || m_mouseSource != 0)
        return;
    m_mouseSource = source;
    pointerDown(event->localPos().x(), event->localPos().y(), 1.0, -1, source);
}

void WidgetCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (IsSynthesized(event))
        return;
    pointerMove(event->localPos().x(), event->localPos().y(), 1.0, -1, m_mouseSource ? m_mouseSource : kSourceMouse);
}

void WidgetCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const int source = MouseSource(event->button());
    if (IsSynthesized(event) || source == 0 || source != m_mouseSource)
        return;
    m_mouseSource = 0;
    pointerUp(event->localPos().x(), event->localPos().y(), 1.0, -1, source);
    if (m_controller)
        WriteReleaseReports();
}

void WidgetCanvas::tabletEvent(QTabletEvent* event)
{
    if (!m_controller || !m_core->GetViewOptions().AllowsPointerPressure()) {
        event->ignore();  // Qt then delivers the pen as a mouse
        return;
    }
    event->accept();
    Host().PenTail(event->pointerType() == QTabletEvent::Eraser);
    CTabletState& tablet = m_core->GetTabletState();
    double altitude = 1.0, azimuth = 0.0;
    TiltToAltitudeAzimuth(event->xTilt(), event->yTilt(), altitude, azimuth);
    if (event->pointerType() == QTabletEvent::Eraser)
        altitude = -1.0;
    const bool moving = event->type() == QEvent::TabletMove;
    tablet.SetSample(event->posF().x(), event->posF().y(), moving ? event->pressure() : 0.0, altitude);
    tablet.SetAzimuth(azimuth);
    if (event->type() == QEvent::TabletPress) {
        m_input.RefreshQueueingAllowed();
        SyncBrushTimer();
    }
    // The pen-contact flag of the pointer tool's long press.
    if (event->type() == QEvent::TabletPress || event->type() == QEvent::TabletRelease)
        if (CToolController* tools = m_controller->GetToolController())
            tools->GetPointerTool().SetPenContact(event->type() == QEvent::TabletPress);
    AfterInput(PostTabletEvent(m_input, *event, nullptr));
    if (event->type() == QEvent::TabletRelease)
        WriteReleaseReports();
    UpdateCursor();
}

void WidgetCanvas::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!m_controller || m_input.IsBusy())
        return;
    const int flags = m_controller->OnWheel(event->angleDelta().y());
    m_syncingBars = true;
    m_controller->GetView()->UpdateScrollBars();
    m_syncingBars = false;
    m_controller->RepaintDirty(m_repaint);
    update();
    Host().MangaUpdate(flags);
}

void WidgetCanvas::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    if (m_controller)
        m_controller->GetView()->SetPointerInside(true);
}

void WidgetCanvas::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_controller)
        m_controller->GetView()->SetPointerInside(false);
}

CDocument* DocumentOf(const WidgetCanvas* canvas)
{
    return canvas && canvas->GetController() ? canvas->GetController()->GetDocument() : nullptr;
}
