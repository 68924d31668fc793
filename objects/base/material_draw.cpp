// Materials drawn into 32-bit tiled images: shapes, frames with their guides, bitmaps from their pyramids, the
// comic page guide and the 3D stage panel.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/blend/blend_mode.h"
#include "core/raster/poly_fill.h"
#include "core/tile/tiled_blit.h"
#include "objects/base/material.h"
#include "tools/base/polygon_geometry.h"

namespace {

std::atomic<const TMaterialQuadRenderers*> g_materialQuads{nullptr};

constexpr uint32_t kMatDrawGuideRed = 0xFFFF0000u;
constexpr uint32_t kMatDrawPageBlue = 0xFF0040FFu;
constexpr uint32_t kMatDrawBlack = 0xFF000000u;

// Rounds down, so -0.5 gives -1 where MatDrawTrunc gives 0. NaN becomes 0 and large values stop at
// the int limits, because casting such doubles to int is undefined.
int MatDrawFloor(double v)
{
    if (!(v == v))
        return 0;
    v = std::floor(v);
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? int(-2147483647 - 1) : int(v);
}

int MatDrawTrunc(double v)
{
    if (!(v == v))
        return 0;
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? int(-2147483647 - 1) : int(v);
}

// The polygon moved down by rowOffset; the polygon itself when there is nothing to move.
const TPolygon& MatDrawShifted(const TPolygon& p, int rowOffset, TPolygon& scratch)
{
    // The result refers to p or to scratch, so both have to live as long as it is used.
    if (rowOffset == 0)
        return p;
    scratch = p;
    for (TPointD& q : scratch)
        q.y += rowOffset;
    return scratch;
}

// Four points of an axis-parallel rectangle in either vertex order.
bool MatDrawIsAxisRect(const TPolygon& p)
{
    if (p.size() != 4)
        return false;
    // The comparisons are exact: a wants the first edge horizontal, b wants it vertical.
    const bool a = p[0].y == p[1].y && p[2].y == p[3].y && p[1].x == p[2].x && p[0].x == p[3].x;
    const bool b = p[0].x == p[1].x && p[2].x == p[3].x && p[1].y == p[2].y && p[0].y == p[3].y;
    return a || b;
}

uint32_t MatDrawOpaque(uint32_t colour) { return colour | 0xFF000000u; }

// The rectangle (64-bit sums) clipped to the target; false when nothing is left.
bool MatDrawClip(const koru::CImageTile32& target, int64_t x, int64_t y, int64_t w, int64_t h, TRect& out)
{
    // The far ends are exclusive. With x -5, w 20 and a target 10 wide, -5..15 becomes 0..10, so
    // out gets x 0 and w 10.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(x + w, target.Width()), y1 = std::min<int64_t>(y + h, target.Height());
    if (x1 <= x0 || y1 <= y0)
        return false;
    out = TRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    return true;
}

// A blit position whose arithmetic inside the blits stays in the int range.
bool MatDrawNear(int64_t x, int64_t y) { return x > -(1 << 30) && x < (1 << 30) && y > -(1 << 30) && y < (1 << 30); }

// A rectangle blended (op 27) in the colour at the opacity, clipped to the target.
void MatDrawBlendRect(koru::CImageTile32& target, int x, int y, int w, int h, uint32_t colour, int opacity)
{
    TBlendContext32 ctx;
    ctx.Init(kOpNormal);
    ctx.colour = colour;
    // Clamped before the cast, since 300 would wrap to 44 as a byte.
    ctx.opacity = uint8_t(std::clamp(opacity, 0, 255));
    target.ApplyRect(&ctx, x, y, w, h);
}

// A line n pixels thick: n 3 at the coordinate and one pixel to either side, n 2 at it and one before.
void MatDrawHLine(koru::CImageTile32& t, double x0, double x1, double y, int n, uint32_t colour, uint8_t opacity)
{
    const int first = n == 3 ? -1 : n == 2 ? -1 : 0, last = n == 3 ? 1 : 0;
    for (int k = first; k <= last; ++k)
        t.DrawLine(x0, y + k, x1, y + k, colour, opacity);
}

void MatDrawVLine(koru::CImageTile32& t, double x, double y0, double y1, int n, uint32_t colour, uint8_t opacity)
{
    const int first = n == 3 ? -1 : n == 2 ? -1 : 0, last = n == 3 ? 1 : 0;
    for (int k = first; k <= last; ++k)
        t.DrawLine(x + k, y0, x + k, y1, colour, opacity);
}

// A one-pixel rectangle outline: right and bottom edges at x + w - 1 and y + h - 1, at least one pixel from
// the left and top edges.
void MatDrawRectOutline(koru::CImageTile32& t, int x, int y, int w, int h, uint32_t colour, uint8_t opacity)
{
    // The side lines leave the rows y and b to the horizontal lines; blending a translucent corner
    // twice would make it stronger.
    const int r = std::max(x + w - 1, x + 1), b = std::max(y + h - 1, y + 1);
    t.DrawLine(x, y, r, y, colour, opacity);
    t.DrawLine(x, b, r, b, colour, opacity);
    t.DrawLine(x, y + 1, x, b - 1, colour, opacity);
    t.DrawLine(r, y + 1, r, b - 1, colour, opacity);
}

}  // namespace

