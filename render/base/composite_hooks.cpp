/*
 * Forwards the document model's composite calls through one process-wide table of function
 * pointers, so the model does not depend on the compositor. While a slot is null its forwarder
 * returns false and leaves the target untouched. CompositeDocumentToTiles has no slot of its own
 * and goes through the rows slot.
 */
#include "render/base/composite_hooks.h"

TCompositeHooks& GetCompositeHooks()
{
    static TCompositeHooks hooks;
    return hooks;
}

bool CompositeLayersSerial(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                           const TCompositeOptions& options, int band, int xOffset)
{
    // Loaded once into a local, so the null test and the call use the same pointer even if the
    // slot changes in between.
    const TCompositeLayersFunc f = GetCompositeHooks().compositeLayersSerial.load(std::memory_order_relaxed);
    return f ? f(front, target32, target64, options, band, xOffset) : false;
}

bool CompositeDocumentRows(const TCompositorFront& front, koru::CImageTile32& dst, const TCompositeOptions& options,
                           int firstRow, int rowCount)
{
    const TCompositeRowsFunc f = GetCompositeHooks().compositeDocumentRows.load(std::memory_order_relaxed);
    return f ? f(front, dst, options, firstRow, rowCount) : false;
}

bool CompositeDocumentToTiles(const TCompositorFront& front, koru::CImageTile32& dst, const TCompositeOptions& options)
{
    // The row count comes from dst, so dst must have its size before the call.
    return CompositeDocumentRows(front, dst, options, 0, dst.Height());
}

bool CompositeDocumentToTiles64(const TCompositorFront& front, koru::CImageTile64& dst,
                                const TCompositeOptions& options)
{
    const TCompositeTiles64Func f = GetCompositeHooks().compositeDocumentToTiles64.load(std::memory_order_relaxed);
    return f ? f(front, dst, options) : false;
}

bool CompositeSingleLayer(const TCompositorFront& front, koru::CImageTile32& dst, CLayer& layer)
{
    const TCompositeSingleLayerFunc f = GetCompositeHooks().compositeSingleLayer.load(std::memory_order_relaxed);
    return f ? f(front, dst, layer) : false;
}
