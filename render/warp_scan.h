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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "core/image/image.h"
#include "core/image/image_sample.h"
#include "core/image/pixel_helpers.h"
#include "core/raster/quad.h"
#include "core/tile/bilinear_row.h"
#include "core/tile/nearest_row.h"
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
// steps would); a span is drawn in segments x0 .. SegmentEnd(x0, x1) - 1, and Begin gives a segment's row
// for elements x - OriginX().

// A tiled destination, one tile chunk per segment: a chunk of an allocated tile is written in place, any
// other through the row buffer of a job slot (-1, serial, shares slot 0's), which creates the tile when the
// chunk needs it.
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
    static int SegmentEnd(int x0, int x1) { return std::min(x1, ((x0 >> TTiled::kShift) + 1) << TTiled::kShift); }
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
        // The run x0 .. x1 - 1 moves the chunks of x0 and x1 - 1 (the one chunk of a segment).
        return image.GetRow(buffer, x0, y, x1 - 1 - x0);
    }
    void End(int y, int x0, int x1)
    {
        if (!inPlace)
            image.SetRow(buffer, x0, y, x1 - 1 - x0);
    }
};

// TTiledRows whose scan goes band by band (the rows of one tile row) and in a band tile column by tile
// column: a column's rows read nearby source pixels one after the other, which then stay in cache. Every
// pixel gets what the row-by-row scan gives it (the same spans, cut at the same tile edges).
template <class TTiled>
struct TTiledColumnRows : TTiledRows<TTiled> {
    static constexpr bool kByTileColumns = true;
    static constexpr int kShift = TTiled::kShift;
    using TTiledRows<TTiled>::TTiledRows;
};

// Whether a row access asks for the scan by tile columns.
template <class TRows, class = void>
struct TByTileColumns : std::false_type {};
template <class TRows>
struct TByTileColumns<TRows, std::void_t<decltype(TRows::kByTileColumns)>> : std::bool_constant<TRows::kByTileColumns> {};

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
    static int SegmentEnd(int, int x1) { return x1; }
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
    static int SegmentEnd(int, int x1) { return x1; }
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

// ---- Span classification ----
// Along a span the source position moves by fixed steps, so the pixels whose sample reads only source
// pixels inside the image form one run; the pixels before and after it take the checked samplers, the run
// itself the unchecked inner loops below.

// Floor and ceiling of a / b (b != 0).
inline int64_t SpanFloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline int64_t SpanCeilDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) == (b < 0))) ? q + 1 : q;
}

// Narrows the steps [a, b) to those i with lo <= (p + i step) >> 16 <= hi.
inline void NarrowSpanSteps(int64_t p, int64_t step, int lo, int hi, int64_t& a, int64_t& b)
{
    if (hi < lo) {
        b = a;
        return;
    }
    const int64_t first = int64_t(lo) * 65536, last = int64_t(hi) * 65536 + 65535;
    if (step == 0) {
        if (p < first || p > last)
            b = a;
        return;
    }
    int64_t i0, i1;
    if (step > 0) {
        i0 = SpanCeilDiv(first - p, step);
        i1 = SpanFloorDiv(last - p, step);
    } else {
        i0 = SpanCeilDiv(last - p, step);
        i1 = SpanFloorDiv(first - p, step);
    }
    a = std::max(a, i0);
    b = std::min(b, i1 + 1);
}