// The atomic covers the pointer alone: the table must be filled before it is passed here and must
// outlive the drawing that reads it.
void SetMaterialQuadRenderers(const TMaterialQuadRenderers* renderers) { g_materialQuads.store(renderers); }
const TMaterialQuadRenderers* GetMaterialQuadRenderers() { return g_materialQuads.load(); }

// Rewrites m_outline on each call, so two threads must not Draw the same material at once. Render
// is const and takes its outline from the caller instead.
void CMaterial::Draw(koru::CImageTile32& target, const TMaterialRenderParams& p, int rowOffset)
{
    BuildOutline(m_outline, p.transform);
    Render(target, p, m_outline, rowOffset, -1);
}

bool CMaterial::Render(koru::CImageTile32& target, const TMaterialRenderParams& p, const TMaterialOutline& o,
                       int rowOffset, int jobSlot) const
{
    // 2 forces smoothing off, 1 forces it on, and other values leave the choice to the material.
    const bool aa = p.aaMode == 2 ? false : p.aaMode == 1 ? true : m_params.aa;
    CPolyFill filler;
    filler.Init(aa);
    TPolygon scratch;
    switch (m_params.kind) {
    case kKindRect:
        RenderRect(target, o, rowOffset, aa);
        break;
    case kKindPolygon:
        // An area circled twice in the same direction is a hole with oddEven and filled without
        // it.
        if (!m_params.oddEven)
            filler.SetNonZeroWinding();
        // MatDrawOpaque overwrites the colour's own top byte, so the opacity comes from
        // m_params.alpha alone.
        filler.FillTile32(target, MatDrawShifted(o.fill, rowOffset, scratch), MatDrawOpaque(m_params.colour),
                          m_params.alpha);
        break;
    case kKindEllipse:
        filler.FillTile32(target, MatDrawShifted(o.fill, rowOffset, scratch), MatDrawOpaque(m_params.colour),
                          m_params.alpha);
        break;
    case kKindLine:
    case kKindTriples:
        // A stroke can run over itself; under this rule an overlap wound the same way stays
        // filled.
        filler.SetNonZeroWinding();
        filler.FillTile32(target, MatDrawShifted(o.fill, rowOffset, scratch), MatDrawOpaque(m_params.colour),
                          m_params.alpha);
        break;
    case kKindFrame:
    case kKindFrameRect:
        RenderFrame(target, p, o, rowOffset, aa);
        break;
    case kKindImage:
    case kKindText:
        RenderBitmap(target, p, o, rowOffset, jobSlot);
        break;
    case kKindComic:
        RenderComicPage(target, p, rowOffset);
        break;
    case kKind3D:
        RenderStage(target, p, rowOffset, jobSlot);
        break;
    default:
        break;
    }
    return true;
}

