/*
 * Paints the helper graphics of a canvas view in two stages: DrawWorkOverlays puts the grid and
 * snap ruler into the work image, and DrawOverlays puts handles, frames, pen strokes and guides
 * into the window image. In the second stage shapes are held in canvas coordinates and pass
 * through ToWindow just before drawing, so sizes of handles and gaps are in window pixels. A quick
 * pass leaves out everything but frame borders and symmetry guides. DrawFrameBorders also records
 * the toolbar's place in toolbarRect, and its icons must have been set through SetToolbarIcon
 * beforehand to appear.
 */
#include "canvas/overlay_renderer.h"

#include <algorithm>
#include <cmath>

#include "core/raster/disc_plain.h"
#include "brush/script_host.h"
#include "core/blend/blend_context.h"
#include "core/image/line_clipped.h"
#include "core/raster/line_aa.h"
#include "objects/base/comic_frame_list.h"
#include "objects/base/pen_strokes.h"
#include "tools/base/polygon_geometry.h"
#include "tools/base/snap.h"
#include "tools/base/symmetry.h"

using koru::CImage32;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Makes a handle's side even, 7 to 8 while 8 stays, so that half of it is a whole number and the
// square sits evenly about its centre.
int RaiseOdd(int v) { return (v & 1) ? v + 1 : v; }

// Truncation toward zero through the one saturating conversion (NaN 0, held within 2^30).
int OverlayTruncToInt(double v) { return ScriptToInt(v); }

// Floors before the conversion, since truncation alone would take -0.5 to 0 instead of -1.
int FloorToInt(double v) { return OverlayTruncToInt(std::floor(v)); }

void DrawDisc(CImage32& image, double x, double y, double radius, uint32_t colour)
{
    TDabParams32 params;
    params.colour = colour;
    params.opacity = 255;
    params.composeOver = 1;
    DrawDiscAA32(params, image, TDisc{x, y, radius});
}

}  // namespace

// Ends that are not finite and empty rectangles are turned away before clipping, with the
// coordinates left as they came. Otherwise the caller's own variables go to the clipper, so after
// a true result they are the ends to draw. A rectangle at x 10 with width 5 is clipped from 9.5 to
// 14.5, which covers pixels 10 to 14 in full.
bool ClipSegmentToRect(const TRect& rect, double& x0, double& y0, double& x1, double& y1)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    if (rect.w <= 0 || rect.h <= 0)
        return false;
    // Pixel centres lie at whole coordinates: the rectangle covers half a pixel beyond them.
    return ClipSegmentToBox(x0, y0, x1, y1, rect.x - 0.5, rect.y - 0.5, rect.Right() - 0.5, rect.Bottom() - 0.5);
}

COverlayRenderer::COverlayRenderer(const TOverlayView& view) : m_view(view) {}

// With no mapping set, canvas and window coordinates are the same.
TPointD COverlayRenderer::ToWindow(double x, double y) const
{
    const TPointD p(x, y);
    return m_view.canvasToWindow ? m_view.canvasToWindow(p) : p;
}

// Records a line only while a log is attached. Callers pass window coordinates, and a line drawn
// in two tones is logged once, under its main colour and without its white companion.
void COverlayRenderer::Log(double x0, double y0, double x1, double y1, uint32_t colour, uint8_t opacity)
{
    if (m_lineLog)
        m_lineLog->push_back({x0, y0, x1, y1, colour, opacity});
}

// ---- The two stages ----

void COverlayRenderer::DrawWorkOverlays(CImage32& work, const TRect& clip, bool quick, const TGridSettings& grid,
                                        const TGridView& gridView, CSnapRuler& ruler, const TSnapOverlayView& snapView)
{
    if (quick)
        return;
    // When this holds, DrawGrid returns at once and the grid is left to the ruler's overlay, so it
    // is not blended twice. The ruler comes second and therefore lies on top of the view grid.
    const bool snapGridDrawn = ruler.kind == CSnapRuler::kGrid && snapView.tool.IsDrawOrSelectPen();
    DrawGrid(work, clip, grid, gridView, snapGridDrawn);
    DrawSnapRulerOverlay(work, clip, ruler, snapView);
}