// The run [a, b) of the n steps from (u, v) by (du, dv) whose pixel keeps `before` pixels left of and above
// it and `after` pixels right of and below it inside a w x h source; empty when the positions would leave
// the int range on the way (the per-pixel steps then wrap, and every pixel takes the checked path).
inline void InteriorSteps(int u, int v, int du, int dv, int n, int w, int h, int before, int after, int& a, int& b)
{
    a = b = 0;
    if (n <= 0)
        return;
    const int64_t uEnd = int64_t(u) + int64_t(n - 1) * du, vEnd = int64_t(v) + int64_t(n - 1) * dv;
    if (uEnd < INT32_MIN || uEnd > INT32_MAX || vEnd < INT32_MIN || vEnd > INT32_MAX)
        return;
    // Both ends inside: the whole span (positions move in a straight line), without dividing.
    const auto inside = [](int64_t p, int lo, int hi) { return (p >> 16) >= lo && (p >> 16) <= hi; };
    if (inside(u, before, w - 1 - after) && inside(uEnd, before, w - 1 - after) && inside(v, before, h - 1 - after) &&
        inside(vEnd, before, h - 1 - after)) {
        b = n;
        return;
    }
    int64_t lo = 0, hi = n;
    NarrowSpanSteps(u, du, before, w - 1 - after, lo, hi);
    NarrowSpanSteps(v, dv, before, h - 1 - after, lo, hi);
    if (hi > lo) {
        a = int(lo);
        b = int(hi);
    }
}

// Position steps that wrap as the int steps of the scan do.
inline int StepPos(int p, int d) { return int(uint32_t(p) + uint32_t(d)); }

// ---- Unchecked samplers of the run ----

// The bilinear mix of a block inside the source. Four equal alphas reduce the alpha-weighted colour mix to
// the plain weighted one: each channel is R8 of its weighted sum (the same quotient, without dividing).
template <class TValue>
inline TValue MixInteriorBilinear(const TValue q[4], const koru::TBilinearWeights& w)
{
    return koru::MixBilinear(q, w);
}
template <>
inline uint32_t MixInteriorBilinear(const uint32_t q[4], const koru::TBilinearWeights& w)
{
    const uint32_t a = q[0] >> 24;
    if (a == 0 || (q[1] >> 24) != a || (q[2] >> 24) != a || (q[3] >> 24) != a)
        return koru::MixBilinear(q, w);
    // Red and blue share one word: each weighted sum stays below 65536.
    constexpr uint32_t kRB = 0x00FF00FFu;
    uint32_t rb = (q[0] & kRB) * w.tl + (q[1] & kRB) * w.tr + (q[2] & kRB) * w.bl + (q[3] & kRB) * w.br;
    const uint32_t g = ((q[0] >> 8) & 255u) * w.tl + ((q[1] >> 8) & 255u) * w.tr + ((q[2] >> 8) & 255u) * w.bl +
                       ((q[3] >> 8) & 255u) * w.br;
    rb += 0x00010001u;
    rb = ((rb + ((rb >> 8) & kRB)) >> 8) & kRB;
    return (a << 24) | rb | (R8(g) << 8);
}
template <>
inline uint64_t MixInteriorBilinear(const uint64_t q[4], const koru::TBilinearWeights& w)
{
    const uint64_t a = q[0] >> 48;
    if (a == 0 || (q[1] >> 48) != a || (q[2] >> 48) != a || (q[3] >> 48) != a)
        return koru::MixBilinear(q, w);
    uint64_t out = a << 48;
    for (int shift = 0; shift < 48; shift += 16) {
        const uint32_t s = uint32_t((q[0] >> shift) & 0xFFFFu) * w.tl + uint32_t((q[1] >> shift) & 0xFFFFu) * w.tr +
                           uint32_t((q[2] >> shift) & 0xFFFFu) * w.bl + uint32_t((q[3] >> shift) & 0xFFFFu) * w.br;
        out |= uint64_t(s / 255u) << shift;
    }
    return out;
}

// The cubic weights of every fraction byte, as the bicubic sampler computes them.
struct TCubicTable {
    koru::TCubicWeights w[256];
    TCubicTable()
    {
        for (int f = 0; f < 256; ++f)
            w[f] = koru::CubicWeights(float(f) / 255.0f);
    }
};
inline const TCubicTable& CubicTable()
{
    static const TCubicTable table;
    return table;
}

