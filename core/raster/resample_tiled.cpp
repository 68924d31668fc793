// Stretching into tiled images: serial, per destination tile in parallel (area kind), by source
// rectangle, and the nearest stretch of 1-bit images.

#include <cmath>
#include <vector>

#include "core/raster/resample.h"
#include "core/raster/resample_progress.h"
#include "core/raster/resample_rows.h"
#include "core/tile/tiled_image.h"
#include "core/tile/tiled_pixels.h"
#include "core/util/parallel_for.h"

namespace koru {

using namespace resample_detail;

namespace {

// Computes one destination tile. The tile's 128 x 128 square is cut with the job's rectangle, and
// the rows that remain are averaged straight into the tile's memory. A job writes only to its own
// tile and only reads the source, so jobs for distinct tiles can run at once.
template <class TImage>
void RunAreaTileJob(void* param)
{
    const auto* job =
        static_cast<const StretchAreaTileJob<TImage>*>(static_cast<TParallelFuncParam*>(param)->task);
    const TRect r =
        TRect::Intersected(TRect(job->tileX, job->tileY, 128, 128), TRect(job->x, job->y, job->w, job->h));
    if (r.w <= 0 || r.h <= 0)
        return;
    const TTiledPixels<CImageTile<TImage, 128>> src(*job->source);
    const TAreaRows<TTiledPixels<CImageTile<TImage, 128>>> rows{src, job->stepX, job->stepY};
    // The sampler takes image coordinates, since the source box follows from them; only the output
    // address is relative to the tile. For a tile at x = 128 and a rectangle spanning columns 100
    // to 299, r.x is 128 and writing starts at tile column 0.
    for (int y = r.y; y < r.y + r.h; ++y)
        rows(y, r.x, r.w, job->tile->PixelAtUnchecked(r.x - job->tileX, y - job->tileY));
}

// Maps a pixel type to its task function. A type without a specialization below gets null, so a
// new pixel type needs its own entry here.
template <class TImage>
constexpr TParallelTaskFunc kAreaTileTask = nullptr;
template <>
constexpr TParallelTaskFunc kAreaTileTask<CImage8> = StretchAreaTileTask8;
template <>
constexpr TParallelTaskFunc kAreaTileTask<CImage16> = StretchAreaTileTask16;
template <>
constexpr TParallelTaskFunc kAreaTileTask<CImage32> = StretchAreaTileTask32;
template <>
constexpr TParallelTaskFunc kAreaTileTask<CImage64> = StretchAreaTileTask64;

template <class TImage>
void StretchParallel(CImageTile<TImage, 128>& dst, const CImageTile<TImage, 128>& src, int x, int y, int w, int h,
                     int kind, TProgressFunc progress)
{
    using TTiled = CImageTile<TImage, 128>;
    TRect r;
    if (src.Width() <= 0 || src.Height() <= 0 || !ClipStretchRect(dst.Width(), dst.Height(), x, y, w, h, r))
        return;
    // Every kind but the area kind is drawn as nearest, at the steps of sw / dw.
    const TStretchSteps s = StretchSteps(src.Width(), src.Height(), dst.Width(), dst.Height(), kind == 3 ? 3 : 0);
    const TTiledPixels<TTiled> reader(src);
    // A request for the area kind can end here too: StretchSteps turns whole multiples, such as
    // 100 x 100 to 200 x 200, into kind 0. This path runs on the calling thread.
    if (s.kind != 3) {
        TTiledTarget<TTiled> target{dst};
        WalkRows(target, r, TNearestRows<TTiledPixels<TTiled>>{reader, s.stepX, s.stepY}, progress);
        return;
    }
    TRect cells = r;
    cells.ToCells(TTiled::kSide);
    std::vector<StretchAreaTileJob<TImage>> jobs;
    jobs.reserve(size_t(cells.w) * size_t(cells.h));
    // Tiles are obtained here, before the tasks start, so workers never change the tile table.
    // Each tile the rectangle touches is requested, even if its pixels would all equal the uniform
    // value, unlike in TTiledTarget; a tile that comes back null is skipped.
    for (int row = cells.y; row < cells.y + cells.h; ++row)
        for (int col = cells.x; col < cells.x + cells.w; ++col)
            if (TImage* tile = dst.TileAllocChecked(col, row))
                jobs.push_back({tile, col * TTiled::kSide, row * TTiled::kSide, &src, r.x, r.y, r.w, r.h, s.stepX,
                                s.stepY});
    std::vector<void*> list;
    list.reserve(jobs.size());
    // Addresses are taken only once jobs is complete, because a reallocation would leave them
    // dangling.
    for (auto& job : jobs)
        list.push_back(&job);
    // The tiles claimed one by one from a shared cursor, so that a slow worker holds up nobody for long;
    // with a callback, a few batches to report between.
    const CForwardedProgress forward(progress);
    // The slot set by forward has to stay in place during this call, as ForwardResampleProgress
    // reads the caller's callback from it.
    RunTasksClaimed(list, kAreaTileTask<TImage>, CForwardedProgress::RunnerCallback(progress), 1, progress ? 8 : 1, 2);
}

// Double to int, truncated toward zero and held within the int range.
int TruncToInt(double v)
{
    // Written as a negated comparison so that NaN lands here as well and gives 0, while values at
    // or below INT32_MIN give INT32_MIN.
    if (!(v > double(INT32_MIN)))
        return v < 0.0 ? INT32_MIN : 0;
    // The limit is tested before the cast, since converting an out-of-range double to int is
    // undefined.
    return v >= double(INT32_MAX) ? INT32_MAX : int(v);
}

// The destination rectangle that covers rect of src, by the size ratios of the images; false for a source
// without pixels.
bool ScaledRect(const CImageTile16& dst, const CImageTile16& src, const TRect& rect, TRect& out)
{
    if (src.Width() <= 0 || src.Height() <= 0)
        return false;
    const double fx = double(dst.Width()) / double(src.Width());
    const double fy = double(dst.Height()) / double(src.Height());
    // The added 1 keeps at least one pixel for a small rectangle: a width of 2 at ratio 1/3 gives
    // 0 + 1 = 1. Exact products grow too, 10 at ratio 2 giving 21; ClipStretchRect later cuts
    // whatever passes the image edge.
    const int w = TruncToInt(std::trunc(rect.w * fx) + 1.0);
    const int h = TruncToInt(std::trunc(rect.h * fy) + 1.0);
    out = TRect(TruncToInt(rect.x * fx), TruncToInt(rect.y * fy), w, h);
    return true;
}

}  // namespace

// ---- Tasks ----

void StretchAreaTileTask8(void* param) { RunAreaTileJob<CImage8>(param); }
void StretchAreaTileTask16(void* param) { RunAreaTileJob<CImage16>(param); }
void StretchAreaTileTask32(void* param) { RunAreaTileJob<CImage32>(param); }
void StretchAreaTileTask64(void* param) { RunAreaTileJob<CImage64>(param); }

// ---- Members ----

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::StretchFrom(const CImageTile& src, int x, int y, int w, int h, int kind,
                                                TProgressFunc progress)
{
    // The result is true even when the source is empty or the rectangle misses the image and
    // nothing is drawn.
    TTiledTarget<CImageTile> target{*this};
    StretchInto(target, TTiledPixels<CImageTile>(src), x, y, w, h, kind, progress);
    return true;
}

// Kinds 1 and 2 come out as nearest here, so their pixels can differ from those of StretchFrom.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::StretchFromParallel(const CImageTile& src, int x, int y, int w, int h, int kind,
                                                        TProgressFunc progress)
{
    StretchParallel<TImage>(*this, src, x, y, w, h, kind, progress);
    return true;
}

