#pragma once
// The display pyramid of a tiled image: the image itself as level 0 (not owned) and ten owned levels, each
// a 2 x 2 reduction of the level above.
//
// Level geometry: level i (1..10) is W x 0.5^i wide, truncated, raised to an even number when odd and to
// at least 1 (the same for the height), always computed from level 0. Pixel (X, Y) of level i + 1 is the
// reduction of the block (2X, 2Y) .. (2X + 1, 2Y + 1) of level i, so tile (C, R) of level i maps onto the
// 64 x 64 quadrant (64C, 64R) of level i + 1. Reductions work on whole quadrants of the destination's tile
// grid: pixels past a level's edge hold the reduction of the source tile past its edge, and a block at an
// odd edge takes in the pixel past the edge as the tile holds it. Every rebuild form therefore gives the
// same pixels.
//
// Reductions: 8 and 16 bits the mean; 1 bit into 8 bits 64 per set pixel (255 for four); 32 and 64 bits
// the alpha-weighted means of core/blend/channel_math.h, where four equal alphas give the plain channel
// means. Uniform source tiles become quadrant fills; zero results create no tile in an empty level.
//
// Threads: one pyramid is rebuilt by one thread at a time; no form uses row buffers. The parallel forms
// allocate every destination tile on the calling thread and then run tile jobs on the parallel-for; the
// jobs read source tiles and write disjoint 64 x 64 quadrants.

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"

template <class TImage, class TLevelImage = TImage>
class CMipmap {
public:
    using Source = koru::CImageTile<TImage, 128>;
    using Level = koru::CImageTile<TLevelImage, 128>;
    using Value = typename Level::Value;
    static constexpr int kLevelCount = 10;

    // Ten empty levels (0 x 0, no tile grid); no level 0.
    CMipmap();
    // Deletes the ten levels; level 0 is never touched.
    ~CMipmap();
    CMipmap(const CMipmap&) = delete;
    CMipmap& operator=(const CMipmap&) = delete;

    // ---- Level 0 and geometry ----
    Source* GetSource() const { return m_source; }
    // Points level 0 at image (not owned); the owner calls Resize next.
    void SetSource(Source* image) { m_source = image; }
    // SetSource and Resize in one step.
    bool SetSourceAndResize(Source* image);
    // Empties every level and gives it the size of the level geometry, with a new tile grid when the size
    // changed. False, doing nothing, without level 0. A level whose grid cannot be allocated is left
    // 0 x 0 and empty; the other levels are still done and the result is false.
    bool Resize();
    // The size level i (0..10) has for level 0 of w x h.
    static TSize LevelSize(int w, int h, int level);
    // Level i: 1..10 the owned levels; 0 level 0 when it has the level type (null for 1-bit pyramids);
    // null for any other i.
    Level* GetLevel(int i) const;

    // ---- Full rebuilds (serial) ----
    // Levels 1..10, each cleared and reduced from the level above. False without level 0.
    bool Rebuild();
    // Level i + 1 cleared and reduced from level i (nothing for i outside 0..9). False without level 0.
    bool RebuildLevel(int i);
    // The quadrant of level i + 1 under tile (col, row) of level i (0 the source) reduced again from it;
    // nothing for i outside 0..9 or a missing level.
    void RebuildLevelTile(int i, int col, int row);
    // level cleared and filled by the 2 x 2 reduction of above; a tile of above that is unallocated or of
    // one value fills its 64 x 64 quadrant.
    static void ReduceFrom(Level& level, const Level& above);
    // A pattern's pyramid: level k sized W x 0.5^k by H x 0.5^k, each side truncated and at least 1 (not
    // raised to even), and cleared; the caller reduces each level from the one above. False without level
    // 0 or when a level's grid cannot be allocated.
    bool ResizeForPattern();

    // ---- Region rebuilds ----
    // Levels 1..levelCount over the level-0 rectangle, on the calling thread. False without level 0 or
    // for a rectangle wholly outside level 0.
    bool RebuildRect(int x, int y, int w, int h, int levelCount);
    bool RebuildRect(const TRect& rect, int levelCount) { return RebuildRect(rect.x, rect.y, rect.w, rect.h, levelCount); }
    // Levels 1..10 over the rectangle with tile jobs on the parallel-for (inline below 16 tiles a level).
    void RebuildRectParallel(int x, int y, int w, int h);
    void RebuildRectParallel(const TRect& rect) { RebuildRectParallel(rect.x, rect.y, rect.w, rect.h); }
    // With compact, each level's tiles are compacted as they are written, which ends as CompactRect over the
    // rectangle after the rebuild.
    void RebuildRectParallel(const TRect& rect, bool compact);
    // RebuildRectParallel over the whole of level 0. With level1Reduced (one byte per level-0 tile in grid
    // order), level 1 is as AdoptLevel1 left it, its quadrants over the marked tiles already reduced from
    // those tiles as they are now: they are not reduced again, level 1 is not emptied first and the other
    // levels are (so the caller skips ClearLevels). Marks of another length are ignored, the levels then
    // all emptied first.
    void RebuildAllParallel(bool compact = false, const std::vector<uint8_t>* level1Reduced = nullptr);
    // As RebuildRectParallel, every level by the serial tile pass.
    void RebuildRectTiles(int x, int y, int w, int h);
    // ClearLevels and RebuildAllParallel confined to the rectangle: each level's destination tiles under it
    // are emptied and reduced again from all four of their source tiles, by the form the whole rebuild
    // takes at that level, so that tiles and pixels come out as the whole rebuild gives them when the
    // levels last came from one (or from this) and level 0 changed only inside the rectangle since.
    void RebuildRectAsWhole(const TRect& rect);