// The order of calls is the stacking order: what is drawn later covers what came before, so guides
// end up above frames and pen strokes.
void COverlayRenderer::DrawOverlays(CImage32& image, const TRect& clip, const TOverlayScene& scene)
{
    if (!scene.quick) {
        if (scene.materialsShown && materialOutlines != 0)
            DrawMaterialOutlines(image, scene.selectedMaterials);
        DrawTransformHandles(image, scene.transform);
    }
    // Called in each pass, even a quick one or one without frames, because it also resets
    // toolbarRect.
    DrawFrameBorders(image, scene.frames, scene.pathTool);
    if (!scene.quick) {
        if (scene.comicGuide && scene.comicGuide->visible) {
            CComicGuideOverlay guide(image, scene.guideView);
            guide.SetClipRect(clip);
            guide.DrawComicGuide(*scene.comicGuide);
        }
        // Pen overlays give way while transform handles are shown. The strokes themselves are
        // optional, but the selection box, points and highlight depend only on what is selected or
        // highlighted.
        if (scene.penLayer && scene.pathTool && scene.penStrokes && scene.transform.kind == TTransformHandles::kNone) {
            const std::vector<TPenOverlayStroke>& strokes = *scene.penStrokes;
            if (scene.showPenStrokes)
                DrawPenStrokes(image, strokes, scene.symmetry);
            DrawPenSelectionBox(image, strokes, scene.symmetry);
            // Points are shown for a lone selected stroke; with two or more selected, the common
            // box is the only mark of the selection.
            int selected = 0;
            for (const TPenOverlayStroke& s : strokes)
                selected += s.selected ? 1 : 0;
            if (selected == 1)
                DrawSelectedStrokePoints(image, strokes, scene.symmetry);
            // -1 stands for no highlighted stroke. Other indexes outside the list are turned away
            // by the two methods called here.
            if (scene.highlightedStroke != -1) {
                DrawPenStrokeHighlight(image, strokes, scene.symmetry, scene.highlightedStroke);
                DrawStrokePoints(image, strokes, scene.symmetry, scene.highlightedStroke);
            }
            if (scene.penDirtyCells)
                DrawPenDirtyCells(image, *scene.penDirtyCells);
        }
        if (scene.dabPositions)
            DrawDabPositions(image, *scene.dabPositions);
        if (scene.inputPoints)
            DrawInputPoints(image, *scene.inputPoints);
    }
    // Outside the quick test, so symmetry guides stay visible during quick passes, unlike the
    // rulers and guides below.
    DrawSymmetryGuides(image, clip, scene.symmetry);
    if (scene.toolOverlays && !scene.quick) {
        if (scene.ruler)
            DrawCurveRulerOverlay(image, clip, false, *scene.ruler, scene.showCurveRuler, scene.ctrlFlag);
        DrawGuides(image, clip, false, scene.guides, scene.guidesShown);
    }
}

// ---- Primitives ----

void COverlayRenderer::DrawSquareHandle(CImage32& image, double x, double y, bool highlighted)
{
    // Draws one filled square inside another, centred on the mapped point truncated to a pixel.
    // With handleSize 9 the outer side is 9 raised to 10 and the inner one int(6.3) = 6, which
    // leaves a border of 2 pixels. Highlighting swaps the two colours.
    const TPointD w = ToWindow(x, y);
    const int wx = OverlayTruncToInt(w.x), wy = OverlayTruncToInt(w.y);
    // Bounds the side before it is cast: a size that is not finite counts as 0, and the rest is
    // held within 0 to 1024.
    const double size = std::isfinite(m_view.handleSize) ? std::min(std::max(m_view.handleSize, 0.0), 1024.0) : 0.0;
    const int s0 = int(std::ceil(size));
    const int i0 = int(s0 * 0.7);
    const int s = RaiseOdd(s0), in = RaiseOdd(i0);
    const uint32_t outer = highlighted ? kHandleLight : kHandleDark;
    const uint32_t inner = highlighted ? kHandleDark : kHandleLight;
    image.FillRect(wx - s / 2, wy - s / 2, s, s, outer);
    image.FillRect(wx - in / 2, wy - in / 2, in, in, inner);
}

