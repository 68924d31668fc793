#pragma once
// The refresh interface of a canvas's view: what the document commands and the undo history call after
// they changed the document. They never repaint by themselves. The view of the canvas window implements it;
// CDocumentView (canvas/document_view.h) does the document-side part of every refresh and leaves the
// display part to its subclass.

#include "brush/base/stroke_list.h"
#include "canvas/base/view_transform.h"
#include "core/image/point.h"
#include "core/image/rect.h"

class CDocument;
class CLayer;

// Options of a view re-render; the undo restores pass the defaults.
struct TRenderOptions {
    bool selectionOutline = true;
};

class CCanvasView {
public:
    virtual ~CCanvasView() = default;

    virtual CDocument* GetDocument() const = 0;

    // A whole layer changed: thumbnails cleared, pyramids rebuilt, current layer backed up, caches
    // invalidated, document modified, layer and its folders marked changed.
    virtual void UpdateLayer(CLayer* layer) = 0;
    // A layer's pixels changed in r (layer coordinates): pyramids rebuilt there, modified, r repainted at
    // the layer offset.
    virtual void UpdateLayerRect(CLayer* layer, const TRect& r) = 0;
    // A layer image was cleared: as UpdateLayer without the thumbnail clear.
    virtual void RefreshLayerImage(CLayer* layer) = 0;
    // A layer moved: as UpdateLayer; the current layer is backed up only when isCurrent.
    virtual void UpdateMovedLayer(CLayer* layer, bool isCurrent) = 0;
    // A layer's mask changed in r (mask coordinates).
    virtual void UpdateLayerMaskRect(CLayer* layer, const TRect& r) = 0;
    virtual void UpdateLayerMask(CLayer* layer) = 0;
    // A mask was cleared: the layer and its mask-derived images rebuilt.
    virtual void RefreshLayerMask(CLayer* layer) = 0;
    virtual void UpdateSelectionRect(const TRect& r) = 0;
    virtual void UpdateSelection() = 0;
    // layerIndex -1: every vector layer's objects re-rendered.
    virtual void RefreshVectorLayers(int layerIndex) = 0;
    virtual void InvalidateCaches() = 0;
    virtual void UpdateAll() = 0;
    // Re-renders the display cache over the rectangle clipped to the canvas; all four 0: the whole canvas.
    virtual void RenderRect(int x, int y, int width, int height, const TRenderOptions& options) = 0;
    virtual void CenterCanvas() = 0;
    virtual int GetViewWidth() const = 0;
    virtual int GetViewHeight() const = 0;
    virtual TPointD WindowToCanvas(const TPointD& p) const = 0;
    virtual TPointD CanvasToWindow(const TPointD& p) const = 0;

    // ---- What the stroke road calls ----
    // The document's composite cache and the view's render cache dirty over r (canvas pixels).
    virtual void InvalidateCanvasRect(const TRect& r) = 0;
    // Repaints the view over r (canvas pixels); request: the repaint is asked of the window at once.
    virtual void RepaintRect(const TRect& r, bool request) = 0;
    // The document's composite cache dirty over the rectangle.
    virtual void MarkCompositeDirty(int x, int y, int w, int h) = 0;

    CViewTransform& GetTransform() { return m_transform; }
    const CViewTransform& GetTransform() const { return m_transform; }
    // The raw-input trail of the current stroke, and a copy of the last finished stroke.
    CStrokeList& GetInputTrail() { return m_inputTrail; }
    CStrokeList& GetLastStroke() { return m_lastStroke; }

private:
    CViewTransform m_transform;
    CStrokeList m_inputTrail;
    CStrokeList m_lastStroke;
};

// (x, y) of the canvas at the scale of a tile whose level-0 rectangle is rect.
inline TPointD CanvasToTile(double x, double y, double scale, const TRect& rect)
{
    return TPointD((x - rect.x) * scale, (y - rect.y) * scale);
}
