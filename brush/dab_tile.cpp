/*
 * Rasterises one disc dab into one tile, pixel by pixel, for three pixel formats from shared
 * templates. DrawTile chooses between a plain fill, the large path and the small path. In both
 * disc paths a value v starts at the record's opacity, is reduced by the rim, mask, profile and
 * texture steps, and then weights the colour against the pixel. The two paths take these steps in
 * different orders. The 8- and 16-bit formats end in ComposePlain; the 64-bit one ends in
 * TCompose64, which can also pick up colour or move displacement pairs.
 */
#include "brush/dab_tile.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "brush/tip_profile.h"
#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "core/span/fill_span.h"
#include "core/span/fill_span32.h"

using namespace koru;

namespace {

constexpr uint64_t Mul8(uint64_t x, uint64_t y) { return R8(uint32_t(x * y)); }
constexpr uint64_t Mul16(uint64_t x, uint64_t y) { return R16(x * y); }

// What differs between the 8-, 16- and 64-bit tile dabs.
template <class TImage>
struct TDabFormat;

template <>
struct TDabFormat<CImage8> {
    using Params = TDabParams8;
    static constexpr uint64_t kMax = 255;
    static uint64_t Profile(uint64_t v, uint64_t t) { return Mul8(v, t); }
};
template <>
struct TDabFormat<CImage16> {
    using Params = TDabParams16;
    static constexpr uint64_t kMax = 65535;
    static uint64_t Profile(uint64_t v, uint64_t t) { return Mul16(v, t); }
};
template <>
struct TDabFormat<CImage64> {
    using Params = TDabParams64;
    // The range is that of one 16-bit channel, not of the packed pixel: v weights four channels of
    // 16 bits.
    static constexpr uint64_t kMax = 65535;
    static uint64_t Profile(uint64_t v, uint64_t t) { return Mul16(v, t); }
};

// Mask and texture steps shared by both paths; false skips the pixel.
template <class TImage>
inline bool MaskValue(const TDabTile& d, int i, int j, uint64_t& v)
{
    if (d.maskTile) {
        // Rows are read 128 bytes apart, so the mask tile has to be packed at exactly that width.
        const uint8_t m = d.maskTile->Data()[j * 128 + i];
        if (m == 0)
            return false;
        if (m < 255)  // as for a uniform mask tile: a full mask pixel keeps the 16-bit value whole
            v = Mul8(v, m);
    } else if (d.maskValue < 255) {
        v = Mul8(v, d.maskValue);
    }
    return true;
}

template <class TImage>
inline uint64_t TextureValue(const TDabTile& d, int i, int j, uint64_t v)
{
    if (!d.texture || d.texture->Width() <= 0)
        return v;
    uint8_t t;
    // The texture is addressed by canvas position plus offset, so its pattern runs on across tile
    // borders.
    d.texture->GetPixelWrap(&t, i + d.tileX + d.textureX, j + d.tileY + d.textureY);
    const uint64_t s = uint64_t(std::clamp(d.textureStrength, 0, 255));
    switch (d.textureMode) {
    case 0: {
        // Lerp from the plain value to the textured one, dividing by 255 with shifts. In 8 bits, v
        // 200, texel 128 and strength 128 give 127 x 200 + 128 x 100 = 38200, which becomes 149.
        const uint64_t u = (255 - s) * v + s * Mul8(v, t) + 1;
        return (u + (u >> 8)) >> 8;
    }
    case 1: {
        uint64_t k = 255u - t;
        if (s < 255)
            k = Mul8(s, k);
        // The texel has 8 bits; times 257 it spans the 16-bit range (255 x 257 = 65535), so the
        // same texel takes the same share from v in either depth.
        if (TDabFormat<TImage>::kMax > 255)
            k *= 257;
        // Compared before subtracting because the values are unsigned: a plain v - k would wrap to
        // a huge value where the texture outweighs the dab.
        return k >= v ? 0 : v - k;
    }
    case 2:
        // Unlike mode 0, the strength here scales the product itself, so a low strength weakens
        // the dab instead of the texture.
        v = Mul8(v, t);
        return s < 255 ? Mul8(s, v) : v;
    default:
        return v;
    }
}

// The 8- and 16-bit compose: max (the colour scaled by the value), replace at full value, or lerp.
template <class TImage>
inline void ComposePlain(typename TImage::Pixel* p, uint64_t colour, uint64_t v, bool maxMode)
{
    constexpr uint64_t kMax = TDabFormat<TImage>::kMax;
    using P = typename TImage::Pixel;
    if (maxMode) {
        // A pixel is only ever raised, so overlapping dabs of a stroke do not build up. The full
        // value takes the colour directly and avoids a rounding step.
        const uint64_t w = v == kMax ? colour : (kMax == 255 ? Mul8(colour, v) : Mul16(colour, v));
        if (*p < w)
            *p = P(w);
    } else if (v == kMax) {
        *p = P(colour);
    } else {
        // The added 1 and the two shifts divide by kMax, rounding down. In 8 bits, pixel 100,
        // colour 200 and v 128 give 12700 + 25600 = 38300, hence 150. The 16-bit products need the
        // 64-bit type.
        const uint64_t t = (kMax - v) * *p + colour * v + 1;
        *p = P(kMax == 255 ? (t + (t >> 8)) >> 8 : (t + (t >> 16)) >> 16);
    }
}

// The 64-bit compose: displacement, picked colour, or the colour by the value.
struct TCompose64 {
    // Both are references, so this object must not outlive the record and the dab it was made
    // from.
    const TDabParams64& p;
    const TDabTile& d;
    int cx, cy, radius, srcDx, srcDy;
    double dirX, dirY;