// r is a diameter, hence the halving: handleSize 10 with k 1 gives 12, an outer radius of 6 and an
// inner one of 3.6. The centre is truncated to a whole pixel, as for square handles.
void COverlayRenderer::DrawRoundHandle(CImage32& image, double x, double y, uint32_t outer, uint32_t inner, double k)
{
    const TPointD w = ToWindow(x, y);
    const double wx = OverlayTruncToInt(w.x), wy = OverlayTruncToInt(w.y);
    const double r = m_view.handleSize * 1.2 * k;
    DrawDisc(image, wx, wy, r / 2, outer);
    DrawDisc(image, wx, wy, 0.6 * r / 2, inner);
}

// Takes canvas coordinates, while the log and the drawing get the mapped ends. Pairing black with
// white keeps the line readable on dark and light pictures alike.
void COverlayRenderer::DrawShadowLineAlpha(CImage32& image, double x0, double y0, double x1, double y1,
                                           uint8_t opacity)
{
    const TPointD a = ToWindow(x0, y0), b = ToWindow(x1, y1);
    Log(a.x, a.y, b.x, b.y, kBlack, opacity);
    DrawTwoToneLine(image, a.x, a.y, b.x, b.y, kBlack, kWhite, opacity);
}

// Fewer than two points draw nothing, and two make a straight line. From three on, the points are
// mapped first and smoothed afterwards, so the curve is fitted in window space.
void COverlayRenderer::DrawShadowCurve(CImage32& image, const TPolygon& points, uint8_t opacity)
{
    if (points.size() < 2)
        return;
    if (points.size() == 2) {
        DrawShadowLineAlpha(image, points[0].x, points[0].y, points[1].x, points[1].y, opacity);
        return;
    }
    TPolygon window;
    window.reserve(points.size());
    for (const TPointD& p : points)
        window.push_back(ToWindow(p.x, p.y));
    TPolygon smooth;
    SmoothCatmullRom(window, smooth);
    // The whole black curve goes down before the white one, so no later black segment can cover
    // white already drawn.
    for (size_t i = 1; i < smooth.size(); ++i) {
        Log(smooth[i - 1].x, smooth[i - 1].y, smooth[i].x, smooth[i].y, kBlack, opacity);
        DrawLineClipped(image, smooth[i - 1].x, smooth[i - 1].y, smooth[i].x, smooth[i].y, kBlack, opacity);
    }
    // The white copy is shifted one pixel across the curve's main direction, judged from its first
    // and last canvas points. From (0, 0) to (100, 20) it mostly runs sideways, so the copy moves
    // down; a steeper one moves right. Shifting along the curve would hide most of the copy on the
    // black line.
    const bool across = std::fabs(points.back().x - points.front().x) > std::fabs(points.back().y - points.front().y);
    const double dx = across ? 0.0 : 1.0, dy = across ? 1.0 : 0.0;
    for (size_t i = 1; i < smooth.size(); ++i)
        DrawLineClipped(image, smooth[i - 1].x + dx, smooth[i - 1].y + dy, smooth[i].x + dx, smooth[i].y + dy, kWhite,
                        opacity);
}

void COverlayRenderer::FillCellRects(CImage32& image, const std::vector<TRect>& rects, uint32_t colour)
{
    for (const TRect& r : rects) {
        const TPointD a = ToWindow(r.x, r.y), b = ToWindow(r.Right(), r.Bottom());
        // Leaves a gap of one pixel on each side so neighbouring cells stay distinct: a cell from
        // 100 to 108 is filled over 101 to 106. Cells of 2 pixels or less vanish, and the negated
        // tests below also drop sizes that are negative or NaN.
        const double w = std::ceil(b.x - a.x) - 2, h = std::ceil(b.y - a.y) - 2;
        if (!(w > 0) || !(h > 0))
            continue;
        image.BlendRect(FloorToInt(a.x) + 1, FloorToInt(a.y) + 1, OverlayTruncToInt(w), OverlayTruncToInt(h), colour, 64);
    }
}

// ---- Objects ----

void COverlayRenderer::DrawMaterialOutlines(CImage32& image, const std::vector<TMaterialOverlay>& selected)
{
    // Highlight colours mark a selection of several materials; a single one keeps the normal
    // handles.
    const bool highlighted = selected.size() > 1;
    for (const TMaterialOverlay& m : selected)
        DrawMaterialOutline(image, m, highlighted);
}

