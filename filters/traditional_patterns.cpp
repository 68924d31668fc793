/*
 * Draws one repeat of a traditional pattern into a plain image and copies it into the tiled image
 * a fill can stamp. BuildWagaraPattern chooses a generator by kind, and the generator builds its
 * figure by one of three routes: polygons filled straight onto the ground, discs drawn and carved
 * in 8-bit masks that are then blended once in fg, or plain rectangles and rows. A shape that
 * crosses a tile edge is drawn again wherever the repeat brings it back, so the cut parts meet in
 * the neighbouring tile. No state is kept between calls, and y grows downward throughout.
 */
#include "filters/traditional_patterns.h"

#include <algorithm>
#include <cmath>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/raster/disc_plain.h"
#include "core/raster/poly_fill.h"
#include "core/tile/tiled_blit.h"
#include "core/util/numeric.h"
#include "tools/base/polygon_geometry.h"

using koru::CImage32;
using koru::CImage8;

namespace {

// Sizes the tile and fills it with the ground.
void PatternGround(CImage32& tile, int w, int h, uint32_t bg)
{
    tile.Resize(w, h);
    tile.Fill(bg);
}

// Both axes antialiased by the flag; even-odd unless nonZero.
void PatternFillBoth(CImage32& tile, const TPolygon& polygon, uint32_t fg, bool antialias, bool nonZero = false)
{
    CPolyFill fill;
    fill.Init(antialias);
    if (nonZero)
        fill.SetNonZeroWinding();
    fill.FillImage32(tile, polygon, fg, 255);
}

// Rows antialiased by the flag, spans not; non-zero rule.
void PatternFillRows(CImage32& tile, const TPolygon& polygon, uint32_t fg, bool antialias)
{
    CPolyFill fill;
    fill.verticalAntialias = antialias;
    fill.SetNonZeroWinding();
    fill.FillImage32(tile, polygon, fg, 255);
}

// Full opacity, 5 x 5 sub-samples per edge pixel, normal blending.
template <class TParams>
TParams PatternDiscParams(typename TParams::Colour colour, bool antialias)
{
    TParams params;
    params.colour = colour;
    params.opacity = 255;
    params.antialias = antialias ? 1 : 0;
    params.gridSize = 5;
    params.stepX = params.stepY = 1;
    params.composeOver = 1;
    return params;
}

// The disc replaces what lies under it in proportion to its coverage.
void PatternMaskDisc(CImage8& mask, double x, double y, double r, uint8_t value, bool antialias)
{
    DrawDiscAA8(PatternDiscParams<TDabParams8>(value, antialias), mask, TDisc{x, y, r});
}

void PatternColourDisc(CImage32& tile, double x, double y, double r, uint32_t fg, bool antialias)
{
    DrawDiscAA32(PatternDiscParams<TDabParams32>(fg, antialias), tile, TDisc{x, y, r});
}

// The mask as fg's coverage over the tile.
void PatternMaskBlend(CImage32& tile, const CImage8& mask, uint32_t fg)
{
    // The mask holds coverage alone, so the colour has to come from the context. Where the mask is
    // 0 the ground stays as it was, which lets a figure be carved in the mask over a transparent
    // ground too.
    TBlendContext32 ctx;
    ctx.Init(kOpNormal);
    ctx.opacity = 255;
    ctx.colour = fg;
    koru::BltRectImage8ToImage32(&ctx, tile, 0, 0, mask, 0, 0, mask.Width(), mask.Height());
}

// dst combined with src by op (8 multiply, 7 subtract, 5 add).
void PatternMaskCombine(CImage8& dst, const CImage8& src, int op)
{
    TBlendContext8 ctx;
    ctx.Init(op);
    ctx.opacity = 255;
    koru::BltRectImage8ToImage8(&ctx, dst, 0, 0, src, 0, 0, src.Width(), src.Height());
}

// A cleared mask of the size.
void PatternMask(CImage8& mask, int w, int h)
{
    mask.Resize(w, h);
    mask.Fill(0);
}

// Widens an open line into a polygon and fills it with the non-zero rule on either path, so a band
// that overlaps itself at a bend is not hollowed out there. The rows flag chooses antialiasing on
// rows alone instead of on both axes.
void PatternStroke(CImage32& tile, const TPolygon& line, double width, uint32_t fg, bool antialias, bool rows)
{
    TPolygon band;
    MakeStrokePolygon(band, line, width);
    if (rows)
        PatternFillRows(tile, band, fg, antialias);
    else
        PatternFillBoth(tile, band, fg, antialias, true);
}

// Rotates about the origin. Because y grows downward, a positive angle turns clockwise on screen:
// (0, -10) by 60 degrees gives (8.66, -5), up becoming up and to the right.
TPointD PatternTurn(const TPointD& d, double degrees)
{
    const double t = DegToRad(degrees), c = std::cos(t), s = std::sin(t);
    return TPointD(d.x * c - d.y * s, d.x * s + d.y * c);
}

// The 27 moves of the Sayagata motif: direction, count.
const int kSayagataMoves[27][2] = {
    {1, 7}, {2, 1}, {3, 1}, {2, 1}, {3, 1}, {0, 1}, {3, 1}, {2, 7}, {1, 1}, {0, 1}, {1, 1}, {2, 1}, {1, 1}, {2, 1},
    {3, 7}, {0, 1}, {1, 1}, {0, 1}, {1, 1}, {2, 1}, {1, 1}, {0, 7}, {3, 1}, {2, 1}, {3, 1}, {0, 1}, {3, 1},
};

}  // namespace

