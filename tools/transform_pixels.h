#pragma once
// The per-format image operations of a transform: rectangle copies, the erase and keep of a selection and
// the clear of a rectangle, written once over the five tiled formats.
//
// Placement: an 8-bit selection mask "at (x, y)" has its pixel (0, 0) at image pixel (x, y).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/span/span8.h"
#include "core/span/span_func.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"

namespace transform_pixels {

template <class TTiled>
constexpr bool kIsColour = std::is_same_v<TTiled, koru::CImageTile32> || std::is_same_v<TTiled, koru::CImageTile64>;

// The context of op for the destination's format (8-bit images take the 8-bit layout).
template <class TTiled>
TBlendContext<typename TTiled::Value> ContextFor(int op)
{
    if constexpr (std::is_same_v<TTiled, koru::CImageTile8>) {
        return InitBlendParams8(op);
    } else {
        TBlendContext<typename TTiled::Value> ctx;
        ctx.Init(op);
        return ctx;
    }
}

// src's rectangle (srcX, srcY, w, h) replaces the pixels of dst at (dstX, dstY), clipped to both images.
template <class TTiled>
bool CopyRect(TTiled& dst, int dstX, int dstY, const TTiled& src, int srcX, int srcY, int w, int h)
{
    const auto ctx = ContextFor<TTiled>(kOpCopy);
    if constexpr (std::is_same_v<TTiled, koru::CImageTile1>)
        return dst.BlendRect(&ctx, dstX, dstY, src, srcX, srcY, w, h);
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile8>)
        return dst.BltRectNoMask(&ctx, dstX, dstY, src, srcX, srcY, w, h);
    else
        return dst.BltRect(&ctx, dstX, dstY, src, srcX, srcY, w, h);
}

// Calls f(col, row, x0, y0, x1, y1) for every tile of an image w x h pixels that the rectangle
// [x0, x1) x [y0, y1) (clipped to the image) touches, with the tile's part of it in image pixels.
template <int kShift, class F>
void ForTilesInRect(int w, int h, int x0, int y0, int x1, int y1, F f)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w);
    y1 = std::min(y1, h);
    if (x1 <= x0 || y1 <= y0)
        return;
    for (int r = y0 >> kShift; r <= (y1 - 1) >> kShift; ++r)
        for (int c = x0 >> kShift; c <= (x1 - 1) >> kShift; ++c)
            f(c, r, std::max(x0, c << kShift), std::max(y0, r << kShift), std::min(x1, (c + 1) << kShift),
              std::min(y1, (r + 1) << kShift));
}

// One destination tile's part [x0, x1) x [y0, y1) of CopyRectByTiles, from source pixel (x + dx, y + dy).
template <class TTiled>
struct TCopyTileJob {
    using V = typename TTiled::Value;
    const TTiled* src;
    V* base;
    int x0, y0, x1, y1, dx, dy;
    V* twin = nullptr;  // a second destination tile that takes the same part, or null

    void Run() const
    {
        constexpr int kSide = TTiled::kSide, kShift = TTiled::kShift, kMask = kSide - 1;
        for (int y = y0; y < y1; ++y) {
            V* out = base + (ptrdiff_t(y & kMask) << kShift);
            const int sy = y + dy;
            for (int x = x0; x < x1;) {
                const int sx = x + dx;
                const int n = std::min(x1 - x, kSide - (sx & kMask));
                const auto* from = src->GetTile(sx >> kShift, sy >> kShift);
                if (from)
                    std::memcpy(out + (x & kMask),
                                reinterpret_cast<const V*>(from->Pixels()) + (ptrdiff_t(sy & kMask) << kShift) + (sx & kMask),
                                size_t(n) * sizeof(V));
                else
                    std::fill_n(out + (x & kMask), n, src->UniformValue(sx >> kShift, sy >> kShift));
                x += n;
            }
            if (twin)
                std::memcpy(twin + (ptrdiff_t(y & kMask) << kShift) + (x0 & kMask), out + (x0 & kMask),
                            size_t(x1 - x0) * sizeof(V));
        }
    }
};