    TCompose64(const TDabParams64& params, const TDabTile& dab) : p(params), d(dab)
    {
        cx = int(std::floor(dab.x));
        cy = int(std::floor(dab.y));
        radius = int(dab.radius);
        // Offset from tile pixel to source pixel, chosen so that the pixel under the dab centre
        // reads (sourceX, sourceY). With tileX 128, dab x 200.5 and sourceX 50 it is -22, and tile
        // pixel 72 (canvas 200) reads source column 50.
        srcDx = dab.tileX + params.sourceX - int(dab.x);
        srcDy = dab.tileY + params.sourceY - int(dab.y);
        TPointD dir(params.directionX, params.directionY);
        // Done once per tile here, so that DisplaceDabPixel can rely on a unit vector for each
        // pixel.
        Normalize2D(dir);
        dirX = dir.x;
        dirY = dir.y;
    }

    void operator()(uint64_t* pixel, int i, int j, uint64_t v) const
    {
        // A displacement map takes precedence over a colour source, and either one over the plain
        // colour. Both return early, so overCopy, maxMode and keepAlpha have no effect on them.
        if (p.displacementSource) {
            DisplaceDabPixel(*p.displacementSource, pixel, p.displacementKind, i + d.tileX, j + d.tileY, cx, cy,
                             radius, uint32_t(v), p.displacementStrength, dirX, dirY);
            return;
        }
        if (p.colourSource) {
            const auto& src = *p.colourSource;
            if (src.Width() <= 0 || src.Height() <= 0)
                return;
            uint64_t picked = 0;
            // Positions beyond the source repeat its border pixels, so a dab reaching over the
            // edge does not pick up emptiness.
            src.GetPixel(&picked, std::clamp(i + srcDx, 0, src.Width() - 1), std::clamp(j + srcDy, 0, src.Height() - 1));
            BlendPickedColour64(pixel, picked, uint32_t(v), p.keepSourceAlpha != 0);
            return;
        }
        // The old alpha is read before any blend because keepAlpha puts it back at the end.
        const uint64_t colour = p.colour, a = *pixel >> 48, ca = colour >> 48;
        if (p.overCopy) {
            BlendPixelOverOrCopy64(pixel, colour, v);
        } else if (p.maxMode) {
            // The branches after this one go from cheap to general. A fully transparent pixel
            // takes the colour channels as they are, so its hidden colour cannot tint the result;
            // an opaque one needs a lerp only; partial alpha needs the full over blend.
            BlendPixelMaxAlpha64(pixel, colour, uint16_t(v));
        } else if (a == 0) {
            *pixel = v == 65535 ? colour : (colour & 0x0000FFFFFFFFFFFFull) | (Mul16(v, ca) << 48);
        } else if (ca == 65535 && v == 65535) {
            *pixel = colour;
        } else if (a == 65535) {
            BlendPixelOpaqueLerp64(pixel, colour, v);
        } else {
            BlendPixelOverPartial64(pixel, colour, v);
        }
        // The colour channels keep the blended result, even where the old alpha was 0.
        if (p.keepAlpha)
            *pixel = (*pixel & 0x0000FFFFFFFFFFFFull) | (a << 48);
    }
};

template <class TImage>
void DrawLarge(const typename TDabFormat<TImage>::Params& p, TImage& tile, const TDabTile& d)
{
    constexpr bool k64 = std::is_same_v<TImage, CImage64>;
    // The centre is relative to the tile and may lie outside it; pixels are measured against it as
    // integers.
    const int64_t cx = int64_t(std::floor(d.x - d.tileX)), cy = int64_t(std::floor(d.y - d.tileY));
    const int64_t r = int64_t(d.radius), rsq = r * r;
    // The rim is measured in squared distance, so no root is needed. For r = 50 one step is 2500 -
    // 2401 = 99; with edgeWidth 1 the band is 198, and a pixel at distance 49 (d2 = 2401) gets 99
    // / 198, half its value.
    int64_t band = rsq - (r - 1) * (r - 1);
    if (p.antialias)
        band *= int64_t(p.edgeWidth) + 1;
    const uint64_t* table = p.useProfile ? d.profileTable : nullptr;
    const TRect c = d.clip;
    // The lambda lets if constexpr drop the TCompose64 construction for the plain formats, whose
    // records it does not accept; they get an unused 0.
    [[maybe_unused]] std::conditional_t<k64, TCompose64, int> compose64 = [&] {
        if constexpr (k64)
            return TCompose64(p, d);
        else
            return 0;
    }();
    // The clip is cut to the tile again because the row access below is unchecked.
    for (int j = std::max(c.y, 0); j < std::min(c.y + c.h, 128); ++j) {
        typename TImage::Pixel* row = tile.PixelAtUnchecked(0, j);
        for (int i = std::max(c.x, 0); i < std::min(c.x + c.w, 128); ++i) {
            const int64_t d2 = (i - cx) * (i - cx) + (j - cy) * (j - cy);
            if (d2 >= rsq)
                continue;
            uint64_t v = p.opacity;
            if (!MaskValue<TImage>(d, i, j, v))
                continue;
            // The table is indexed by squared distance: d2 below r x r gives entries 0 to 4r - 1.
            // For r = 50, distance 25 (d2 = 625) reads entry 50 and the outermost d2 of 2499 reads
            // entry 199.
            if (table)
                v = TDabFormat<TImage>::Profile(v, table[d2 * 4 / r]);
            if (p.antialias && band > 0 && rsq - d2 < band)
                v = v * uint64_t(rsq - d2) / uint64_t(band);
            v = TextureValue<TImage>(d, i, j, v);
            if constexpr (k64)
                compose64(row + i, i, j, v);
            else
                ComposePlain<TImage>(row + i, p.colour, v, p.maxMode != 0);
        }
    }
}

template <class TImage>
void DrawSmall(const typename TDabFormat<TImage>::Params& p, TImage& tile, const TDabTile& d)
{
    constexpr bool k64 = std::is_same_v<TImage, CImage64>;
    constexpr uint64_t kMax = TDabFormat<TImage>::kMax;
    const double r = d.radius;
    const double cx = d.x - d.tileX, cy = d.y - d.tileY;
    const TDiscGrid g(p.gridSize, p.stepX, p.stepY);
    const int64_t n = g.n;
    // The centre is held in two integer scales: n steps per pixel for the sub-samples, and eighths
    // of a pixel for the corner, fade and table tests.
    const int64_t xn = int64_t(std::floor(double(n) * cx)), yn = int64_t(std::floor(double(n) * cy));
    const int64_t x8 = int64_t(std::floor(8.0 * cx)), y8 = int64_t(std::floor(8.0 * cy));
    const int64_t r8 = int64_t(8.0 * r), r8sq = r8 * r8, r4 = int64_t(4.0 * r);
    const int64_t rn = int64_t(double(n) * r), rnSq = rn * rn;
    const bool small = r <= 3.0;
    int64_t e = p.antialias ? p.edgeWidth : 0;
    // Keeps the fade near the size of the disc: radius 2.5 with edgeWidth 5 uses e = 3.
    if (e > 0 && int64_t(r) < e)
        e = int64_t(r) + 1;
    // Radius in eighths within which the fade, and its square root, is skipped: r = 10 and e = 2
    // give 80 - 16 - 8 = 56, or 7 pixels. Without the floor at 0 a negative value would square to
    // a positive one and exempt the middle of a tiny disc.
    const int64_t inner = std::max<int64_t>(0, r8 - 8 * e - 8), innerSq = inner * inner;
    const bool aliasedSmall = !p.antialias && small;
    const bool maxLimit = !k64 && p.maxMode;
    // The ceiling of max mode: colour 200 at opacity 128 in 8 bits gives 100. Pixels already there
    // are passed over before the coverage work.
    const uint64_t limit = uint64_t(p.colour) * p.opacity / kMax;
    const uint64_t* table = p.useProfile ? d.profileTable : nullptr;
    const int64_t tableLast = r4 + 19;  // trunc((r + 5) x 4) - 1 entries at least
    const TRect c = d.clip;
    [[maybe_unused]] std::conditional_t<k64, TCompose64, int> compose64 = [&] {
        if constexpr (k64)
            return TCompose64(p, d);
        else
            return 0;
    }();
    for (int j = std::max(c.y, 0); j < std::min(c.y + c.h, 128); ++j) {
        typename TImage::Pixel* row = tile.PixelAtUnchecked(0, j);
        const int64_t top = 8 * int64_t(j) - y8;
        for (int i = std::max(c.x, 0); i < std::min(c.x + c.w, 128); ++i) {
            if (maxLimit && uint64_t(row[i]) >= limit)
                continue;
            const int64_t left = 8 * int64_t(i) - x8;
            // Discs of radius up to 3 skip the corner test and leave k at 1, so sub-sampling
            // decides. A disc of radius 0.4 in the middle of a pixel contains none of its corners
            // and would otherwise vanish.
            int k = 1;
            if (!small) {
                k = DiscCornersInside(left, top, 8, r8sq);
                if (k == 0)
                    continue;
            }
            uint64_t v = p.opacity;
            // Pixels with four corners inside need no sampling. Without antialiasing, a radius
            // above 3 does not sample either: one corner inside is enough for the full value.
            if ((p.antialias || aliasedSmall) && k < 4) {
                const uint64_t cov = uint64_t(DiscSubCoverage(g, n * i - xn, n * j - yn, rnSq));
                if (cov < 255)
                    v = Mul8(v, cov);  // full coverage keeps v: mul8 of a 16-bit value by 255 loses one
            }
            // The cheap test uses the pixel's top-left corner, the fade itself the distance of its
            // centre. With r = 10, e = 1 and distance 9 the value is multiplied by 1 / 2, on top
            // of any coverage.
            if (e > 0 && left * left + top * top > innerSq) {
                const float fx = float(i + 0.5 - cx), fy = float(j + 0.5 - cy);
                const float dist = std::sqrt(fx * fx + fy * fy);
                if (dist >= float(r))
                    v = 0;
                else if (float(e + 1) > float(r) - dist)
                    v = uint64_t(float(v) * (float(r) - dist) / float(e + 1));
            }
            // Turns coverage into all or nothing at half the opacity. It has to come before the
            // mask: a half-transparent mask pixel would otherwise be taken for low coverage and be
            // dropped or raised to full.
            if (aliasedSmall)
                v = v < uint64_t(p.opacity >> 1) ? 0 : uint64_t(p.opacity);
            if (!MaskValue<TImage>(d, i, j, v))
                continue;
            if (p.useProfile) {
                if (small) {
                    const double dx = i + 0.5 - cx, dy = j + 0.5 - cy, s = dy * dy + dx * dx;
                    const double u = s == 0.0 ? 0.0 : std::sqrt(s) / r;
                    v = u < 1.0 ? uint64_t(SoftTipValue(u, p.profilePower) * double(v)) : 0;
                } else if (table) {
                    // Offset of the pixel centre in eighths; the 4 is half a pixel. The index
                    // matches that of the large path: r = 10 and distance 5 give 1600 x 40 / 6400
                    // = 10, as 25 x 4 / 10 does there.
                    const int64_t px = x8 - 8 * int64_t(i) - 4, py = y8 - 8 * int64_t(j) - 4;
                    const int64_t d2 = px * px + py * py;
                    if (d2 >= r8sq)
                        continue;
                    if (r8sq > 0)
                        v = TDabFormat<TImage>::Profile(v, table[std::min(d2 * r4 / r8sq, tableLast)]);
                }
            }
            v = TextureValue<TImage>(d, i, j, v);
            if constexpr (k64)
                compose64(row + i, i, j, v);
            else
                ComposePlain<TImage>(row + i, p.colour, v, p.maxMode != 0);
        }
    }
}

template <class TImage>
void FillWhole(const typename TDabFormat<TImage>::Params& p, TImage& tile)
{
    // Mask, texture and profile are not read here, so fillWhole may be set only where they would
    // leave the value unchanged.
    if constexpr (std::is_same_v<TImage, CImage64>) {
        TBlendContext64 ctx;
        ctx.op = kOpNormal;
        ctx.colour = p.colour;
        ctx.opacity = p.opacity;
        for (int j = 0; j < 128; ++j)
            FillSpan64(&ctx, tile.PixelAtUnchecked(0, j), 0, 128);
    } else {
        TBlendContext<typename TImage::Pixel> ctx;
        ctx.op = p.maxMode ? kOpMax : kOpNormalLocked;
        ctx.colour = p.colour;
        ctx.opacity = p.opacity;
        for (int j = 0; j < 128; ++j) {
            if constexpr (std::is_same_v<TImage, CImage8>)
                FillSpan8(&ctx, tile.PixelAtUnchecked(0, j), 0, 128);
            else
                FillSpan16(&ctx, tile.PixelAtUnchecked(0, j), 0, 128);
        }
    }
}

template <class TImage>
void DrawTile(const typename TDabFormat<TImage>::Params& p, TImage& tile, const TDabTile& d)
{
    // The loops and fills reach up to pixel 127 through unchecked access, so a smaller image is
    // left untouched.
    if (tile.Width() < 128 || tile.Height() < 128)
        return;
    // Comes before the disc check, since a fill uses no geometry.
    if (d.fillWhole) {
        FillWhole<TImage>(p, tile);
        return;
    }
    if (!IsDrawableDisc(TDisc{d.x, d.y, d.radius}))
        return;
    if (d.radius >= 50.0)
        DrawLarge<TImage>(p, tile, d);
    else
        DrawSmall<TImage>(p, tile, d);
}

}  // namespace

