/*
 * Paints single rows of a disc dab into tiled images of 1, 8, 16 or 32 bits per pixel. An Init
 * function first fills a context with the disc's fixed-point geometry, the opacity, the colour
 * and, if asked for, a profile table; the DrawDiscRow functions then pass it to the shared
 * template DrawRow. DrawRow narrows the row to the columns the disc can reach, cuts it at tile and
 * mask-tile edges, and paints each piece pixel by pixel or, inside the disc, as one run. The
 * context holds pointers to the parameters and the rectangle, so both must outlive the drawing.
 */
#include "brush/disc_rows.h"

#include <algorithm>
#include <cmath>

#include "brush/noise_table.h"
#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"

using namespace koru;

namespace {

using TMask = CImageTile<CImage8, 128>;

constexpr uint32_t DiscRowsMul8(uint32_t x, uint32_t y) { return R8(x * y); }
constexpr uint64_t DiscRowsMul16(uint64_t x, uint64_t y) { return R16(x * y); }

// The target formats of the row kernels.
enum class ERow { k1, k8, k16, k32 };

// Rounds down for negative values too: -9 gives -2, where plain division gives -1. Callers get the
// ceiling as -FloorDiv8(-a), so 9 gives 2.
inline int64_t FloorDiv8(int64_t a) { return a >= 0 ? a / 8 : -((-a + 7) / 8); }

// The largest m with m^2 < limit (limit > 0).
inline int64_t RootBelow(int64_t limit)
{
    // The floating-point root is only a first guess, and the loops step it to the exact answer.
    // The bound is strict: limit 26 gives 5, limit 25 gives 4.
    int64_t m = int64_t(std::sqrt(double(limit - 1)));
    while (m > 0 && m * m >= limit)
        --m;
    while ((m + 1) * (m + 1) < limit)
        ++m;
    return m;
}

// Columns [*a, *b) of the row whose top-left corner lies inside r - 2 (all of them take the full value).
inline void InteriorColumns(const TDiscFixed& f, int64_t top8, int x0, int x1, int* a, int* b)
{
    *a = *b = x0;
    // Testing one corner is enough: the other corners of a pixel are at most about 1.42 pixels
    // from it, less than the 2 pixels taken off the radius.
    const int64_t limit = f.inner8sq - top8 * top8;
    if (limit <= 0)
        return;
    const int64_t m = RootBelow(limit);  // |8 px - x8| <= m
    // Ceiling for the first column, floor plus one for the end. With x8 = 84 and m = 20 the corner
    // 8 px must lie in 64 to 104, which gives columns 8 to 13.
    const int64_t lo = -FloorDiv8(-(f.x8 - m)), hi = FloorDiv8(f.x8 + m) + 1;
    *a = int(std::clamp<int64_t>(lo, x0, x1));
    *b = int(std::clamp<int64_t>(hi, *a, x1));
}

// Columns [*a, *b) of the row that can have a corner inside the disc (1/8-pixel corner test), or
// with the profile a pixel centre inside it; every other column of the row is skipped by the kernels.
inline void ReachedColumns(const TDiscFixed& f, int64_t top8, int64_t cy, bool profile, int x0, int x1, int* a,
                           int* b)
{
    *a = *b = x0;
    int64_t limit;
    if (profile) {
        limit = f.r8sq - cy * cy;
    } else {
        // The row is reached if either its top or its bottom edge is, so the edge nearer the
        // centre decides.
        const int64_t t = std::min(top8 * top8, (top8 + 8) * (top8 + 8));
        limit = f.r8sq - t;
    }
    if (limit <= 0)
        return;
    const int64_t m = RootBelow(limit);
    // profile: |x8 - 8 px - 4| <= m; corners: |8 px - x8| <= m or |8 px + 8 - x8| <= m.
    const int64_t lo = profile ? -FloorDiv8(-(f.x8 - 4 - m)) : -FloorDiv8(-(f.x8 - m - 8));
    // With x8 = 84 and m = 20 the corner test gives columns 7 to 13, the extra one on the left
    // being reached by its right corner; the profile's centre test gives 8 to 12.
    const int64_t hi = (profile ? FloorDiv8(f.x8 - 4 + m) : FloorDiv8(f.x8 + m)) + 1;
    *a = int(std::clamp<int64_t>(lo, x0, x1));
    *b = int(std::clamp<int64_t>(hi, *a, x1));
}

// floor(a / d) for 0 <= a and 0 < d through the reciprocal, corrected to the exact quotient.
inline int64_t DivExact(int64_t a, int64_t d, double inv)
{
    // The product with the rounded reciprocal can miss the true quotient, for example just under 3
    // for 21 / 7; the loops then move q to the exact value.
    int64_t q = int64_t(double(a) * inv);
    while (q > 0 && q * d > a)
        --q;
    while ((q + 1) * d <= a)
        ++q;
    return q;
}

// A run of n pixels of an 8- or 16-bit row painted with one value v; plain loops the compiler vectorises
// (the same integer steps as the per-pixel compose, so the same results).
template <uint32_t kMax, class T>
__attribute__((noinline, optimize("tree-vectorize"))) void ComposeRun(T* p, int n, uint32_t v, uint32_t colour, bool maxMode, bool unionMode)
{
    if (maxMode) {
        // Max mode stores v itself and does not use the colour, so the caller must have worked the
        // colour into v.
        for (int i = 0; i < n; ++i)
            p[i] = p[i] < v ? T(v) : p[i];
    } else if (v == kMax) {
        std::fill(p, p + n, T(colour));
    } else if (unionMode) {
        // Union adds a = colour x v / kMax to the pixel and takes off their product. In 8 bits,
        // colour 255 and v = 128 give a = 128, and over an old value of 128 the result is 191.
        const uint64_t a = (uint64_t(colour) * v + 1 + ((uint64_t(colour) * v + 1) >> (kMax == 255 ? 8 : 16))) >>
                           (kMax == 255 ? 8 : 16);
        for (int i = 0; i < n; ++i) {
            const uint64_t s = uint64_t(colour) * v + uint64_t(kMax) * p[i] + 1 - a * p[i];
            p[i] = T(kMax == 255 ? (s + (s >> 8)) >> 8 : (s + (s >> 16)) >> 16);
        }
    } else if constexpr (kMax == 255) {
        // (255 - v) o + colour v + 1 and t + (t >> 8) stay below 2^16: 16-bit lanes.
        const uint16_t add = uint16_t(colour * v + 1), keep = uint16_t(255 - v);
        // Colour 200 at v = 128 over 100: add = 25601, keep = 127, t = 38301, and (38301 + 149) >>
        // 8 = 150.
        for (int i = 0; i < n; ++i) {
            const uint16_t t = uint16_t(keep * p[i] + add);
            p[i] = T(uint16_t(t + (t >> 8)) >> 8);
        }
    } else {
        // (kMax - v) o + colour v + 1 stays below 2^32 for 16-bit values.
        const uint32_t add = colour * v + 1, keep = kMax - v;
        // The folding step fits as well: the largest t is 65535 x 65535 + 1, and adding t >> 16
        // gives 4294901760, still below 2^32.
        for (int i = 0; i < n; ++i) {
            const uint32_t t = keep * p[i] + add;
            p[i] = T(kMax == 255 ? (t + (t >> 8)) >> 8 : (t + (t >> 16)) >> 16);
        }
    }
}

// Shared set-up for all formats. The result is false only when a profile is asked for and its
// table cannot be built.
template <class TContext, class TParams>
bool InitContext(TContext& c, const TParams& p, const TRect& rect, double x, double y, double r, uint32_t colour,
                 uint32_t profilePeak)
{
    c.x = x;
    c.y = y;
    c.r = r;
    c.grid = TDiscGrid(p.gridSize, p.stepX, p.stepY);
    c.fixed = TDiscFixed(TDisc{x, y, r}, c.grid.n);
    // These are only cleared here. DrawRow reads left8 and top8 as the offsets, in 1/8 pixels, of
    // the rectangle's left edge and the row's top edge from the disc centre, and maskX and maskY
    // as the mask position of the row's first column, so they must be set before a row is drawn.
    c.left8 = c.top8 = 0;
    c.maskX = c.maskY = 0;
    c.maxMode = p.maxMode;
    c.colour = colour;
    c.opacity = p.opacity;
    // Used as the starting value of 8-bit max mode: colour 128 at opacity 128 gives 16384 / 255 =
    // 64.
    c.colourOpacity = uint32_t(uint64_t(colour & 0xFFu) * p.opacity / 255u);
    // The radius in quarter pixels, which scales the profile index: DrawRow maps squared distances
    // from 0 to r8sq onto 0 to r4.
    c.r4 = int64_t(4.0 * r);
    c.params = &p;
    c.rect = &rect;
    c.allocTiles = true;
    c.profile.Reset();
    if (p.useProfile)
        return c.profile.Build(r, profilePeak, p.profileKind, p.profilePower);
    return true;
}

// The 32-bit compose of value v (0..255) with colour C into pixel P.
inline void ComposeRow32(uint32_t* pixel, uint32_t colour, uint32_t v, bool over)
{
    // Without `over` the blend keeps the pixel's own alpha, so the cases below do not apply.
    if (!over) {
        BlendPixelAlphaLocked32(pixel, &colour, uint8_t(v));
        return;
    }
    const uint32_t p = *pixel, pa = p >> 24, ca = colour >> 24;
    // An empty pixel has nothing to mix with, so it takes the colour directly, with its alpha
    // scaled by v.
    if (pa == 0) {
        *pixel = v < 255 ? (colour & 0x00FFFFFFu) | (DiscRowsMul8(ca, v) << 24) : colour;
    } else if (ca == 255 && v == 255) {
        *pixel = colour;
    } else if (pa == 255) {
        // Over an opaque pixel the alpha stays 255, and each channel is a plain mix weighted by
        // the colour's alpha times v.
        const uint32_t l = DiscRowsMul8(ca, v);
        uint32_t out = 0xFF000000u;
        for (int s = 0; s < 24; s += 8)
            out |= R8(((colour >> s) & 0xFFu) * l + ((p >> s) & 0xFFu) * (255u - l)) << s;
        *pixel = out;
    } else {
        BlendPixelOverPartial32(pixel, colour, v);
    }
}

// Draws row y for one format K. The range tests come first, then each piece is split into left
// edge, interior and right edge; the order of mask, coverage, noise and texture within a pixel
// affects the result.
template <ERow K, class TImage>
void DrawRow(CImageTile<TImage, 128>& target, const TMask* mask, const CImage8* texture, const TDiscRowContext& c,
             int y)
{
    const TDabSwitches& sw = *c.params;
    const TRect& rc = *c.rect;
    const int x0 = rc.x, x1 = rc.x + rc.w;
    // The unsigned comparison also rejects a negative y.
    if (unsigned(y) >= unsigned(target.Height()) || x1 <= x0)
        return;
    const TDiscFixed& f = c.fixed;
    const TDiscGrid& g = c.grid;
    constexpr uint32_t kMax = K == ERow::k16 ? 65535u : 255u;
    const bool useProfile = sw.useProfile && c.profile.table;
    const bool antialias = sw.antialias, noise = sw.noiseDither, unionMode = sw.unionMode;
    const bool over = sw.composeOver, maxMode = c.maxMode && (K == ERow::k8 || K == ERow::k16);
    const uint32_t colour = c.colour;
    // 8-bit max mode writes v rather than the colour, so the colour is already part of the
    // starting value.
    const uint32_t start = (K == ERow::k8 && maxMode) ? c.colourOpacity : c.opacity;
    const bool useTexture = texture && texture->Width() > 0 && (K == ERow::k8 || K == ERow::k16);
    const uint8_t colourBit = uint8_t(colour & 1u);

    // Profile index: d2 x r4 / r8sq for small discs, else on d2 / 256 (64-bit products, index clamped).
    const uint64_t* table = c.profile.table;
    const int64_t tableLast = std::max<int64_t>(c.profile.tableSize - 1, 0);
    // Large discs drop 8 bits from both sides of the division. With r8sq = 640000 and r4 = 400, a
    // pixel at half the radius has d2 = 160000 and gets index 625 x 400 / 2500 = 100, a quarter of
    // the range, since the index follows the squared distance.
    const int64_t profileDiv = f.small ? f.r8sq : (f.r8sq >> 8);
    const int profileShift = f.small ? 0 : 8;

    // Distance from the row's pixel centres to the disc centre in 1/8 pixels; the 4 is half a
    // pixel. With y8 = 84, row 10 gives 0.
    const int64_t cy = f.y8 - 8 * int64_t(y) - 4, cy2 = cy * cy;
    const int64_t top8 = c.top8;
    const int64_t sy0 = int64_t(g.n) * y - f.yn;
    const int row = y >> 7, ty = y & 127;
    int interiorA = x0, interiorB = x0;
    int rowA = x0, rowB = x1;
    // Small discs without a profile keep the full width, as each of their pixels gets the
    // sub-pixel coverage test anyway.
    if (!f.small || useProfile)
        ReachedColumns(f, top8, cy, useProfile, x0, x1, &rowA, &rowB);
    // Only large discs without a profile have an interior of constant value: a profile varies by
    // pixel, and small discs need coverage everywhere.
    if (!useProfile && !f.small)
        InteriorColumns(f, top8, x0, x1, &interiorA, &interiorB);
    const double profileInv = profileDiv ? 1.0 / double(profileDiv) : 0.0;

    for (int i = rowA; i < rowB;) {
        const int col = i >> 7;
        int end = std::min(rowB, (col + 1) << 7);
        const uint8_t* mp = nullptr;
        uint8_t mu = 255;
        if (mask) {
            const int mx = c.maskX + (i - x0);  // the mask tile is fetched again at each 128th mask column
            // Ends the piece at the mask tile's edge as well, because mp can be stepped only
            // within one mask tile: from mask column 120 the piece has at most 8 pixels.
            end = std::min(end, i + (128 - (mx & 127)));
            mp = mask->PeekPixel(mx, c.maskY, &mu);
            // Tested before the target tile is fetched, so a piece under an empty mask creates no
            // tile.
            if (!mp && mu == 0) {
                i = end;
                continue;
            }
        }
        TImage* tile = c.allocTiles ? target.TileAllocChecked(col, row) : target.GetTile(col, row);
        if (!tile)
            return;
        [[maybe_unused]] uint8_t* bits = nullptr;
        [[maybe_unused]] typename CImageTile<TImage, 128>::Value* pix = nullptr;
        // A 1-bit row takes 16 bytes for 128 pixels, with the leftmost pixel in the lowest bit.
        if constexpr (K == ERow::k1)
            bits = tile->Pixels() + size_t(ty) * 16;
        else
            pix = tile->Data() + size_t(ty) * 128;

        // One pixel of the general path; interior says that its corners are known to be inside.
        const auto pixel = [&](int px, uint8_t m, bool interior) __attribute__((always_inline)) {
            const int tx = px & 127;
            [[maybe_unused]] uint32_t old = 0;
            if constexpr (K == ERow::k1)
                old = (bits[tx >> 3] >> (tx & 7)) & 1u;
            else if constexpr (K != ERow::k32)
                old = pix[tx];
            // In 8-bit max mode a pixel already at the starting value or above is left alone
            // before any geometry is worked out.
            if (K == ERow::k8 && maxMode && old >= start)
                return;

            // Geometry: the value and the corners inside (4: no edge coverage needed).
            uint32_t v;
            int k;
            if (useProfile) {
                const int64_t cx = f.x8 - 8 * int64_t(px) - 4;
                const int64_t d2 = cx * cx + cy2;
                if (d2 >= f.r8sq)
                    return;
                int64_t index = profileDiv ? DivExact((d2 >> profileShift) * c.r4, profileDiv, profileInv) : 0;
                if (index < 0)
                    return;
                index = std::min(index, tableLast);
                v = uint32_t(table[index]);
                if (v == 0)
                    return;
                // 4 skips the coverage step. Small discs still take it on top of the profile,
                // except in 1-bit images.
                k = (f.small && K != ERow::k1) ? 1 : 4;
            } else if (f.small) {
                k = 1;
                v = start;
            } else {
                // Interior pixels skip the corner test. With no corner inside, the pixel is left
                // alone; with one to three, the coverage below scales or thresholds it.
                k = interior ? 4 : DiscCorners8(f, c.left8 + 8 * int64_t(px - x0), top8);
                if (k == 0)
                    return;
                v = start;
            }

            // A 1-bit pixel cannot be partly painted, so the mask becomes a threshold at 128
            // instead of a factor.
            if constexpr (K == ERow::k1) {
                if (m < 128)
                    return;
            } else {
                if (m == 0)
                    return;
                if (m < 255)
                    v = DiscRowsMul8(v, m);
            }

            if (k != 4) {
                const uint32_t cov = uint32_t(DiscSubCoverage(g, int64_t(g.n) * px - f.xn, sy0, f.rnSq));
                if constexpr (K == ERow::k1) {
                    if (cov < 128)
                        return;
                } else {
                    // Without antialiasing a pixel is painted at its full value or not at all,
                    // from a coverage of 128.
                    if (!antialias) {
                        if (cov < 128)
                            return;
                    } else if (cov < 255) {
                        v = DiscRowsMul8(v, cov);  // full coverage keeps v: mul8 of a 16-bit value by 255 loses one
                    }
                }
            }

            // Dithering turns the value into a yes or no: a 16-bit v of 32768 is compared as 128,
            // and a pixel whose threshold is at most 128 is painted at full value. It follows mask
            // and coverage so that they affect how many pixels pass.
            if (noise) {
                const uint32_t t = NoiseThreshold(px, y);
                if constexpr (K == ERow::k16) {
                    if (t > (v >> 8))
                        return;
                    v = 65535;
                } else if constexpr (K == ERow::k1) {
                    if (t > v)
                        return;
                } else {
                    if (t > v)
                        return;
                    v = 255;
                }
            }

            // Applied after the dither, so the texture still scales a pixel that the dither set to
            // full value.
            if (useTexture) {
                uint8_t t;
                texture->GetPixelWrap(&t, px, y);
                if (t < 255)
                    v = DiscRowsMul8(v, t);
            }

            if constexpr (K == ERow::k1) {
                uint8_t& b = bits[tx >> 3];
                b = uint8_t((b & ~(1u << (tx & 7))) | (uint32_t(colourBit) << (tx & 7)));
            } else if constexpr (K == ERow::k32) {
                ComposeRow32(&pix[tx], colour, v, over);
            } else {
                using P = typename CImageTile<TImage, 128>::Value;
                if (maxMode) {
                    if (old < v)
                        pix[tx] = P(v);
                } else if (v == kMax) {
                    pix[tx] = P(colour);
                } else if (unionMode) {
                    const uint64_t a = K == ERow::k16 ? DiscRowsMul16(colour, v) : DiscRowsMul8(colour, v);
                    const uint64_t s = uint64_t(colour) * v + uint64_t(kMax) * old + 1 - a * old;
                    pix[tx] = P(K == ERow::k16 ? (s + (s >> 16)) >> 16 : (s + (s >> 8)) >> 8);
                } else {
                    // Weighted mix of old and colour, divided with rounding steps that must match
                    // ComposeRun, or interior and edge pixels would differ. In 16 bits, colour
                    // 65535 at v = 32768 over 0 gives 32768 again.
                    const uint64_t t = uint64_t(kMax - v) * old + uint64_t(colour) * v + 1;
                    pix[tx] = P(K == ERow::k16 ? (t + (t >> 16)) >> 16 : (t + (t >> 8)) >> 8);
                }
            }
        };
        // With no interior both stay at end, and the first loop paints the whole piece.
        int a = end, b = end;
        if (interiorA < interiorB) {
            a = std::clamp(interiorA, i, end);
            b = std::clamp(interiorB, a, end);
        }
        // The three loops run left to right and step mp once per pixel, which keeps the mask in
        // line with the columns.
        for (int px = i; px < a; ++px)
            pixel(px, mp ? *mp++ : mu, false);
        if (a < b) {
            // A single value serves the run only if nothing varies by pixel: mask values, noise or
            // texture send it through the pixel path.
            if (!mp && !noise && !useTexture && !(K == ERow::k1 && mu < 128)) {
                // Interior run over a uniform mask: one value for every pixel.
                uint32_t v = start;
                if (K != ERow::k1 && mu < 255)
                    v = DiscRowsMul8(v, mu);
                if constexpr (K == ERow::k1) {
                    for (int px = a; px < b; ++px) {
                        const int tx = px & 127;
                        uint8_t& byte = bits[tx >> 3];
                        byte = uint8_t((byte & ~(1u << (tx & 7))) | (uint32_t(colourBit) << (tx & 7)));
                    }
                } else if constexpr (K == ERow::k32) {
                    for (int px = a; px < b; ++px)
                        ComposeRow32(&pix[px & 127], colour, v, over);
                } else {
                    ComposeRun<kMax>(pix + (a & 127), b - a, v, colour, maxMode, unionMode);
                }
            } else {
                for (int px = a; px < b; ++px)
                    pixel(px, mp ? *mp++ : mu, true);
            }
        }
        // The right edge, where corners may lie outside the disc again, so the full test is back.
        for (int px = b; px < end; ++px)
            pixel(px, mp ? *mp++ : mu, false);
        i = end;
    }
}

}  // namespace

