// The path tool's editing of a vector layer's objects by pointer: anchors added at the hovered outline
// point, rectangle handles, vertices and edge midpoints moved, vertices removed, point lists and lines bent
// or stretched by one of their points, and the selected objects moved. The undo step is recorded once at
// press, before the object changes; the release only refreshes what derives from the objects.

#include <cmath>
#include <cstdlib>

#include "brush/base/paint_context.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/refresh_bits.h"
#include "canvas/base/tool_state.h"
#include "canvas/tool_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "objects/base/material_list.h"
#include "objects/base/object_tool.h"
#include "objects/pointer_tool_util.h"
#include "tools/base/snap.h"

namespace rb = refresh_bits;
using pointer_tool::TBusy;
using pointer_tool::Trunc;

namespace {

// BendOutline scales its weight argument by this value, so a weight grows from near 0 beside an
// end to exactly 1 at the grabbed point.
constexpr double kHalfPi = 1.5707963267948966;

// The current object of the current vector layer, and the layer's index.
CMaterial* CurrentObject(CDocument* doc, CLayer*& layer, int& layerIndex)
{
    // Both outputs are written on every path. A null return can still come with a non-null layer,
    // when the current layer is not a vector layer or its list has no current object, so callers
    // test the layer and the object separately.
    layer = doc ? doc->GetCurrentLayer() : nullptr;
    layerIndex = doc ? doc->GetCurrentLayerIndex() : -1;
    if (!layer || !layer->IsVector())
        return nullptr;
    return layer->GetObjectList().GetCurrent();
}

// The number of points a removable kind holds.
int PointCount(const CMaterial& m)
{
    // Triples live in a list of their own; the other kinds are counted by their point list.
    return m.GetKind() == CMaterial::kKindTriples ? int(m.GetTriples().size()) : int(m.GetPoints().size());
}

// Whether a vertex may be removed: kind 9 keeps at least 2 points, a line at least 2 vertices, a polygon
// or frame at least 3.
bool MayRemoveVertex(const CMaterial& m, int anchor)
{
    const int k = m.GetKind();
    const int n = PointCount(m);
    // Three triples may drop to two, but two may not drop to one.
    if (k == CMaterial::kKindTriples)
        return n >= 3 && anchor >= 0 && anchor < n;
    if (k != CMaterial::kKindPolygon && k != CMaterial::kKindFrame && k != CMaterial::kKindLine)
        return false;
    // The comparison below is strict: a polygon of 4 points may lose one and a polygon of 3 may
    // not, while a line of 3 may become a line of 2. The anchor range also shuts out edge
    // midpoints, whose numbers start at n.
    const int minimum = k == CMaterial::kKindLine ? 2 : 3;
    return n > minimum && anchor >= 0 && anchor < n;
}

// The saved outline bent towards t by the grabbed interior point g: the ends stay, every interior point i
// moves by w(i) (t - S[g]), w rising as a quarter sine towards g and falling after it.
void BendOutline(const std::vector<TPointD>& s, int g, const TPointD& t, std::vector<TPointD>& out)
{
    // Needs 0 < g < n - 1, which PathDrag checks before the call; g is used as an index and as a
    // divisor here.
    const int n = int(s.size());
    out = s;
    if (n < 3)
        return;
    const double dx = t.x - s[size_t(g)].x, dy = t.y - s[size_t(g)].y;
    // The ends stay put because the loop runs from 1 to n - 2. With n = 5 and g = 2, point 1 gets
    // sin(45 degrees) = 0.71, point 2 gets 1 and point 3 gets sin(60 degrees) = 0.87.
    for (int i = 1; i <= n - 2; ++i) {
        double w = 1.0;
        if (i < g)
            w = std::sin(double(i) / g * kHalfPi);
        else if (i > g)
            w = std::sin((1.0 - double(i - g) / (n - g)) * kHalfPi);
        out[size_t(i)] = TPointD(s[size_t(i)].x + w * dx, s[size_t(i)].y + w * dy);
    }
}

// The saved outline stretched along its pivot-to-end axis and turned about the pivot (the other end) so
// that the grabbed end g lands on t.
void StretchOutline(const std::vector<TPointD>& s, int g, const TPointD& t, std::vector<TPointD>& out)
{
    // Needs g to be 0 or n - 1. With fewer than two points there is no axis, and the copy goes
    // back unchanged.
    const int n = int(s.size());
    out = s;
    if (n < 2)
        return;
    const TPointD pivot = g == 0 ? s[size_t(n - 1)] : s[0];
    const TPointD end = s[size_t(g)];
    const double length = std::hypot(end.x - pivot.x, end.y - pivot.y);
    const double v = std::atan2(end.y - pivot.y, end.x - pivot.x);
    const double r = std::hypot(t.x - pivot.x, t.y - pivot.y);
    const double a = std::atan2(t.y - pivot.y, t.x - pivot.x);
    // When both ends coincide the axis has no length; a scale of 0 avoids the division and drops
    // the along-axis part.
    const double scale = length == 0.0 ? 0.0 : r / length;
    const double cv = std::cos(-v), sv = std::sin(-v), ca = std::cos(a), sa = std::sin(a);
    for (int i = 0; i < n; ++i) {
        const double qx = s[size_t(i)].x - pivot.x, qy = s[size_t(i)].y - pivot.y;
        // Into the axis' frame, the along-axis part scaled, then turned onto the new direction.
        const double u = (qx * cv - qy * sv) * scale, w = qx * sv + qy * cv;
        out[size_t(i)] = TPointD(pivot.x + u * ca - w * sa, pivot.y + u * sa + w * ca);
    }
}

}  // namespace

