/*
 * Keeps the controller's status texts, decides whether drawing may start, and turns the held keys
 * into a temporary tool mode. The document is reached through the view, so without a view drawing
 * is refused and the key mode is computed from a default tool state. The key mode is derived from
 * the key ring, and the last result is kept so that only a change switches the pan and rotate
 * flags.
 */
#include "canvas/tool_controller.h"

#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "brush/base/paint_context.h"
#include "canvas/base/view_options.h"
#include "document/document.h"

CToolController::CToolController(CCanvasView* view, CUndoManager* undo, CPaintContext* paintContext,
                                 CTabletState* tablet)
    : m_view(view), m_undo(undo), m_paintContext(paintContext), m_tablet(tablet)
{
    m_objectTool.ResetIdle();
    m_strokeTool.inProgress = false;
    // A context passed in loses the strokes its list held.
    if (m_paintContext)
        m_paintContext->strokeList.Clear();
    m_keyHistory.clear();
    m_clickedPoints.clear();
}

CToolController::~CToolController()
{
    m_objectTool.ReleaseBuffers();
}

CDocument* CToolController::GetDocument() const
{
    return m_view ? m_view->GetDocument() : nullptr;
}

void CToolController::SetStatusText(int index, const QString& text)
{
    if (index == 0 || index == 1)
        m_statusText[index] = text;
}

QString CToolController::GetStatusText(int index) const
{
    return index == 0 || index == 1 ? m_statusText[index] : QString();
}

bool CToolController::CanDrawNow() const
{
    const CDocument* doc = GetDocument();
    // These refusals come first, so the view options below cannot override them.
    if (m_busy || !doc || m_mode != kModeNormal || IsTransformActive() || m_objectTool.GetButton() == 4)
        return false;
    const CViewOptions* options = doc->GetViewOptions();
    // Either option also skips the pending-stroke and eyedropper tests, not just the layer ones.
    if (options && (options->allowDrawAnywhere || options->selectionPen))
        return true;
    const int index = doc->GetCurrentLayerIndex();
    if (!doc->GetLayer(index) || !doc->IsLayerVisible(index) || doc->IsLayerLocked(index) || m_strokePending)
        return false;
    // The right-button eyedropper takes a secondary press that has no clicked points to add to.
    return !(options && options->rightButtonEyedropper && m_objectTool.IsMouseDown() &&
             m_objectTool.GetButton() == 2 && m_clickedPoints.empty());
}

void CToolController::UpdateKeyMode()
{
    const CDocument* doc = GetDocument();
    const TToolState tool = doc && doc->GetToolState() ? *doc->GetToolState() : TToolState();
    const bool inside = m_view && m_view->IsPointerInside();
    const int m = ComputeKeyMode(m_keyHistory, tool, inside);
    // Placed before the early return, so the anchor is set again on each call that yields a zoom
    // mode; it is saved only when the mode changes.
    if (m == kKeyModeZoomIn || m == kKeyModeZoomOut)
        m_objectTool.SetZoomAnchorFromPointer();
    if (m == m_keyMode)
        return;
    if (m == kKeyModeZoomIn || m == kKeyModeZoomOut)
        m_objectTool.SaveZoomAnchor();
    // m_keyMode still holds the mode being left. Going from pan to rotate with the pointer down
    // repaints, clears the pan flag, then sets the rotate flag.
    if ((m_keyMode == kKeyModePan || m_keyMode == kKeyModeRotate) && m_objectTool.IsMouseDown() && m_view) {
        BeginBusyCursor(true);
        m_view->UpdateAll();
        EndBusyCursor();
    }
    if (m_keyMode == kKeyModePan)
        m_objectTool.SetTempPan(false);
    if (m_keyMode == kKeyModeRotate)
        m_objectTool.SetTempRotate(false);
    if (m == kKeyModePan)
        m_objectTool.SetTempPan(true);
    if (m == kKeyModeRotate)
        m_objectTool.SetTempRotate(true);
    // Stored last because the steps above compare against the old mode.
    m_keyMode = m;
}
