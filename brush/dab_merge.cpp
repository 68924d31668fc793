/*
 * Blends a dab image into a tiled buffer by clipping twice: once for the whole area, to find the
 * tiles it meets, and once per tile, to find where that tile's pixels start in the source.
 * WalkTiles does both and hands each tile to a callback. The serial kernel blends in that
 * callback, while the parallel one stores the same values in jobs and blends later, both through
 * MergeRows. Allocation happens during the walk, so workers never touch the tile table.
 */
#include "brush/dab_merge.h"

#include <algorithm>
#include <type_traits>

#include "brush/parallel_jobs.h"

namespace {

constexpr int kSide = 128;

template <class TPair>
using IsBits = std::is_same<typename TPair::DstTiled, koru::CImageTile1>;

// Rows of local from the source rows at blit.srcY + k; a missing source row is skipped.
template <class TPair>
void MergeRows(typename TPair::Ctx& ctx, typename TPair::Span span, const typename TPair::Src& src,
               const TBlitRect& blit, typename TPair::DstTiled::Image& tile, int tileX, int tileY, const TRect& local)
{
    using SrcPixel = typename TPair::Src::Pixel;
    // Row k of local pairs with source row blit.srcY + k, so both rectangles must start at the
    // same destination row.
    for (int k = 0; k < local.h; ++k) {
        const int r = local.y + k;
        ctx.curX = tileX + local.x;
        ctx.curY = tileY + r;
        const int sy = blit.srcY + k;
        // The unsigned comparison rejects both ends at once: -1 turns into 4294967295, which is
        // above any height.
        if (unsigned(sy) >= unsigned(src.Height()))
            continue;
        const SrcPixel* srcRow = src.PixelAtUnchecked(0, sy);
        if constexpr (IsBits<TPair>::value) {
            // Several pixels share a byte here, so the row start is passed with local.x beside it
            // instead of a pixel address.
            uint8_t* row = tile.Pixels() + size_t(r) * size_t(tile.Stride());
            CallSpanToBits(&ctx, span, srcRow, blit.srcX, row, local.x, local.w);
        } else {
            auto* row = tile.PixelAtUnchecked(0, r);
            CallRowSpan(&ctx, span, srcRow, blit.srcX, row, local.x, local.w);
        }
    }
}

// The clip of step 1: false when nothing is left.
template <class TPair>
bool ClipWhole(const typename TPair::DstTiled& dst, const typename TPair::Src& src, int dstX, int dstY, int srcX,
               int srcY, int w, int h, TBlitRect& out)
{
    out.Set(srcX, srcY, w, h, dstX, dstY);
    return ClipBltArea(TSize{src.Width(), src.Height()}, TSize{dst.Width(), dst.Height()}, out) && out.w > 0 &&
           out.h > 0;
}

// Calls fn(tile, tileX, tileY, blit, local) for every destination tile the clipped area meets that could be
// allocated and still has pixels after the second clip.
template <class TPair, class Fn>
void WalkTiles(typename TPair::DstTiled& dst, const typename TPair::Src& src, int dstX, int dstY, int srcX, int srcY,
               int w, int h, const TBlitRect& clipped, Fn fn)
{
    TRect cells(clipped.dstX, clipped.dstY, clipped.w, clipped.h);
    // Keeps the area in pixels, because ToCells turns the other copy into tile columns and rows.
    const TRect area = cells;
    cells.ToCells(kSide);
    for (int row = cells.y; row < cells.y + cells.h; ++row)
        for (int col = cells.x; col < cells.x + cells.w; ++col) {
            const int tileX = col * kSide, tileY = row * kSide;
            // An area at x 100, 60 wide, meets columns 0 and 1: the first tile gets local x 100,
            // width 28, and the second, after the offset, x 0, width 32.
            TRect local = TRect::Intersected(TRect(tileX, tileY, kSide, kSide), area);
            if (local.w <= 0 || local.h <= 0)
                continue;
            local.Offset(-tileX, -tileY);
            // Allocated only after the overlap test, so tiles outside the area use no memory.
            auto* tile = dst.TileAllocChecked(col, row);
            if (!tile)
                continue;
            TBlitRect blit;
            // Starts again from the unclipped request with the destination moved into tile
            // coordinates. For the area at x 100, the tile at 128 gets -28, and the clip then
            // skips 28 source columns.
            blit.Set(srcX, srcY, w, h, dstX - tileX, dstY - tileY);
            if (!ClipBltArea(TSize{src.Width(), src.Height()}, TSize{kSide, kSide}, blit) || blit.w <= 0 || blit.h <= 0)
                continue;
            fn(*tile, tileX, tileY, blit, local);
        }
}

}  // namespace