// Both window positions are mapped to the canvas first and then subtracted, so the step follows
// the view's zoom and rotation. Without a view the plain window difference is returned. It covers
// one pointer event, so callers have to add the steps up.
TPointD CPointerTool::CanvasStep() const
{
    const CCanvasView* view = m_controller ? m_controller->GetView() : nullptr;
    if (!view)
        return TPointD(lastWindow.x - previousWindow.x, lastWindow.y - previousWindow.y);
    const TPointD now = view->WindowToCanvas(lastWindow);
    const TPointD before = view->WindowToCanvas(previousWindow);
    return TPointD(now.x - before.x, now.y - before.y);
}

// Add mode always returns early. Otherwise the press is tried in turn as a move, a vertex removal
// and an outline transform of the current object, and the flags set in the path hit tell
// AnchorDrag, PathDrag and PathRelease what was begun.
void CPointerTool::PathToolPress(bool addMode)
{
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    CLayer* layer = nullptr;
    int layerIndex = -1;
    CMaterial* current = CurrentObject(doc, layer, layerIndex);
    if (!layer)
        return;
    TPathHit& hit = c.GetPathHit();
    CMaterialList& list = layer->GetObjectList();
    CUndoManager* undo = c.GetUndoManager();
    CCanvasView* view = c.GetView();
    const TToolState& tool = *doc->GetToolState();
    const CPaintContext* paint = c.GetPaintContext();
    const int currentIndex = list.GetCurrentIndex();

    // 1: anchor adding at the hovered outline point.
    if (addMode) {
        if (hit.insertHit && hit.insertSegment >= 0 && current && undo) {
            const int k = current->GetKind();
            // The new anchor goes behind the first point of the hovered segment, so segment 2
            // gives index 3.
            const size_t at = size_t(hit.insertSegment) + 1;
            const TPointD p(hit.insertX, hit.insertY);
            // An index equal to the size is allowed and appends: on a polygon of 4 points the
            // closing segment 3 gives index 4. The triples below need a strictly smaller index
            // because they also read the neighbour at that place.
            if (current->UsesPointList() && at <= current->GetPoints().size()) {
                undo->PushVector(*current, layerIndex, currentIndex, "Anchor (Add)");
                std::vector<TPointD>& points = current->GetPoints();
                points.insert(points.begin() + long(at), p);
                hit.undoPushed = 1;
            } else if (k == CMaterial::kKindTriples && at < current->GetTriples().size()) {
                undo->PushVector(*current, layerIndex, currentIndex, "Anchor (Add)");
                std::vector<TMaterialTriple>& t = current->GetTriples();
                TMaterialTriple point;
                point.x = p.x;
                point.y = p.y;
                // The new point takes the mean of its two neighbours, so 10 and 20 give 15, and
                // the value runs on without a jump.
                point.value = (t[at - 1].value + t[at].value) / 2;
                t.insert(t.begin() + long(at), point);
                hit.undoPushed = 1;
            }
            // The undo flag also serves as the sign that an anchor went in and that the layer has
            // to be refreshed.
            if (hit.undoPushed)
                c.RefreshMaterialLayer(layer, current);
        }
        // An insertion shifts the indices behind it, so the hovered anchor and segment no longer
        // hold; they are dropped even when nothing was inserted.
        hit.anchorHit = hit.insertHit = 0;
        if (view)
            view->UpdateAll();
        return;
    }

    // 2: an anchor of the current object.
    if (!hit.anchorHit || !current || hit.layer != layerIndex || hit.object != currentIndex || !undo)
        return;
    const int k = current->GetKind();
    // Ctrl or select mode 2 turns a press on an anchor from moving into removing.
    const bool subtract = IsKeyDown(kKeyControl) || (paint && paint->selectMode == 2);
    if (tool.IsPathSubKind0() && ModifiersAllowed() && !subtract) {
        // Move.
        hit.anchorMoving = 1;
        const char* caption = "Anchor (Move)";
        if (current->HasRectAnchors()) {
            const TRect& r = current->GetRect();
            // The rectangle is kept as left, top, right and bottom, not as a size, so that
            // AnchorDrag can move one side while the opposite one stays fixed.
            hit.anchorRect[0] = r.x;
            hit.anchorRect[1] = r.y;
            hit.anchorRect[2] = double(r.x) + r.w;
            hit.anchorRect[3] = double(r.y) + r.h;
            caption = "Anchor (Rect)";
        } else if (current->UsesPointList()) {
            const std::vector<TPointD>& p = current->GetPoints();
            const int n = int(p.size());
            // Anchor numbers 0 to n - 1 are vertices, and n to 2n - 1 are edge midpoints. With n =
            // 4, anchor 7 is the edge from point 3 to point 0, and both of its ends are
            // remembered.
            if (hit.anchor >= 0 && hit.anchor < n) {
                hit.grabbed[0] = Trunc(p[size_t(hit.anchor)].x);
                hit.grabbed[1] = Trunc(p[size_t(hit.anchor)].y);
            } else if (n > 0 && hit.anchor >= n && hit.anchor < 2 * n) {
                const TPointD& a = p[size_t(hit.anchor % n)];
                const TPointD& b = p[size_t((hit.anchor + 1) % n)];
                hit.grabbed[0] = Trunc(a.x);
                hit.grabbed[1] = Trunc(a.y);
                hit.grabbed[2] = Trunc(b.x);
                hit.grabbed[3] = Trunc(b.y);
            }
        }
        // The active anchor stays set during the drag; PathRelease resets it with false and -1.
        doc->SetActiveAnchor(true, hit.anchor);
        layer->RasterizeVector();
        if (view) {
            view->InvalidateCaches();
            view->UpdateAll();
        }
        // Nothing above has changed the geometry yet, so the undo step still holds the object as
        // it was before the drag.
        undo->PushVector(*current, layerIndex, currentIndex, caption);
        hit.undoPushed = 1;
    }
    if (((subtract && tool.IsPathTool()) || tool.IsPathSubKind2()) && MayRemoveVertex(*current, hit.anchor)) {
        undo->PushVector(*current, layerIndex, currentIndex, "Remove Vertex");
        // The anchor is a valid index for the erase in either list, because MayRemoveVertex has
        // checked it against the size of that same list.
        if (k == CMaterial::kKindTriples)
            current->GetTriples().erase(current->GetTriples().begin() + hit.anchor);
        else
            current->GetPoints().erase(current->GetPoints().begin() + hit.anchor);
        // After the erase the number names another vertex or none at all, so the hit must not be
        // used again.
        hit.anchorHit = 0;
        hit.undoPushed = 1;
        c.RefreshMaterialLayer(layer, current);
        if (view)
            view->UpdateAll();
    }
    // A press that already recorded a move or a removal does not start a transform as well, which
    // keeps it to one undo step.
    if (tool.IsPathSubKind3() && !hit.undoPushed && (k == CMaterial::kKindTriples || k == CMaterial::kKindLine)) {
        hit.outlineTransforming = 1;
        // PathDrag computes each step from this copy and not from the current points, so a long
        // drag adds up no error and moving back restores the shape.
        hit.savedOutline.clear();
        if (k == CMaterial::kKindTriples) {
            for (const TMaterialTriple& t : current->GetTriples())
                hit.savedOutline.emplace_back(t.x, t.y);
            undo->PushVector(*current, layerIndex, currentIndex, "Transform (Stroke)");
        } else {
            hit.savedOutline = current->GetPoints();
            undo->PushVector(*current, layerIndex, currentIndex, "Transform (Line)");
        }
        hit.undoPushed = 1;
    }
}

