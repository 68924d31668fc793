#pragma once
// The refresh interface of a canvas's view: what the document commands and the undo history call after
// they changed the document. They never repaint by themselves. The view of the canvas window implements it;
// CDocumentView (canvas/document_view.h) does the document-side part of every refresh and leaves the
// display part to its subclass.

#include <functional>
#include <mutex>
#include <vector>

#include "brush/base/stroke_list.h"
#include "canvas/base/render_request.h"
#include "canvas/base/view_navigator.h"
#include "canvas/base/view_transform.h"
#include "core/image/dirty_grid.h"
#include "core/image/image.h"
#include "core/image/point.h"
#include "core/image/rect.h"
#include "filters/base/filter_preview.h"

class CDocument;
class CLayer;
class CSelection;
class CViewOptions;

namespace koru {
class CImage32;
}  // namespace koru

// A scroll bar as the view drives it; the canvas window adapts its own bars to it.
class CScrollBar {
public:
    virtual ~CScrollBar() = default;
    virtual int GetMaximum() const = 0;
    virtual int GetValue() const = 0;
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual void SetPageStep(int step) = 0;
    virtual void SetValue(int value) = 0;
};

// A button drawn over the canvas (the canvas window's share buttons): its picture, its window rectangle, and
// what a press on it runs while it is visible.
struct TOverlayButton {
    koru::CImage32 picture;
    TRect rect;
    bool visible = false;
    std::function<void()> callback;
};

// Options of a view re-render; the undo restores pass the defaults.
struct TRenderOptions {
    bool selectionOutline = true;
};

class CCanvasView {
public:
    virtual ~CCanvasView() = default;

    virtual CDocument* GetDocument() const = 0;