void COverlayRenderer::DrawMaterialOutline(CImage32& image, const TMaterialOverlay& material, bool highlighted)
{
    const TPolygon& pts = material.points;
    if (pts.empty())
        return;
    const int kind = material.kind;
    // These kinds, and a lone point, show handles without connecting lines. For the others the
    // outline is left open: it runs from the first point to the last and closes only if the list
    // repeats its first point.
    const bool noSides = kind == 1 || kind == 5 || kind == 6 || (kind == 2 && !material.round) || pts.size() == 1;
    if (!noSides)
        for (size_t i = 1; i < pts.size(); ++i)
            DrawShadowLineAlpha(image, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, 128);
    for (const TPointD& p : pts)
        DrawSquareHandle(image, p.x, p.y, highlighted);
    // Kind 5 gets an extra handle in the middle of each side, including the side from the last
    // point back to the first. Points (0, 0) and (10, 0) give one at (5, 0).
    if (kind == 5)
        for (size_t i = 0; i < pts.size(); ++i) {
            const TPointD& a = pts[i];
            const TPointD& b = pts[(i + 1) % pts.size()];
            DrawSquareHandle(image, (a.x + b.x) / 2, (a.y + b.y) / 2, highlighted);
        }
}

// Each kind draws its lines before its handles, so that the handles stay on top. A list with too
// few points for its kind draws nothing.
void COverlayRenderer::DrawTransformHandles(CImage32& image, const TTransformHandles& handles)
{
    const TPolygon& p = handles.points;
    switch (handles.kind) {
    case TTransformHandles::kFree:
        if (p.size() < 8)
            return;
        // The eight points are taken in order around the outline, and the modulo joins the last to
        // the first.
        for (size_t i = 0; i < 8; ++i)
            DrawShadowLine(image, p[i].x, p[i].y, p[(i + 1) % 8].x, p[(i + 1) % 8].y);
        for (size_t i = 0; i < 8; ++i)
            DrawSquareHandle(image, p[i].x, p[i].y, false);
        break;
    case TTransformHandles::kDistort:
        if (p.size() < 4)
            return;
        for (size_t i = 0; i < 4; ++i)
            DrawShadowLine(image, p[i].x, p[i].y, p[(i + 1) % 4].x, p[(i + 1) % 4].y);
        for (size_t i = 0; i < 4; ++i)
            DrawSquareHandle(image, p[i].x, p[i].y, false);
        // Side handles are not stored for this kind but derived as midpoints of neighbouring
        // corners.
        for (size_t i = 0; i < 4; ++i)
            DrawSquareHandle(image, (p[i].x + p[(i + 1) % 4].x) / 2, (p[i].y + p[(i + 1) % 4].y) / 2, false);
        break;
    case TTransformHandles::kMesh: {
        // A negative column count becomes 0 and returns below, before it can be used as a divisor.
        const size_t cols = size_t(std::max(handles.meshColumns, 0));
        if (cols == 0 || p.size() < cols)
            return;
        // Points are stored row by row, so row r, column c is p[r * cols + c]. An incomplete last
        // row is ignored: 14 points in 4 columns make 3 rows, and 12 handles are drawn.
        const size_t rows = p.size() / cols;
        TPolygon line;
        for (size_t r = 0; r < rows; ++r) {
            line.assign(p.begin() + long(r * cols), p.begin() + long((r + 1) * cols));
            DrawShadowPolyline(image, line);
        }
        for (size_t c = 0; c < cols; ++c) {
            line.clear();
            for (size_t r = 0; r < rows; ++r)
                line.push_back(p[r * cols + c]);
            DrawShadowPolyline(image, line);
        }
        for (size_t i = 0; i < rows * cols; ++i)
            DrawSquareHandle(image, p[i].x, p[i].y, false);
        break;
    }
    default:
        break;
    }
}

