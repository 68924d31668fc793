#pragma once
// The bucket's drag fill, for the bucket tool's pointer handler: a press remembers the merged colour at
// the press point; once the pointer is 10 pixels or more away, the press point is filled and then every
// pointer position whose drag-mask pixel is still 0 and whose merged colour equals the press colour; a
// release without a drag fills at the press point. Each area is filled at most once per press.

#include <cstdint>

#include "core/tile/tiled_image.h"

class CToolController;

class CBucketDrag {
public:
    static constexpr double kDragThreshold = 10.0;

    // Clears the drag mask (sized to the document) and remembers the press point and its merged colour.
    void Press(CToolController& controller, int x, int y);
    void Move(CToolController& controller, int x, int y, uint32_t colour);
    // Enters drag-fill mode now (the caller measured the drag) and fills at the press point.
    void BeginDragFill(CToolController& controller, uint32_t colour);
    // Fills at the press point when no drag fill happened, clears the drag mask and frees the document's
    // merged-image cache.
    void Release(CToolController& controller, uint32_t colour);

    bool Dragged() const { return m_dragged; }
    const koru::CImageTile8& GetDragMask() const { return m_mask; }

private:
    koru::CImageTile8 m_mask;
    int m_pressX = 0;
    int m_pressY = 0;
    uint32_t m_pressColour = 0;
    bool m_dragged = false;
};
