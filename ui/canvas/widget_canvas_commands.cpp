// The canvas window's document set-up, title, layout, view and transform commands and its close question.

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cmath>

#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/perf_reports.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/transform_bar_controls.h"
#include "canvas/base/view_navigator.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/screen_view.h"
#include "canvas/tool_controller.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "i18n/save_close_texts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panel_manager.h"
#include "ui/panels/widget_navi.h"
#include "ui/panels/widget_reference.h"
#include "ui/widget_central.h"

namespace {

// The navigator's tool bar and bars follow a view command of the current canvas; the reference view, which
// can follow the canvas, is repainted when asked.
void RefreshViewPanels(bool reference)
{
    PanelManager& panels = PanelManager::instance();
    // The panel pointers may be null, so each is tested before use; the reference view also needs
    // its inner view to exist.
    if (panels.navi)
        panels.navi->refreshBars();
    if (reference && panels.reference && panels.reference->referenceMain())
        panels.reference->referenceMain()->update();
}

// Both transform bars of the host hidden.
void HideTransformBars(const TMainWindowHost& host)
{
    if (CTransformBarControls* bar = host.TransformBar())
        bar->hideBar();
    if (CTransformBarControls* bar = host.TransformMeshBar())
        bar->hideBar();
}

}  // namespace

// ---- Document set-up ----

bool WidgetCanvas::setDocumentImage32(const koru::CImage32& image)
{
    // A missing document and an image that is still on its inline buffer are both refused before
    // anything is touched, so a false return leaves the canvas as it was. The 8-bit and 1-bit
    // versions keep the same rule.
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc || image.IsOnInlineBuffer())
        return false;
    doc->InitFromImage32(image);
    // Runs only after the document is filled, because layout, centring and the saved mark all work
    // on the new content.
    finishDocumentSetup();
    return true;
}

bool WidgetCanvas::setDocumentImage8(const koru::CImage8& image)
{
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc || image.IsOnInlineBuffer())
        return false;
    doc->InitFromImage8(image);
    finishDocumentSetup();
    return true;
}

bool WidgetCanvas::setDocumentImage1(const koru::CImage1& image)
{
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc || image.IsOnInlineBuffer())
        return false;
    doc->InitFromImage1(image);
    finishDocumentSetup();
    return true;
}

// Unlike the image versions, the tile versions report nothing back: a missing document only skips
// the fill, and finishDocumentSetup tests the controller again for itself.
void WidgetCanvas::setDocumentTiles32(const koru::CImageTile32& tiles)
{
    if (CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr)
        doc->InitFromTiles32(tiles);
    finishDocumentSetup();
}

void WidgetCanvas::setDocumentTiles64(const koru::CImageTile64& tiles)
{
    if (CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr)
        doc->InitFromTiles64(tiles);
    finishDocumentSetup();
}

void WidgetCanvas::setDocumentTiles8(const koru::CImageTile8& tiles)
{
    if (CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr)
        doc->InitFromTiles8(tiles);
    finishDocumentSetup();
}

void WidgetCanvas::setDocumentTiles1(const koru::CImageTile1& tiles)
{
    if (CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr)
        doc->InitFromTiles1(tiles);
    finishDocumentSetup();
}

void WidgetCanvas::initBlank(int width, int height, int dpi, int kind)
{
    if (!m_controller)
        return;
    // Each side is held to 1..20000, so 0 becomes 1 and 30000 becomes 20000. The controller takes
    // kind before dpi, the reverse of this method's own parameters; both are ints, so the compiler
    // would not notice a swap.
    m_controller->InitBlank(std::clamp(width, 1, 20000), std::clamp(height, 1, 20000), kind, dpi);
    finishDocumentSetup();
}

void WidgetCanvas::newDocument(int width, int height, int dpi, int kind)
{
    if (!m_controller)
        return;
    // Works like initBlank, except that the upper bound is the document's own limit, kMaxSide.
    m_controller->InitBlank(std::clamp(width, 1, CDocument::kMaxSide), std::clamp(height, 1, CDocument::kMaxSide), kind,
                           dpi);
    finishDocumentSetup();
}

