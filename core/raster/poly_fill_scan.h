#pragma once
// The scan routines of CPolyFill, one template over the target. Included by the file that defines the
// targets (TPolyTarget) and instantiates the routines for them.
//
// A target's TPolyTarget<T> gives:
//   Colour, kWide (opacity and written coverage on the 0..65535 scale), Width, Height,
//   Span(t, x0, x1, y, colour, opacity)      pixels x0 .. x1 of row y, clipped by the target,
//   SpanAA(t, x0, x1, y, colour, opacity)    the run [x0, x1) with fractional ends,
//   WriteNormal / WriteMaximum / WriteAlternate(t, y, xa, xb, coverage, colour): columns xa .. xb of row
//   y (inside the target), coverage[x] on the write's scale.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/channel_math.h"
#include "core/image/image.h"
#include "core/raster/poly_fill.h"
#include "core/span/falloff.h"
#include "core/span/span_func.h"
#include "core/tile/tiled_image.h"
#include "core/util/memory.h"

template <class TTarget>
struct TPolyTarget;

namespace poly_detail {

// Edges of one polygon and the rows to scan (first - 1 .. last + 1 of its rows inside the target); false
// when it draws nothing: fewer than 3 points, a point that is not finite, all points on one line, or no
// row inside a target of the given height.
bool BuildPolygonEdges(const TPolygon& polygon, int height, TPolyEdgeList& edges, int* firstRow, int* lastRow);
// Edges of every polygon of the list that can draw something, and the rows to scan, within -1 .. height.
void BuildPolygonListEdges(const TPolygonList& polygons, int height, TPolyEdgeList& edges, int* firstRow,
                           int* lastRow);

// A sample line holds at most this many crossings minus one.
constexpr int kCrossingLimit = 256;
constexpr int kBandRows = 16;

// The active band: the edges that meet rows r .. r + 16, rebuilt at the first row and at every multiple of
// 16. The edges are prepared and sorted by their top once; each rebuild keeps the live edges of the last
// band and takes in those whose top the band has reached.
class CEdgeBand {
public:
    explicit CEdgeBand(const TPolyEdgeList& edges) : m_sorted(edges)
    {
        PolyEdgeListPrepare(m_sorted);
        std::stable_sort(m_sorted.begin(), m_sorted.end(),
                         [](const TPolyEdge& a, const TPolyEdge& b) { return a.yTop < b.yTop; });
        m_active.reserve(m_sorted.size());
        m_next.reserve(m_sorted.size());
    }

    void Rebuild(int r)
    {
        const double top = r, bottom = double(r) + kBandRows;
        PolyEdgeListClear(m_next);
        for (const TPolyEdge& e : m_active)
            if (e.yBottom >= top)
                m_next.push_back(e);
        for (; m_pos < m_sorted.size() && m_sorted[m_pos].yTop <= bottom; ++m_pos)
            if (m_sorted[m_pos].yBottom >= top)
                m_next.push_back(m_sorted[m_pos]);
        // In the order of their x halfway down the band, so that the crossings of a sample line come
        // nearly sorted. The order of the list does not change which spans a line gives.
        const double mid = double(r) + kBandRows / 2;
        const auto xAt = [mid](const TPolyEdge& e) {
            return e.xTop + e.slope * (std::clamp(mid, e.yTop, e.yBottom) - e.yTop);
        };
        std::sort(m_next.begin(), m_next.end(),
                  [&](const TPolyEdge& a, const TPolyEdge& b) { return xAt(a) < xAt(b); });
        m_active.swap(m_next);
    }

