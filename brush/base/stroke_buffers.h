#pragma once
// The tiled work images that dab routines draw into and the stroke merges read, in canvas coordinates.
// Every document owns one set; all images are 0 x 0 until the first Resize.

#include <cstdint>

#include "core/tile/tiled_image.h"

struct TStrokeBuffers {
    static constexpr int kBlocks = 3;

    koru::CImageTile8 coverage8;       // coverage of pen-like dabs for 1-, 8- and 32-bit targets
    koru::CImageTile32 color32;        // colour buffer
    koru::CImageTile8 edgeFore8;       // edge brushes, first colour
    koru::CImageTile8 edgeBack8;       // edge brushes, second colour
    koru::CImageTile64 work64a;        // liquify displacement map: x, y in 16.16 per pixel
    koru::CImageTile64 work64b;        // second work image of the liquify commit
    koru::CImageTile16 blockCoverage16[kBlocks];
    koru::CImageTile64 blockColor64[kBlocks];
    koru::CImageTile16 compose16;
    koru::CImageTile32 compose32;
    koru::CImageTile64 compose64;
    koru::CImageTile32 blur32;         // the layer-sized pair
    koru::CImageTile8 blur8;

    TStrokeBuffers() = default;
    TStrokeBuffers(const TStrokeBuffers&) = delete;
    TStrokeBuffers& operator=(const TStrokeBuffers&) = delete;

    // Clears the stroke images; the two edge buffers too with clearEdge, the two liquify images with clearWork.
    void ClearStrokeBuffers(bool clearEdge, bool clearWork);
    void ClearEdge();
    void ClearBlur();
    // Sizes the stroke images to the canvas; the liquify images only when their size differs.
    void Resize(int width, int height);
    // Sizes the layer-sized pair (which clears it).
    void ResizeBlur(int width, int height);
    // Allocated tiles times tile size over every image but compose16.
    int64_t AllocatedBytes() const;
};

// The document model's entry: set.ClearStrokeBuffers(clearEdge, clearWork).
void ClearStrokeBuffers(TStrokeBuffers& set, bool clearEdge, bool clearWork);

int64_t AllocatedBytes8(const koru::CImageTile8& image);
int64_t AllocatedBytes16(const koru::CImageTile16& image);
int64_t AllocatedBytes32(const koru::CImageTile32& image);
int64_t AllocatedBytes64(const koru::CImageTile64& image);