// srcRect only selects which destination pixels are computed; the scale is still that of the whole
// source onto the whole destination.
template <>
bool CImageTile16::StretchRect(const CImageTile& src, const TRect& srcRect, int kind, TProgressFunc progress)
{
    TRect r;
    if (ScaledRect(*this, src, srcRect, r))
        StretchFrom(src, r.x, r.y, r.w, r.h, kind, progress);
    return true;
}

template <>
bool CImageTile16::StretchRectParallel(const CImageTile& src, const TRect& srcRect, int kind,
                                       TProgressFunc progress)
{
    TRect r;
    if (ScaledRect(*this, src, srcRect, r))
        StretchFromParallel(src, r.x, r.y, r.w, r.h, kind, progress);
    return true;
}

template <>
bool CImageTile1::StretchFrom(const CImageTile& src, int x, int y, int w, int h, TProgressFunc progress)
{
    TRect r;
    if (src.Width() <= 0 || src.Height() <= 0 || !ClipStretchRect(m_width, m_height, x, y, w, h, r))
        return true;
    // Kind 0 fixes the steps at sw / dw. From width 100 to 200 stepX is 32768, and column 3 reads
    // source column (3 x 32768 + 16384) >> 16 = 1.
    const TStretchSteps s = StretchSteps(src.Width(), src.Height(), m_width, m_height, 0);
    TTiledBitsTarget target{*this};
    WalkRows(target, r, TNearestRows<TTiledBits>{TTiledBits(src), s.stepX, s.stepY}, progress);
    return true;
}

// The member templates are defined in this source file, so other files can link only to the pixel
// types instantiated here.
template bool CImageTile8::StretchFrom(const CImageTile8&, int, int, int, int, int, TProgressFunc);
template bool CImageTile16::StretchFrom(const CImageTile16&, int, int, int, int, int, TProgressFunc);
template bool CImageTile32::StretchFrom(const CImageTile32&, int, int, int, int, int, TProgressFunc);
template bool CImageTile64::StretchFrom(const CImageTile64&, int, int, int, int, int, TProgressFunc);

template bool CImageTile8::StretchFromParallel(const CImageTile8&, int, int, int, int, int, TProgressFunc);
template bool CImageTile16::StretchFromParallel(const CImageTile16&, int, int, int, int, int, TProgressFunc);
template bool CImageTile32::StretchFromParallel(const CImageTile32&, int, int, int, int, int, TProgressFunc);
template bool CImageTile64::StretchFromParallel(const CImageTile64&, int, int, int, int, int, TProgressFunc);

}  // namespace koru
