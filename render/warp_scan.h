#pragma once
// The scanline loop of every warp renderer: a quad of destination positions with source coordinates is
// scan-converted row by row, each pixel centre inside it is mapped back into the source in 16.16 fixed
// point, sampled, and handed to the write step of the source and destination pair.
//
// Scan rules: rows whose centre y + 0.5 lies inside the quad (first = trunc(ymin), one more when its
// fraction exceeds 0.5; last = trunc(ymax), one less when its fraction is below 0.5); in a row the pixels
// from the rounded left crossing to the rounded right crossing (exclusive); rows with fewer than two
// crossings at different x, both at or left of 0 or both at or right of the width, or a source step above
// 1000 pixels per pixel draw nothing. Positions step in 16.16 fixed point, half a pixel back for modes 1
// and 2 so that their weights refer to pixel centres. Mode 0 nearest (0 outside the source, wrapped with
// wrap), 1 bilinear (wrapped with wrap), 2 bicubic (never wrapped); 1-bit sources always take the nearest
// bit (wrapped with wrap in modes 0 and 1).
//
// With a clip mask (8-bit, destination coordinates) a zero value skips the pixel and any other value is
// the pixel's coverage; without one the coverage is 255.
//
// Used by the renderers of render/warp_quad.h and by the transform engine's same-format kernels, over the
// whole image or one tile of it: one loop.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "core/image/image.h"
#include "core/image/image_sample.h"
#include "core/image/pixel_helpers.h"
#include "core/raster/quad.h"
#include "core/tile/pixel_writer.h"
#include "core/tile/tiled_image.h"
#include "core/tile/tiled_pixels.h"

