/*
 * Connects a Qt widget to a canvas controller: it sets up the view, scroll bars, timers and
 * callback record, then passes input on and shows the results. Touch events go to m_input, and
 * AfterInput repaints at once unless the input is still busy; in threaded mode timerBrush picks
 * the results up later. While m_input is busy the document belongs to the input thread, so the
 * cursor, hold timer and resize code hold back. A widget without a core has no controller, which
 * is why so many methods test for it first.
 */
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
#include "canvas/base/app_context.h"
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
#include "fileio/document_backup.h"
#include "app/interface_helpers.h"
#include "app/pen_input.h"
#include "document/undo/undo_manager.h"
#include "ui/canvas/canvas_cursor.h"

namespace {

// The threshold is warning level, so the debug lines stay silent until a logging rule enables
// them.
Q_LOGGING_CATEGORY(lcCanvasInput, "inkthistle.canvas.input", QtWarningMsg)

// A new canvas's auto-save id: the host's; without one, the time in seconds, above every id given here
// before (user-interface thread only).
int64_t WidgetCanvasNewAutoSaveId(const TMainWindowHost& host)
{
    static int64_t s_lastId = 0;
    int64_t id = host.NewAutoSaveId();
    // Two canvases made in the same second still differ: if the last id was 1700000000 and the
    // clock still says so, the next is 1700000001. The INT64_MAX test keeps the increment from
    // overflowing.
    if (id <= 0)
        id = std::max<int64_t>(QDateTime::currentSecsSinceEpoch(), s_lastId < INT64_MAX ? s_lastId + 1 : s_lastId);
    // Host ids raise the mark too, so a later clock-based id cannot fall on or below one of them.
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
    // Qt emits valueChanged from inside this call when the value changes. Init connects that
    // signal to onScrollBar, so a view that moves its own bar can be called back before this
    // returns.
    void SetValue(int value) override { m_bar->setValue(value); }

private:
    // Not owned. The bar is a child of the widget and is deleted by the QWidget base, after the
    // members that hold these adapters are gone.
    QScrollBar* m_bar;
};

// Opens a canvas on a holder of the controller's own making. The icons are loaded before Init
// because AddShareButtons copies them, and the auto-save id comes after it because Init fills in
// m_record.holder.
WidgetCanvas::WidgetCanvas(CAppCore* core, const TMainWindowHost* host, QWidget* parent)
    : QWidget(parent), m_core(core), m_host(host)
{
    LoadShareIcons();
    if (m_core)
        m_controller = CCanvasController::Create(m_core);
    Init();
    if (m_controller)
        m_record.holder->autoSaveId = WidgetCanvasNewAutoSaveId(Host());
}

// Opens a further canvas on an existing holder. The holder keeps the auto-save id it has, as a new
// one would part the document from its saved backup. A null holder leaves the widget without a
// controller.
WidgetCanvas::WidgetCanvas(CAppCore* core, TDocumentHolder* holder, const TMainWindowHost* host, QWidget* parent)
    : QWidget(parent), m_core(core), m_host(host)
{
    LoadShareIcons();
    if (m_core && holder)
        m_controller = CCanvasController::Create(m_core, holder);
    Init();
}

void WidgetCanvas::LoadShareIcons()
{
    // The 1 x 1 images remain if a resource cannot be loaded, so the layout still has a size to
    // work with.
    m_shareIcon.Resize(1, 1);
    m_pixivIcon.Resize(1, 1);
    const auto load = [](const QString& path, koru::CImage32& icon) {
        koru::CImage32 picture;
        if (!loadImage32(path, picture))
            return;
        picture.Unpremultiply();
        ScaleImageForDpi(&picture);
        // Assigned only after all steps are done; a failed load returns earlier and leaves the
        // icon as it was.
        icon = std::move(picture);
    };
    load(QStringLiteral(":/images/inkthistle32.png"), m_shareIcon);
    load(QStringLiteral(":/images/pixiv32.png"), m_pixivIcon);
}

// Shared by both constructors. The part up to the early return runs without a controller too, so
// the scroll bars and timers exist in either case; the rest wires the controller to them.
void WidgetCanvas::Init()
{
    m_backup = std::make_unique<CDocumentBackup>();
    // Without this attribute Qt delivers no touch events to event().
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Qt no longer clears the background before painting, so the paint code has to cover the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive without a pressed button, since the cursor and brush outline follow the
    // hovering pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (m_controller) {
        AddShareButtons();
        // A transform the move tool starts commits with the free bar's filter.
        m_controller->GetToolController()->SetTransformInterpolation(AppContext().freeTransformFilter());
    }
    makeShareActions();
    m_scrollH = new QScrollBar(Qt::Horizontal, this);
    m_scrollV = new QScrollBar(Qt::Vertical, this);
    // Clicking a bar must not take the keyboard focus away from the canvas.
    m_scrollH->setFocusPolicy(Qt::NoFocus);
    m_scrollV->setFocusPolicy(Qt::NoFocus);
    // The pen-service window property has no counterpart here.
    m_holdTimerId = startTimer(kHoldTimerMs, Qt::CoarseTimer);
    m_brushTimer.setInterval(kBrushTimerMs);
    m_brushTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_brushTimer, &QTimer::timeout, this, [this] { timerBrush(); });
    hookCanvasWindow(this);

    if (!m_controller)
        return;
    m_input.SetController(m_controller.get());
    // Has to precede markSaved below, which reads the undo serial through this holder.
    m_record.holder = m_controller->GetHolder();
    m_record.backup = m_backup.get();
    if (CDocument* doc = m_controller->GetDocument())
        if (CColorManager* cm = doc->GetColorManager())
            ApplyMonitorProfile(*cm);
    FillRecord();
    m_controller->GetToolController()->SetTabletState(&m_core->GetTabletState());
    // The pointer tool draws with the primary button.
    m_controller->GetToolController()->GetMoveTool().SetMode(1);

    m_barH = std::make_unique<CBar>(m_scrollH);
    m_barV = std::make_unique<CBar>(m_scrollV);
    // The view gets its bars before the signals are connected, so value changes made during this
    // call do not reach onScrollBar.
    m_controller->GetView()->SetScrollBars(m_barH.get(), m_barV.get());
    connect(m_scrollH, &QScrollBar::valueChanged, this, &WidgetCanvas::onScrollBar);
    connect(m_scrollV, &QScrollBar::valueChanged, this, &WidgetCanvas::onScrollBar);
    // A canvas starts as saved: the present undo serial becomes the baseline for
    // hasUnsavedChanges.
    markSaved();
    SyncBrushTimer();
}