// The outline is regular when rx = sqrt(3) x ry: the upright sides are 2ry long and the slanted
// ones sqrt(rx^2 + ry^2) = 2ry. The first point is repeated at the end, as in the other contours
// this code passes to MakeRingPolygon.
void MakeHexagon(TPolygon& out, double cx, double cy, double rx, double ry)
{
    out = {{cx - rx, cy - ry}, {cx, cy - 2 * ry}, {cx + rx, cy - ry}, {cx + rx, cy + ry},
           {cx, cy + 2 * ry},  {cx - rx, cy + ry}, {cx - rx, cy - ry}};
}

void MakeHexagonRing(TPolygon& out, double cx, double cy, double rx, double ry, double width)
{
    TPolygon hexagon;
    MakeHexagon(hexagon, cx, cy, rx, ry);
    MakeRingPolygon(out, hexagon, width);
}

// The discs must go from large to small, since each overwrites the middle of the one before. With
// r = 60 the radii are 60, 50, 40, 30, 20 and 10, which leaves rings at 50..60, 30..40 and 10..20.
// The zero discs also erase anything drawn there earlier, so a later set hides the part of an
// earlier set that it overlaps.
void DrawConcentricRings8(CImage8& mask, double cx, double cy, double r, bool antialias)
{
    const double r6 = r / 6.0;
    PatternMaskDisc(mask, cx, cy, r, 255, antialias);
    PatternMaskDisc(mask, cx, cy, 5 * r6, 0, antialias);
    PatternMaskDisc(mask, cx, cy, 4 * r6, 255, antialias);
    PatternMaskDisc(mask, cx, cy, 3 * r6, 0, antialias);
    PatternMaskDisc(mask, cx, cy, 2 * r6, 255, antialias);
    PatternMaskDisc(mask, cx, cy, r6, 0, antialias);
}

// Each direction is turned from the one before, so the order of the four lines matters. For u = 10
// they are (8.66, -5), (8.66, 5), (-8.66, 5) and (-8.66, -5): D2 is the reverse of D0 and D3 the
// reverse of D1.
void GetSayagataDirections(double u, TPointD out[4])
{
    out[0] = PatternTurn(TPointD(0.0, -u), 60.0);
    out[1] = PatternTurn(out[0], 60.0);
    out[2] = PatternTurn(out[1], 120.0);
    out[3] = PatternTurn(out[2], 60.0);
}

void SayagataStep(TPointD& point, const TPointD directions[4], int direction, int count)
{
    // Masking with 3 wraps the index into the four directions, so 4 means 0 and -1 means 3.
    point.x += count * directions[direction & 3].x;
    point.y += count * directions[direction & 3].y;
}

// The point is moved first and then stored, so it carries the position from one move to the next
// and the starting point is not added here; the caller puts that in itself.
void SayagataStepAppend(TPolygon& polygon, TPointD& point, const TPointD directions[4], int direction, int count)
{
    SayagataStep(point, directions, direction, count);
    polygon.push_back(point);
}