void DrawDabTile16(const TDabParams16& params, CImage16& tile, const TDabTile& dab) { DrawTile(params, tile, dab); }
void DrawDabTile8(const TDabParams8& params, CImage8& tile, const TDabTile& dab) { DrawTile(params, tile, dab); }
void DrawDabTile64(const TDabParams64& params, CImage64& tile, const TDabTile& dab) { DrawTile(params, tile, dab); }

// This and the five functions after it enter a path directly and so repeat DrawTile's checks. They
// ignore fillWhole, and choosing the path that suits the radius is up to the caller.
void DrawDabTileLarge16(const TDabParams16& params, CImage16& tile, const TDabTile& dab)
{
    if (IsDrawableDisc(TDisc{dab.x, dab.y, dab.radius}) && tile.Width() >= 128 && tile.Height() >= 128)
        DrawLarge(params, tile, dab);
}
void DrawDabTileLarge8(const TDabParams8& params, CImage8& tile, const TDabTile& dab)
{
    if (IsDrawableDisc(TDisc{dab.x, dab.y, dab.radius}) && tile.Width() >= 128 && tile.Height() >= 128)
        DrawLarge(params, tile, dab);
}
void DrawDabTileLarge64(const TDabParams64& params, CImage64& tile, const TDabTile& dab)
{
    if (IsDrawableDisc(TDisc{dab.x, dab.y, dab.radius}) && tile.Width() >= 128 && tile.Height() >= 128)
        DrawLarge(params, tile, dab);
}
void DrawDabTileSmall16(const TDabParams16& params, CImage16& tile, const TDabTile& dab)
{
    if (IsDrawableDisc(TDisc{dab.x, dab.y, dab.radius}) && tile.Width() >= 128 && tile.Height() >= 128)
        DrawSmall(params, tile, dab);
}
void DrawDabTileSmall8(const TDabParams8& params, CImage8& tile, const TDabTile& dab)
{
    if (IsDrawableDisc(TDisc{dab.x, dab.y, dab.radius}) && tile.Width() >= 128 && tile.Height() >= 128)
        DrawSmall(params, tile, dab);
}
void DrawDabTileSmall64(const TDabParams64& params, CImage64& tile, const TDabTile& dab)
{
    if (IsDrawableDisc(TDisc{dab.x, dab.y, dab.radius}) && tile.Width() >= 128 && tile.Height() >= 128)
        DrawSmall(params, tile, dab);
}

