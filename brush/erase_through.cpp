// Erase-through: one coverage image erased out of every eligible layer of the document.

#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_buffers.h"
#include "brush/brush_engine.h"
#include "brush/tile_merge.h"
#include "canvas/base/view_options.h"
#include "core/blend/blend_mode.h"
#include "document/document.h"
#include "document/layer.h"

namespace {

void RestoreRect(koru::CImageTile1& d, const koru::CImageTile1& s, const TRect& r) { CopyTilesRect1(d, s, r); }
void RestoreRect(koru::CImageTile8& d, const koru::CImageTile8& s, const TRect& r) { CopyTilesRect8(d, s, r); }
void RestoreRect(koru::CImageTile32& d, const koru::CImageTile32& s, const TRect& r) { CopyTilesRect32(d, s, r); }
void RestoreRect(koru::CImageTile64& d, const koru::CImageTile64& s, const TRect& r) { CopyTilesRect64(d, s, r); }

// The layer's first touch in this stroke saves its cells into its pre-stroke copy; then the rectangle is
// restored from the copy and, when asked, the coverage erased at the layer's displacement.
template <class TTiled, class TCtx>
void EraseLayer(TTiled& image, TTiled& saved, CDirtyGrid& grid, const TRect& layerRect, const TRect& canvasRect,
                int dx, int dy, const koru::CImageTile16& coverage, const TCtx& ctx, bool erase)
{
    std::vector<TRect> cells;
    grid.MarkRect(layerRect);
    grid.TakeNewDirtyCells(cells);
    for (const TRect& cell : cells)
        saved.CopyTile(cell.x / TTiled::kSide, cell.y / TTiled::kSide, image);
    RestoreRect(image, saved, layerRect);
    if (erase)
        BlendTileRectParallel(&ctx, image, dx, dy, coverage, canvasRect);
}

template <class TCtx>
TCtx EraseContext(int op, int opacity)
{
    TCtx ctx;
    ctx.Init(op);
    ctx.opacity = typename TCtx::Opacity(opacity);
    return ctx;
}

}  // namespace

void CBrush::EraseThroughLayers(const CBrushInfo& brush, const TRect& canvasRect, const koru::CImageTile16& coverage)
{
    if (!document || canvasRect.w <= 0 || canvasRect.h <= 0)
        return;
    const CViewOptions* options = document->GetViewOptions();
    const bool skipClipping = options && options->skipClippingInEdits;
    const bool eraser = brush.kind == kBrushEraser;
    const bool erase = eraser || brush.kind == kBrushUnified;
    // Each kind erases as its plain merge does: the eraser's coverage already holds the brush opacity
    // (and it lowers 8-bit values proportionally); the unified kind's coverage does not.
    const int alpha8 = eraser ? 255 : brush.OpacityLevel8(), alpha16 = eraser ? 65535 : brush.OpacityLevel16();
    for (int i = 0; i < document->GetLayerCount(); ++i) {
        CLayer* layer = document->GetLayer(i);
        if (!layer)
            continue;
        const int kind = layer->GetKind();
        // The 32-bit images of text, pen and vector layers are derived: only the pixel kinds are erased.
        if (kind != kLayer1bpp && kind != kLayer8bpp && kind != kLayer32bpp && kind != kLayer64bpp)
            continue;
        if (!document->IsLayerVisible(i) || document->IsLayerLocked(i) || (skipClipping && layer->IsClipping()))
            continue;
        const int ox = layer->GetOffsetX(), oy = layer->GetOffsetY();
        TRect layerRect = canvasRect.Translated(-ox, -oy);
        const TRect hit = TRect::Intersected(layerRect, layer->GetBoundsCache());
        if (hit.w <= 0 || hit.h <= 0)
            continue;
        layerRect = TRect::Intersected(layerRect, TRect(0, 0, layer->GetWidth(), layer->GetHeight()));
        if (layerRect.w <= 0 || layerRect.h <= 0)
            continue;
        // A stroke's first use of a layer whose work images do not match its size starts them afresh.
        if (layer->GetDirtyGrid().Width() != layer->GetWidth() || layer->GetDirtyGrid().Height() != layer->GetHeight())
            layer->ResizeWorkImages();
        CDirtyGrid& grid = layer->GetDirtyGrid();
        switch (kind) {
        case kLayer64bpp:
            EraseLayer(layer->GetTiles64(), layer->GetWork64(), grid, layerRect, canvasRect, -ox, -oy, coverage,
                       EraseContext<TBlendContext64>(kOpEraseProportional, alpha16), erase);
            break;
        case kLayer32bpp:
            EraseLayer(layer->GetTiles32(), layer->GetWork32(), grid, layerRect, canvasRect, -ox, -oy, coverage,
                       EraseContext<TBlendContext32>(kOpEraseProportional, alpha8), erase);
            break;
        case kLayer8bpp:
            EraseLayer(layer->GetTiles8(), layer->GetWork8(), grid, layerRect, canvasRect, -ox, -oy, coverage,
                       EraseContext<TBlendContext8>(eraser ? kOpEraseValuesProportional : kOpSubLocked, alpha8),
                       erase);
            break;
        default:  // 1 bit: only the eraser kind erases
            EraseLayer(layer->GetTiles1(), layer->GetWork1(), grid, layerRect, canvasRect, -ox, -oy, coverage,
                       EraseContext<TBlendContextBits>(kOpSubLocked, alpha8), eraser);
            break;
        }
    }
}
