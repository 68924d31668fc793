/*
 * Builds 8-bit selection tiles from the tiles of an image in one of five pixel formats. Each
 * public SelectPixels function picks a small format type and hands it to SelectFrom, which walks
 * the selection's tile grid, finds the matching source tile and lets SelectTile fill the selection
 * tile, row by row through SelectRow when the source tile is allocated. The format types supply
 * the only format-dependent parts: reading a value and scaling it by brightness. MatchColourRow
 * stands apart and works on a plain row of 32-bit pixels.
 */
#include "tools/select_pixels.h"

#include <algorithm>

#include "core/image/pixel_helpers.h"

namespace {

constexpr int kSide = 128;

// What one source format gives a selection pixel: Value(row, x) is the replace value, Scale (formats with
// a brightness step) the pixel after the replace or maximum step scaled by the source's inverted luma.
struct TFrom1 {
    using Tiles = koru::CImageTile1;
    using Row = uint8_t;
    // The lowest bit is the leftmost pixel: pixel 10 is bit 2 of byte 1.
    static uint8_t Value(const Row* row, int x) { return ((row[x >> 3] >> (x & 7)) & 1) ? 255 : 0; }
    static uint8_t UniformValue(uint8_t bit) { return (bit & 1) ? 255 : 0; }
    // Returns the pixel unchanged, so that the shared templates compile for a format without a
    // brightness step.
    static int Scale(int pixel, uint8_t) { return pixel; }
    static constexpr bool kHasBrightness = false;
};

struct TFrom8 {
    using Tiles = koru::CImageTile8;
    using Row = uint8_t;
    static uint8_t Value(const Row* row, int x) { return row[x]; }
    static uint8_t UniformValue(uint8_t v) { return v; }
    static int Scale(int pixel, uint8_t) { return pixel; }
    static constexpr bool kHasBrightness = false;
};

struct TFrom16 {
    using Tiles = koru::CImageTile16;
    using Row = uint16_t;
    // Keeping the high byte maps 65535 to 255, and anything below 256 to 0.
    static uint8_t Value(const Row* row, int x) { return uint8_t(row[x] >> 8); }
    static uint8_t UniformValue(uint16_t v) { return uint8_t(v >> 8); }
    static int Scale(int pixel, uint16_t) { return pixel; }
    static constexpr bool kHasBrightness = false;
};

struct TFrom32 {
    using Tiles = koru::CImageTile32;
    using Row = uint32_t;
    static uint8_t Value(const Row* row, int x) { return uint8_t(row[x] >> 24); }
    static uint8_t UniformValue(uint32_t v) { return uint8_t(v >> 24); }
    // Dark pixels keep their selection and light ones lose it: luma 0 leaves the pixel as it is,
    // luma 255 gives 0, and a pixel of 200 at luma 55 becomes 200 * 200 / 255 = 156.
    static int Scale(int pixel, uint32_t source) { return int(pixel * (255u - koru::GetLuma32(&source)) / 255u); }
    static constexpr bool kHasBrightness = true;
};

struct TFrom64 {
    using Tiles = koru::CImageTile64;
    using Row = uint64_t;
    static uint8_t Value(const Row* row, int x) { return uint8_t(row[x] >> 56); }
    static uint8_t UniformValue(uint64_t v) { return uint8_t(v >> 56); }
    static int Scale(int pixel, uint64_t source)
    {
        // The luma here runs to 65535, so the inversion and the divisor use that range while the
        // pixel stays 0..255.
        return int(uint64_t(pixel) * (65535u - koru::GetLuma64(&source)) / 65535u);
    }
    static constexpr bool kHasBrightness = true;
};

// One row of a selection tile from one source row; the choices are made once per row.
template <class F, bool kAdd, bool kScale>
void SelectRow(uint8_t* __restrict out, const typename F::Row* __restrict src, int w)
{
    for (int x = 0; x < w; ++x) {
        const uint8_t v = F::Value(src, x);
        int p = kAdd ? (out[x] > v ? out[x] : v) : v;
        // Scaling follows the maximum, so with add it also lowers what was selected before: an old
        // 200 over a source pixel of luma 255 ends as 0.
        if constexpr (kScale)
            p = F::Scale(p, src[x]);
        out[x] = uint8_t(p);
    }
}

template <class F, bool kAdd, bool kScale>
void SelectTile(koru::CImage8& dst, const typename F::Tiles::Image* tile, typename F::Tiles::Value uniform)
{
    // A selection tile smaller than 128 is filled only to its own size. The source tile is read
    // over the same width and height, so it must be at least that large.
    const int w = std::min(kSide, dst.Width()), h = std::min(kSide, dst.Height());
    for (int y = 0; y < h; ++y) {
        uint8_t* out = dst.Pixels() + ptrdiff_t(y) * dst.Stride();
        if (tile) {
            SelectRow<F, kAdd, kScale>(out, reinterpret_cast<const typename F::Row*>(tile->Pixels() +
                                                                                     ptrdiff_t(y) * tile->Stride()),
                                       w);
            continue;
        }
        // An unallocated source tile has one value for all its pixels. The loop must keep the same
        // arithmetic as SelectRow, or uniform and allocated tiles of equal content would select
        // differently.
        const uint8_t v = F::UniformValue(uniform);
        for (int x = 0; x < w; ++x) {
            int p = kAdd ? (out[x] > v ? out[x] : v) : v;
            if constexpr (kScale)
                p = F::Scale(p, uniform);
            out[x] = uint8_t(p);
        }
    }
}

template <class F>
bool SelectFrom(koru::CImageTile8& selection, const typename F::Tiles& source, int ox, int oy, bool brightness,
                bool add)
{
    using TValue = typename F::Tiles::Value;
    const bool scale = F::kHasBrightness && brightness;
    bool ok = true;
    for (int row = 0; row < selection.TilesY(); ++row) {
        for (int col = 0; col < selection.TilesX(); ++col) {
            const int sc = col - ox, sr = row - oy;
            // Tested before the source is touched, since the offset can put sc and sr below 0 or
            // past the source grid. Outside tiles then count as unallocated with value 0.
            const bool inside = sc >= 0 && sr >= 0 && sc < source.TilesX() && sr < source.TilesY();
            const auto* tile = inside ? source.GetTile(sc, sr) : nullptr;
            const TValue uniform = inside ? source.UniformValue(sc, sr) : TValue(0);
            // Skipping happens without add too, so old selection survives here; a caller wanting a
            // pure replacement has to start from an empty selection. The test is on the whole
            // value, not the alpha: a uniform 0x00FFFFFF is not 0 and so writes zeros when add is
            // off.
            if (!tile && uniform == 0)
                continue;
            // Requested only after the skip above, so selection tiles with nothing to receive are
            // not allocated. With add the tile's pixels are read as well as written, so they must
            // already hold the current selection.
            koru::CImage8* dst = selection.TileAlloc(col, row);
            // A failed tile does not stop the walk; the remaining ones are still filled and the
            // failure shows only in the result.
            if (!dst) {
                ok = false;
                continue;
            }
            // The two flags become template arguments here, so the pixel loops test neither.
            // Passing kHasBrightness instead of true means a format without brightness gets no
            // separate scaling version.
            if (add)
                scale ? SelectTile<F, true, F::kHasBrightness>(*dst, tile, uniform)
                      : SelectTile<F, true, false>(*dst, tile, uniform);
            else
                scale ? SelectTile<F, false, F::kHasBrightness>(*dst, tile, uniform)
                      : SelectTile<F, false, false>(*dst, tile, uniform);
        }
    }
    return ok;
}

}  // namespace

