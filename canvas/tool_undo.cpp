/*
 * Runs undo and redo through one shared helper and gathers the refresh flags they return until a
 * caller collects them.
 */
#include "canvas/base/canvas_view.h"
#include "canvas/tool_controller.h"
#include "document/undo/undo_manager.h"

int CToolController::ApplyUndo(bool redo)
{
    CDocument* doc = GetDocument();
    if (!m_undo || !doc)
        return 0;
    const int refresh = redo ? m_undo->Redo(doc, m_view) : m_undo->Undo(doc, m_view);
    // Steps taken before the next TakePendingRefresh add their bits together.
    m_pendingRefresh |= refresh;
    return refresh;
}

int CToolController::Undo()
{
    return ApplyUndo(false);
}

int CToolController::Redo()
{
    return ApplyUndo(true);
}

int CToolController::TakePendingRefresh()
{
    const int refresh = m_pendingRefresh;
    m_pendingRefresh = 0;
    return refresh;
}
