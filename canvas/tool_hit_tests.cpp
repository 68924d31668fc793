// The tool controller's handle hit tests in window pixels (the current frame item's handles, the
// transform's handles, the anchors and bodies of a vector layer's objects) and the rectangle selection of
// a vector layer's objects.

#include <cmath>
#include <vector>

#include "canvas/base/canvas_view.h"
#include "canvas/base/view_options.h"
#include "canvas/tool_controller.h"
#include "core/image/rect.h"
#include "core/raster/polyline_nearest.h"
#include "document/document.h"
#include "document/layer.h"
#include "objects/base/material_list.h"
#include "tools/base/polygon_geometry.h"
#include "tools/transform_tool.h"

// Answers what lies under a pointer position (a handle, an anchor, an edge or an object's body)
// and selects a vector layer's objects by rectangle. The pointer comes in window pixels while the
// shapes are kept in canvas coordinates, so handle points are projected through the view before
// their distance is compared with one shared radius; body tests go the other way and bring the
// pointer to the canvas. Simple tests return an index, with -1 for a miss, while the anchor test
// fills a hit record whose flags tell what was found. The rectangle selection compares object
// points with the band directly and changes the list's selected flags and current index.
double CToolController::GetHandleRadius() const
{
    const CDocument* doc = GetDocument();
    const CViewOptions* options = doc ? doc->GetViewOptions() : nullptr;
    return options ? options->handleRadius : 7.0;
}

// Without a view the point is taken as window coordinates already. A projected point at (13, 24)
// and a pointer at (10, 20) give hypot(3, 4) = 5, a hit for the default radius of 7.
double CToolController::WindowDistance(const TPointD& canvas, int x, int y) const
{
    const TPointD w = m_view ? m_view->CanvasToWindow(canvas) : canvas;
    return std::hypot(w.x - x, w.y - y);
}

// The first point within reach wins, not the nearest, so the order of the loops sets the priority.
// For a polygon of n points, results 0 to n-1 are corners and n to 2n-1 are edge midpoints;
// callers need n to tell them apart.
int CToolController::HitTestFrameHandle(int x, int y) const
{
    const CDocument* doc = GetDocument();
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    const TComicFrame* item = layer ? layer->GetFrameList().GetAt(layer->GetFrameList().GetCurrentIndex()) : nullptr;
    if (!item)
        return -1;
    const double radius = GetHandleRadius();
    if (item->kind == TComicFrame::kKindBitmap || item->kind == TComicFrame::kKindRect) {
        // There is room for eight points, so GetHandlePoints must not write more than that for
        // either kind.
        TPointD h[8];
        const int n = item->GetHandlePoints(h);
        for (int i = 0; i < n; ++i)
            if (WindowDistance(h[i], x, y) < radius)
                return i;
        return -1;
    }
    if (item->kind != TComicFrame::kKindPolygon)
        return -1;
    const std::vector<TPointD>& p = item->desc.points;
    const int n = int(p.size());
    // Corners are tried before midpoints, so on an edge short enough for both to be in reach the
    // corner is taken.
    for (int i = 0; i < n; ++i)
        if (WindowDistance(p[size_t(i)], x, y) < radius)
            return i;
    for (int j = 0; j < n; ++j) {
        const TPointD& a = p[size_t(j)];
        // The modulo closes the outline: with four points, edge 3 runs from point 3 back to point
        // 0 and its midpoint returns 7.
        const TPointD& b = p[size_t((j + 1) % n)];
        if (WindowDistance(TPointD((a.x + b.x) / 2.0, (a.y + b.y) / 2.0), x, y) < radius)
            return n + j;
    }
    return -1;
}

int CToolController::HitTestTransformHandle(int x, int y, TTransformGrab& grab, bool keepOutline)
{
    // With no transform tool the grab is still reset, so a caller that reuses the record doesn't
    // keep a handle from an earlier test.
    if (!m_transformTool) {
        grab.ClearFlags();
        grab.handle = -1;
        grab.lastResult = -1;
        return -1;
    }
    return m_transformTool->HitTestTransformHandle(x, y, grab, keepOutline, m_view);
}

// Each kind is tested by its own shape, and an ellipse by its bounding rectangle, so the corners
// outside its curve count too. Rectangle tests drop the fraction, so 12.9 is tested as 12. Kinds
// not named here, such as triples, have no body and can only be hit at their anchors or outline.
bool MaterialBodyContains(const CMaterial& m, double cx, double cy)
{
    const int k = m.GetKind();
    if (k == CMaterial::kKindRect || k == CMaterial::kKindEllipse || k == CMaterial::kKindFrameRect ||
        k == CMaterial::kKind3D)
        return m.GetBounds().Contains(int(cx), int(cy));
    if (k == CMaterial::kKindImage || k == CMaterial::kKindText)
        return m.GetDisplayRect().Contains(int(cx), int(cy));
    if (k == CMaterial::kKindPolygon || k == CMaterial::kKindFrame)
        return PointInConvexPolygon(m.GetPoints(), cx, cy) == 1;
    return false;
}

