// Tile compaction: tiles whose pixels all became equal go back to uniform values.

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"

namespace koru {
namespace {

// Rounds towards minus infinity where plain division rounds towards zero: -1 and -128 give -1,
// -129 gives -2. Otherwise pixels left of or above the image would count as tile 0.
int64_t FloorDiv128(int64_t v)
{
    return v >= 0 ? v / 128 : -((-v + 127) / 128);
}

// The tiles a rectangle, aligned outward to 128-pixel cells, covers, clipped to a grid.
struct TCoveredTiles {
    // Both ends are inclusive, so an empty range has its first index above its last and loops over
    // it do not run.
    int64_t c0, c1, r0, r1;
    bool Empty() const { return c0 > c1 || r0 > r1; }
    bool Covers(int64_t c, int64_t r) const { return c >= c0 && c <= c1 && r >= r0 && r <= r1; }
};

// x = 100 with w = 60 ends at pixel 159 and covers columns 0 and 1. A rectangle wholly left of the
// image ends at a negative column and comes out empty. The sums are 64-bit so that x + w cannot
// overflow.
TCoveredTiles CoveredTiles(const TRect& rect, int tilesX, int tilesY)
{
    if (rect.w <= 0 || rect.h <= 0)
        return {0, -1, 0, -1};
    return {std::max<int64_t>(FloorDiv128(rect.x), 0),
            std::min<int64_t>(FloorDiv128(int64_t(rect.x) + rect.w - 1), tilesX - 1),
            std::max<int64_t>(FloorDiv128(rect.y), 0),
            std::min<int64_t>(FloorDiv128(int64_t(rect.y) + rect.h - 1), tilesY - 1)};
}

}  // namespace

// Returns true only when a tile was released. False covers a cell outside the grid, one already
// uniform and a tile with mixed pixels.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CompactTile(int col, int row)
{
    if (!InGrid(col, row))
        return false;
    const ptrdiff_t i = Index(col, row);
    TImage* tile = TileTable()[i];
    if (!tile)
        return false;
    Value v = 0;
    if constexpr (std::is_same_v<TImage, CImage32> || std::is_same_v<TImage, CImage64>) {
        constexpr int kAlphaShift = std::is_same_v<TImage, CImage32> ? 24 : 48;
        // A mixed colour tile stays allocated, yet ClearTransparent still runs on it, so a false
        // result does not mean the tile was left alone.
        if (!tile->IsUniform(&v)) {
            tile->ClearTransparent();
            return false;
        }
        // Fully transparent colours all become 0: a 32-bit tile of 0x00FF8040 is stored as 0.
        if ((v >> kAlphaShift) == 0)
            v = 0;
    } else {
        if (!tile->IsUniform(&v))
            return false;
    }
    DeleteTile(i);
    UniformTable()[i] = v;
    return true;
}

// Works on whole tiles, so a tile the rectangle only touches is compacted as well.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::CompactTiles(const TRect& rect)
{
    if (m_tileCount == 0)
        return;
    const TCoveredTiles t = CoveredTiles(rect, m_tilesX, m_tilesY);
    for (int64_t r = t.r0; r <= t.r1; ++r)
        for (int64_t c = t.c0; c <= t.c1; ++c)
            CompactTile(int(c), int(r));
}

namespace {

// Holds a plain pointer, so the image must outlive the run.
template <class TTiles>
struct TCompactJob {
    TTiles* image;
    int col, row;

