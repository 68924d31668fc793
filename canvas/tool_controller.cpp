#include "canvas/tool_controller.h"

#include "canvas/base/canvas_view.h"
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