    // ---- Level 1 from the writer of level 0 ----
    // A writer that draws level-0 tiles on tasks can reduce each tile into an image of level 1's geometry
    // as it finishes it, while its pixels are in the cache, and hand that image over (AdoptLevel1) with the
    // marks of those tiles for RebuildAllParallel.
    // level1 (of level 1's size, as a fresh Resize leaves it) gets the tiles above the marked tiles of
    // source; its quadrants above no tile of source read as the rebuild leaves them. False when the sizes
    // do not match or a tile cannot be allocated.
    static bool PrepareLevel1(Level& level1, const Source& source, const std::vector<uint8_t>& marks);
    // Tile (col, row) of source reduced into its quadrant of level1, as the rebuild reduces it; tasks may
    // reduce distinct tiles at once. Nothing when the quadrant's tile was not prepared.
    static void ReduceIntoLevel1(Level& level1, const Source& source, int col, int row);
    // Level 1 exchanged with level1 when both have the size level 1 has for level 0 (the levels stamp
    // moves on); false, with nothing changed, otherwise.
    bool AdoptLevel1(Level& level1);

    // ---- Level housekeeping ----
    // Levels 1..10 take the sizes and tiles of source's levels.
    void CopyLevels(const CMipmap& source);
    // Levels 1..10 exchanged with other's, tiles and sizes; level 0 stays with each.
    void SwapLevels(CMipmap& other);
    // Frees every tile of levels 1..10; nothing without level 0.
    void ClearLevels();
    // Deletes the ten levels; GetLevel then gives null for 1..10 and every operation skips them.
    void FreeLevels();
    // A count that moves on whenever the levels are resized, emptied or taken from elsewhere (Resize,
    // ClearLevels, CopyLevels, SwapLevels, FreeLevels): an owner that rebuilt them can tell that they are
    // still its own.
    uint64_t LevelsStamp() const { return m_levelsStamp; }
    // Bytes of the allocated tiles of levels 1..10.
    int64_t GetBytes() const;
    int64_t GetMemoryBytes() const { return GetBytes(); }
    // For every level k, the tiles under the rectangle (level-0 pixels, aligned outward to 2^k and divided
    // by 2^k) whose pixels are all equal become uniform values.
    void CompactRect(int x, int y, int w, int h);
    // The first i in 0..9 with targetW >= W x 0.5^(i+1) and targetH >= H x 0.5^(i+1); 10 when none.
    int LevelForSize(int targetW, int targetH) const;
    static int LevelForSize(int w, int h, int targetW, int targetH);

    // ---- 1-bit pyramids only (level 0 of 1 bit, levels of 8 bits) ----
    // Resize, then levels 1..10 rebuilt destination tile by destination tile.
    void ResizeAndRebuild();
    // Levels 1..levelCount over the level-0 rectangle. False without level 0 or for an empty clipped
    // rectangle.
    bool RebuildRectFromBits(const TRect& rect, int levelCount);
    // Level 1 of a 1-bit image's pyramid over a rectangle of the 1-bit image.
    static void BuildLevel1(Level* level1, const Source* image1, int x, int y, int w, int h);

private:
    // Resize's sizes, or the pattern's (truncated halves of at least 1).
    bool ResizeLevels(bool pattern);
    // The parallel rebuild's levels over the rectangle of level 0; with level1Reduced, level 1 keeps the
    // quadrants of the marked tiles (RebuildAllParallel).
    void RebuildLevelsParallel(const TRect& rect, bool compact, const std::vector<uint8_t>* level1Reduced);
    // Calls f with the image level i is reduced from: the source for level 0, else level i - 1.
    template <class F>
    void WithLevelAbove(int i, F&& f) const
    {
        if (i == 0)
            f(*m_source);
        else
            f(*m_levels[i - 1]);
    }

    Source* m_source = nullptr;
    Level* m_levels[kLevelCount] = {};
    uint64_t m_levelsStamp = 0;
};

using CMipmap8 = CMipmap<koru::CImage8>;
using CMipmap16 = CMipmap<koru::CImage16>;
using CMipmap32 = CMipmap<koru::CImage32>;
using CMipmap64 = CMipmap<koru::CImage64>;
using CMipmap1 = CMipmap<koru::CImage1, koru::CImage8>;

template <>
void CMipmap<koru::CImage1, koru::CImage8>::ResizeAndRebuild();
template <>
bool CMipmap<koru::CImage1, koru::CImage8>::RebuildRectFromBits(const TRect& rect, int levelCount);
template <>
void CMipmap<koru::CImage1, koru::CImage8>::BuildLevel1(Level* level1, const Source* image1, int x, int y, int w,
                                                        int h);

extern template class CMipmap<koru::CImage8>;
extern template class CMipmap<koru::CImage16>;
extern template class CMipmap<koru::CImage32>;
extern template class CMipmap<koru::CImage64>;
extern template class CMipmap<koru::CImage1, koru::CImage8>;