    // ---- Change notifications: what an edit calls after its undo step and pixel work ----
    // Rectangles are in the changed image's pixels: layer pixels (canvas minus the layer offset) for a
    // layer, mask pixels for a mask, canvas pixels for a selection; the view adds the offset where it
    // addresses the canvas. A null selection is the document's current one.
    //
    // A whole layer changed: thumbnails cleared, everything derived rebuilt, the current layer backed up
    // (only with takeBackup), caches invalidated, modified, the layer and its folders marked changed.
    virtual void UpdateLayer(CLayer* layer, bool takeBackup) = 0;
    void UpdateLayer(CLayer* layer) { UpdateLayer(layer, true); }
    // The layer's pixels changed in r: derived images and thumbnails rebuilt there, the current layer's
    // backup synchronised there, r invalidated at the layer offset, modified, changed marks. An empty r
    // still sets the modified flag and the marks.
    virtual void UpdateLayerRect(CLayer* layer, const TRect& r) = 0;
    void UpdateLayerRect(CLayer* layer, int x, int y, int w, int h) { UpdateLayerRect(layer, TRect(x, y, w, h)); }
    // The edit target's image was cleared: its derived images emptied, backup, caches, modified, marks.
    virtual void UpdateLayerCleared(CLayer* layer) = 0;
    // The mask was cleared: the layer rebuilt, the mask backup reloaded, the edit target's derived images
    // emptied, backup, caches, modified, marks.
    virtual void UpdateLayerAndMaskCleared(CLayer* layer) = 0;
    // The mask changed in r: nothing without a mask; else its pyramid rebuilt there, r invalidated at the
    // mask offset, modified, marks, the mask backup synchronised there.
    virtual void UpdateLayerMaskRect(CLayer* layer, const TRect& r) = 0;
    void UpdateLayerMaskRect(CLayer* layer, int x, int y, int w, int h)
    {
        UpdateLayerMaskRect(layer, TRect(x, y, w, h));
    }
    // UpdateLayerMaskRect over the whole mask.
    virtual void UpdateLayerMask(CLayer* layer) = 0;
    // The selection's mask changed in r: uniform tiles folded, its pyramid rebuilt over r widened to 128,
    // the document's selection copy synchronised over r, caches invalidated.
    virtual void UpdateSelectionRect(CSelection* selection, const TRect& r) = 0;
    void UpdateSelectionRect(CSelection* selection, int x, int y, int w, int h)
    {
        UpdateSelectionRect(selection, TRect(x, y, w, h));
    }
    // UpdateSelectionRect over the whole mask.
    virtual void UpdateSelection(CSelection* selection) = 0;
    // The mask was emptied / filled with 255: pyramid and preview follow, the selection copy reloaded,
    // caches invalidated.
    virtual void UpdateSelectionCleared(CSelection* selection) = 0;
    virtual void UpdateSelectionAll(CSelection* selection) = 0;
    // The mask was cleared and redrawn inside r: folded, the pyramid emptied and rebuilt over r, the
    // selection copy reloaded, caches invalidated.
    virtual void UpdateSelectionMoved(CSelection* selection, const TRect& r) = 0;
    void UpdateSelectionMoved(CSelection* selection, int x, int y, int w, int h)
    {
        UpdateSelectionMoved(selection, TRect(x, y, w, h));
    }
    // The same under the names the commands use; the selection forms take the current selection.
    void RefreshLayerImage(CLayer* layer) { UpdateLayerCleared(layer); }
    void UpdateMovedLayer(CLayer* layer, bool isCurrent) { UpdateLayer(layer, isCurrent); }
    void RefreshLayerMask(CLayer* layer) { UpdateLayerAndMaskCleared(layer); }
    void UpdateSelectionRect(const TRect& r) { UpdateSelectionRect(nullptr, r); }
    void UpdateSelection() { UpdateSelection(nullptr); }
    void SelectionReplaced(const TRect& r) { UpdateSelectionMoved(nullptr, r); }
    void SelectionCleared() { UpdateSelectionCleared(nullptr); }
    void SelectionFilled() { UpdateSelectionAll(nullptr); }
    // layerIndex -1: every vector layer's objects re-rendered.
    virtual void RefreshVectorLayers(int layerIndex) = 0;
    // layerIndex -1: every layer. The material outline caches built again: at no offset, then, for a visible
    // layer, every visible material at the layer's pending move where the move takes it along.
    virtual void RebuildMaterialOutlines(int layerIndex) { (void)layerIndex; }
    virtual void InvalidateCaches() = 0;
    // Every cached display tile dropped (rebuilt on demand).
    void FreeTileCache() { InvalidateCaches(); }
    virtual void UpdateAll() = 0;
    // A render of the whole view with the flags of request; without a screen, UpdateAll.
    virtual void Update(const TRenderRequest& request)
    {
        (void)request;
        UpdateAll();
    }
    // While a rotation is dragged: quick, nearest-neighbour.
    virtual void UpdateRotating() { Update(TRenderRequest::Rotating()); }
    // Renders the canvas rectangle into the screen; without a screen, as RepaintRect.
    virtual void UpdateRect(const TRect& r, const TRenderRequest& request)
    {
        (void)request;
        RepaintRect(r, false);
    }
    void UpdateRect(const TRect& r) { UpdateRect(r, TRenderRequest()); }
    // The viewport changed: the view's images follow. Draws nothing.
    virtual void Resize(int width, int height) { SetViewportSize(width, height); }
    // Re-renders the display cache over the rectangle clipped to the canvas; all four 0: the whole canvas.
    virtual void RenderRect(int x, int y, int width, int height, const TRenderOptions& options) = 0;
    // Pan (0, 0): the canvas centre at the viewport centre.
    virtual void CenterCanvas();
    // The viewport (the canvas widget's size); the screen image is kept the same size.
    virtual int GetViewWidth() const { return m_viewWidth; }
    virtual int GetViewHeight() const { return m_viewHeight; }
    void SetViewportSize(int width, int height);
    int GetScreenWidth() const { return m_viewWidth; }
    int GetScreenHeight() const { return m_viewHeight; }
    // The document's size; 0 x 0 without one.
    virtual int GetCanvasWidth() const { return 0; }
    virtual int GetCanvasHeight() const { return 0; }
    // The shared view options (zoom steps among them); null without a document.
    virtual const CViewOptions* GetViewOptions() const { return nullptr; }
    TViewGeometry GetGeometry() const;

