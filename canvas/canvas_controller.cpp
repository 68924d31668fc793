/*
 * Routes the pointer, wheel and paint events of one canvas to its view and its tools. A press adds
 * a record to the touch list; a lone record feeds the tool input, while two or more drive a pan,
 * zoom and rotate gesture that moves preview and a release applies. For output, RepaintDirty takes
 * the view's dirty regions and asks the target to repaint, and PaintViewRect copies the pixels.
 * Both Create functions call CreateViewAndTools before handing the controller out, since most
 * methods use the view and tools without a null test.
 */
#include "canvas/canvas_controller.h"
#include "core/util/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <QImage>
#include <QPainter>
#include <QRect>

#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/overlay_draw_list.h"
#include "canvas/base/tool_state.h"
#include "canvas/base/view_options.h"
#include "canvas/repaint_target.h"
#include "canvas/screen_view.h"
#include "canvas/view_overlays.h"
#include "canvas/tool_controller.h"
#include "core/image/display_image.h"
#include "tools/base/snap.h"
#include "tools/transform_tool.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"

namespace {

// Bounds of at least this many pixels are repainted as one rectangle.
constexpr int64_t kWholeRepaintArea = 0x40000;

QRect ToQRect(const TRect& r) { return QRect(r.x, r.y, r.w, r.h); }

uint64_t NowMs() { return uint64_t(GetElapsedMs()); }

}  // namespace

// Publishes the stroke state when a pointer operation returns.
struct CCanvasController::TStrokeSync {
    CCanvasController& owner;
    explicit TStrokeSync(CCanvasController& c) : owner(c) {}
    // A destructor runs on every return path, so presses that are turned away early publish the
    // state too.
    ~TStrokeSync() { owner.SyncStroking(); }
};

std::unique_ptr<CCanvasController> CCanvasController::Create(CAppCore* core, TViewFactory viewFactory)
{
    TDocumentHolder* holder = core ? core->NewDocumentHolder() : nullptr;
    if (!holder)
        return nullptr;
    std::unique_ptr<CCanvasController> controller(new CCanvasController(core, holder));
    controller->CreateViewAndTools(viewFactory);
    return controller;
}

std::unique_ptr<CCanvasController> CCanvasController::Create(CAppCore* core, TDocumentHolder* holder,
                                                             TViewFactory viewFactory)
{
    // Takes a hold of its own on the shared holder, which the destructor's release balances; the
    // caller's hold is left alone.
    TDocumentHolder* retained = core && holder ? core->RetainDocumentHolder(holder) : nullptr;
    if (!retained)
        return nullptr;
    std::unique_ptr<CCanvasController> controller(new CCanvasController(core, retained));
    controller->CreateViewAndTools(viewFactory);
    return controller;
}

CCanvasController::CCanvasController(CAppCore* core, TDocumentHolder* holder) : m_core(core), m_holder(holder) {}

CCanvasController::~CCanvasController()
{
    // The tools keep raw pointers into the view and the undo manager, so they go first; the view
    // was built on the document, so it goes before the holder is released.
    m_tools.reset();
    m_view.reset();
    if (m_core && m_holder)
        m_core->ReleaseDocumentHolder(m_holder);
}

void CCanvasController::CreateViewAndTools(const TViewFactory& viewFactory)
{
    CDocument* doc = m_holder->document;
    m_view = viewFactory ? viewFactory(doc) : std::make_unique<CScreenView>(doc);
    // A hook that the factory has already set on its view is kept.
    if (CScreenView* screenView = dynamic_cast<CScreenView*>(m_view.get()); screenView && !screenView->GetOverlayHook())
        screenView->SetOverlayHook(std::make_unique<CViewOverlays>());
    m_tools = std::make_unique<CToolController>(m_view.get(), m_holder->undo, &m_core->GetPaintContext());
    m_tools->SetTabletState(&m_core->GetTabletState());
    // The host is looked up at each call, so a handler installed after this controller was created
    // is still found.
    m_tools->SetMaterialPropertiesCallback([](CToolController*) {
        if (const TMainWindowHost& host = MainWindowHost(); host.frameProperties)
            host.frameProperties();
    });
    // The commit and the move commands work on the transform the view owns.
    if (CScreenView* screenView = dynamic_cast<CScreenView*>(m_view.get()))
        m_tools->SetTransformTool(&screenView->GetTransformTool());
    m_toolInput = CToolPointerInput(m_tools.get());
    // RenderOverview uses 0 as the counter when there is no document, so -1 makes the first cached
    // request render even then.
    m_overviewEdit = -1;
    m_overviewTransformInactive = true;
    m_overviewScale = 1.0;
    ResetGesture();
    m_activeStrokes = m_cancelledStrokes = m_ignoredPresses = 0;
    m_lastTouchRelease = m_lastPenRelease = 0;
    m_debounce = kDebounceMs;
}

