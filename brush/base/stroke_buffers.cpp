/*
 * Keeps a stroke's tiled work images sized, cleared and measured together, and copies rectangles
 * between tiled images of equal size. The images start without a size, so Resize has to run before
 * a stroke is drawn; the blur pair follows a size of its own and has separate resize and clear
 * calls. The CopyTilesRect functions walk the tiles under the rectangle and treat each source tile
 * either as stored pixels or as one uniform value, so that empty areas need no storage. CopyRect1
 * and CopyRect8 go through the images' own blit instead.
 */
#include "brush/base/stroke_buffers.h"

#include <algorithm>
#include <type_traits>

#include "core/blend/blend_context.h"

namespace {

template <class TTiles>
int64_t CountTileBytes(const TTiles& image)
{
    // An image with no tile table counts as 0 bytes. Unallocated tiles are null entries and add
    // nothing, so the result measures pixel storage and not the table itself.
    const auto* tiles = image.Tiles();
    if (!tiles)
        return 0;
    int64_t n = 0;
    for (int i = 0; i < image.TileCount(); ++i)
        n += tiles[i] != nullptr;
    return n * int64_t(TTiles::kTileBytes);
}

// Tile side in pixels, and for images deeper than 1 bit also the distance between rows in Data().
// It has to match the real tile size of the images.
constexpr int kSide = 128;

// Pixels [x0, x1) x [y0, y1) of one tile (1 bit: bits, least significant first).
template <class TTiles>
void CopyTilePart(typename TTiles::Image& dst, const typename TTiles::Image& src, int x0, int x1, int y0, int y1)
{
    if constexpr (std::is_same_v<typename TTiles::Image, koru::CImage1>) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* d = dst.Pixels() + size_t(y) * TTiles::kChunkBytes;
            const uint8_t* s = src.Pixels() + size_t(y) * TTiles::kChunkBytes;
            for (int x = x0; x < x1; ++x) {
                // Pixel 10 of a row is bit 2 of byte 1, mask 4. Only that bit is replaced, so
                // neighbours outside the part that share the byte survive.
                const uint8_t bit = uint8_t(1u << (x & 7));
                d[x >> 3] = uint8_t((d[x >> 3] & ~bit) | (s[x >> 3] & bit));
            }
        }
    } else {
        for (int y = y0; y < y1; ++y)
            std::copy(src.Data() + y * kSide + x0, src.Data() + y * kSide + x1, dst.Data() + y * kSide + x0);
    }
}

template <class TTiles>
void FillTilePart(typename TTiles::Image& dst, typename TTiles::Value value, int x0, int x1, int y0, int y1)
{
    if constexpr (std::is_same_v<typename TTiles::Image, koru::CImage1>) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* d = dst.Pixels() + size_t(y) * TTiles::kChunkBytes;
            for (int x = x0; x < x1; ++x) {
                const uint8_t bit = uint8_t(1u << (x & 7));
                // Only the lowest bit of value counts for a 1-bit tile; the other bits of the byte
                // are kept.
                d[x >> 3] = (value & 1) ? uint8_t(d[x >> 3] | bit) : uint8_t(d[x >> 3] & ~bit);
            }
        }
    } else {
        for (int y = y0; y < y1; ++y)
            std::fill(dst.Data() + y * kSide + x0, dst.Data() + y * kSide + x1, value);
    }
}

template <class TTiles>
void CopyTilesRectT(TTiles& dst, const TTiles& src, const TRect& rect)
{
    // Tiles are paired by column and row, which works only for images of equal size. Copying an
    // image onto itself would change nothing.
    if (&dst == &src || dst.Width() != src.Width() || dst.Height() != src.Height() || dst.TileCount() == 0)
        return;
    // The rectangle cut to the image, in 64 bits.
    const int64_t x0 = std::max<int64_t>(rect.x, 0), y0 = std::max<int64_t>(rect.y, 0);
    // x + w can pass the int range, so the sum is made in 64 bits. A negative width counts as 0
    // and leaves an empty span.
    const int64_t x1 = std::min<int64_t>(int64_t(rect.x) + std::max(rect.w, 0), dst.Width());
    const int64_t y1 = std::min<int64_t>(int64_t(rect.y) + std::max(rect.h, 0), dst.Height());
    if (x0 >= x1 || y0 >= y1)
        return;
    // x1 and y1 are exclusive, hence the - 1. A span from x = 100 to 200 touches columns 0 and 1,
    // with the parts 100..128 and 0..72 in tile coordinates; a span from 100 to 128 touches column
    // 0 alone.
    for (int row = int(y0 / kSide); row <= int((y1 - 1) / kSide); ++row) {
        for (int col = int(x0 / kSide); col <= int((x1 - 1) / kSide); ++col) {
            const int64_t tx = int64_t(col) * kSide, ty = int64_t(row) * kSide;
            // The part in tile coordinates, and the tile's own in-image square.
            const int px0 = int(std::max(x0, tx) - tx), px1 = int(std::min(x1, tx + kSide) - tx);
            const int py0 = int(std::max(y0, ty) - ty), py1 = int(std::min(y1, ty + kSide) - ty);
            // Tiles at the right and bottom edge can reach past the image, and covering their
            // in-image part is enough to count as whole. In an image 200 pixels wide, ex is 72 for
            // column 1.
            const int ex = int(std::min<int64_t>(dst.Width() - tx, kSide));
            const int ey = int(std::min<int64_t>(dst.Height() - ty, kSide));
            const bool whole = px0 == 0 && py0 == 0 && px1 == ex && py1 == ey;
            const typename TTiles::Image* s = src.GetTile(col, row);
            const typename TTiles::Value su = src.UniformValue(col, row);
            typename TTiles::Image* d = dst.GetTile(col, row);
            if (whole && !s) {
                if (d) {
                    // Storage that exists is kept and filled over its full square, the part past
                    // the image edge included.
                    FillTilePart<TTiles>(*d, su, 0, kSide, 0, kSide);
                } else if (dst.UniformValue(col, row) != su) {
                    // The tile takes the value and is created filled with it.
                    dst.SetTileValue(col, row, su);
                    dst.TileAlloc(col, row);
                }
                // When neither side has storage and both read the same value, nothing was done
                // above, which keeps untouched areas unallocated.
                continue;
            }
            // A tile that takes source pixels, or is only partly covered, needs storage even if
            // both sides read the same value. When none can be had, the tile is skipped and the
            // walk goes on.
            if (!d && !(d = dst.TileAlloc(col, row)))
                continue;
            if (s)
                CopyTilePart<TTiles>(*d, *s, px0, px1, py0, py1);
            else
                FillTilePart<TTiles>(*d, su, px0, px1, py0, py1);
        }
    }
}

}  // namespace