    // ---- Window and canvas pixels: unrounded, no half-pixel offset; exact inverses ----
    virtual TPointD WindowToCanvas(const TPointD& p) const;
    virtual TPointD CanvasToWindow(const TPointD& p) const;
    void WindowToCanvas(double wx, double wy, double& cx, double& cy) const;
    void CanvasToWindow(double cx, double cy, double& wx, double& wy) const;
    void GetViewCenterOnCanvas(double& cx, double& cy) const;
    void GetCenter(double& cx, double& cy) const { GetViewCenterOnCanvas(cx, cy); }
    // That canvas point shows at the viewport centre.
    void CenterOn(double cx, double cy);
    void SetCenter(double cx, double cy) { CenterOn(cx, cy); }
    // Pans so that the canvas point shows at the window point.
    void PlaceCanvasPoint(double cx, double cy, int wx, int wy);
    // The canvas part the view shows (the rotated view's bounding box): a negative x or y cut to 0, the
    // width and height cut to the canvas size.
    virtual void GetVisibleCanvasRect(TRect& out) const;

    // ---- Filter preview ----
    // The copies a filter dialog's live preview works on (the view compositor draws them while active).
    CFilterPreview& GetFilterPreview() { return m_filterPreview; }
    const CFilterPreview& GetFilterPreview() const { return m_filterPreview; }
    // The filter area of the layer's preview copy (CFilterPreview::GetSelectionOutlineInfo).
    void GetSelectionOutlineInfo(const CLayer* layer, TFilterArea& area)
    {
        m_filterPreview.GetSelectionOutlineInfo(layer, area);
    }

    // ---- Scroll bars (not owned; each operation does nothing while either is not set) ----
    void SetScrollBars(CScrollBar* horizontal, CScrollBar* vertical);
    // Range and page step from the rotated canvas and the viewport, then SyncScrollBars.
    void UpdateScrollBars();
    // The bar values from the pan; the middle of each range is a centred canvas.
    void SyncScrollBars();
    // The pan from the bar values.
    void ScrollBarsToPan();

    // The pointer is over the canvas widget (its enter and leave events set it).
    void SetPointerInside(bool inside) { m_pointerInside = inside; }
    bool IsPointerInside() const { return m_pointerInside; }

    // ---- Overlay buttons, in the order appended; the canvas window places them ----
    std::vector<TOverlayButton>& GetOverlayButtons() { return m_overlayButtons; }
    const std::vector<TOverlayButton>& GetOverlayButtons() const { return m_overlayButtons; }
    // The index of the visible button containing the window point, or -1.
    int HitOverlayButton(double x, double y) const;

    // ---- What the stroke road calls ----
    // The document's composite cache and the view's render cache dirty over r (canvas pixels).
    virtual void InvalidateCanvasRect(const TRect& r) = 0;
    // Repaints the view over r (canvas pixels); request: the repaint is asked of the window at once.
    virtual void RepaintRect(const TRect& r, bool request) = 0;
    // The document's composite cache dirty over the rectangle.
    virtual void MarkCompositeDirty(int x, int y, int w, int h) = 0;
    // The same under the render cache's names.
    void InvalidateRect(const TRect& r) { InvalidateCanvasRect(r); }
    void InvalidateRect(int x, int y, int w, int h) { InvalidateCanvasRect(TRect(x, y, w, h)); }
    void InvalidateComposite(int x, int y, int w, int h) { MarkCompositeDirty(x, y, w, h); }

