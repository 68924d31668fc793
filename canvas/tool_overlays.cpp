/*
 * Turns the press, pointer and clicked positions held in TOverlayInput into window-space line
 * segments for the overlay list. Points start in canvas pixels, are mapped by the symmetry for
 * copy k, pass through ToWindow, and are then handed over as lines or polylines. Rectangles and
 * ellipses take a longer way: they are shaped in window axes, sent back to the canvas for the
 * symmetry mapping, and converted to the window again. Nothing is remembered between calls, so
 * each routine redraws its whole outline from the input it is given.
 */
#include "canvas/tool_overlays.h"
#include "core/util/numeric.h"

#include <cmath>
#include <cstdlib>

#include "canvas/base/overlay_draw_list.h"
#include "canvas/base/shared_rules.h"
#include "tools/base/polygon_geometry.h"
#include "tools/base/symmetry.h"

namespace {


TPointD ToWindow(const TOverlayInput& in, const TPointD& p) { return in.canvasToWindow ? in.canvasToWindow(p) : p; }
TPointD ToCanvas(const TOverlayInput& in, const TPointD& p) { return in.windowToCanvas ? in.windowToCanvas(p) : p; }

void MarkDirty(const TOverlayInput& in)
{
    if (in.markDirtyAll)
        in.markDirtyAll();
}

// The loops below run k from 0 to this count, so a missing symmetry or a count below 1 still gives
// one pass and the outline is drawn once.
int CopyCount(const CSymmetry* symmetry)
{
    if (!symmetry)
        return 1;
    const int n = symmetry->GetCopyCount();
    return n < 1 ? 1 : n;
}

// The point comes by value because Apply changes the coordinates in place, and the caller needs
// its original again for the next copy. Outlines of several points pass one shared reference for
// all of them; the straight lines pass each point as its own reference.
TPointD Mapped(const TOverlayInput& in, const CSymmetry* symmetry, TPointD p, int k, const TPointD& reference)
{
    if (symmetry)
        symmetry->Apply(p.x, p.y, k, in.canvasWidth, in.canvasHeight, reference);
    return p;
}

void AddLine(const TPointD& a, const TPointD& b)
{
    AddOverlayLine(TruncateOverlayCoord(a.x), TruncateOverlayCoord(a.y), TruncateOverlayCoord(b.x),
                   TruncateOverlayCoord(b.y));
}

// Floor and the truncation below differ only for negative fractions, left of or above the canvas:
// -0.5 floors to -1 but truncates to 0.
TPointD Floor(const TPointD& p) { return TPointD(std::floor(p.x), std::floor(p.y)); }
TPointD ToolOverlaysTrunc(const TPointD& p) { return TPointD(std::trunc(p.x), std::trunc(p.y)); }

// The outline of a rectangle or ellipse in window axes, built by shape, drawn once per copy.
void DrawBoxOverlay(const TOverlayInput& in, bool ellipse)
{
    if (!in.layerUsable)
        return;
    MarkDirty(in);
    // The dirty mark above has to come before this exit, so that an earlier outline is still wiped
    // when a moving selection draws no new one.
    if (in.movingSelection)
        return;

    const TToolState& t = in.tool;
    TPointD p, q;
    if (ellipse) {
        p = Floor(in.pressSnapped);
        q = Floor(in.pointerSnapped);
    } else if (t.IsPathTool()) {
        // Path tools follow the raw pointer positions; the other box tools use the snapped ones.
        p = ToolOverlaysTrunc(in.pressCanvas);
        q = ToolOverlaysTrunc(in.pointerCanvas);
    } else {
        p = ToolOverlaysTrunc(in.pressSnapped);
        q = ToolOverlaysTrunc(in.pointerSnapped);
    }
    // From here the box lives in window axes, so its sides stay parallel to the screen even if the
    // view is turned, and the square constraint below gives a square as seen on screen.
    p = ToWindow(in, p);
    q = ToWindow(in, q);
    double dx = q.x - p.x, dy = q.y - p.y;

    const int squareMode = ellipse ? 5 : 4;
    // Fill and select tools have their own constrain flags. Brush strokes and dots need the shape
    // mode that belongs to this outline, 4 for the rectangle or 5 for the ellipse, together with
    // Shift or the shape's own flag.
    const bool constrain = (t.IsFillKind() && in.fillConstrain) || (t.IsSelectKind() && in.selectConstrain) ||
                           ((t.IsBrushStrokeTool() || t.IsDotTool()) && in.shapeMode == squareMode &&
                            (in.shiftHeld || in.shapeConstrain));
    if (constrain)
        ConstrainToSquare(dx, dy);
    // The press point becomes the centre. With a press at x = 100 and dx = 30, p.x moves to 70 and
    // dx becomes 60, so the centre computed below is 100 again. The constraint must already be
    // applied, because it is the constrained half size that is doubled here.
    if ((t.IsSelectKind() && in.selectFromCentre) || (t.IsFillKind() && in.fillFromCentre)) {
        p.x -= dx;
        p.y -= dy;
        dx *= 2.0;
        dy *= 2.0;
    }
    const double cx = p.x + dx / 2.0, cy = p.y + dy / 2.0;
    // Dragging left or up makes dx or dy negative. The centre still comes out right, but the size
    // needs the absolute value: p.x = 50 with dx = -20 gives centre 40 and width 20.
    const double w = std::fabs(dx), h = std::fabs(dy);

    TPolygon outline;
    if (ellipse) {
        MakeEllipsePolygon(outline, cx, cy, w, h, 0.0);
    } else {
        bool round = false;
        double roundness = 1.0;
        if (t.IsFillRectTool() && in.fillRoundCorner) {
            round = true;
            roundness = in.fillRoundness;
        } else if (t.IsSelectRectTool() && in.selectRoundCorner) {
            round = true;
            roundness = in.selectRoundness;
        }
        if (round) {
            MakeRoundRectPolygon(outline, cx, cy, w, h, roundness);
        } else {
            const double l = cx - w / 2.0, r = cx + w / 2.0, top = cy - h / 2.0, bottom = cy + h / 2.0;
            outline = {TPointD(l, top), TPointD(r, top), TPointD(r, bottom), TPointD(l, bottom)};
        }
    }
    if (outline.empty())
        return;
    // The first vertex is repeated to close the polyline; the empty test above is what makes
    // front() valid.
    outline.push_back(outline.front());

    // The symmetry works in canvas coordinates with the canvas size, so the window outline has to
    // go back through ToCanvas before it can be mapped.
    TPolygon canvasOutline(outline.size());
    for (size_t i = 0; i < outline.size(); ++i)
        canvasOutline[i] = ToCanvas(in, outline[i]);
    const TPointD reference = canvasOutline.front();
    const int copies = CopyCount(in.symmetry);
    TPolygon copy(outline.size());
    for (int k = 0; k < copies; ++k) {
        for (size_t i = 0; i < canvasOutline.size(); ++i)
            copy[i] = ToWindow(in, Mapped(in, in.symmetry, canvasOutline[i], k, reference));
        AddOverlayPolyline(copy);
    }
}

}  // namespace