void COverlayRenderer::DrawFrameBorders(CImage32& image, const CComicFrameList* frames, bool pathTool)
{
    // Cleared before the early return, so that a pass which draws no toolbar does not keep the
    // place of an earlier one.
    toolbarRect = TRect();
    if (!frames || !frames->HasFrames() || !pathTool)
        return;
    const int count = frames->GetCount();
    const int current = frames->GetCurrentIndex();
    TPolygon corners;
    for (int f = 0; f < count; ++f) {
        const TComicFrame* frame = frames->GetAt(f);
        if (!frame)
            continue;
        const TComicFrameDesc& d = frame->desc;
        const bool isCurrent = f == current;
        // Frames other than the current one are drawn fainter and get neither handles nor a
        // toolbar.
        const uint8_t opacity = isCurrent ? 128 : 64;
        corners.clear();
        if (frame->kind == 0 || frame->kind == 1) {
            if (frame->kind == 0) {
                // Kind 0 is an image scaled by mulx and muly and turned by rot about its centre
                // (x, y). A 100 x 50 image with mulx 2, muly 1 and no rotation has its corners 100
                // to either side and 25 above and below.
                const double hw = frame->image.Width() * d.mulx / 2, hh = frame->image.Height() * d.muly / 2;
                const double c = std::cos(d.rot), s = std::sin(d.rot);
                const double ox[4] = {-hw, hw, hw, -hw}, oy[4] = {-hh, -hh, hh, hh};
                for (int i = 0; i < 4; ++i)
                    corners.emplace_back(d.x + ox[i] * c - oy[i] * s, d.y + ox[i] * s + oy[i] * c);
            } else {
                // Kind 1 is an upright rectangle given by two opposite corners, listed in order
                // around it so that the loop below can join neighbours.
                corners = {{d.x0, d.y0}, {d.x1, d.y0}, {d.x1, d.y1}, {d.x0, d.y1}};
            }
            // Corners are floored to whole canvas pixels in the list itself, so lines, handles and
            // toolbar agree on them. The polygon branch floors while drawing instead and keeps its
            // list unrounded.
            for (TPointD& p : corners)
                p = TPointD(std::floor(p.x), std::floor(p.y));
            for (int i = 0; i < 4; ++i)
                DrawShadowLineAlpha(image, corners[i].x, corners[i].y, corners[(i + 1) % 4].x, corners[(i + 1) % 4].y,
                                    opacity);
            if (isCurrent)
                for (int i = 0; i < 4; ++i) {
                    const TPointD& a = corners[i];
                    const TPointD& b = corners[(i + 1) % 4];
                    DrawSquareHandle(image, a.x, a.y, false);
                    DrawSquareHandle(image, std::floor((a.x + b.x) / 2), std::floor((a.y + b.y) / 2), false);
                }
        } else {
            // The remaining kinds are closed polygons of free length. An empty one skips both
            // loops, so the modulo by n is not reached with 0, and it gets no toolbar.
            corners = d.points;
            const size_t n = corners.size();
            for (size_t i = 0; i < n; ++i) {
                const TPointD& a = corners[i];
                const TPointD& b = corners[(i + 1) % n];
                DrawShadowLineAlpha(image, std::floor(a.x), std::floor(a.y), std::floor(b.x), std::floor(b.y), opacity);
            }
            if (isCurrent)
                for (size_t i = 0; i < n; ++i) {
                    const TPointD& a = corners[i];
                    const TPointD& b = corners[(i + 1) % n];
                    DrawSquareHandle(image, std::floor(a.x), std::floor(a.y), false);
                    DrawSquareHandle(image, std::floor((a.x + b.x) / 2), std::floor((a.y + b.y) / 2), false);
                }
        }
        if (!isCurrent || corners.empty())
            continue;
        // The toolbar under the current frame.
        double sumX = 0.0;
        // The toolbar hangs below the mean x of the corners and the largest y among the first
        // four, both taken in canvas coordinates and then mapped. Corners with x 100, 300, 300,
        // 100 and a lowest y of 80 give an anchor of (200, 80) and, at scale 1, a toolbar at (140,
        // 85).
        for (const TPointD& p : corners)
            sumX += p.x;
        double maxY = corners[0].y;
        for (size_t i = 1; i < std::min<size_t>(4, corners.size()); ++i)
            maxY = std::max(maxY, corners[i].y);
        const TPointD anchor = ToWindow(sumX / double(corners.size()), maxY);
        // 150 x 30 holds five slots of 30 pixels; another button needs a wider rectangle as well
        // as longer icon and enabled arrays.
        toolbarRect = TRect(OverlayTruncToInt(anchor.x - 60), OverlayTruncToInt(anchor.y + 5), 150, 30);
        image.FillRect(toolbarRect, kWhite);
        // Follows the slot order of LoadToolbarIcons. Rotating needs kind 0, up needs a frame
        // after the current one, down needs one before it, delete is always on, and properties
        // needs kind 1 or 2. Disabled icons are still drawn, at opacity 64.
        const bool enabled[5] = {frame->kind == 0, current + 1 < count, current > 0, true,
                                 frame->kind == 1 || frame->kind == 2};
        for (int i = 0; i < 5; ++i) {
            // An icon of no width leaves its slot as plain white background.
            if (m_toolbarIcons[i].Width() <= 0)
                continue;
            TBlendContext<uint32_t> ctx;
            ctx.op = 4;
            ctx.opacity = enabled[i] ? 255 : 64;
            image.Blt(&ctx, toolbarRect.x + 30 * i, toolbarRect.y, m_toolbarIcons[i]);
        }
    }
}

