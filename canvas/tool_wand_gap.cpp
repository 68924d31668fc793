// The magic wand's gap-closing floods.

#include "brush/base/paint_context.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "tools/canvas_barrier.h"
#include "tools/gap_closing.h"

bool CToolController::WandFloodCanvasGap(int seedX, int seedY, koru::CImageTile8& region, bool addSelection)
{
    CDocument* doc = GetDocument();
    // A gap width of zero or less means no gap closing: the result is false and region stays
    // untouched.
    if (!doc || !m_paintContext || m_paintContext->GetWandGapWidth() <= 0)
        return false;
    koru::CImageTile8 barrier;
    if (!barrier.Resize(doc->GetWidth(), doc->GetHeight()) ||
        !BuildCanvasBarrierForWand(*doc, barrier, seedX, seedY, m_paintContext->GetWandTolerance(), addSelection))
        return false;
    // The null clip leaves this flood bounded by the canvas-sized barrier alone, while
    // WandFloodLayerGap passes its caller's clip.
    return FloodWithGapClosing(seedX, seedY, nullptr, barrier, region, m_paintContext->GetWandGapWidth());
}

bool CToolController::WandFloodLayerGap(int seedX, int seedY, CLayer* layer, const TRect* clip,
                                        koru::CImageTile8& region)
{
    if (!layer || !m_paintContext || m_paintContext->GetWandGapWidth() <= 0)
        return false;
    koru::CImageTile8 barrier;
    // The barrier takes its size from region, not from the document, so the caller must size
    // region before the call.
    if (!barrier.Resize(region.Width(), region.Height()) ||
        !layer->BuildLayerBarrierForWand(barrier, seedX, seedY, m_paintContext->GetWandTolerance()))
        return false;
    return FloodWithGapClosing(seedX, seedY, clip, barrier, region, m_paintContext->GetWandGapWidth());
}
