/*
 * Turns a press, its moves and its release into bucket fills made by the tool controller. Press
 * must come first: it stores the point and colour that the other methods work from. The drag mask
 * goes into each fill, and Move reads it back to skip pixels already marked.
 */
#include "canvas/bucket_drag.h"

#include <cmath>

#include "canvas/tool_controller.h"
#include "document/document.h"

void CBucketDrag::Press(CToolController& controller, int x, int y)
{
    m_pressX = x;
    m_pressY = y;
    m_dragged = false;
    m_pressColour = 0;
    m_mask.Clear();
    if (CDocument* doc = controller.GetDocument()) {
        if (m_mask.Width() != doc->GetWidth() || m_mask.Height() != doc->GetHeight())
            m_mask.Resize(doc->GetWidth(), doc->GetHeight());
        m_pressColour = doc->GetMergedPixel(x, y);
    }
}

void CBucketDrag::Move(CToolController& controller, int x, int y, uint32_t colour)
{
    CDocument* doc = controller.GetDocument();
    if (!doc)
        return;
    if (!m_dragged) {
        // An offset of (6, 8) measures exactly 10 and starts the drag; (9, 4) measures about 9.8
        // and does not.
        if (std::hypot(double(x - m_pressX), double(y - m_pressY)) < kDragThreshold)
            return;
        m_dragged = true;
        controller.BucketFill(m_pressX, m_pressY, colour, m_mask);
    }
    // Tested after the threshold, so a drag that leaves the canvas still fills the press point.
    if (x < 0 || y < 0 || x >= doc->GetWidth() || y >= doc->GetHeight())
        return;
    uint8_t taken = 0;
    m_mask.GetPixel(&taken, x, y);
    if (taken == 0 && doc->GetMergedPixel(x, y) == m_pressColour)
        controller.BucketFill(x, y, colour, m_mask);
}

void CBucketDrag::BeginDragFill(CToolController& controller, uint32_t colour)
{
    if (m_dragged)
        return;
    m_dragged = true;
    controller.BucketFill(m_pressX, m_pressY, colour, m_mask);
}

void CBucketDrag::Release(CToolController& controller, uint32_t colour)
{
    if (!m_dragged)
        controller.BucketFill(m_pressX, m_pressY, colour, m_mask);
    m_mask.Clear();
    if (CDocument* doc = controller.GetDocument())
        doc->FreeCompositeCache();
}
