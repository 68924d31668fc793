#pragma once
// The document-side half of a canvas view's refresh: pyramids, backups, the modified flag and the changed
// marks of layers and folders. What reaches the screen is left to the subclass through the display hooks
// (the canvas window's view, or a recording view in tests).

#include <cstddef>
#include <cstdint>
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

    using CCanvasView::UpdateLayer;
    using CCanvasView::UpdateLayerMaskRect;
    using CCanvasView::UpdateLayerRect;
    using CCanvasView::UpdateSelection;
    using CCanvasView::UpdateSelectionMoved;
    using CCanvasView::UpdateSelectionRect;
    void UpdateLayer(CLayer* layer, bool takeBackup) override;
    void UpdateLayerRect(CLayer* layer, const TRect& r) override;
    void UpdateLayerCleared(CLayer* layer) override;
    void UpdateLayerAndMaskCleared(CLayer* layer) override;
    void UpdateLayerMaskRect(CLayer* layer, const TRect& r) override;
    void UpdateLayerMask(CLayer* layer) override;
    void UpdateSelectionRect(CSelection* selection, const TRect& r) override;
    void UpdateSelection(CSelection* selection) override;
    void UpdateSelectionCleared(CSelection* selection) override;
    void UpdateSelectionAll(CSelection* selection) override;
    void UpdateSelectionMoved(CSelection* selection, const TRect& r) override;
    void RefreshVectorLayers(int layerIndex) override;
    void RebuildMaterialOutlines(int layerIndex) override;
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

    // The steps the notifications are made of. Each notification runs its list in order (document_view.cpp).
    enum class TRefreshStep : uint8_t {
        kClearThumbnails,      // CLayer::ClearThumbnails
        kRefreshAll,           // CLayer::RefreshAll
        kRefreshRect,          // CLayer::RefreshRect over r, thumbnails included
        kClearDerived,         // the edit target's pyramid and thumbnails emptied
        kBackupLayer,          // the current layer's whole backup
        kSyncBackupRect,       // the current layer's backup over r
        kReloadMaskBackup,     // the current layer's whole mask backup
        kMaskRefreshRect,      // the mask's pyramid and thumbnail over r
        kSyncMaskBackupRect,   // the current layer's mask backup over r
        kOptimizeSelection,    // uniform tiles of the selection's mask folded
        kSelectionRefreshRect, // the selection's pyramid over r widened to 128
        kSelectionEmpty,       // pyramid and preview 0
        kSelectionFull,        // pyramid and preview 255
        kSelectionRebuildRect, // pyramid emptied, rebuilt over r, preview 0
        kSyncSelectionRect,    // the document's selection copy over r
        kReloadSelection,      // the document's whole selection copy
        kInvalidateCaches,     // InvalidateCaches
        kInvalidateRect,       // InvalidateRect over r at the layer's or mask's offset
        kSetModified,          // the document's modified flag
        kTouchLayer,           // the layer and its folders marked changed
        kRepaint,              // the display hook: r at the offset, or the whole canvas
        kRebuildOutlines,      // RebuildMaterialOutlines
    };

protected:
    // Called before each step a notification runs; the recording view of the tests lists them.
    virtual void OnRefreshStep(TRefreshStep step) { (void)step; }
    // Display hooks. r in canvas pixels; a 0 x 0 r is the whole canvas.
    virtual void RepaintCanvasRect(const TRect& r) { (void)r; }
    virtual void InvalidateRenderCache() {}
    virtual void InvalidateRenderRect(const TRect& r) { (void)r; }

private:
    struct TRefreshTarget;
    // Runs the steps in order over the target.
    template <size_t N>
    void RunRefresh(const TRefreshStep (&steps)[N], const TRefreshTarget& target);
    void RunRefreshStep(TRefreshStep step, const TRefreshTarget& target);
    CSelection* ResolveSelection(CSelection* selection) const;

    CDocument* m_document = nullptr;  // not owned
    std::unique_ptr<CViewCompositor> m_compositor;
};
