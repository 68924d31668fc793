#include "canvas/base/app_services.h"
#include "canvas/tool_controller.h"
#include "brush/base/paint_context.h"
#include "core/util/progress.h"
#include "tools/transform_tool.h"

int CToolController::EndFloating(bool endLiquify)
{
    m_clickedPoints.clear();
    int bits = 0;
    if (m_objectTool.IsMovePending()) {
        BeginWaitCursor();
        m_objectTool.SetMovePending(false);
        const int moved = FinishMove(true);
        // 256 alone says there was nothing to move.
        if (moved != 256)
            bits |= moved;
        EndWaitCursor();
    }
    CTransformTool* transform = m_transformTool;
    if (transform && transform->IsActive() && transform->IsMoveStarted()) {
        BeginWaitCursor();
        const int interpolation = m_paintContext ? m_paintContext->interpolationMode : 1;
        bits |= CommitTransform(interpolation, false, nullptr);
        EndWaitCursor();
    }
    if (endLiquify)
        FinishLiquify();
    return bits;
}

void CToolController::SetLayerVisible(CDocument* document, CUndoManager* undo)
{
    RecordLayerVisibility(document, undo);
}

#include "canvas/canvas_controller.h"

int CCanvasController::EndFloating(bool endLiquify)
{
    return m_tools ? m_tools->EndFloating(endLiquify) : 0;
}