void CMaterial::RenderRect(koru::CImageTile32& target, const TMaterialOutline& o, int rowOffset, bool aa) const
{
    // An upright plain rectangle is painted in whole pixels, whatever aa says. The sizes below
    // rely on corners 0, 1 and 3 being top left, top right and bottom left.
    if (o.fill.size() >= 4 && m_rotation == 0.0 && !m_params.round) {
        const TPointD& p0 = o.fill[0];
        const TPointD& p1 = o.fill[1];
        const TPointD& p3 = o.fill[3];
        const int x = MatDrawFloor(p0.x), y = MatDrawFloor(p0.y + rowOffset);
        // The corner is floored and the size rounded up: an edge from 10.4 to 20.6 gives x 10 and
        // w 11, pixels 10 to 20.
        const int w = MatDrawTrunc(std::ceil(p1.x - p0.x)), h = MatDrawTrunc(std::ceil(p3.y - p0.y));
        TBlendContext32 ctx;
        ctx.Init(m_params.alpha == 255 ? kOpCopy : kOpNormal);
        ctx.colour = (uint32_t(m_params.alpha) << 24) | (m_params.colour & 0x00FFFFFFu);
        TRect r;
        if (MatDrawClip(target, x, y, w, h, r))
            target.ApplyRect(&ctx, r.x, r.y, r.w, r.h);
        return;
    }
    CPolyFill filler;
    filler.Init(aa);
    TPolygon scratch;
    filler.FillTile32(target, MatDrawShifted(o.fill, rowOffset, scratch), MatDrawOpaque(m_params.colour),
                      m_params.alpha);
}

void CMaterial::RenderFrame(koru::CImageTile32& target, const TMaterialRenderParams& p, const TMaterialOutline& o,
                            int rowOffset, bool aa) const
{
    // Smoothing is off for upright frames, which keeps their sides from turning into half-covered
    // pixels. The filler below also paints the grown guide band, so the band follows the same
    // choice.
    if (m_params.kind == kKindFrameRect || (m_params.kind == kKindFrame && MatDrawIsAxisRect(m_points)))
        aa = false;
    CPolyFill filler;
    filler.Init(aa);
    if (p.frameGuides && o.polygons.size() >= 2) {
        int gx = p.frameGapX, gy = p.frameGapY;
        // Gaps not given in pixels count tenths of a centimetre. A gap of 5 at 300 dpi is 0.5 *
        // 300 / 2.54 = 59.05, cut to 59 and raised to 60.
        if (p.frameGapInPixels != 1) {
            const int dpi = GetCanvas().dpi;
            gx = MatDrawTrunc(gx * 0.1 * dpi / 2.54) + 1;
            gy = MatDrawTrunc(gy * 0.1 * dpi / 2.54) + 1;
        }
        TPolygon scratch;
        const TPolygon& own = MatDrawShifted(o.polygons[1], rowOffset, scratch);
        const int tw = target.Width(), th = target.Height();
        if (MatDrawIsAxisRect(own)) {
            double x0 = own[0].x, y0 = own[0].y, x1 = x0, y1 = y0;
            for (const TPointD& q : own) {
                x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
                x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
            }
            const int x = MatDrawTrunc(x0), y = MatDrawTrunc(y0);
            const int w = MatDrawTrunc(x1 - x0), h = MatDrawTrunc(y1 - y0);
            // Two neighbouring lines mark each side across the whole target: x 100 and w 50 give
            // columns 99, 100, 149 and 150.
            for (int lx : {x - 1, x, x + w, x + w - 1})
                target.DrawLine(lx, 0, lx, th, kMatDrawGuideRed, 128);
            for (int ly : {y - 1, y, y + h, y + h - 1})
                target.DrawLine(0, ly, tw, ly, kMatDrawGuideRed, 128);
            // The tint covers the frame and its gap: with x 100, w 50 and gx 60 it starts at 40
            // and is 170 wide.
            MatDrawBlendRect(target, x - gx, y - gy, w + 2 * gx, h + 2 * gy, kMatDrawGuideRed, 48);
        } else {
            // An index outside the ring, such as -1, draws no cross but still gets the band below.
            if (p.selectedVertex >= 0 && size_t(p.selectedVertex) < own.size()) {
                const TPointD& v = own[size_t(p.selectedVertex)];
                for (double lx : {v.x, v.x + 1})
                    target.DrawLine(lx, 0, lx, th, kMatDrawGuideRed, 128);
                for (double ly : {v.y, v.y + 1})
                    target.DrawLine(0, ly, tw, ly, kMatDrawGuideRed, 128);
            }
            TPolygon grown;
            if (GrowPolygon(own, gx, gy, grown))
                filler.FillTile32(target, grown, kMatDrawGuideRed, 48);
        }
    }
    if (rowOffset == 0) {
        filler.FillRings32(target, o.polygons, MatDrawOpaque(m_params.colour), m_params.alpha);
        return;
    }
    // The caller's outline is const, so a copy is moved; without an offset that copy is saved.
    TPolygonList rings = o.polygons;
    for (TPolygon& ring : rings)
        for (TPointD& q : ring)
            q.y += rowOffset;
    filler.FillRings32(target, rings, MatDrawOpaque(m_params.colour), m_params.alpha);
}