void BlendPickedColour64(uint64_t* pixel, uint64_t picked, uint32_t value, bool keepSourceAlpha)
{
    const uint64_t v = value, sa = picked >> 48, p = *pixel, pa = p >> 48;
    const uint64_t e = Mul16(v, sa);
    // Union alpha e + pa - e x pa in 16-bit scale: two halves give three quarters. The subtraction
    // cannot go below zero, because e is at most 65535.
    const uint64_t s = v * sa + 65535 * pa + 1 - e * pa;
    const uint64_t den = (s + (s >> 16)) >> 16;
    // Both sides are fully transparent; leaving here also avoids dividing by zero.
    if (den == 0)
        return;
    const uint64_t m = Mul16(65535 - e, pa);
    uint64_t out = 0;
    for (int k = 0; k < 48; k += 16) {
        const uint64_t pc = (p >> k) & 0xFFFF, sc = (picked >> k) & 0xFFFF;
        // Equal channels are passed through so that repeated dabs cannot drift them by rounding;
        // the cap catches a quotient rounded above the range.
        out |= (pc == sc ? pc : std::min<uint64_t>((pc * m + sc * e) / den, 65535)) << k;
    }
    uint64_t alpha = pa;
    if (!keepSourceAlpha) {
        // A lerp rather than a union, so picking up from a transparent source thins the target:
        // source alpha 0 at v 32768 takes an opaque pixel to 32767.
        const uint64_t t = sa * v + (65535 - v) * pa + 1;
        alpha = (t + (t >> 16)) >> 16;
    }
    *pixel = out | (alpha << 48);
}