CDocument* CCanvasController::GetDocument() const { return m_holder ? m_holder->document : nullptr; }

// ---- Records ----

int CCanvasController::FindPointIndex(int32_t id) const
{
    for (size_t i = 0; i < m_touchPoints.size(); ++i)
        if (m_touchPoints[i].pointerId == id)
            return int(i);
    return -1;
}

// The pointer goes into the vector and holds only until the next push_back, erase or clear.
TTouchPoint* CCanvasController::FindPoint(int32_t id)
{
    const int i = FindPointIndex(id);
    return i < 0 ? nullptr : &m_touchPoints[size_t(i)];
}

bool CCanvasController::AnyPointWithSource(int32_t source) const
{
    for (const TTouchPoint& p : m_touchPoints)
        if (p.source == source)
            return true;
    return false;
}

// Gives the button as 1, 2 or 4. A touch record, or an unknown id, keeps the starting value: 1
// when single-touch painting is on, otherwise 0, which means that the pointer does not paint.
int CCanvasController::GetPointerButton(int32_t id) const
{
    int button = m_core && m_core->IsSingleTouchPaint() ? 1 : 0;
    for (const TTouchPoint& p : m_touchPoints) {
        if (p.pointerId != id)
            continue;
        if (p.source == kSourceMouse || p.source == kSourcePen)
            button = 1;
        else if (p.source == kSourceRightButton || p.source == kSourcePen2)
            button = 2;
        else if (p.source == kSourceThird)
            button = 4;
    }
    return button;
}

// ---- Pointer input ----

int CCanvasController::OnPointerPress(double x, double y, double pressure, int32_t id, int32_t source)
{
    const TStrokeSync sync(*this);
    // Comes before the pending flag is set below, so it deals with what an earlier press left and
    // not with this one.
    m_toolInput.FinishLiquifyIfPending();
    CDocument* doc = GetDocument();
    if (doc && doc->GetToolState() && doc->GetToolState()->IsLiquifyTool())
        doc->SetLiquifyPending(true);

    const bool mouseLike = source == kSourceMouse || source == kSourceThird || source == kSourceRightButton;
    // A tap is often followed by a mouse press that the platform makes from it. A mouse-like press
    // within m_debounce milliseconds of a finger or pen release is therefore dropped and gets no
    // record.
    if (mouseLike) {
        const uint64_t now = NowMs();
        // Times are 0 until the first release of their kind.
        if ((m_lastTouchRelease != 0 && now - m_lastTouchRelease < m_debounce) ||
            (m_lastPenRelease != 0 && now - m_lastPenRelease < m_debounce))
            return 0;
    }
    // A repeated press of a known id refreshes the position but keeps the start values and adds no
    // second record.
    TTouchPoint* existing = FindPoint(id);
    if (existing) {
        existing->x = x;
        existing->y = y;
        existing->pressure = pressure;
    }
    // While a kSourcePen record exists, further presses of any source are turned away, so a hand
    // resting on the surface does not begin a gesture.
    if (AnyPointWithSource(kSourcePen))
        return 0;
    // With a finger down only further fingers get through; mouse-like presses are counted and
    // dropped.
    if (AnyPointWithSource(kSourceTouch)) {
        if (mouseLike)
            ++m_ignoredPresses;
        if (source != kSourceTouch)
            return 0;
    }
    // A finger cancels whatever the pointer was doing, so the first finger's stroke does not go on
    // under a two-finger gesture. The counter rises only when a stroke was really running.
    if (source == kSourceTouch) {
        if (m_toolInput.IsStroking())
            ++m_cancelledStrokes;
        m_toolInput.CancelPointer();
    }
    if (!existing) {
        // Set before the second record is added; the release of the last remaining record clears
        // it.
        if (!m_touchPoints.empty())
            m_toolInput.SetMultiTouch(true);
        TTouchPoint p;
        p.x = p.startX = x;
        p.y = p.startY = y;
        p.pressure = p.startPressure = pressure;
        p.pointerId = id;
        p.source = source;
        m_touchPoints.push_back(p);
    }
    if (m_touchPoints.size() == 1) {
        const int button = GetPointerButton(id);
        // The record stays in the list although nothing is painted, so a second finger can still
        // make a gesture with this one.
        if (button == 0)
            return 0;
        ++m_activeStrokes;
        return m_toolInput.OnPress(button, x, y, pressure);
    }
    // Both start positions are moved to the current ones when the second pointer lands, so the
    // gesture begins with pan 0 and scale 1. A first finger that went from x 100 to x 140
    // beforehand now starts at 140, and those 40 pixels do not count as pan.
    if (m_touchPoints.size() == 2) {
        for (TTouchPoint& p : m_touchPoints) {
            p.startX = p.x;
            p.startY = p.y;
            p.startPressure = p.pressure;
        }
        double cx, cy, sx, sy;
        Centroids(cx, cy, sx, sy);
        const TPointD anchor = m_view->WindowToCanvas(TPointD(sx, sy));
        m_gestureAnchorX = anchor.x;
        m_gestureAnchorY = anchor.y;
    }
    RecomputeGesture();
    m_gestureActive = true;
    return 0;
}