// The 4 x 4 block around (x, y), which lies inside the source: straight from one tile when it holds it.
template <class TTiled>
inline void ReadInteriorBlock(const TTiled& src, const koru::TTiledPixels<TTiled>& reader, int x, int y,
                              typename TTiled::Value out[16])
{
    constexpr int kSide = TTiled::kSide, kMask = kSide - 1;
    const int cx = x & kMask, cy = y & kMask;
    if (cx >= 1 && cx <= kSide - 3 && cy >= 1 && cy <= kSide - 3) {
        const ptrdiff_t t = ptrdiff_t(y >> TTiled::kShift) * src.TilesX() + (x >> TTiled::kShift);
        if (const auto* tile = src.Tiles()[t]) {
            const auto* p = tile->Data() + (ptrdiff_t(cy - 1) << TTiled::kShift) + (cx - 1);
            for (int i = 0; i < 4; ++i, p += kSide)
                for (int j = 0; j < 4; ++j)
                    out[i * 4 + j] = p[j];
        } else {
            std::fill_n(out, 16, src.UniformValues()[t]);
        }
        return;
    }
    koru::ReadBlock4x4(reader, x, y, false, out);
}

// ---- One span ----

// TWrite32To32 at full opacity and coverage over n pixels: a sample replaces an empty pixel and is
// replaced by an opaque one (four at a time); any other pair takes the paint.
inline void PutOpaqueRun32(uint32_t* row, const uint32_t* s, int n)
{
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255);
    for (; k + 4 <= n; k += 4) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
        const __m128i take = _mm_or_si128(_mm_cmpeq_epi32(_mm_srli_epi32(dv, 24), zero),
                                          _mm_cmpeq_epi32(_mm_srli_epi32(sv, 24), opaque));
        if (_mm_movemask_epi8(take) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), sv);
        } else {
            for (int j = k; j < k + 4; ++j)
                row[j] = BlendPixelPaint32(row[j], s[j], 255);
        }
    }
#endif
    for (; k < n; ++k)
        row[k] = BlendPixelPaint32(row[k], s[k], 255);
}

// n samples s written from element d of a destination row at full coverage.
template <class TWrite, class TValue, class TSample>
inline void PutRun(const TWarpParams& p, TValue* row, int d, const TSample* s, int n)
{
    if constexpr (std::is_same_v<TWrite, TWrite32To32>) {
        if (p.opacity == 255) {
            PutOpaqueRun32(row + d, s, n);
            return;
        }
    }
    for (int k = 0; k < n; ++k)
        TWrite::Put(p, row, d + k, s[k], 255u);
}

// count pixels from element d of a destination row, from source position (u, v) by (du, dv), every sample
// inside the source. kFixedRow: dv is 0, so that what depends on the source row is worked out once. The
// loops are flattened: sampling and writing inline into them.
template <class TSrc, class TWrite, int kMode, bool kFixedRow, class TValue>
[[gnu::flatten]] void DrawInterior(const TWarpParams& p, TValue* row, int d, int count, int u, int v, int du, int dv,
                  const TSrc& src, const typename TSourceOf<TSrc>::Reader& reader)
{
    using Src = TSourceOf<TSrc>;
    if constexpr (kFixedRow)
        dv = 0;
    const int end = d + count;
    if constexpr (kMode == 0 && std::is_same_v<TSrc, koru::CImageTile32> && std::is_same_v<TWrite, TWrite32To32>) {
        if (p.opacity == 255) {
            // The samples of a chunk first, then the full-opacity run write.
            constexpr int kChunk = 256;
            uint32_t samples[kChunk];
            while (d < end) {
                const int n = std::min(kChunk, end - d);
                koru::SampleNearestRun32(src, u, v, du, dv, n, samples);
                u = int(uint32_t(u) + uint32_t(n) * uint32_t(du));
                v = int(uint32_t(v) + uint32_t(n) * uint32_t(dv));
                PutOpaqueRun32(row + d, samples, n);
                d += n;
            }
            return;
        }
    }
    if constexpr (Src::kBits || kMode == 0) {
        for (; d < end; ++d, u = StepPos(u, du), v = StepPos(v, dv))
            TWrite::Put(p, row, d, reader.At(u >> 16, v >> 16), 255u);
    } else if constexpr (kMode == 1) {
        for (; d < end; ++d, u = StepPos(u, du), v = StepPos(v, dv)) {
            typename Src::Reader::Value q[4];
            reader.Get2x2(u >> 16, v >> 16, q);
            if (Src::kEqualShortcut && q[0] == q[1] && q[0] == q[2] && q[0] == q[3])
                TWrite::Put(p, row, d, q[0], 255u);
            else
                TWrite::Put(p, row, d, MixInteriorBilinear(q, koru::BilinearWeights(u, v)), 255u);
        }
    } else {
        const TCubicTable& table = CubicTable();
        for (; d < end; ++d, u = StepPos(u, du), v = StepPos(v, dv)) {
            typename Src::Reader::Value block[16], rows[4];
            ReadInteriorBlock(src, reader, u >> 16, v >> 16, block);
            const koru::TCubicWeights& wx = table.w[(u >> 8) & 255];
            const koru::TCubicWeights& wy = table.w[(v >> 8) & 255];
            for (int k = 0; k < 4; ++k)
                rows[k] = koru::CubicMix(block + k * 4, wx);
            TWrite::Put(p, row, d, koru::CubicMix(rows, wy), 255u);
        }
    }
}

