// Snapping stroke points to the straight-line rulers.

#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/base/stroke_buffers.h"
#include "brush/brush_engine.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "canvas/stroke_tool.h"
#include "canvas/tool_controller.h"
#include "core/util/display_scale.h"
#include "core/util/numeric.h"
#include "document/document.h"
#include "document/layer.h"
#include "objects/base/material.h"
#include "tools/base/selection.h"
#include "tools/base/snap.h"

// The grid is kept as a pointer, so the settings must stay alive as long as ProjectGrid can be
// called. The other values are copies and must be set again when the zoom or canvas changes.
void CStrokeTool::SetGridContext(const TGridSettings* grid, double zoom, int canvasWidth, int canvasHeight, int dpi)
{
    m_grid = grid;
    m_zoom = zoom;
    m_canvasWidth = canvasWidth;
    m_canvasHeight = canvasHeight;
    m_dpi = dpi;
}

// (dx, dy) runs from the pointer to the stroke start. If angle points the same way it leads away
// from the pointer, and half a turn is added. With the start at 0 and the pointer at x = -10, dx
// is 10 and angle 0 becomes pi.
void CStrokeTool::FlipTowards(double dx, double dy, double& angle)
{
    double v[2] = {dx, dy};
    Normalize2(v);
    if (v[0] * std::cos(angle) + v[1] * std::sin(angle) > 0.0)
        angle += M_PI;
}

// Needs a ruler. The perpendicular direction is a quarter turn back, wrapped to stay non-negative:
// 0.5 becomes about 5.21 instead of -1.07.
double CStrokeTool::ParallelAngle() const
{
    double theta = m_ruler->angle;
    if (m_ruler->perpendicular) {
        theta -= M_PI / 2;
        if (theta < 0.0)
            theta += 2 * M_PI;
    }
    return theta;
}

// Keeps the pointer's distance from the start rather than dropping a perpendicular onto the line.
// With the start at (0, 0), angle 0 and the pointer at (3, 4), the result is (5, 0), not (3, 0).
// The work is done in canvas pixels and converted back at the end.
TPointD CStrokeTool::ProjectParallel(double x, double y) const
{
    if (!m_ruler)
        return TPointD(x, y);
    const TPointD p = ToCanvas(TPointD(x, y));
    const TPointD& s = m_start;
    double theta = ParallelAngle();
    const double d = std::hypot(s.x - p.x, s.y - p.y);
    FlipTowards(s.x - p.x, s.y - p.y, theta);
    return ToLayer(TPointD(s.x + d * std::cos(theta), s.y + d * std::sin(theta)));
}

TPointD CStrokeTool::ProjectGrid(double x, double y) const
{
    if (!m_ruler)
        return TPointD(x, y);
    TPointD p = ToCanvas(TPointD(x, y));
    // The grid position is taken from the stroke start, not from the current point, so all points
    // of a stroke land on the same grid line. Axis 0 leaves x free and fixes y.
    const TPointD g = m_ruler->GridPosition(m_grid, m_zoom, m_canvasWidth, m_canvasHeight, m_dpi, m_start);
    if (m_ruler->axis == 0)
        p.y = g.y;
    else
        p.x = g.x;
    return ToLayer(p);
}

// Moves p onto the ray from c through the stroke start, keeping its distance from c. With c at (0,
// 0) and the start at (0, 8), the point (3, 4) moves to (0, 5). The distance is never negative, so
// the result cannot cross to the far side of c.
TPointD CStrokeTool::ProjectOntoRay(const TPointD& p, const TPointD& c) const
{
    const double d = std::hypot(p.x - c.x, p.y - c.y);
    const double phi = std::atan2(m_start.y - c.y, m_start.x - c.x);
    return TPointD(c.x + d * std::cos(phi), c.y + d * std::sin(phi));
}

// Parallel, XY, grid and 3D rulers return the point unchanged until the direction is locked, since
// it is read from the first part of the stroke. Vanishing and radial rulers get their ray from the
// start point alone and so act at once.
TPointD CStrokeTool::SnapPoint(const TPointD& point) const
{
    if (!m_ruler)
        return point;
    switch (m_ruler->kind) {
    case CSnapRuler::kParallel:
        return rulerLocked ? ProjectParallel(point.x, point.y) : point;
    case CSnapRuler::kXY: {
        if (!rulerLocked)
            return point;
        TPointD p = ToCanvas(point);
        if (m_ruler->axis == 0)
            p.y = m_start.y;
        else
            p.x = m_start.x;
        return ToLayer(p);
    }
    case CSnapRuler::kVanish: {
        if (m_ruler->vanishCount < 1)
            return point;
        return ToLayer(ProjectOntoRay(ToCanvas(point), m_ruler->vanishPoints[0]));
    }
    case CSnapRuler::kRadial:
        return ToLayer(ProjectOntoRay(ToCanvas(point), TPointD(m_ruler->centreX, m_ruler->centreY)));
    case CSnapRuler::kGrid:
        return rulerLocked ? ProjectGrid(point.x, point.y) : point;
    case CSnapRuler::k3D:
        return rulerLocked ? Project3D(point.x, point.y) : point;
    default:
        return point;
    }
}

