/*
 * Turns presses and moves in a curve editor into point edits, and draws the grid, the curve and
 * its points. OnPress selects or inserts a control point, records its index and hands over to
 * OnMove, which repositions or removes that point until the release. Both keep the points in
 * rising x order with a small gap, so the curve stays a function of x. The hit tests change
 * nothing and use a slightly different pixel mapping and radius from the presses.
 */
#include "ui/panels/curve_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/image/image.h"
#include "core/image/line_clipped.h"
#include "core/raster/polyline_nearest.h"

namespace {

// The least x distance that an insert or a corrected move keeps from a neighbouring point.
constexpr double kOrderGap = 0.0001;

bool Inside01(double v) { return v >= 0.0 && v <= 1.0; }
// Written so that a NaN fails the first test and becomes 0.
double Clamp01(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

}  // namespace

double CurvePolylineDistance(const CEditCurve& curve, double x, double y)
{
    // The perpendicular feet alone miss a point beyond an end or outside a bend (no foot on any segment);
    // the polyline's own points cover those.
    if (curve.Polyline().empty())
        return HUGE_VAL;
    // Stays -1 when no segment has a perpendicular foot; the foot distance is then ignored and the
    // nearest vertex decides.
    int segment = -1;
    const double foot = curve.DistanceToPolyline(x, y, segment);
    int vertex = 0;
    const double corner = NearestVertex(curve.Polyline(), x, y, vertex);
    return segment < 0 ? corner : std::min(foot, corner);
}

void CCurveView::OnPress(CEditCurve& curve, int px, int py, int kind)
{
    m_pressed = true;
    if (kind != kPressEdit || m_width <= 0 || m_height <= 0 || curve.Points().empty())
        return;
    const double x = CurveX(px);
    const double y = CurveY(py);
    const double radius = kGrabPixels / m_width;
    // The negated form also rejects a NaN distance. An empty polyline gives HUGE_VAL and is
    // rejected here too.
    if (!(CurvePolylineDistance(curve, x, y) < radius))
        return;
    int nearest = 0;
    if (curve.NearestPoint(x, y, nearest) < radius) {
        m_dragIndex = nearest;
    } else {
        const std::vector<CEditCurve::TPoint>& points = curve.Points();
        // The new index is the nearest point's own place, or the one after it when the press is to
        // its right. With points at 0.2 and 0.6 and the nearest at 0.6, x = 0.5 inserts at 1 and x
        // = 0.7 at 2.
        const int index = x > points[size_t(nearest)].first ? nearest + 1 : nearest;
        // The new point must fit strictly between its neighbours by the drag's margin, as a moved one does;
        // two points at one x would break the curve.
        const double low = index > 0 ? points[size_t(index) - 1].first + kOrderGap : 0.0;
        // Read before the insertion, while points[index] is still the right-hand neighbour.
        const double high = index < int(points.size()) ? points[size_t(index)].first - kOrderGap : 1.0;
        // Neighbours closer than two gaps leave no room: at 0.5 and 0.50015, low is 0.5001 and
        // high is 0.50005.
        if (low > high)
            return;
        m_dragIndex = index;
        curve.InsertPoint(std::min(std::max(x, low), high), Clamp01(y), m_dragIndex);
    }
    m_dragging = true;
    // Dragging must already be set, or OnMove would return at once. The call puts a grabbed point
    // under the pointer without waiting for a mouse move.
    OnMove(curve, px, py);
}

void CCurveView::OnMove(CEditCurve& curve, int px, int py)
{
    if (!m_dragging)
        return;
    const std::vector<CEditCurve::TPoint>& points = curve.Points();
    // The curve may have lost points since the press, so the stored index is checked on each move
    // before it is used.
    if (m_dragIndex < 0 || m_dragIndex >= int(points.size()) || m_width <= 0 || m_height <= 0) {
        m_dragging = false;
        return;
    }
    double x = CurveX(px);
    double y = CurveY(py);
    // In an editor 256 wide, px = 256 still maps to 1.0 and px = 257 is outside. End points are
    // not removed; they fall through to the clamp.
    if ((!Inside01(x) || !Inside01(y)) && curve.IsInnerPoint(m_dragIndex)) {
        curve.RemovePoint(m_dragIndex);
        m_dragging = false;
        return;
    }
    x = Clamp01(x);
    y = Clamp01(y);
    // Reaching or passing a neighbour stops the point just short of it: with the left one at 0.4,
    // x = 0.35 becomes 0.4001.
    if (m_dragIndex > 0 && x <= points[size_t(m_dragIndex) - 1].first)
        x = points[size_t(m_dragIndex) - 1].first + kOrderGap;
    if (m_dragIndex + 1 < int(points.size()) && x >= points[size_t(m_dragIndex) + 1].first)
        x = points[size_t(m_dragIndex) + 1].first - kOrderGap;
    curve.MovePoint(x, y, m_dragIndex);
}

bool CCurveView::HitPoint(const CEditCurve& curve, int px, int py) const
{
    if (m_width <= 0 || m_height <= 0 || curve.Points().empty())
        return false;
    int index = 0;
    const double x = double(px) / m_width;
    const double y = 1.0 - double(py) / m_height;
    // The radius is 7 / 256 whatever the width, so in an editor 512 wide it spans 14 pixels
    // across. Presses use 7 / width instead.
    return curve.NearestPoint(x, y, index) < kGrabPixels / 256.0;
}

bool CCurveView::HitCurve(const CEditCurve& curve, int px, int py) const
{
    if (m_width <= 0 || m_height <= 0)
        return false;
    const double x = double(px) / m_width;
    const double y = 1.0 - double(py) / m_height;
    // No test for an empty curve is needed, as the distance is then HUGE_VAL.
    return CurvePolylineDistance(curve, x, y) < kGrabPixels / 256.0;
}

void DrawCurveGrid(koru::CImage32& image)
{
    const int w = image.Width();
    const int h = image.Height();
    image.Fill(0xFFFFFFFF);
    DrawLineClipped(image, w / 2, 0, w / 2, h, 0xFF000000, 32);
    DrawLineClipped(image, 0, h / 2, w, h / 2, 0xFF000000, 32);
}

void DrawCurve(koru::CImage32& image, const CEditCurve& curve, uint32_t colour, uint8_t opacity)
{
    const int w = image.Width();
    const int h = image.Height();
    if (w <= 0 || h <= 0)
        return;
    std::vector<double> table;
    curve.BuildTable256(table);
    int previous = 0;
    for (int i = 0; i < w; ++i) {
        // i / w stays below 1, so the index is at most 254 and cannot run past a table of 256.
        const double g = std::round(table[size_t(double(i) / w * 255.0)]);
        const int r = int(h * ((255.0 - g) / 255.0));
        if (i > 0 && std::abs(r - previous) >= 2) {
            const int step = r > previous ? 1 : -1;
            // Starts one row past the previous column's and includes r: from 10 to 14 it paints
            // rows 11, 12, 13 and 14 in this column.
            for (int row = previous + step; row != r + step; row += step)
                image.BlendPixelAlphaLocked(i, row, colour, opacity);
        } else {
            image.BlendPixelAlphaLocked(i, r, colour, opacity);
        }
        previous = r;
    }
}

void DrawCurvePoints(koru::CImage32& image, const CEditCurve& curve)
{
    const int w = image.Width();
    const int h = image.Height();
    const std::vector<CEditCurve::TPoint>& points = curve.Points();
    for (size_t i = 0; i < points.size(); ++i) {
        const int x = int(w * points[i].first);
        // Point y counts upward and image rows downward, so a value of 1 lands on row 0.
        const int y = h - int(h * points[i].second);
        image.FillRect(x - 3, y - 3, 6, 6, 0xFF000000);
        if (i == 0 || i + 1 == points.size())
            image.FillRect(x - 1, y - 1, 2, 2, 0xFFFFFFFF);
    }
}
