/*
 * Settles or drops the edits still floating over the document. Ending commits a pending object
 * move, then a started transform, then a liquify if asked, and ORs the first two results into one
 * set of bits. Cancelling takes back only the object move's offsets and redraws the layers that
 * showed them.
 */
#include <vector>

#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/tool_controller.h"
#include "core/util/progress.h"
#include "document/document.h"
#include "document/layer.h"
#include "tools/transform_tool.h"

int CToolController::EndFloating(bool endLiquify)
{
    m_clickedPoints.clear();
    int bits = 0;
    if (m_objectTool.IsMovePending()) {
        BeginWaitCursor();
        // Cleared before the move is finished, so anything reached from FinishMove no longer sees
        // it as pending.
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
        bits |= CommitTransform(m_transformInterpolation, false, nullptr);
        EndWaitCursor();
    }
    if (endLiquify)
        FinishLiquify();
    return bits;
}

int CToolController::CancelFloating()
{
    CDocument* doc = GetDocument();
    std::vector<int> targets;
    // Read before the offsets are cancelled, since the targets are asked for only while the move
    // is pending.
    if (doc && m_objectTool.IsMovePending())
        targets = doc->GetMoveTargets(false);
    const int bits = m_objectTool.CancelMoveOffsets();
    if (bits == 0)
        return 0;
    // Vector layers drew their objects at the offset.
    for (int index : targets)
        if (CLayer* layer = doc->GetLayer(index); layer && layer->IsVector())
            layer->Rasterize();
    if (m_view) {
        m_view->InvalidateCaches();
        m_view->UpdateAll();
    }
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
