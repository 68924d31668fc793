/*
 * Draws manga-style effect lines: strokes converging on a centre, parallel strokes at an angle,
 * and spikes around an ellipse. A Place function turns the parameters and area into a list of
 * strokes with two ends, a width factor and a clipped flag; a Draw function hands that list to
 * DrawStrokes, which scales it and paints it on every target set in the parameters. The Tile32,
 * Tile8 and Tile1 entries set one target and its value first. Placement works in unscaled
 * coordinates and writes to the caller's parameters and area, so both carry state from one run to
 * the next.
 */
#include "filters/line_effects.h"

#include <algorithm>
#include <cmath>

#include "core/raster/poly_fill.h"
#include "core/util/numeric.h"
#include "core/util/progress.h"
#include "core/util/random.h"
#include "tools/base/polygon_geometry.h"

using namespace koru;

namespace {

// Far more than any canvas needs at a line width of one pixel.
constexpr int kMaxStrokes = 1 << 20;

// A rect without positive width and height means no clipping, not that everything is clipped.
bool HasClip(const TRect& r) { return r.w > 0 && r.h > 0; }

// The common start of every run: the selection's content rectangle as the area, the clip rect moved by
// minus the offset.
void BeginRun(TLineEffectParams& p, TRect& area)
{
    // The caller's area is overwritten here, so after the call it holds the rectangle the strokes
    // were laid out for.
    if (p.selection)
        area = p.selection->GetContentRect();
    // The move is stored in p.area itself: a caller that reuses the parameters sets the clip rect
    // anew, or it moves by the offset again.
    if (HasClip(p.area)) {
        p.area.x -= p.offsetX;
        p.area.y -= p.offsetY;
    }
}

// The two low bits of k pick the right and bottom sides, giving the four corners. From (0, 0), an
// area of 300 x 400 at the origin gives 500.
double FarthestCorner(const TRect& area, double cx, double cy)
{
    double d = 0;
    for (int k = 0; k < 4; ++k) {
        const double x = (k & 1) ? area.x + area.w : area.x, y = (k & 2) ? area.y + area.h : area.y;
        d = std::max(d, std::hypot(x - cx, y - cy));
    }
    return d;
}

// An extent of 1000 with spacing 30 and density 1 gives trunc(33.3) = 33. The result is at least
// 1, also when a zero spacing makes the quotient infinite or NaN, because the callers divide by
// it.
int StrokeCount(double extent, const TLineEffectParams& p)
{
    const double n = std::trunc(extent / p.spacing * p.density);
    if (!std::isfinite(n) || n < 1)
        return 1;
    return n < kMaxStrokes ? int(n) : kMaxStrokes;
}

// Both ends beyond one edge of the clip rect.
bool Clipped(const TRect& clip, const TPointD& a, const TPointD& b)
{
    // The test is conservative: a stroke passing diagonally outside a corner is kept, and an end
    // exactly on an edge counts as inside.
    if (!HasClip(clip))
        return false;
    const double x0 = clip.x, y0 = clip.y, x1 = double(clip.x) + clip.w, y1 = double(clip.y) + clip.h;
    return (a.x < x0 && b.x < x0) || (a.x > x1 && b.x > x1) || (a.y < y0 && b.y < y0) || (a.y > y1 && b.y > y1);
}

// With r 0.5 and widthRandom 1 the stroke is 2.5 times as wide as the spacing.
double WidthFactor(const TLineEffectParams& p, double r) { return 1 + 3 * r * p.widthRandom; }

// The shapes of the strokes.
enum class EShape { kWedge, kWedgeReversed, kBar, kSpindle };

void BuildPolygon(TPolygon& out, EShape shape, const TPointD& a, const TPointD& b, double w, double position)
{
    switch (shape) {
    case EShape::kWedge: MakeWedgePolygon(out, a.x, a.y, b.x, b.y, w); break;
    case EShape::kWedgeReversed: MakeWedgePolygon(out, b.x, b.y, a.x, a.y, w); break;
    case EShape::kBar: MakeBarPolygon(out, a.x, a.y, w, b.x, b.y, w); break;
    case EShape::kSpindle: MakeSpindlePolygon(out, a.x, a.y, b.x, b.y, w, position, 0.05); break;
    }
}

// Ends and width are scaled here, after the clip test. The position matters to the spindle alone.
void DrawStrokes(const TLineEffectParams& p, const std::vector<TLineStroke>& strokes, double scale, EShape shape,
                 double position)
{
    CPolyFill filler;
    filler.Init(p.antialias != 0);
    if (p.highQuality)
        filler.SetQuality(4);
    TPolygon polygon;
    const int count = int(strokes.size());
    for (int i = 0; i < count; ++i) {
        const TLineStroke& s = strokes[size_t(i)];
        if (!s.clipped) {
            const TPointD a(s.first.x * scale, s.first.y * scale), b(s.second.x * scale, s.second.y * scale);
            const double w = s.widthFactor * (scale * p.spacing);
            // Plain lines ignore the shape and the width.
            if (p.drawAsLines) {
                if (p.target32)
                    p.target32->DrawLineAA(a.x, a.y, 255, b.x, b.y, 255, uint32_t(p.colour32));
                if (p.target8)
                    p.target8->DrawLineAA(a.x, a.y, 255, b.x, b.y, 255, p.value8);
                if (p.target1)
                    p.target1->DrawLine(a.x, a.y, b.x, b.y, p.bit1, 255);
            } else {
                BuildPolygon(polygon, shape, a, b, w, position);
                if (p.target32)
                    filler.FillTile32(*p.target32, polygon, uint32_t(p.colour32), 255);
                if (p.target8)
                    filler.FillTile8(*p.target8, polygon, p.value8, 255);
                if (p.target1)
                    filler.FillTile1(*p.target1, polygon, p.bit1, 255);
            }
        }
        // Clipped strokes are reported too, so the progress runs through the whole count.
        ReportProgressCount(p.progress, i, count);
    }
}

EShape UrchinShape(const TLineUrchinParams& p)
{
    const bool outer = p.spikeShapeA != 0, inner = p.spikeShapeB != 0;
    if (outer && inner)
        return EShape::kSpindle;
    if (inner)
        return EShape::kWedge;  // base at the outer point, tip at the inner one
    if (outer)
        return EShape::kWedgeReversed;
    return EShape::kBar;
}

}  // namespace