int CCanvasController::OnPointerMove(double x, double y, double pressure, int32_t id, int32_t source)
{
    const TStrokeSync sync(*this);
    (void)source;
    const int index = FindPointIndex(id);
    // A pointer without a record is not pressed, so its move is a hover.
    if (index < 0)
        return m_toolInput.OnHover(x, y, false);
    int result = index == 0 ? m_toolInput.OnHover(x, y, true) : 0;
    TTouchPoint& p = m_touchPoints[size_t(index)];
    p.x = x;
    p.y = y;
    p.pressure = pressure;
    if (m_touchPoints.size() >= 2) {
        RecomputeGesture();
        // Only the last record's move redraws. When two fingers report in turn, the values are
        // updated twice but the view is drawn once.
        if (size_t(index) + 1 == m_touchPoints.size())
            PreviewGesture();
    } else {
        result |= m_toolInput.OnDrag(GetPointerButton(id), x, y, pressure);
    }
    m_toolInput.AfterMove();
    return result;
}

int CCanvasController::OnPointerRelease(double x, double y, double pressure, int32_t id, int32_t source)
{
    const TStrokeSync sync(*this);
    (void)source;
    const int index = FindPointIndex(id);
    if (index < 0)
        return 0;
    const TTouchPoint& p = m_touchPoints[size_t(index)];
    // These times feed the debounce test in OnPointerPress.
    if (p.source == kSourceTouch)
        m_lastTouchRelease = NowMs();
    else if (p.source == kSourcePen || p.source == kSourcePen2)
        m_lastPenRelease = NowMs();
    if (m_touchPoints.size() <= 1)
        m_toolInput.SetMultiTouch(false);
    int result = 0;
    if (m_touchPoints.size() == 1) {
        const int button = GetPointerButton(id);
        if (button != 0) {
            result = m_toolInput.OnRelease(button, x, y, pressure);
            // Balances the increment of the press, which was made under the same condition of a
            // nonzero button.
            --m_activeStrokes;
        }
    }
    // Must run before the erase, because the centroids need both records. With three fingers down
    // it waits until two are left. ApplyGesture clears the active flag, so the last finger's
    // release does not apply the gesture again.
    if (m_gestureActive && m_touchPoints.size() <= 2)
        ApplyGesture();
    m_toolInput.AfterRelease();
    // p refers into this vector and must not be used after this point.
    m_touchPoints.erase(m_touchPoints.begin() + index);
    ClearOverlayDrawList();
    return result;
}

// Deltas add up until they reach 120 either way, the usual value of one wheel notch. Two deltas of
// -60 give one zoom-in step. A single delta of 240 also gives one step, as the sum returns to 0
// and the rest is dropped.
int CCanvasController::OnWheel(int delta)
{
    m_wheelAccumulator += delta;
    int result = 0;
    if (m_wheelAccumulator <= -120 || m_wheelAccumulator >= 120) {
        BeginBusyCursor();
        result = m_wheelAccumulator <= -120 ? m_toolInput.ZoomInAtPointer() : m_toolInput.ZoomOutAtPointer();
        EndBusyCursor();
    }
    m_toolInput.AfterRelease();
    if (m_wheelAccumulator <= -120 || m_wheelAccumulator >= 120)
        m_wheelAccumulator = 0;
    return result;
}