    const TPolyEdgeList& Active() const { return m_active; }

private:
    TPolyEdgeList m_sorted;
    TPolyEdgeList m_active;
    TPolyEdgeList m_next;
    size_t m_pos = 0;
};

inline bool IsBandRow(int r, int firstRow) { return r == firstRow || r % kBandRows == 0; }

// The crossings of sample line y, sorted ascending (equal x keep their order), with the downward flags
// when dirs is not null. -1 at the 256th crossing.
inline int CollectCrossings(const TPolyEdgeList& active, double y, double* xs, uint8_t* dirs)
{
    int n = 0;
    const size_t count = active.size();
    for (size_t k = 0; k < count; ++k) {
        double x;
        if (!PolyEdgeListCrossing(active, k, y, &x))
            continue;
        if (n == kCrossingLimit - 1)
            return -1;
        // Insertion keeps the order of equal x, as a bubble sort of the whole line would.
        int i = n++;
        if (dirs) {
            const uint8_t d = PolyEdgeListIsDown(active, k);
            for (; i > 0 && xs[i - 1] > x; --i) {
                xs[i] = xs[i - 1];
                dirs[i] = dirs[i - 1];
            }
            dirs[i] = d;
        } else {
            for (; i > 0 && xs[i - 1] > x; --i)
                xs[i] = xs[i - 1];
        }
        xs[i] = x;
    }
    return n;
}

// The spans of one sorted sample line, left to right, as f(x0, x1). Even-odd: crossing pairs. Non-zero:
// adjacent crossings whose winding number (over every crossing up to the left one) is not 0; a span that
// starts exactly where the last one ended starts at that x truncated toward zero. Spans wholly left of 0,
// at or right of width, or of no length are skipped.
template <bool kNonZero, class F>
inline void ForEachSpan(const double* xs, const uint8_t* dirs, int n, double width, F&& f)
{
    if constexpr (!kNonZero) {
        for (int k = 0; k + 1 < n; k += 2) {
            const double x0 = xs[k], x1 = xs[k + 1];
            if (x1 < 0.0 || x0 >= width || x0 == x1)
                continue;
            f(x0, x1);
        }
    } else {
        int winding = 0;
        double prev = -999.9;
        for (int k = 0; k + 1 < n; ++k) {
            winding += dirs[k] ? 1 : -1;
            double x0 = xs[k];
            const double x1 = xs[k + 1];
            if (winding == 0 || x1 < 0.0 || x0 >= width || x0 == x1)
                continue;
            if (x0 == prev)
                x0 = std::trunc(x0);
            prev = x1;
            f(x0, x1);
        }
    }
}

// The pixel run of an aliased span: trunc(x0 + 0.5) .. trunc(x1 + 0.5) - 1, or the one pixel of the start
// when the two coincide. The ends are brought within 2 pixels of the row first, which changes no pixel
// inside it.
inline void AliasedRun(double x0, double x1, int width, int* xs, int* xe)
{
    x0 = std::max(x0, -2.0);
    x1 = std::min(x1, double(width) + 2.0);
    const int s = int(std::trunc(x0 + 0.5)), e = int(std::trunc(x1 + 0.5));
    int n = e - s;
    if (n > 0)
        --n;
    *xs = s;
    *xe = s + n;
}

// Loops over runs of n elements in blocks of 16, which the compiler vectorises, then the rest.
#define INKTHISTLE_BLOCKED_LOOP(n, body)          \
    {                                             \
        int i = 0;                                \
        for (; i + 16 <= (n); i += 16)            \
            for (int k = 0; k < 16; ++k) {        \
                const int j = i + k;              \
                body;                             \
            }                                     \
        for (; i < (n); ++i) {                    \
            const int j = i;                      \
            body;                                 \
        }                                         \
    }

inline void CopyCoverage(uint32_t* __restrict out, const uint8_t* __restrict row, int n)
{
    INKTHISTLE_BLOCKED_LOOP(n, out[j] = row[j])
}
inline void AddCoverage(uint32_t* __restrict out, const uint8_t* __restrict row, int n)
{
    INKTHISTLE_BLOCKED_LOOP(n, out[j] += row[j])
}
inline void ShiftCoverage(uint32_t* __restrict out, int shift, int n)
{
    INKTHISTLE_BLOCKED_LOOP(n, out[j] >>= shift)
}
inline void DivideCoverage(uint32_t* __restrict out, uint32_t m, int n)
{
    INKTHISTLE_BLOCKED_LOOP(n, out[j] /= m)
}
inline void ScaleCoverage(uint32_t* __restrict out, uint32_t opacity, int n)
{
    INKTHISTLE_BLOCKED_LOOP(n, out[j] = R8(opacity * out[j]))
}
// op(p[i], c[i]) for a run of pixels.
template <class TValue, class TOp>
inline void WriteCoverage(TValue* __restrict p, const uint32_t* __restrict c, int n, const TOp& op)
{
    const TOp o = op;
    INKTHISTLE_BLOCKED_LOOP(n, o(p[j], c[j]))
}

#undef INKTHISTLE_BLOCKED_LOOP

// Pixel buffer from AllocPixels, freed on every exit.
template <class T>
struct TScratch {
    T* p = nullptr;
    explicit TScratch(size_t count) : p(static_cast<T*>(koru::AllocPixels(count * sizeof(T)))) {}
    ~TScratch() { koru::FreePixels(p); }
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
};

// Texture subtraction on a 16-bit coverage: the amount is brought to the same scale.
inline uint32_t SubtractTextureWide(const koru::CImage8& texture, int x, int y, int strength, uint32_t c)
{
    uint8_t p = 0;
    texture.GetPixelWrap(&p, x, y);
    uint32_t k = 255u - p;
    if (strength != 255)
        k = R8(uint32_t(strength) * k);
    k *= 257u;
    return c > k ? c - k : 0;
}

}  // namespace poly_detail

