/*
 * Spreads one disc dab over the 128-pixel cells of a tiled target. DrawTiles first sorts the cells
 * under the disc by how many of their corners it contains: untouched cells are dropped, fully
 * covered ones are set to a single value where that is possible, and the others are queued. It
 * then builds one profile table for the dab and turns the queue into tile jobs, which run at once
 * or, for a long queue, in parallel. The jobs point to the painter, the target and that table, so
 * they must finish before DrawTiles returns.
 */
#include "brush/disc_dab_tiles.h"

#include <chrono>
#include <cmath>
#include <type_traits>
#include <vector>

#include "brush/parallel_jobs.h"
#include "brush/tip_profile.h"
#include "core/blend/channel_math.h"
#include "core/util/parallel_for.h"

using namespace koru;

namespace {

template <class TImage>
using TTiled = CImageTile<TImage, 128>;

constexpr int kTile = 128;

uint64_t NowMs()
{
    // A steady clock, so a change of the system time cannot distort the durations.
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// What differs between the three members of the family.
template <class TImage>
struct TTileDabFormat;

template <>
struct TTileDabFormat<CImage16> {
    using Painter = TDiscPainter16;
    static constexpr uint32_t kFull = 65535;
    // What blending the colour over an empty pixel yields, so a cell set to this value matches one
    // drawn pixel by pixel.
    static uint16_t FillValue(const Painter& p) { return uint16_t(R16(uint64_t(p.colour) * p.opacity)); }
    static void Kernel(const Painter& p, CImage16& t, const TDabTile& d) { DrawDabTile16(p, t, d); }
};
template <>
struct TTileDabFormat<CImage64> {
    using Painter = TDiscPainter64;
    static constexpr uint32_t kFull = 65535;
    // The colour's alpha times the opacity; the channels unchanged.
    static uint64_t FillValue(const Painter& p)
    {
        const uint64_t a = R16((p.colour >> 48) * p.opacity);
        return (p.colour & 0x0000FFFFFFFFFFFFull) | (a << 48);
    }
    static void Kernel(const Painter& p, CImage64& t, const TDabTile& d) { DrawDabTile64(p, t, d); }
};
template <>
struct TTileDabFormat<CImage8> {
    using Painter = TDiscPainter8;
    static constexpr uint32_t kFull = 255;
    static uint8_t FillValue(const Painter& p) { return uint8_t(R8(uint32_t(p.colour) * p.opacity)); }
    static void Kernel(const Painter& p, CImage8& t, const TDabTile& d) { DrawDabTile8(p, t, d); }
};

inline bool InTile(double px, double py, double tx, double ty)
{
    // Half-open on both axes, so a point on a shared border belongs to one cell only.
    return px >= tx && px < tx + kTile && py >= ty && py < ty + kTile;
}

// The corners of the cell's square inside the disc, raised to 1 where the disc pokes in between them.
int CornersInCell(const TDisc& d, int col, int row, bool softOrPartial)
{
    const double tx = double(col) * kTile, ty = double(row) * kTile;
    const double r2 = d.radius * d.radius;
    int inside = 0;
    for (int k = 0; k < 4; ++k) {
        const double cx = tx + ((k & 1) ? kTile : 0) - d.x, cy = ty + ((k & 2) ? kTile : 0) - d.y;
        inside += cx * cx + cy * cy < r2;
    }
    // A profile or a partial disc varies inside a covered cell, so the count is lowered to keep
    // the cell from being filled with one value.
    if (inside == 4 && softOrPartial)
        return 1;
    // A disc can reach into a cell without containing a corner. Then its centre or one of its four
    // outermost points, pushed out by a pixel, lies in the cell: radius 20 at (64, 120) reaches
    // down to 141 and so marks the cell below.
    if (inside == 0) {
        const double r1 = d.radius + 1.0;
        if (InTile(d.x, d.y, tx, ty) || InTile(d.x, d.y - r1, tx, ty) || InTile(d.x, d.y + r1, tx, ty) ||
            InTile(d.x - r1, d.y, tx, ty) || InTile(d.x + r1, d.y, tx, ty))
            return 1;
    }
    return inside;
}

// Whether the mask lets a whole cell through unchanged.
bool MaskIsFull(const TTiled<CImage8>* mask, int col, int row)
{
    if (!mask)
        return true;
    // A cell with its own mask tile counts as not full even if its pixels are all 255; they are
    // not scanned.
    return !mask->GetTile(col, row) && mask->UniformValue(col, row) == 255;
}

struct TQueued {
    int col;
    int row;
    uint32_t whole;
};

template <class TImage>
bool DrawTiles(const typename TTileDabFormat<TImage>::Painter& painter, TTiled<TImage>& target, const TDisc& disc,
               const TDabMaskTexture& mask, TDiscDabStats* statsOut)
{
    using F = TTileDabFormat<TImage>;
    using Value = typename TTiled<TImage>::Value;
    TDiscDabStats stats;
    TRect rect;
    // False means the disc misses the target. True does not promise that a pixel changed: the mask
    // may still drop the queued cells.
    if (!ClipDiscBounds(disc, target.Width(), target.Height(), &rect)) {
        if (statsOut)
            *statsOut = stats;
        return false;
    }
    TRect cells = rect;
    cells.ToCells(kTile);
    stats.tileCount = int32_t(cells.Area());

    const bool full = uint32_t(painter.opacity) == F::kFull;
    const bool noTexture = mask.texture == nullptr;
    const Value fillValue = F::FillValue(painter);
    const bool softOrPartial = painter.useProfile || painter.partial;

    uint64_t t0 = NowMs();
    std::vector<TQueued> queue;
    for (int row = cells.y; row < cells.y + cells.h; ++row) {
        for (int col = cells.x; col < cells.x + cells.w; ++col) {
            const int corners = CornersInCell(disc, col, row, softOrPartial);
            if (corners == 0) {
                ++stats.skipped;
                continue;
            }
            if (corners < 4) {
                queue.push_back({col, row, 0});
                continue;
            }
            const bool empty = !target.GetTile(col, row) && target.UniformValue(col, row) == Value(0);
            // One value can stand for the cell only if nothing varies within it and the result
            // does not depend on a maximum with the old pixels.
            const bool uniformOk =
                !painter.maxMode && MaskIsFull(mask.mask, col, row) && noTexture && !painter.fillBlock;
            // With full opacity or an empty cell no old pixels are blended, so the cell can be set
            // without allocating a tile. Otherwise the old content matters, and the queued cell is
            // marked whole for a blending fill.
            if (full || empty) {
                if (uniformOk) {
                    target.SetTileValue(col, row, fillValue);
                    ++stats.filled;
                } else {
                    queue.push_back({col, row, 0});
                }
            } else {
                queue.push_back({col, row, uniformOk ? 1u : 0u});
            }
        }
    }
    stats.queued = int32_t(queue.size());
    uint64_t t1 = NowMs();
    stats.classifyMs = t1 - t0;

    TTipProfile profile;
    // The limit of 3 has to agree with the small-disc test of the tile kernel, which computes the
    // profile itself up to that radius.
    if (painter.useProfile && disc.radius > 3.0)
        profile.Build(disc.radius, F::kFull, painter.profileKind, painter.profilePower);
    t0 = NowMs();
    stats.tableMs = t0 - t1;

    std::vector<TDiscTileJobOf<TImage, typename F::Painter>> jobs;
    // The switch is read from the fresh local record; the caller's record is only written to.
    const bool parallel = stats.parallel && queue.size() >= size_t(kParallelDiscTiles);
    if (parallel)
        jobs.reserve(queue.size());
    for (const TQueued& q : queue) {
        TDiscTileJobOf<TImage, typename F::Painter> job;
        TDabTile& d = job.dab;
        if (mask.mask) {
            d.maskTile = mask.mask->GetTile(q.col, q.row);
            if (!d.maskTile) {
                d.maskValue = mask.mask->UniformValue(q.col, q.row);
                // A fully masked cell is left before its target tile is requested, so no tile is
                // allocated for nothing.
                if (d.maskValue == 0)
                    continue;
            }
        }
        // In parallel the job gets the cell position and fetches its tile in Run, which moves the
        // allocation to the worker; serially the tile is fetched here.
        if (parallel) {
            job.target = &target;
            job.col = q.col;
            job.row = q.row;
        } else {
            job.tile = target.TileAllocChecked(q.col, q.row);
            if (!job.tile)
                continue;
        }
        job.painter = &painter;
        d.tileX = q.col * kTile;
        d.tileY = q.row * kTile;
        d.x = disc.x;
        d.y = disc.y;
        d.radius = disc.radius;
        // The dab's bounds moved into the tile and cut to it: bounds from x 100 with width 200
        // give 28 columns from 100 in the first tile and all 128 in the second.
        d.clip = TRect::Intersected(rect.Translated(-d.tileX, -d.tileY), TRect(0, 0, kTile, kTile));
        d.fillWhole = int32_t(q.whole);
        d.profileTable = profile.table;
        d.texture = mask.texture;
        d.textureX = int32_t(mask.textureX);
        d.textureY = int32_t(mask.textureY);
        d.textureMode = int32_t(mask.textureOp);
        d.textureStrength = int32_t(mask.textureStrength);
        if (parallel)
            jobs.push_back(job);
        else
            job.Run();
    }
    if (parallel) {
        RunParallelJobs(jobs, 0);
        // The available maximum, not a count of the threads that took part.
        stats.threadCount = uint64_t(GetMaxThreadCount());
    }
    stats.drawMs = NowMs() - t0;
    if (statsOut)
        *statsOut = stats;
    return true;
}

}  // namespace

template <class TImage, class TPainter>
void TDiscTileJobOf<TImage, TPainter>::Run() const
{
    // Jobs of one dab own distinct cells, so each may create its own tile.
    TImage* t = tile ? tile : (target ? target->TileAllocChecked(col, row) : nullptr);
    // If no tile could be had, the cell stays as it was and no error is reported.
    if (t)
        TTileDabFormat<TImage>::Kernel(*painter, *t, dab);
}

// Run is defined in this source file, so its three instances have to be created here for users of
// the header.
template struct TDiscTileJobOf<CImage16, TDiscPainter16>;
template struct TDiscTileJobOf<CImage64, TDiscPainter64>;
template struct TDiscTileJobOf<CImage8, TDiscPainter8>;

bool DrawDiscDabTiles16(const TDiscPainter16& painter, TTiled<CImage16>& target, const TDisc& disc,
                        const TDabMaskTexture& mask, TDiscDabStats* stats)
{
    return DrawTiles<CImage16>(painter, target, disc, mask, stats);
}

bool DrawDiscDabTiles64(const TDiscPainter64& painter, TTiled<CImage64>& target, const TDisc& disc,
                        const TDabMaskTexture& mask, TDiscDabStats* stats)
{
    return DrawTiles<CImage64>(painter, target, disc, mask, stats);
}

bool DrawDiscDabTiles8(const TDiscPainter8& painter, TTiled<CImage8>& target, const TDisc& disc,
                       const TDabMaskTexture& mask, TDiscDabStats* stats)
{
    return DrawTiles<CImage8>(painter, target, disc, mask, stats);
}
