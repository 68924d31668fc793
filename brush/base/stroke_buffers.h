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

    // Clears the stroke images (the composition images included); the two edge buffers too with clearEdge,
    // the two liquify images with clearWork.
    void ClearStrokeBuffers(bool clearEdge, bool clearWork);
    void ClearEdge();
    void ClearBlur();
    // Sizes the stroke images to the canvas; the liquify images only when their size differs.
    void Resize(int width, int height);
    // Sizes the layer-sized pair (which clears it).
    void ResizeBlur(int width, int height);
    // Allocated tiles times tile size over every image.
    int64_t AllocatedBytes() const;
};

// The document model's entry: set.ClearStrokeBuffers(clearEdge, clearWork).
void ClearStrokeBuffers(TStrokeBuffers& set, bool clearEdge, bool clearWork);

int64_t AllocatedBytes8(const koru::CImageTile8& image);
int64_t AllocatedBytes16(const koru::CImageTile16& image);
int64_t AllocatedBytes32(const koru::CImageTile32& image);
int64_t AllocatedBytes64(const koru::CImageTile64& image);

// The pixels of rect copied from src into dst at the same place, tile by tile; nothing when the sizes
// differ. A source tile that is unallocated and covers the whole in-image part of a destination tile
// gives its uniform value without allocating, unless the destination tile is allocated already (it is
// then filled) or reads another value (it is then set to the value, allocated and filled).
void CopyTilesRect1(koru::CImageTile1& dst, const koru::CImageTile1& src, const TRect& rect);
void CopyTilesRect8(koru::CImageTile8& dst, const koru::CImageTile8& src, const TRect& rect);
void CopyTilesRect16(koru::CImageTile16& dst, const koru::CImageTile16& src, const TRect& rect);
void CopyTilesRect32(koru::CImageTile32& dst, const koru::CImageTile32& src, const TRect& rect);
void CopyTilesRect64(koru::CImageTile64& dst, const koru::CImageTile64& src, const TRect& rect);

// The pixels of rect copied from src into dst at the same place through the copy blit (op 0, full
// opacity); false when nothing is left after clipping.
bool CopyRect1(koru::CImageTile1& dst, const koru::CImageTile1& src, const TRect& rect);
bool CopyRect8(koru::CImageTile8& dst, const koru::CImageTile8& src, const TRect& rect);
