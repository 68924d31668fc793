#pragma once
// The document-side half of a canvas view's refresh: pyramids, backups, the modified flag and the changed
// marks of layers and folders. What reaches the screen is left to the subclass through the display hooks
// (the canvas window's view, or a recording view in tests).

#include <memory>

#include "canvas/base/canvas_view.h"
#include "render/view_compositor.h"

class CDocumentView : public CCanvasView {
public:
    explicit CDocumentView(CDocument* document)
        : m_document(document), m_compositor(std::make_unique<CViewCompositor>(this))
    {
    }

    CDocument* GetDocument() const override { return m_document; }
    void SetDocument(CDocument* document) { m_document = document; }
    // The tile compositor of the view, created with it.
    CViewCompositor& GetCompositor() const { return *m_compositor; }

    void UpdateLayer(CLayer* layer) override;
    void UpdateLayerRect(CLayer* layer, const TRect& r) override;
    void RefreshLayerImage(CLayer* layer) override;
    void UpdateMovedLayer(CLayer* layer, bool isCurrent) override;
    void UpdateLayerMaskRect(CLayer* layer, const TRect& r) override;
    void UpdateLayerMask(CLayer* layer) override;
    void RefreshLayerMask(CLayer* layer) override;
    void UpdateSelectionRect(const TRect& r) override;
    void UpdateSelection() override;
    void SelectionReplaced(const TRect& r) override;
    void SelectionCleared() override;
    void SelectionFilled() override;
    void RefreshVectorLayers(int layerIndex) override;
    void InvalidateCaches() override;
    void UpdateAll() override { RepaintCanvasRect(TRect()); }
    void RenderRect(int x, int y, int width, int height, const TRenderOptions& options) override;
    int GetCanvasWidth() const override;
    int GetCanvasHeight() const override;
    const CViewOptions* GetViewOptions() const override;
    void InvalidateCanvasRect(const TRect& r) override;
    void RepaintRect(const TRect& r, bool request) override
    {
        (void)request;
        RepaintCanvasRect(r);
    }
    void MarkCompositeDirty(int x, int y, int w, int h) override;

protected:
    // Display hooks. r in canvas pixels; a 0 x 0 r is the whole canvas.
    virtual void RepaintCanvasRect(const TRect& r) { (void)r; }
    virtual void InvalidateRenderCache() {}
    virtual void InvalidateRenderRect(const TRect& r) { (void)r; }

private:
    // A whole layer changed: pyramids rebuilt, caches invalidated, modified, changed marks, full repaint.
    void WholeLayerChanged(CLayer* layer, bool clearThumbnails, bool backup);

    CDocument* m_document = nullptr;  // not owned
    std::unique_ptr<CViewCompositor> m_compositor;
};