// The result points at one of the two arguments, so it must not be kept longer than they live.
const CSymmetry* ChooseOverlaySymmetry(const TToolState& tool, bool penLayer, const CSymmetry& brushSymmetry,
                                       const CSymmetry& shapeSymmetry)
{
    if (tool.IsDrawKind() || (penLayer && (tool.IsMoveTool() || tool.IsPathTool())))
        return &brushSymmetry;
    if (tool.IsShapeFillTool())
        return &shapeSymmetry;
    return nullptr;
}

void SnapOverlayAngleTo45(double sx, double sy, double& ex, double& ey)
{
    const double dx = ex - sx, dy = ey - sy;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A line of no length has no direction. Written as a negation, the test also stops NaN, for
    // which the plain comparison is false.
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    const double step = kPi / 4.0;
    const double angle = std::atan2(dy, dx);
    const double snapped = std::round(angle / step) * step;
    // From (0, 0), an end at (100, 5) lies at about 2.9 degrees and moves to about (100.1, 0); an
    // end at (100, 10) lies at about 5.7 degrees and stays where it is.
    if (std::fabs(angle - snapped) > 5.0 * kPi / 180.0)
        return;
    ex = sx + length * std::cos(snapped);
    ey = sy + length * std::sin(snapped);
}

void DrawShiftLineOverlay(const TOverlayInput& in)
{
    MarkDirty(in);
    if (in.snapRulerSetup)
        return;
    const int copies = CopyCount(in.brushSymmetry);
    for (int k = 0; k < copies; ++k) {
        const TPointD a = ToWindow(in, Mapped(in, in.brushSymmetry, in.lineAnchor, k, in.lineAnchor));
        const TPointD b = ToWindow(in, Mapped(in, in.brushSymmetry, in.pointerCanvas, k, in.pointerCanvas));
        AddLine(a, b);
    }
}