void WidgetCanvas::AddShareButtons()
{
    // PlaceShareButtons finds the two by position, share at 0 and pixiv at 1, so they must be the
    // first buttons added and keep this order.
    std::vector<TOverlayButton>& buttons = m_controller->GetView()->GetOverlayButtons();
    TOverlayButton share;
    share.picture = m_shareIcon;
    share.callback = [this] { showShareMenu(); };
    buttons.push_back(std::move(share));
    TOverlayButton pixiv;
    pixiv.picture = m_pixivIcon;
    pixiv.callback = [this] { showPixivMenu(); };
    buttons.push_back(std::move(pixiv));
}

void WidgetCanvas::PlaceShareButtons(int width)
{
    std::vector<TOverlayButton>& buttons = m_controller->GetView()->GetOverlayButtons();
    if (buttons.size() < 2)
        return;
    const int t = ScaleByDpiCeil(20);
    // The gap of t plus 8 leaves room at the right edge. With a width of 1000, a 32-pixel icon and
    // t at 20, x is 940.
    const int x = width - m_shareIcon.Width() - t - 8;
    TOverlayButton& share = buttons[0];
    TOverlayButton& pixiv = buttons[1];
    share.visible = !Host().HideShareButton(0);
    share.rect = TRect(x, 8, m_shareIcon.Width(), m_shareIcon.Height());
    pixiv.visible = !Host().HideShareButton(1);
    // The second button moves up when the first is hidden: with a 32-pixel share icon its top is
    // at 48, otherwise at 8.
    pixiv.rect = TRect(x, share.visible ? 8 + m_shareIcon.Height() + 8 : 8, m_pixivIcon.Width(), m_pixivIcon.Height());
}


QString WidgetCanvas::autoSaveId() const
{
    return m_record.holder ? QString::number(m_record.holder->autoSaveId) : QString();
}

TCompositeOptions WidgetCanvas::compositeOption() const
{
    // Apart from the active-only view the options keep their defaults, also when there is no
    // document.
    TCompositeOptions options;
    if (const CDocument* doc = DocumentOf(this))
        options.showActiveOnly = doc->IsShowActiveOnly();
    return options;
}