void CCanvasController::OnWindowActivated()
{
    // With the pen near the tablet, activation drops the pointer records just as deactivation
    // does.
    if (m_core && m_core->GetTabletState().IsInProximity())
        OnWindowDeactivated();
}

void CCanvasController::OnWindowDeactivated()
{
    m_toolInput.SetPointerDown(false);
    SyncStroking();
    m_activeStrokes = 0;
    // The tools get no release for the dropped records; a release that arrives later finds no
    // record and returns 0.
    m_touchPoints.clear();
}

void CCanvasController::OnDeactivated()
{
    OnWindowDeactivated();
    // Keys let go while another window has the focus are not reported here, so held keys are
    // forgotten.
    m_tools->ResetKeys();
}

// The view renders its display tiles on demand: nothing is rendered ahead.
bool CCanvasController::BackgroundStep() { return false; }

bool CCanvasController::PressOverlayButton(double x, double y, double)
{
    const int index = m_view ? m_view->HitOverlayButton(x, y) : -1;
    if (index < 0)
        return false;
    // A copy: the callback may change the list.
    const std::function<void()> callback = m_view->GetOverlayButtons()[size_t(index)].callback;
    if (callback)
        callback();
    // A button without a callback still counts as hit.
    return true;
}

bool CCanvasController::HitTestPress(double x, double y, double pressure)
{
    CScreenView* screenView = dynamic_cast<CScreenView*>(m_view.get());
    // Floor keeps points just outside the edge outside: -0.5 becomes -1, where a plain cast would
    // give 0.
    if (!screenView || !screenView->HitTestButton(int(std::floor(x)), int(std::floor(y))))
        return false;
    m_tools->GetObjectTool().PressCanvasButton(x, y, pressure);
    return true;
}

int CCanvasController::OnDoubleClick()
{
    if (m_tools->GetMode() == 3)
        return 0;
    return m_tools->GetObjectTool().OnDoubleClick();
}

int CCanvasController::OnTimer(bool& longHold, bool& rendered) { return m_tools->OnTimer(longHold, rendered); }

// apply is a plain function pointer and can carry no state of its own; it works from the
// controller passed to it.
void CCanvasController::StartFilterTool(void (*apply)(CToolController*))
{
    m_tools->SetFilterMode(CToolController::kModeFilter);
    m_tools->SetFilterCallback(apply);
    m_view->GetFilterPreview().CaptureCurrentLayer(kFilterMargin);
}

bool CCanvasController::AnimateSelectionOutline()
{
    // Shared by all controllers, and advanced only when an outline is really drawn. fetch_add
    // gives the old value, so the first phase passed on is 1.
    static std::atomic<int> s_phase{0};
    CDocument* doc = GetDocument();
    CScreenView* screenView = dynamic_cast<CScreenView*>(m_view.get());
    const CObjectTool& objectTool = m_tools->GetObjectTool();
    if (!doc || !screenView || (m_core && m_core->GetSnapRuler().editing) || IsStroking() ||
        m_touchPoints.size() >= 2 || objectTool.IsMouseDown() || doc->IsBusy() || !objectTool.AcceptsHover() ||
        !m_tools->GetKeyHistory().isNoKeyHeld())
        return false;
    // Rounds to whole pixels with halves going up: 2.5 gives 3 and -2.5 gives -2.
    double dx = std::floor(m_tools->DragDeltaX() + 0.5);
    double dy = std::floor(m_tools->DragDeltaY() + 0.5);
    const CTransformTool& transform = screenView->GetTransformTool();
    if (transform.IsActive() && !transform.IsDistort() && !transform.IsMesh()) {
        dx += transform.GetOffsetXSnapped();
        dy += transform.GetOffsetYSnapped();
    }
    GetOverlayDrawList().ClearPoints();
    return screenView->DrawSelectionOutline(s_phase.fetch_add(1, std::memory_order_relaxed) + 1, dx, dy,
                                            objectTool.movingSelection != 0);
}

// ---- Gesture ----

