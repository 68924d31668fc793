/*
 * Draws hard or soft disc dabs that copy, smudge or displace pixels of a tiled image. Each dab
 * clips its bounds, builds the disc geometry in integer sub-units, and asks it for every pixel's
 * strength and edge coverage before applying the mask. The offset copy works pixel by pixel on the
 * target, while smudge and displacement share a loop that edits a row buffer and writes it back.
 * The geometry must be asked whether a soft dab draws nothing before its pixels are queried. A
 * false result means the disc missed the target; true does not promise that a pixel changed.
 */
#include "brush/pixel_disc_dabs.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "brush/noise_table.h"
#include "brush/tip_profile.h"
#include "core/blend/channel_math.h"
#include "core/image/point.h"

using namespace koru;

namespace {

template <class TImage>
using TPixelDiscDabsTiled = CImageTile<TImage, 128>;

inline uint32_t PixelDiscDabsMul8(uint32_t a, uint32_t b) { return R8(a * b); }

// The per-dab geometry of a pixel disc in sub-units of 1/S pixel.
template <int S>
struct TPixelDisc {
    double r = 0.0;
    int64_t xs = 0, ys = 0;  // trunc(S x), trunc(S y)
    int64_t rsq = 0;         // trunc(S r)^2
    // The value -1 turns the shortcut off, as happens for the 1/32 geometry.
    int64_t innerSq = -1;    // 1/8 only: trunc(8 (r - 2))^2 for r > 2, else 0
    TDiscGrid grid;
    int64_t xn = 0, yn = 0, rnSq = 0;
    // Such small discs can cover part of a pixel without containing one of its corners, so the
    // corner test is skipped for them.
    bool small = false;      // r <= 3
    // The soft-tip table, when the painter asks for one.
    TTipProfile profile;
    // Stays null unless a profile was asked for and its build succeeded.
    const uint64_t* table = nullptr;
    int64_t tableSize = 0;
    int64_t r4 = 0;

    TPixelDisc(const TDisc& d, const TDabSwitches& sw, uint32_t opacity, bool innerShortcut)
        : r(d.radius), grid(sw.gridSize, sw.stepX, sw.stepY)
    {
        xs = int64_t(S * d.x);
        ys = int64_t(S * d.y);
        const int64_t rs = int64_t(S * d.radius);
        rsq = rs * rs;
        if (innerShortcut) {
            // The factor 8 is fixed, so the shortcut fits S = 8 alone. Radius 10 gives ri = 64 and
            // innerSq = 4096.
            const int64_t ri = d.radius > 2.0 ? int64_t((d.radius - 2.0) * 8.0) : 0;
            innerSq = ri * ri;
        }
        const int n = grid.n;
        // A second set of coordinates, in units of the sub-sampling grid, serves the edge coverage
        // in Pixel.
        xn = int64_t(n * d.x);
        yn = int64_t(n * d.y);
        const int64_t rn = int64_t(n * d.radius);
        rnSq = rn * rn;
        small = d.radius <= 3.0;
        if (sw.useProfile && profile.Build(d.radius, opacity, sw.profileKind, sw.profilePower)) {
            table = profile.table;
            tableSize = profile.tableSize;
            r4 = int64_t(4.0 * d.radius);
        }
    }

    // A soft dab whose radius is below 16 sub-units draws nothing.
    bool SoftDrawsNothing(const TDabSwitches& sw) const { return sw.useProfile && (rsq < 256 || !table); }

