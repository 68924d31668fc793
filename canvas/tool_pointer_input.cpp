#include "canvas/tool_pointer_input.h"

#include "brush/base/stroke_list.h"
#include "canvas/base/canvas_view.h"
#include "canvas/tool_controller.h"
#include "document/document.h"

namespace {

TPointD ToCanvas(CToolController* tools, double x, double y)
{
    CCanvasView* view = tools->GetView();
    return view ? view->WindowToCanvas(TPointD(x, y)) : TPointD(x, y);
}

}  // namespace

int CToolPointerInput::OnPress(int button, double x, double y, double pressure)
{
    m_pointerX = x;
    m_pointerY = y;
    if (!m_tools || !m_tools->GetDocument())
        return 0;
    const TPointD p = ToCanvas(m_tools, x, y);
    CMoveTool& objectTool = m_tools->GetMoveTool();
    objectTool.SetPointerPos(p);
    objectTool.SetPressPos(p);
    objectTool.SetMouseDown(true);
    CStrokeTool& stroke = m_tools->GetStrokeTool();
    if (button != 1 || stroke.inProgress || !stroke.CanAcceptInput())
        return 0;
    stroke.SetStartPosition(p);
    stroke.AddPoint(TStrokePoint(p.x, p.y, pressure), false, true);
    return 0;
}

int CToolPointerInput::OnDrag(int button, double x, double y, double pressure)
{
    m_pointerX = x;
    m_pointerY = y;
    if (!m_tools)
        return 0;
    CStrokeTool& stroke = m_tools->GetStrokeTool();
    const TPointD p = ToCanvas(m_tools, x, y);
    if (button == 1 && stroke.inProgress && IsPointerDown())
        stroke.AddPoint(TStrokePoint(p.x, p.y, pressure), false, true);
    else
        m_tools->GetMoveTool().SetPointerPos(p);
    return 0;
}

int CToolPointerInput::OnRelease(int button, double x, double y, double pressure)
{
    (void)button;
    m_pointerX = x;
    m_pointerY = y;
    if (!m_tools)
        return 0;
    const bool wasDown = IsPointerDown();
    SetPointerDown(false);
    CStrokeTool& stroke = m_tools->GetStrokeTool();
    if (!wasDown || !stroke.inProgress)
        return 0;
    const TPointD p = ToCanvas(m_tools, x, y);
    stroke.PenUp(TStrokePoint(p.x, p.y, pressure));
    return kRefreshStroke;
}

int CToolPointerInput::OnHover(double x, double y)
{
    m_pointerX = x;
    m_pointerY = y;
    if (m_tools)
        m_tools->GetMoveTool().SetPointerPos(ToCanvas(m_tools, x, y));
    return 0;
}

void CToolPointerInput::CancelPointer()
{
    if (!m_tools || !IsPointerDown())
        return;
    m_tools->GetStrokeTool().Cancel();
    SetPointerDown(false);
}

void CToolPointerInput::FinishLiquifyIfPending()
{
    CDocument* doc = m_tools ? m_tools->GetDocument() : nullptr;
    if (doc && doc->IsLiquifyPending())
        m_tools->FinishLiquify();
}

bool CToolPointerInput::IsStroking() const { return m_tools && m_tools->GetStrokeTool().inProgress; }

bool CToolPointerInput::IsPointerDown() const { return m_tools && m_tools->GetMoveTool().IsMouseDown(); }

void CToolPointerInput::SetPointerDown(bool down)
{
    if (m_tools)
        m_tools->GetMoveTool().SetMouseDown(down);
}

int CToolPointerInput::ZoomAtPointer(bool in)
{
    CCanvasView* view = m_tools ? m_tools->GetView() : nullptr;
    if (!view)
        return 0;
    const TPointD anchor = view->WindowToCanvas(TPointD(m_pointerX, m_pointerY));
    CViewTransform& transform = view->GetTransform();
    const double before = transform.GetZoom();
    if (in)
        transform.ZoomIn();
    else
        transform.ZoomOut();
    if (transform.GetZoom() == before)
        return 0;
    view->PlaceCanvasPoint(anchor.x, anchor.y, int(m_pointerX), int(m_pointerY));
    view->UpdateAll();
    return 0;
}