// Runs two passes from the topmost object down: first the anchors of selected visible objects,
// then, if none was in reach, the bodies. True means an anchor or the body of a selected object
// was hit. An outline hit alone sets insertHit but still returns false, so callers must look at
// that flag as well as the result.
bool CToolController::HitTestPathAnchor(int x, int y, TPathHit& hit)
{
    // Only the flags and the layer and object indices are reset. The anchor number, the insert
    // segment and the insert point mean something only while their flag is set.
    hit.anchorHit = hit.insertHit = hit.bodyHitOnSelected = hit.edgeMidpointHit = 0;
    hit.layer = hit.object = -1;
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !layer->IsVector())
        return false;
    const CMaterialList& list = layer->GetObjectList();
    // The record points at the layer's own list, so it must not be used after that list is gone.
    hit.list = &list;
    const int layerIndex = doc->GetCurrentLayerIndex();
    const int current = list.GetCurrentIndex();
    const double radius = GetHandleRadius();
    double best = 99999999.0;
    bool anchorPass = false;
    // One candidate: taken when within reach and strictly nearer than the best so far.
    const double reach2 = radius * radius * 1.000001;  // a cheap test before the exact distance
    auto offer = [&](const TPointD& p, int anchor, bool body, bool midpoint) {
        const TPointD w = m_view ? m_view->CanvasToWindow(p) : p;
        const double dx = w.x - x, dy = w.y - y;
        // The factor makes the squared limit slightly loose (49.000049 for a radius of 7), so
        // rounding can't reject a point that the exact test below would accept. The negated
        // comparison also turns away a NaN coordinate.
        if (!(dx * dx + dy * dy <= reach2))
            return;
        const double d = std::hypot(dx, dy);
        // Being strictly nearer means that on a tie the first candidate stays, which is the one
        // from the upper object because the list is walked from its end.
        if (!(d < radius) || !(d < best))
            return;
        best = d;
        anchorPass = true;
        hit.layer = layerIndex;
        hit.object = current;
        hit.anchor = anchor;
        // Each accepted candidate rewrites all three flags, so nothing is left over from a farther
        // one taken earlier.
        hit.anchorHit = body ? 0 : 1;
        hit.bodyHitOnSelected = body ? 1 : 0;
        hit.edgeMidpointHit = midpoint ? 1 : 0;
    };
    // The insert point on the current object's outline (window polyline).
    auto insertTest = [&](const std::vector<TPointD>& canvasPoints, bool closed) {
        std::vector<TPointD> w;
        w.reserve(canvasPoints.size());
        for (const TPointD& p : canvasPoints)
            w.push_back(m_view ? m_view->CanvasToWindow(p) : p);
        int segment = -1;
        double fx = 0.0, fy = 0.0;
        // The outline is projected first so that the distance is in window pixels like the radius.
        // The point found is then turned back into canvas coordinates, the space the object's own
        // points are in.
        const double d = NearestPointOnPolyline(w, closed, x, y, segment, fx, fy);
        if (segment >= 0 && d < radius) {
            hit.insertHit = 1;
            hit.insertSegment = segment;
            const TPointD c = m_view ? m_view->WindowToCanvas(TPointD(fx, fy)) : TPointD(fx, fy);
            hit.insertX = c.x;
            hit.insertY = c.y;
        }
    };
    std::vector<TPointD> scratch;
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        const CMaterial* m = list.GetAt(i);
        if (!m)
            return false;
        if (!list.IsSelected(i) || !m->Params().visible)
            continue;
        const int k = m->GetKind();
        if (m->HasRectAnchors() || k == CMaterial::kKindImage || k == CMaterial::kKindText) {
            const bool body = k == CMaterial::kKindImage || k == CMaterial::kKindText;
            for (int h = 0; h < m->GetHandleCount(); ++h)
                offer(m->GetHandlePoint(h), h, body, false);
        } else if (m->UsesPointList()) {
            const std::vector<TPointD>& p = m->GetPoints();
            const int n = int(p.size());
            for (int v = 0; v < n; ++v)
                offer(p[size_t(v)], v, false, false);
            // Frames also offer their edge midpoints, numbered after the corners as in
            // HitTestFrameHandle: with four points, edge 1 becomes anchor 5.
            if (k == CMaterial::kKindFrame)
                for (int v = 0; v < n; ++v) {
                    const TPointD& a = p[size_t(v)];
                    const TPointD& b = p[size_t((v + 1) % n)];
                    offer(TPointD((a.x + b.x) / 2.0, (a.y + b.y) / 2.0), n + v, false, true);
                }
            // Only the current object can take an insert point. Polygons and frames are tested
            // with their closing edge, other point lists as open lines.
            if (i == current)
                insertTest(p, k == CMaterial::kKindPolygon || k == CMaterial::kKindFrame);
        } else if (k == CMaterial::kKindTriples) {
            const std::vector<TMaterialTriple>& t = m->GetTriples();
            scratch.clear();
            for (size_t v = 0; v < t.size(); ++v) {
                scratch.emplace_back(t[v].x, t[v].y);
                offer(scratch.back(), int(v), false, false);
            }
            if (i == current)
                insertTest(scratch, false);
        }
    }
    if (!anchorPass) {
        const TPointD c = m_view ? m_view->WindowToCanvas(TPointD(x, y)) : TPointD(x, y);
        for (int i = list.GetCount() - 1; i >= 0; --i) {
            const CMaterial* m = list.GetAt(i);
            if (!m || !m->Params().visible || !MaterialBodyContains(*m, c.x, c.y))
                continue;
            // The topmost visible object that contains the point decides alone. If it isn't
            // selected the test fails, even when a selected object lies beneath it.
            if (list.IsSelected(i)) {
                hit.bodyHitOnSelected = 1;
                hit.layer = layerIndex;
                hit.object = i;
                return true;
            }
            break;  // only the topmost object hit counts
        }
        return false;
    }
    // An anchor beats the outline: near a vertex both are in reach, and leaving the flag set would
    // report an insert as well.
    hit.insertHit = 0;
    // With several objects selected, an anchor hit is reported as a body hit instead, so no single
    // anchor is offered.
    if (list.CountSelected() >= 2) {
        hit.anchorHit = 0;
        hit.bodyHitOnSelected = 1;
    }
    return true;
}