// ---- Plain path: one sample line at each row's top, whole spans through the target's run operations ----

template <class TTarget, bool kNonZero>
bool PolyScanPlain(const CPolyFill& f, TTarget& target, const TPolyEdgeList& edges,
                   typename TPolyTarget<TTarget>::Colour colour, int opacity, int firstRow, int lastRow)
{
    using namespace poly_detail;
    using Target = TPolyTarget<TTarget>;
    const int width = Target::Width(target), height = Target::Height(target);
    // Rows that cannot reach the target are not visited.
    firstRow = std::max(firstRow, -1);
    lastRow = std::min(lastRow, height);
    CEdgeBand band(edges);
    double xs[kCrossingLimit];
    uint8_t dirs[kCrossingLimit];
    for (int r = firstRow; r <= lastRow; ++r) {
        if (IsBandRow(r, firstRow))
            band.Rebuild(r);
        const int n = CollectCrossings(band.Active(), r, xs, kNonZero ? dirs : nullptr);
        if (n < 0)
            return false;
        if (n == 0 || (n & 1) || !f.fill)
            continue;
        ForEachSpan<kNonZero>(xs, dirs, n, width, [&](double x0, double x1) {
            x0 = std::max(x0, 0.0);
            x1 = std::min(x1, double(width));
            if (f.horizontalAntialias) {
                Target::SpanAA(target, x0, x1, r, colour, opacity);
            } else {
                int a, b;
                AliasedRun(x0, x1, width, &a, &b);
                Target::Span(target, a, b, r, colour, opacity);
            }
        });
    }
    return true;
}

// ---- Coverage path: sub-scanlines into a coverage buffer, per-pixel modifiers and writes ----

