#pragma once
// A path of cubic Bezier segments in one or more subpaths: built segment by segment or parsed from SVG
// path data, transformed, measured, flattened into polygons and filled (brush tip outlines).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/image/point.h"
#include "core/image/rect.h"

namespace koru {
class CImage8;
class CImage32;
}  // namespace koru

// One coordinate of a segment: start, first control, second control, end.
struct TBezierCoord {
    double p[4] = {0.0, 0.0, 0.0, 0.0};
};

// (1 - t)^3 p0 + 3t(1 - t)^2 p1 + 3t^2(1 - t) p2 + t^3 p3.
double BezierValue(const TBezierCoord& c, double t);
// p0 = p1 and p2 = p3.
bool IsStraightBezierCoord(const TBezierCoord& c);
void OffsetBezierCoord(TBezierCoord& c, double v);
// The sum of the n chord lengths between the curve points at t = 0, 1/n, ... 1; 0 for n <= 0.
double BezierLengthEstimate(const TBezierCoord& x, const TBezierCoord& y, int n);

// A curved segment never flattens into more points than this, however long it is.
constexpr int kBezierMaxFlattenSteps = 65536;
// One flattening call (a segment, a polygon or the polylines of a path) adds at most this many points.
constexpr size_t kBezierMaxPathPoints = size_t(1) << 20;

class CBezierPath {
public:
    CBezierPath() = default;

    // Start flag set, subpath start and current point (0, 0), no segment; Reset keeps the storage.
    void Reset();
    void Clear();

    // ---- Building (every segment starts at the current point and ends at the new one) ----
    void MoveTo(double x, double y);
    // Appends a zero segment flagged as a subpath start when the start flag was set (which it clears).
    void AddSegment();
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x, double y);
    // First control point at the current point.
    void CurveToV(double x2, double y2, double x, double y);
    // Second control point at the end.
    void CurveToY(double x1, double y1, double x, double y);
    // First control point: the last segment's second control point reflected through the current point
    // (the current point itself without a segment).
    void SmoothCurveTo(double x2, double y2, double x, double y);
    // Both control points at the reflection above.
    void SmoothQuadTo(double x, double y);
    // The same with every coordinate relative to the current point.
    void CurveToRelative(double x1, double y1, double x2, double y2, double x, double y);
    void SmoothCurveToRelative(double x2, double y2, double x, double y);

    // A smooth closed curve through the polygon's vertices, one segment per edge: the handles at each vertex
    // follow the line between its neighbours, 0.35 x ratio x the edge's length long (ratio 0 gives the
    // polygon). Nothing for fewer than 3 points.
    void SetRoundedPolygon(const TPolygon& points, double ratio);
    void SetSmoothClosed(const TPolygon& points, double rate) { SetRoundedPolygon(points, rate); }

    // SVG path data: M L H V C S Q T Z, absolute (upper case) and relative (lower case); numbers without
    // exponents, separated by blanks, commas, "+" or a following sign. Further numbers repeat the command.
    // False for text without tokens, a letter that names no command or a malformed number; the segments
    // parsed before stay.
    bool ParseSvgPath(std::string_view text);

    // ---- Transforms of every control point ----
    void Translate(double dx, double dy);
    void Scale(double sx, double sy);
    // About the origin: x' = x cos a - y sin a, y' = y cos a + x sin a.
    void Rotate(double angle);
    // Translates by minus the mean of every control point's coordinates.
    void CentreOnOrigin();
    // Scales by min(w / width, h / height) of the bounds, with the bounds' centre placed at (cx, cy);
    // nothing when the bounds have no area.
    void FitCentred(double cx, double cy, double w, double h);
    void FitInto(double x, double y, double w, double h) { FitCentred(x, y, w, h); }

    // ---- Queries and flattening ----
    int SegmentCount() const { return int(m_x.size()); }
    bool IsEmpty() const { return m_x.empty(); }
    // Null outside 0 .. count - 1.
    const TBezierCoord* SegmentX(int i) const;
    const TBezierCoord* SegmentY(int i) const;
    bool IsSubpathStart(int i) const { return i >= 0 && i < SegmentCount() && m_subpath[size_t(i)] != 0; }
    bool HasSeveralSubpaths() const;
    TPointD CurrentPoint() const { return m_current; }
    // Appends segment i (its start only when the polyline is empty; a curve in steps of about a pixel,
    // at least 10, without its end point; a straight segment as its end).
    void FlattenSegment(int i, TPolygon& polyline) const;
    // Every segment into one point vector, appended.
    void ToPolygon(TPolygon& points) const;
    void Flatten(TPolygon& points) const { ToPolygon(points); }
    // One polyline per subpath (the output is cleared first).
    void ToPolylines(TPolygonList& polylines) const;
    // Bounds of every flattened point; (0, 0, -1, -1) for an empty path.
    TRectD GetBounds() const;

private:
    bool m_start = true;
    TPointD m_subpathStart;
    TPointD m_current;
    std::vector<TBezierCoord> m_x;
    std::vector<TBezierCoord> m_y;
    std::vector<int> m_subpath;

    TPointD ReflectedControl() const;
    void FlattenLimited(int i, TPolygon& polyline, size_t& budget) const;
};

// Fills the flattened subpaths of a path as one shape (rule 0 even-odd, 1 non-zero), antialiased or not,
// at an opacity 0..255. False when nothing could be filled.
bool FillBezierPath32(koru::CImage32& target, const CBezierPath& path, int rule, uint32_t colour, int opacity,
                      bool antialias);
bool FillBezierPath8(koru::CImage8& target, const CBezierPath& path, int rule, uint8_t value, int opacity,
                     bool antialias);