// CopyRect's pixels, tile by tile: each destination tile takes its part row by row from the source tiles
// in place (an unallocated one gives its uniform value), and a whole destination tile whose source reads
// as one uniform value becomes that value. 1-bit images (packed rows) take CopyRect.
// With twin, an image of dst's size, twin takes the same pixels in the same pass, except for the tiles
// where skipTwin(col, row) is true, which it leaves as they are. skipDst(col, row) true leaves that tile of
// dst as it is (and of twin, without one). 1-bit images take every tile.
template <class TTiled, class FSkipDst, class FSkipTwin>
bool CopyRectByTilesWith(TTiled& dst, int dstX, int dstY, const TTiled& src, int srcX, int srcY, int w, int h,
                         const FSkipDst& skipDst, TTiled* twin, const FSkipTwin& skipTwin)
{
    if constexpr (std::is_same_v<TTiled, koru::CImageTile1>) {
        (void)skipDst;
        (void)skipTwin;
        const bool ok = CopyRect(dst, dstX, dstY, src, srcX, srcY, w, h);
        return (!twin || CopyRect(*twin, dstX, dstY, src, srcX, srcY, w, h)) && ok;
    } else {
        using V = typename TTiled::Value;
        constexpr int kSide = TTiled::kSide, kShift = TTiled::kShift;
        // The destination rectangle of source pixels inside src.
        const int64_t ax = std::max<int64_t>(dstX, int64_t(dstX) - srcX), ay = std::max<int64_t>(dstY, int64_t(dstY) - srcY);
        const int64_t bx = std::min<int64_t>(int64_t(dstX) + w, int64_t(dstX) - srcX + src.Width());
        const int64_t by = std::min<int64_t>(int64_t(dstY) + h, int64_t(dstY) - srcY + src.Height());
        if (bx <= ax || by <= ay)
            return true;
        const int dx = srcX - dstX, dy = srcY - dstY;  // source pixel of destination (x, y): (x + dx, y + dy)
        // The tiles are made first (a uniform source part becomes the tile's value), then their rows are
        // copied, on the parallel-for when there are enough of them.
        std::vector<TCopyTileJob<TTiled>> jobs;
        bool ok = true;
        ForTilesInRect<kShift>(dst.Width(), dst.Height(), int(ax), int(ay), int(bx), int(by),
                               [&](int col, int row, int x0, int y0, int x1, int y1) {
            const bool toDst = !skipDst(col, row);
            const bool toTwin = twin && !skipTwin(col, row);
            if (!toDst && !toTwin)
                return;
            const bool whole = x1 - x0 == kSide && y1 - y0 == kSide;
            if (whole) {
                // One uniform value over the whole source part.
                bool uniform = true;
                V value{};
                bool first = true;
                ForTilesInRect<kShift>(src.Width(), src.Height(), x0 + dx, y0 + dy, x1 + dx, y1 + dy,
                                       [&](int sc, int sr, int, int, int, int) {
                    if (!uniform)
                        return;
                    if (src.GetTile(sc, sr)) {
                        uniform = false;
                        return;
                    }
                    const V v = src.UniformValue(sc, sr);
                    if (!first && !(v == value))
                        uniform = false;
                    value = v;
                    first = false;
                });
                if (uniform && !first) {
                    if (toDst)
                        dst.SetTileValue(col, row, value);
                    if (toTwin)
                        twin->SetTileValue(col, row, value);
                    return;
                }
            }
            // A whole tile is written through; a part keeps the rest of a new tile at its uniform value.
            const auto alloc = [&](TTiled& image) {
                return whole ? image.TileAllocUnfilled(col, row) : image.TileAllocChecked(col, row);
            };
            auto* tile = toDst ? alloc(dst) : nullptr;
            auto* twinTile = toTwin ? alloc(*twin) : nullptr;
            if ((toDst && !tile) || (toTwin && !twinTile)) {
                ok = false;
                return;
            }
            // The job writes its first tile and copies each row into the second.
            auto* out = tile ? tile : twinTile;
            auto* second = tile ? twinTile : nullptr;
            jobs.push_back(TCopyTileJob<TTiled>{&src, reinterpret_cast<V*>(out->Pixels()), x0, y0, x1, y1, dx, dy,
                                                second ? reinterpret_cast<V*>(second->Pixels()) : nullptr});
        });
        RunJobsClaimed(jobs, 8, 2);
        return ok;
    }
}