// The inner end sits at the fraction len of the outer radius: length 0.6, lengthRandom 0.5 and r2
// 0.5 give 1 - 0.75 x 0.6 = 0.55. Each stroke takes three random numbers whether or not it is
// clipped, so the clip rect does not change the pattern.
void PlaceLineConcent(TLineConcentParams& p, TRect& area, double cx, double cy, std::vector<TLineStroke>& out)
{
    out.clear();
    BeginRun(p, area);
    // Measured before the offset is taken off the centre, since the area is still in the
    // coordinates without it.
    const double d = FarthestCorner(area, cx, cy);
    cx -= p.offsetX;
    cy -= p.offsetY;
    const int count = StrokeCount(d * 2 * kPi, p);
    const double step = 2 * kPi / count;
    // The sign of the spread picks the axis to squeeze while the radius grows: 1 gives half axes
    // of 1.5 d across and 0.75 d down, -1 the reverse.
    const double a = p.spread;
    const double fx = a < 0 ? 1 + a / 2 : 1, fy = a > 0 ? 1 - a / 2 : 1;
    const double radius = d * (1 + std::fabs(a) / 2);
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const double r1 = Random01(), r2 = Random01();
        const double theta = r1 * step * p.positionRandom + i * step;
        double len = std::min(1.0, 1 - (1 - r2 * p.lengthRandom) * p.length);
        // The wave lowers len by 0 to twice the amplitude, so it lengthens strokes towards the
        // centre; the clamp below stops them there.
        if (p.waveCount != 0)
            len = len - std::sin((theta - p.wavePhase * 2 * kPi) * p.waveCount) * p.waveAmplitude - p.waveAmplitude;
        len = std::min(std::max(len, 0.0), 1.0);
        TLineStroke s;
        s.first = TPointD(std::cos(theta) * radius * fx + cx, std::sin(theta) * radius * fy + cy);
        s.second = TPointD(std::cos(theta) * len * radius * fx + cx, std::sin(theta) * len * radius * fy + cy);
        s.widthFactor = WidthFactor(p, Random01());
        s.clipped = Clipped(p.area, s.first, s.second);
        out.push_back(s);
    }
}

