// The merge kernels of every format pair: serial kernel, tile-job driver, job runners and the row path.

#include "brush/tile_merge.h"

#include <algorithm>

#include "core/blend/blend_mode.h"
#include "core/util/numeric.h"
#include "core/util/parallel_for.h"

namespace {

constexpr int kTileMergeSide = 128;
// Must stay the base-2 logarithm of kTileMergeSide: cells are found by shifting, displacements by
// dividing.
constexpr int kShift = 7;
// A rectangle of fewer cells merges serially; each group gets at least this many jobs.
constexpr int64_t kParallelCells = 16;
constexpr int64_t kJobsPerGroup = 32;

// The cells of a source rectangle whose destination tile can lie in the destination's grid.
struct TCellRange {
    // A range can come out reversed (col1 < col0) when nothing overlaps the destination; the loops
    // then do not run.
    int64_t col0 = 0, col1 = 0, row0 = 0, row1 = 0;  // [col0, col1) x [row0, row1)
    int64_t count = 0;                               // cells of the whole rectangle, unclipped
    int tdx = 0, tdy = 0;                            // tile displacement
};

// An empty rectangle returns the zeroed range. Only the destination's grid clips the cells, so the
// callers may ask the source for cells outside its own grid.
TCellRange CellsOf(const TRect& srcRect, int dx, int dy, int dstTilesX, int dstTilesY)
{
    TCellRange r;
    if (srcRect.w <= 0 || srcRect.h <= 0)
        return r;
    // Rounds down for negative coordinates as well: -1 and -128 give cell -1, -129 gives -2. Plain
    // division would put -1 in cell 0.
    auto floorDiv = [](int64_t v) { return v >= 0 ? v >> kShift : -((-v + kTileMergeSide - 1) >> kShift); };
    const int64_t c0 = floorDiv(srcRect.x), r0 = floorDiv(srcRect.y);
    // Found from the last pixel, then made exclusive: x = 100, w = 100 ends at pixel 199 in cell
    // 1, so c1 = 2. The 64-bit sum keeps x + w from overflowing.
    const int64_t c1 = floorDiv(int64_t(srcRect.x) + srcRect.w - 1) + 1;
    const int64_t r1 = floorDiv(int64_t(srcRect.y) + srcRect.h - 1) + 1;
    r.count = (c1 - c0) * (r1 - r0);
    // The division is exact only for whole-tile displacements, so callers test IsTileAligned
    // first.
    r.tdx = dx / kTileMergeSide;
    r.tdy = dy / kTileMergeSide;
    // Keeps c + tdx within 0 .. dstTilesX - 1. With tdx = -2 the first usable column is 2; with
    // tdx = 1 and four destination tiles the last is 2.
    r.col0 = std::max<int64_t>(c0, -int64_t(r.tdx));
    r.col1 = std::min<int64_t>(c1, int64_t(dstTilesX) - r.tdx);
    r.row0 = std::max<int64_t>(r0, -int64_t(r.tdy));
    r.row1 = std::min<int64_t>(r1, int64_t(dstTilesY) - r.tdy);
    return r;
}

// Cell (c, r)'s share of the source rectangle in tile-local coordinates.
TRect PartOf(const TRect& srcRect, int64_t c, int64_t r)
{
    // The cell must overlap the rectangle, or the size turns negative. For x = 100, w = 100, cell
    // 0 gives local x 100, width 28, and cell 1 gives local x 0, width 72.
    const int64_t x0 = std::max<int64_t>(c << kShift, srcRect.x);
    const int64_t y0 = std::max<int64_t>(r << kShift, srcRect.y);
    const int64_t x1 = std::min<int64_t>((c + 1) << kShift, int64_t(srcRect.x) + srcRect.w);
    const int64_t y1 = std::min<int64_t>((r + 1) << kShift, int64_t(srcRect.y) + srcRect.h);
    return TRect(int(x0 - (c << kShift)), int(y0 - (r << kShift)), int(x1 - x0), int(y1 - y0));
}

bool IsWhole(const TRect& part)
{
    // The size is enough: a part never leaves its cell, so a full-size one must start at (0, 0).
    return part.w == kTileMergeSide && part.h == kTileMergeSide;
}

}  // namespace

// Merges one part row by row. The displacement is a whole number of tiles, so the same local x and
// y serve source and destination.
template <class TSrcTiled, class TDstTiled>
void TTileMerge<TSrcTiled, TDstTiled>::MergePart(const Ctx* ctx, Span span, const SrcTile* srcTile, SrcValue uniform,
                                                 DstTile* dstTile, const TRect& part)
{
    SrcValue uniformRow[kTileMergeSide];
    const SrcValue* srcRow = nullptr;
    if (!srcTile) {
        // One filled row stands in for every row of a source without a tile. Only the part's
        // columns are set; the rest of the buffer stays uninitialised and must not be read.
        std::fill(uniformRow + part.x, uniformRow + part.x + part.w, uniform);
        srcRow = uniformRow;
    }
    uint8_t* dstBase = dstTile->Pixels();
    const uint8_t* srcBase = srcTile ? srcTile->Pixels() : nullptr;
    for (int y = part.y; y < part.y + part.h; ++y) {
        if (srcBase)
            srcRow = reinterpret_cast<const SrcValue*>(srcBase + size_t(y) * TSrcTiled::kChunkBytes);
        auto* dstRow = reinterpret_cast<DstValue*>(dstBase + size_t(y) * TDstTiled::kChunkBytes);
        // The column goes in as a separate argument, not added to the row pointer, because a pixel
        // of a 1-bit destination has no address of its own.
        Pair::Call(ctx, span, srcRow, part.x, dstRow, part.x, part.w);
    }
}