// Without a twin.
template <class TTiled, class FSkipDst>
bool CopyRectByTilesExcept(TTiled& dst, int dstX, int dstY, const TTiled& src, int srcX, int srcY, int w, int h,
                           const FSkipDst& skipDst)
{
    const auto none = [](int, int) { return false; };
    return CopyRectByTilesWith(dst, dstX, dstY, src, srcX, srcY, w, h, skipDst, static_cast<TTiled*>(nullptr), none);
}

template <class TTiled>
bool CopyRectByTiles(TTiled& dst, int dstX, int dstY, const TTiled& src, int srcX, int srcY, int w, int h)
{
    return CopyRectByTilesExcept(dst, dstX, dstY, src, srcX, srcY, w, h, [](int, int) { return false; });
}

// The value every pixel of the selection's tile (col, row) holds, or -1 when they differ.
inline int SelectionTileValue(const koru::CImageTile8& sel, int col, int row)
{
    const auto* tile = sel.GetTile(col, row);
    if (!tile)
        return sel.UniformValue(col, row);
    uint8_t v = 0;
    return tile->IsUniform(&v) ? int(v) : -1;
}

// The selection's tile values, each found on first use: an image tile off the selection's grid meets four.
class CSelectionTileValues {
public:
    explicit CSelectionTileValues(const koru::CImageTile8& sel)
        : m_sel(sel), m_values(size_t(sel.TileCount()), int16_t(-2))
    {
    }
    // The value every pixel of the selection's part [x0, x1) x [y0, y1) holds (clipped to the selection),
    // -1 when they differ, -2 for a part outside it.
    int Over(int x0, int y0, int x1, int y1)
    {
        int m = -2;
        ForTilesInRect<koru::CImageTile8::kShift>(m_sel.Width(), m_sel.Height(), x0, y0, x1, y1,
                                                  [&](int c, int r, int, int, int, int) {
            if (m == -1)
                return;
            int16_t& v = m_values[size_t(c + r * m_sel.TilesX())];
            if (v == -2)
                v = int16_t(SelectionTileValue(m_sel, c, r));
            m = (m == -2 || m == v) ? v : -1;
        });
        return m;
    }

private:
    const koru::CImageTile8& m_sel;
    std::vector<int16_t> m_values;
};

// What every whole-tile job of PaintSelection shares: the paint, its span and the selection.
struct TSelectionPaint {
    const TBlendContext32* ctx;
    TSpanFunc8To32 span;
    const koru::CImageTile8* sel;
    int keep;  // the selection value that leaves a pixel as it is; its complement clears the pixel to 0
};

// A part of an allocated 32-bit tile of PaintSelection, w x h pixels from pixels (stride 128) whose first
// lies at selection pixel (selX, selY), painted row by row through the paint's span, the selection's rows
// read in place (an unallocated selection tile through a row of its value).
struct TSelectionTileJob {
    const TSelectionPaint* paint;
    uint32_t* pixels;
    int selX, selY;
    int w = koru::CImageTile8::kSide, h = koru::CImageTile8::kSide;

    void Run() const
    {
        constexpr int kSide = koru::CImageTile8::kSide, kShift = koru::CImageTile8::kShift, kMask = kSide - 1;
        const koru::CImageTile8& sel = *paint->sel;
        const uint8_t keep = uint8_t(paint->keep), clear = uint8_t(255 - paint->keep);
        uint8_t uniform[kSide];
        for (int row = 0; row < h; ++row) {
            const int my = selY + row;
            uint32_t* out = pixels + (row << kShift);
            for (int i = 0; i < w;) {
                const int mx = selX + i;
                const int n = std::min(w - i, kSide - (mx & kMask));
                const uint8_t* from;
                if (const auto* mt = sel.GetTile(mx >> kShift, my >> kShift)) {
                    from = mt->Data() + ((my & kMask) << kShift) + (mx & kMask);
                } else {
                    std::memset(uniform, sel.UniformValue(mx >> kShift, my >> kShift), size_t(n));
                    from = uniform;
                }
                // Runs of the two whole values are left or cleared at once, the rest painted.
                for (int j = 0; j < n;) {
                    const uint8_t v = from[j];
                    int k = j + 1;
                    if (v == keep || v == clear) {
                        // Eight at a time while they all match.
                        const uint64_t all = uint64_t(v) * 0x0101010101010101ull;
                        for (uint64_t word; k + 8 <= n; k += 8) {
                            std::memcpy(&word, from + k, 8);
                            if (word != all)
                                break;
                        }
                        while (k < n && from[k] == v)
                            ++k;
                        if (v == clear)
                            std::fill(out + i + j, out + i + k, 0u);
                    } else {
                        while (k < n && from[k] != keep && from[k] != clear)
                            ++k;
                        CallSpan8To32(paint->ctx, paint->span, from + j, 0, out + i + j, 0, k - j);
                    }
                    j = k;
                }
                i += n;
            }
        }
    }
};