    // ---- Dirty regions: the rectangles of the view's images changed since the canvas widget last repainted ----
    // Any thread that draws adds; the canvas controller drains the list into repaints.
    CDirtyRegionList& GetDirtyRegions() { return m_dirtyRegions; }
    // Records the rectangle of image under the list's mutex, whichever thread adds it.
    void AddDirtyRegion(const koru::CImage32* image, int x, int y, int w, int h)
    {
        m_dirtyRegions.AddLocked(image, x, y, w, h);
    }
    // The whole image; nothing for null.
    void AddDirtyImage(const koru::CImage32* image);
    // The whole screen image.
    void AddDirtyAll() { AddDirtyImage(GetScreenImage()); }
    // The image the view composes the screen into; null while it has none.
    virtual const koru::CImage32* GetScreenImage() const { return nullptr; }
    // Held by whatever reads or writes the screen image's pixels (composing, floating images, the
    // crosshair, the widget's paint). Lock order: the dirty list first, then this; release it before
    // adding a dirty region.
    std::mutex& GetScreenMutex() { return m_screenMutex; }

    // The navigation commands of this view.
    CViewNavigator& GetNavigator() { return m_navigator; }

    // ---- Small pictures of the document (canvas/view_previews.cpp) ----
    // The navigator's image: f = the largest power of two not above 1 at which the canvas fits maxWidth x
    // maxHeight, out in scale; when the scaled canvas is at least 2 x 2 the image takes that size and the
    // document flattened at f (over 0xFFF0F0F0 when the checkerboard shows), mirrored with the view when
    // mirror is set. Otherwise the image is left as it is.
    void RenderNavigatorImage(koru::CImage32& image, int maxWidth, int maxHeight, bool mirror, double& scale);
    // The layer list's preview of one layer or folder, composed at twice the fitting scale and reduced into
    // the whole image.
    void RenderLayerPreview(koru::CImage32& image, int layerIndex);
    // A transform is being previewed (the selection tint is left out of the navigator then).
    virtual bool IsTransformActive() const { return false; }
    // The use-base crosshair through the window point across the screen image; nothing without one.
    virtual void ShowCrosshair(double wx, double wy);
    // The button bar of the current frame item where the overlays last drew it, window pixels; empty while
    // none is shown.
    const TRect& GetMaterialBarRect() const { return m_materialBarRect; }
    void SetMaterialBarRect(const TRect& r) { m_materialBarRect = r; }
    // The pen stroke under the pointer that the overlays highlight; -1 none.
    int GetHighlightedPenStroke() const { return m_highlightedPenStroke; }
    void SetHighlightedPenStroke(int index) { m_highlightedPenStroke = index; }

    CViewTransform& GetTransform() { return m_transform; }
    const CViewTransform& GetTransform() const { return m_transform; }
    // The raw-input trail of the current stroke, and a copy of the last finished stroke.
    CStrokeList& GetInputTrail() { return m_inputTrail; }
    CStrokeList& GetLastStroke() { return m_lastStroke; }

private:
    CViewTransform m_transform{this};
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    CScrollBar* m_scrollH = nullptr;
    CScrollBar* m_scrollV = nullptr;
    bool m_pointerInside = false;
    std::vector<TOverlayButton> m_overlayButtons;
    CStrokeList m_inputTrail;
    CStrokeList m_lastStroke;
    TRect m_materialBarRect;
    int m_highlightedPenStroke = -1;
    CDirtyRegionList m_dirtyRegions;
    std::mutex m_screenMutex;
    CViewNavigator m_navigator{this};
    CFilterPreview m_filterPreview{this};
};

// (x, y) of the canvas at the scale of a tile whose level-0 rectangle is rect.
inline TPointD CanvasToTile(double x, double y, double scale, const TRect& rect)
{
    return TPointD((x - rect.x) * scale, (y - rect.y) * scale);
}