void CCanvasController::Centroids(double& cx, double& cy, double& sx, double& sy) const
{
    cx = cy = sx = sy = 0.0;
    // Only the first two records count, so a third finger does not shift the centre. Points (100,
    // 200) and (300, 200) give (200, 200). With no record all four results stay 0 and the division
    // is skipped.
    const size_t n = std::min<size_t>(m_touchPoints.size(), 2);
    if (n == 0)
        return;
    for (size_t i = 0; i < n; ++i) {
        cx += m_touchPoints[i].x;
        cy += m_touchPoints[i].y;
        sx += m_touchPoints[i].startX;
        sy += m_touchPoints[i].startY;
    }
    cx /= double(n);
    cy /= double(n);
    sx /= double(n);
    sy /= double(n);
}

void CCanvasController::RecomputeGesture()
{
    double cx, cy, sx, sy;
    Centroids(cx, cy, sx, sy);
    m_gesturePanX = cx - sx;
    m_gesturePanY = cy - sy;
    // These neutral values stand when fewer than two pointers are down.
    m_gestureScale = 1.0;
    m_gestureRotation = 0.0;
    if (m_touchPoints.size() < 2)
        return;
    const TTouchPoint& a = m_touchPoints[0];
    const TTouchPoint& b = m_touchPoints[1];
    const double dx = a.x - b.x, dy = a.y - b.y;
    const double sdx = a.startX - b.startX, sdy = a.startY - b.startY;
    const double d = std::hypot(dx, dy), sd = std::hypot(sdx, sdy);
    // Fingers that start 100 pixels apart and are now 150 apart give 1.5. When both points
    // coincide the scale stays 1, which avoids a zoom of 0 or a division by 0.
    if (d > 0.0 && sd > 0.0)
        m_gestureScale = d / sd;
    if (m_core && m_core->IsMultiTouchRotate()) {
        // The start direction minus the current one, so a change from 0 to 90 degrees gives -90.
        // Crossing the half turn does no harm: 170 to -170 gives 340, which is the same rotation
        // as -20 once the angle is normalised.
        m_gestureRotation = std::atan2(sdy, sdx) - std::atan2(dy, dx);
        // A mirrored view turns the opposite way on screen.
        if (m_view->GetTransform().IsMirroredX())
            m_gestureRotation = -m_gestureRotation;
    }
}

double CCanvasController::NormalizeGestureAngle(double angle) const
{
    const double turn = 2.0 * kPi;
    if (std::isfinite(angle)) {
        // Brings the angle into one turn: for -90 degrees the floor is -1, so one turn is added
        // and the result is 270. NaN and infinity fall to 0 in the other branch.
        angle -= std::floor(angle / turn) * turn;
        if (angle < 0.0)
            angle = 0.0;
    } else {
        angle = 0.0;
    }
    const CViewOptions* options = m_view->GetViewOptions();
    const double snap = 3.0 * kPi / 180.0;
    // Tests both sides of upright: with snapping on, 2 and 358 degrees become 0, while 4 degrees
    // stays.
    if (options && options->rotationSnap && (angle < snap || turn - angle < snap))
        angle = 0.0;
    return angle;
}

// Draws the view under the gesture's transform and then puts the old one back. The gesture values
// are measured from the start positions, so keeping each preview would multiply the scale again at
// every move.
void CCanvasController::PreviewGesture()
{
    CViewTransform& t = m_view->GetTransform();
    const double panX = t.GetPanX(), panY = t.GetPanY(), zoom = t.GetZoom(), angle = t.GetAngle();
    double cx, cy, sx, sy;
    Centroids(cx, cy, sx, sy);
    // Must be read before the zoom and angle change: it is the canvas point that lay under the
    // start centre, and it is then placed under the current centre.
    const TPointD anchor = m_view->WindowToCanvas(TPointD(sx, sy));
    t.SetZoom(zoom * m_gestureScale);
    t.SetAngle(angle + m_gestureRotation);
    m_view->PlaceCanvasPoint(anchor.x, anchor.y, int(std::lround(cx)), int(std::lround(cy)));
    m_view->UpdateAll();
    // Comes after UpdateAll, so the preview is rendered with the temporary values. The pan is
    // restored too, because placing the anchor changes it.
    t.SetPan(panX, panY);
    t.SetZoom(zoom);
    t.SetAngle(angle);
}