// Whether op's paint of a selection onto a 32-bit image goes tile by tile (the full-strength erases), so
// that tiles are left, cleared whole or painted in part as ForEraseTiles says.
inline bool ErasesTileByTile(const TBlendContext<uint32_t>& ctx, int op)
{
    return (op == kOpErase || op == kOpEraseOutside) && ctx.opacity == 255;
}

// The tiles of a 32-bit image that the tile-by-tile erase of the selection at (x, y) changes, keep being
// the selection value that leaves a pixel (0 for an erase of the selected part, 255 for one of the rest):
// f(col, row, x0, y0, x1, y1, whole) with the tile's part under the selection and whether it is cleared
// whole. Tiles that read 0 everywhere and tiles the selection leaves are not visited.
template <class TTiled, class F>
void ForEraseTiles(TTiled& image, const koru::CImageTile8& sel, CSelectionTileValues& values, int x, int y, int keep,
                   const F& f)
{
    constexpr int kSide = std::remove_const_t<TTiled>::kSide, kShift = std::remove_const_t<TTiled>::kShift;
    ForTilesInRect<kShift>(image.Width(), image.Height(), x, y, x + sel.Width(), y + sel.Height(),
                           [&](int col, int row, int x0, int y0, int x1, int y1) {
        if (!image.GetTile(col, row) && image.UniformValue(col, row) == 0)
            return;
        const bool whole = x1 - x0 == kSide && y1 - y0 == kSide;
        const int m = whole ? values.Over(x0 - x, y0 - y, x1 - x, y1 - y) : -1;
        if (m != keep)
            f(col, row, x0, y0, x1, y1, m == 255 - keep);
    });
}

// The whole selection at (x, y) painted onto image by op. touched, when set, gets one flag a tile of
// image: set where the paint may have changed it. A 32-bit erase moves the allocated tiles it clears whole
// into aside, when set (an image of image's size that is empty there), instead of freeing them.
template <class TTiled>
bool PaintSelection(TTiled& image, const koru::CImageTile8& sel, int x, int y, int op, TTiled* aside = nullptr,
                    std::vector<uint8_t>* touched = nullptr)
{
    auto ctx = ContextFor<TTiled>(op);
    const int w = sel.Width(), h = sel.Height();
    if (touched)
        touched->assign(size_t(image.TileCount()), 1);
    // 32-bit images: tile by tile, so that a tile the selection covers whole or not at all is left or set
    // to 0 at once (each erase clears a pixel whole at full strength and leaves it at none; an empty tile
    // stays empty). Other tiles take the paint for their part alone (in place where the two grids meet),
    // which gives them the pixels the whole paint would.
    if constexpr (std::is_same_v<TTiled, koru::CImageTile32>) {
        if (ErasesTileByTile(ctx, op)) {
            constexpr int kSide = TTiled::kSide, kShift = TTiled::kShift;
            const int keep = op == kOpEraseOutside ? 255 : 0;
            TSelectionPaint paint{&ctx, nullptr, &sel, keep};
            std::vector<TSelectionTileJob> jobs;
            bool ok = true;
            CSelectionTileValues values(sel);
            if (touched)
                touched->assign(size_t(image.TileCount()), 0);
            ForEraseTiles(image, sel, values, x, y, keep, [&](int col, int row, int x0, int y0, int x1, int y1,
                                                              bool cleared) {
                if (touched)
                    (*touched)[size_t(col + row * image.TilesX())] = 1;
                if (cleared) {
                    // Swapped with aside's empty position, the tile reads 0 here as SetTileValue leaves it.
                    if (!aside || !image.GetTile(col, row) || aside->GetTile(col, row) ||
                        aside->UniformValue(col, row) != 0 || !image.SwapTile(col, row, *aside))
                        image.SetTileValue(col, row, 0);
                    return;
                }
                auto* tile = image.GetTile(col, row);
                if (tile) {
                    // In place, later (on the parallel-for when there are enough).
                    uint32_t* part = reinterpret_cast<uint32_t*>(tile->Pixels()) + ((y0 & (kSide - 1)) << kShift) +
                                     (x0 & (kSide - 1));
                    jobs.push_back(TSelectionTileJob{&paint, part, x0 - x, y0 - y, x1 - x0, y1 - y0});
                } else {
                    ok &= koru::PaintMasked32(&ctx, image, x0, y0, sel, x0 - x, y0 - y, x1 - x0, y1 - y0, nullptr);
                }
            });
            // The allocated tiles, in place.
            paint.span = GetSpanFunc8To32(&ctx);
            RunJobsClaimed(jobs, 8, 2);
            return ok;
        }
    }
    if constexpr (std::is_same_v<TTiled, koru::CImageTile1>)
        return koru::PaintMasked1(&ctx, image, x, y, sel, 0, 0, w, h, nullptr);
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile8>)
        return image.BltRect(&ctx, x, y, sel, 0, 0, w, h, nullptr);
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile16>)
        return koru::PaintMasked16(&ctx, image, x, y, sel, 0, 0, w, h, nullptr);
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile32>)
        return koru::PaintMasked32(&ctx, image, x, y, sel, 0, 0, w, h, nullptr);
    else
        return koru::PaintMasked64(&ctx, image, x, y, sel, 0, 0, w, h, nullptr);
}