void COverlayRenderer::DrawGuides(CImage32& image, const TRect& clip, bool quick, const std::vector<TGuide>* guides,
                                  bool shown)
{
    if (quick || !shown || !guides || guides->empty())
        return;
    const double w = m_view.canvasWidth, h = m_view.canvasHeight;
    for (const TGuide& g : *guides) {
        TPointD a, b;
        // Guides reach one canvas length past either end, so they continue outside the page: on a
        // canvas 1000 high, a vertical guide runs from -1000 to 2000. They are mapped as segments
        // and therefore follow a rotated view.
        if (g.dir == 0)
            a = ToWindow(g.pos, -h), b = ToWindow(g.pos, 2 * h);
        else
            a = ToWindow(-w, g.pos), b = ToWindow(2 * w, g.pos);
        // An empty clip means no clipping. Otherwise the call shortens a and b in place, so both
        // the log and the drawing below use the clipped ends.
        if (clip.w > 0 && clip.h > 0 && !ClipSegmentToRect(clip, a.x, a.y, b.x, b.y))
            continue;
        Log(a.x, a.y, b.x, b.y, kGuideLineColour, 255);
        DrawLineClipped(image, a.x, a.y, b.x, b.y, kGuideLineColour, 255);
    }
}

void COverlayRenderer::DrawSymmetryGuides(CImage32& image, const TRect& clip, const CSymmetry* symmetry)
{
    (void)clip;
    if (!symmetry || symmetry->mode == CSymmetry::kOff)
        return;
    const double w = m_view.canvasWidth, h = m_view.canvasHeight;
    switch (symmetry->mode) {
    case CSymmetry::kMirror:
        if (symmetry->axis == 0)
            DrawSymmetryLine(image, w / 2, 0, w / 2, h);
        else
            DrawSymmetryLine(image, 0, h / 2, w, h / 2);
        break;
    case CSymmetry::kRotation: {
        // The cap bounds the work for a huge count, and a count of 0 or less skips the loop, so
        // there is no division by 0.
        const int n = std::min(symmetry->count, 4096);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            // Rays leave the canvas centre, the first pointing straight up: a count of 4 gives up,
            // right, down and left. The length w + h is more than the diagonal, so a ray passes
            // the canvas edge at whatever angle.
            DrawSymmetryLine(image, w / 2, h / 2, w / 2 + std::sin(a) * (w + h), h / 2 - std::cos(a) * (w + h));
        }
        break;
    }
    case CSymmetry::kGrid: {
        const int c = symmetry->cols, r = symmetry->rows;
        // Keeps the divisions below from dividing by 0.
        if (c <= 0 || r <= 0)
            return;
        const double cw = w / c, ch = h / r;
        if (!symmetry->stagger) {
            // Lines lie at the start of each cell, so the right and bottom edges get none: width
            // 400 in 4 columns gives 0, 100, 200 and 300.
            for (int i = 0; i < r; ++i)
                DrawSymmetryLine(image, 0, i * ch, w, i * ch);
            for (int j = 0; j < c; ++j)
                DrawSymmetryLine(image, j * cw, 0, j * cw, h);
        } else {
            for (int j = 0; j < c; ++j)
                DrawSymmetryLine(image, j * cw, 0, j * cw, h);
            for (int i = 0; i < r; ++i)
                for (int j = 0; j < c; ++j) {
                    // Odd columns are lowered by half a cell, so the horizontal lines break at
                    // each column and are drawn cell by cell. With cells 100 high, column 0 has
                    // them at 0 and 100, column 1 at 50 and 150.
                    const double y = i * ch + ((j & 1) ? ch / 2 : 0.0);
                    DrawSymmetryLine(image, j * cw, y, (j + 1) * cw, y);
                }
        }
        break;
    }
    default:
        break;
    }
}