// The strokes fill a square of side 2 d around the area's centre, turned by the angle, so the area
// is covered at every angle. They start on one side, at -d, and run to u: length 0.5 without
// randomness ends at 0, the middle.
void PlaceLineRyusen(TLineRyusenParams& p, TRect& area, std::vector<TLineStroke>& out)
{
    out.clear();
    BeginRun(p, area);
    double cx = area.x + area.w / 2, cy = area.y + area.h / 2;
    const double d = FarthestCorner(area, cx, cy);
    cx -= p.offsetX;
    cy -= p.offsetY;
    const double span = 2 * d;
    const int count = StrokeCount(span, p);
    // Recomputed from the whole count so the strokes spread evenly over the span: 33 strokes over
    // 1000 stand 30.3 apart, not 30.
    const double spacing = span / count;
    const double c = std::cos(p.angle), s = std::sin(p.angle);
    // Clipped looks at centre lines alone; the grown copy keeps strokes lying just outside whose
    // width may reach in. The limit keeps the conversion to int defined for huge or NaN values.
    TRect clip = p.area;
    if (HasClip(clip)) {
        const double grow = std::trunc(spacing * 2);
        const int g = grow < 1e9 ? int(grow) : 1000000000;
        clip.Inflate(g, g);
    }
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const double r1 = Random01(), r2 = Random01();
        const double u = -d + span * p.length * (1 - r1 * p.lengthRandom);
        // The shift can reach two spacings at positionRandom 1, so neighbours may overlap or
        // change places.
        const double v = i * spacing - d + r2 * p.positionRandom * spacing * 2;
        TLineStroke st;
        st.first = TPointD(c * (-d) - s * v + cx, s * (-d) + c * v + cy);
        st.second = TPointD(c * u - s * v + cx, s * u + c * v + cy);
        st.widthFactor = WidthFactor(p, Random01());
        st.clipped = Clipped(clip, st.first, st.second);
        out.push_back(st);
    }
}

// Both ends are fractions of the ellipse's half axes, 1 being the rim.
void PlaceLineUrchin(TLineUrchinParams& p, TRect& area, double cx, double cy, std::vector<TLineStroke>& out)
{
    out.clear();
    BeginRun(p, area);
    const int hw = area.w / 2, hh = area.h / 2;
    cx -= p.offsetX;
    cy -= p.offsetY;
    // The half diagonal serves as radius, so strokes at the rim stand closer than the spacing over
    // the density; for a circle about 1.4 times closer.
    const int count = StrokeCount(std::sqrt(double(hw) * hw + double(hh) * hh) * 2 * kPi, p);
    const double step = 2 * kPi / count;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const double r1 = Random01(), r2 = Random01(), r3 = Random01();
        const double theta = r1 * step * p.positionRandom + i * step;
        const double t = (1 - r2 * p.lengthRandom) * p.length;
        // Half of the length lost to randomness comes off each end, keeping the stroke centred in
        // its band: length 0.6 and t 0.4 give b 0.1 and ends at 0.9 and 0.5, around the same
        // middle 0.7 as 1 and 0.4. The innerRadiusRandom part moves both ends inwards.
        const double b = (p.length - t) * 0.5 + r3 * p.innerRadiusRandom;
        double fo = 1 - b, fi = 1 - t - b;
        if (p.waveCount != 0) {
            // Both ends move by the same amount, so the wave keeps the stroke's length until the
            // clamp cuts in.
            const double q = std::sin((theta - p.wavePhase * 2 * kPi) * p.waveCount) * p.waveAmplitude;
            fo = fo - q - p.waveAmplitude;
            fi = fi - q - p.waveAmplitude;
        }
        fo = std::min(std::max(fo, 0.0), 1.0);
        fi = std::min(std::max(fi, 0.0), 1.0);
        TLineStroke s;
        s.first = TPointD(fo * hw * std::cos(theta) + cx, fo * hh * std::sin(theta) + cy);
        s.second = TPointD(fi * hw * std::cos(theta) + cx, fi * hh * std::sin(theta) + cy);
        s.widthFactor = WidthFactor(p, Random01());
        s.clipped = Clipped(p.area, s.first, s.second);
        out.push_back(s);
    }
}