namespace {

// The unit vector from the list's first point to its last; zero when they coincide.
TPointD FirstToLastDirection(const CStrokeList& list)
{
    // The list must not be empty; both callers check this first.
    const TStrokePoint& first = list.Points().front();
    const TStrokePoint& last = list.Points().back();
    double v[2] = {last.x - first.x, last.y - first.y};
    Normalize2(v);
    return TPointD(v[0], v[1]);
}

// Changes positions in place and leaves the other values of a point, such as pressure, as
// recorded.
template <class Fn>
void MoveEachPoint(CStrokeList& list, Fn project)
{
    for (TStrokePoint& p : list.Points()) {
        const TPointD q = project(TPointD(p.x, p.y));
        p.x = q.x;
        p.y = q.y;
    }
}

}  // namespace

void CStrokeTool::ReprojectXY(CStrokeList& list) const
{
    if (!m_ruler)
        return;
    MoveEachPoint(list, [&](TPointD p) {
        p = ToCanvas(p);
        if (m_ruler->axis == 0)
            p.y = m_start.y;
        else
            p.x = m_start.x;
        return ToLayer(p);
    });
}

void CStrokeTool::ReprojectGrid(CStrokeList& list) const
{
    MoveEachPoint(list, [&](const TPointD& p) { return ProjectGrid(p.x, p.y); });
}

void CStrokeTool::ReprojectParallel(CStrokeList& list) const
{
    MoveEachPoint(list, [&](const TPointD& p) { return ProjectParallel(p.x, p.y); });
}

// Reads the direction of the stroke so far, locks it and moves the recorded points onto the line.
// It returns false and changes nothing for an empty list, no ruler or a kind without a direction
// to choose.
bool CStrokeTool::ChooseRulerDirection(CStrokeList& list)
{
    if (list.IsEmpty() || !m_ruler)
        return false;
    const int kind = m_ruler->kind;
    if (kind != CSnapRuler::kParallel && kind != CSnapRuler::kXY && kind != CSnapRuler::kGrid)
        return false;
    strokeDirection = FirstToLastDirection(list);
    const double dx = strokeDirection.x, dy = strokeDirection.y;
    rulerLocked = true;
    if (kind == CSnapRuler::kParallel) {
        const double a = m_ruler->angle;
        // The value is the cosine between stroke and ruler, so the perpendicular is taken beyond
        // 60 degrees. At 45 degrees it is 0.71 and the stroke stays parallel; at 70 degrees it is
        // 0.34 and turns. This must be set before the reprojection, which reads it.
        m_ruler->perpendicular = std::abs(std::sin(a) * dy + std::cos(a) * dx) < 0.5 ? 1 : 0;
        ReprojectParallel(list);
    } else {
        // The longer extent decides, and a tie goes to axis 1, the vertical line.
        m_ruler->axis = std::abs(dx) > std::abs(dy) ? 0 : 1;
        if (kind == CSnapRuler::kXY)
            ReprojectXY(list);
        else
            ReprojectGrid(list);
    }
    return true;
}

// Looks the object up anew from the stored layer and object indexes at each call instead of
// holding a pointer. A negative index means no choice, and callers must handle null.
const CMaterial* CStrokeTool::Chosen3DObject() const
{
    const CDocument* doc = Document();
    if (!doc || !m_ruler || m_ruler->choiceLayer < 0 || m_ruler->choiceObject < 0)
        return nullptr;
    const CLayer* layer = doc->GetLayer(m_ruler->choiceLayer);
    return layer ? layer->GetObjectList().GetAt(m_ruler->choiceObject) : nullptr;
}