    // The pixel's strength (0 skips it) and whether it is an edge pixel; c its coverage 0..255.
    // The soft point lies (softOfs, softOfs) sub-units from the pixel's corner.
    bool Pixel(const TDabSwitches& sw, int px, int py, uint32_t opacity, int softOfs, uint32_t& strength,
               int& coverage) const
    {
        const int64_t X0 = int64_t(S) * px - xs, Y0 = int64_t(S) * py - ys;
        bool edge;
        if (sw.useProfile) {
            // Soft dabs are measured at one point per pixel, in squared distance, so no root is
            // needed.
            const int64_t dx = X0 + softOfs, dy = Y0 + softOfs, d2 = dx * dx + dy * dy;
            if (d2 >= rsq)
                return false;
            // The table is indexed by squared distance. With S = 8 and radius 10, rsq is 6400 and
            // r4 is 40; a point 40 sub-units away has d2 = 1600, giving 40 * 6 / 25 = 9. The
            // divisor is nonzero only because SoftDrawsNothing has ruled out rsq below 256.
            const int64_t idx = r4 * (d2 >> 8) / (rsq >> 8);
            if (idx < 0 || idx >= tableSize || table[idx] == 0)
                return false;
            strength = uint32_t(table[idx]);
            // Larger soft dabs take their fade from the table and need no edge coverage.
            edge = small;
        } else {
            strength = opacity;
            if (small) {
                // A corner closer than r - 2 to the centre puts the whole pixel inside, as its
                // diagonal is about 1.41 pixels.
                edge = true;
            } else if (innerSq >= 0 && X0 * X0 + Y0 * Y0 < innerSq) {
                edge = false;
            } else {
                const int corners = DiscCornersInside(X0, Y0, S, rsq);
                if (corners == 0)
                    return false;
                // A disc is convex, so four corners inside mean full coverage; one to three need
                // sub-sampling.
                edge = corners < 4;
            }
        }
        coverage = 255;
        if (edge) {
            const int n = grid.n;
            int c = DiscSubCoverage(grid, int64_t(n) * px - xn, int64_t(n) * py - yn, rnSq);
            // Without antialiasing the edge is cut at half coverage: 127 drops the pixel, 128
            // keeps it whole.
            if (!sw.antialias)
                c = c < 128 ? 0 : 255;
            if (c == 0)
                return false;
            coverage = c;
        }
        return true;
    }
};

// The mask value at a pixel; 0 outside the mask.
inline uint32_t MaskAt(const TDabMaskTexture* mask, int x, int y)
{
    if (!mask || !mask->mask)
        return 255;
    uint8_t m = 0;
    mask->mask->GetPixel(&m, x + mask->dx, y + mask->dy);
    return m;
}

// Lets the row loop skip a row before reading it; no mask counts as inside.
inline bool MaskRowInside(const TDabMaskTexture* mask, int y)
{
    if (!mask || !mask->mask)
        return true;
    const int my = y + mask->dy;
    return my >= 0 && my < mask->mask->Height();
}

inline bool MaskPixelInside(const TDabMaskTexture* mask, int x)
{
    if (!mask || !mask->mask)
        return true;
    const int mx = x + mask->dx;
    return mx >= 0 && mx < mask->mask->Width();
}

// The 16-bit strength of a smudge or displacement pixel after mask and coverage; 0 skips it.
inline uint32_t MaskedStrength16(const TDabSwitches& sw, const TDabMaskTexture* mask, int px, int py,
                                 uint32_t strength, int coverage)
{
    if (mask && mask->mask) {
        if (!MaskPixelInside(mask, px))
            return 0;
        const uint32_t m = MaskAt(mask, px, py);
        if (m == 0)
            return 0;
        // Scales by the 8-bit mask without a division: strength 65535 becomes 32768 under mask 128
        // and 65280 under mask 255.
        strength = (m * (strength + 1)) >> 8;
    }
    // Coverage scales linearly, so strength 32768 at coverage 128 becomes 16448. Pixel reports
    // less than 255 only when antialiasing is on.
    if (coverage < 255)
        strength = sw.antialias ? strength * uint32_t(coverage) / 255u : strength;
    return strength;
}

// The covered pixels of rect row by row for the smudge and displacement dabs: each row the mask reaches
// is read into row, rowFn(py) gives the row's pixel function, which gets (px, strength) for every pixel
// of nonzero masked 16-bit strength, and the row is written back.
template <class TImage, class TPainter, class TGeom, class TRowFn>
void ForMaskedDiscRows(const TPainter& p, const TGeom& g, TPixelDiscDabsTiled<TImage>& target, const TRect& rect,
                       const TDabMaskTexture* mask, typename TPixelDiscDabsTiled<TImage>::Value* row, TRowFn rowFn)
{
    for (int py = rect.y; py < rect.y + rect.h; ++py) {
        if (!MaskRowInside(mask, py))
            continue;
        if (!target.GetRow(row, rect.x, py, rect.w))
            continue;
        // Called once per row, so values that depend on py alone are worked out outside the pixel
        // loop.
        auto pixelFn = rowFn(py);
        for (int px = rect.x; px < rect.x + rect.w; ++px) {
            uint32_t s;
            int c;
            // Four sub-units are half a pixel at S = 8, which puts the soft point at the pixel's
            // centre.
            if (!g.Pixel(p, px, py, p.opacity, 4, s, c))
                continue;
            const uint32_t v = MaskedStrength16(p, mask, px, py, s, c);
            if (v != 0)
                pixelFn(px, v);
        }
        target.SetRow(row, rect.x, py, rect.w);
    }
}

// The remainder operator keeps the sign of v, so -3 with n = 10 gives -3 and is lifted to 7. n
// must be positive.
inline int Wrap(int v, int n)
{
    const int m = v % n;
    return m < 0 ? m + n : m;
}

template <class TImage>
bool DrawOffsetCopy(const TDiscPainter8& p, TPixelDiscDabsTiled<TImage>& target, const TDisc& disc, const TDabMaskTexture* mask,
                    int dx, int dy)
{
    TRect rect;
    if (!ClipDiscBounds(disc, target.Width(), target.Height(), &rect))
        return false;
    const TPixelDisc<32> g(disc, p, p.opacity, false);
    // Has to precede the Pixel calls, which divide by rsq >> 8 and read the table.
    if (g.SoftDrawsNothing(p))
        return true;
    const int w = target.Width(), h = target.Height();
    // Offsets taken modulo the size first, so the sums below cannot overflow.
    const int ox = Wrap(dx, w), oy = Wrap(dy, h);
    for (int py = rect.y; py < rect.y + rect.h; ++py) {
        const int sy = (py + oy) % h;
        for (int px = rect.x; px < rect.x + rect.w; ++px) {
            uint32_t f;
            int c;
            if (!g.Pixel(p, px, py, p.opacity, 4, f, c))
                continue;
            // Dithering turns strength into density: a pixel either fails its noise threshold or
            // goes on at full strength.
            if (p.noiseDither) {
                if (f < NoiseThreshold(px, py))
                    continue;
                f = 255;
            }
            const uint32_t m = MaskAt(mask, px, py);
            const uint32_t alpha = c < 255 ? PixelDiscDabsMul8(PixelDiscDabsMul8(f, uint32_t(c)), m) : PixelDiscDabsMul8(f, m);
            if (alpha == 0)
                continue;
            typename TPixelDiscDabsTiled<TImage>::Value v = 0;
            // Reads come from the image being written, so where the shifted area overlaps the disc
            // the result depends on the row-by-row, left-to-right order. At width 100, dx = -30
            // gives ox = 70, and px = 50 reads column 20.
            target.GetPixel(&v, (px + ox) % w, sy);
            // One-bit pixels cannot hold a partial blend: without lerp, a nonzero alpha of any
            // size writes the copied value outright.
            if constexpr (std::is_same_v<TImage, CImage1>) {
                if (p.lerp)
                    target.SetPixelIfOpaque(px, py, v, int(alpha));
                else
                    target.SetPixel(px, py, v);
            } else {
                if (p.lerp)
                    target.LerpPixel(px, py, v, int(alpha));
                else
                    target.BlendPixel(px, py, v, int(alpha));
            }
        }
    }
    return true;
}

}  // namespace

