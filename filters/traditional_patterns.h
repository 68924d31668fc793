#pragma once
// The repeat tiles of the nineteen traditional patterns. Each generator sizes the tile to its pattern's
// repeat, fills it with bg (0xAARRGGBB; 0 for a transparent ground) and draws the pattern in fg; shapes
// reaching past the tile's edges are cut off there. The tile repeats at its own width and height.
//
// Tile sizes for the size a it receives: Seigaiha and Hishi Seigaiha 2a x a; Sippou, Sippou 2, Polka Dot,
// Suri Bitta, Hundou Tsunagi and the stripes a x a; Sanki Kuzushi, Hound's Tooth and Checker Board
// 2a x 2a; Yagasuri (4a + 2g) x 6a or x 8a (long), g = a / 5; Uroko a x trunc(sqrt(3) a); Kikkou
// 2e x 6a, e = trunc(sqrt(3) a); Asanoha trunc(2 sqrt(3) a) x 2a; Tatewaku a x trunc(2.5 a); Sayagata
// round(10 D0.x) x round(20 D1.y) of its lattice directions.

#include <cstdint>

#include "core/image/image.h"
#include "core/image/point.h"
#include "core/tile/tiled_image.h"

// Pattern kinds in the order of the pattern list; the names are the filter table's ids 1000 + kind.
enum : int {
    kPatternSeigaiha = 0,
    kPatternHishiSeigaiha,
    kPatternSippou,
    kPatternSippou2,
    kPatternSankiKuzushi,
    kPatternYagasuri,
    kPatternYagasuri2,
    kPatternUroko,
    kPatternHoundsTooth,
    kPatternPolkaDot,
    kPatternSuriBitta,
    kPatternKikkou,
    kPatternCheckerBoard,
    kPatternAsanoha,
    kPatternTatewaku,
    kPatternHundouTsunagi,
    kPatternSayagata,
    kPatternVerticalStripes,
    kPatternHorizontalStripes,
    kPatternCount
};

void DrawSeigaiha(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
void DrawHishiSeigaiha(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
void DrawSippou(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
void DrawSippou2(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
void DrawSankiKuzushi(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
void DrawYagasuri(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool isLong, bool antialias);
void DrawUroko(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
void DrawHoundsTooth(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
// density is clamped to 5..100; the dots' radius is density / 200 x size.
void DrawPolkaDot(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, int density, bool antialias);
void DrawSuriBitta(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
void DrawKikkou(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
void DrawCheckerBoard(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg);
void DrawAsanoha(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
void DrawTatewaku(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
void DrawHundouTsunagi(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
void DrawSayagata(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg, bool antialias);
void DrawVerticalStripes(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg);
void DrawHorizontalStripes(koru::CImage32& tile, int size, uint32_t fg, uint32_t bg);

// ---- Shapes of the generators ----
// The closed hexagon (cx - rx, cy - ry), (cx, cy - 2ry), (cx + rx, cy - ry), (cx + rx, cy + ry),
// (cx, cy + 2ry), (cx - rx, cy + ry) back to its first point, and its ring of the width.
void MakeHexagon(TPolygon& out, double cx, double cy, double rx, double ry);
void MakeHexagonRing(TPolygon& out, double cx, double cy, double rx, double ry, double width);
// Three rings of width r / 6 and an empty core, as six mask discs alternately 255 and 0 from radius r down.
void DrawConcentricRings8(koru::CImage8& mask, double cx, double cy, double r, bool antialias);
// The Sayagata lattice of unit u: D0 = (0, -u) turned by 60 degrees, D1 = D0 by 60, D2 = D1 by 120, D3 = D2
// by 60.
void GetSayagataDirections(double u, TPointD out[4]);
void SayagataStep(TPointD& point, const TPointD directions[4], int direction, int count);
void SayagataStepAppend(TPolygon& polygon, TPointD& point, const TPointD directions[4], int direction, int count);
// The 28-point motif from origin, filled row by row with the non-zero rule.
void DrawSayagataMotif(koru::CImage32& tile, const TPointD& origin, double u, uint32_t fg, bool antialias);

// The pattern tile of the kind (antialiased) copied into the tiled image the texture fill stamps. With
// transparent the ground is 0. Kinds 5 and 6 draw at size / 2, kind 11 at trunc(size x 0.5). False, with
// pattern unchanged, for a kind outside 0..18; false also when the copy fails.
bool BuildWagaraPattern(koru::CImageTile32& pattern, int kind, int size, uint32_t fg, uint32_t bg, int density,
                        bool transparent);