// The shift of one pixel left and up is made after mapping, so it does not grow with the zoom. The
// log holds the shifted ends, as drawn.
void COverlayRenderer::DrawSymmetryLine(CImage32& image, double x0, double y0, double x1, double y1)
{
    const TPointD a = ToWindow(x0, y0), b = ToWindow(x1, y1);
    Log(a.x - 1, a.y - 1, b.x - 1, b.y - 1, kSymmetryColour, 160);
    DrawTwoToneLine(image, a.x - 1, a.y - 1, b.x - 1, b.y - 1, kSymmetryColour, kWhite, 160);
}

// ---- Pen layers ----

TPointD COverlayRenderer::PenPoint(const TPenOverlayStroke& stroke, size_t i, const CSymmetry* symmetry) const
{
    // i must be a valid index, which also means that front() has a point to return. With symmetry
    // absent or off, the stored point comes back unchanged; otherwise x and y are adjusted
    // relative to the canvas size and the stroke's first point.
    double x = stroke.points[i].x, y = stroke.points[i].y;
    if (symmetry && symmetry->mode != CSymmetry::kOff)
        symmetry->Apply(x, y, 0, m_view.canvasWidth, m_view.canvasHeight, stroke.points.front());
    return TPointD(x, y);
}

void COverlayRenderer::DrawPenStrokes(CImage32& image, const std::vector<TPenOverlayStroke>& strokes,
                                      const CSymmetry* symmetry)
{
    TPolygon window;
    for (const TPenOverlayStroke& s : strokes) {
        // One buffer serves all strokes and must be emptied for each, or a line would join one
        // stroke to the next.
        window.clear();
        for (size_t i = 0; i < s.points.size(); ++i) {
            const TPointD p = PenPoint(s, i, symmetry);
            window.push_back(ToWindow(p.x, p.y));
        }
        DrawPolylineAA32(image, window, s.colour, 255);
    }
}

void COverlayRenderer::DrawPenStrokeHighlight(CImage32& image, const std::vector<TPenOverlayStroke>& strokes,
                                              const CSymmetry* symmetry, int index)
{
    // An index outside the list draws nothing, so one left over from a longer list does no harm
    // here.
    if (index < 0 || size_t(index) >= strokes.size())
        return;
    const TPenOverlayStroke& s = strokes[size_t(index)];
    TPolygon window;
    for (size_t i = 0; i < s.points.size(); ++i) {
        const TPointD p = PenPoint(s, i, symmetry);
        window.push_back(ToWindow(p.x, p.y));
    }
    DrawPolylineAA32(image, window, 0xFFFF0000u, 255);
}

void COverlayRenderer::DrawPenSelectionBox(CImage32& image, const std::vector<TPenOverlayStroke>& strokes,
                                           const CSymmetry* symmetry)
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const TPenOverlayStroke& s : strokes) {
        if (!s.selected)
            continue;
        for (size_t i = 0; i < s.points.size(); ++i) {
            const TPointD p = PenPoint(s, i, symmetry);
            // The first selected point starts the box; growing it from the zeros above would
            // always pull in the canvas origin.
            if (!any)
                x0 = x1 = p.x, y0 = y1 = p.y, any = true;
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    }
    if (!any)
        return;
    const TPointD a = ToWindow(x0, y0), b = ToWindow(x1, y1);
    // Minimum and absolute difference keep the rectangle's position and size right when the view
    // is mirrored and b lies left of a.
    const int wx = OverlayTruncToInt(std::min(a.x, b.x)), wy = OverlayTruncToInt(std::min(a.y, b.y));
    DrawRectOutline(image, wx, wy, OverlayTruncToInt(std::fabs(b.x - a.x)), OverlayTruncToInt(std::fabs(b.y - a.y)), kBlack, 255);
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    // Three handles along the top, two at the sides, three along the bottom. A box from (0, 0) to
    // (100, 40) gets its side handles at (0, 20) and (100, 20). Each one is mapped separately by
    // DrawRoundHandle.
    const double hx[8] = {x0, mx, x1, x0, x1, x0, mx, x1}, hy[8] = {y0, y0, y0, my, my, y1, y1, y1};
    for (int i = 0; i < 8; ++i)
        DrawRoundHandle(image, hx[i], hy[i], kBlack, kHandleLight, 1.0);
}