void WidgetCanvas::markSaved()
{
    settingsChanged = false;
    m_record.unsaved = false;
    // Without an undo manager the old serial stays, and hasUnsavedChanges then relies on the two
    // flags alone.
    if (m_record.holder && m_record.holder->undo)
        m_savedSerial = m_record.holder->undo->GetSerial();
}

bool WidgetCanvas::hasUnsavedChanges() const
{
    const CDocument* doc = DocumentOf(this);
    if (!doc)
        return false;
    // These flags cover changes that need not move the undo serial, so they are tested ahead of
    // it.
    if (m_record.unsaved || settingsChanged)
        return true;
    const uint64_t serial = m_record.holder->undo ? m_record.holder->undo->GetSerial() : m_savedSerial;
    // Both conditions are needed. After a save at serial 12, a modified document at serial 13 is
    // unsaved; if the serial reads 12 again, it counts as saved although IsModified still says
    // otherwise.
    return doc->IsModified() && serial != m_savedSerial;
}

void WidgetCanvas::FillRecord()
{
    // The callbacks capture this, so neither the record nor a copy of it may be called once the
    // widget is destroyed.
    m_record.controller = m_controller.get();
    m_record.inputBusy = [this] { return m_input.IsBusy(); };
    m_record.resetHeldKeys = [this] { forgetHeldKeys(); };
    m_record.releaseKeysNotDown = [this](bool (*down)(int32_t)) { releaseKeysNotDown(down); };
    m_record.pressModifiersDown = [this](bool (*down)(int32_t)) { pressModifiersDown(down); };
    m_record.statusParts = [this](TStatusTextParts& parts) {
        const CDocument* doc = m_controller->GetDocument();
        // The document is not read during a stroke. False leaves parts untouched, so the caller
        // must not show them.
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
    // Timers stop and the input closes before anything else is taken apart, so no tick or queued
    // input meets a half-destroyed canvas.
    m_brushTimer.stop();
    if (m_holdTimerId)
        killTimer(m_holdTimerId);
    m_input.Close();
    // The last window of a document that the user closed: its auto-save goes with it (a window torn down
    // without a close keeps it for the recovery).
    if (m_controller && m_closeAccepted && m_core->GetHolderUseCount(m_record.holder) == 1)
        Host().DiscardAutoSave(m_record.holder->autoSaveId);
    if (m_controller)
        m_controller->GetView()->SetScrollBars(nullptr, nullptr);
}

// The host is held by pointer, so one given to the constructor has to outlive the widget; the
// destructor still uses it.
const TMainWindowHost& WidgetCanvas::Host() const { return m_host ? *m_host : MainWindowHost(); }

void WidgetCanvas::SyncBrushTimer()
{
    // Two reasons keep the timer going: threaded input, whose results must be collected, and a
    // resize that waits for the input to finish.
    const bool run = (m_core && IsThreadedInput(*m_core)) || m_resizePending;
    // Started only when idle, because QTimer::start on a running timer begins the interval again,
    // and frequent calls would keep putting off the tick.
    if (run && !m_brushTimer.isActive())
        m_brushTimer.start();
    else if (!run && m_brushTimer.isActive())
        m_brushTimer.stop();
}

void WidgetCanvas::AfterInput(int flags)
{
    // Still busy means the input thread has work left; timerBrush then does the repaint and the
    // host update.
    if (!m_controller || m_input.IsBusy())
        return;
    // The layout comes first so that the repaint uses the new size.
    ApplyPendingResize();
    m_controller->RepaintDirty(m_repaint);
    Host().MangaUpdate(flags);
}

void WidgetCanvas::timerBrush()
{
    // Without threaded input the tick serves a waiting resize alone, and SyncBrushTimer stops the
    // timer once that is done.
    if (!m_controller || !IsThreadedInput(*m_core)) {
        ApplyPendingResize();
        SyncBrushTimer();
        return;
    }
    if (m_input.TakeDrained()) {
        // qCDebug skips its arguments while the category is off, so the counter advances only when
        // these lines are logged.
        qCDebug(lcCanvasInput).noquote() << QStringLiteral("[%1] ACT Timer Done").arg(++m_timerLogCount);
        qCDebug(lcCanvasInput).noquote() << QString();
        m_controller->RepaintDirty(m_repaint);
        // The end of the queue gets a full update, which also makes up for repaints that
        // enterEvent and leaveEvent skipped while the input was busy.
        update();
        Host().MangaUpdate(m_input.GetResultFlags());
    } else if (m_input.IsStrokeActive()) {
        // In mid-stroke just the dirty part is repainted; the result flags go to the host when the
        // queue has drained.
        m_controller->RepaintDirty(m_repaint);
        qCDebug(lcCanvasInput).noquote() << QStringLiteral("[%1] ACT Timer -> %2/%3")
                                                .arg(++m_timerLogCount)
                                                .arg(m_input.GetReadIndex())
                                                .arg(m_input.GetQueueLength());
    }
    ApplyPendingResize();
    SyncBrushTimer();
}

void WidgetCanvas::timerEvent(QTimerEvent* event)
{
    // Timer events of other ids belong to the base class.
    if (event->timerId() != m_holdTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    // A busy tick is dropped, not queued; the repeating timer brings the next one.
    if (!m_controller || m_input.IsBusy())
        return;
    bool longHold = false, repaint = false;
    const int flags = m_controller->OnTimer(longHold, repaint);
    if (longHold)
        Host().AddDebugLogLines({QStringLiteral("Long Hold")});
    if (flags)
        Host().MangaUpdate(flags);
    if (repaint)
        repaintDirty();
    // Runs on each tick that gets this far, whether or not OnTimer asked for a repaint.
    captureTimeLapse();
}

void WidgetCanvas::UpdateCursor()
{
    if (!m_controller)
        return;
    // Scales below 2 use the normal image: 1.5 gives the single size, 2.0 the "_x2" one.
    const bool doubleSize = GetDisplayScale() >= 2.0;
    // The input thread owns the document while it is busy: the busy cursor, nothing read.
    if (m_input.IsBusy()) {
        m_cursorId = kCursorBusy;
        setCursor(CanvasCursorForId(m_cursorId, 0, m_core->GetViewOptions().rightHanded, doubleSize));
        return;
    }
    CDocument* doc = m_controller->GetDocument();
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    CToolController& tools = *m_controller->GetToolController();
    // Starts from the tool controller's own inputs; the lines below add what the core, layer and
    // mouse know. Without a layer the layer fields keep their initial values.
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
    // The altitude counts only once a pen has been seen, and a value below zero selects the eraser
    // end.
    in.tabletEraser = m_core->GetTabletState().IsPenSeen() && m_core->GetTabletState().GetAltitude() < 0.0;
    // 0 stands for no button, 2 for the right button and 1 for any other pointer source.
    in.pointerButton = m_controller->IsToolPointerDown() ? (m_mouseSource == kSourceRightButton ? 2 : 1) : 0;
    m_cursorId = GetCursorId(in);
    setCursor(CanvasCursorForId(m_cursorId, 0, m_core->GetViewOptions().rightHanded, doubleSize));
}

void WidgetCanvas::WriteReleaseReports()
{
    // The stroke report is handed over as a function, so it is built only if the callee asks for
    // it. The core and controller must exist here.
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
        // TouchBegin has to be accepted, or Qt stops sending the updates and the end of that
        // touch. This holds without a controller as well.
        event->accept();
        return true;
    case QEvent::TouchCancel:
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

void WidgetCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCanvas();
}

void WidgetCanvas::ApplyPendingResize()
{
    // Called from AfterInput and timerBrush, the points where the input may just have become idle.
    if (m_resizePending && m_controller && !m_input.IsBusy())
        layoutCanvas();
}

void WidgetCanvas::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    m_mouseInside = true;
    // The outline waits for the pointer's first move here: the last place is from before it came in.
    m_pointerSeen = false;
    if (m_controller) {
        // The view learns of the pointer even while the input is busy; just the repaint is held
        // back.
        m_controller->GetView()->SetPointerInside(true);
        if (!m_input.IsBusy())
            update();
    }
    updatePointerInside();
}

void WidgetCanvas::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_mouseInside = false;
    // Cleared here as in enterEvent, so no outline is left at the place where the pointer went
    // out.
    m_pointerSeen = false;
    if (m_controller) {
        m_controller->GetView()->SetPointerInside(false);
        if (!m_input.IsBusy())
            update();
    }
    updatePointerInside();
}

CDocument* DocumentOf(const WidgetCanvas* canvas)
{
    // Null for a null canvas or one without a controller, so callers need a single test on the
    // result.
    return canvas && canvas->GetController() ? canvas->GetController()->GetDocument() : nullptr;
}