void CMaterial::RenderBitmap(koru::CImageTile32& target, const TMaterialRenderParams& p, const TMaterialOutline& o,
                             int rowOffset, int jobSlot) const
{
    // fill[0] is the origin of the first copy, so an empty outline has to leave here.
    if ((m_params.kind == kKindText && p.hideText) || o.fill.empty())
        return;
    const bool image = m_params.kind == kKindImage;
    const int copiesX = image ? std::max(1, m_params.repeatx) : 1;
    const int copiesY = image ? std::max(1, m_params.repeaty) : 1;
    const double e = o.fill[0].x, f = o.fill[0].y + rowOffset;
    if (!MatDrawNear(MatDrawFloor(e), MatDrawFloor(f)))
        return;
    // This one horizontal scale serves both axes. Zoom 0.5, view scale 0.5 and a 300 dpi picture
    // on a 600 dpi canvas give 0.5 * 0.5 * 2 = 0.5.
    double g = m_params.zoomx * p.transform.sx;
    if (image)
        g *= ResolutionRatio();
    // The negated test also turns NaN away.
    if (!(g > 0.0) || !std::isfinite(g))
        return;
    // Level k covers scales above 2^-(k+1) up to 2^-k, and residual is the scaling left to do on
    // it: a g of 0.3 takes level 1 with residual 0.6. A reduced level is thus scaled by more than
    // 0.5 and at most 1. Above 0.5 the level is 0; at 1/1024 and below it stays -1.
    int level = 0;
    double residual = g;
    if (g <= 0.5) {
        level = -1;
        for (int k = 1; k <= 9; ++k)
            if (g > std::ldexp(1.0, -(k + 1)) && g <= std::ldexp(1.0, -k)) {
                level = k;
                residual = g * std::ldexp(1.0, k);
                break;
            }
    }
    const bool whole = residual == std::floor(residual);
    // Read once, so the null checks and the calls below use the same table even if another is set
    // meanwhile.
    const TMaterialQuadRenderers* quads = GetMaterialQuadRenderers();
    const uint32_t ink = MatDrawOpaque(m_params.colour);
    TBlendContext32 ctx;
    ctx.InitOpForSlot(kOpNormal, jobSlot);
    ctx.opacity = m_params.alpha;
    ctx.colour = ink;
    koru::TWarpParams warp;
    // Pictures of 8 bits and 1 bit bring only coverage, so the ink has to give them their colour.
    warp.colour = m_depth == 32 ? 0xFF000000u : ink;
    warp.opacity = m_params.alpha;
    warp.filter = whole ? 0 : 1;
    // One copy through the quad at (column j, row i) of an m x t level, scaled by the residual.
    auto quadAt = [&](int j, int i, int m, int t, auto draw) {
        // Each copy is placed from the origin, so rounding doesn't build up along a row: with m
        // 101, residual 0.6 and e 0, the copies start at 0, 60 and 121.
        const double x = std::floor(m * residual * j + e), y = std::floor(t * residual * i + f);
        const double w = std::floor(m * residual), h = std::floor(t * residual);
        TQuad quad;
        quad.AddVertex(x, y, 0, 0);
        quad.AddVertex(x + w, y, m, 0);
        quad.AddVertex(x + w, y + h, m, t);
        quad.AddVertex(x, y + h, 0, t);
        draw(quad);
    };
    // The copies of an m x t level (columns j0..j1 - 1, rows i0..i1 - 1) that can reach the target: repeat
    // counts come from documents unbounded.
    int j0 = 0, j1 = 0, i0 = 0, i1 = 0;
    // One more copy is tried at either end to allow for rounding. For e -250, copies 100 wide and
    // a target 300 wide, j0 is 2 - 1 = 1 and j1 is 6 + 1 = 7, so copies 1 to 6 are tried. The size
    // is held at 1 or more to keep the divisor off zero, and the clamp runs on doubles so that a
    // huge quotient can't leave the int range in the cast.
    auto reach = [&](int m, int t, double scale) {
        const double sx = std::max(1.0, m * scale), sy = std::max(1.0, t * scale);
        j0 = int(std::clamp(std::floor(-e / sx) - 1, 0.0, double(copiesX)));
        j1 = int(std::clamp(std::ceil((target.Width() - e) / sx) + 1, 0.0, double(copiesX)));
        i0 = int(std::clamp(std::floor(-f / sy) - 1, 0.0, double(copiesY)));
        i1 = int(std::clamp(std::ceil((target.Height() - f) / sy) + 1, 0.0, double(copiesY)));
    };
    const double step = residual == 1.0 ? 1.0 : residual;
    // An 8-bit coverage level in the ink: painted at residual 1, else through the quad.
    auto coverage = [&](const koru::CImageTile8& src) {
        const int m = src.Width(), t = src.Height();
        // Sets the ranges the loops read, so it has to run first, with the size of this very
        // level.
        reach(m, t, step);
        for (int i = i0; i < i1; ++i)
            for (int j = j0; j < j1; ++j) {
                if (residual == 1.0)
                    koru::PaintMasked32(&ctx, target, MatDrawFloor(j * m + e), MatDrawFloor(i * t + f), src, 0, 0, m, t);
                else if (quads && quads->from8)
                    quadAt(j, i, m, t, [&](const TQuad& q) { quads->from8(warp, target, src, nullptr, q); });
            }
    };
    switch (m_depth) {
    case 32: {
        // A missing level 0 falls back to the bitmap itself; a missing reduced level, or level -1,
        // draws nothing.
        const koru::CImageTile32* src = level < 0 ? nullptr : m_pyramid32.GetLevel(level);
        if (level == 0 && !src)
            src = &m_bitmap32;
        if (!src || src->Width() <= 0)
            return;
        const int m = src->Width(), t = src->Height();
        reach(m, t, step);
        for (int i = i0; i < i1; ++i)
            for (int j = j0; j < j1; ++j) {
                // from32InSlot comes first because it is the one that is handed jobSlot. With
                // neither renderer a scaled copy is skipped.
                if (residual == 1.0)
                    koru::BltRectTile32ToTile32(&ctx, target, MatDrawFloor(j * m + e), MatDrawFloor(i * t + f), *src, 0,
                                                0, m, t, nullptr);
                else if (quads && quads->from32InSlot)
                    quadAt(j, i, m, t, [&](const TQuad& q) { quads->from32InSlot(warp, target, *src, nullptr, q, jobSlot); });
                else if (quads && quads->from32)
                    quadAt(j, i, m, t, [&](const TQuad& q) { quads->from32(warp, target, *src, nullptr, q); });
            }
        break;
    }
    case 8: {
        const koru::CImageTile8* src = level < 0 ? nullptr : m_pyramid8.GetLevel(level);
        if (level == 0 && !src)
            src = &m_bitmap8;
        if (src && src->Width() > 0)
            coverage(*src);
        break;
    }
    case 1: {
        // Reduced levels of a 1-bit picture are 8-bit coverage, so they share the path of 8-bit
        // pictures.
        const koru::CImageTile8* levelImage = level >= 1 ? m_pyramid1.GetLevel(level) : nullptr;
        if (levelImage && levelImage->Width() > 0) {
            coverage(*levelImage);
            break;
        }
        const int m = m_bitmap1.Width(), t = m_bitmap1.Height();
        if (m <= 0)
            return;
        reach(m, t, level != 0 || residual == 1.0 ? 1.0 : residual);
        for (int i = i0; i < i1; ++i)
            for (int j = j0; j < j1; ++j) {
                if (level != 0 || residual == 1.0)
                    koru::BltRectTile1ToTile32(&ctx, target, MatDrawFloor(j * m + e), MatDrawFloor(i * t + f), m_bitmap1,
                                               0, 0, m, t, nullptr);
                else if (quads && quads->from1)
                    quadAt(j, i, m, t, [&](const TQuad& q) { quads->from1(warp, target, m_bitmap1, nullptr, q); });
            }
        break;
    }
    default:
        break;
    }
}

