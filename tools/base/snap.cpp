/*
 * Carries snap rulers between the live CSnapRuler and the stored TSnap, keeps both in step when
 * coordinates are scaled or moved, edits the curve and snaps points. A curve lives in two copies:
 * points is the working one and savedPoints is what RestoreCurve brings back, so the methods that
 * complete an edit copy the first over the second. Point snapping goes through SnapToGrid, which
 * turns the grid's unit into a pixel step for each axis, and then SnapToStep, which does the
 * rounding. NearestPoint works from the curve's own points instead of a grid.
 */
#include "tools/base/snap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "canvas/base/grid_settings.h"
#include "core/util/progress.h"
#include "tools/base/polygon_geometry.h"

void TSnap::Scale(double sx, double sy)
{
    // The centre is a whole pixel, so the fraction is lost at each call: 15 halved gives 7, and
    // doubling that gives 14.
    x = int(x * sx);
    y = int(y * sy);
    for (TPointD& p : points) {
        p.x *= sx;
        p.y *= sy;
    }
    for (TPointD& p : vanishPoints) {
        p.x *= sx;
        p.y *= sy;
    }
}

void TSnap::Offset(int dx, int dy)
{
    x += dx;
    y += dy;
    for (TPointD& p : points) {
        p.x += dx;
        p.y += dy;
    }
    for (TPointD& p : vanishPoints) {
        p.x += dx;
        p.y += dy;
    }
}

namespace {

void ScalePoints(std::vector<TPointD>& points, double sx, double sy)
{
    for (TPointD& p : points) {
        p.x *= sx;
        p.y *= sy;
    }
}

void OffsetPoints(std::vector<TPointD>& points, int dx, int dy)
{
    for (TPointD& p : points) {
        p.x += dx;
        p.y += dy;
    }
}

}  // namespace

void CSnapRuler::Scale(double sx, double sy)
{
    centreX = int(centreX * sx);
    centreY = int(centreY * sy);
    ScalePoints(points, sx, sy);
    // The saved copy is scaled along with the live points; otherwise RestoreCurve would bring back
    // coordinates of the old scale.
    ScalePoints(savedPoints, sx, sy);
    ScalePoints(curvePath, sx, sy);
    for (TPointD& p : vanishPoints) {
        p.x *= sx;
        p.y *= sy;
    }
}

void CSnapRuler::Offset(int dx, int dy)
{
    centreX += dx;
    centreY += dy;
    OffsetPoints(points, dx, dy);
    // Moved together with the live points for the same reason as in Scale: a cancelled edit must
    // land at the new position.
    OffsetPoints(savedPoints, dx, dy);
    OffsetPoints(curvePath, dx, dy);
    for (TPointD& p : vanishPoints) {
        p.x += dx;
        p.y += dy;
    }
}

// Unlike mode 1 of SnapPoint, this does not ask whether the grid is visible; a non-null grid is
// enough.
TPointD CSnapRuler::GridPosition(const TGridSettings* grid, double zoom, int canvasWidth, int canvasHeight, int dpi,
                                 const TPointD& start) const
{
    if (!grid)
        return start;
    return SnapToGrid(grid, zoom, canvasWidth, canvasHeight, dpi, start.x, start.y);
}

void CSnapRuler::Reset()
{
    // With fewer than four points the two lines are not complete yet, so there is nothing to test
    // and the points placed so far stay.
    if (kind != kVanish || vanishCount < 4)
        return;
    const TSegment a(vanishPoints[0], vanishPoints[1]), b(vanishPoints[2], vanishPoints[3]);
    TPointD meet;
    // The finite test also catches a reported meeting point that has overflowed or is not a
    // number. Clearing sets only the count to 0; the coordinates stay in the array.
    if (!a.IntersectLines(b, meet) || !std::isfinite(meet.x) || !std::isfinite(meet.y))
        ClearVanishingPoints();
}

// ---- Saved rulers ----

void CSnapRuler::LoadFromSnap(const TSnap& snap)
{
    editing = false;
    // The two enums number the kinds differently (a stored kVanish is 4, the ruler's is 3), so the
    // type has to be mapped and cannot be copied.
    switch (snap.type) {
    case TSnap::kParallel:
        kind = kParallel;
        angle = snap.rad;
        break;
    case TSnap::kRadial:
    case TSnap::kCircle:
        kind = snap.type == TSnap::kRadial ? kRadial : kCircle;
        centreX = snap.x;
        centreY = snap.y;
        break;
    case TSnap::kCurve:
        kind = kCurve;
        points = snap.points;
        // Filling the saved points and flag as well makes the loaded curve the state that a later
        // CancelEdit returns to.
        savedPoints = snap.points;
        ellipse = savedEllipse = snap.ellipse;
        break;
    case TSnap::kVanish:
        kind = kVanish;
        std::copy(std::begin(snap.vanishPoints), std::end(snap.vanishPoints), std::begin(vanishPoints));
        // The count is held to the size of the four-point array: a stored 9 becomes 4 and -1
        // becomes 0.
        vanishCount = std::min(4, std::max(0, snap.vanishCount));
        break;
    default:
        break;
    }
}