bool DrawOffsetCopyDab1(const TDiscPainter8& painter, TPixelDiscDabsTiled<CImage1>& target, const TDisc& disc,
                        const TDabMaskTexture* mask, int dx, int dy)
{
    return DrawOffsetCopy<CImage1>(painter, target, disc, mask, dx, dy);
}

bool DrawOffsetCopyDab8(const TDiscPainter8& painter, TPixelDiscDabsTiled<CImage8>& target, const TDisc& disc,
                        const TDabMaskTexture* mask, int dx, int dy)
{
    return DrawOffsetCopy<CImage8>(painter, target, disc, mask, dx, dy);
}

bool DrawSmudgeDab16(const TDiscPainter16& p, TPixelDiscDabsTiled<CImage16>& target, const TDisc& disc,
                     const TDabMaskTexture* mask, const TPixelDiscDabsTiled<CImage16>& source, int anchorX, int anchorY)
{
    TRect rect;
    if (!ClipDiscBounds(disc, target.Width(), target.Height(), &rect))
        return false;
    const TPixelDisc<8> g(disc, p, p.opacity, true);
    // An empty source must leave here, because the clamps below need an upper limit of at least 0.
    if (g.SoftDrawsNothing(p) || source.Width() <= 0 || source.Height() <= 0)
        return true;
    uint16_t* row = target.RowBuffer(0);
    if (!row)
        return true;
    const int ix = int(disc.x), iy = int(disc.y);
    const int64_t sw = source.Width(), sh = source.Height();
    ForMaskedDiscRows<CImage16>(p, g, target, rect, mask, row, [&](int py) {
        // The dab's centre pixel maps to the anchor, and positions beyond the source repeat its
        // border. With anchorY 40 and iy 50, row 53 reads 43. The 64-bit sum cannot overflow.
        const int sy = int(std::clamp<int64_t>(int64_t(anchorY) + py - iy, 0, sh - 1));
        return [&, sy](int px, uint32_t P) {
            uint16_t u = 0;
            source.GetPixel(&u, int(std::clamp<int64_t>(int64_t(anchorX) + px - ix, 0, sw - 1)), sy);
            // P is the source's weight out of 65535 and must not exceed it, or the unsigned
            // subtraction wraps.
            const uint64_t t = uint64_t(65535 - P) * row[px] + uint64_t(u) * P;
            // Divides by 65535 using shifts; the correction term lets two full values of 65535
            // come back as 65535 instead of 65534.
            row[px] = uint16_t((t + t / 65536 + 1) >> 16);
        };
    });
    return true;
}