// Sources of one value per pixel carry no colour, so this and the 8-bit and 16-bit forms pass
// brightness as false.
bool SelectPixelsFrom1(koru::CImageTile8& selection, const koru::CImageTile1& source, int tileOffsetX,
                       int tileOffsetY, bool add)
{
    return SelectFrom<TFrom1>(selection, source, tileOffsetX, tileOffsetY, false, add);
}

bool SelectPixelsFrom8(koru::CImageTile8& selection, const koru::CImageTile8& source, int tileOffsetX,
                       int tileOffsetY, bool add)
{
    return SelectFrom<TFrom8>(selection, source, tileOffsetX, tileOffsetY, false, add);
}

bool SelectPixelsFrom16(koru::CImageTile8& selection, const koru::CImageTile16& source, int tileOffsetX,
                        int tileOffsetY, bool add)
{
    return SelectFrom<TFrom16>(selection, source, tileOffsetX, tileOffsetY, false, add);
}

bool SelectPixelsFrom32(koru::CImageTile8& selection, const koru::CImageTile32& source, int tileOffsetX,
                        int tileOffsetY, bool brightness, bool add)
{
    return SelectFrom<TFrom32>(selection, source, tileOffsetX, tileOffsetY, brightness, add);
}

bool SelectPixelsFrom64(koru::CImageTile8& selection, const koru::CImageTile64& source, int tileOffsetX,
                        int tileOffsetY, bool brightness, bool add)
{
    return SelectFrom<TFrom64>(selection, source, tileOffsetX, tileOffsetY, brightness, add);
}

bool MatchColourRow(const uint32_t* row, int width, uint32_t colour, uint8_t* out)
{
    // The alpha given in colour is ignored: 0x00112233 looks for 0xFF112233, and a pixel that is
    // not fully opaque cannot match.
    const uint32_t want = colour | 0xFF000000u;
    uint8_t any = 0;
    for (int i = 0; i < width; ++i) {
        const uint8_t hit = row[i] == want ? 255 : 0;
        out[i] = hit;
        // Collects the hits without a branch; with a width of 0 it stays 0 and the result is
        // false.
        any |= hit;
    }
    return any != 0;
}