// A straight copy (nearest at steps (1, 0)) of count pixels inside the source: source rows chunk by chunk.
template <class TSrc, class TWrite, class TValue>
[[gnu::flatten]] void DrawStraightCopy(const TWarpParams& p, TValue* row, int d, int count, int u, int v, const TSrc& src)
{
    constexpr int kSide = TSrc::kSide, kMask = kSide - 1;
    const int y = v >> 16;
    const ptrdiff_t rowBase = ptrdiff_t(y >> TSrc::kShift) * src.TilesX();
    const ptrdiff_t inTile = ptrdiff_t(y & kMask) << TSrc::kShift;
    for (int x = u >> 16; count > 0;) {
        const int len = std::min(count, kSide - (x & kMask));
        const ptrdiff_t t = rowBase + (x >> TSrc::kShift);
        if (const auto* tile = src.Tiles()[t]) {
            PutRun<TWrite>(p, row, d, tile->Data() + inTile + (x & kMask), len);
        } else {
            const auto s = src.UniformValues()[t];
            for (int k = 0; k < len; ++k)
                TWrite::Put(p, row, d + k, s, 255u);
        }
        x += len;
        d += len;
        count -= len;
    }
}

// Pixels x0 .. x1 - 1 of a destination row (element x - ox), from source position (u, v) by (du, dv).
template <class TSrc, class TWrite, int kMode, class TValue>
void DrawSpan(const TWarpParams& p, TValue* row, int ox, int x0, int x1, int u, int v, int du, int dv,
              const TSrc& src, const typename TSourceOf<TSrc>::Reader& reader, bool wrap)
{
    using Src = TSourceOf<TSrc>;
    const int n = x1 - x0;
    int a = 0, b = 0;
    // Modes 0 and 1 repeat the source with wrap; mode 2 never does.
    if (!wrap || kMode == 2) {
        constexpr int before = !Src::kBits && kMode == 2 ? 1 : 0;
        constexpr int after = Src::kBits || kMode == 0 ? 0 : kMode == 1 ? 1 : 2;
        InteriorSteps(u, v, du, dv, n, src.Width(), src.Height(), before, after, a, b);
    }
    int i = 0, d = x0 - ox;
    // Before and after the run: the checked samplers.
    const auto edge = [&](int end) {
        for (; i < end; ++i, ++d, u = StepPos(u, du), v = StepPos(v, dv))
            TWrite::Put(p, row, d, Sample<TSrc, kMode>(reader, u, v, wrap), 255u);
    };
    edge(a);
    if (b > a) {
        const int count = b - a;
        if constexpr (!Src::kBits && kMode == 0) {
            if (du == 65536 && dv == 0)
                DrawStraightCopy<TSrc, TWrite>(p, row, d, count, u, v, src);
            else if (dv == 0)
                DrawInterior<TSrc, TWrite, kMode, true>(p, row, d, count, u, v, du, dv, src, reader);
            else
                DrawInterior<TSrc, TWrite, kMode, false>(p, row, d, count, u, v, du, dv, src, reader);
        } else {
            if (dv == 0)
                DrawInterior<TSrc, TWrite, kMode, true>(p, row, d, count, u, v, du, dv, src, reader);
            else
                DrawInterior<TSrc, TWrite, kMode, false>(p, row, d, count, u, v, du, dv, src, reader);
        }
        i = b;
        d += count;
        u = int(uint32_t(u) + uint32_t(count) * uint32_t(du));
        v = int(uint32_t(v) + uint32_t(count) * uint32_t(dv));
    }
    edge(n);
}