void DrawSayagataMotif(CImage32& tile, const TPointD& origin, double u, uint32_t fg, bool antialias)
{
    TPointD d[4];
    GetSayagataDirections(u, d);
    // The origin is the first of the 28 points. The moves take 12 steps along D0 and 13 along each
    // other direction, so the last point lies one D2 step from the origin and the fill's closing
    // edge supplies the missing D0 step.
    TPolygon polygon{origin};
    TPointD p = origin;
    for (const auto& move : kSayagataMoves)
        SayagataStepAppend(polygon, p, d, move[0], move[1]);
    PatternFillRows(tile, polygon, fg, antialias);
}

void DrawSeigaiha(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    const int a = size, d = a / 2;
    PatternGround(tile, 2 * a, a, bg);
    CImage8 mask;
    PatternMask(mask, 2 * a, a);
    // The order runs from the back scallop to the front one, each set of rings covering part of
    // those before it. For a = 40 the centres are (40, 20), (0, 40), (80, 40) and (40, 60), all
    // with radius 40. The last is the first moved down by one tile height, and the two side ones
    // are the same scallop seen from both edges.
    const double centres[4][2] = {{double(a), double(d)}, {0.0, 2.0 * d}, {2.0 * a, 2.0 * d}, {double(a), double(a + d)}};
    for (const auto& c : centres)
        DrawConcentricRings8(mask, c[0], c[1], a, antialias);
    PatternMaskBlend(tile, mask, fg);
}

void DrawHishiSeigaiha(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    const double a = size, w = a / 15.0;
    PatternGround(tile, 2 * size, size, bg);
    TPolygon ring;
    // The rhombus touches the middle of all four tile edges, and its sides have slope 1/2, which
    // every stroke below follows.
    MakeRingPolygon(ring, {{a, 0.0}, {2 * a, a / 2}, {a, a}, {0.0, a / 2}, {a, 0.0}}, w);
    PatternFillBoth(tile, ring, fg, antialias, true);
    // The first four lines run parallel to the lower sides of the rhombus, outside it, and are cut
    // off at the tile edge. The last three are chevrons nested inside, with tips at a/4, a/2 and
    // 3a/4 on the centre line and feet on the lower sides: at x = a/4 that side is at y = 5a/8.
    const TPolygon strokes[] = {
        {{-a / 2, a / 2}, {a, 5 * a / 4}},
        {{-a / 2, 3 * a / 4}, {a, 3 * a / 2}},
        {{5 * a / 2, a / 2}, {a, 5 * a / 4}},
        {{5 * a / 2, 3 * a / 4}, {a, 3 * a / 2}},
        {{a / 4, 5 * a / 8}, {a, a / 4}, {7 * a / 4, 5 * a / 8}},
        {{a / 2, 3 * a / 4}, {a, a / 2}, {3 * a / 2, 3 * a / 4}},
        {{3 * a / 4, 7 * a / 8}, {a, 3 * a / 4}, {5 * a / 4, 7 * a / 8}},
    };
    for (const TPolygon& line : strokes)
        PatternStroke(tile, line, w, fg, antialias, false);
    // Each line starts on the upper left side of the rhombus and runs up and to the left past the
    // corner. For a = 80 and k = 1 it goes from (20, 30) to (-140, -50), leaving the tile at (0,
    // 20). The next loop mirrors this on the upper right side.
    for (int k = 1; k <= 3; ++k)
        PatternStroke(tile, {{k * a / 4, a / 2 - k * a / 8}, {k * a / 4 - 2 * a, -a / 2 - k * a / 8}}, w, fg, antialias,
                      false);
    for (int k = 1; k <= 3; ++k)
        PatternStroke(tile, {{a + k * a / 4, k * a / 8}, {3 * a + k * a / 4, k * a / 8 - a}}, w, fg, antialias, false);
}

void DrawSippou(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    const int a = size, r = a / 2;
    CImage8 lenses, centre;
    PatternMask(lenses, a, a);
    PatternMask(centre, a, a);
    const int corners[4][2] = {{0, 0}, {a, 0}, {0, a}, {a, a}};
    for (const auto& c : corners)
        PatternMaskDisc(lenses, c[0], c[1], r, 255, antialias);
    PatternMaskDisc(centre, r, r, r, 255, antialias);
    // The product keeps only what both masks cover, which is the four lenses where the centre disc
    // overlaps the corner discs. For a = 40 the radii are 20 and the centres 28.3 apart, so a lens
    // is 11.7 wide at its thickest.
    PatternMaskCombine(lenses, centre, kOpMulLocked);
    PatternGround(tile, a, a, bg);
    PatternMaskBlend(tile, lenses, fg);
}