// The common end of the set-up methods above and of OpenKVP and openPsd. Those two call it after
// endProcessing, since layoutCanvas only postpones its work while processing is reported.
void WidgetCanvas::finishDocumentSetup()
{
    if (!m_controller)
        return;
    m_controller->GetToolController()->SetCanvasWindow(this);
    m_resizePending = false;
    // Forgets the viewport size kept for a transform. layoutCanvas reuses a kept size only when
    // its width is above 0, so the next layout takes the window's real size.
    m_keptViewWidth = m_keptViewHeight = 0;
    layoutCanvas();
    // Centring follows the layout because the layout gives the view its viewport size; the scroll
    // ranges are then updated for the position just chosen.
    m_controller->GetView()->CenterCanvas();
    m_controller->RefreshView();
    updateScrollRanges();
    // The freshly filled document counts as the saved state, so closing it untouched raises no
    // question.
    markSaved();
    update();
}

// ---- Title and layout ----

void WidgetCanvas::updateTitle() { AppContext().windowTitle(m_record); }

// Fits the scroll bars and the viewport to the window. It may return without doing so: during
// processing or a queued stroke it only sets m_resizePending and starts the brush timer, so a
// caller can't rely on the new geometry right after the call.
void WidgetCanvas::layoutCanvas()
{
    if (!m_controller)
        return;
    const CDocument* doc = m_controller->GetDocument();
    if (doc && doc->IsBusy())
        return;
    // While processing runs, the view is only refreshed at its present size; the viewport is not
    // resized under the running work.
    if (WidgetCentral::isProcessing()) {
        m_controller->GetView()->UpdateAll();
        update();
        // Laid out once the processing is over (the brush timer's tick).
        m_resizePending = true;
        SyncBrushTimer();
        return;
    }
    if (m_input.IsBusy()) {
        // Laid out once the queued stroke is done (the brush timer's tick).
        m_resizePending = true;
        SyncBrushTimer();
        return;
    }
    // From here the layout is really carried out, so the postponed request is settled.
    m_resizePending = false;
    const int w = width(), h = height();
    int viewW = w, viewH = h;
    // During a transform the viewport keeps the size of the last layout, unless TakeResized
    // returns true. TakeResized stands first in the condition, so it is called on each layout that
    // gets this far, with or without a transform.
    if (!Host().TakeResized() && m_controller->IsTransformActive() && m_keptViewWidth > 0) {
        viewW = m_keptViewWidth;
        viewH = m_keptViewHeight;
    }
    m_keptViewWidth = viewW;
    m_keptViewHeight = viewH;
    // The bars' thickness also sets the margins. With t at 20 in an 800 x 600 window, the vertical
    // bar sits at x 780 with height 580, the horizontal one at y 580 across the full 800, and the
    // viewport is 780 x 580.
    const int t = ScaleByDpiCeil(20);
    m_scrollV->setGeometry(w - t, 0, t, std::max(0, h - t));
    m_scrollH->setGeometry(0, h - t, std::max(0, w), t);
    // The viewport is never smaller than 1 x 1, even when the window is narrower than a bar. It is
    // built from viewW and viewH, so during a transform it can differ from the window, while the
    // bars follow the window itself.
    m_controller->ResizeViewport(std::max(1, viewW - t), std::max(1, viewH - t));
    updateScrollRanges();
    PlaceShareButtons(viewW);
    onUpdate();
}

// ---- View commands ----

void WidgetCanvas::AfterViewCommand(int flags)
{
    // Shared end of the zoom commands. It expects a controller, which the callers have tested, and
    // must run after the navigator has changed the view, since bars, pixels and panels are brought
    // up to date from it.
    CCanvasView* view = m_controller->GetView();
    // The flag is up only while the bars are being set from the view, so that code reading it can
    // tell this from scrolling by the user.
    m_syncingBars = true;
    view->UpdateScrollBars();
    m_syncingBars = false;
    Host().AddDebugLogLines({QStringLiteral("onUpdate()")});
    view->UpdateAll();
    m_controller->RepaintDirty(m_repaint);
    update();
    Host().MangaUpdate(flags);
    RefreshViewPanels(false);
}

void WidgetCanvas::zoomIn()
{
    if (!m_controller)
        return;
    // BeginWaitCursor and EndWaitCursor must stay paired in the view commands: the controller is
    // tested before the first call, and no return stands between the two.
    BeginWaitCursor();
    m_controller->GetView()->GetNavigator().ZoomInCentre();
    AfterViewCommand(0x14);
    EndWaitCursor();
}

void WidgetCanvas::zoomOut()
{
    if (!m_controller)
        return;
    BeginWaitCursor();
    m_controller->GetView()->GetNavigator().ZoomOutCentre();
    AfterViewCommand(0x14);
    EndWaitCursor();
}