namespace warp {

using koru::TWarpParams;

// The span of one destination row: pixels x0 .. x1 - 1 and the 16.16 source position of x0 with its steps.
struct TRowSpan {
    int x0 = 0, x1 = 0;
    int u = 0, v = 0, du = 0, dv = 0;
};

// The edges of the quad (vertex k to k + 1, the last back to the first).
inline TQuadEdges QuadEdges(const TQuad& quad)
{
    TQuadEdges edges;
    for (int i = 0; i < quad.count; ++i)
        edges.Add(quad.VertexAt(i), quad.VertexAt((i + 1) % quad.count));
    return edges;
}

// The rows the quad covers in a destination h rows high; false when none or when a vertex position is not
// finite (such a quad draws nothing).
inline bool QuadRows(const TQuad& quad, int h, int& first, int& last)
{
    if (h <= 0 || quad.count < 1)
        return false;
    double ymin = quad.vertices[0].y, ymax = ymin;
    for (int i = 1; i < quad.count; ++i) {
        ymin = std::min(ymin, quad.vertices[i].y);
        ymax = std::max(ymax, quad.vertices[i].y);
    }
    for (int i = 0; i < quad.count; ++i)
        if (!std::isfinite(quad.vertices[i].x) || !std::isfinite(quad.vertices[i].y))
            return false;
    // Limited first, so that the integer conversions cannot overflow; the clamp below gives the same rows.
    const double lo = std::max(ymin, -1.0), hi = std::min(ymax, double(h) + 1.0);
    if (hi < lo)
        return false;
    first = int(std::trunc(lo)) + (lo - std::trunc(lo) > 0.5 ? 1 : 0);
    last = int(std::trunc(hi)) - (hi - std::trunc(hi) < 0.5 ? 1 : 0);
    first = std::clamp(first, 0, h - 1);
    last = std::clamp(last, 0, h - 1);
    return last >= first;
}

// The quad's span in row y of a destination w pixels wide; false when the row draws nothing.
inline bool ScanRow(const TQuadEdges& edges, int y, int w, bool halfShift, TRowSpan& out)
{
    const double yc = y + 0.5;
    double xs[2], us[2], vs[2];
    int n = 0;
    for (int i = 0; i < edges.count && n < 2; ++i) {
        double x, u, v;
        if (!edges.IntersectRow(i, yc, x, u, v))
            continue;
        if (n == 1 && x == xs[0])
            continue;
        xs[n] = x;
        us[n] = u;
        vs[n] = v;
        ++n;
    }
    if (n < 2)
        return false;
    const int l = xs[0] < xs[1] ? 0 : 1, r = 1 - l;
    double xL = xs[l], uL = us[l], vL = vs[l], xR = xs[r];
    if (xL == xR || (xL <= 0 && xR <= 0) || (xL >= w && xR >= w))
        return false;
    const double du = (us[r] - uL) / (xR - xL), dv = (vs[r] - vL) / (xR - xL);
    if (!(std::fabs(du) <= 1000) || !(std::fabs(dv) <= 1000))
        return false;
    if (xL < 0) {
        uL -= xL * du;
        vL -= xL * dv;
        xL = 0;
    }
    if (xR > w)
        xR = w;
    const double tL = std::trunc(xL), f = xL - tL;
    out.x0 = int(tL) + (f > 0.5 ? 1 : 0);
    const double tR = std::trunc(xR);
    out.x1 = std::min(int(tR) + (xR - tR > 0.5 ? 1 : 0), w);
    if (out.x1 <= out.x0)
        return false;
    const double fStep = f <= 0.5 ? 0.5 - f : 1.5 - f;
    const int shift = halfShift ? 0x8000 : 0;
    // A hair above the exact value, so that rounding noise of the edge interpolation never drops a
    // position that lies on a pixel boundary into the pixel before it.
    constexpr double kEps = 1.0 / 1024.0;
    const double u0 = (uL + fStep * du) * 65536.0 + kEps, v0 = (vL + fStep * dv) * 65536.0 + kEps;
    // Positions beyond the 16.16 range lie far outside every source: the row shows nothing.
    if (!(std::fabs(u0) < 2.0e9) || !(std::fabs(v0) < 2.0e9))
        return false;
    out.u = int(std::trunc(u0)) - shift;
    out.v = int(std::trunc(v0)) - shift;
    out.du = int(std::trunc(du * 65536.0));
    out.dv = int(std::trunc(dv * 65536.0));
    return true;
}

// ---- Sources ----

template <class TTiled>
struct TSourceOf {
    using Reader = koru::TTiledPixels<TTiled>;
    static constexpr bool kBits = false;
    // Four equal neighbours give their value unmixed (the 8- and 32-bit samplers of the engine).
    static constexpr bool kEqualShortcut =
        std::is_same_v<TTiled, koru::CImageTile8> || std::is_same_v<TTiled, koru::CImageTile32>;
};
template <>
struct TSourceOf<koru::CImageTile1> {
    using Reader = koru::TTiledBits;
    static constexpr bool kBits = true;
    static constexpr bool kEqualShortcut = false;
};

// The sample at 16.16 position (u, v) in mode kMode.
template <class TTiled, int kMode>
typename TSourceOf<TTiled>::Reader::Value Sample(const typename TSourceOf<TTiled>::Reader& r, int u, int v,
                                                 bool wrap)
{
    using Src = TSourceOf<TTiled>;
    using Value = typename Src::Reader::Value;
    if constexpr (Src::kBits || kMode == 0) {
        const int x = u >> 16, y = v >> 16;
        if (wrap && !(Src::kBits && kMode == 2)) {
            if (r.Width() <= 0 || r.Height() <= 0)
                return Value(0);
            return r.At(koru::WrapIndex(x, r.Width()), koru::WrapIndex(y, r.Height()));
        }
        return r.AtChecked(x, y);
    } else if constexpr (kMode == 1) {
        if (wrap)
            return koru::SampleBilinearWrapWith(r, u, v);
        Value out;
        koru::SampleBilinearWith<Src::kEqualShortcut>(r, u, v, &out);
        return out;
    } else {
        return koru::SampleBicubicWith(r, u, v, false);
    }
}

// ---- Destinations: row access ----
// Width and Height bound the scan; ClipSpan may narrow a row's span (advancing its source position as the
// steps would); Begin gives the row for elements x - OriginX().

// A tiled destination: a span inside one allocated tile is written in place, any other through the row
// buffer of a job slot (-1, serial, shares slot 0's), which creates the tiles it needs.
template <class TTiled>
struct TTiledRows {
    using Value = typename TTiled::Value;
    TTiled& image;
    Value* buffer;
    int origin = 0;
    bool inPlace = false;