TPointD CStrokeTool::Project3D(double x, double y) const
{
    const CMaterial* object = Chosen3DObject();
    if (!object)
        return TPointD(x, y);
    const C3DRenderer& stage = object->Get3DRenderer();
    const TRect& box = object->GetRect();
    const TPointD p = ToCanvas(TPointD(x, y));
    // At most one guide applies, and a valid vanishing point goes before a parallel angle. With
    // neither in range the point is returned as it came.
    const int v = m_ruler->choiceVanish, a = m_ruler->choiceAxisAngle;
    if (v >= 0 && v < int(stage.vanishPoints.size())) {
        // Vanishing points are stored relative to the object's box: with the box at x 200, a
        // stored x of 50 lies at 250 on the canvas.
        const TPointD c(stage.vanishPoints[size_t(v)].x + box.x, stage.vanishPoints[size_t(v)].y + box.y);
        return ToLayer(ProjectOntoRay(p, c));
    }
    if (a >= 0 && a < int(stage.parallelAngles.size())) {
        const TPointD& s = m_start;
        double theta = stage.parallelAngles[size_t(a)];
        const double d = std::hypot(s.x - p.x, s.y - p.y);
        FlipTowards(s.x - p.x, s.y - p.y, theta);
        return ToLayer(TPointD(s.x + d * std::cos(theta), s.y + d * std::sin(theta)));
    }
    return TPointD(x, y);
}

// First picks the visible 3D object closest to the view centre, then the guide of that object that
// fits the stroke best. It needs a ruler and a document, and strokeDirection must already be set.
// If no object qualifies, the choice stays as reset.
void CStrokeTool::Choose3DGuide(const TPointD& viewCentre, const TPointD& lastPoint)
{
    m_ruler->ResetChoice3D();
    const CDocument* doc = Document();
    double best = 999999.99;
    for (int i = 0; i < doc->GetLayerCount(); ++i) {
        const CLayer* layer = doc->GetLayer(i);
        if (!layer->IsVector() || !doc->IsLayerVisible(i))
            continue;
        const auto& objects = layer->GetObjectList();
        for (int k = 0; k < objects.GetCount(); ++k) {
            const CMaterial* object = objects.GetAt(k);
            if (!object || object->GetKind() != CMaterial::kKind3D || !object->Params().visible)
                continue;
            const TRect& box = object->GetRect();
            double d;
            if (viewCentre.x >= box.x && viewCentre.x < box.x + box.w && viewCentre.y >= box.y &&
                viewCentre.y < box.y + box.h)
                d = 0.0;  // containing the centre: taken at once, so the last such object wins
            else
                d = std::hypot(box.x + box.w / 2.0 - viewCentre.x, box.y + box.h / 2.0 - viewCentre.y);
            if (d == 0.0 || d < best) {
                best = d;
                m_ruler->choiceLayer = i;
                m_ruler->choiceObject = k;
            }
        }
    }
    const CMaterial* object = Chosen3DObject();
    if (!object)
        return;
    const C3DRenderer& stage = object->Get3DRenderer();
    const TRect& box = object->GetRect();
    const TPointD last = ToCanvas(lastPoint);
    // Each guide is scored by the absolute cosine to the stroke, so drawing towards or away from a
    // vanishing point scores alike. The comparison is strict: the first of equal guides wins, and
    // a parallel angle must beat all the vanishing points.
    double bestDot = -1.0;
    for (size_t v = 0; v < stage.vanishPoints.size(); ++v) {
        double d[2] = {last.x - (stage.vanishPoints[v].x + box.x), last.y - (stage.vanishPoints[v].y + box.y)};
        Normalize2(d);
        const double dot = std::abs(d[0] * strokeDirection.x + d[1] * strokeDirection.y);
        if (dot > bestDot) {
            bestDot = dot;
            m_ruler->choiceVanish = int(v);
        }
    }
    for (size_t a = 0; a < stage.parallelAngles.size(); ++a) {
        const double dot = std::abs(std::cos(stage.parallelAngles[a]) * strokeDirection.x +
                                    std::sin(stage.parallelAngles[a]) * strokeDirection.y);
        if (dot > bestDot) {
            bestDot = dot;
            // Project3D tests the vanishing point first, so an earlier choice has to be cleared
            // for the angle to take effect.
            m_ruler->choiceVanish = -1;
            m_ruler->choiceAxisAngle = int(a);
        }
    }
}

void CStrokeTool::Reproject3D(CStrokeList& list) const
{
    MoveEachPoint(list, [&](const TPointD& p) { return Project3D(p.x, p.y); });
}