template <class TSrcTiled, class TDstTiled>
void TTileMerge<TSrcTiled, TDstTiled>::TTileJob::Run() const
{
    // Each job has a destination tile of its own, because every source cell maps to a different
    // one. The job only borrows its context and tiles, which must stay alive until it has run.
    MergePart(context, Pair::Get(context), sourceTile, sourceUniform, destTile, part);
}

template <class TSrcTiled, class TDstTiled>
typename TDstTiled::Value TTileMerge<TSrcTiled, TDstTiled>::ApplySpanToPixel(const Ctx* ctx, DstValue dst,
                                                                               SrcValue src)
{
    // Runs the ordinary row span on a single pixel, so uniform tiles go through the same blend
    // code as stored ones.
    const Span span = Pair::Get(ctx);
    if constexpr (TDstTiled::Format::kBits == 1) {
        // A 1-bit value travels in bit 0 of a byte, the place of pixel 0 in a row.
        uint8_t byte = uint8_t(dst & 1);
        Pair::Call(ctx, span, &src, 0, &byte, 0, 1);
        return DstValue(byte & 1);
    } else {
        DstValue local = dst;
        Pair::Call(ctx, span, &src, 0, &local, 0, 1);
        return local;
    }
}

template <class TSrcTiled, class TDstTiled>
bool TTileMerge<TSrcTiled, TDstTiled>::RowPath(const Ctx* ctx, TDstTiled& dst, int dx, int dy, const TSrcTiled& src,
                                               const TRect& srcRect)
{
    if (srcRect.w <= 0 || srcRect.h <= 0)
        return true;
    const int64_t x = int64_t(srcRect.x) + dx, y = int64_t(srcRect.y) + dy;
    // A destination origin that does not fit an int merges nothing and still reports success, for
    // example 2000000000 + 200000000.
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
        return true;
    koru::blit_rows::RunBlit<Pair, false>(ctx, dst, int(x), int(y), src, srcRect.x, srcRect.y, srcRect.w, srcRect.h,
                                          nullptr);
    return true;
}

template <class TSrcTiled, class TDstTiled>
bool TTileMerge<TSrcTiled, TDstTiled>::BlendTileRect(const Ctx* ctx, TDstTiled& dst, int dx, int dy,
                                                     const TSrcTiled& src, const TRect& srcRect)
{
    if (!IsTileAligned(dx, dy))
        return RowPath(ctx, dst, dx, dy, src, srcRect);
    const TCellRange cells = CellsOf(srcRect, dx, dy, dst.TilesX(), dst.TilesY());
    const bool skipEmpty = OpSkipsEmptySource(ctx->op);
    const Span span = Pair::Get(ctx);
    for (int64_t r = cells.row0; r < cells.row1; ++r) {
        for (int64_t c = cells.col0; c < cells.col1; ++c) {
            const TRect part = PartOf(srcRect, c, r);
            const SrcTile* srcTile = src.GetTile(int(c), int(r));
            const SrcValue uniform = src.UniformValue(int(c), int(r));
            // Only a whole cell is skipped; a partly covered one is merged even when its source is
            // empty.
            if (skipEmpty && !srcTile && uniform == 0 && IsWhole(part))
                continue;
            // If no tile is obtained, this cell is left out and the others go on; the result is
            // still true.
            DstTile* dstTile = dst.TileAllocChecked(int(c + cells.tdx), int(r + cells.tdy));
            if (!dstTile)
                continue;
            MergePart(ctx, span, srcTile, uniform, dstTile, part);
        }
    }
    return true;
}