// Pixels x0 .. x1 - 1 of row y of an upright bilinear span of a 32-bit source (dv 0, not wrapped) from
// position (u, v) by du: the samples of up to kChunk pixels at once, those whose blocks lie inside the source
// through the row sampler (in pieces split only at source tiles) and the rest through the checked sampler,
// then written segment by segment.
template <class TRows, class TWrite>
void DrawUprightPart(const TWarpParams& p, TRows& rows, const koru::CImageTile32& src,
                     const koru::TTiledPixels<koru::CImageTile32>& reader, int y, int x0, int x1, int u, int v, int du)
{
    constexpr int kChunk = 1024;
    alignas(32) uint32_t samples[kChunk];
    while (x0 < x1) {
        // Chunks end on tile boundaries, so that they split no segment.
        const int c1 = std::min(x1, (x0 & ~(koru::CImageTile32::kSide - 1)) + kChunk), n = c1 - x0;
        int a, b;
        InteriorSteps(u, v, du, 0, n, src.Width(), src.Height(), 0, 1, a, b);
        const auto at = [&](int i) { return int(uint32_t(u) + uint32_t(i) * uint32_t(du)); };
        for (int i = 0; i < a; ++i)
            samples[i] = Sample<koru::CImageTile32, 1>(reader, at(i), v, false);
        if (b > a)
            koru::SampleBilinearRow32(src, at(a), v, du, b - a, samples + a);
        for (int i = std::max(a, b); i < n; ++i)
            samples[i] = Sample<koru::CImageTile32, 1>(reader, at(i), v, false);
        for (int s0 = x0; s0 < c1;) {
            const int s1 = rows.SegmentEnd(s0, c1);
            if (auto* row = rows.Begin(y, s0, s1)) {
                PutRun<TWrite>(p, row, s0 - rows.OriginX(), samples + (s0 - x0), s1 - s0);
                rows.End(y, s0, s1);
            }
            s0 = s1;
        }
        u = at(n);
        x0 = c1;
    }
}

// Pixels xa .. xb - 1 of the span s of row y, segment by segment.
template <class TSrc, class TRows, class TWrite, int kMode, bool kClip>
void DrawRowPart(const TWarpParams& p, TRows& rows, const TSrc& src, const typename TSourceOf<TSrc>::Reader& reader,
                 const koru::CImageTile8* clip, int y, const TRowSpan& s, int xa, int xb)
{
    const int first = std::max(s.x0, xa), end = std::min(s.x1, xb);
    if (end <= first)
        return;
    // Modular, as the per-pixel steps.
    const uint32_t skip = uint32_t(first - s.x0);
    int u = int(uint32_t(s.u) + skip * uint32_t(s.du)), v = int(uint32_t(s.v) + skip * uint32_t(s.dv));
    if constexpr (kMode == 1 && !kClip && std::is_same_v<TSrc, koru::CImageTile32>) {
        if (s.dv == 0 && !p.wrap) {
            DrawUprightPart<TRows, TWrite>(p, rows, src, reader, y, first, end, u, v, s.du);
            return;
        }
    }
    for (int x0 = first; x0 < end;) {
        const int x1 = rows.SegmentEnd(x0, end);
        if (auto* row = rows.Begin(y, x0, x1)) {
            const int ox = rows.OriginX();
            if constexpr (kClip) {
                const koru::TTiledPixels<koru::CImageTile8> mask(*clip);
                int su = u, sv = v;
                for (int x = x0; x < x1; ++x, su = StepPos(su, s.du), sv = StepPos(sv, s.dv)) {
                    const uint32_t c = mask.AtChecked(x, y);
                    if (c)
                        TWrite::Put(p, row, x - ox, Sample<TSrc, kMode>(reader, su, sv, p.wrap), c);
                }
            } else {
                DrawSpan<TSrc, TWrite, kMode>(p, row, ox, x0, x1, u, v, s.du, s.dv, src, reader, p.wrap);
            }
            rows.End(y, x0, x1);
        }
        const uint32_t k = uint32_t(x1 - x0);
        u = int(uint32_t(u) + k * uint32_t(s.du));
        v = int(uint32_t(v) + k * uint32_t(s.dv));
        x0 = x1;
    }
}

