/*
 * Passes pointer events on to the tool controller and answers questions about the held pointer and
 * the running stroke from its object and stroke tools. Press, drag, release and hover store the
 * viewport position before they forward it, and a later zoom step works about that stored
 * position. A null tool controller is allowed: the calls then return 0 or false, or do nothing.
 */
#include "canvas/tool_pointer_input.h"

#include "canvas/base/canvas_view.h"
#include "canvas/base/view_navigator.h"
#include "canvas/tool_controller.h"
#include "document/document.h"

int CToolPointerInput::OnPress(int button, double x, double y, double pressure)
{
    m_pointerX = x;
    m_pointerY = y;
    return m_tools ? m_tools->OnPress(button, x, y, pressure) : 0;
}

int CToolPointerInput::OnDrag(int button, double x, double y, double pressure)
{
    m_pointerX = x;
    m_pointerY = y;
    return m_tools ? m_tools->OnDrag(button, x, y, pressure) : 0;
}

int CToolPointerInput::OnRelease(int button, double x, double y, double pressure)
{
    m_pointerX = x;
    m_pointerY = y;
    return m_tools ? m_tools->OnRelease(button, x, y, pressure) : 0;
}

int CToolPointerInput::OnHover(double x, double y, bool flag)
{
    m_pointerX = x;
    m_pointerY = y;
    return m_tools ? m_tools->OnHover(x, y, flag) : 0;
}

void CToolPointerInput::CancelPointer()
{
    if (m_tools)
        m_tools->CancelPointer();
}

void CToolPointerInput::AfterMove()
{
    if (m_tools)
        m_tools->AfterMove();
}

void CToolPointerInput::AfterRelease()
{
    if (m_tools)
        m_tools->AfterRelease();
}

void CToolPointerInput::FinishLiquifyIfPending()
{
    if (m_tools)
        m_tools->FinishLiquifyOnPress();
}

bool CToolPointerInput::IsStroking() const { return m_tools && m_tools->GetStrokeTool().inProgress; }

bool CToolPointerInput::IsPointerDown() const { return m_tools && m_tools->GetObjectTool().IsMouseDown(); }

void CToolPointerInput::SetPointerDown(bool down)
{
    if (m_tools)
        m_tools->GetObjectTool().SetMouseDown(down);
}

void CToolPointerInput::SetMultiTouch(bool on)
{
    if (m_tools)
        m_tools->GetObjectTool().SetMultiTouch(on);
}

bool CToolPointerInput::IsMultiTouch() const { return m_tools && m_tools->GetObjectTool().IsMultiTouch(); }

// The caller's own flag is tested first and can only forbid: setting it to true does not override
// a refusal by the stroke tool.
bool CToolPointerInput::AllowsThreadedInput() const
{
    return threadedInputAllowed && m_tools && m_tools->GetStrokeTool().AllowsThreadedInput();
}

int CToolPointerInput::ZoomAtPointer(bool in)
{
    // Without a tool controller or a view there is nothing to zoom. The result is 0 in either
    // case, so it does not tell the caller whether a zoom ran.
    CCanvasView* view = m_tools ? m_tools->GetView() : nullptr;
    if (!view)
        return 0;
    // The navigator's zoom: a pointer beside the canvas zooms about the nearest border point.
    CViewNavigator& navigator = view->GetNavigator();
    // The stored position is cut to whole pixels, so 10.9 zooms about 10.
    if (in)
        navigator.ZoomInAt(int(m_pointerX), int(m_pointerY));
    else
        navigator.ZoomOutAt(int(m_pointerX), int(m_pointerY));
    return 0;
}