void TSnap::FromRuler(const CSnapRuler& ruler) { ruler.SaveToSnap(*this); }

// Writes only the type and the fields of the current kind; the name and the fields of other kinds
// keep what the record held.
void CSnapRuler::SaveToSnap(TSnap& snap) const
{
    switch (kind) {
    case kParallel:
        snap.type = TSnap::kParallel;
        snap.rad = angle;
        break;
    case kRadial:
    case kCircle:
        snap.type = kind == kRadial ? TSnap::kRadial : TSnap::kCircle;
        snap.x = centreX;
        snap.y = centreY;
        break;
    case kCurve:
        snap.type = TSnap::kCurve;
        snap.points = points;
        snap.ellipse = ellipse;
        break;
    case kVanish:
        snap.type = TSnap::kVanish;
        std::copy(std::begin(vanishPoints), std::end(vanishPoints), std::begin(snap.vanishPoints));
        snap.vanishCount = vanishCount;
        break;
    default:
        break;  // off, XY, 3D and grid are never saved
    }
}

// ---- The curve ----

namespace {

// Mirrors one coordinate, chosen by member pointer, within its own range. The list must not be
// empty because front() is read first; the callers return early below two points.
void FlipCoordinate(std::vector<TPointD>& points, double TPointD::*field)
{
    double lo = points.front().*field, hi = lo;
    for (const TPointD& p : points) {
        lo = std::min(lo, p.*field);
        hi = std::max(hi, p.*field);
    }
    // lo + hi - v swaps the two ends and keeps the range: 10, 14, 30 become 30, 26, 10.
    for (TPointD& p : points)
        p.*field = lo + hi - p.*field;
}

}  // namespace

void CSnapRuler::FlipCurveHorizontal()
{
    if (points.size() < 2)
        return;
    FlipCoordinate(points, &TPointD::x);
    // Saved at once, so a flip is kept even if the edit is cancelled afterwards.
    savedPoints = points;
}

void CSnapRuler::FlipCurveVertical()
{
    if (points.size() < 2)
        return;
    FlipCoordinate(points, &TPointD::y);
    savedPoints = points;
}

void CSnapRuler::RestoreCurve()
{
    points = savedPoints;
    ellipse = savedEllipse;
}

void CSnapRuler::CancelEdit()
{
    // Other kinds have no saved copy to go back to; for them only the flags are cleared.
    if (kind == kCurve)
        RestoreCurve();
    editing = false;
    ctrlEllipse = false;
}

void CSnapRuler::LeaveEdit()
{
    editing = false;
    ctrlEllipse = false;
    savedPoints = points;
    editTime = uint64_t(GetElapsedMs());
}

void CSnapRuler::MakeEllipse(double cx, double cy, double rx, double ry)
{
    points.clear();
    // Point 0 is at (cx, cy + ry) and point 16, a quarter turn on, at (cx + rx, cy).
    for (int i = 0; i <= 64; ++i) {
        const double t = 6.283185307179586 * i / 64;
        points.emplace_back(cx + rx * std::sin(t), cy + ry * std::cos(t));
    }
    // The sine of a full turn is not exactly 0 in floating point, so the last point is copied from
    // the first to close the curve exactly.
    points.back() = points.front();
    savedPoints = points;
    ellipse = true;
}

void CSnapRuler::FinishEllipse()
{
    editing = false;
    moveAllDrag = false;
    savedPoints = points;
    editTime = uint64_t(GetElapsedMs());
    ellipse = savedEllipse = true;
}

void CSnapRuler::EndMoveDrag()
{
    moveAllDrag = false;
    savedPoints = points;
}

void CSnapRuler::EndRotateDrag()
{
    rotateDrag = false;
    // The angle adds up over one drag; zeroing it lets the next drag start from no rotation.
    rotateAngle = 0.0;
    savedPoints = points;
}

void CSnapRuler::EndScaleDrag()
{
    scaleDrags[0] = scaleDrags[1] = scaleDrags[2] = false;
    savedPoints = points;
}