// Erases what the selection at (x, y) covers: op 50 for colour images, op 7 for the others.
template <class TTiled>
bool EraseSelected(TTiled& image, const koru::CImageTile8& sel, int x, int y, TTiled* aside = nullptr,
                   std::vector<uint8_t>* touched = nullptr)
{
    return PaintSelection(image, sel, x, y, kIsColour<TTiled> ? kOpErase : kOpSubLocked, aside, touched);
}

// One flag a tile of a 32-bit image, set where a restore after its cut needs the pixels from a copy: the
// tiles EraseSelected(image, *sel, x, y, aside, touched) with an empty aside changes without moving them
// into the aside, or without sel the positions of uniform values other than 0 (a cut of everything swaps
// all content into the aside). The restore puts the moved tiles back and copies only the flagged ones.
inline std::vector<uint8_t> TilesRestoredFromCopy(const koru::CImageTile32& image, const koru::CImageTile8* sel,
                                                  int x, int y)
{
    std::vector<uint8_t> flags(size_t(image.TileCount()), 0);
    const auto at = [&](int col, int row) -> uint8_t& { return flags[size_t(col) + size_t(row) * size_t(image.TilesX())]; };
    if (!sel) {
        for (int row = 0; row < image.TilesY(); ++row)
            for (int col = 0; col < image.TilesX(); ++col)
                at(col, row) = !image.GetTile(col, row) && image.UniformValue(col, row) != 0;
        return flags;
    }
    if (!ErasesTileByTile(ContextFor<koru::CImageTile32>(kOpErase), kOpErase)) {
        flags.assign(flags.size(), 1);
        return flags;
    }
    CSelectionTileValues values(*sel);
    ForEraseTiles(image, *sel, values, x, y, 0, [&](int col, int row, int, int, int, int, bool cleared) {
        at(col, row) = !cleared || !image.GetTile(col, row);
    });
    return flags;
}

// Keeps only what the selection at (x, y) covers: op 51 for colour images, op 57 for the others.
template <class TTiled>
bool KeepSelected(TTiled& image, const koru::CImageTile8& sel, int x, int y)
{
    return PaintSelection(image, sel, x, y, kIsColour<TTiled> ? kOpEraseOutside : kOpSubtractOutside);
}

// The rectangle, clipped, set to 0.
template <class TTiled>
bool ClearRect(TTiled& image, int x, int y, int w, int h)
{
    // All of an image whose tiles clear to 0: the tiles go.
    if (x <= 0 && y <= 0 && int64_t(x) + w >= image.Width() && int64_t(y) + h >= image.Height() &&
        image.DefaultValue() == 0) {
        image.Clear();
        return true;
    }
    if constexpr (std::is_same_v<TTiled, koru::CImageTile32>) {
        auto ctx = ContextFor<TTiled>(kOpCopy);
        ctx.colour = 0;
        return image.ApplyRect(&ctx, x, y, w, h);
    } else {
        return image.FillRect(x, y, w, h, 0);
    }
}

}  // namespace transform_pixels