// Writes the grabbed anchor's new place straight into the object; the undo step was recorded by
// PathToolPress. Rectangles and point lists are worked out from the values saved at press, so
// repeated moves do not add up. PathDrag does the rasterizing.
void CPointerTool::AnchorDrag()
{
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    CLayer* layer = nullptr;
    int layerIndex = -1;
    CMaterial* m = CurrentObject(doc, layer, layerIndex);
    TPathHit& hit = c.GetPathHit();
    if (!m) {
        // The object went away under the drag: the grab is dropped.
        hit.anchorMoving = 0;
        return;
    }
    const TPointD& p = pointerSnapped;
    if (m->HasRectAnchors()) {
        const double x0 = hit.anchorRect[0], y0 = hit.anchorRect[1], x1 = hit.anchorRect[2], y1 = hit.anchorRect[3];
        double x = x0, y = y0, w = x1 - x0, h = y1 - y0;
        // The handles run clockwise from the top left: even numbers are corners, odd numbers are
        // sides, so 2 is the top right and 5 the bottom. An unknown number leaves before anything
        // is changed.
        switch (hit.anchor) {
        case 0: x = p.x, y = p.y, w = x1 - p.x, h = y1 - p.y; break;
        case 1: y = p.y, h = y1 - p.y; break;
        case 2: y = p.y, w = p.x - x0, h = y1 - p.y; break;
        case 3: w = p.x - x0; break;
        case 4: w = p.x - x0, h = p.y - y0; break;
        case 5: h = p.y - y0; break;
        case 6: x = p.x, w = x1 - p.x, h = p.y - y0; break;
        case 7: x = p.x, w = x1 - p.x; break;
        default: return;
        }
        TRect r(Trunc(x), Trunc(y), Trunc(w), Trunc(h));
        // A handle pulled past the opposite side gives a negative size, which is turned into a
        // proper rectangle. With x0 = 10 and the right side dragged to 4, the width is -6 and the
        // result is x = 4, w = 6.
        if (r.w < 0) {
            r.x += r.w;
            r.w = -r.w;
        }
        if (r.h < 0) {
            r.y += r.h;
            r.h = -r.h;
        }
        m->GetRect() = r;
    } else if (m->UsesPointList()) {
        std::vector<TPointD>& points = m->GetPoints();
        const int n = int(points.size());
        // The offset is measured from the press and cut to whole pixels, not taken from the last
        // event.
        int dx = Trunc(p.x - pressSnapped.x), dy = Trunc(p.y - pressSnapped.y);
        const bool shift = IsKeyDown(kKeyShift);
        if (shift) {
            // Shift keeps the larger of the two offsets; when they are equal, the vertical one
            // stays.
            if (std::abs(dx) > std::abs(dy))
                dy = 0;
            else
                dx = 0;
        }
        const bool edge = hit.anchor >= n && hit.anchor < 2 * n;
        if (edge) {
            // Both ends get the same offset from their saved places, so the edge keeps its length
            // and direction.
            points[size_t(hit.anchor % n)] = TPointD(hit.grabbed[0] + dx, hit.grabbed[1] + dy);
            points[size_t((hit.anchor + 1) % n)] = TPointD(hit.grabbed[2] + dx, hit.grabbed[3] + dy);
        } else if (hit.anchor >= 0 && hit.anchor < n) {
            // A free vertex goes exactly to the snapped pointer, fractions included. With Shift it
            // moves from its saved whole-pixel place along one axis.
            points[size_t(hit.anchor)] = shift ? TPointD(hit.grabbed[0] + dx, hit.grabbed[1] + dy) : p;
        }
    } else if (m->GetKind() == CMaterial::kKindTriples) {
        std::vector<TMaterialTriple>& t = m->GetTriples();
        const CSnapRuler* ruler = doc->GetSnapRuler();
        // The snapped position counts only while a ruler is on; otherwise the point follows the
        // raw canvas pointer.
        const TPointD& q = ruler && ruler->kind != CSnapRuler::kOff ? pointerSnapped : pointerCanvas;
        if (hit.anchor >= 0 && size_t(hit.anchor) < t.size()) {
            t[size_t(hit.anchor)].x = q.x;
            t[size_t(hit.anchor)].y = q.y;
        }
    }
    if (CCanvasView* view = c.GetView()) {
        view->InvalidateCaches();
        view->UpdateAll();
    }
}