void DisplaceDabPixel(const CImageTile<CImage64, 128>& map, uint64_t* pixel, int kind, int x, int y, int cx, int cy,
                      int radius, uint32_t value, int strength, double dirX, double dirY)
{
    const int64_t g = std::clamp(strength, 0, 100);
    int64_t tx, ty, b;
    if (kind >= 0 && kind <= 2) {
        if (kind == 0) {
            // The sample point is 1.2 times the offset to the centre, so it lies slightly beyond
            // it: x 100 and cx 110 sample at 112. Kind 1 mirrors this and samples at 88.
            tx = x + 12 * (int64_t(cx) - x) / 10;
            ty = y + 12 * (int64_t(cy) - y) / 10;
        } else if (kind == 1) {
            tx = x + 12 * (int64_t(x) - cx) / 10;
            ty = y + 12 * (int64_t(y) - cy) / 10;
        } else {
            // Two pixels back along the stroke, computed in 16.16: direction (1, 0) samples at x -
            // 2.
            const int64_t hx = int64_t(dirX * 65536.0), hy = int64_t(dirY * 65536.0);
            tx = x - ((2 * hx) >> 16);
            ty = y - ((2 * hy) >> 16);
        }
        // The divisor falls from 4096000 at strength 0 to 128000 at 100, so a value of 65535 moves
        // the pair by about 1.6 % up to 51 % of the way.
        b = (2048 - g * 1984 / 100) * 2000;
        if (kind == 1)
            b *= 5;
        else if (kind == 2)
            b = std::max<int64_t>(5 * b / std::max(1, radius), value);
    } else if (kind == 3 || kind == 4) {
        // The sample point is turned about the centre by half a radian, one way or the other.
        const double angle = kind == 3 ? -0.5 : 0.5;
        const double dx = double(x) - cx, dy = double(y) - cy;
        tx = int64_t(std::cos(angle) * dx - std::sin(angle) * dy) + cx;
        ty = int64_t(std::sin(angle) * dx + std::cos(angle) * dy) + cy;
        b = (2048 - g * 1792 / 100) * 2000;
    } else {
        return;
    }
    // A sample position outside the map counts as zero displacement.
    uint64_t s = 0;
    if (tx >= 0 && ty >= 0 && tx < map.Width() && ty < map.Height())
        map.GetPixel(&s, int(tx), int(ty));
    // The casts through int32_t restore the sign of each half before widening.
    const int64_t sx = int32_t(uint32_t(s)), sy = int32_t(uint32_t(s >> 32));
    const int64_t px = int32_t(uint32_t(*pixel)), py = int32_t(uint32_t(*pixel >> 32));
    // Position plus displacement is interpolated, not displacement alone. With zero pairs, x 100,
    // tx 112, value 65535 and divisor 128000, the pixel gains about 6.1 pixels of displacement.
    // The product exceeds 32 bits.
    const int64_t nx = px + ((tx << 16) + sx - ((int64_t(x) << 16) + px)) * int64_t(value) / b;
    const int64_t ny = py + ((ty << 16) + sy - ((int64_t(y) << 16) + py)) * int64_t(value) / b;
    *pixel = uint64_t(uint32_t(int32_t(nx))) | (uint64_t(uint32_t(int32_t(ny))) << 32);
}

uint16_t ScaleByDabOpacity16(uint16_t value, const TDabParams16& params)
{
    return uint16_t(Mul16(value, params.opacity));
}

uint8_t ScaleByDabOpacity8(uint8_t value, const TDabParams8& params)
{
    return uint8_t(Mul8(value, params.opacity));
}

uint64_t ScaleByDabOpacity64(uint64_t colour, const TDabParams64& params)
{
    return (colour & 0x0000FFFFFFFFFFFFull) | (Mul16(colour >> 48, params.opacity) << 48);
}

double Normalize2D(TPointD& v)
{
    const double len = v.Length();
    // A zero direction stays (0, 0), and displacement kind 2 then samples the pixel's own
    // position.
    if (len != 0.0) {
        v.x /= len;
        v.y /= len;
    }
    return len;
}