    TTiledRows(TTiled& img, int slot) : image(img), buffer(img.RowBuffer(slot < 0 ? 0 : slot)) {}
    int Width() const { return image.Width(); }
    int Height() const { return image.Height(); }
    bool Ready() const { return buffer != nullptr; }
    int OriginX() const { return origin; }
    static constexpr bool ClipSpan(TRowSpan&) { return true; }
    Value* Begin(int y, int x0, int x1)
    {
        const int col = x0 >> TTiled::kShift;
        if (x0 >= 0 && ((x1 - 1) >> TTiled::kShift) == col) {
            if (auto* tile = image.GetTile(col, y >> TTiled::kShift)) {
                inPlace = true;
                origin = col << TTiled::kShift;
                return reinterpret_cast<Value*>(tile->Pixels()) +
                       ptrdiff_t(y & (TTiled::kSide - 1)) * TTiled::kChunkElems;
            }
        }
        inPlace = false;
        origin = 0;
        return image.GetRow(buffer, x0, y, x1 - x0);
    }
    void End(int y, int x0, int x1)
    {
        if (!inPlace)
            image.SetRow(buffer, x0, y, x1 - x0);
    }
};

// A plain 16-bit destination: rows in place.
struct TPlainRows16 {
    using Value = uint16_t;
    koru::CImage16& image;

    TPlainRows16(koru::CImage16& img, int) : image(img) {}
    int Width() const { return image.Width(); }
    int Height() const { return image.Height(); }
    bool Ready() const { return true; }
    static constexpr int OriginX() { return 0; }
    static constexpr bool ClipSpan(TRowSpan&) { return true; }
    Value* Begin(int y, int, int) { return image.PixelPtr(0, y); }
    void End(int, int, int) {}
};

// One tile of a tiled destination of width x height pixels, written in place and addressed in the
// destination's coordinates: rows are scanned and spans stepped as over the whole image and only then cut
// to the tile, so the tile gets exactly the pixels (and source positions) a whole-image scan gives it.
template <class TTiled>
struct TTileWindowRows {
    using Value = typename TTiled::Value;
    static constexpr int kSide = TTiled::kSide;
    typename TTiled::Image& tile;
    int left, top, width, height;