void DrawSippou2(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    const int a = size, r = a / 2;
    CImage8 result, outer, inner;
    PatternMask(result, a, a);
    const int centres[5][2] = {{r, r}, {0, 0}, {a, 0}, {0, a}, {a, a}};
    // Each circle is made as a ring in its own mask and only then added to the result; subtracting
    // the inner disc from the result directly would cut through rings already there. Both work
    // masks are cleared for each circle. For a = 100 the ring runs from radius 46.5 to 53.5.
    for (const auto& c : centres) {
        PatternMask(outer, a, a);
        PatternMask(inner, a, a);
        PatternMaskDisc(outer, c[0], c[1], 1.07 * r, 255, antialias);
        PatternMaskDisc(inner, c[0], c[1], 0.93 * r, 255, antialias);
        PatternMaskCombine(outer, inner, kOpSubLocked);
        PatternMaskCombine(result, outer, kOpAddLocked);
    }
    PatternGround(tile, a, a, bg);
    PatternMaskBlend(tile, result, fg);
}

void DrawSankiKuzushi(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    const int a = size;
    CImage32 across, down;
    PatternGround(across, a, a, bg);
    PatternGround(down, a, a, bg);
    // Fractional bars are used only when a / 8 is not whole and edges may be soft: a = 20 gives
    // bars 2.5 thick starting at 1.25, 6.25, 11.25 and 16.25. Otherwise whole-pixel rectangles
    // keep the edges sharp. There the margin is truncated, so a = 40 gives bars 5 thick at 2, 12,
    // 22 and 32, with 2 pixels above the first and 3 below the last.
    if (antialias && a % 8 != 0) {
        const double t = a / 8.0, m = t / 2.0;
        for (int k = 0; k < 4; ++k) {
            const double y = m + 2.0 * t * k;
            PatternFillBoth(across, {{m, y}, {a - m, y}, {a - m, y + t}, {m, y + t}}, fg, true);
            PatternFillBoth(down, {{y, m}, {y + t, m}, {y + t, a - m}, {y, a - m}}, fg, true);
        }
    } else {
        const int m = a / 16, t = a / 8;
        for (int k = 0; k < 4; ++k) {
            const int p = m + 2 * t * k;
            across.FillRect(m, p, a - t, t, fg);
            down.FillRect(p, m, t, a - t, fg);
        }
    }
    // The four a x a copies cover the whole tile, so it needs no ground of its own. Equal blocks
    // sit on the diagonals, which makes the bar direction alternate across tile borders as well.
    tile.Resize(2 * a, 2 * a);
    tile.CopyImage(0, 0, across);
    tile.CopyImage(a, a, across);
    tile.CopyImage(a, 0, down);
    tile.CopyImage(0, a, down);
}

void DrawYagasuri(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool isLong, bool antialias)
{
    // N is the length of one feather and the tile is two of them high. For s = 20 in the short
    // form g = 4, L = 40, N = 60 and W = 88, giving a tile of 88 x 120.
    const int s = size, g = s / 5, L = isLong ? 3 * s : 2 * s, N = s + L, W = 4 * s + 2 * g;
    PatternGround(tile, W, 2 * N, bg);
    auto fill = [&](TPolygon polygon) { PatternFillBoth(tile, polygon, fg, antialias); };
    const double S = s, G = g, Ld = L, Nd = N, Wd = W;
    // The left arrow crosses the bottom edge, so each of its two slanted feathers is split: a
    // triangle at the top of the tile continues the piece drawn from y = N down to 2N. Its shaft,
    // from s to s + N, is whole.
    fill({{0, 0}, {S, 0}, {S, S}});
    fill({{S + G, 0}, {2 * S + G, 0}, {S + G, S}});
    tile.BlendRect(s, s, g, N, fg, 255);
    fill({{0, Nd}, {S, 2 * S + Ld}, {S, 2 * Nd}, {0, 2 * Nd}});
    fill({{2 * S + G, Nd}, {2 * S + G, 2 * Nd}, {S + G, 2 * Nd}, {S + G, 2 * S + Ld}});
    // The right arrow is the left one moved by N, so here the feathers are whole and the shaft is
    // split. For s = 20 it covers 80..120 and goes on at 0..20 in the next tile.
    fill({{2 * S + G, 0}, {3 * S + G, S}, {3 * S + G, 2 * S + Ld}, {2 * S + G, Nd}});
    fill({{Wd, 0}, {Wd, Nd}, {Wd - S, 2 * S + Ld}, {Wd - S, S}});
    tile.BlendRect(3 * s + g, 0, g, s, fg, 255);
    tile.BlendRect(3 * s + g, 2 * s + L, g, L, fg, 255);
}