// Keeps the order and count of the source strokes, so an index into one list, such as the
// highlighted stroke, fits the other.
std::vector<TPenOverlayStroke> PenOverlayStrokes(const CPenStrokes& strokes)
{
    std::vector<TPenOverlayStroke> out(size_t(strokes.Count()));
    for (int i = 0; i < strokes.Count(); ++i) {
        const TPenStroke& s = strokes.At(i);
        out[size_t(i)].points = s.Positions();
        out[size_t(i)].colour = s.colour.color;
        out[size_t(i)].selected = s.selected;
    }
    return out;
}

// Handles each selected stroke on its own; DrawOverlays calls it only when there is exactly one.
void COverlayRenderer::DrawSelectedStrokePoints(CImage32& image, const std::vector<TPenOverlayStroke>& strokes,
                                                const CSymmetry* symmetry)
{
    for (size_t i = 0; i < strokes.size(); ++i)
        if (strokes[i].selected)
            DrawStrokePoints(image, strokes, symmetry, int(i));
}

void COverlayRenderer::DrawStrokePoints(CImage32& image, const std::vector<TPenOverlayStroke>& strokes,
                                        const CSymmetry* symmetry, int index)
{
    if (index < 0 || size_t(index) >= strokes.size())
        return;
    const TPenOverlayStroke& s = strokes[size_t(index)];
    const size_t n = s.points.size();
    TPointD last;
    for (size_t i = 0; i < n; ++i) {
        const TPointD p = PenPoint(s, i, symmetry);
        const TPointD w = ToWindow(p.x, p.y);
        // Thins out crowded handles by the window distance to the last one drawn, so zooming in
        // reveals more points. The first and last are kept regardless: at window x 0, 10, 20 and
        // 25, the handle at 10 is dropped and the one at 25 stays.
        if (i != 0 && i + 1 != n && std::hypot(w.x - last.x, w.y - last.y) < 15.0)
            continue;
        DrawSquareHandle(image, p.x, p.y, false);
        last = w;
    }
}

void COverlayRenderer::DrawPenDirtyCells(CImage32& image, const CDirtyGrid& cells)
{
    std::vector<TRect> rects;
    const int size = cells.CellSize();
    for (int row = 0; row < cells.Rows(); ++row)
        for (int col = 0; col < cells.Cols(); ++col) {
            const TDirtyCell* cell = cells.CellAt(col, row);
            // Cell indexes become canvas pixels through the cell size: with size 64, column 2 of
            // row 1 starts at (128, 64). The rectangles are then mapped and inset by
            // FillCellRects.
            if (cell && cell->dirty)
                rects.emplace_back(col * size, row * size, size, size);
        }
    FillCellRects(image, rects, 0xFF00FF00u);
}

// ---- Debug markers ----

void COverlayRenderer::DrawDabPositions(CImage32& image, const std::vector<TPointD>& dabs)
{
    // Dab and input markers differ in size and centre colour, so both can be told apart when they
    // coincide: at handleSize 10 a dab is 14.4 pixels across with a light centre, an input point
    // 18 with a red one.
    for (const TPointD& p : dabs)
        DrawRoundHandle(image, p.x, p.y, 0xFF202020u, kHandleLight, 1.2);
}

void COverlayRenderer::DrawInputPoints(CImage32& image, const std::vector<TPointD>& points)
{
    for (const TPointD& p : points)
        DrawRoundHandle(image, p.x, p.y, 0xFF202020u, 0xFFFF0000u, 1.5);
}

// ---- Toolbar icons ----

void COverlayRenderer::SetToolbarIcon(int slot, const CImage32& image)
{
    // Slots run from 0 to 4, in the order DrawFrameBorders lays them out and enables them; a
    // number outside is ignored.
    if (slot < 0 || slot > 4)
        return;
    m_toolbarIcons[slot] = image;
}
