// The bucket tool's fill: the region around a click found by a flood of the canvas or of the current
// layer (with or without gap closing), widened or narrowed, its edge graded, and painted with one undo step.

#include <cmath>
#include <type_traits>

#include "brush/base/paint_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/perf_counters.h"
#include "canvas/tool_controller.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_flood.h"
#include "core/util/memory.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "document/layer_placement.h"
#include "tools/base/selection.h"
#include "tools/canvas_barrier.h"
#include "tools/document_flood.h"
#include "tools/gap_closing.h"
#include "tools/region_fill.h"

namespace {

// Turns one click into an 8-bit coverage image of canvas size and paints the current layer through
// it. BucketFill checks the layer and the selection, then picks one of four paths from the
// reference setting and from whether the gap width is above 0. A path floods a fresh region and,
// on success, hands it to FillRegion, which changes the region in place before painting.
// MergeIntoDragMask has to run after FillRegion, so that the drag mask collects the widened and
// graded coverage and not the raw flood.
const char* const kCaptionBucket = "Fill (Bucket)";
const char* const kCaptionBucketMask = "Fill Mask (Bucket)";

// The flood of one edit target from the seed (canvas pixels): on the image itself when it covers the
// canvas at offset 0, else on a canvas-sized copy placed at its offset (a 32-bit layer's frames drawn
// over the copy).
template <class TTiled>
bool FloodPlaced(const TTiled& image, int offsetX, int offsetY, int width, int height,
                 const koru::CImageTile32* frames, koru::CImageTile8& region, int seedX, int seedY, int tolerance,
                 const TRect* clip)
{
    koru::TFloodResult result;
    // placed must live as long as source, which may point at it. Because source has the size of
    // the canvas, the seed and the clip need no shift by the offset.
    TTiled placed;
    const TTiled* source = PlaceAtCanvasSize(image, offsetX, offsetY, width, height, false, frames, placed);
    return source && source->ScanlineFlood(region, seedX, seedY, 255, tolerance, clip, &result);
}

bool NewRegion(const CDocument& doc, koru::CImageTile8& region)
{
    return region.Resize(doc.GetWidth(), doc.GetHeight());
}

}  // namespace

void CToolController::MergeIntoDragMask(const koru::CImageTile8& region, koru::CImageTile8& dragMask)
{
    // Both images share canvas coordinates, so the used rectangle serves as source and target
    // alike. kOpOr adds to the coverage of earlier calls instead of replacing it.
    const TRect used = region.GetUsedRect();
    if (used.IsEmpty())
        return;
    TBlendContext8 ctx = InitBlendParams8(kOpOr);
    dragMask.BltRectNoMask(&ctx, used.x, used.y, region, used.x, used.y, used.w, used.h);
}

void CToolController::BucketFill(int x, int y, uint32_t colour, koru::CImageTile8& dragMask)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    if (!doc || !m_paintContext)
        return;
    CLayer* layer = doc->GetCurrentLayer();
    if (!layer || layer->IsHiddenOrLocked() || !layer->IsPixelLayer())
        return;
    // clipRect is declared out here because clip points at it until the fill ends. No selection,
    // or an empty one, leaves clip null and the flood unbounded. A click on a pixel with mask
    // value 0 ends the call, while a value of 1 is enough to go on.
    TRect clipRect;
    const TRect* clip = nullptr;
    if (const CSelection* selection = doc->GetCurrentSelection()) {
        if (selection->IsNotEmpty()) {
            uint8_t v = 0;
            selection->GetMask().GetPixel(&v, x, y);
            if (v == 0)
                return;
            clipRect = selection->GetMask().GetContentRect();
            clip = &clipRect;
        }
    }
    // The early returns all stand above this call; a return added between here and EndBusyCursor
    // would leave the busy cursor on.
    BeginBusyCursor(true);
    const CPaintContext& pc = *m_paintContext;
    if (pc.GetBucketErase())
        colour = 0;
    const bool gap = pc.GetBucketGapWidth() > 0;
    if (pc.GetBucketReference() == 0) {
        if (gap) {
            BucketFillCanvasGap(x, y, colour, layer, clip, dragMask);
        } else {
            koru::CImageTile8 region;
            bool found = false;
            if (NewRegion(*doc, region)) {
                const CPerfScope perf(kPerfBucketFlood);
                found = FloodDocumentComposite(*doc, region, x, y, 255, pc.GetBucketTolerance(), false, clip,
                                               nullptr);
            }
            // The cache is released whether or not the flood found anything, and before FillRegion
            // alters the layer.
            doc->FreeCompositeCache();
            if (found)
                FillRegion(region, colour, layer);
            MergeIntoDragMask(region, dragMask);
        }
    } else if (gap) {
        BucketFillLayerGap(x, y, colour, layer, clip, dragMask);
    } else {
        koru::CImageTile8 region;
        if (NewRegion(*doc, region) && FloodLayer(*layer, x, y, clip, region)) {
            FillRegion(region, colour, layer);
            MergeIntoDragMask(region, dragMask);
        }
    }
    EndBusyCursor();
}

