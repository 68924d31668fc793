#pragma once
// The comic line effects over their parameter records (core/raster/line_effect.h): concentration lines
// (TLineConcentParams::Draw), flow lines (TLineRyusenParams::Draw) and the sea-urchin flash
// (TLineUrchinParams::Draw), as free functions with the record first.
//
// Fields as the effects read them: area is the clip rect (empty: no test; moved in place by minus the
// offset on every run), drawAsLines the lines-only switch, spacing the line width (the strokes'
// half-width and the spacing unit of their count), positionRandom the density randomness, selection the
// mask whose content rectangle replaces the area argument; the concentration's spread is its aspect, the
// flow's tapered flag makes wedges, the urchin's spikeShapeA and spikeShapeB taper the outer and the inner
// end, spikeFactor is the fade position and innerRadiusRandom the offset randomness.
//
// Strokes are placed in draw order with the calling thread's generator (Random01), each drawing all its
// random values before the clip test, so a seed gives the same strokes whatever the clip rect and scale.
// Each stroke not clipped is scaled and drawn into every target that is set (32, 8, then 1 bit): a
// polygon through CPolyFill (antialias flag, quality 4 with highQuality) at opacity 255, or in lines-only
// mode a one-pixel line (DrawLineAA at alpha 255 for 32 and 8 bits, DrawLine for 1 bit). Progress is
// reported after every stroke as (index, count).

#include <vector>

#include "core/image/point.h"
#include "core/image/rect.h"
#include "core/raster/line_effect.h"
#include "core/tile/tiled_image.h"

// One stroke at scale 1: from first to second, half-width widthFactor x scale x line width.
struct TLineStroke {
    TPointD first;
    TPointD second;
    double widthFactor = 1.0;
    bool clipped = false;
};

// The strokes of each effect in draw order, the clip test applied (the record's clip rect is moved by
// minus its offset, the area replaced by the selection's content rectangle when there is one).
void PlaceLineConcent(TLineConcentParams& params, TRect& area, double cx, double cy, std::vector<TLineStroke>& out);
void PlaceLineRyusen(TLineRyusenParams& params, TRect& area, std::vector<TLineStroke>& out);
void PlaceLineUrchin(TLineUrchinParams& params, TRect& area, double cx, double cy, std::vector<TLineStroke>& out);

void DrawLineConcent(TLineConcentParams& params, TRect& area, double scale, double cx, double cy);
void DrawLineRyusen(TLineRyusenParams& params, TRect& area, double scale);
void DrawLineUrchin(TLineUrchinParams& params, TRect& area, double scale, double cx, double cy);

// The target and its colour or value set, then the effect drawn (TLine...Params::DrawTile32/8/1).
void DrawLineConcentTile32(TLineConcentParams& params, koru::CImageTile32* target, TRect& area, double scale,
                           double cx, double cy, uint32_t colour);
void DrawLineConcentTile8(TLineConcentParams& params, koru::CImageTile8* target, TRect& area, double scale,
                          double cx, double cy, uint8_t value);
void DrawLineConcentTile1(TLineConcentParams& params, koru::CImageTile1* target, TRect& area, double scale,
                          double cx, double cy, uint8_t bit);
void DrawLineRyusenTile32(TLineRyusenParams& params, koru::CImageTile32* target, TRect& area, double scale,
                          uint32_t colour);
void DrawLineRyusenTile8(TLineRyusenParams& params, koru::CImageTile8* target, TRect& area, double scale,
                         uint8_t value);
void DrawLineRyusenTile1(TLineRyusenParams& params, koru::CImageTile1* target, TRect& area, double scale,
                         uint8_t bit);
void DrawLineUrchinTile32(TLineUrchinParams& params, koru::CImageTile32* target, TRect& area, double scale,
                          double cx, double cy, uint32_t colour);
void DrawLineUrchinTile8(TLineUrchinParams& params, koru::CImageTile8* target, TRect& area, double scale,
                         double cx, double cy, uint8_t value);
void DrawLineUrchinTile1(TLineUrchinParams& params, koru::CImageTile1* target, TRect& area, double scale,
                         double cx, double cy, uint8_t bit);

// The dialogs' names of the same drawings.
inline void DrawLineConcent32(TLineConcentParams& p, koru::CImageTile32* t, TRect& area, double scale, double cx,
                              double cy, uint32_t colour)
{
    DrawLineConcentTile32(p, t, area, scale, cx, cy, colour);
}
inline void DrawLineConcent8(TLineConcentParams& p, koru::CImageTile8* t, TRect& area, double scale, double cx,
                             double cy, uint8_t value)
{
    DrawLineConcentTile8(p, t, area, scale, cx, cy, value);
}
inline void DrawLineConcent1(TLineConcentParams& p, koru::CImageTile1* t, TRect& area, double scale, double cx,
                             double cy, uint8_t bit)
{
    DrawLineConcentTile1(p, t, area, scale, cx, cy, bit);
}
inline void DrawLineRyusen32(TLineRyusenParams& p, koru::CImageTile32* t, TRect& area, double scale, uint32_t colour)
{
    DrawLineRyusenTile32(p, t, area, scale, colour);
}
inline void DrawLineRyusen8(TLineRyusenParams& p, koru::CImageTile8* t, TRect& area, double scale, uint8_t value)
{
    DrawLineRyusenTile8(p, t, area, scale, value);
}
inline void DrawLineRyusen1(TLineRyusenParams& p, koru::CImageTile1* t, TRect& area, double scale, uint8_t bit)
{
    DrawLineRyusenTile1(p, t, area, scale, bit);
}
inline void DrawLineUrchin32(TLineUrchinParams& p, koru::CImageTile32* t, TRect& area, double scale, double cx,
                             double cy, uint32_t colour)
{
    DrawLineUrchinTile32(p, t, area, scale, cx, cy, colour);
}
inline void DrawLineUrchin8(TLineUrchinParams& p, koru::CImageTile8* t, TRect& area, double scale, double cx,
                            double cy, uint8_t value)
{
    DrawLineUrchinTile8(p, t, area, scale, cx, cy, value);
}
inline void DrawLineUrchin1(TLineUrchinParams& p, koru::CImageTile1* t, TRect& area, double scale, double cx,
                            double cy, uint8_t bit)
{
    DrawLineUrchinTile1(p, t, area, scale, cx, cy, bit);
}
