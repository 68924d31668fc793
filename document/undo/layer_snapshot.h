#pragma once
// What undo keeps of one layer: a copy of its properties (no pixels) and tile snapshots of its pixel image,
// its mask, its comic frames, its pen strokes and its dirty grid.
//
// Full form (Capture / Restore): the used area of every image, restored onto a layer resized and cleared to
// the recorded size. Rectangle form (CaptureRect / RestoreTiles): only the tiles of one canvas rectangle,
// written back in place; everything outside it keeps its contents. Kinds and their pixel image: 1-bit
// snap1, 8-bit snap8, 16-bit snap16, 32-bit snap32 (full form also pen and text layers), 64-bit snap64;
// folders and vector layers none.

#include <cstdint>
#include <memory>

#include "core/image/dirty_grid.h"
#include "core/image/rect.h"
#include "document/undo/tile_snapshot.h"

class CComicFrameList;
class CDocument;
class CLayer;
class CPenStrokes;

struct TLayerSnapshot {
    explicit TLayerSnapshot(int mode = TTileSnapshot::kModeFastLZ);
    ~TLayerSnapshot();
    TLayerSnapshot(const TLayerSnapshot&) = delete;
    TLayerSnapshot& operator=(const TLayerSnapshot&) = delete;

    // Each capture first deletes what the snapshot held. False when some image snapshot ran out of memory
    // (IsComplete).
    bool Capture(CLayer& source, CDocument* document);
    // rect in canvas pixels; keepWork also keeps the work image of the kind's format when it holds anything.
    bool CaptureRect(CLayer& source, CDocument* document, const TRect& rect, bool keepWork);
    // Nothing, false, before a capture. False when an image could not be written back whole.
    bool Restore(CLayer& target, CDocument* document);
    bool RestoreTiles(CLayer& target, CDocument* document);

    // Every buffer the snapshot owns, in bytes: the image snapshots' streams, the layer copy, the frames, the
    // pen strokes and the dirty grid.
    int64_t GetSize() const;
    bool IsCaptured() const { return layer != nullptr; }
    // Captured, and every image snapshot got the memory it needed.
    bool IsComplete() const;
    // Back to the constructed state (the mode stays).
    void Free();

    std::unique_ptr<CLayer> layer;  // the property copy
    int mode = TTileSnapshot::kModeFastLZ;
    int width = 0;
    int height = 0;
    std::unique_ptr<TTileSnapshot> snap64;
    std::unique_ptr<TTileSnapshot> snap32;
    std::unique_ptr<TTileSnapshot> snap16;
    std::unique_ptr<TTileSnapshot> snap8;
    std::unique_ptr<TTileSnapshot> snap1;
    std::unique_ptr<TTileSnapshot> work64;  // rectangle form only
    std::unique_ptr<TTileSnapshot> work32;
    std::unique_ptr<TTileSnapshot> work16;
    std::unique_ptr<TTileSnapshot> work8;
    std::unique_ptr<TTileSnapshot> work1;
    std::unique_ptr<TTileSnapshot> snapMask;  // null when the layer has no mask
    int maskTarget = 0;                       // full form: target, offset, enabled flag and size of the mask
    double maskOffsetX = 0.0;
    double maskOffsetY = 0.0;
    bool maskEnabled = false;
    int maskWidth = 0;
    int maskHeight = 0;
    std::unique_ptr<CComicFrameList> frameList;  // null when the layer has no frames
    std::unique_ptr<CPenStrokes> penStrokes;     // pen layers, full form
    std::unique_ptr<CDirtyGrid> dirtyGrid;
};