template <class TTarget, bool kNonZero>
bool PolyScanCoverage(const CPolyFill& f, TTarget& target, const TPolyEdgeList& edges,
                      typename TPolyTarget<TTarget>::Colour colour, int opacity, int firstRow, int lastRow)
{
    using namespace poly_detail;
    using Target = TPolyTarget<TTarget>;
    const int width = Target::Width(target), height = Target::Height(target);
    if (width <= 0 || height <= 0)
        return true;
    firstRow = std::max(firstRow, -1);
    lastRow = std::min(lastRow, height);
    const int m = f.verticalAntialias ? 4 * f.quality : 1;
    const double step = 1.0 / m;
    const int shift = (m & (m - 1)) == 0 ? __builtin_ctz(unsigned(m)) : 0;

    koru::CImage8 cover;
    if (!cover.Resize(width, m) || cover.Width() != width || cover.Height() != m)
        return false;
    cover.Fill(0);
    TScratch<uint32_t> coverage{static_cast<size_t>(width)};
    std::vector<double> xs(static_cast<size_t>(m) * kCrossingLimit);
    std::vector<uint8_t> dirs(kNonZero ? static_cast<size_t>(m) * kCrossingLimit : 0);
    std::vector<int> counts(static_cast<size_t>(m));
    if (!coverage.p)
        return false;

    // What the modifiers read, in the layout the span helpers take.
    TBlendContext8 mod;
    mod.falloff = f.falloff && f.falloff->table ? f.falloff : nullptr;
    const koru::CImage8* texture =
        f.texture && f.texture->Width() > 0 && f.texture->Height() > 0 ? f.texture : nullptr;
    mod.texture = texture;
    mod.textureMode = f.textureMode;
    mod.textureStrength = f.textureStrength;
    mod.textureOffsetX = f.textureOffsetX;
    mod.textureOffsetY = f.textureOffsetY;
    mod.curX = 0;
    const bool wideSubtract = Target::kWide && f.textureMode == 1;

    CEdgeBand band(edges);
    uint32_t* c = coverage.p;
    for (int r = firstRow; r <= lastRow; ++r) {
        if (IsBandRow(r, firstRow))
            band.Rebuild(r);
        for (int j = 0; j < m; ++j) {
            counts[j] = CollectCrossings(band.Active(), r + (j + 0.5) * step, &xs[size_t(j) * kCrossingLimit],
                                         kNonZero ? &dirs[size_t(j) * kCrossingLimit] : nullptr);
            if (counts[j] < 0)
                return false;
        }
        if (!f.fill)
            continue;

        int left = INT_MAX, right = INT_MIN;
        for (int j = 0; j < m; ++j) {
            const double* lx = &xs[size_t(j) * kCrossingLimit];
            const uint8_t* ld = kNonZero ? &dirs[size_t(j) * kCrossingLimit] : nullptr;
            ForEachSpan<kNonZero>(lx, ld, counts[j], width, [&](double x0, double x1) {
                int a, b;
                if (f.horizontalAntialias) {
                    // The pixels the run touches; inside the end pixels it is whole.
                    a = int(std::max(x0, 0.0));
                    b = x1 >= width ? width - 1 : int(x1);
                    if (b - a >= 2) {
                        cover.DrawHLineAA(x0, a + 1.0, j, 255, 255);
                        std::memset(cover.RowAddress(j) + a + 1, 255, size_t(b - a - 1));
                        cover.DrawHLineAA(double(b), x1, j, 255, 255);
                    } else {
                        cover.DrawHLineAA(x0, x1, j, 255, 255);
                    }
                } else {
                    AliasedRun(x0, x1, width, &a, &b);
                    cover.DrawHLine(a, b, j, 255, 255);
                    a = std::max(a, 0);
                    b = std::min(b, width - 1);
                }
                if (a <= b) {
                    left = std::min(left, a);
                    right = std::max(right, b);
                }
            });
        }
        if (left > right)
            continue;

        // Coverage of the painted columns: the mean of the sub-scanlines; the buffer is left empty.
        const int count = right - left + 1;
        uint32_t* out = c + left;
        for (int j = 0; j < m; ++j) {
            uint8_t* row = cover.RowAddress(j) + left;
            if (j == 0)
                CopyCoverage(out, row, count);
            else
                AddCoverage(out, row, count);
            std::memset(row, 0, size_t(count));
        }
        if (shift > 0)
            ShiftCoverage(out, shift, count);
        else if (m > 1)
            DivideCoverage(out, uint32_t(m), count);
        if (unsigned(r) >= unsigned(height))
            continue;

        mod.curY = r;
        if (mod.falloff)
            for (int x = left; x <= right; ++x)
                c[x] = ModulateByFalloff(&mod, x, c[x]);
        if (f.threshold)
            for (int x = left; x <= right; ++x)
                c[x] = c[x] < 128 ? 0u : 255u;
        if (opacity != 255)
            ScaleCoverage(out, uint32_t(opacity), count);
        if (texture) {
            if (wideSubtract) {
                const int ty = r + f.textureOffsetY;
                for (int x = left; x <= right; ++x)
                    c[x] = SubtractTextureWide(*texture, x + f.textureOffsetX, ty, f.textureStrength, c[x]);
            } else {
                for (int x = left; x <= right; ++x)
                    c[x] = ModulateByTexture(&mod, x, c[x]);
            }
        }
        if (f.mask) {
            const koru::CImageTile8& mask = *f.mask;
            const int64_t my = int64_t(r) + f.maskOffsetY;
            for (int x = left; x <= right; ++x) {
                const int64_t mx = int64_t(x) + f.maskOffsetX;
                uint8_t v = 0;
                if (uint64_t(mx) < uint64_t(mask.Width()) && uint64_t(my) < uint64_t(mask.Height()))
                    mask.GetPixel(&v, int(mx), int(my));
                if (v != 255)
                    c[x] = R8(uint32_t(v) * c[x]);
            }
        }

        if (f.alternateWrite)
            Target::WriteAlternate(target, r, left, right, c, colour);
        else if (f.maximumWrite)
            Target::WriteMaximum(target, r, left, right, c, colour);
        else
            Target::WriteNormal(target, r, left, right, c, colour);
    }
    return true;
}

