#pragma once
// Sparse images of 128 x 128-pixel tiles over the five plain pixel formats.
//
// Tile (col, row) covers pixels (col x 128 .. col x 128 + 127, row x 128 .. row x 128 + 127) and lives at
// index col + row x TilesX(). An unallocated tile (null) reads as its uniform value everywhere; writers
// create a tile only when they change a pixel of it, filled with its uniform value first. Tiles on the
// right and bottom edge are full 128 x 128 images; their pixels past the image travel with row operations
// but are not part of the image. An empty tile is unallocated with its uniform value equal to the default
// value; used-area tests instead count a tile that is allocated or has a non-zero uniform value.
//
// Values: 1-bit images keep one byte per uniform value of which only bit 0 counts, and their row buffers
// and chunks are packed bits (16 bytes per tile row); the other formats use their pixel type.
//
// Row buffers: 16 slots of one full-width row each (TilesX() x 128 pixels), scratch space for the row
// operations; they hold no image content between operations. A slot's buffer is taken on its first use
// rather than at Resize, so an image that is never read row-wise costs no row memory. A slot whose buffer
// cannot be taken, and any slot outside 0 .. RowBufferCount() - 1, gives null (no buffer).
//
// Threads: there is no lock. Tasks that run at once on one image must use distinct row-buffer slots and
// write disjoint tiles; under that rule they may also create their own tiles. Taking a slot's buffer is
// safe from any thread. Everything else (Resize, Clear, CopyFrom, Optimize, ...) is for one thread.
//
// Failures: nothing throws. A tile that cannot be created raises the out-of-memory flag (memory.h) and
// the write that needed it is dropped; Resize and CopyFrom report false.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <cstring>
#include <vector>

#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/util/progress.h"

class CBitStream;
class CFileStream;

// A tile position: column and row in the tile grid.
struct TTilePos {
    int32_t col = 0;
    int32_t row = 0;

    bool operator==(const TTilePos& o) const { return col == o.col && row == o.row; }
};

namespace koru {

// What the tiled image needs to know of a plain pixel format.
template <class TImage>
struct TTileFormat {
    using Value = typename TImage::Pixel;        // uniform values and row-buffer elements
    static constexpr int kBits = TImage::kBitsPerPixel;
    static constexpr int kChunkElems = 128;     // row-buffer elements per tile row

    // The pixel an unallocated tile of uniform value v reads as.
    static Value Reads(Value v) { return v; }
};

template <>
struct TTileFormat<CImage1> {
    using Value = uint8_t;
    static constexpr int kBits = 1;
    static constexpr int kChunkElems = 16;

    static Value Reads(Value v) { return Value(v & 1); }
};

// A process-wide read-only block of at least bytes zero bytes, or null when bytes exceeds its size (the
// tables of a 32,768 x 32,768 grid of 64-bit values fit).
const void* SharedZeroTable(size_t bytes);

struct TFloodResult;  // tiled_flood.h

template <class TImage, int kTileSide = 128>
class CImageTile {
    static_assert(kTileSide == 128, "tiles are 128 x 128 pixels");

public:
    using Image = TImage;
    using Format = TTileFormat<TImage>;
    using Value = typename Format::Value;

    static constexpr int kSide = 128;
    static constexpr int kShift = 7;
    static constexpr int kRowBufferSlots = 16;
    static constexpr int kChunkElems = Format::kChunkElems;
    static constexpr size_t kChunkBytes = size_t(kChunkElems) * sizeof(Value);
    static constexpr size_t kTileBytes = kChunkBytes * kSide;

    // A 0 x 0 image with no tile grid and no row buffers; the default value is 0.
    CImageTile();
    ~CImageTile();
    CImageTile(const CImageTile&) = delete;
    CImageTile& operator=(const CImageTile&) = delete;

    // ---- Size, grid and values ----
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TSize Size() const { return TSize{m_width, m_height}; }
    int TilesX() const { return m_tilesX; }
    int TilesY() const { return m_tilesY; }
    int TileCount() const { return m_tileCount; }
    // TileCount() entries each; null before the first successful Resize. An empty grid's tables may be the
    // shared zero block (SharedZeroTable): read them, never write through them.
    TImage* const* Tiles() const { return TileTable(); }
    const Value* UniformValues() const { return UniformTable(); }
    // The uniform value of a tile; the default value outside the grid.
    Value UniformValue(int col, int row) const
    {
        return InGrid(col, row) ? UniformTable()[Index(col, row)] : m_defaultValue;
    }
    // The value Clear and FreeTile give back to a tile.
    Value DefaultValue() const { return m_defaultValue; }
    void SetDefaultValue(Value v) { m_defaultValue = v; }

    // ---- Memory ----
    // Clears the image; for a new size builds a new grid (every tile unallocated, every uniform value 0, not
    // the default value) and drops the row buffers, 16 slots of which are then available. False, with the
    // image cleared but keeping its old size, for a size below 1 x 1, a grid of more than INT32_MAX tiles or
    // when the grid cannot be allocated.
    bool Resize(int w, int h);
    // Frees the row buffers and makes slots 0 .. n - 1 available; each slot's buffer is taken on first use.
    // False for n outside 0..16 (then min(max(n, 0), 16) slots).
    bool AllocRowBuffers(int n);
    // Frees every row buffer; no slot is available afterwards.
    void FreeRowBuffers();
    // Deletes every tile and frees the grid: the image becomes 0 x 0. For the way to destruction.
    void FreeTiles();
    int RowBufferCount() const { return m_rowBufferCount; }
    // The buffer of slot 0 or of the given slot, taken now when it has none; null when there is none.
    Value* RowBuffer() const { return RowBuffer(0); }
    Value* RowBuffer(int slot) const
    {
        if (unsigned(slot) >= unsigned(m_rowBufferCount) || unsigned(slot) >= unsigned(kRowBufferSlots))
            return nullptr;
        Value* p = m_rowBuffers[slot].load(std::memory_order_acquire);
        return p ? p : TakeRowBuffer(slot);
    }