void DrawUroko(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    // Two rows of nearly equilateral triangles of side a fit in H, each about 0.866a high; a = 40
    // gives H = 69 and l = 34. The second row is shifted by half a side, so its triangle is drawn
    // as two halves at the left and right edges.
    const int a = size, H = int(std::sqrt(3.0) * a), h = a / 2, l = H / 2;
    PatternGround(tile, a, H, bg);
    const double A = a, Hd = H, hd = h, ld = l;
    PatternFillBoth(tile, {{hd, 0}, {A, ld}, {0, ld}}, fg, antialias);
    PatternFillBoth(tile, {{0, ld}, {hd, Hd}, {0, Hd}}, fg, antialias);
    PatternFillBoth(tile, {{A, ld}, {A, Hd}, {hd, Hd}}, fg, antialias);
}

void DrawHoundsTooth(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    const int a = size, h = a / 2;
    PatternGround(tile, 2 * a, 2 * a, bg);
    // One quarter is solid, the one right of it stays ground, and the other two carry diagonal
    // stripes. For a = 40 the stripes fill x + y from 20 to 40 and 60 to 80 in the upper left
    // quarter, and from 80 to 100 and 120 to 140 in the lower right.
    tile.FillRect(0, a, a, a, fg);
    const double A = a, hd = h;
    PatternFillBoth(tile, {{hd, 0}, {A, 0}, {0, A}, {0, hd}}, fg, antialias);
    PatternFillBoth(tile, {{A, hd}, {A, A}, {hd, A}}, fg, antialias);
    PatternFillBoth(tile, {{A, A}, {A + hd, A}, {A, A + hd}}, fg, antialias);
    PatternFillBoth(tile, {{2 * A, A}, {2 * A, A + hd}, {A + hd, 2 * A}, {A, 2 * A}}, fg, antialias);
}

void DrawPolkaDot(CImage32& tile, int size, uint32_t fg, uint32_t bg, int density, bool antialias)
{
    const int a = size;
    PatternGround(tile, a, a, bg);
    // The four corner dots each leave a quarter in the tile and join into one dot when it repeats.
    // For a = 40 and density 50 the radius is 10. From density 71 on, the centre dot runs into the
    // corner dots, as the radius passes a x sqrt(2) / 4.
    const double r = std::clamp(density, 5, 100) / 200.0 * a, half = a / 2.0;
    const double centres[5][2] = {{0, 0}, {double(a), 0}, {0, double(a)}, {double(a), double(a)}, {half, half}};
    for (const auto& c : centres)
        PatternColourDisc(tile, c[0], c[1], r, fg, antialias);
}

void DrawSuriBitta(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    const int a = size;
    PatternGround(tile, a, a, bg);
    const double half = a / 2.0;
    TPolygon square;
    MakeRotatedEllipsePolygon(square, half, half, 0.85 * a, 0.85 * a, 0.0, 0.4);
    // The fill is set up here because PatternFillBoth works at full opacity only, while this shape
    // goes on at 128 of 255. The disc follows at full opacity so that it stands out solid on top.
    CPolyFill fill;
    fill.Init(antialias);
    fill.FillImage32(tile, square, fg, 128);
    PatternColourDisc(tile, half, half, 0.15 * a, fg, antialias);
}

void DrawKikkou(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    // The truncated e is used for both the tile and the hexagons, so their sides fall exactly on
    // the tile edges. For s = 20, e = 34 and m = 4: the tile is 68 x 120, the large outline 12
    // wide and the small ones 4.
    const int s = size, e = int(std::sqrt(3.0) * s), m = int(0.2 * s);
    PatternGround(tile, 2 * e, 6 * s, bg);
    const double E = e, S = s, M = m;
    TPolygon ring;
    MakeHexagonRing(ring, E, 3 * S, E, S, 3 * M);
    PatternFillRows(tile, ring, fg, antialias);
    const double rx = int(0.7 * e), ry = int(0.7 * s);
    const double centres[5][2] = {{E, 3 * S}, {0, 0}, {2 * E, 0}, {0, 6 * S}, {2 * E, 6 * S}};
    for (const auto& c : centres) {
        MakeHexagonRing(ring, c[0], c[1], rx, ry, M);
        PatternFillRows(tile, ring, fg, antialias);
    }
    // The large hexagon is drawn only around the tile centre, and its slanted sides serve the
    // corner hexagons too. These two strokes add the upright sides the corner hexagons share,
    // which lie on x = E above and below the centre one.
    PatternStroke(tile, {{E, S}, {E, -S}}, 3 * M, fg, antialias, true);
    PatternStroke(tile, {{E, 5 * S}, {E, 7 * S}}, 3 * M, fg, antialias, true);
}

