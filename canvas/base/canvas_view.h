#pragma once
// The refresh interface of a canvas's view: what the document commands and the undo history call after
// they changed the document. They never repaint by themselves. The view of the canvas window implements it;
// CDocumentView (canvas/document_view.h) does the document-side part of every refresh and leaves the
// display part to its subclass.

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
};