    // ---- Tiles ----
    // The tile, or null for an unallocated tile or a position outside the grid.
    TImage* GetTile(int col, int row) const { return InGrid(col, row) ? TileTable()[Index(col, row)] : nullptr; }
    // The tile, created (filled with its uniform value) when absent; null outside the grid or when it
    // cannot be created. TileAlloc tests the range too.
    TImage* TileAlloc(int col, int row) { return TileAllocChecked(col, row); }
    TImage* TileAllocChecked(int col, int row);
    // As TileAllocChecked, but a tile created here holds whatever its memory held: for a caller that writes
    // every pixel of it at once.
    TImage* TileAllocUnfilled(int col, int row);
    // Creates every missing tile that the pixel rectangle touches; a tile that fails stays unallocated.
    void AllocTilesInRect(int x, int y, int w, int h);
    // Creates every missing tile of the grid, filled with its uniform value, so that tasks writing disjoint
    // pixels in parallel never allocate; a tile that fails stays unallocated.
    void AllocateAllTiles() { AllocTilesInRect(0, 0, m_width, m_height); }
    // Deletes the tile; its uniform value becomes the default value. Nothing outside the grid.
    void FreeTile(int col, int row);
    void ResetTile(int col, int row) { FreeTile(col, row); }
    // Deletes the tile; its uniform value becomes value. Nothing outside the grid.
    void SetTileValue(int col, int row, Value value);
    void SetTileUniform(int col, int row, Value value) { SetTileValue(col, row, value); }
    // Deletes every tile and sets every uniform value to the default value; size and row buffers stay.
    void Clear();
    // Makes this image a tile-for-tile copy of src (the default value is not copied). False when the
    // resize or a tile failed; then the tiles that failed read as src's uniform value.
    bool CopyFrom(const CImageTile& src);
    // The same, the pixels copied on the parallel-for; not for callers inside a parallel task.
    bool CopyFromParallel(const CImageTile& src);
    // Copies one tile position of src (its tile or its uniform value; src's default value outside its
    // grid) into the same position here. False when a tile was needed and could not be created.
    bool CopyTile(int col, int row, const CImageTile& src) { return CopyTileAt(col, row, src, col, row); }
    // The same from src's position (srcCol, srcRow) into this image's (col, row).
    bool CopyTileAt(int col, int row, const CImageTile& src, int srcCol, int srcRow);
    // Every tile of the grid that the rectangle touches becomes src's, in whole tiles: an
    // unallocated source tile frees the tile here and leaves its uniform value. Nothing for an empty
    // rectangle or when src's size differs; a tile that cannot be created stays as it was.
    void CopyTilesInRect(const CImageTile& src, const TRect& rect);
    bool CopyTileFrom(int col, int row, const CImageTile& src) { return CopyTile(col, row, src); }
    // Frees every tile whose pixels are all equal and keeps that value as its uniform value. Colour tiles
    // of one transparent colour get 0; colour tiles that stay have their transparent pixels set to 0.
    void Optimize();
    // True when at least one tile is allocated.
    bool HasTiles() const;
    // True when a tile is allocated or has a non-zero uniform value.
    bool IsNotEmpty() const;
    // The tiles of the square (col - reach .. col + reach) x (row - reach .. row + reach) that lie in the
    // grid and are not empty (allocated, or a uniform value other than the default value).
    int CountUsedTilesAround(int col, int row, int reach) const;
    // Empties out, then appends every tile, row by row and left to right, that is allocated or has a
    // non-zero uniform value; returns out.
    std::vector<TTilePos>& ListContentTiles(std::vector<TTilePos>& out) const;
    std::vector<TTilePos>& GetUsedTiles(std::vector<TTilePos>& out) const { return ListContentTiles(out); }

    // ---- Rows (tiled_access.cpp) ----
    // The chunks of the run are the 128-pixel chunks from max(0, x) / 128 to min(x + w, width) / 128, both
    // limited to TilesX() - 1; chunk i of a row buffer mirrors tile column i. GetRow and SetRow move the
    // same chunks for the same run.
    //
    // Fills the run's chunks of the buffer with row y (an unallocated tile as its uniform value); null and
    // nothing filled for a null buffer, a run that ends at or left of 0 or a row outside the image.
    Value* GetRow(Value* buffer, int x, int y, int w) const;
    // Writes the run's chunks of the buffer into row y of the tiles, creating tiles; an all-zero chunk over
    // an unallocated tile that reads 0 is dropped. Nothing for the cases GetRow refuses. True when a chunk
    // was written.
    bool SetRow(const Value* buffer, int x, int y, int w);
    // GetRow and SetRow through slot 0.
    Value* GetRowToBuffer(int x, int y, int w) const { return GetRow(RowBuffer(), x, y, w); }
    bool SetRowFromBuffer(int x, int y, int w) { return SetRow(RowBuffer(), x, y, w); }
    // Whether the run touches a tile that is not empty; false for a row outside the image.
    bool RowHasContent(int x, int y, int w) const;
    bool RowHasContentFull(int y) const;
    // Whether the tile row holding y has a tile that is allocated or differs from the default value; false
    // for a row outside the image.
    bool RowHasContent(int y) const { return RowHasContentFull(y); }
    bool HasDataInRow(int x, int y, int w) const { return RowHasContent(x, y, w); }

    // The tile holding pixel (x, y): its uniform value into uniform and, when the tile is allocated, the
    // address of the pixel (1 bit: of the byte holding it); outside the image (unsigned tests) null and 0.
    const Value* GetPixelRef(int x, int y, Value* uniform) const
    {
        *uniform = 0;
        if (unsigned(x) >= unsigned(m_width) || unsigned(y) >= unsigned(m_height))
            return nullptr;
        const ptrdiff_t i = Index(x >> kShift, y >> kShift);
        *uniform = UniformTable()[i];
        const TImage* tile = TileTable()[i];
        if (!tile)
            return nullptr;
        const int tx = x & (kSide - 1), ty = y & (kSide - 1);
        if constexpr (Format::kBits == 1)
            return tile->Pixels() + size_t(ty) * kChunkBytes + (tx >> 3);
        else
            return tile->Data() + ptrdiff_t(ty) * kSide + tx;
    }

