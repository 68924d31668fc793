#include "canvas/tool_controller.h"

#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "document/document.h"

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
    if (m_busy || !doc)
        return false;
    if (doc->GetViewOptions() && doc->GetViewOptions()->allowDrawAnywhere)
        return true;
    const int index = doc->GetCurrentLayerIndex();
    return doc->GetLayer(index) && doc->IsLayerVisible(index) && !doc->IsLayerLocked(index) && !m_strokePending;
}

void CToolController::UpdateKeyMode()
{
    const CDocument* doc = GetDocument();
    const TToolState tool = doc && doc->GetToolState() ? *doc->GetToolState() : TToolState();
    const bool inside = m_view && m_view->IsPointerInside();
    const int m = ComputeKeyMode(m_keyHistory, tool, inside);
    if (m == kKeyModeZoomIn || m == kKeyModeZoomOut)
        m_moveTool.SetZoomAnchorFromPointer();
    if (m == m_keyMode)
        return;
    if ((m_keyMode == kKeyModePan || m_keyMode == kKeyModeRotate) && m_moveTool.IsMouseDown() && m_view) {
        BeginBusyCursor(true);
        m_view->UpdateAll();
        EndBusyCursor();
    }
    if (m_keyMode == kKeyModePan)
        m_moveTool.SetTempPan(false);
    if (m_keyMode == kKeyModeRotate)
        m_moveTool.SetTempRotate(false);
    if (m == kKeyModePan)
        m_moveTool.SetTempPan(true);
    if (m == kKeyModeRotate)
        m_moveTool.SetTempRotate(true);
    m_keyMode = m;
}