void DrawLineConcent(TLineConcentParams& p, TRect& area, double scale, double cx, double cy)
{
    std::vector<TLineStroke> strokes;
    PlaceLineConcent(p, area, cx, cy, strokes);
    DrawStrokes(p, strokes, scale, EShape::kWedge, 0);
}

void DrawLineRyusen(TLineRyusenParams& p, TRect& area, double scale)
{
    std::vector<TLineStroke> strokes;
    PlaceLineRyusen(p, area, strokes);
    // Tapered strokes have their base on the common starting side and their tip at the far end.
    DrawStrokes(p, strokes, scale, p.tapered ? EShape::kWedge : EShape::kBar, 0);
}

void DrawLineUrchin(TLineUrchinParams& p, TRect& area, double scale, double cx, double cy)
{
    std::vector<TLineStroke> strokes;
    PlaceLineUrchin(p, area, cx, cy, strokes);
    DrawStrokes(p, strokes, scale, UrchinShape(p), p.spikeFactor);
}

// Other targets already set in p are drawn as well, and the pointer stays in p afterwards, so it
// must still be valid if p is reused. The same holds for the entries below.
void DrawLineConcentTile32(TLineConcentParams& p, CImageTile32* target, TRect& area, double scale, double cx,
                           double cy, uint32_t colour)
{
    p.target32 = target;
    p.colour32 = int32_t(colour);
    DrawLineConcent(p, area, scale, cx, cy);
}

void DrawLineConcentTile8(TLineConcentParams& p, CImageTile8* target, TRect& area, double scale, double cx,
                          double cy, uint8_t value)
{
    p.target8 = target;
    p.value8 = value;
    DrawLineConcent(p, area, scale, cx, cy);
}

void DrawLineConcentTile1(TLineConcentParams& p, CImageTile1* target, TRect& area, double scale, double cx,
                          double cy, uint8_t bit)
{
    p.target1 = target;
    p.bit1 = bit;
    DrawLineConcent(p, area, scale, cx, cy);
}

void DrawLineRyusenTile32(TLineRyusenParams& p, CImageTile32* target, TRect& area, double scale, uint32_t colour)
{
    p.target32 = target;
    p.colour32 = int32_t(colour);
    DrawLineRyusen(p, area, scale);
}

void DrawLineRyusenTile8(TLineRyusenParams& p, CImageTile8* target, TRect& area, double scale, uint8_t value)
{
    p.target8 = target;
    p.value8 = value;
    DrawLineRyusen(p, area, scale);
}

void DrawLineRyusenTile1(TLineRyusenParams& p, CImageTile1* target, TRect& area, double scale, uint8_t bit)
{
    p.target1 = target;
    p.bit1 = bit;
    DrawLineRyusen(p, area, scale);
}

void DrawLineUrchinTile32(TLineUrchinParams& p, CImageTile32* target, TRect& area, double scale, double cx,
                          double cy, uint32_t colour)
{
    p.target32 = target;
    p.colour32 = int32_t(colour);
    DrawLineUrchin(p, area, scale, cx, cy);
}

void DrawLineUrchinTile8(TLineUrchinParams& p, CImageTile8* target, TRect& area, double scale, double cx,
                         double cy, uint8_t value)
{
    p.target8 = target;
    p.value8 = value;
    DrawLineUrchin(p, area, scale, cx, cy);
}

void DrawLineUrchinTile1(TLineUrchinParams& p, CImageTile1* target, TRect& area, double scale, double cx,
                         double cy, uint8_t bit)
{
    p.target1 = target;
    p.bit1 = bit;
    DrawLineUrchin(p, area, scale, cx, cy);
}