void WidgetCanvas::zoom100()
{
    if (!m_controller)
        return;
    BeginWaitCursor();
    // The factor is an absolute zoom, not a step: 1.0 shows the canvas at 100 % whatever the zoom
    // was before.
    m_controller->GetView()->GetNavigator().ZoomToKeepCentre(1.0);
    AfterViewCommand(0x14);
    EndWaitCursor();
}

void WidgetCanvas::zoom200()
{
    if (!m_controller)
        return;
    BeginWaitCursor();
    m_controller->GetView()->GetNavigator().ZoomToKeepCentre(2.0);
    AfterViewCommand(0x14);
    EndWaitCursor();
}

void WidgetCanvas::zoomFit()
{
    if (!m_controller)
        return;
    BeginWaitCursor();
    m_controller->GetView()->GetNavigator().FitToWindow();
    AfterViewCommand(0x14);
    EndWaitCursor();
}

void WidgetCanvas::RotateViewByStep(bool left)
{
    if (!m_controller)
        return;
    BeginWaitCursor();
    // The step from the options is held to 1..90 degrees, so a setting of 0 still turns by 1 and
    // one of 120 turns by 90. The direction goes separately, as 1 for left and -1 for right.
    const int step = std::min(90, std::max(1, m_core->GetViewOptions().rotationStep));
    const int flags = m_controller->GetToolController()->RotateViewStep(left ? 1 : -1, step);
    // A full turn shows as 0 degrees.
    CViewTransform& t = m_controller->GetView()->GetTransform();
    // Angles are in radians here. The 1e-9 margin catches a full turn that rounding left a hair
    // below 2 pi. The transform is held by reference, so the correction reaches the view before
    // AfterViewChange refreshes the bars and panels.
    if (t.GetAngle() >= 2.0 * M_PI - 1e-9)
        t.SetAngle(0.0);
    AfterViewChange(flags, false);
    EndWaitCursor();
}

// A lighter end than AfterViewCommand: it makes no UpdateAll call and writes no debug line. The
// caller says whether the reference view is repainted as well; rotation by a step passes false,
// mirroring and resetting pass true.
void WidgetCanvas::AfterViewChange(int flags, bool reference)
{
    m_syncingBars = true;
    m_controller->GetView()->UpdateScrollBars();
    m_syncingBars = false;
    m_controller->RepaintDirty(m_repaint);
    update();
    Host().MangaUpdate(flags);
    RefreshViewPanels(reference);
}

// Keeps the navigator in step with this canvas and costs little when called often: it leaves at
// once if another canvas is current or if the view has not changed since the last call.
void WidgetCanvas::FollowViewInNavigator()
{
    if (!m_controller || naviCurrentCanvas() != this)
        return;
    const CCanvasView* view = m_controller->GetView();
    const CViewTransform& t = view->GetTransform();
    // Position, zoom, angle, both factors and the viewport size together form the state compared.
    // The comparison is exact, without a tolerance, so even the smallest movement causes a
    // repaint.
    const std::array<double, 8> now = {t.GetPanX(),    t.GetPanY(),    t.GetZoom(),
                                       t.GetAngle(),   t.GetXFactor(), t.GetYFactor(),
                                       double(view->GetViewWidth()), double(view->GetViewHeight())};
    if (now == m_viewInNavigator)
        return;
    m_viewInNavigator = now;
    if (WidgetNavi* navi = PanelManager::instance().navi) {
        navi->naviMain()->update();
        navi->refreshBars();
    }
}

void WidgetCanvas::rotateViewLeft() { RotateViewByStep(true); }
void WidgetCanvas::rotateViewRight() { RotateViewByStep(false); }

void WidgetCanvas::flipView()
{
    if (!m_controller)
        return;
    BeginWaitCursor();
    m_controller->GetView()->GetNavigator().ToggleMirror();
    AfterViewChange(0x20, true);
    EndWaitCursor();
}

void WidgetCanvas::resetViewRotation()
{
    if (!m_controller)
        return;
    BeginWaitCursor();
    m_controller->GetView()->GetNavigator().ResetRotation();
    AfterViewChange(0x20, true);
    EndWaitCursor();
}

void WidgetCanvas::toggleShowActiveOnly()
{
    CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    if (!doc)
        return;
    BeginWaitCursor();
    // The flag is simply inverted, so a second call restores the earlier display. The view's
    // position does not change, hence no layout or scroll bar update.
    doc->SetShowActiveOnly(!doc->IsShowActiveOnly());
    Host().MangaUpdate(0x200);
    EndWaitCursor();
}

