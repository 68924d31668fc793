#pragma once
// The tile compositor of a canvas view: one display tile (128 x 128, or a smaller partial refresh) composed
// from the document at one pyramid level: background, onion skins, every layer with the compositor's layer
// model (clipping groups, mask and stencil layers, folders with their own buffers, pass-through folders),
// pending moves, filter previews and transform previews in place of stored pixels, the display transform,
// the checkerboard, the selection overlay and the surround beyond the canvas.
//
// Tile request: target receives the tile; rect is the canvas area it covers; level 0..10 and scale 0.5^level;
// canvas point (x, y) lies at tile pixel ((x - rect.x) scale, (y - rect.y) scale). jobSlot -1 (serial, the
// buffers of slot 0) or 0..15 selects the layers' per-slot buffers and every blit's row buffer.
//
// Threads: tasks on distinct slots may render tiles of one view at once; each writes its target and its
// slot's buffers and only reads the document, the view options, the transform tool and the quad lists.
// PrepareMeshQuads runs on the calling thread before the tiles of a full refresh.

#include <cstdint>

#include "core/image/image.h"
#include "core/image/rect.h"
#include "render/transform_preview.h"

class CCanvasView;
class CDocument;
class CFilterPreview;
class CViewOptions;
class CViewTransformSource;

class CViewCompositor {
public:
    explicit CViewCompositor(CCanvasView* view) : m_view(view) {}
    CViewCompositor(const CViewCompositor&) = delete;
    CViewCompositor& operator=(const CViewCompositor&) = delete;

    CCanvasView* GetView() const { return m_view; }
    // The view's transform tool and filter preview (not owned; null for none).
    void SetTransformSource(CViewTransformSource* source) { m_transform = source; }
    CViewTransformSource* GetTransformSource() const { return m_transform; }
    void SetFilterPreview(const CFilterPreview* preview) { m_filterPreview = preview; }
    const CFilterPreview* GetFilterPreview() const { return m_filterPreview; }

    // Sampling of transform previews: 0 nearest, 1 bilinear, 2 bicubic (the transform panels' filter index).
    uint32_t interpolationMode = 0;

    // Every full refresh, before its tiles: the distort corners of a free transform, then the mesh quad
    // lists for the level.
    void PrepareMeshQuads(int level);
    const TPreviewQuadLists& GetQuadLists() const { return m_quads; }

    // ComposeViewTile, then PaintOutsideCanvas.
    void RenderTile(koru::CImage32& target, const TRect& rect, int level, double scale, int jobSlot);
    // Everything inside the canvas.
    void ComposeViewTile(koru::CImage32& target, const TRect& rect, int level, double scale, int jobSlot);
    // Onion skins and all layers.
    void ComposeLayersAtLevel(koru::CImage32& target, const TRect& rect, int level, double scale, int jobSlot);
    void DrawOnionSkins(koru::CImage32& target, const TRect& rect, int level, double scale, int jobSlot);
    // The surround colour over the target's part beyond the canvas's right and bottom edges; a partial
    // refresh passes its whole tile with the partial rectangle.
    void PaintOutsideCanvas(koru::CImage32& target, const TRect& rect, double scale) const;

    // The view options the tile reads (the view's, else the document's, else the defaults).
    const CViewOptions& GetOptions() const;

private:
    CDocument* Document() const;

    CCanvasView* m_view;                              // owner
    CViewTransformSource* m_transform = nullptr;      // not owned
    const CFilterPreview* m_filterPreview = nullptr;  // not owned
    TPreviewQuadLists m_quads;
};