template <class TSrc, class TRows, class TWrite, int kMode, bool kClip>
void ScanRowsMode(const TWarpParams& params, TRows& rows, const TSrc& src, const koru::CImageTile8* clip,
                  const TQuadEdges& edges, int y0, int y1)
{
    const typename TSourceOf<TSrc>::Reader reader(src);
    // A copy the row writes cannot alias.
    const TWarpParams p = params;
    const int w = rows.Width();
    const bool halfShift = kMode != 0;
    if constexpr (TByTileColumns<TRows>::value) {
        constexpr int kShift = TRows::kShift, kSide = 1 << kShift;
        TRowSpan spans[kSide];
        int ys[kSide];
        for (int ya = y0; ya <= y1;) {
            const int yb = std::min(y1, (((ya >> kShift) + 1) << kShift) - 1);  // the band's last row
            int n = 0, xmin = w, xmax = 0;
            for (int y = ya; y <= yb; ++y) {
                TRowSpan s;
                if (!ScanRow(edges, y, w, halfShift, s) || !rows.ClipSpan(s))
                    continue;
                xmin = std::min(xmin, s.x0);
                xmax = std::max(xmax, s.x1);
                spans[n] = s;
                ys[n++] = y;
            }
            for (int col = xmin >> kShift; n > 0 && col <= (xmax - 1) >> kShift; ++col)
                for (int i = 0; i < n; ++i)
                    DrawRowPart<TSrc, TRows, TWrite, kMode, kClip>(p, rows, src, reader, clip, ys[i], spans[i],
                                                                   col << kShift, (col + 1) << kShift);
            ya = yb + 1;
        }
        return;
    }
    constexpr int kAll = 0x7FFFFFFF;
    for (int y = y0; y <= y1; ++y) {
        TRowSpan s;
        if (!ScanRow(edges, y, w, halfShift, s))
            continue;
        if (!rows.ClipSpan(s))
            continue;
        DrawRowPart<TSrc, TRows, TWrite, kMode, kClip>(p, rows, src, reader, clip, y, s, 0, kAll);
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

// The rows first .. last of a w x h destination that a quad of at least three vertices draws from src;
// false when it draws nothing.
template <class TSrc>
bool QuadScanRows(const TQuad& quad, const TSrc& src, int w, int h, int& first, int& last)
{
    if (src.Width() <= 0 || src.Height() <= 0 || w <= 0)
        return false;
    return QuadRows(quad, h, first, last);
}

// The whole quad, serially, through the row buffer of slot; false for fewer than three vertices.
template <class TSrc, class TRows, class TWrite, class TDst>
bool WarpQuadWith(const TWarpParams& params, TDst& dst, const TSrc& src, const koru::CImageTile8* clip,
                  const TQuad& quad, int slot)
{
    if (quad.count < 3)
        return false;
    int first, last;
    if (!QuadScanRows(quad, src, dst.Width(), dst.Height(), first, last))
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
    int first, last;
    if (!QuadScanRows(quad, src, width, height, first, last))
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