bool DrawDisplacementDab64(const TDiscPainter64& p, TPixelDiscDabsTiled<CImage64>& target, const TDisc& disc,
                           const TDabMaskTexture* mask)
{
    TRect rect;
    if (!ClipDiscBounds(disc, target.Width(), target.Height(), &rect))
        return false;
    TPointD dir(p.directionX, p.directionY);
    Normalize2D(dir);
    const TPixelDisc<8> g(disc, p, p.opacity, true);
    // The source is dereferenced for each pixel below, so a null one ends the dab here.
    if (g.SoftDrawsNothing(p) || !p.displacementSource)
        return true;
    uint64_t* row = target.RowBuffer(0);
    if (!row)
        return true;
    // Floor rather than a cast, so a centre at -0.5 belongs to pixel -1 and not to pixel 0.
    const int cx = int(std::floor(disc.x)), cy = int(std::floor(disc.y)), radius = int(disc.radius);
    ForMaskedDiscRows<CImage64>(p, g, target, rect, mask, row, [&](int py) {
        return [&, py](int px, uint32_t v) {
            // v already includes mask and coverage, so the displacement weakens towards masked or
            // partly covered pixels.
            DisplaceDabPixel(*p.displacementSource, row + px, p.displacementKind, px, py, cx, cy, radius, v,
                             p.displacementStrength, dir.x, dir.y);
        };
    });
    return true;
}
