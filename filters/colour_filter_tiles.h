#pragma once
// The pieces every colour filter shares: the walk over the tiles of a filter area, the part of a tile
// inside the bounds, the selection's coverage of one tile, clipped row reads of tiled images and the
// runner of per-tile tasks. The channel arithmetic is the formats' (filters/base/channel_format.h).

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"
#include "filters/base/channel_format.h"

namespace colour_filter {

constexpr int kSide = 128;
constexpr int kTilePixels = kSide * kSide;

// The pixels of one tile that lie inside the bounds: columns x0 .. x1 - 1 and rows y0 .. y1 - 1 of the
// tile. A bounds edge at or past the image's edge reaches through the tile's padding, so that whole edge
// tiles are filtered (and can be compacted afterwards).
struct TTileClip {
    int x0 = 0, y0 = 0, x1 = kSide, y1 = kSide;

    bool IsEmpty() const { return x0 >= x1 || y0 >= y1; }
    bool IsFull() const { return x0 == 0 && y0 == 0 && x1 == kSide && y1 == kSide; }
};

TTileClip ClipTileToBounds(const TRect& bounds, int width, int height, int originX, int originY);

// Calls f(col, row, clip, count, total) for every tile of the bounds' tile span (TRect::ToTileSpan) that
// meets the bounds, rows from the top and each from the left; count is the tile's 1-based place in the
// whole span, total the span's size. Nothing for empty bounds.
template <class F>
void ForEachBoundsTile(const TRect& bounds, int width, int height, F&& f)
{
    if (bounds.w <= 0 || bounds.h <= 0)
        return;
    int col0 = 0, row0 = 0, cols = 0, rows = 0;
    bounds.ToTileSpan(col0, row0, cols, rows);
    const int64_t total = int64_t(cols) * rows;
    int64_t count = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            ++count;
            const int col = col0 + c, row = row0 + r;
            const TTileClip clip = ClipTileToBounds(bounds, width, height, col * kSide, row * kSide);
            if (!clip.IsEmpty())
                f(col, row, clip, count, total);
        }
}

// Colour tiles have content when allocated or of a uniform value other than 0 (the default value beyond
// the grid).
template <class TTiled>
bool TileHasContent(const TTiled& image, int col, int row)
{
    return image.GetTile(col, row) || image.UniformValue(col, row) != 0;
}

// n values of row y from column x on; positions outside the image read 0.
template <class TTiled>
void ReadRowClipped(const TTiled& image, int64_t x, int64_t y, typename TTiled::Value* out, int n)
{
    using V = typename TTiled::Value;
    const int64_t w = image.Width();
    if (y < 0 || y >= image.Height()) {
        std::fill(out, out + n, V(0));
        return;
    }
    const int row = int(y >> 7), ty = int(y & (kSide - 1));
    int i = 0;
    while (i < n) {
        const int64_t px = x + i;
        if (px < 0) {
            const int k = int(std::min<int64_t>(n - i, -px));
            std::fill(out + i, out + i + k, V(0));
            i += k;
            continue;
        }
        if (px >= w) {
            std::fill(out + i, out + n, V(0));
            return;
        }
        const int col = int(px >> 7), tx = int(px & (kSide - 1));
        const int k = int(std::min<int64_t>({int64_t(n - i), int64_t(kSide - tx), w - px}));
        if (const auto* tile = image.GetTile(col, row))
            std::memcpy(out + i, tile->Data() + ty * kSide + tx, size_t(k) * sizeof(V));
        else
            std::fill(out + i, out + i + k, image.UniformValue(col, row));
        i += k;
    }
}

// The pixels of a tile past the image's right and bottom edges (columns from validW, rows from validH)
// take the value of the nearest image pixel, so that a tile whose image pixels are all equal compacts.
template <class TImage>
void PadEdgeTile(TImage& tile, int validW, int validH)
{
    if (validW <= 0 || validH <= 0 || (validW >= kSide && validH >= kSide))
        return;
    validW = std::min(validW, kSide);
    validH = std::min(validH, kSide);
    auto* px = tile.Data();
    for (int y = 0; y < validH; ++y)
        std::fill(px + y * kSide + validW, px + (y + 1) * kSide, px[y * kSide + validW - 1]);
    for (int y = validH; y < kSide; ++y)
        std::copy(px + (validH - 1) * kSide, px + validH * kSide, px + y * kSide);
}

// The same for a 1-bit tile (rows of 16 bytes, bit x & 7 of byte x / 8).
void PadEdgeTile(koru::CImage1& tile, int validW, int validH);