void CopyTilesRect1(koru::CImageTile1& dst, const koru::CImageTile1& src, const TRect& rect) { CopyTilesRectT(dst, src, rect); }
void CopyTilesRect8(koru::CImageTile8& dst, const koru::CImageTile8& src, const TRect& rect) { CopyTilesRectT(dst, src, rect); }
void CopyTilesRect16(koru::CImageTile16& dst, const koru::CImageTile16& src, const TRect& rect) { CopyTilesRectT(dst, src, rect); }
void CopyTilesRect32(koru::CImageTile32& dst, const koru::CImageTile32& src, const TRect& rect) { CopyTilesRectT(dst, src, rect); }
void CopyTilesRect64(koru::CImageTile64& dst, const koru::CImageTile64& src, const TRect& rect) { CopyTilesRectT(dst, src, rect); }

// The rectangle gives the position on both sides, and the blit does the clipping, so there is no
// size check here as in CopyTilesRectT.
bool CopyRect1(koru::CImageTile1& dst, const koru::CImageTile1& src, const TRect& rect)
{
    TBlendContextBits ctx;
    ctx.Init(0);
    return dst.BlendRect(&ctx, rect.x, rect.y, src, rect.x, rect.y, rect.w, rect.h);
}

bool CopyRect8(koru::CImageTile8& dst, const koru::CImageTile8& src, const TRect& rect)
{
    TBlendContext8 ctx;
    ctx.Init(0);
    return dst.BltRect(&ctx, rect.x, rect.y, src, rect.x, rect.y, rect.w, rect.h, nullptr);
}

int64_t AllocatedBytes8(const koru::CImageTile8& image) { return CountTileBytes(image); }
int64_t AllocatedBytes16(const koru::CImageTile16& image) { return CountTileBytes(image); }
int64_t AllocatedBytes32(const koru::CImageTile32& image) { return CountTileBytes(image); }
int64_t AllocatedBytes64(const koru::CImageTile64& image) { return CountTileBytes(image); }

// The blur pair is left out, so a caller that needs it empty has to call ClearBlur as well.
void TStrokeBuffers::ClearStrokeBuffers(bool clearEdge, bool clearWork)
{
    coverage8.Clear();
    color32.Clear();
    for (int i = 0; i < kBlocks; ++i) {
        blockCoverage16[i].Clear();
        blockColor64[i].Clear();
    }
    compose16.Clear();
    compose32.Clear();
    compose64.Clear();
    if (clearWork) {
        work64a.Clear();
        work64b.Clear();
    }
    if (clearEdge)
        ClearEdge();
}

void TStrokeBuffers::ClearEdge()
{
    edgeFore8.Clear();
    edgeBack8.Clear();
}

void TStrokeBuffers::ClearBlur()
{
    blur32.Clear();
    blur8.Clear();
}

void TStrokeBuffers::Resize(int width, int height)
{
    coverage8.Resize(width, height);
    color32.Resize(width, height);
    for (int i = 0; i < kBlocks; ++i) {
        blockCoverage16[i].Resize(width, height);
        blockColor64[i].Resize(width, height);
    }
    compose16.Resize(width, height);
    compose32.Resize(width, height);
    compose64.Resize(width, height);
    edgeFore8.Resize(width, height);
    edgeBack8.Resize(width, height);
    // Both work images are resized together, so the size of work64a stands for the two. At an
    // unchanged size they are not touched and keep their content.
    if (work64a.Width() != width || work64a.Height() != height) {
        work64a.Resize(width, height);
        work64b.Resize(width, height);
    }
}

void TStrokeBuffers::ResizeBlur(int width, int height)
{
    blur32.Resize(width, height);
    blur8.Resize(width, height);
}

// The images are listed by hand: one added to the set without a term here would go uncounted.
int64_t TStrokeBuffers::AllocatedBytes() const
{
    int64_t n = AllocatedBytes8(coverage8) + AllocatedBytes32(color32) + AllocatedBytes8(edgeFore8) +
                AllocatedBytes8(edgeBack8) + AllocatedBytes64(work64a) + AllocatedBytes64(work64b);
    for (int i = 0; i < kBlocks; ++i)
        n += AllocatedBytes16(blockCoverage16[i]) + AllocatedBytes64(blockColor64[i]);
    return n + AllocatedBytes16(compose16) + AllocatedBytes32(compose32) + AllocatedBytes64(compose64) + AllocatedBytes32(blur32) +
           AllocatedBytes8(blur8);
}

void ClearStrokeBuffers(TStrokeBuffers& set, bool clearEdge, bool clearWork)
{
    set.ClearStrokeBuffers(clearEdge, clearWork);
}