    void Run() const { image->CompactTile(col, row); }
};

}  // namespace

// A nonzero entry in done, indexed like the tile table, skips that tile. A list whose size differs
// from the grid is ignored and every covered tile is considered.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::CompactTilesParallel(const TRect& rect, const std::vector<uint8_t>* done)
{
    if (m_tileCount == 0)
        return;
    const TCoveredTiles t = CoveredTiles(rect, m_tilesX, m_tilesY);
    if (done && done->size() != size_t(m_tilesX) * size_t(m_tilesY))
        done = nullptr;
    std::vector<TCompactJob<CImageTile>> jobs;
    for (int64_t r = t.r0; r <= t.r1; ++r)
        for (int64_t c = t.c0; c <= t.c1; ++c) {
            const ptrdiff_t i = Index(int(c), int(r));
            if (TileTable()[i] && !(done && (*done)[size_t(i)]))
                jobs.push_back({this, int(c), int(r)});
        }
    // Each task touches its own tile and table entries only.
    RunJobsClaimed(jobs, 1);
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::CompactAllTiles()
{
    for (int row = 0; row < m_tilesY; ++row)
        for (int col = 0; col < m_tilesX; ++col)
            CompactTile(col, row);
}


// Changes nothing, so it can be asked ahead of KeepOnlyRect. It also refuses when no tile is
// allocated or the rectangle misses the grid.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CanKeepOnlyRect(const TRect& rect) const
{
    const TCoveredTiles covered = CoveredTiles(rect, m_tilesX, m_tilesY);
    if (m_tileCount == 0 || covered.Empty())
        return false;
    // An unallocated edge tile of another value than 0 would need pixels of its own past the edge.
    const bool cutX = m_width < m_tilesX * kSide, cutY = m_height < m_tilesY * kSide;
    for (int64_t r = covered.r0; r <= covered.r1; ++r)
        for (int64_t c = covered.c0; c <= covered.c1; ++c) {
            const ptrdiff_t i = Index(int(c), int(r));
            const bool edge = (cutX && c == m_tilesX - 1) || (cutY && r == m_tilesY - 1);
            if (edge && !TileTable()[i] && UniformTable()[i] != 0)
                return false;
        }
    return true;
}

// Keeps whole tiles: pixels outside the rectangle survive when their tile is covered. The check
// comes before any write, so a refusal leaves the pixels as they were.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::KeepOnlyRect(const TRect& rect)
{
    if (!CanKeepOnlyRect(rect) || !OwnTables())
        return false;
    const TCoveredTiles covered = CoveredTiles(rect, m_tilesX, m_tilesY);
    // Pixels of the last column and row of tiles inside the image.
    const int edgeW = m_width - (m_tilesX - 1) * kSide, edgeH = m_height - (m_tilesY - 1) * kSide;
    for (int64_t r = 0; r < m_tilesY; ++r)
        for (int64_t c = 0; c < m_tilesX; ++c) {
            const ptrdiff_t i = Index(int(c), int(r));
            if (!covered.Covers(c, r)) {
                DeleteTile(i);
                UniformTable()[i] = 0;
                continue;
            }
            // For a width of 300 the last of three columns has 300 - 256 = 44 pixels inside the
            // image.
            const int cw = c == m_tilesX - 1 ? edgeW : kSide, ch = r == m_tilesY - 1 ? edgeH : kSide;
            TImage* tile = TileTable()[i];
            // An edge tile without pixels is already 0 here, as CanKeepOnlyRect refused other
            // values, and full-size tiles have nothing past the edge.
            if (!tile || (cw == kSide && ch == kSide))
                continue;
            uint8_t* pixels = tile->Pixels();
            for (int y = 0; y < kSide; ++y) {
                uint8_t* row = pixels + size_t(y) * kChunkBytes;
                // Rows below the image keep this 0 and are cleared whole.
                size_t from = 0;
                if (y < ch) {
                    if constexpr (std::is_same_v<TImage, CImage1>) {
                        // Bit x of a row is bit (x & 7) of byte x >> 3.
                        from = size_t(cw >> 3);
                        // For cw = 44, byte 5 is masked with 0x0F to keep pixels 40 to 43, and
                        // clearing starts at byte 6.
                        if (cw & 7)
                            row[from++] &= uint8_t((1u << (cw & 7)) - 1u);
                    } else {
                        from = size_t(cw) * sizeof(Value);
                    }
                }
                if (from < kChunkBytes)
                    std::memset(row + from, 0, kChunkBytes - from);
            }
        }
    return true;
}

// The member bodies live in this source file, so each image type other files use has to be
// instantiated here.
#define INKTHISTLE_COMPACT_MEMBERS(T)                                        \
    template bool CImageTile<T, 128>::CompactTile(int, int);                 \
    template void CImageTile<T, 128>::CompactTiles(const TRect&);            \
    template void CImageTile<T, 128>::CompactAllTiles();                     \
    template void CImageTile<T, 128>::CompactTilesParallel(const TRect&, const std::vector<uint8_t>*); \
    template bool CImageTile<T, 128>::KeepOnlyRect(const TRect&);            \
    template bool CImageTile<T, 128>::CanKeepOnlyRect(const TRect&) const;

INKTHISTLE_COMPACT_MEMBERS(CImage1)
INKTHISTLE_COMPACT_MEMBERS(CImage8)
INKTHISTLE_COMPACT_MEMBERS(CImage16)
INKTHISTLE_COMPACT_MEMBERS(CImage32)
INKTHISTLE_COMPACT_MEMBERS(CImage64)

#undef INKTHISTLE_COMPACT_MEMBERS

}  // namespace koru