// ---- Transform ----

void WidgetCanvas::endTransform()
{
    // The transform tool is reached through CScreenView, so another kind of view, or none, gives
    // null from the cast and the command does nothing.
    CScreenView* view = m_controller ? dynamic_cast<CScreenView*>(m_controller->GetView()) : nullptr;
    if (!view || !view->GetTransformTool().IsActive())
        return;
    BeginWaitCursor();
    CTransformTool& tool = view->GetTransformTool();
    // Gives the transform up instead of committing it. The placement is restored first, while the
    // tool has not yet been released.
    tool.RestorePlacement();
    tool.Release();
    m_controller->RefreshView();
    Host().MangaUpdate(0x21);
    HideTransformBars(Host());
    // With the tool released, layoutCanvas can drop the kept viewport size and take the window's
    // own again; called before the release it would still find a transform active.
    layoutCanvas();
    EndWaitCursor();
}

void WidgetCanvas::applyTransform()
{
    CScreenView* view = m_controller ? dynamic_cast<CScreenView*>(m_controller->GetView()) : nullptr;
    if (!view || !view->GetTransformTool().IsActive())
        return;
    const TMainWindowHost& host = Host();
    // The user is asked only when the document has a hidden target; otherwise hidden ones are
    // included by default. The question comes before the wait cursor and the processing bracket.
    bool includeHidden = true;
    if (const CDocument* doc = m_controller->GetDocument())
        if (doc->HasHiddenTransformTarget())
            includeHidden = host.Ask(trSaveClose(14));
    BeginWaitCursor();
    int filter = 0;
    // The filter comes from the bar that is showing, the plain bar being tried before the mesh
    // bar. With neither visible it stays 0. It must be read before HideTransformBars runs.
    if (CTransformBarControls* bar = host.TransformBar(); bar && bar->isBarVisible())
        filter = bar->interpolation();
    else if (CTransformBarControls* mesh = host.TransformMeshBar(); mesh && mesh->isBarVisible())
        filter = mesh->interpolation();
    QElapsedTimer timer;
    timer.start();
    // The commit reports through progressCallback, which lets events through. The bracket marks
    // that stretch as processing, and endProcessing has to come before layoutCanvas, which would
    // otherwise only postpone the layout.
    beginProcessing();
    const int flags = m_controller->GetToolController()->CommitTransform(filter, includeHidden, progressCallback);
    endProcessing();
    host.AddDebugLogLines({QStringLiteral("Transform: ") + QString::number(timer.elapsed()) + QStringLiteral(" [ms]")});
    m_controller->RefreshView();
    host.MangaUpdate(flags);
    WriteTransformProfileReport(host);
    HideTransformBars(host);
    layoutCanvas();
    EndWaitCursor();
}

// ---- Close ----

void WidgetCanvas::closeEvent(QCloseEvent* event)
{
    const CDocument* doc = m_controller ? m_controller->GetDocument() : nullptr;
    // Refused while anything may still run on this window (a progress callback lets events through).
    if (m_record.operationActive || WidgetCentral::isProcessing() || (doc && doc->IsBusy()) || m_input.IsBusy()) {
        event->ignore();
        return;
    }
    // Accepted in advance, so a canvas with nothing unsaved closes without a question. The paths
    // below that must keep the window open take it back with ignore.
    event->accept();
    if (doc && (hasUnsavedChanges() || settingsChanged)) {
        // The canvas asked about is the current tab while its question is up.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
        // Answer 0 saves and closes, 1 closes without saving, and any other value, such as a
        // cancel, keeps the window open.
        switch (Host().AskYesNoCancel(trSaveClose(0) + QStringLiteral("\n\n") + doc->GetName())) {
        case 0:
            // Ignored before the save starts, because save can show dialogs, fail or be cancelled.
            // The event is accepted again only once save has returned true.
            event->ignore();
            if (!save())
                return;
            Host().DiscardAutoSave(m_record.holder->autoSaveId);
            event->accept();
            break;
        case 1:
            break;
        default:
            event->ignore();
            return;
        }
        // A running recording is ended (and its conversion offered); without one nothing more is asked.
        if (m_timeLapse.IsRecording())
            endTimeLapse();
    }
    // Reached only when no refusal applied, so listeners to closed hear of it once the closing is
    // certain.
    m_closeAccepted = true;
    emit closed(this);
}