    // GetPixelRef under the name the disc rows use.
    const Value* PeekPixel(int x, int y, Value* uniform) const { return GetPixelRef(x, y, uniform); }

    // ---- Pixels (tiled_access.cpp) ----
    // Outside the image (unsigned tests) readers give 0 and writers do nothing. A write onto an unallocated
    // tile that leaves its value unchanged creates no tile; a tile that cannot be created drops the write.
    // 1-bit images read and write bit 0.
    void GetPixel(Value* out, int x, int y) const;
    Value& GetPixel(Value& out, int x, int y) const
    {
        GetPixel(&out, x, y);
        return out;
    }
    void SetPixel(int x, int y, Value value);
    // 1, 8, 32 and 64 bits: the plain image's single-pixel blend; opacity 0..255 (0..65535 for 64 bits);
    // for 1 bit the bit is written when the low byte of the opacity is 128 or more.
    void BlendPixel(int x, int y, Value value, int opacity);
    // 1 bit: the bit written when alpha is 128 or more (as BlendPixel).
    template <class TBit = Value>
    void SetPixelIfOpaque(int x, int y, TBit bit, int alpha)
    {
        BlendPixel(x, y, Value(bit), alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    }
    // SetPixelIfOpaque under the name the fills use.
    template <class TBit = Value>
    void SetPixelMasked(int x, int y, TBit bit, int alpha)
    {
        SetPixelIfOpaque(x, y, bit, alpha);
    }
    // 8 and 16 bits: the plain image's lerp toward value by alpha; nothing to create when value equals
    // the uniform value.
    void LerpPixel(int x, int y, Value value, int alpha);
    // 16 bits: stores value when it is at least the pixel.
    void MaxPixel(int x, int y, Value value);
    // 32 and 64 bits: the colour blended onto the pixel by its alpha times the opacity (0..255, 0..65535
    // for 64 bits), keeping the pixel's alpha; nothing to create when the colour equals the uniform value.
    void BlendPixelAlphaLocked(int x, int y, Value colour, int opacity);

    // ---- Extent (tiled_access.cpp) ----
    // The squares of the tiles that are allocated or have a non-zero uniform value, united and cut to the
    // image; empty when there are none.
    TRect GetUsedRect() const;
    // The tight bounds of the non-zero pixels (for 1 bit: set bits, or a non-zero uniform byte); empty when
    // there are none.
    TRect GetContentRect() const;

    // ---- Floods and grow/shrink (tiled_flood.cpp, tiled_grow.cpp; see tiled_flood.h) ----
    // The 4-connected area of pixels that match the seed's under the format's colour test (1 bit: equal;
    // 8 bits: within t; 16 bits: within t x 256; 32 and 64 bits: IsColorDifferent, IsColorDifferent64),
    // cut to the clip when given, is written with value into out, which must be at least this image's size.
    // result, when given, gains leaked (the area reached the image border) and the count of pixels written.
    // False, with nothing written and result untouched, for a seed outside the image, and when memory for
    // the work list or the tiles of out runs short.
    bool ScanlineFlood(CImageTile<CImage8, 128>& out, int seedX, int seedY, uint8_t value, int tolerance,
                       const TRect* clip, TFloodResult* result) const;
    // 1 and 8 bits: every pixel becomes the largest (Extend) or smallest (Shrink) value in the square of
    // side 2 r + 1 around it, through a horizontal and a vertical pass split over the parallel-for. Pixels
    // outside the image take no part, except in the 8-bit ShrinkSquare, where they count as 0. False, with
    // the image unchanged, when progress stops a pass or memory runs short.
    bool ExtendSquare(int radius, TProgressFunc progress);
    bool ShrinkSquare(int radius, TProgressFunc progress);
    bool ShrinkSquareKeepEdge(int radius, TProgressFunc progress);  // 8 bits
    // 8 bits (tiled_disc.cpp): the largest (Extend) or smallest (Shrink) value over the disc of radius r,
    // dx dx + dy dy <= r r, in bands on the parallel-for. ShrinkDisc counts pixels outside the image as 0.
    // False, with the image unchanged, when progress stopped it or memory ran short.
    bool ExtendDisc(int radius, TProgressFunc progress);
    bool ShrinkDisc(int radius, TProgressFunc progress);
    // 8 bits: the largest value over the plus shape of the pixel's row and column within r; same failures.
    bool ExtendCross(int radius, TProgressFunc progress);
    // 8 bits, the gap-closing flood on this barrier mask: first the 4-connected pixels of the seed's value
    // that gate allows, stopping at (and collecting) the pixels where bank is non-zero; then the pixels of
    // bank value 255 connected to those collected. The limit, when given, bounds rows and columns. False
    // with nothing filled for a seed outside the image, and when memory runs short (out then unchanged).
    bool GapFloodFill(CImageTile<CImage8, 128>& out, const CImageTile<CImage8, 128>& bank,
                      const CImageTile<CImage8, 128>& gate, int seedX, int seedY, uint8_t value,
                      const TRect* limit) const;
    // 8 bits, on a region mask (0 outside, 255 inside): graded values beside the stair-step edges within
    // rect, a ramp as long as each horizontal or vertical step, ORed into the mask. False, with the mask's
    // pixels unchanged, when a tile of the ramps cannot be had. (tiled_antialias.cpp)
    bool AntialiasEdge(const TRect& rect);
    // 8 bits, on a ramps image: one ramp of kind 0..3 over n pixels along row y from x (along column x
    // from y), each pixel blended toward 255 by the ramp's opacity; x (y) advances by n. A kind outside
    // 0..3 writes nothing and does not advance. False when a tile could not be had.
    bool EdgeRampRow(int kind, int& x, int y, int n);
    bool EdgeRampColumn(int kind, int x, int& y, int n);

    // ---- Placement and barriers of the fills (tiled_place.cpp) ----
    // This image is cleared, then src is laid onto it with src's pixel (0, 0) at (offsetX, offsetY): with
    // offsets that are whole multiples of 128 tile for tile (src's tile (col, row) onto tile
    // (offsetX / 128 + col, offsetY / 128 + row), its pixels or its uniform value), positions outside this
    // grid skipped; other offsets through the copy blit. False when a tile could not be had (the tiles
    // that failed read as src's uniform value).
    bool PlaceTiles(int offsetX, int offsetY, const CImageTile& src);
    // On a reference image: barrier gains 255 wherever the reference differs from its pixel at the seed
    // (0 outside) under the format's colour test (1 bit: unequal, the tolerance unused; 8 bits: more than
    // t apart; 16 bits: more than t x 256; 32 and 64 bits: IsColorDifferent, IsColorDifferent64), tile for
    // tile over the barrier's grid: an allocated reference tile is tested pixel by pixel into the barrier's
    // tile (other pixels keep their value), an unallocated one (the default value beyond the reference's
    // grid) by its uniform value, a differing one making the barrier's tile uniform 255. False when a tile
    // of the barrier could not be had.
    bool BuildBarrier(CImageTile<CImage8, 128>& barrier, int seedX, int seedY, int tolerance = 0) const;
    // 1 bit, on a lines image: bank becomes the pixels that closing the lines by g (ExtendSquare, then
    // ShrinkSquare) adds to them. False, bank cleared, when memory runs short.
    bool BuildGapBank1(CImageTile& bank, int g) const;

    // ---- Closed areas of line art (tiled_closed_areas.cpp; 8 bits, on the result image) ----
    // Within the lasso mask (same size as its line map and floods), the areas that line pixels of the
    // reference enclose (every pixel of the area and its neighbours inside the lasso) are ORed into this
    // image with value, which must have the reference's size. Line pixels: mode 0 and 3 opaque (alpha >= t)
    // and dark (grey <= max - t), 1 opaque, 2 dark (alpha unread); 8-bit value >= t, 1-bit set bits in
    // every mode; mode 3 also gives the line pixels inside the lasso the value. narrow skips areas of 4
    // pixels or fewer; a gap level above 0 first floods under the lines bridged by that level. Returns
    // the number of floods run: 0 when the sizes differ or memory ran short.
    int FindClosedAreas1(const CImageTile<CImage1, 128>& reference, const CImageTile<CImage8, 128>& lasso, int mode,
                         uint8_t value, int tolerance, bool narrow, int gapLevel);
    int FindClosedAreas8(const CImageTile<CImage8, 128>& reference, const CImageTile<CImage8, 128>& lasso, int mode,
                         uint8_t value, int tolerance, bool narrow, int gapLevel);
    int FindClosedAreas32(const CImageTile<CImage32, 128>& reference, const CImageTile<CImage8, 128>& lasso,
                          int mode, uint8_t value, int tolerance, bool narrow, int gapLevel);
    int FindClosedAreas64(const CImageTile<CImage64, 128>& reference, const CImageTile<CImage8, 128>& lasso,
                          int mode, uint8_t value, int tolerance, bool narrow, int gapLevel);

    // ---- Plain-image and tile copies of the layer (tiled_blit.cpp, tiled_plain_copy.cpp) ----
    // The whole plain image replaces the pixels at (x, y) through the copy blit (op 0, full opacity),
    // clipped to this image, which keeps its size; an all-zero 128-pixel chunk over an empty tile creates
    // no tile. False when nothing is left after clipping.
    bool CopyImage(int x, int y, const TImage& image);
    // 32 bits: the tile at (col, row) is created when absent and becomes a copy of src's tile there, or is
    // filled with src's uniform value for it (src's default value outside its grid). Nothing outside this
    // grid; false when the tile cannot be created.
    bool CopyTileAllocated(int col, int row, const CImageTile& src);

    // ---- Crop (tiled_crop.cpp), 32 bits ----
    // Nothing when rect's width and height equal the image's; else the image becomes its part inside rect
    // clipped to it (0 x 0 for an empty intersection), pixel (0, 0) the old pixel at the clipped corner.
    bool Crop(const TRect& rect);

    // ---- Horizontal runs (tiled_access.cpp); through row buffer 0 ----
    // Pixels x0 .. x1 (either order) of row y painted with value at the opacity by op 27 (normal). False
    // for a row outside the image or a run wholly outside it.
    bool DrawHLine(int x0, int x1, int y, Value value, int opacity);
    // The run from x0 to x1 (either order) with fractional coverage of its end pixels; for 1 bit a plain
    // run of bits, from x0 to x1 cut to the row. False for a row outside the image or a NaN end.
    bool DrawHLineAA(double x0, double x1, int y, Value value, int opacity);

    // The brush code's names of the two runs: the integer span at the opacity through the format's
    // op 27 fill (16 bits: FillSpan16, which blends at the opacity), and the fractional span.
    bool FillSpanValue(int x0, int x1, int y, Value value, int opacity) { return DrawHLine(x0, x1, y, value, opacity); }
    bool FillSpanAA(double x0, double x1, int y, Value value, int opacity)
    {
        return DrawHLineAA(x0, x1, y, value, opacity);
    }
    // CopyTilesInRect under the stroke code's name; nothing without a rectangle.
    void CopyTilesFrom(const CImageTile& src, const TRect* rect)
    {
        if (rect)
            CopyTilesInRect(src, *rect);
    }
    void CopyTilesFrom(const CImageTile& src, const TRect& rect) { CopyTilesInRect(src, rect); }
    // The tiles of every dirty cell of a 128-pixel grid copied from a source of the same size; false,
    // copying nothing, for another cell size or another size.
    template <class TGrid, class = std::enable_if_t<std::is_class_v<TGrid> && !std::is_same_v<TGrid, TRect>>>
    bool CopyTilesFrom(const CImageTile& src, const TGrid& cells)
    {
        if (cells.CellSize() != kTileSide || src.Width() != m_width || src.Height() != m_height ||
            cells.Width() != m_width || cells.Height() != m_height)
            return false;
        for (int row = 0; row < cells.Rows(); ++row)
            for (int col = 0; col < cells.Cols(); ++col)
                if (cells.CellAt(col, row)->dirty)
                    CopyTile(col, row, src);
        return true;
    }

    // ---- Blits and whole-image copies (tiled_blit*.cpp) ----
    // Methods of the destination; each is defined only for the formats named. Blits clip against both
    // images and return false when nothing is left, true otherwise (also when every row was skipped).
    // A row whose source run touches only empty tiles is skipped when the op leaves an empty source's
    // destination unchanged. This image may also be the source.
    using MaskList = std::vector<struct TMaskRef>;  // declares koru::TMaskRef (tiled_blit.h)
    // 16, 32 and 64 bits: the span of ctx->op through row buffer 0 of both images; ctx is only read.
    bool BltRect(const TBlendContext<Value>* ctx, int dstX, int dstY, const CImageTile& src, int srcX, int srcY,
                 int w, int h);
    // 8 bits: the context blit (row-buffer slot of ctx, masks may be null, writes curX, curY and dirty).
    bool BltRect(TBlendContext<Value>* ctx, int dstX, int dstY, const CImageTile& src, int srcX, int srcY, int w,
                 int h, const MaskList* masks);
    // 8 bits: as the 16- to 64-bit BltRect.
    bool BltRectNoMask(const TBlendContext<Value>* ctx, int dstX, int dstY, const CImageTile& src, int srcX,
                       int srcY, int w, int h);
    // 1 bit: as the 16- to 64-bit BltRect.
    bool BlendRect(const TBlendContext<Value>* ctx, int dstX, int dstY, const CImageTile& src, int srcX, int srcY,
                   int w, int h);
    // Op 0 copies through the blits above. 32 and 64 bits: rect of src onto the same place.
    bool CopyRect(const CImageTile& src, const TRect& rect);
    // 16 bits: rect of src onto the same place, copied (op 0, full opacity); clipped to both images.
    bool CopyRectFrom(const CImageTile& src, const TRect& rect);
    // 1, 8, 16 and 32 bits: the whole of src at (x, y).
    bool CopyImageAt(int x, int y, const CImageTile& src);
    // 32 bits: the whole plain image at (x, y), colour as the context colour.
    bool CopyImage(int x, int y, const TImage& src, Value colour);
    // 8 bits: this image becomes src (its size; each row ORed into the cleared row, so a copy when the
    // default value is 0). False when the resize fails.
    bool CopyFromImage(const TImage& src);
    // 8 and 32 bits: dst becomes this image (tiles copied, unallocated tiles filled with their uniform value).
    // False when dst cannot take this size.
    bool CopyToImage(TImage& dst) const;
    // (Templates, so that the explicit instantiations of the other formats leave them out.)
    template <class T = TImage>
    bool CopyFromImage8(const T& src)
    {
        return CopyFromImage(src);
    }
    template <class T = TImage>
    bool CopyToImage8(T& dst) const
    {
        return CopyToImage(dst);
    }

    // ---- Sampling (tiled_sample.cpp) ----
    // Positions fx, fy are 16.16 fixed point: pixel fx >> 16, fraction byte (fx >> 8) & 255. Pixels are the
    // tile's pixel or the tile's uniform value; outside the image they read 0 (unsigned tests).
    //
    // 8 and 32 bits: (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
    void Get2x2(int x, int y, Value* tl, Value* tr, Value* bl, Value* br) const;
    // 8, 16, 32 and 64 bits: the 2 x 2 neighbours mixed by the bilinear weights; colour neighbours are
    // weighted by their alpha, so transparent ones add no colour. False, out 0, when the pixel is below -1
    // or at or past the width or height. 8 and 32 bits give four equal neighbours back unchanged; 16 and 64
    // bits divide by 255 with rounding, so a full value or an opaque alpha stays full.
    bool SampleBilinear(int fx, int fy, Value* out) const;
    // 8, 16, 32 and 64 bits: the same with every neighbour wrapped around the image (no equal-neighbour
    // short cut); 0 for an image without pixels.
    void SampleBilinearWrap(int fx, int fy, Value* out) const;
    // 1 bit: the bit at (fx >> 16, fy >> 16), both wrapped around the image; 0 for an image without pixels.
    void SampleNearestWrap(int fx, int fy, Value* out) const;
    // 8, 16, 32 and 64 bits: cubic convolution over the 4 x 4 block from (fx >> 16) - 1, (fy >> 16) - 1; with
    // wrap a coordinate is folded back by one image size. Always true.
    bool SampleBicubic(int fx, int fy, Value* out, bool wrap) const;
    // 1 bit: the covered fraction of set bits, 0..255, in the box of destination pixel (col, row) for
    // 16.16 steps; the box is cut at the image edge.
    void SampleAreaCoverage(int stepX, int stepY, int col, int row, uint8_t* out) const;

    // ---- Lines (tiled_line.cpp) ----
    // 32 bits: a one-pixel-wide aliased line from (x0, y0) to (x1, y1) blended with BlendPixel at the
    // opacity. The segment is clipped along its major axis; the run starts at the rounded start and takes
    // trunc(end) - trunc(start) + 1 pixels, so it can end one pixel past the rounded end. False, with nothing
    // drawn, when the segment lies beyond one side of the image or a coordinate is not finite.
    bool DrawLine(double x0, double y0, double x1, double y1, uint32_t colour, uint8_t opacity);
    // 32 bits: DrawLine and a copy one pixel further along the minor axis (below an x-major segment, right
    // of any other); the two never share a pixel.
    void DrawLineDouble(double x0, double y0, double x1, double y1, uint32_t colour, uint8_t opacity);
    // 1 bit: the same run, each pixel written with SetPixelMasked(bit 0 of colour, opacity).
    // 32 and 8 bits: an antialiased line from (x0, y0) at alpha0 to (x1, y1) at alpha1: clipped as DrawLine
    // (the alphas follow a swap of the ends), the coordinates truncated, then in 16.16 fixed point (64-bit)
    // |major1 - major0| + 1 steps each blending the pixel on the minor coordinate at (255 - f) A / 255 and
    // the one below at f A / 255, with f the minor coordinate's bits 8..15 and A the interpolated alpha
    // (32 bits BlendPixel, 8 bits LerpPixel toward colour). False when the segment misses the image.
    bool DrawLineAA(double x0, double y0, uint8_t alpha0, double x1, double y1, uint8_t alpha1, Value colour);
    // DrawLine under the name of the one-pixel line (a template, as CopyFromImage8).
    template <class T = TImage>
    bool DrawLine1(double x0, double y0, double x1, double y1, uint32_t colour, uint8_t opacity)
    {
        return DrawLine(x0, y0, x1, y1, colour, opacity);
    }

    // ---- Brush pixel writes (tiled_brush.cpp) ----
    // Outside the image (unsigned tests) nothing; a tile is created, filled with its uniform value, only when
    // the write changes the value it reads as, and a tile that cannot be created drops the write.
    // 16 bits: v = R16(value x coverage) is stored when it is at least the pixel. 64 bits: the
    // maximum-alpha paint below.
    void MaxPixelScaled(int x, int y, Value value, uint16_t coverage);
    // 64 bits: the plain image's maximum-alpha paint with weight R16(colour alpha x coverage).
    void MaxAlphaBlendPixel(int x, int y, Value colour, uint16_t coverage);

    // ---- Resampling (core/raster/resample*.cpp) ----
    // 8, 16, 32 and 64 bits. The whole of src is mapped onto the whole of this image; only the pixels of
    // (x, y, w, h), clipped to this image, are computed, and written as SetPixel writes them. Kind 0
    // nearest, 1 bilinear, 2 bicubic, 3 area average; a destination that is a whole multiple of the source
    // in both directions (equal size included) is drawn as nearest; other kinds draw nothing. Progress is
    // reported after each row and cannot stop the drawing. A source without pixels draws nothing. Always
    // true.
    bool StretchFrom(const CImageTile& src, int x, int y, int w, int h, int kind, TProgressFunc progress);
    // The same, with kind 3 computed by parallel tasks, one per destination tile, after every tile of the
    // rectangle has been created (they stay allocated even when uniform); progress is reported between
    // batches and cannot stop the run either. Every other kind is drawn serially as nearest.
    bool StretchFromParallel(const CImageTile& src, int x, int y, int w, int h, int kind,
                             TProgressFunc progress);
    // 16 bits: StretchFrom or StretchFromParallel of the destination rectangle that covers srcRect, scaled
    // by the size ratios of the two images: (trunc(x fx), trunc(y fy), trunc(w fx) + 1, trunc(h fy) + 1).
    bool StretchRect(const CImageTile& src, const TRect& srcRect, int kind, TProgressFunc progress);
    bool StretchRectParallel(const CImageTile& src, const TRect& srcRect, int kind, TProgressFunc progress);
    // 1 bit: the nearest stretch of the bits.
    bool StretchFrom(const CImageTile& src, int x, int y, int w, int h, TProgressFunc progress);
    // 8, 16, 32 and 64 bits: the area average of the box of destination pixel (col, row) for 16.16 steps,
    // cut at the right and bottom edge; a box of one value (colours: one alpha) keeps it exactly, colours
    // are weighted by alpha.
    void SampleArea(int stepX, int stepY, int col, int row, Value* out) const;

    // ---- Rotated drawing (core/raster/rotate*.cpp) ----
    // Draws src (same format) rotated by angle (radians) and scaled into the rectangle (negative sizes turned
    // around, clipped to this image): destination pixel (j, i) samples src at
    // (cx + 0.5, cy + 0.5) + R(angle) (ox, oy) + R(angle) (fx (j - W / 2), fy (i - H / 2)) / scale, W x H being
    // this image and (fx, fy) the factors or (1, 1). Kind 0 nearest, 1 bilinear, 2 bicubic (1-bit images
    // take the nearest pixel for all three); other kinds, scale 0 and non-finite arguments draw nothing.
    // A non-zero sample is stored (8, 16 bits), blended over the pixel at full opacity (32, 64 bits) or sets
    // the bit (1 bit); a zero sample leaves the pixel. progress, when set, hears of every row and cannot stop
    // the drawing. The caller starts from a cleared image.
    void DrawRotatedFrom(const CImageTile& src, double angle, double scale, int kind, const double* factors,
                         int x, int y, int w, int h, double cx, double cy, double ox, double oy,
                         TProgressFunc progress);

    // ---- Flips and fills (tiled_flip.cpp) ----
    // One template per operation; the members with a bit-depth suffix are the names the layer commands
    // call and exist only for the formats they name (FillUniform8 serves 1- and 8-bit images).
    //
    // Rectangle flips in place: the rectangle is clipped to the image first, then mirrored left-right or
    // flipped top-bottom within itself, so doing it twice restores the image. A chunk written onto an
    // unallocated tile creates the tile only when it differs from the tile's uniform value; a tile that
    // cannot be created keeps its old pixels there and the flip goes on. progress hears of every row (or
    // row pair) and cannot stop the flip. False, with nothing changed, when nothing is left after clipping
    // or the flip's two row buffers (its own, not the row-buffer slots) cannot be taken.
    bool MirrorRect(int x, int y, int w, int h, TProgressFunc progress = nullptr);
    bool FlipRectVertical(int x, int y, int w, int h, TProgressFunc progress = nullptr);
    // 1, 8, 32 and 64 bits.
    bool MirrorRect1(int x, int y, int w, int h, TProgressFunc progress = nullptr);
    bool MirrorRect8(int x, int y, int w, int h, TProgressFunc progress = nullptr);
    bool MirrorRect32(int x, int y, int w, int h, TProgressFunc progress = nullptr);
    bool MirrorRect64(int x, int y, int w, int h, TProgressFunc progress = nullptr);
    bool FlipRectVertical1(int x, int y, int w, int h, TProgressFunc progress = nullptr);
    bool FlipRectVertical8(int x, int y, int w, int h, TProgressFunc progress = nullptr);
    bool FlipRectVertical32(int x, int y, int w, int h, TProgressFunc progress = nullptr);
    bool FlipRectVertical64(int x, int y, int w, int h, TProgressFunc progress = nullptr);
    // Flips only the pixels the 8-bit mask selects: mask pixel (0, 0) lies at image (maskX, maskY) and
    // rect is in mask coordinates. The selected pixels are erased from the image and a copy keeps only
    // them; the copy is flipped within rect (mirrored when horizontal is set, else top-bottom) and merged
    // back (1, 8 bits: ops 7, 57 and OR; 32, 64 bits: ops 50, 51 and normal). Everything happens within
    // rect moved into image coordinates and cut to the image and the mask, so no pixel outside it changes.
    // The blits go through row-buffer slot 0 of the image and the mask. False, with nothing changed, when
    // that area is empty or the copy cannot be made.
    bool FlipMaskedRect(const CImageTile<CImage8, 128>& mask, const TRect& rect, int maskX, int maskY,
                        bool horizontal);
    // 1, 8, 32 and 64 bits.
    bool FlipMaskedRect1(const CImageTile<CImage8, 128>& mask, const TRect& rect, int maskX, int maskY,
                         bool horizontal);
    bool FlipMaskedRect8(const CImageTile<CImage8, 128>& mask, const TRect& rect, int maskX, int maskY,
                         bool horizontal);
    bool FlipMaskedRect32(const CImageTile<CImage8, 128>& mask, const TRect& rect, int maskX, int maskY,
                          bool horizontal);
    bool FlipMaskedRect64(const CImageTile<CImage8, 128>& mask, const TRect& rect, int maskX, int maskY,
                          bool horizontal);

    // Fills (tiled_fill.cpp).
    // Every tile is freed and takes value as its uniform value; the default value stays. Allocates nothing.
    void FillUniform(Value value);
    // 1 and 8 bits (a 1-bit image keeps the byte; bit 0 counts), 16, 32 and 64 bits.
    void FillUniform8(Value value);
    void FillUniform16(Value value);
    void FillUniform32(Value value);
    void FillUniform64(Value value);
    // The rectangle driver: the constant-value span of ctx (op, opacity, colour) over the rectangle clipped
    // to the image, row by row through the row buffer of ctx->RowSlot() (GetRow, span, SetRow). False when
    // nothing is left after clipping or the slot has no buffer; true otherwise.
    bool ApplyRect(const TBlendContext<Value>* ctx, int x, int y, int w, int h);
    // 1 and 64 bits.
    bool ApplyRect1(const TBlendContext<Value>* ctx, int x, int y, int w, int h);
    bool ApplyRect64(const TBlendContext<Value>* ctx, int x, int y, int w, int h);
    // The rectangle, clipped, takes value (a bit for 1-bit images) through ApplyRect with op 0 at full
    // opacity; false when nothing is left.
    bool FillRect(int x, int y, int w, int h, Value value);
    // 8 bits: value written into the rectangle (clipped) at the opacity: at 255 every pixel becomes value,
    // below it each pixel moves toward value by opacity / 255.
    bool FillRectOpacity(int x, int y, int w, int h, Value value, uint8_t opacity);
    // 1, 8, 16 and 64 bits.
    bool FillRect1(int x, int y, int w, int h, Value bit);
    bool FillRect8(int x, int y, int w, int h, Value value);
    bool FillRect16(int x, int y, int w, int h, Value value);
    bool FillRect64(int x, int y, int w, int h, Value colour);
    // 32 and 64 bits: the colour painted over the rectangle, clipped, by op 4 (normal, alpha locked) at the
    // opacity (0..255 for 32 bits, 0..65535 for 64 bits), so every pixel keeps its alpha; false when nothing
    // is left.
    bool FillRectAlphaLocked(int x, int y, int w, int h, Value colour, int opacity);
    bool FillRectAlphaLocked32(int x, int y, int w, int h, Value colour, int opacity);
    bool FillRectAlphaLocked64(int x, int y, int w, int h, Value colour, int opacity);
    // 32 bits: this image becomes a copy of the plain image, at its size; a 128-pixel chunk that is all 0
    // creates no tile. False when the resize fails (the image is then cleared and keeps its size) or row
    // buffer 0 cannot be taken (the image is then cleared at the new size).
    bool CopyFromImage32(const TImage& src);
    // The same for 64 bits: the rows of the plain image ORed through op 2 onto cleared rows.
    bool CopyFromImage64(const TImage& src);

    // ---- Layer kernels (tiled_layer*.cpp) ----
    // Exchanges the content of every tile position with other, an image of the same size: tiles and uniform
    // values trade places, so afterwards each image reads the other's former pixels everywhere and no tile
    // is copied or created. Row buffers and default values stay with their images. False, with nothing
    // changed, when the sizes differ; true at once for this image itself.
    bool SwapContentTiles(CImageTile& other);
    // The same for the one tile position (col, row). False, with nothing changed, when the sizes differ,
    // the position is outside the grid or either image cannot have tables of its own.
    bool SwapTile(int col, int row, CImageTile& other);
    // Gives an image that reads its tables from the shared zero block tables of its own now, so that later
    // swaps cannot fail for memory; false, with the out-of-memory flag raised, when they cannot be had.
    bool ReserveTables() { return OwnTables(); }

    // ---- Payloads of the document's chunks (tiled_payload.cpp) ----
    // The tile payload: tileCount (u32; 0 and nothing more for an image without stored tiles), tileSize 128,
    // then one record per stored tile (allocated, or of a non-zero uniform value): column, row, method (0
    // zlib, 2 FastLZ), size (u32 each, little-endian) and the tile's pixels compressed by themselves, padded
    // with zero bytes to a multiple of 4.
    //
    // Appends the payload at the stream's position, the records in ListContentTiles order: encoded on the
    // parallel-for in blocks of about 512 KiB of tiles, each block written as soon as those before it are,
    // when several blocks are worth it and multithreading is on, else serially; the bytes are the same either
    // way. False when a buffer cannot be had, a tile does not compress into its scratch buffer or a job
    // failed; failed writes land in the stream's write-error flag.
    bool WriteTilePayload(CFileStream& stream, bool useZlib) const;
    bool WriteTilePayloadSerial(CFileStream& stream, bool useZlib) const;
    // The same payload written in parts: the head for the list of tiles (ListContentTiles, taken once), then
    // the records of tiles[first, first + count) per call, until every tile is written. The parts together
    // are a payload that reads as WriteTilePayload's.
    bool WriteTilePayloadHead(CFileStream& stream, const std::vector<TTilePos>& tiles) const;
    bool WriteTileRecordsPart(CFileStream& stream, bool useZlib, const std::vector<TTilePos>& tiles, size_t first,
                              size_t count) const;
    // Decodes a tile payload into this image (not cleared first; tiles read uniform are freed, colour
    // tiles get their transparent pixels set to 0). A tile is taken only when its data decodes to exactly
    // its byte count. False for a malformed payload: a record or its data past the end, tileSize outside
    // 1..1,024, a tile outside the grid, data that does not decode; the tiles decoded before it stay.
    bool ReadTilePayload(const void* payload, size_t size);
    // The row payload: every row of each 128-row band that holds a tile not empty, as y (u32) and
    // ceil(width / 64) x 64 pixels (1 bit: ceil(width / 64) x 8 bytes). Appends to the memory stream,
    // whose out-of-memory flag the caller tests. 1, 8, 32 and 64 bits.
    bool WriteRowPayload(CBitStream& stream) const;
    // Writes the rows of a row payload into this image, skipping rows below the image, and compacts it.
    // False when a record is cut short (the rows before it stay) or no row buffer can be had.
    bool ReadRowPayload(const void* payload, size_t size);

    // ---- Compaction (tiled_compact.cpp) ----
    // Frees tile (col, row) when all its pixels are equal and keeps that value as its uniform value; colour
    // tiles of one transparent colour get 0, colour tiles that stay have their transparent pixels set to 0.
    // Nothing for an unallocated tile or a position outside the grid. True when the tile was freed.
    bool CompactTile(int col, int row);
    // CompactTile for every tile that the rectangle, aligned outward to 128-pixel cells, covers.
    void CompactTiles(const TRect& rect);
    void CompactTiles(int x, int y, int w, int h) { CompactTiles(TRect(x, y, w, h)); }
    // The same, the tiles on the parallel-for; not for callers inside a parallel task. Tiles marked in done
    // (one byte per tile in grid order, as long as the grid) are taken as compacted already and skipped.
    void CompactTilesParallel(const TRect& rect, const std::vector<uint8_t>* done = nullptr);
    // CompactTile for every tile; the same as Optimize.
    void CompactAllTiles();
    // In place, what copying the rectangle into an empty image of this size leaves, where every pixel inside
    // the image but outside the rectangle is 0 (as around GetContentRect's): tiles that the rectangle,
    // aligned outward to 128-pixel cells, does not cover become unallocated 0, and the pixels of covered
    // tiles past the image's right and bottom edges become 0. False, with nothing changed, for an empty
    // rectangle or when a covered edge tile is unallocated with a value other than 0.
    bool KeepOnlyRect(const TRect& rect);
    // Whether KeepOnlyRect(rect) would do it.
    bool CanKeepOnlyRect(const TRect& rect) const;

private:
    bool InGrid(int col, int row) const
    {
        return unsigned(col) < unsigned(m_tilesX) && unsigned(row) < unsigned(m_tilesY);
    }
    ptrdiff_t Index(int col, int row) const { return col + ptrdiff_t(row) * m_tilesX; }
    // The tables; they change (OwnTables) while tasks that create their own tiles may run, hence atomic.
    TImage** TileTable() const { return m_tileTable.load(std::memory_order_acquire); }
    Value* UniformTable() const { return m_uniformTable.load(std::memory_order_acquire); }
    bool IsEmptyAt(ptrdiff_t i) const { return !TileTable()[i] && UniformTable()[i] == m_defaultValue; }
    // Creates the tile at index i; filled with its uniform value when fill is set.
    TImage* CreateTile(ptrdiff_t i, bool fill);
    // Gives the image tables of its own in place of the shared all-zero ones (every tile unallocated,
    // every uniform value 0); false, with the out-of-memory flag raised, when they cannot be had.
    bool OwnTables();
    // The shared zero block when it holds both tables of a grid of count tiles, else null.
    static const void* ZeroTablesFor(int64_t count)
    {
        return SharedZeroTable(size_t(count) * (sizeof(TImage*) > sizeof(Value) ? sizeof(TImage*) : sizeof(Value)));
    }
    void DeleteTile(ptrdiff_t i);
    Value* TakeRowBuffer(int slot) const;
    // The pixel bytes of one row payload record.
    size_t RowPayloadBytes() const;
    // Chunk range of the run [x, x + w) of row y; false when GetRow and SetRow move nothing.
    bool RowChunks(int x, int y, int w, int& first, int& last) const;
    // The shared step of the pixel writes.
    template <class TOp>
    void WritePixel(int x, int y, const TOp& op);

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_rowBufferCount = 0;
    int32_t m_tilesX = 0;
    int32_t m_tilesY = 0;
    int32_t m_tileCount = 0;
    // A grid whose tiles are all unallocated with uniform value 0 reads its tables from one shared,
    // read-only block of zeros (SharedZeroTable), so an empty image costs no table memory; the first
    // write that changes the tables gives the image its own (OwnTables).
    std::atomic<TImage**> m_tileTable{nullptr};
    std::atomic<Value*> m_uniformTable{nullptr};
    std::atomic<bool> m_sharedTables{false};
    Value m_defaultValue = 0;
    mutable std::atomic<Value*> m_rowBuffers[kRowBufferSlots];
};

using CImageTile1 = CImageTile<CImage1, 128>;
using CImageTile8 = CImageTile<CImage8, 128>;
using CImageTile16 = CImageTile<CImage16, 128>;
using CImageTile32 = CImageTile<CImage32, 128>;
using CImageTile64 = CImageTile<CImage64, 128>;

// GetUsedRect as a free function: the tiles that are allocated or have a non-zero uniform value, united
// in whole tiles and cut to the image.
template <class TImage>
TRect GetUsedTileBounds(const CImageTile<TImage, 128>& image)
{
    return image.GetUsedRect();
}

// Defined for 8-bit masks only.
template <>
bool CImageTile8::ExtendCross(int radius, TProgressFunc progress);

// For tests: the next count tile creations fail as if memory had run out (0 ends it).
void FailTileAllocationsForTest(int count);


}  // namespace koru