void CMaterial::RenderComicPage(koru::CImageTile32& target, const TMaterialRenderParams& p, int rowOffset) const
{
    const TMaterialCanvas c = GetCanvas();
    const TMaterialTransform& t = p.transform;
    const TComicPageParams& pg = m_params.page;
    // Centimetres to canvas pixels: 2 cm at 300 dpi are 236.2. The view scale is multiplied in
    // separately.
    auto P = [&](double cm) { return cm * c.dpi / 2.54; };
    const double L = P(2) * t.sx, B = P(pg.cutSize) * t.sx, E = P(pg.openOffset) * t.sx;
    const double hw = P(pg.outerWidth) * t.sx / 2, hh = P(pg.outerHeight) * t.sy / 2;
    const double cx = c.width * t.sx / 2 + t.ox, cy = c.height * t.sy / 2 + t.oy + rowOffset;
    const int pages = pg.open ? 2 : 1;
    // Facing pages lie on either side of the middle, each E away from it: cx 500, hw 100 and E 10
    // give centres 390 and 610. A single page reads the first entry alone.
    const double centres[2] = {pg.open ? cx - hw - E : cx, cx + hw + E};

    // hideGuides drops the blue outlines and crosses; the black marks below are drawn either way.
    if (!p.hideGuides) {
        for (int k = 0; k < pages; ++k) {
            const double px = centres[k];
            const double sizes[3][2] = {{P(pg.innerWidth) * t.sx, P(pg.innerHeight) * t.sy},
                                        {P(pg.outerWidth) * t.sx, P(pg.outerHeight) * t.sy},
                                        {P(pg.outerWidth + 2 * pg.cutSize) * t.sx,
                                         P(pg.outerHeight + 2 * pg.cutSize) * t.sy}};
            for (const auto& s : sizes) {
                const int w = MatDrawTrunc(s[0]), h = MatDrawTrunc(s[1]);
                const int x = MatDrawTrunc(px - s[0] / 2), y = MatDrawTrunc(cy - s[1] / 2);
                MatDrawRectOutline(target, x, y, w, h, kMatDrawPageBlue, 96);
                // A second outline one pixel further out doubles the thickness: for x 10 and w 100
                // the right edges fall at 109 and 110.
                MatDrawRectOutline(target, x - 1, y - 1, w + 2, h + 2, kMatDrawPageBlue, 96);
            }
            const double arm = P(1) * t.sx;
            MatDrawHLine(target, px - arm, px + arm, cy, 2, kMatDrawPageBlue, 96);
            MatDrawVLine(target, px, cy - arm, cy + arm, 2, kMatDrawPageBlue, 96);
        }
    }

    // Outer limits of the page or the pair, bleed included. The numbers above with B 5 give xl 500
    // - 200 - 10 - 5 = 285, and the finished edge at 290.
    const double xl = pg.open ? cx - 2 * hw - E - B : cx - hw - B;
    const double xr = pg.open ? cx + 2 * hw + E + B : cx + hw + B;
    const double yt = cy - hh - B, yb = cy + hh + B;
    // Corners: two lines outwards in each direction, on the bleed line and on the finished edge inside it.
    for (int side = 0; side < 2; ++side) {
        const double x = side == 0 ? xl : xr, xin = side == 0 ? xl + B : xr - B, xout = side == 0 ? xl - L : xr + L;
        for (int vert = 0; vert < 2; ++vert) {
            const double y = vert == 0 ? yt : yb, yin = vert == 0 ? yt + B : yb - B, yout = vert == 0 ? yt - L : yb + L;
            // The marks start on the bleed line and run away from the page instead of across it.
            MatDrawVLine(target, x, y, yout, 3, kMatDrawBlack, 255);
            MatDrawVLine(target, xin, y, yout, 3, kMatDrawBlack, 255);
            MatDrawHLine(target, x, xout, y, 3, kMatDrawBlack, 255);
            MatDrawHLine(target, x, xout, yin, 3, kMatDrawBlack, 255);
        }
    }
    // Centre marks.
    MatDrawHLine(target, xl - L, xl, cy, 3, kMatDrawBlack, 255);
    MatDrawHLine(target, xr, xr + L, cy, 3, kMatDrawBlack, 255);
    for (int k = 0; k < pages; ++k) {
        MatDrawVLine(target, centres[k], yt - L, yt, 3, kMatDrawBlack, 255);
        MatDrawVLine(target, centres[k], yb, yb + L, 3, kMatDrawBlack, 255);
    }
}