// Runs the drag that the press began: the outline transform, the redraw after an anchor move, or
// the move of the selected objects. It returns 0 on every path.
int CPointerTool::PathDrag()
{
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    TPathHit& hit = c.GetPathHit();
    CCanvasView* view = c.GetView();
    if (!hit.anchorMoving && !hit.outlineTransforming && !hit.objectsMoving)
        return 0;
    if (!c.CanDrawNow())
        return 0;
    CLayer* layer = nullptr;
    int layerIndex = -1;
    CMaterial* m = CurrentObject(doc, layer, layerIndex);
    if (hit.outlineTransforming) {
        // Without an object or a saved outline the transform is given up, so later moves do not
        // try it again.
        if (!m || hit.savedOutline.empty()) {
            hit.outlineTransforming = 0;
        } else if (c.NoKeyHeld()) {
            const CSnapRuler* ruler = doc->GetSnapRuler();
            const TPointD& t = ruler && ruler->kind != CSnapRuler::kOff ? pointerSnapped : pointerCanvas;
            const std::vector<TPointD>& s = hit.savedOutline;
            // An interior point bends the outline and an end point stretches it. Any other index
            // leaves the result empty, and the object is not touched.
            const int n = int(s.size()), g = hit.anchor;
            std::vector<TPointD> out;
            if (g > 0 && g < n - 1)
                BendOutline(s, g, t, out);
            else if (g == 0 || g == n - 1)
                StretchOutline(s, g, t, out);
            if (!out.empty()) {
                if (m->GetKind() == CMaterial::kKindTriples) {
                    std::vector<TMaterialTriple>& triples = m->GetTriples();
                    // Only the coordinates are replaced, so each triple keeps its value; the loop
                    // stops at the shorter of the two lists.
                    for (size_t i = 0; i < triples.size() && i < out.size(); ++i) {
                        triples[i].x = out[i].x;
                        triples[i].y = out[i].y;
                    }
                } else if (m->GetPoints().size() == out.size()) {
                    // The points are replaced only when the counts match, so an outline saved from
                    // a different number of points is never written back.
                    m->GetPoints() = out;
                }
                if (view) {
                    view->InvalidateCaches();
                    view->UpdateAll();
                }
            }
        }
    }
    if (hit.anchorMoving && layer) {
        // The layer is drawn again on each move, and the outlines are rebuilt before the view
        // repaints from them.
        layer->RasterizeVector();
        if (view) {
            view->RebuildMaterialOutlines(layerIndex);
            view->InvalidateCaches();
            view->UpdateAll();
        }
        c.RefreshStatusTexts();
    }
    if (hit.objectsMoving && layer) {
        // The step covers just the way since the previous pointer event, so adding it each time
        // sums to the whole drag; a zero step skips the rasterizing.
        const TPointD d = CanvasStep();
        if (d.x != 0.0 || d.y != 0.0) {
            layer->AddMoveDelta(d.x, d.y);
            layer->Rasterize();
            if (view) {
                view->InvalidateCaches();
                view->UpdateAll();
            }
            c.RefreshStatusTexts();
        }
    }
    return 0;
}