void CSnapRuler::ClearHandleIndices()
{
    std::fill(std::begin(handleIndices), std::end(handleIndices), -1);
}

bool CSnapRuler::IsEditing() const
{
    // Reads the drag and placing flags, not editing: a ruler in edit mode with none of these set
    // gives false.
    return moveAllDrag || placingPoint || rotateDrag || scaleDrags[0] || scaleDrags[1] || scaleDrags[2];
}

// ---- Snapping ----

double SnapToStep(double value, double step)
{
    if (!std::isfinite(value))
        return 0.0;
    // Works in whole thousandths of a pixel, so the remainder and the half-step test compare whole
    // numbers.
    const double c = std::trunc(value * 1000.0), d = std::trunc(step * 1000.0);
    // Written as a negated comparison so that a step that is not a number is caught too, before it
    // is used as a divisor.
    if (!(d >= 1.0) || !std::isfinite(d))
        return std::floor(value + 0.5);
    // With value 30 and step 11.811, c is 30000 and d 11811, so q is 2 and r 6378. That is above
    // 5905, half the step, so m is 35433 and the result 35. With value -3 and step 10, q is -1 and
    // r 7000, which gives 0.
    const double q = std::floor(c / d), r = c - q * d;
    const double m = r > std::floor(d / 2) ? d * (q + 1) : d * q;
    return std::floor(m / 1000.0 + 0.5);
}

TPointD SnapToGrid(const TGridSettings* grid, double zoom, int canvasWidth, int canvasHeight, int dpi, double x,
                   double y)
{
    if (!grid)
        return TPointD(x, y);
    double sx = 0.0, sy = 0.0;
    switch (grid->unit) {
    case TGridSettings::kUnitPixels:
        // The division is done in double, so a 50 pixel cell with sub 4 gives a step of 12.5; a
        // sub of 0 or less counts as 1.
        sx = double(grid->pixelX) / std::max(1, grid->sub);
        sy = double(grid->pixelY) / std::max(1, grid->sub);
        break;
    case TGridSettings::kUnitCm: {
        const double perCm = dpi / 2.54;
        // Only a 1 by 1 cm grid is refined. At 300 dpi a centimetre is 118.11 pixels, so zoom 1
        // gives steps of 11.811 pixels, while zoom 0.5 shows 59 screen pixels and keeps the full
        // centimetre.
        const bool fine = grid->cmX == 1.0 && grid->cmY == 1.0 &&
                          std::min(grid->cmX * perCm, grid->cmY * perCm) * zoom >= 100.0;
        const double f = fine ? 0.1 : 1.0;
        sx = grid->cmX * f * perCm;
        sy = grid->cmY * f * perCm;
        break;
    }
    case TGridSettings::kUnitMm:
        sx = grid->mmX * dpi / 25.4;
        sy = grid->mmY * dpi / 25.4;
        break;
    default:
        sx = double(canvasWidth) / std::max(1, grid->divX);
        sy = double(canvasHeight) / std::max(1, grid->divY);
        break;
    }
    return TPointD(SnapToStep(x, sx), SnapToStep(y, sy));
}

TPointD CSnapRuler::SnapPoint(const TGridSettings* grid, double zoom, int canvasWidth, int canvasHeight, int dpi,
                              double x, double y) const
{
    // Rounding comes first, so the modes below snap the whole pixel, not the raw position: at 300
    // dpi in mode 3, 29.6 becomes 30 and then 35.
    const TPointD p(std::floor(x + 0.5), std::floor(y + 0.5));
    switch (pointSnapMode) {
    case 1:
        return grid && grid->IsVisible() ? SnapToGrid(grid, zoom, canvasWidth, canvasHeight, dpi, p.x, p.y) : p;
    case 2: return TPointD(SnapToStep(p.x, dpi / 2.54), SnapToStep(p.y, dpi / 2.54));
    case 3: return TPointD(SnapToStep(p.x, dpi / 25.4), SnapToStep(p.y, dpi / 25.4));
    default: return p;
    }
}

TPointD CSnapRuler::NearestPoint(const TPointD& p) const
{
    if (kind != kCurve)
        return p;
    // The resampled curve is preferred, as it has the positions between the control points; they
    // stand in while it is empty.
    const std::vector<TPointD>& path = curvePath.empty() ? points : curvePath;
    TPointD best = p;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const TPointD& q : path) {
        const double d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
        // Squared distances are enough for comparing. The result is one of the listed points, not
        // a position between two of them; the first wins a tie, and an empty list returns p.
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return best;
}