    int Width() const { return width; }
    int Height() const { return height; }
    bool Ready() const { return true; }
    int OriginX() const { return left; }
    bool ClipSpan(TRowSpan& s) const
    {
        if (s.x0 < left) {
            // Modular, as the per-pixel steps of a whole-image scan would wrap.
            const uint32_t skip = uint32_t(left - s.x0);
            s.u = int(uint32_t(s.u) + skip * uint32_t(s.du));
            s.v = int(uint32_t(s.v) + skip * uint32_t(s.dv));
            s.x0 = left;
        }
        s.x1 = std::min(s.x1, left + kSide);
        return s.x1 > s.x0;
    }
    Value* Begin(int y, int, int)
    {
        return reinterpret_cast<Value*>(tile.Pixels()) + ptrdiff_t(y - top) * TTiled::kChunkElems;
    }
    void End(int, int, int) {}
};

// ---- Write steps: sample s with coverage c (1..255) into element x of a destination row ----
// Each gives the pixel the matching writer of TWarpParams gives.

struct TWrite32To32 {
    static void Put(const TWarpParams& p, uint32_t* row, int x, uint32_t s, uint32_t c)
    {
        row[x] = BlendPixelPaint32(row[x], s, uint8_t(TWarpParams::Mul8(c, uint32_t(p.opacity))));
    }
};
struct TWrite64To32 {
    static void Put(const TWarpParams& p, uint32_t* row, int x, uint64_t s, uint32_t c)
    {
        TWrite32To32::Put(p, row, x, koru::Pixel64To32(&s), c);
    }
};
struct TWrite8To32 {
    static void Put(const TWarpParams& p, uint32_t* row, int x, uint8_t s, uint32_t c)
    {
        TWrite32To32::Put(p, row, x, (p.colour & 0x00FFFFFFu) | (uint32_t(s) << 24), c);
    }
};
struct TWrite16To32 {
    static void Put(const TWarpParams& p, uint32_t* row, int x, uint16_t s, uint32_t c)
    {
        TWrite32To32::Put(p, row, x, (p.colour & 0x00FFFFFFu) | (uint32_t(s >> 8) << 24), c);
    }
};
struct TWrite1To32 {
    static void Put(const TWarpParams& p, uint32_t* row, int x, uint8_t s, uint32_t c)
    {
        if (c >= 128)
            TWrite32To32::Put(p, row, x, (p.colour & 0x00FFFFFFu) | ((s & 1u) ? 0xFF000000u : 0u), c);
    }
};
struct TWrite16To16 {
    static void Put(const TWarpParams& p, uint16_t* row, int x, uint16_t s, uint32_t c)
    {
        LerpPixel16(row + x, &s, uint16_t(TWarpParams::Alpha16(c, uint32_t(p.opacity))));
    }
};
struct TWrite64To64 {
    static void Put(const TWarpParams& p, uint64_t* row, int x, uint64_t s, uint32_t c)
    {
        BlendPixelOver64(row + x, &s, uint16_t(TWarpParams::Alpha16(c, uint32_t(p.opacity))));
    }
};
// Value 255 painted at the sample's strength.
struct TWrite8To8 {
    static void Put(const TWarpParams& p, uint8_t* row, int x, uint8_t s, uint32_t c)
    {
        uint32_t f = p.opacity == 255 ? s : TWarpParams::Mul8(uint32_t(p.opacity), s);
        if (c != 255)
            f = TWarpParams::Mul8(c, f);
        row[x] = BlendPixelValue8(row[x], 255, uint8_t(f));
    }
};
// Sets the bits set in the sample (never clears); rows are bytes of 8 pixels.
struct TWrite1To1 {
    static void Put(const TWarpParams&, uint8_t* row, int x, uint8_t s, uint32_t c)
    {
        if (c >= 128 && (s & 1u))
            row[x >> 3] = uint8_t(row[x >> 3] | (1u << (x & 7)));
    }
};

// The write step of each tiled format onto itself: the transform's writes.
template <class TTiled>
struct TSameFormatWrite;
template <>
struct TSameFormatWrite<koru::CImageTile1> {
    using Type = TWrite1To1;
};
template <>
struct TSameFormatWrite<koru::CImageTile8> {
    using Type = TWrite8To8;
};
template <>
struct TSameFormatWrite<koru::CImageTile16> {
    using Type = TWrite16To16;
};
template <>
struct TSameFormatWrite<koru::CImageTile32> {
    using Type = TWrite32To32;
};
template <>
struct TSameFormatWrite<koru::CImageTile64> {
    using Type = TWrite64To64;
};

// ---- The loop ----

template <class TSrc, class TRows, class TWrite, int kMode, bool kClip>
void ScanRowsMode(const TWarpParams& params, TRows& rows, const TSrc& src, const koru::CImageTile8* clip,
                  const TQuadEdges& edges, int y0, int y1)
{
    const typename TSourceOf<TSrc>::Reader reader(src);
    const int w = rows.Width();
    const bool wrap = params.wrap;
    const bool halfShift = kMode != 0;
    for (int y = y0; y <= y1; ++y) {
        TRowSpan s;
        if (!ScanRow(edges, y, w, halfShift, s))
            continue;
        if (!rows.ClipSpan(s))
            continue;
        auto* row = rows.Begin(y, s.x0, s.x1);
        if (!row)
            continue;
        const int ox = rows.OriginX();
        int u = s.u, v = s.v;
        if constexpr (kClip) {
            const koru::TTiledPixels<koru::CImageTile8> mask(*clip);
            for (int x = s.x0; x < s.x1; ++x, u += s.du, v += s.dv) {
                const uint32_t c = mask.AtChecked(x, y);
                if (c)
                    TWrite::Put(params, row, x - ox, Sample<TSrc, kMode>(reader, u, v, wrap), c);
            }
        } else {
            for (int x = s.x0; x < s.x1; ++x, u += s.du, v += s.dv)
                TWrite::Put(params, row, x - ox, Sample<TSrc, kMode>(reader, u, v, wrap), 255u);
        }
        rows.End(y, s.x0, s.x1);
    }
}

// Rows y0..y1 of the quad drawn from src into rows; the mode chosen once per call.
template <class TSrc, class TRows, class TWrite>
void ScanRows(const TWarpParams& params, TRows& rows, const TSrc& src, const koru::CImageTile8* clip,
              const TQuadEdges& edges, int y0, int y1)
{
    if (!rows.Ready())
        return;
    const int mode = params.filter;
    if (clip) {
        if (mode == 1)
            ScanRowsMode<TSrc, TRows, TWrite, 1, true>(params, rows, src, clip, edges, y0, y1);
        else if (mode == 2)
            ScanRowsMode<TSrc, TRows, TWrite, 2, true>(params, rows, src, clip, edges, y0, y1);
        else
            ScanRowsMode<TSrc, TRows, TWrite, 0, true>(params, rows, src, clip, edges, y0, y1);
    } else {
        if (mode == 1)
            ScanRowsMode<TSrc, TRows, TWrite, 1, false>(params, rows, src, clip, edges, y0, y1);
        else if (mode == 2)
            ScanRowsMode<TSrc, TRows, TWrite, 2, false>(params, rows, src, clip, edges, y0, y1);
        else
            ScanRowsMode<TSrc, TRows, TWrite, 0, false>(params, rows, src, clip, edges, y0, y1);
    }
}

// The whole quad, serially, through the row buffer of slot; false for fewer than three vertices.
template <class TSrc, class TRows, class TWrite, class TDst>
bool WarpQuadWith(const TWarpParams& params, TDst& dst, const TSrc& src, const koru::CImageTile8* clip,
                  const TQuad& quad, int slot)
{
    if (quad.count < 3)
        return false;
    if (src.Width() <= 0 || src.Height() <= 0 || dst.Width() <= 0)
        return true;
    int first, last;
    if (!QuadRows(quad, dst.Height(), first, last))
        return true;
    TRows rows(dst, slot);
    const TQuadEdges edges = QuadEdges(quad);
    ScanRows<TSrc, TRows, TWrite>(params, rows, src, clip, edges, first, last);
    return true;
}

// The part of the quad that falls into one tile of a destination of width x height pixels: the tile at
// (left, top) is written in place; false for fewer than three vertices.
template <class TSrc, class TDst, class TWrite>
bool WarpQuadIntoTile(const TWarpParams& params, typename TDst::Image& tile, int left, int top, int width,
                      int height, const TSrc& src, const TQuad& quad)
{
    if (quad.count < 3)
        return false;
    if (src.Width() <= 0 || src.Height() <= 0 || width <= 0)
        return true;
    int first, last;
    if (!QuadRows(quad, height, first, last))
        return true;
    first = std::max(first, top);
    last = std::min(last, top + TDst::kSide - 1);
    if (last < first)
        return true;
    TTileWindowRows<TDst> rows{tile, left, top, width, height};
    const TQuadEdges edges = QuadEdges(quad);
    ScanRows<TSrc, TTileWindowRows<TDst>, TWrite>(params, rows, src, nullptr, edges, first, last);
    return true;
}

}  // namespace warp
