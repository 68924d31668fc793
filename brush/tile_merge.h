#pragma once
// Merge kernels: a work buffer composited onto a target, both tiled images of 128-pixel tiles, through a
// blend context. One template over the (source, destination) pair; the pair supplies the span getter,
// the row runner and the one-pixel apply. The thirteen pairs are instantiated in tile_merge.cpp and
// named by the overloads at the end of this file.
//
// The source rectangle is in source coordinates; destination pixel = source pixel + (dx, dy).
// With both displacements multiples of 128 the kernels move whole tiles:
//   - BlendTileRect, the serial kernel, visits the cells of the rectangle row by row and runs the span
//     over each cell's part, creating destination tiles as needed;
//   - BlendTileRectParallel, the driver, does the same for fewer than 16 cells; otherwise it creates every
//     destination tile and stores every uniform result on the calling thread, then runs one job per
//     remaining cell on the parallel-for, dealt to groups of at least 32 jobs. Jobs write only their own
//     tile, take no lock and never allocate. Uniform content merged onto an unallocated destination over a
//     whole tile stays uniform (the tile's uniform value becomes the one-pixel result).
// Any other displacement takes the row path (GetRow, the same span, SetRow) on the calling thread.
//
// A cell is skipped when the op leaves the destination unchanged for an empty source, the source tile is
// unallocated with uniform value 0 and the cell is whole. A destination tile that cannot be created
// (outside the grid, out of memory) leaves its cell out; the other cells are merged.

#include <cstdint>
#include <vector>

#include "brush/parallel_jobs.h"
#include "core/blend/blend_context.h"
#include "core/image/rect.h"
#include "core/span/span16.h"
#include "core/span/span32.h"
#include "core/span/span64.h"
#include "core/span/span8.h"
#include "core/span/span_bits.h"
#include "core/span/span_func.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_image.h"

// The pair's getter and row runner, as the tiled blits name them.
template <class TSrcTiled, class TDstTiled>
struct TMergePairOf;

#define INKTHISTLE_MERGE_PAIR(TSrc, TDst, RowsSrc, RowsDst, Span, Get, Call)                                       \
    template <>                                                                                                  \
    struct TMergePairOf<koru::TSrc, koru::TDst>                                                                  \
        : koru::blit_rows::TBlitPair<koru::blit_rows::RowsSrc, koru::blit_rows::RowsDst, Span, koru::blit_rows::TNoMask, \
                                     Get, Call> {};
INKTHISTLE_MERGE_PAIR(CImageTile16, CImageTile16, TRows16, TRows16, TSpanFunc16To16, GetSpanFunc16To16, CallSpan16To16)
INKTHISTLE_MERGE_PAIR(CImageTile8, CImageTile16, TRows8, TRows16, TSpanFunc8To16, GetSpanFunc8To16, CallSpan8To16)
INKTHISTLE_MERGE_PAIR(CImageTile16, CImageTile1, TRows16, TRows1, TSpanFunc16ToBits, GetSpanFunc16ToBits,
                      CallSpan16ToBits)
INKTHISTLE_MERGE_PAIR(CImageTile8, CImageTile1, TRows8, TRows1, TSpanFunc8ToBits, GetSpanFunc8ToBits, CallSpan8ToBits)
INKTHISTLE_MERGE_PAIR(CImageTile32, CImageTile32, TRows32, TRows32, TSpanFunc32To32, GetSpanFunc32To32, CallSpan32To32)
INKTHISTLE_MERGE_PAIR(CImageTile16, CImageTile32, TRows16, TRows32, TSpanFunc16To32, GetSpanFunc16To32, CallSpan16To32)
INKTHISTLE_MERGE_PAIR(CImageTile64, CImageTile32, TRows64, TRows32, TSpanFunc64To32, GetSpanFunc64To32, CallSpan64To32)
INKTHISTLE_MERGE_PAIR(CImageTile8, CImageTile32, TRows8, TRows32, TSpanFunc8To32, GetSpanFunc8To32, CallSpan8To32)
INKTHISTLE_MERGE_PAIR(CImageTile64, CImageTile64, TRows64, TRows64, TSpanFunc64To64, GetSpanFunc64To64, CallSpan64To64)
INKTHISTLE_MERGE_PAIR(CImageTile16, CImageTile64, TRows16, TRows64, TSpanFunc16To64, GetSpanFunc16To64, CallSpan16To64)
INKTHISTLE_MERGE_PAIR(CImageTile8, CImageTile64, TRows8, TRows64, TSpanFunc8To64, GetSpanFunc8To64, CallSpan8To64)
INKTHISTLE_MERGE_PAIR(CImageTile8, CImageTile8, TRows8, TRows8, TSpanFunc8To8, GetSpanFunc8To8, CallSpan8To8)
INKTHISTLE_MERGE_PAIR(CImageTile16, CImageTile8, TRows16, TRows8, TSpanFunc16To8, GetSpanFunc16To8, CallSpan16To8)
#undef INKTHISTLE_MERGE_PAIR

// What one driver call did, for tests and benchmarks.
struct TTileMergeStats {
    int64_t cells = 0;          // cells of the source rectangle
    int64_t jobs = 0;           // tile jobs run
    int64_t uniformStores = 0;  // whole uniform cells stored as a uniform value
    int32_t groups = 0;         // task lists handed to the parallel-for: groups, or the job count when each
                                // job was its own task; 0 on the serial kernel and the row path
    bool serial = false;        // fewer than 16 cells: the serial kernel ran
    bool rowPath = false;       // unaligned displacement: the row path ran
};

