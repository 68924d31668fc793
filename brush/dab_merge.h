#pragma once
// Merges of a plain dab image (8-bit coverage or 32-bit colour) onto a stroke buffer of 128-pixel tiles
// through a blend context: one algorithm over the (source, destination) pairs the brush needs.
//
// The serial kernel clips the blit against both images (false when nothing is left), takes the span of
// the context's op once, then walks the destination tiles the area meets, rows top to bottom and columns
// left to right: each tile is allocated (filled with its uniform value) when it is not, skipped when that
// fails, and its rows are blended from the source row by row, the context's current x and y set per row.
// The parallel kernel does the same walk on the calling thread (allocating every tile first), builds one
// job per tile, each running on its own copy of the context, and hands the jobs to RunParallelJobs with
// (jobs / 16) workers, at least 1 and at most GetMaxThreadCount, worker i taking the jobs j with
// j mod workers = i; with fewer than 128 requested rows it is the serial kernel. Jobs write disjoint tiles, read the source only and take no
// locks; the caller's context is left as it was. Both return true for a non-empty clipped area, also when
// a tile allocation failed (the allocator's out-of-memory flag is the trace).

#include <cstdint>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/span/span32.h"
#include "core/span/span8.h"
#include "core/span/span_func.h"
#include "core/tile/tiled_image.h"

// What a merge did, for tests and benchmarks.
struct TDabMergeStats {
    int32_t jobs = 0;     // tiles merged (parallel kernel: jobs built)
    int32_t workers = 0;  // workers asked for; 0 when the serial kernel ran
};

// The pairs: source image, destination tiled image, context, span, getter and row call.
template <class TSrc, class TDstTiled, class TCtx, class TSpan, TSpan (*kGet)(const TCtx*)>
struct TDabMergePair {
    using Src = TSrc;
    using DstTiled = TDstTiled;
    using Ctx = TCtx;
    using Span = TSpan;
    static Span Get(const Ctx* ctx) { return kGet(ctx); }
};

template <class TPair>
struct TDabMerge {
    using Src = typename TPair::Src;
    using DstTiled = typename TPair::DstTiled;
    using DstTile = typename DstTiled::Image;
    using Ctx = typename TPair::Ctx;
    using Span = typename TPair::Span;

    // One destination tile's share of a parallel merge.
    struct TTileBltJob {
        const Ctx* context = nullptr;  // the caller's, read only; Run sets current x and y on a copy
        TBlitRect blit;        // clipped against the source and this tile, dst relative to the tile
        int32_t tileX = 0;     // canvas x of the tile's left column
        int32_t tileY = 0;
        const Src* source = nullptr;
        DstTile* tile = nullptr;  // allocated before the job is built
        TRect local;           // the covered part of the tile, tile coordinates

        void Run() const;
    };

    static bool Serial(Ctx* ctx, DstTiled& dst, int dstX, int dstY, const Src& src, int srcX, int srcY, int w, int h,
                       TDabMergeStats* stats = nullptr);
    static bool Parallel(const Ctx* ctx, DstTiled& dst, int dstX, int dstY, const Src& src, int srcX, int srcY, int w,
                         int h, TDabMergeStats* stats = nullptr);
};

using TDabPair8To16 = TDabMergePair<koru::CImage8, koru::CImageTile16, TBlendContext16, TSpanFunc8To16, GetSpanFunc8To16>;
using TDabPair8To64 = TDabMergePair<koru::CImage8, koru::CImageTile64, TBlendContext64, TSpanFunc8To64, GetSpanFunc8To64>;
using TDabPair32To64 =
    TDabMergePair<koru::CImage32, koru::CImageTile64, TBlendContext64, TSpanFunc32To64, GetSpanFunc32To64>;
using TDabPair8To8 = TDabMergePair<koru::CImage8, koru::CImageTile8, TBlendContext8, TSpanFunc8To8, GetSpanFunc8To8>;
using TDabPair32To8 = TDabMergePair<koru::CImage32, koru::CImageTile8, TBlendContext8, TSpanFunc32To8, GetSpanFunc32To8>;
using TDabPair8To1 =
    TDabMergePair<koru::CImage8, koru::CImageTile1, TBlendContextBits, TSpanFunc8ToBits, GetSpanFunc8ToBits>;
using TDabPair32To1 =
    TDabMergePair<koru::CImage32, koru::CImageTile1, TBlendContextBits, TSpanFunc32ToBits, GetSpanFunc32ToBits>;

extern template struct TDabMerge<TDabPair8To16>;
extern template struct TDabMerge<TDabPair8To64>;
extern template struct TDabMerge<TDabPair32To64>;
extern template struct TDabMerge<TDabPair8To8>;
extern template struct TDabMerge<TDabPair32To8>;
extern template struct TDabMerge<TDabPair8To1>;
extern template struct TDabMerge<TDabPair32To1>;

template <class TPair>
using TTileBltJob = typename TDabMerge<TPair>::TTileBltJob;

// ---- The kernels by name. The serial ones belong to the context of their pair; since the context type
// is the raster core's, they are grouped here as members of one record. ----

#define INKTHISTLE_DAB_SERIAL(Name, Pair)                                                                        \
    static bool Name(Pair::Ctx* ctx, Pair::DstTiled& dst, int dstX, int dstY, const Pair::Src& src, int srcX,      \
                     int srcY, int w, int h)                                                                      \
    {                                                                                                            \
        return TDabMerge<Pair>::Serial(ctx, dst, dstX, dstY, src, srcX, srcY, w, h);                             \
    }
struct TDabMergeKernels {
    INKTHISTLE_DAB_SERIAL(BltRectImage8ToTile16, TDabPair8To16)
    INKTHISTLE_DAB_SERIAL(BltRectImage8ToTile64, TDabPair8To64)
    INKTHISTLE_DAB_SERIAL(BltRectImage32ToTile64, TDabPair32To64)
    INKTHISTLE_DAB_SERIAL(BltRectImage8ToTile8, TDabPair8To8)
    INKTHISTLE_DAB_SERIAL(BltRectImage32ToTile8, TDabPair32To8)
    INKTHISTLE_DAB_SERIAL(BltRectImage8ToTile1, TDabPair8To1)
    INKTHISTLE_DAB_SERIAL(BltRectImage32ToTile1, TDabPair32To1)
};
#undef INKTHISTLE_DAB_SERIAL

#define INKTHISTLE_DAB_PARALLEL(Name, Pair)                                                                      \
    inline bool Name(const Pair::Ctx* ctx, Pair::DstTiled& dst, int dstX, int dstY, const Pair::Src& src, int srcX, \
                     int srcY, int w, int h, TDabMergeStats* stats = nullptr)                                     \
    {                                                                                                            \
        return TDabMerge<Pair>::Parallel(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, stats);                    \
    }
INKTHISTLE_DAB_PARALLEL(ParallelBltRectImage8ToTile16, TDabPair8To16)
INKTHISTLE_DAB_PARALLEL(ParallelBltRectImage8ToTile64, TDabPair8To64)
INKTHISTLE_DAB_PARALLEL(ParallelBltRectImage32ToTile64, TDabPair32To64)
INKTHISTLE_DAB_PARALLEL(ParallelBltRectImage8ToTile8, TDabPair8To8)
INKTHISTLE_DAB_PARALLEL(ParallelBltRectImage32ToTile8, TDabPair32To8)
#undef INKTHISTLE_DAB_PARALLEL