// ---- The members, for every target with a TPolyTarget ----

namespace poly_detail {

// Opacity on the target's scale.
template <class TTarget>
inline int ClampOpacity(int opacity)
{
    return std::clamp(opacity, 0, TPolyTarget<TTarget>::kWide ? 65535 : 255);
}

}  // namespace poly_detail

template <class TTarget>
bool CPolyFill::ScanEvenOdd(TTarget& target, const TPolyEdgeList& edges,
                            typename TPolyTargetColour<TTarget>::Type colour, int opacity, int firstRow,
                            int lastRow) const
{
    return PolyScanPlain<TTarget, false>(*this, target, edges, colour, poly_detail::ClampOpacity<TTarget>(opacity),
                                         firstRow, lastRow);
}

template <class TTarget>
bool CPolyFill::ScanNonZero(TTarget& target, const TPolyEdgeList& edges,
                            typename TPolyTargetColour<TTarget>::Type colour, int opacity, int firstRow,
                            int lastRow) const
{
    return PolyScanPlain<TTarget, true>(*this, target, edges, colour, poly_detail::ClampOpacity<TTarget>(opacity),
                                        firstRow, lastRow);
}

template <class TTarget>
bool CPolyFill::ScanEvenOddCoverage(TTarget& target, const TPolyEdgeList& edges,
                                    typename TPolyTargetColour<TTarget>::Type colour, int opacity, int firstRow,
                                    int lastRow) const
{
    return PolyScanCoverage<TTarget, false>(*this, target, edges, colour,
                                            poly_detail::ClampOpacity<TTarget>(opacity), firstRow, lastRow);
}

template <class TTarget>
bool CPolyFill::ScanNonZeroCoverage(TTarget& target, const TPolyEdgeList& edges,
                                    typename TPolyTargetColour<TTarget>::Type colour, int opacity, int firstRow,
                                    int lastRow) const
{
    return PolyScanCoverage<TTarget, true>(*this, target, edges, colour,
                                           poly_detail::ClampOpacity<TTarget>(opacity), firstRow, lastRow);
}