void DrawCheckerBoard(CImage32& tile, int size, uint32_t fg, uint32_t bg)
{
    const int a = size;
    PatternGround(tile, 2 * a, 2 * a, bg);
    tile.FillRect(0, 0, a, a, fg);
    tile.FillRect(a, a, a, a, fg);
}

void DrawAsanoha(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    const int a = size, W = int(2.0 * std::sqrt(3.0) * a);
    PatternGround(tile, W, 2 * a, bg);
    // C is halved as a double so that the star stays centred when W is odd: a = 60 gives W = 207
    // and C = 103.5. The offset v makes the four rhombi equal-sided, each side about 1.155a, apart
    // from the truncation of W.
    const double A = a, Wd = W, C = W / 2.0, v = a / (2.0 * std::sqrt(3.0));
    TPolygon shape;
    const double bars[5][4] = {{C, 0, C, 3 * A}, {0, 0, 0, 3 * A}, {Wd, 0, Wd, 3 * A}, {0, 0, Wd, 2 * A}, {0, 2 * A, Wd, 0}};
    for (const auto& b : bars) {
        MakeBarPolygon(shape, b[0], b[1], A / 30.0, b[2], b[3], A / 30.0);
        PatternFillRows(tile, shape, fg, antialias);
    }
    // Each rhombus runs from the tile centre to one corner, and the other three mirror the first.
    // The diagonal bars above pass along their long axes.
    const TPolygon rings[] = {
        {{C, A}, {C / 2 - v, A}, {0, 0}, {C / 2 + v, 0}, {C, A}},
        {{C, A}, {3 * C / 2 + v, A}, {Wd, 0}, {3 * C / 2 - v, 0}, {C, A}},
        {{C, A}, {C / 2 - v, A}, {0, 2 * A}, {C / 2 + v, 2 * A}, {C, A}},
        {{C, A}, {3 * C / 2 + v, A}, {Wd, 2 * A}, {3 * C / 2 - v, 2 * A}, {C, A}},
    };
    for (const TPolygon& r : rings) {
        MakeRingPolygon(shape, r, A / 15.0);
        PatternFillRows(tile, shape, fg, antialias);
    }
}

void DrawTatewaku(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    const int a = size, H = int(2.5 * a);
    PatternGround(tile, a, H, bg);
    const double h = a / 16.0;
    for (int y = 0; y < H; ++y) {
        // The cosine makes one full turn over H rows, so the lines join when the tile repeats
        // downward. The right line mirrors the left. For a = 112 the left centre swings between 44
        // and 12 and the right between 68 and 100; with the half width of 7 both stay inside the
        // tile, so nothing has to wrap sideways.
        const double f = std::cos(2.0 * kPi * y / H) * a / 7.0;
        const double gl = a / 4.0 + f, gr = 3.0 * a / 4.0 - f;
        if (antialias) {
            tile.DrawHLineAA(gl - h, gl + h, y, fg, 255);
            tile.DrawHLineAA(gr - h, gr + h, y, fg, 255);
        } else {
            tile.DrawHLine(int(gl - h), int(gl + h), y, fg, 255);
            tile.DrawHLine(int(gr - h), int(gr + h), y, fg, 255);
        }
    }
}

void DrawHundouTsunagi(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    const int a = size;
    PatternGround(tile, a, a, bg);
    CImage8 mask;
    PatternMask(mask, a, a);
    const double r = a / 2.0;
    // The full disc must come first, because the two zero discs then bite into it from opposite
    // corners. For a = 40 the waist left between the bites is 56.6 - 40 = 16.6 wide.
    PatternMaskDisc(mask, r, r, r, 255, antialias);
    PatternMaskDisc(mask, 0, 0, r, 0, antialias);
    PatternMaskDisc(mask, a, a, r, 0, antialias);
    PatternMaskBlend(tile, mask, fg);
}