// Mode 0 replaces the selection, mode 2 toggles what the band catches, and other modes add to it.
// Mode 1 also runs the corner search below when something is already selected.
void CToolController::SelectMaterialsInRect(int x, int y, int w, int h, int mode)
{
    FinishLiquify();
    if (m_busy)
        return;
    NormalizeRect(x, y, w, h);
    CDocument* doc = GetDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !layer->IsVector())
        return;
    CMaterialList& list = layer->GetObjectList();
    const int count = list.GetCount();
    if (count < 1)
        return;
    // The visibility check comes before the deselection, so a layer with nothing visible keeps its
    // selection.
    if (mode == 0) {
        bool anyVisible = false;
        for (int i = 0; i < count; ++i)
            if (list.GetAt(i) && list.GetAt(i)->Params().visible)
                anyVisible = true;
        if (!anyVisible)
            return;
        for (int i = 0; i < count; ++i)
            list.SetSelected(i, false);
    }
    const TRect band(x, y, w, h);
    const double cx = x + w / 2.0, cy = y + h / 2.0;
    int nearest = 0;
    double nearestDistance = 999999.0;
    std::vector<TPointD> points;
    for (int i = count - 1; i >= 0; --i) {
        const CMaterial* m = list.GetAt(i);
        if (!m)
            continue;
        m->AppendEdgeMidpoints(points);
        for (const TPointD& p : points) {
            const double d = std::hypot(p.x - cx, p.y - cy);
            if (d < nearestDistance) {
                nearestDistance = d;
                nearest = i;
            }
            if (band.Contains(int(p.x), int(p.y))) {
                list.SetSelected(i, mode == 2 ? !list.IsSelected(i) : true);
                // An object that was just toggled off doesn't become current. As the loop runs
                // downwards, the lowest index caught and selected ends up as the current one.
                if (list.IsSelected(i))
                    list.SetCurrentIndex(i);
                list.SyncSelection();
                // One caught point is enough. Without the break, a second point inside the band
                // would flip the flag back in mode 2.
                break;
            }
        }
    }
    if (list.CountSelected() > 0 && mode != 1)
        return;
    // The object under the band's first corner.
    for (int i = count - 1; i >= 0; --i) {
        const CMaterial* m = list.GetAt(i);
        if (!m)
            continue;
        const int k = m->GetKind();
        bool inside = false;
        if (k == CMaterial::kKindRect || k == CMaterial::kKindEllipse || k == CMaterial::kKindFrameRect ||
            k == CMaterial::kKind3D)
            inside = m->GetBounds().Contains(x, y);
        else if (k == CMaterial::kKindImage || k == CMaterial::kKindText)
            inside = m->GetDisplayRect().Contains(x, y);
        else if (k == CMaterial::kKindPolygon || k == CMaterial::kKindFrame)
            inside = PointInConvexPolygon(m->GetPoints(), x, y) == 1;
        if (inside) {
            list.SetSelected(i, true);
            list.SetCurrentIndex(i);
            list.SyncSelection();
            break;
        }
    }
    // With the list not empty, a call that leaves nothing selected falls back to the object whose
    // point came closest to the band's centre, or to index 0 if none came within the starting
    // distance.
    if (list.CountSelected() == 0)
        list.SelectOnly(nearest);
}