void CCanvasController::ApplyGesture()
{
    CViewTransform& t = m_view->GetTransform();
    // Unlike the preview, the final angle passes through the snap, so a view shown at 2 degrees
    // can settle at 0 on release.
    const double angle = NormalizeGestureAngle(t.GetAngle() + m_gestureRotation);
    double cx, cy, sx, sy;
    Centroids(cx, cy, sx, sy);
    const TPointD anchor = m_view->WindowToCanvas(TPointD(sx, sy));
    // SetZoom clamps to the zoom steps, so with the default steps a zoom of 64 scaled by 2 stays
    // at 64.
    t.SetZoom(t.GetZoom() * m_gestureScale);
    t.SetAngle(angle);
    m_view->PlaceCanvasPoint(anchor.x, anchor.y, int(std::lround(cx)), int(std::lround(cy)));
    m_view->UpdateAll();
    ResetGesture();
}

void CCanvasController::ResetGesture()
{
    m_gestureActive = false;
    m_gestureScale = 1.0;
    m_gesturePanX = m_gesturePanY = 0.0;
    m_gestureRotation = 0.0;
}

// ---- Repaint and paint ----

bool CCanvasController::RepaintDirty(CRepaintTarget& target)
{
    std::vector<TDirtyRegion> regions;
    m_view->GetDirtyRegions().TakeAll(regions);
    if (regions.empty())
        return false;
    std::vector<QRect> rects;
    // While a brush stroke runs in this mode, small changes are repainted cell by cell; otherwise
    // one rectangle around all regions is used.
    if (IsBrushDirtyMode() && IsStroking()) {
        for (const TDirtyRegion& region : regions) {
            const TRect bounds = region.grid.GetBounds();
            // The product is taken in 64 bits so that large bounds cannot overflow. The limit is
            // 262144 pixels: 512 x 512 is repainted whole, 500 x 500 by its dirty cells.
            if (int64_t(bounds.w) * bounds.h >= kWholeRepaintArea) {
                rects.push_back(ToQRect(bounds));
            } else {
                for (const TRect& cell : region.grid.GetDirtyRects())
                    rects.push_back(ToQRect(cell));
            }
        }
    } else {
        QRect all;
        for (const TDirtyRegion& region : regions)
            all |= ToQRect(region.grid.GetBounds());
        if (!all.isEmpty())
            rects.push_back(all);
    }
    // Set only while the target repaints, so that a PaintViewRect called from within Repaint reads
    // the image these regions belong to. It is cleared afterwards, and later paints choose their
    // own source.
    m_repaintSource = regions.front().source;
    for (const QRect& r : rects)
        target.Repaint(r);
    m_repaintSource = nullptr;
    return true;
}

void CCanvasController::PaintViewRect(QPainter& painter, const QRect& rect)
{
    // The source is the image of the repaint in progress, else that of the first waiting dirty
    // region, else the view's screen image.
    const koru::CImage32* source = m_repaintSource;
    if (!source) {
        CDirtyRegionList& dirty = m_view->GetDirtyRegions();
        std::lock_guard<std::mutex> lock(dirty.Mutex());
        source = dirty.FirstSource();
    }
    if (!source)
        source = m_view->GetScreenImage();
    if (!source)
        return;
    // Held until the function returns, as all the branches below read the pixels directly.
    std::lock_guard<std::mutex> lock(m_view->GetScreenMutex());
    // The copies below do no bounds checks of their own, so the rectangle is cut to the image
    // here.
    const QRect r = rect & QRect(0, 0, source->Width(), source->Height());
    if (r.isEmpty())
        return;
    if (const auto* view = dynamic_cast<const koru::CImageView*>(source)) {
        view->DrawRect(&painter, TRect(r.x(), r.y(), r.width(), r.height()));
        return;
    }
    if (source->IsContiguous()) {
        if (!source->Data())
            return;
        // This QImage wraps the existing pixels without copying them, so it must not outlive the
        // lock. Its rows are width x 4 bytes apart, which holds only for contiguous storage.
        const QImage image(reinterpret_cast<const uchar*>(source->Data()), source->Width(), source->Height(),
                           source->Width() * 4, QImage::Format_RGB32);
        painter.drawImage(r.topLeft(), image, r);
        return;
    }
    // Any other storage: the rectangle copied row by row.
    QImage part(r.size(), QImage::Format_RGB32);
    if (part.isNull())
        return;
    for (int y = 0; y < r.height(); ++y) {
        const uint32_t* row = source->PixelAddress(r.x(), r.y() + y);
        // One missing row abandons the whole rectangle, and nothing of it is drawn.
        if (!row)
            return;
        std::memcpy(part.scanLine(y), row, size_t(r.width()) * 4);
    }
    painter.drawImage(r.topLeft(), part);
}