// The selection's coverage of one image tile: a plane of 128 x 128 bytes, or one value for the whole
// tile when plane is null.
struct TTileCoverage {
    const uint8_t* plane = nullptr;
    uint8_t value = 0;

    uint8_t At(int x, int y) const { return plane ? plane[y * kSide + x] : value; }
    bool IsZero() const { return !plane && value == 0; }
};

// The coverage of the tile whose pixel (0, 0) is mask pixel (mx, my): the mask's pixels, 0 outside the
// mask. With gridDefault set a tile wholly beyond the mask's grid at tile-aligned positions reads the
// mask's default value instead (the aligned path of the table frame). scratch holds 128 x 128 bytes; the
// plane may point into it or into the mask's tile.
TTileCoverage TileCoverage(const koru::CImageTile8& mask, int64_t mx, int64_t my, bool gridDefault,
                           uint8_t* scratch);

// The rows of a tile's coverage: the plane's, or one row of the single value.
class TCoverageRows {
public:
    explicit TCoverageRows(const TTileCoverage& cov) : m_plane(cov.plane)
    {
        if (!m_plane)
            std::memset(m_row, cov.value, sizeof m_row);
    }
    const uint8_t* Row(int y) const { return m_plane ? m_plane + y * kSide : m_row; }

private:
    const uint8_t* m_plane;
    uint8_t m_row[kSide];
};

// TileCoverage of image tile (col, row) under the area's mask, which must be set.
inline TTileCoverage AreaTileCoverage(const TFilterArea& area, int col, int row, bool gridDefault, uint8_t* scratch)
{
    return TileCoverage(*area.mask, int64_t(col) * kSide + area.offsetX, int64_t(row) * kSide + area.offsetY,
                        gridDefault, scratch);
}

// Runs the records through the parallel-for with body, in list order; progress as the runner reports it.
template <class TRecord>
void RunTileRecords(std::vector<TRecord>& records, TParallelTaskFunc body, TProgressFunc progress)
{
    std::vector<void*> list;
    list.reserve(records.size());
    for (TRecord& r : records)
        list.push_back(&r);
    CParallelRunner runner(body, progress);
    runner.Run(list);
}

// The collecting step of the task frame: every tile of the bounds with content is created on the calling
// thread and handed to make(tile, originX, originY, clip), whose record joins the list in walk order.
// A tile that cannot be created is skipped.
template <class TTiled, class TMake>
auto CollectTileRecords(const TFilterArea& area, TTiled& image, TMake&& make)
{
    using TRecord = decltype(make(static_cast<typename TTiled::Image*>(nullptr), 0, 0, TTileClip()));
    std::vector<TRecord> records;
    ForEachBoundsTile(area.bounds, image.Width(), image.Height(),
                      [&](int col, int row, const TTileClip& clip, int64_t, int64_t) {
                          if (!TileHasContent(image, col, row))
                              return;
                          if (auto* tile = image.TileAllocChecked(col, row))
                              records.push_back(make(tile, col * kSide, row * kSide, clip));
                      });
    return records;
}

// The common part of the task bodies: op(pixel&, m) for every pixel of the clip whose coverage m is not
// 0; m = 255 without a mask. The coverage is read per pixel position (0 outside the mask).
template <class TPixel, class TOp>
void ForEachCoveredPixel(TPixel* pixels, int originX, int originY, TTileClip clip,
                         const koru::CImageTile8* mask, int offsetX, int offsetY, TOp&& op)
{
    if (!mask) {
        for (int y = clip.y0; y < clip.y1; ++y) {
            TPixel* row = pixels + y * kSide;
            for (int x = clip.x0; x < clip.x1; ++x)
                op(row[x], 255u);
        }
        return;
    }
    uint8_t scratch[kTilePixels];
    const TTileCoverage cov =
        TileCoverage(*mask, int64_t(originX) + offsetX, int64_t(originY) + offsetY, false, scratch);
    if (cov.IsZero())
        return;
    for (int y = clip.y0; y < clip.y1; ++y) {
        TPixel* row = pixels + y * kSide;
        for (int x = clip.x0; x < clip.x1; ++x)
            if (const uint32_t m = cov.At(x, y))
                op(row[x], m);
    }
}

// The task record of a body.
template <class TRecord>
TRecord& RecordOf(void* param)
{
    int32_t slot = 0, threads = 0, id = 0;
    return *static_cast<TRecord*>(static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threads, id));
}

}  // namespace colour_filter
