/*
 * Builds the wall masks that a fill on the merged canvas runs against, by comparing the composite
 * with the colour at the seed. The bucket's version first floods from the seed to learn which
 * tiles matter and composites only near them; the wand's version composites the whole canvas and
 * can add the selection as walls. Both clear the barrier when they fail after starting to build
 * it.
 */
#include "tools/canvas_barrier.h"

#include <cstdint>

#include "canvas/base/perf_counters.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/util/memory.h"
#include "document/document.h"
#include "render/composite_option_sets.h"
#include "render/difference_mask.h"
#include "tools/base/selection.h"
#include "tools/document_flood.h"

namespace {

constexpr int32_t kPreFloodCap = 0x400000;

// The unsigned casts turn negative coordinates into very large ones, so one comparison per axis
// covers both ends.
bool SeedInside(const CDocument& doc, const koru::CImageTile8& barrier, int x, int y)
{
    return unsigned(x) < unsigned(doc.GetWidth()) && unsigned(y) < unsigned(doc.GetHeight()) &&
           barrier.Width() == doc.GetWidth() && barrier.Height() == doc.GetHeight();
}

// The options of the merged image the seed colour comes from: over the document background, halftones
// drawn as coverage, honouring the show-active-layer-only flag.
TCompositeOptions BarrierOptions(const CDocument& doc, int tolerance)
{
    TCompositeOptions options = CanvasCompositeOptions(doc);
    options.background = DocumentBackground(doc);
    options.ignoreHalftone = true;
    options.colorTolerance = tolerance;
    return options;
}

}  // namespace

bool BuildCanvasBarrier(CDocument& document, koru::CImageTile8& barrier, int seedX, int seedY, int tolerance)
{
    if (!SeedInside(document, barrier, seedX, seedY))
        return false;
    uint32_t seed = 0;
    document.GetMergedPixelWithBackground(&seed, seedX, seedY);
    koru::CImageTile8 near;
    bool nearDone = false;
    {
        // The enclosing braces end this timing before the barrier's own counter starts.
        const CPerfScope perf(kPerfFillPreFlood);
        // A false result is not an error here: if near cannot be sized, or the flood fails or
        // reaches its cap, nearDone stays false and the whole canvas is composited instead.
        if (near.Resize(document.GetWidth(), document.GetHeight()))
            nearDone = FloodDocumentComposite(document, near, seedX, seedY, 255, tolerance, false, nullptr,
                                              &kPreFloodCap);
        // Freed on both outcomes, since the flood leaves its merged-row cache to the caller.
        document.FreeCompositeCache();
    }
    const CPerfScope perf(kPerfFillBarrier);
    const TCompositeOptions options = BarrierOptions(document, tolerance);
    barrier.Clear();
    const koru::COutOfMemoryWatch memory;
    const bool ok = nearDone ? CompositeDifferenceMaskTiles(document, barrier, near, options, seed)
                             : CompositeDifferenceMask(barrier, document, options, seed, nullptr, nullptr);
    near.Clear();
    // A half-built mask would have openings where walls belong, so it is cleared instead of handed
    // back.
    if (!ok || memory.Failed()) {
        barrier.Clear();
        return false;
    }
    barrier.Optimize();
    return true;
}

bool BuildCanvasBarrierForWand(CDocument& document, koru::CImageTile8& barrier, int seedX, int seedY,
                               int tolerance, bool addSelection)
{
    if (!SeedInside(document, barrier, seedX, seedY))
        return false;
    const CPerfScope perf(kPerfFillBarrier);
    uint32_t seed = 0;
    document.GetMergedPixelWithBackground(&seed, seedX, seedY);
    const TCompositeOptions options = BarrierOptions(document, tolerance);
    barrier.Clear();
    const koru::COutOfMemoryWatch memory;
    if (!CompositeDifferenceMask(barrier, document, options, seed, nullptr, nullptr)) {
        barrier.Clear();
        return false;
    }
    const CSelection* selection = document.GetCurrentSelection();
    // Added after the composite so that both sources of walls combine; a missing or empty
    // selection leaves the barrier as it is.
    if (addSelection && selection && selection->GetMask().IsNotEmpty()) {
        const TBlendContext8 ctx = InitBlendParams8(kOpAddLocked);
        const koru::CImageTile8& mask = selection->GetMask();
        barrier.BltRectNoMask(&ctx, 0, 0, mask, 0, 0, mask.Width(), mask.Height());
    }
    // The selection blend's result is not looked at, so a shortage of memory during it is noticed
    // only through the watch.
    if (memory.Failed()) {
        barrier.Clear();
        return false;
    }
    barrier.Optimize();
    return true;
}