void CMaterial::RenderStage(koru::CImageTile32& target, const TMaterialRenderParams& p, int rowOffset,
                            int jobSlot) const
{
    if (p.hideGuides)
        return;
    const TMaterialTransform& t = p.transform;
    // The offsets are cut to whole pixels one by one, so 0.6 and 0.6 add up to 0, not 1. The view
    // moves the panel but doesn't scale its size.
    const int64_t x = int64_t(m_rect.x) + MatDrawTrunc(t.ox) + MatDrawTrunc(t.dx * t.sx);
    const int64_t y = int64_t(m_rect.y) + MatDrawTrunc(t.oy) + MatDrawTrunc(t.dy * t.sy) + rowOffset;
    TRect r;
    if (!MatDrawClip(target, x, y, m_rect.w, m_rect.h, r))
        return;
    // The white ground is all that shows while m_bitmap32 is empty, as after Render3D has freed
    // it.
    TBlendContext32 fill;
    fill.InitOpForSlot(kOpCopy, -1);
    fill.colour = 0xFFFFFFFFu;
    target.ApplyRect(&fill, r.x, r.y, r.w, r.h);
    if (m_bitmap32.Width() <= 0 || !MatDrawNear(x, y))
        return;
    TBlendContext32 ctx;
    ctx.InitOpForSlot(kOpNormal, jobSlot);
    ctx.opacity = m_params.alpha;
    // Takes the unclipped position, so the picture's pixel 0, 0 stays on the panel's corner even
    // when that corner lies outside the target.
    koru::BltRectTile32ToTile32(&ctx, target, int(x), int(y), m_bitmap32, 0, 0, m_bitmap32.Width(), m_bitmap32.Height(),
                                nullptr);
}