void DrawLineOverlay(const TOverlayInput& in)
{
    MarkDirty(in);
    // Both ends sit at pixel centres: 10.7 becomes 10.5.
    const TPointD s(std::floor(in.pressSnapped.x) + 0.5, std::floor(in.pressSnapped.y) + 0.5);
    const TPointD e(std::floor(in.pointerSnapped.x) + 0.5, std::floor(in.pointerSnapped.y) + 0.5);
    // The divide tool reverses the key: it snaps unless Shift is down, while the others snap only
    // with Shift down.
    const bool wantSnap = in.tool.kind == TToolState::kDivide ? !in.documentShift : in.documentShift;
    const bool snap = wantSnap && in.tool.IsLineDragTool(in.shapeMode);
    const int copies = CopyCount(in.symmetry);
    for (int k = 0; k < copies; ++k) {
        const TPointD a = ToWindow(in, Mapped(in, in.symmetry, s, k, s));
        TPointD b = ToWindow(in, Mapped(in, in.symmetry, e, k, e));
        // Snapping follows the conversion to the window, so the 45 degree steps are those of the
        // screen, and each copy is snapped about its own start.
        if (snap)
            SnapOverlayAngleTo45(a.x, a.y, b.x, b.y);
        AddLine(a, b);
    }
}

void DrawRectOverlay(const TOverlayInput& in) { DrawBoxOverlay(in, false); }
void DrawEllipseOverlay(const TOverlayInput& in) { DrawBoxOverlay(in, true); }

void DrawPolygonOverlay(const TOverlayInput& in, bool closing)
{
    MarkDirty(in);
    if (in.movingSelection || in.clickedPoints.empty())
        return;
    const TPointD reference = in.clickedPoints.front();
    const TPointD pointer = in.tool.IsDrawKind() ? in.pointerCanvas : in.pointerSnapped;
    const int copies = CopyCount(in.symmetry);
    TPolygon points(in.clickedPoints.size());
    for (int k = 0; k < copies; ++k) {
        for (size_t i = 0; i < points.size(); ++i)
            points[i] = ToWindow(in, Mapped(in, in.symmetry, in.clickedPoints[i], k, reference));
        const TPointD rubber = ToWindow(in, Mapped(in, in.symmetry, pointer, k, reference));
        // With a single clicked point this loop adds nothing and only the line to the pointer is
        // drawn. The early exit on an empty list protects front() and back().
        for (size_t i = 0; i + 1 < points.size(); ++i)
            AddLine(points[i], points[i + 1]);
        AddLine(points.back(), rubber);
        if (closing)
            AddLine(rubber, points.front());
    }
}

void DrawLassoOverlay(const TOverlayInput& in)
{
    MarkDirty(in);
    if (in.clickedPoints.empty())
        return;
    const TPointD reference = in.clickedPoints.front();
    const int copies = CopyCount(in.symmetry);
    TPolygon points, smooth;
    for (int k = 0; k < copies; ++k) {
        points.clear();
        for (const TPointD& p : in.clickedPoints)
            points.push_back(ToWindow(in, Mapped(in, in.symmetry, p, k, reference)));
        // The pointer joins the list before smoothing, so the stretch leading to it is part of the
        // curve. It goes into the local list only; the clicked points stay unchanged.
        points.push_back(ToWindow(in, Mapped(in, in.symmetry, in.pointerCanvas, k, reference)));
        SmoothCatmullRom(points, smooth);
        for (size_t i = 0; i + 1 < smooth.size(); ++i)
            AddLine(smooth[i], smooth[i + 1]);
    }
}

void DrawRubberBandOverlay(const TOverlayInput& in)
{
    MarkDirty(in);
    const TPointD& a = in.pressCanvas;
    const TPointD& b = in.pointerCanvas;
    // Each corner is converted separately, so this rectangle turns with the canvas when the view
    // is rotated, unlike the boxes of DrawBoxOverlay. It ignores the symmetry.
    const TPointD corners[4] = {ToWindow(in, TPointD(a.x, a.y)), ToWindow(in, TPointD(b.x, a.y)),
                                ToWindow(in, TPointD(b.x, b.y)), ToWindow(in, TPointD(a.x, b.y))};
    for (int i = 0; i < 4; ++i)
        AddLine(corners[i], corners[(i + 1) % 4]);
}