template <class TSrcTiled, class TDstTiled>
struct TTileMerge {
    using Pair = TMergePairOf<TSrcTiled, TDstTiled>;
    using Ctx = typename Pair::Ctx;
    using Span = typename Pair::Span;
    using SrcValue = typename TSrcTiled::Value;
    using DstValue = typename TDstTiled::Value;
    using SrcTile = typename TSrcTiled::Image;
    using DstTile = typename TDstTiled::Image;

    // One unit of parallel work: one cell of the destination.
    struct TTileJob {
        const Ctx* context = nullptr;        // shared by the call's jobs, read only
        const SrcTile* sourceTile = nullptr; // null when the source tile is unallocated
        SrcValue sourceUniform = 0;          // that tile's uniform value
        DstTile* destTile = nullptr;         // always allocated
        TRect part;                          // tile-local area to merge (0..128)

        void Run() const;
    };

    using TTileJobGroup = TParallelJobGroup<TTileJob>;

    static bool BlendTileRect(const Ctx* ctx, TDstTiled& dst, int dx, int dy, const TSrcTiled& src,
                              const TRect& srcRect);
    static bool BlendTileRectParallel(const Ctx* ctx, TDstTiled& dst, int dx, int dy, const TSrcTiled& src,
                                      const TRect& srcRect, TTileMergeStats* stats = nullptr);
    // Returns the runner's state. groups is set to the number of task lists handed on.
    static int RunTileJobGroups(const std::vector<TTileJob>& jobs, int n, int32_t* groups = nullptr);
    static int RunTileJobsEach(const std::vector<TTileJob>& jobs);
    // The g groups of a job list: group i holds, ascending, the jobs j with j mod g = i.
    static std::vector<TTileJobGroup> BuildTileJobGroups(const std::vector<TTileJob>& jobs, int g);
    // The pair's span over a one-pixel row; for 1-bit destinations the bit (0 or 1).
    static DstValue ApplySpanToPixel(const Ctx* ctx, DstValue dst, SrcValue src);

private:
    static void MergePart(const Ctx* ctx, Span span, const SrcTile* srcTile, SrcValue uniform, DstTile* dstTile,
                          const TRect& part);
    static bool RowPath(const Ctx* ctx, TDstTiled& dst, int dx, int dy, const TSrcTiled& src, const TRect& srcRect);
};

template <class TSrcTiled, class TDstTiled>
using TTileJob = typename TTileMerge<TSrcTiled, TDstTiled>::TTileJob;
template <class TSrcTiled, class TDstTiled>
using TTileJobGroup = typename TTileMerge<TSrcTiled, TDstTiled>::TTileJobGroup;

#define INKTHISTLE_MERGE_EXTERN(TSrc, TDst) extern template struct TTileMerge<koru::TSrc, koru::TDst>;
INKTHISTLE_MERGE_EXTERN(CImageTile16, CImageTile16)
INKTHISTLE_MERGE_EXTERN(CImageTile8, CImageTile16)
INKTHISTLE_MERGE_EXTERN(CImageTile16, CImageTile1)
INKTHISTLE_MERGE_EXTERN(CImageTile8, CImageTile1)
INKTHISTLE_MERGE_EXTERN(CImageTile32, CImageTile32)
INKTHISTLE_MERGE_EXTERN(CImageTile16, CImageTile32)
INKTHISTLE_MERGE_EXTERN(CImageTile64, CImageTile32)
INKTHISTLE_MERGE_EXTERN(CImageTile8, CImageTile32)
INKTHISTLE_MERGE_EXTERN(CImageTile64, CImageTile64)
INKTHISTLE_MERGE_EXTERN(CImageTile16, CImageTile64)
INKTHISTLE_MERGE_EXTERN(CImageTile8, CImageTile64)
INKTHISTLE_MERGE_EXTERN(CImageTile8, CImageTile8)
INKTHISTLE_MERGE_EXTERN(CImageTile16, CImageTile8)
#undef INKTHISTLE_MERGE_EXTERN

// ---- The family names: one overload per pair, chosen by the context and the two images ----

template <class TSrcTiled, class TDstTiled>
inline bool BlendTileRect(const typename TTileMerge<TSrcTiled, TDstTiled>::Ctx* ctx, TDstTiled& dst, int dx, int dy,
                          const TSrcTiled& src, const TRect& srcRect)
{
    return TTileMerge<TSrcTiled, TDstTiled>::BlendTileRect(ctx, dst, dx, dy, src, srcRect);
}

template <class TSrcTiled, class TDstTiled>
inline bool BlendTileRectParallel(const typename TTileMerge<TSrcTiled, TDstTiled>::Ctx* ctx, TDstTiled& dst, int dx,
                                  int dy, const TSrcTiled& src, const TRect& srcRect,
                                  TTileMergeStats* stats = nullptr)
{
    return TTileMerge<TSrcTiled, TDstTiled>::BlendTileRectParallel(ctx, dst, dx, dy, src, srcRect, stats);
}

template <class TSrcTiled, class TDstTiled>
inline typename TDstTiled::Value ApplySpanToPixel(const typename TTileMerge<TSrcTiled, TDstTiled>::Ctx* ctx,
                                                  typename TDstTiled::Value dst, typename TSrcTiled::Value src)
{
    return TTileMerge<TSrcTiled, TDstTiled>::ApplySpanToPixel(ctx, dst, src);
}