// Needs a document and a paint context, which BucketFill has checked before calling. While the
// mask is edited the flood reads the mask's image at the mask's own offset, otherwise the image of
// the layer's kind.
bool CToolController::FloodLayer(const CLayer& layer, int x, int y, const TRect* clip, koru::CImageTile8& region)
{
    const CDocument* doc = GetDocument();
    const int w = doc->GetWidth(), h = doc->GetHeight(), tol = m_paintContext->GetBucketTolerance();
    const CPerfScope perf(kPerfBucketFlood);
    if (layer.IsEditingMask()) {
        const CLayerMask& mask = *layer.GetMask();
        return FloodPlaced(mask.GetImage(), mask.GetOffsetX(), mask.GetOffsetY(), w, h, nullptr, region, x, y, tol,
                           clip);
    }
    if (!layer.IsEditingPixels())
        return false;
    const int ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
    switch (layer.GetKind()) {
    case kLayer64bpp:
        return FloodPlaced(layer.GetTiles64(), ox, oy, w, h, nullptr, region, x, y, tol, clip);
    case kLayer32bpp:
        return FloodPlaced(layer.GetTiles32(), ox, oy, w, h,
                           layer.GetFrameList().HasFrames() ? &layer.GetFrameList().GetImage() : nullptr, region, x,
                           y, tol, clip);
    case kLayer8bpp:
        return FloodPlaced(layer.GetTiles8(), ox, oy, w, h, nullptr, region, x, y, tol, clip);
    case kLayer1bpp:
        return FloodPlaced(layer.GetTiles1(), ox, oy, w, h, nullptr, region, x, y, tol, clip);
    default:
        return false;  // 16-bit layers run no flood
    }
}

// False also when the barrier cannot be sized or built; the flood has then not touched region.
bool CToolController::FloodCanvasGap(int seedX, int seedY, koru::CImageTile8& region, const TRect* clip)
{
    CDocument* doc = GetDocument();
    if (!doc || !m_paintContext)
        return false;
    koru::CImageTile8 barrier;
    if (!barrier.Resize(doc->GetWidth(), doc->GetHeight()) ||
        !BuildCanvasBarrier(*doc, barrier, seedX, seedY, m_paintContext->GetBucketTolerance()))
        return false;
    return FloodWithGapClosing(seedX, seedY, clip, barrier, region, m_paintContext->GetBucketGapWidth());
}

void CToolController::BucketFillCanvasGap(int seedX, int seedY, uint32_t colour, CLayer* layer, const TRect* clip,
                                          koru::CImageTile8& dragMask)
{
    CDocument* doc = GetDocument();
    koru::CImageTile8 region;
    if (!doc || !NewRegion(*doc, region))
        return;
    if (FloodCanvasGap(seedX, seedY, region, clip))
        FillRegion(region, colour, layer);
    // Runs after a failed flood too; a region still empty adds nothing, since MergeIntoDragMask
    // stops at an empty used rectangle.
    MergeIntoDragMask(region, dragMask);
}

void CToolController::BucketFillLayerGap(int seedX, int seedY, uint32_t colour, CLayer* layer, const TRect* clip,
                                         koru::CImageTile8& dragMask)
{
    CDocument* doc = GetDocument();
    koru::CImageTile8 barrier, region;
    if (!doc || !layer || !m_paintContext || !barrier.Resize(doc->GetWidth(), doc->GetHeight()) ||
        !NewRegion(*doc, region))
        return;
    if (!layer->BuildLayerBarrier(barrier, seedX, seedY, m_paintContext->GetBucketTolerance()))
        return;
    if (FloodWithGapClosing(seedX, seedY, clip, barrier, region, m_paintContext->GetBucketGapWidth())) {
        FillRegion(region, colour, layer);
        MergeIntoDragMask(region, dragMask);
    }
}

void CToolController::FillRegion(koru::CImageTile8& region, uint32_t colour, CLayer* layer)
{
    FinishLiquify();
    CDocument* doc = GetDocument();
    if (!doc || !layer || !m_paintContext || !m_undo)
        return;
    // The sign chooses the direction: 3 grows the region by 3, -3 shrinks it by 3, and 0 skips
    // both.
    const int e = m_paintContext->GetBucketExpand();
    {
        const CPerfScope perf(kPerfBucketExpand);
        // A region that cannot be grown or shrunk for lack of memory is not filled.
        if (e > 0 && !region.ExtendSquare(e, nullptr))
            return;
        if (e < 0 && !region.ShrinkSquare(-e, nullptr))
            return;
    }
    // The edge is graded after the resizing, over the used rectangle as it now stands; graded
    // first, the soft edge itself would be grown or shrunk. A failure here returns before
    // PaintCoverage, so the layer stays unpainted.
    if (m_paintContext->GetBucketAntialias() && !region.AntialiasEdge(region.GetUsedRect()))
        return;
    const CPerfScope perf(kPerfBucketFill);
    PaintCoverage(layer, region, colour, kCaptionBucket, kCaptionBucketMask);
}