bool InitDiscRowContext8(TDiscRowContext& ctx, const TDabParams8& params, const TRect& rect, double x, double y,
                         double r)
{
    return InitContext(ctx, params, rect, x, y, r, params.colour, params.opacity);
}

bool InitDiscRowContext16(TDiscRowContext& ctx, const TDabParams16& params, const TRect& rect, double x, double y,
                          double r)
{
    return InitContext(ctx, params, rect, x, y, r, params.colour, params.opacity);
}

// The opacity is also the peak of the profile table, as in the other formats.
bool InitDiscRowContext32(TDiscRowContext& ctx, const TDabParams32& params, const TRect& rect, double x, double y,
                          double r)
{
    return InitContext(ctx, params, rect, x, y, r, params.colour, params.opacity);
}

void DrawDiscRow16(CImageTile<CImage16, 128>& target, const TMask* mask, const CImage8* texture,
                   const TDiscRowContext& ctx, int y)
{
    DrawRow<ERow::k16>(target, mask, texture, ctx, y);
}

void DrawDiscRow8(CImageTile<CImage8, 128>& target, const TMask* mask, const CImage8* texture,
                  const TDiscRowContext& ctx, int y)
{
    DrawRow<ERow::k8>(target, mask, texture, ctx, y);
}

// Max mode, union mode and texture have no effect in this format; ComposeRow32 does all the
// mixing.
void DrawDiscRow32(CImageTile<CImage32, 128>& target, const TMask* mask, const CImage8* texture,
                   const TDiscRowContext& ctx, int y)
{
    DrawRow<ERow::k32>(target, mask, texture, ctx, y);
}

// Writes the lowest bit of the colour. Without a profile, the opacity matters only to the noise
// test.
void DrawDiscRow1(CImageTile<CImage1, 128>& target, const TMask* mask, const CImage8* texture,
                  const TDiscRowContext& ctx, int y)
{
    DrawRow<ERow::k1>(target, mask, texture, ctx, y);
}