// Fixes the ruler's direction from the points so far, moves them onto it and redraws them,
// replacing the freehand start already on the canvas. It returns without drawing when there is no
// stroke, engine, layer or brush, or when the ruler kind has no direction to lock.
void CStrokeTool::LockRuler()
{
    CDocument* doc = Document();
    CPaintContext* paint = Paint();
    if (!doc || !paint || !paint->Engine())
        return;
    CStrokeList& list = paint->strokeList;
    if (list.IsEmpty())
        return;
    CBrush* engine = paint->Engine();
    CLayer* layer = doc->GetCurrentLayer();
    if (!layer || !list.brush)
        return;
    SyncSnapContext();
    TRect rect = engine->DirtyRect();
    if (rect.w > 0 && rect.h > 0)
        rect.Inflate(8, 8);
    // The old painted area is remembered because rect is emptied for the redraw. Uniting the two
    // later refreshes the places where the freehand marks were removed: x 0 to 100 before and 50
    // to 200 after gives 0 to 200.
    const TRect before = rect;
    CDirtyGrid grid(layer->GetWidth(), layer->GetHeight(), 128);

    if (m_ruler && m_ruler->kind == CSnapRuler::k3D) {
        const TStrokePoint& last = list.Points().back();
        // Set before Choose3DGuide, which scores the guides against it. The lock is set even if no
        // object is found; Project3D then leaves the points where they are.
        strokeDirection = FirstToLastDirection(list);
        double cx = 0.0, cy = 0.0;
        m_owner->GetView()->GetViewCenterOnCanvas(cx, cy);
        Choose3DGuide(TPointD(cx, cy), TPointD(last.x, last.y));
        rulerLocked = true;
        Reproject3D(list);
    } else if (!ChooseRulerDirection(list)) {
        return;
    }

    // The stroke so far is drawn again along the locked line, soft dabs included.
    const CBrushInfo& brush = *list.brush;
    // Such a stroke has altered other layers too, and restoring the current layer alone would
    // leave the freehand marks on them.
    if (brush.IsEraseThrough() && doc->AnyLayerHasDirtyCells()) {
        doc->RestoreAllDirtyTiles();
        doc->ClearLayerWorkImages();
    }
    doc->GetStrokeBuffers().ClearStrokeBuffers(true, false);
    CCanvasView* view = m_owner->GetView();
    const bool selectionPen = SelectionPenMode();
    if (selectionPen) {
        CSelection* sel = doc->GetCurrentSelection();
        if (!sel)
            return;
        if (rect.w > 0 && rect.h > 0)
            doc->RestoreSelectionRect(rect);
        rect.SetEmpty();
        // The selection is painted in canvas pixels, so the engine gets a zero offset and the
        // selection's mask as its target instead of going through BindLayerTarget.
        engine->SetLayerOffset(0, 0);
        engine->SetStrokeTarget8(doc, &sel->GetMask(), &doc->GetSelectionBackup(), nullptr, &doc->GetStrokeBuffers());
        engine->RedrawStroke(list, style, list.Count(), rect, grid);
        rect.Unite(before);
        if (rect.w <= 0 || rect.h <= 0)
            return;
        sel->RebuildOutline(rect);
    } else if (layer->IsEditingMask()) {
        return;
    } else {
        if (rect.w > 0 && rect.h > 0)
            doc->RestoreCurrentLayerRect(rect);
        rect.SetEmpty();
        engine->DirtyRect().SetEmpty();
        engine->DirtyGrid().Clear();
        if (BindLayerTarget(layer) != kTargetNone)
            engine->RedrawStroke(list, style, list.Count(), rect, grid);
        rect.Unite(before);
        if (rect.w <= 0 || rect.h <= 0)
            return;
        layer->UpdateRectAll(rect);
        view->InvalidateCanvasRect(rect.Translated(layer->GetOffsetX(), layer->GetOffsetY()));
    }
    const TRect onCanvas = selectionPen ? rect : rect.Translated(layer->GetOffsetX(), layer->GetOffsetY());
    view->RepaintRect(onCanvas, true);
    // All points of the list have now been drawn, so the count is brought level with it to keep
    // them from being drawn a second time.
    drawnCount = uint32_t(list.Count());
}

// Returns the index of the curve ruler's point nearest to the pointer, or -1 when none is close
// enough, the ruler is of another kind or is being edited, or it has no points.
int CStrokeTool::CurvePointUnderPointer() const
{
    const CDocument* doc = Document();
    const CSnapRuler* ruler = doc ? doc->GetSnapRuler() : nullptr;
    if (!ruler || ruler->kind != CSnapRuler::kCurve || ruler->editing || ruler->points.empty())
        return -1;
    const CCanvasView* view = m_owner->GetView();
    const TPointD p = view->CanvasToWindow(ruler->pointer);
    // The points and the pointer compared in window pixels.
    std::vector<TPointD> onWindow;
    // Measured in window pixels, the reach stays the same on screen at every zoom.
    onWindow.reserve(ruler->points.size());
    for (const TPointD& q : ruler->points)
        onWindow.push_back(view->CanvasToWindow(q));
    double distance = 0.0;
    const int index = NearestPointIndex(onWindow, p.x, p.y, &distance);
    // The reach grows with the display scale: at 1.5 it is 150 pixels, and a point at exactly that
    // distance no longer counts.
    return distance < 100.0 * GetDisplayScale() ? index : -1;
}