int CCanvasController::PaintOverlayLists(QPainter& painter)
{
    const TOverlayItems items = GetOverlayDrawList().TakeForPaint();
    const int count = int(items.lines.size() + items.ellipses.size() + items.points.size());
    const auto pen = [&](uint32_t colour) { painter.setPen(QColor::fromRgb(colour | 0xFF000000u)); };
    for (const TOverlayLine& l : items.lines) {
        pen(l.colour);
        painter.drawLine(l.x1, l.y1, l.x2, l.y2);
    }
    for (const TOverlayEllipse& e : items.ellipses) {
        pen(e.colour);
        // A QRect made from two points includes both corners, hence the -1: x1 = 10 and x2 = 20
        // give columns 10 to 19.
        painter.drawEllipse(QRect(QPoint(e.x1, e.y1), QPoint(e.x2 - 1, e.y2 - 1)));
    }
    for (const TOverlayPoint& p : items.points) {
        pen(p.colour);
        painter.drawPoint(p.x, p.y);
    }
    return count;
}

// ---- Document and view ----

void CCanvasController::UpdateView() { m_view->UpdateAll(); }

void CCanvasController::RefreshView()
{
    if (CScreenView* screenView = dynamic_cast<CScreenView*>(m_view.get())) {
        screenView->InvalidateAndUpdateAll();
        return;
    }
    m_view->InvalidateCaches();
    m_view->UpdateAll();
}

bool CCanvasController::GetViewCache(int width, int height, koru::CImage32& image) const
{
    // Emptied first, so an early failure does not leave an older picture in it.
    image.Resize(0, 0);
    CDocument* doc = GetDocument();
    if (!doc || width < 1 || height < 1)
        return false;
    // A temporary view does the rendering, so the pan and zoom of the controller's own view are
    // not touched.
    CScreenView view(doc);
    view.Resize(width, height);
    view.GetNavigator().FitToWindow();
    view.UpdateAll();
    const koru::CImage32& screen = view.GetScreen();
    if (screen.Width() != width || screen.Height() != height || !image.Resize(width, height))
        return false;
    image.CopyImage(0, 0, screen);
    return true;
}

void CCanvasController::ResizeViewport(int width, int height)
{
    m_view->GetNavigator().ResizeViewport(width, height);
    m_view->UpdateAll();
}

void CCanvasController::ResetCanvas(int width, int height, int kind, int dpi)
{
    CDocument* doc = GetDocument();
    if (!doc)
        return;
    // kind goes both to the new layer and to the high-depth flag, which keeps the two in step.
    doc->InitSingleLayer(width, height, kind);
    doc->SetDpi(dpi);
    doc->SetHighDepthFlag(kind);
}

const koru::CImage32& CCanvasController::RenderOverview(int width, int height, bool mirror, bool useCache)
{
    const CDocument* doc = GetDocument();
    const int64_t edit = doc ? doc->GetEditCounter() : 0;
    const bool inactive = !m_view->IsTransformActive();
    // The cached image serves until the edit counter moves or a transform starts or ends. A forced
    // render also stores both values, so it renews the cache for later calls.
    if (useCache && edit == m_overviewEdit && inactive == m_overviewTransformInactive)
        return m_overview;
    m_overviewEdit = edit;
    m_overviewTransformInactive = inactive;
    m_view->RenderNavigatorImage(m_overview, width, height, mirror, m_overviewScale);
    return m_overview;
}

bool CCanvasController::IsTransformActive() const
{
    return m_tools && m_tools->IsTransformActive();
}

bool CCanvasController::HasPendingEdit() const
{
    return m_tools && m_tools->HasPendingEdit();
}

void CCanvasController::ReleaseCaches()
{
    if (CScreenView* screenView = dynamic_cast<CScreenView*>(m_view.get()))
        screenView->GetRenderCache().Clear();
    else
        m_view->InvalidateCaches();
    // The undo history is dropped along with the caches, so earlier edits can no longer be undone
    // after this call.
    if (m_holder && m_holder->undo)
        m_holder->undo->ClearHistory();
}