// Reads the drag flags without clearing them, and returns the refresh bits for what changed. An
// anchor or outline drag whose object is gone adds no bits.
int CPointerTool::PathRelease()
{
    CToolController& c = *m_controller;
    CDocument* doc = c.GetDocument();
    TPathHit& hit = c.GetPathHit();
    CCanvasView* view = c.GetView();
    int mask = 0;
    const int x = int(std::lround(lastWindow.x)), y = int(std::lround(lastWindow.y));
    if (hit.anchorMoving || hit.outlineTransforming) {
        CLayer* layer = nullptr;
        int layerIndex = -1;
        if (CMaterial* m = CurrentObject(doc, layer, layerIndex)) {
            doc->SetActiveAnchor(false, -1);
            c.RefreshMaterialLayer(layer, m);
            if (view)
                view->UpdateAll();
            mask |= rb::LAYER | rb::OBJECT | rb::NAVI;
            TPathHit rehit;
            c.HitTestPathAnchor(x, y, rehit);
        }
    }
    if (hit.objectsMoving) {
        if (CLayer* layer = doc->GetCurrentLayer())
            layer->SyncMoveRef();
        {
            // The busy object lives only for this block, which spans the MoveLayers call.
            TBusy busy;
            mask |= c.MoveLayers(true);
        }
        TPathHit rehit;
        c.HitTestPathAnchor(x, y, rehit);
    }
    return mask;
}