void DrawSayagata(CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias)
{
    const double u = size / 4.0;
    TPointD d[4];
    GetSayagataDirections(u, d);
    // The lower bound of 1 keeps the tile from being empty at very small sizes. For size 40, u is
    // 10 and the tile is 87 x 100.
    const int w = std::max(1, int(std::round(10.0 * d[0].x))), h = std::max(1, int(std::round(20.0 * d[1].y)));
    PatternGround(tile, w, h, bg);
    const TPointD P(10.0 * d[0].x, 10.0 * d[0].y), Q(10.0 * d[1].x, 10.0 * d[1].y);
    // Before rounding, P is (w, -h/2) and Q is (w, h/2), so the seven origins fall on multiples of
    // w and h/2. Those outside the tile are needed because their motifs reach back into it.
    const TPointD origins[7] = {
        {0.0, 0.0},
        P,
        {(P.x + Q.x) / 2, (P.y + Q.y) / 2},
        {3 * P.x / 2 + Q.x / 2, 3 * P.y / 2 + Q.y / 2},
        {(Q.x - P.x) / 2, (Q.y - P.y) / 2},
        {P.x + Q.x, P.y + Q.y},
        Q,
    };
    for (const TPointD& o : origins)
        DrawSayagataMotif(tile, o, u, fg, antialias);
}

void DrawVerticalStripes(CImage32& tile, int size, uint32_t fg, uint32_t bg)
{
    PatternGround(tile, size, size, bg);
    // The halving truncates, so an odd size gives the extra pixel to the ground: size 5 has 2
    // columns of fg and 3 of bg.
    tile.FillRect(0, 0, size / 2, size, fg);
}

void DrawHorizontalStripes(CImage32& tile, int size, uint32_t fg, uint32_t bg)
{
    PatternGround(tile, size, size, bg);
    tile.FillRect(0, 0, size, size / 2, fg);
}

bool BuildWagaraPattern(koru::CImageTile32& pattern, int kind, int size, uint32_t fg, uint32_t bg, int density,
                        bool transparent)
{
    // The ground is replaced before any generator runs, so one test serves all kinds.
    if (transparent)
        bg = 0;
    CImage32 tile;
    const bool aa = true;
    switch (kind) {
    case kPatternSeigaiha: DrawSeigaiha(tile, size, fg, bg, aa); break;
    case kPatternHishiSeigaiha: DrawHishiSeigaiha(tile, size, fg, bg, aa); break;
    case kPatternSippou: DrawSippou(tile, size, fg, bg, aa); break;
    case kPatternSippou2: DrawSippou2(tile, size, fg, bg, aa); break;
    case kPatternSankiKuzushi: DrawSankiKuzushi(tile, size, fg, bg, aa); break;
    // The tile is about 4.4 times the size passed in, so half of it goes in: size 40 gives 88 x
    // 120 here and 88 x 160 for the long form.
    case kPatternYagasuri: DrawYagasuri(tile, size / 2, fg, bg, false, aa); break;
    case kPatternYagasuri2: DrawYagasuri(tile, size / 2, fg, bg, true, aa); break;
    case kPatternUroko: DrawUroko(tile, size, fg, bg, aa); break;
    case kPatternHoundsTooth: DrawHoundsTooth(tile, size, fg, bg, aa); break;
    case kPatternPolkaDot: DrawPolkaDot(tile, size, fg, bg, density, aa); break;
    case kPatternSuriBitta: DrawSuriBitta(tile, size, fg, bg, aa); break;
    case kPatternKikkou: DrawKikkou(tile, int(size * 0.5), fg, bg, aa); break;
    case kPatternCheckerBoard: DrawCheckerBoard(tile, size, fg, bg); break;
    case kPatternAsanoha: DrawAsanoha(tile, size, fg, bg, aa); break;
    case kPatternTatewaku: DrawTatewaku(tile, size, fg, bg, aa); break;
    case kPatternHundouTsunagi: DrawHundouTsunagi(tile, size, fg, bg, aa); break;
    case kPatternSayagata: DrawSayagata(tile, size, fg, bg, aa); break;
    case kPatternVerticalStripes: DrawVerticalStripes(tile, size, fg, bg); break;
    case kPatternHorizontalStripes: DrawHorizontalStripes(tile, size, fg, bg); break;
    // Returning here skips the copy below, which is the only place the pattern is written.
    default: return false;
    }
    return pattern.CopyFromImage32(tile);
}
