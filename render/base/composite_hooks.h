#pragma once
// The layer compositor as the document model reaches it. The compositor reads the document's layers, so
// it lives above the document; it installs its entry points here once at start-up (InstallCompositor in
// render/compositor.h). Until then every entry does nothing and reports false.

#include <atomic>

#include "core/tile/tiled_image.h"

class CDocument;
class CLayer;
struct TCompositeOptions;

// The record the compositor takes for one document; the document owns it.
struct TCompositorFront {
    CDocument* document = nullptr;  // not owned

    explicit TCompositorFront(CDocument* doc) : document(doc) {}
};

// Composites one band of the document into target32 and/or target64: the band's first canvas row is
// band x the target's height, and xOffset is added to every canvas column.
using TCompositeLayersFunc = bool (*)(const TCompositorFront& front, koru::CImage32* target32,
                                      koru::CImage64* target64, const TCompositeOptions& options, int band,
                                      int xOffset);

// The canvas rows firstRow .. firstRow + rowCount - 1 into a tiled image of the canvas size, 128 rows at a time.
using TCompositeRowsFunc = bool (*)(const TCompositorFront& front, koru::CImageTile32& dst,
                                    const TCompositeOptions& options, int firstRow, int rowCount);
using TCompositeTiles64Func = bool (*)(const TCompositorFront& front, koru::CImageTile64& dst,
                                       const TCompositeOptions& options);
using TCompositeSingleLayerFunc = bool (*)(const TCompositorFront& front, koru::CImageTile32& dst, CLayer& layer);
// The document at a power-of-two scale from its pyramid levels into dst (which has the scaled size), over the
// background; a temporary view of the document does the work.
using TFlattenDocumentFunc = bool (*)(CDocument& document, koru::CImage32& dst, double scale, uint32_t background);

struct TCompositeHooks {
    std::atomic<TCompositeLayersFunc> compositeLayersSerial{nullptr};
    std::atomic<TCompositeRowsFunc> compositeDocumentRows{nullptr};
    std::atomic<TCompositeTiles64Func> compositeDocumentToTiles64{nullptr};
    std::atomic<TCompositeSingleLayerFunc> compositeSingleLayer{nullptr};
    std::atomic<TFlattenDocumentFunc> flattenDocument{nullptr};
};

TCompositeHooks& GetCompositeHooks();

// The single-threaded compositor (job slot -1); false when no compositor is installed or nothing was drawn.
bool CompositeLayersSerial(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                           const TCompositeOptions& options, int band, int xOffset);

// The whole document (visible layers, blend modes, folders, clipping groups, masks) into dst, which has the
// canvas size and is empty: band by band of 128 rows, each ORed in and compacted.
bool CompositeDocumentToTiles(const TCompositorFront& front, koru::CImageTile32& dst, const TCompositeOptions& options);
// The same for the bands that meet canvas rows firstRow .. firstRow + rowCount - 1 only.
bool CompositeDocumentRows(const TCompositorFront& front, koru::CImageTile32& dst, const TCompositeOptions& options,
                           int firstRow, int rowCount);
// The whole document at 16 bits a channel.
bool CompositeDocumentToTiles64(const TCompositorFront& front, koru::CImageTile64& dst,
                                const TCompositeOptions& options);
// dst takes the canvas size and holds the layer alone: a folder with its contents, blend mode and opacity;
// any other layer at its offset in opaque black or its own colours, whatever its flags.
bool CompositeSingleLayer(const TCompositorFront& front, koru::CImageTile32& dst, CLayer& layer);
