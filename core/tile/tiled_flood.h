#pragma once
// Floods into 8-bit tiled masks: the records they fill, the row cache of an 8-bit image, the floods over
// that cache and the closed-area floods of a 1-bit line image. The per-format ScanlineFlood members are
// declared with the tiled image (tiled_image.h); all of them run in tiled_flood.cpp on the engine of
// flood_engine.h.
//
// Every flood writes its value over 4-connected runs of matching pixels and keeps its work list on the
// heap, never on the stack. When the list cannot grow, a row cannot be read or a tile of the output cannot
// be created, the flood stops, gives the output back as it found it and returns false.

#include <cstddef>
#include <cstdint>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

namespace koru {

// What a ScanlineFlood reports; the caller zeroes it first.
struct TFloodResult {
    uint8_t leaked = 0;  // the filled area reached the border of the reference
    int32_t count = 0;   // pixels written, summed over the written runs
};

// What the closed-area floods report; the caller zeroes it first.
struct TClosedFloodResult {
    uint8_t leaked = 0;       // the area reached the border of the line image
    uint8_t touchedArea = 0;  // the area, or a pixel next to it, lies outside the allowed area
    int32_t count = 0;        // pixels written by the first phase
    int32_t lineCount = 0;    // pixels written by the second phase (FloodClosedAreaUnderLines)
};

// Rows of an 8-bit tiled image read 64 at a time and kept until FreeRows; a row is TilesX() x 128 bytes.
// The image must outlive the cache and stay unchanged while rows are kept.
struct TRowCache8 {
    explicit TRowCache8(const CImageTile8* image);
    ~TRowCache8();
    TRowCache8(const TRowCache8&) = delete;
    TRowCache8& operator=(const TRowCache8&) = delete;

    // Row y; null outside 0 .. rowCount - 1 and when the row (or the row table) cannot be allocated.
    const uint8_t* GetRow(int y);
    // Frees every row; the table stays.
    void FreeRows();

    const CImageTile8* image;
    int32_t rowCount;  // the image height
    uint8_t** rows;    // one entry per row, null until read
};

// The flood of ScanlineFlood over the cached image with the 8-bit test, without the leaked flag (rows
// beyond the image are not examined). With an area cap, the flood stops once the bounding rectangle of the
// written runs covers that many pixels and returns false, keeping what it wrote. False too, with nothing
// written, for a seed outside the image.
bool FloodRowCache8(TRowCache8& cache, CImageTile8& out, int seedX, int seedY, uint8_t value, int tolerance,
                    const TRect* clip, const int32_t* areaCap);

// The lasso flood: the area of pixels whose bit in lines equals the seed's, inside the pixels where area is
// non-zero. A region that meets a pixel outside area stops there and sets touchedArea. False for a seed
// outside lines. The tolerance is not used.
bool FloodClosedArea(int seedX, int seedY, const CImageTile1& lines, CImageTile8& out, const CImageTile8& area,
                     uint8_t value, int tolerance, TClosedFloodResult* result);
// The same with stop lines: pixels set in stopLines end a run and are collected; when the first phase did
// not touch the outside, a second phase fills the stop-line pixels connected to what it met.
bool FloodClosedAreaUnderLines(int seedX, int seedY, const CImageTile1& lines, CImageTile8& out,
                               const CImageTile8& area, const CImageTile1& stopLines, uint8_t value, int tolerance,
                               TClosedFloodResult* result);

// For tests: the work lists of the floods may hold at most this many bytes at once (0 = no limit).
void SetFloodListLimitForTest(size_t bytes);
// The most bytes a work list of the last flood on this thread held at once.
size_t GetLastFloodListPeakBytes();

}  // namespace koru
