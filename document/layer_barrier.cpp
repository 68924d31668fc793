// The barriers of the fills taken from one layer's edit target.

#include <type_traits>

#include "canvas/base/perf_counters.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/util/memory.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "document/layer_placement.h"

namespace {

// image's barrier, laid onto a width x height copy at the offset first unless it covers that at offset 0.
template <class TTiled>
bool BarrierFromPlaced(const TTiled& image, int offsetX, int offsetY, int width, int height, bool copyAnyway,
                       koru::CImageTile8& barrier, int seedX, int seedY, int tolerance,
                       const koru::CImageTile32* frames = nullptr)
{
    // Declared outside the call because source may point to it: a copy made by PlaceAtCanvasSize
    // has to live until BuildBarrier has read it.
    TTiled placed;
    const TTiled* source = PlaceAtCanvasSize(image, offsetX, offsetY, width, height, copyAnyway, frames, placed);
    return source && source->BuildBarrier(barrier, seedX, seedY, tolerance);
}

}  // namespace

// Lays the edit target out at canvas size before scanning it, so seedX and seedY count from the
// canvas corner. Without an owner there is no canvas size to place it on, and the result is false.
bool CLayer::BuildLayerBarrier(koru::CImageTile8& barrier, int seedX, int seedY, int tolerance) const
{
    const CPerfScope perf(kPerfFillBarrier);
    if (!m_owner)
        return false;
    const int w = m_owner->GetWidth(), h = m_owner->GetHeight();
    // The mask goes before the layer's kind. It is dereferenced without a test, so IsEditingMask
    // may be true only while m_mask is set.
    if (IsEditingMask()) {
        const CLayerMask& mask = *m_mask;
        return BarrierFromPlaced(mask.GetImage(), mask.GetOffsetX(), mask.GetOffsetY(), w, h, false, barrier,
                                 seedX, seedY, tolerance);
    }
    const int ox = GetOffsetX(), oy = GetOffsetY();
    const bool frames = m_frameList.HasFrames();
    switch (GetKind()) {
    case kLayer64bpp:
        return BarrierFromPlaced(m_image64, ox, oy, w, h, frames, barrier, seedX, seedY, tolerance);
    case kLayer32bpp:
        // With frames a copy is forced even if the image already covers the canvas, because the
        // frame image is handed over too and must not end up in the layer's own pixels.
        return BarrierFromPlaced(m_image32, ox, oy, w, h, frames, barrier, seedX, seedY, tolerance,
                                 frames ? &m_frameList.GetImage() : nullptr);
    case kLayer8bpp:
        return BarrierFromPlaced(m_image8, ox, oy, w, h, false, barrier, seedX, seedY, tolerance);
    case kLayer1bpp:
        return BarrierFromPlaced(m_image1, ox, oy, w, h, false, barrier, seedX, seedY, tolerance);
    default:
        return false;
    }
}

// Unlike BuildLayerBarrier, scans the image as it is stored, without placing it on the canvas. The
// seed therefore counts from the image's own corner, and no owner is needed.
bool CLayer::BuildLayerBarrierForWand(koru::CImageTile8& barrier, int seedX, int seedY, int tolerance) const
{
    const CPerfScope perf(kPerfFillBarrier);
    if (IsEditingMask())
        return m_mask->GetImage().BuildBarrier(barrier, seedX, seedY, tolerance);
    switch (GetKind()) {
    case kLayer64bpp:
        return m_image64.BuildBarrier(barrier, seedX, seedY, tolerance);
    case kLayer32bpp: {
        if (!m_frameList.HasFrames())
            return m_image32.BuildBarrier(barrier, seedX, seedY, tolerance);
        // The method is const and the frames are needed just for this scan, so they are drawn into
        // a copy.
        koru::CImageTile32 copy;
        if (!copy.CopyFrom(m_image32))
            return false;
        const koru::CImageTile32& frames = m_frameList.GetImage();
        // The blit's result isn't checked here; the watch has to exist before the blit so that
        // Failed can report memory running out during it.
        const koru::COutOfMemoryWatch memory;
        TBlendContext32 ctx;
        ctx.Init(kOpNormal);
        // Frames lie in canvas coordinates, so the negated offset takes them into the image's:
        // with the layer at x = -128, canvas column 0 lands in column 128 of the copy.
        koru::BltRectTile32ToTile32(&ctx, copy, -GetOffsetX(), -GetOffsetY(), frames, 0, 0, frames.Width(),
                                    frames.Height(), nullptr);
        return !memory.Failed() && copy.BuildBarrier(barrier, seedX, seedY, tolerance);
    }
    case kLayer8bpp:
        return m_image8.BuildBarrier(barrier, seedX, seedY, tolerance);
    case kLayer1bpp:
        return m_image1.BuildBarrier(barrier, seedX, seedY, tolerance);
    default:
        return false;
    }
}
