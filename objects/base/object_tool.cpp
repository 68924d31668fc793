/*
 * Puts the pointer tool back to rest: the constructor runs both resets, the destructor frees the
 * buffers.
 */
#include "objects/base/object_tool.h"

void DestroyVectorStroke(TVectorStroke& stroke)
{
    stroke = TPenStroke();
}

void CPointerTool::ReleaseBuffers()
{
    // Swapping with an empty temporary gives the capacity back, which clear() would keep.
    std::vector<int>().swap(indices);
    for (TVectorStroke& s : copiedStrokes)
        DestroyVectorStroke(s);
    std::vector<TVectorStroke>().swap(copiedStrokes);
    workImage.Clear();
}

void CPointerTool::ResetState()
{
    m_movePending = false;
    m_tempPan = false;
    m_tempRotate = false;
    objectMoveOrigin = TPointD();
    m_frameMoving = false;
    m_frameRotating = false;
    m_penStrokesMoving = false;
    m_brushSizeDrag = false;
    // -1 because 0 is a valid stroke index.
    m_hoveredStroke = -1;
    m_grabbedCorner = -1;
}

void CPointerTool::ResetFlags()
{
    m_pressedByPointer = false;
    m_penContact = false;
    m_longPressFired = false;
    movingSelection = 0;
    m_afterDoubleClick = false;
    cloneSourceSet = false;
    awaitingDestination = false;
    m_button = 1;
}