template <class TPair>
void TDabMerge<TPair>::TTileBltJob::Run() const
{
    // MergeRows writes curX and curY, so workers sharing one context would overwrite each other's
    // position.
    Ctx ctx = *context;
    const Span span = TPair::Get(&ctx);
    if (span)
        MergeRows<TPair>(ctx, span, *source, blit, *tile, tileX, tileY, local);
}

template <class TPair>
bool TDabMerge<TPair>::Serial(Ctx* ctx, DstTiled& dst, int dstX, int dstY, const Src& src, int srcX, int srcY, int w,
                              int h, TDabMergeStats* stats)
{
    TBlitRect clipped;
    if (!ctx || !ClipWhole<TPair>(dst, src, dstX, dstY, srcX, srcY, w, h, clipped))
        return false;
    const Span span = TPair::Get(ctx);
    int32_t tiles = 0;
    WalkTiles<TPair>(dst, src, dstX, dstY, srcX, srcY, w, h, clipped,
                     [&](DstTile& tile, int tileX, int tileY, const TBlitRect& blit, const TRect& local) {
                         // Counts the tile even when the op has no span; the call still returns
                         // true then, with no pixels blended.
                         ++tiles;
                         if (span)
                             MergeRows<TPair>(*ctx, span, src, blit, tile, tileX, tileY, local);
                     });
    if (stats) {
        stats->jobs = tiles;
        stats->workers = 0;
    }
    return true;
}

template <class TPair>
bool TDabMerge<TPair>::Parallel(const Ctx* ctx, DstTiled& dst, int dstX, int dstY, const Src& src, int srcX, int srcY,
                                int w, int h, TDabMergeStats* stats)
{
    TBlitRect clipped;
    if (!ctx || !ClipWhole<TPair>(dst, src, dstX, dstY, srcX, srcY, w, h, clipped))
        return false;
    // Tests the requested height before clipping. The copy is needed because the serial kernel
    // writes the current position into its context.
    if (h < kSide) {
        Ctx copy = *ctx;
        return Serial(&copy, dst, dstX, dstY, src, srcX, srcY, w, h, stats);
    }
    // Jobs hold pointers to the caller's context, source and tiles, so these must stay alive and
    // unmoved until the run ends.
    std::vector<TTileBltJob> jobs;
    WalkTiles<TPair>(dst, src, dstX, dstY, srcX, srcY, w, h, clipped,
                     [&](DstTile& tile, int tileX, int tileY, const TBlitRect& blit, const TRect& local) {
                         TTileBltJob job;
                         job.context = ctx;
                         job.blit = blit;
                         job.tileX = tileX;
                         job.tileY = tileY;
                         job.source = &src;
                         job.tile = &tile;
                         job.local = local;
                         jobs.push_back(job);
                     });
    const int n = int(jobs.size());
    // 31 jobs give 1 worker and 40 give 2. The inner max keeps the upper bound at 1 or more, since
    // std::clamp is undefined when the bounds cross.
    const int workers = std::clamp(n / 16, 1, std::max<int>(1, GetMaxThreadCount()));
    if (stats) {
        stats->jobs = n;
        stats->workers = workers;
    }
    if (workers == 1) {
        for (TTileBltJob& job : jobs)
            job.Run();
        return true;
    }
    RunParallelJobs(jobs, workers);
    return true;
}

// The template bodies live in this file and the header declares these instances extern, so a new
// pair needs a line in both places.
template struct TDabMerge<TDabPair8To16>;
template struct TDabMerge<TDabPair8To64>;
template struct TDabMerge<TDabPair32To64>;
template struct TDabMerge<TDabPair8To8>;
template struct TDabMerge<TDabPair32To8>;
template struct TDabMerge<TDabPair8To1>;
template struct TDabMerge<TDabPair32To1>;
