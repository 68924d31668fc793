#include "canvas/tool_controller.h"

#include "canvas/base/canvas_view.h"

CDocument* CToolController::GetDocument() const
{
    return m_view ? m_view->GetDocument() : nullptr;
}