template <class TSrcTiled, class TDstTiled>
bool TTileMerge<TSrcTiled, TDstTiled>::BlendTileRectParallel(const Ctx* ctx, TDstTiled& dst, int dx, int dy,
                                                             const TSrcTiled& src, const TRect& srcRect,
                                                             TTileMergeStats* stats)
{
    TTileMergeStats local;
    TTileMergeStats& st = stats ? *stats : local;
    st = TTileMergeStats();
    if (!IsTileAligned(dx, dy)) {
        st.rowPath = true;
        return RowPath(ctx, dst, dx, dy, src, srcRect);
    }
    const TCellRange cells = CellsOf(srcRect, dx, dy, dst.TilesX(), dst.TilesY());
    st.cells = cells.count;
    // Uses the unclipped count: 3 x 5 cells run serially, while 4 x 4 take the job path even if
    // few of them reach the destination.
    if (cells.count < kParallelCells) {
        st.serial = true;
        return BlendTileRect(ctx, dst, dx, dy, src, srcRect);
    }
    const bool skipEmpty = OpSkipsEmptySource(ctx->op);
    std::vector<TTileJob> jobs;
    // Each extent is limited to 0 before multiplying, since two reversed ranges would give a
    // positive product and one a huge size_t.
    jobs.reserve(size_t(std::max<int64_t>(0, cells.col1 - cells.col0) * std::max<int64_t>(0, cells.row1 - cells.row0)));
    for (int64_t r = cells.row0; r < cells.row1; ++r) {
        for (int64_t c = cells.col0; c < cells.col1; ++c) {
            const TRect part = PartOf(srcRect, c, r);
            const bool whole = IsWhole(part);
            const SrcTile* srcTile = src.GetTile(int(c), int(r));
            const SrcValue uniform = src.UniformValue(int(c), int(r));
            if (skipEmpty && !srcTile && uniform == 0 && whole)
                continue;
            const int dc = int(c + cells.tdx), dr = int(r + cells.tdy);
            DstTile* dstTile = dst.GetTile(dc, dr);
            if (!dstTile) {
                // Uniform over uniform needs one blended value and no tile, unlike the serial
                // path, which asks for a tile here. The part must be whole, or the tile would end
                // up with two values.
                if (!srcTile && whole) {
                    dst.SetTileValue(dc, dr, ApplySpanToPixel(ctx, dst.UniformValue(dc, dr), uniform));
                    ++st.uniformStores;
                    continue;
                }
                // Tiles are requested here, while the job list is built, so the jobs themselves
                // only write pixels of tiles that exist.
                dstTile = dst.TileAllocChecked(dc, dr);
                if (!dstTile)
                    continue;
            }
            TTileJob job;
            job.context = ctx;
            job.sourceTile = srcTile;
            job.sourceUniform = uniform;
            job.destTile = dstTile;
            job.part = part;
            jobs.push_back(job);
        }
    }
    st.jobs = int64_t(jobs.size());
    if (jobs.empty())
        return true;
    // 100 jobs make 3 groups; 20 jobs give 0, raised to 1. std::clamp needs GetMaxThreadCount() to
    // be at least 1.
    const int64_t groupCount =
        std::clamp<int64_t>(int64_t(jobs.size()) / kJobsPerGroup, 1, int64_t(GetMaxThreadCount()));
    // The job list is local, so the runner must be finished with it when it returns.
    RunTileJobGroups(jobs, int(groupCount), &st.groups);
    return true;
}

template <class TSrcTiled, class TDstTiled>
std::vector<typename TTileMerge<TSrcTiled, TDstTiled>::TTileJobGroup>
TTileMerge<TSrcTiled, TDstTiled>::BuildTileJobGroups(const std::vector<TTileJob>& jobs, int g)
{
    if (g <= 0)
        return {};
    return parallel_jobs_detail::DealJobs(jobs, g);
}

template <class TSrcTiled, class TDstTiled>
int TTileMerge<TSrcTiled, TDstTiled>::RunTileJobGroups(const std::vector<TTileJob>& jobs, int n, int32_t* groupsOut)
{
    // Reports no more groups than jobs: 3 jobs with 8 threads give 3.
    if (groupsOut)
        *groupsOut = int32_t(std::min(jobs.size(), size_t(GetThreadCount(n))));
    return RunParallelJobs(jobs, n);
}

template <class TSrcTiled, class TDstTiled>
int TTileMerge<TSrcTiled, TDstTiled>::RunTileJobsEach(const std::vector<TTileJob>& jobs)
{
    return RunParallelJobsEach(jobs);
}

// The member templates are defined in this source file, so a pair used elsewhere needs its line
// here to link. The source type comes first, the destination second.
template struct TTileMerge<koru::CImageTile16, koru::CImageTile16>;
template struct TTileMerge<koru::CImageTile8, koru::CImageTile16>;
template struct TTileMerge<koru::CImageTile16, koru::CImageTile1>;
template struct TTileMerge<koru::CImageTile8, koru::CImageTile1>;
template struct TTileMerge<koru::CImageTile32, koru::CImageTile32>;
template struct TTileMerge<koru::CImageTile16, koru::CImageTile32>;
template struct TTileMerge<koru::CImageTile64, koru::CImageTile32>;
template struct TTileMerge<koru::CImageTile8, koru::CImageTile32>;
template struct TTileMerge<koru::CImageTile64, koru::CImageTile64>;
template struct TTileMerge<koru::CImageTile16, koru::CImageTile64>;
template struct TTileMerge<koru::CImageTile8, koru::CImageTile64>;
template struct TTileMerge<koru::CImageTile8, koru::CImageTile8>;
template struct TTileMerge<koru::CImageTile16, koru::CImageTile8>;
