/*
 * Draws a 3D stage as wireframes on a 32-bit picture, fills the objects' flattened shadows into a
 * second image, and finds the object under a screen point. Render clears the guide lists, draws
 * the horizon, sorts the objects by depth and hands each to DrawObject and, with shadowing on, to
 * DrawShadow. Both take faces from model to view space through Render3DFace before projecting
 * them. DrawObject also appends the selected object's vanishing points and parallel angles to
 * lists kept in the renderer. PickObject walks the same faces without drawing, and BlendShadow
 * lays the shadow image over a picture in a separate call.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/raster/poly_fill.h"
#include "core/util/numeric.h"
#include "objects/base/object3d_list.h"
#include "objects/base/renderer3d.h"
#include "tools/base/polygon_geometry.h"

namespace {

constexpr uint32_t kRender3DHorizonColour = 0xFF000000u;
constexpr uint8_t kRender3DHorizonOpacity = 96;
constexpr uint32_t kRender3DMarkerKey = 0xFF0000FFu;
// Half the angle between two screen directions that count as parallel: 0.1 degree.
constexpr double kRender3DParallelTolerance = 0.1 * kPi / 180.0;

// c moved amount / 255 of the way toward t, keeping its alpha.
uint32_t Render3DMix(uint32_t c, uint32_t t, uint8_t amount)
{
    BlendPixelAlphaLocked32(&c, &t, amount);
    return c;
}

// The result depends on the direction of travel: swapping the two ends turns it by half a circle,
// which is why DrawObject measures one edge both ways.
double Render3DAngle(const TPointD& from, const TPointD& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// A missing vertex reads as the origin. Render3DSquareDivisions runs only after Render3DFace has
// found all the face's vertices, so this does not arise there.
TVector3 Render3DVertex(const C3DObject& o, int index)
{
    const T3DVertex* v = o.vertices.Get(index);
    return v ? TVector3(v->x, v->y, v->z) : TVector3();
}

// The face's vertices through the matrix into q; the vertex count, or 0 for a face that is neither a
// triangle nor a quad or names a vertex the object lacks.
int Render3DFace(const TMatrix4& m, const C3DObject& o, const T3DFace& face, TVector3 q[4])
{
    if (face.num != 3 && face.num != 4)
        return 0;
    // A missing vertex can leave q partly filled, so callers must go by the returned count and not
    // read q after a 0.
    for (int k = 0; k < face.num; ++k) {
        const T3DVertex* v = o.vertices.Get(face.idx[k]);
        if (!v)
            return 0;
        q[k] = m.Transform(TVector3(v->x, v->y, v->z));
    }
    return face.num;
}

// 0 for x, 1 for y, 2 for z: the axis a model-space edge runs along (z when none dominates).
int Render3DEdgeAxis(const TVector3& d)
{
    // Both comparisons are strict, so a tie for the largest falls through to z: (3, -7, 2) gives
    // 1, but (5, 5, 0) gives 2.
    const double ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax > ay && ax > az)
        return 0;
    if (ay > ax && ay > az)
        return 1;
    return 2;
}

// Grid divisions of a square quad face: divShort, divLong across the object's shortest axis, divShort
// again across its longest axis or when the object is flat.
int Render3DSquareDivisions(const C3DObject& o, const T3DFace& face)
{
    const int a = Render3DEdgeAxis(Render3DVertex(o, face.idx[1]) - Render3DVertex(o, face.idx[0]));
    const int b = Render3DEdgeAxis(Render3DVertex(o, face.idx[2]) - Render3DVertex(o, face.idx[1]));
    // The axis numbers add up to 3, so subtracting the two edge axes leaves the third: edges along
    // x (0) and z (2) give 1, the y axis. Two edges on the same axis leave no single third one,
    // and y is taken.
    const int normal = a == b ? 1 : 3 - a - b;
    int n = o.divShort;
    if (normal == o.vertices.GetShortestAxis())
        n = o.divLong;
    // Tested last so that it overrides the shortest-axis choice when both hold.
    if (normal == o.vertices.GetLongestAxis() || o.vertices.GetFlatAxis() != -1)
        n = o.divShort;
    return n;
}

// A box around a mesh's scaled bounds, placed and turned like the mesh.
void Render3DMakeBoundingBox(const C3DObject& mesh, C3DObject& box)
{
    const double* b = mesh.mesh.bounds;
    const double* s = mesh.mesh.scale;
    box.kind = C3DObject::kKindBox;
    box.vertices.MakeBoxFromBounds(b[0] * s[0], b[1] * s[0], b[2] * s[1], b[3] * s[1], b[4] * s[2], b[5] * s[2]);
    box.faces.MakeBoxFaces();
    box.position = mesh.position;
    box.rx = mesh.rx;
    box.ry = mesh.ry;
    box.rz = mesh.rz;
    box.billboard = mesh.billboard;
    box.SetColour(mesh.colour);
    box.visible = true;
    // One division each way keeps DrawObject from drawing grid lines on the box, since it needs at
    // least 2.
    box.divLong = box.divShort = 1;
}

}  // namespace

TMatrix4 C3DRenderer::ModelViewMatrix(const C3DObject& object, const TMatrix4& view) const
{
    // A billboard takes the camera's yaw in place of its own ry, so it turns along with the
    // camera. The model matrix comes first in the product: vertices are placed in the world, then
    // viewed.
    return object.ModelMatrix(object.billboard ? yaw : object.ry) * view;
}

void C3DRenderer::Render(koru::CImage32& picture, koru::CImage32* shadow, const TRect& viewport)
{
    if (!m_list)
        return;
    SetViewport(viewport);
    // DrawObject only appends to these lists, so without clearing them the guides of earlier
    // renders would pile up.
    vanishPoints.clear();
    parallelAngles.clear();
    const TMatrix4 view = GetViewMatrix();

    // The horizon: the projection of a far ground point, without the roll, turned back by the roll about
    // the centre; both ends twice (width + height) away so that it crosses any viewport.
    const TVector3 far = view.Transform(TVector3(kFar, 0.0, kFar));
    const double savedRoll = m_projRoll;
    // The roll is zeroed for this one projection and must be restored before any object is
    // projected.
    m_projRoll = 0.0;
    const double hy = Project(far).y;
    m_projRoll = savedRoll;
    const double height = picture.Height();
    // A horizon more than two picture heights off is skipped, and so is a NaN, which fails both
    // comparisons.
    if (hy >= -2.0 * height && hy < 2.0 * height) {
        const double cx = viewport.x + viewport.w / 2, cy = viewport.y + viewport.h / 2;
        const double dy = hy - cy, reach = 2.0 * (viewport.w + viewport.h);
        const double c = std::cos(-roll), s = std::sin(-roll);
        // The ends are (-reach, dy) and (reach, dy) turned about the centre. For an 800 x 600
        // viewport at the origin with no roll and hy = 200, dy is -100 and reach 2800, so the line
        // runs from (-2400, 200) to (3200, 200).
        DrawLineThick(picture, cx + (-reach * c - dy * s), cy + (-reach * s + dy * c), cx + (reach * c - dy * s),
                      cy + (reach * s + dy * c), kRender3DHorizonColour, kRender3DHorizonOpacity);
    }

    // Back to front by the depth of each object's position; the stage floor first; ties in list order.
    struct TEntry {
        const C3DObject* object;
        double key;
    };
    std::vector<TEntry> order;
    order.reserve(size_t(m_list->GetCount()));
    for (int i = 0; i < m_list->GetCount(); ++i) {
        const C3DObject* o = m_list->GetAt(i);
        const double key = o->IsStageFloor() ? kFar : ModelViewMatrix(*o, view).Transform(o->position).z;
        order.push_back(TEntry{o, key});
    }
    // No depth buffer is used: what is drawn later covers what was drawn before, so the nearest
    // object has to come last.
    std::stable_sort(order.begin(), order.end(), [](const TEntry& a, const TEntry& b) { return a.key > b.key; });

    const C3DObject* current = m_list->GetCurrent();
    for (const TEntry& e : order) {
        const bool selected = e.object == current;
        DrawObject(&picture, viewport, *e.object, selected);
        // DrawObject gives a mesh no axis markers, grid or guides of its own. The temporary box
        // supplies the markers and guides for a selected mesh.
        if (e.object->kind == C3DObject::kKindMesh && selected) {
            C3DObject box;
            Render3DMakeBoundingBox(*e.object, box);
            DrawObject(&picture, viewport, box, true);
        }
        if (shadowing)
            DrawShadow(shadow, viewport, *e.object, selected);
    }
}

void C3DRenderer::DrawObject(koru::CImage32* picture, const TRect& viewport, const C3DObject& o, bool selected)
{
    if (!m_list || !picture || !o.visible || o.kind == C3DObject::kKindCamera)
        return;
    SetViewport(viewport);
    const TMatrix4 mv = ModelViewMatrix(o, GetViewMatrix());
    TVector3 markers[kMarkerCount][2];
    uint32_t colour = o.colour;
    // 196 / 255 moves the colour about 77% of the way to white.
    if (!selected && dimUnselected)
        colour = Render3DMix(colour, 0xFFFFFFFFu, 196);
    // Other kinds, such as planes and stairways, are drawn whichever way their faces turn.
    const bool cullable = culling && (o.kind == C3DObject::kKindBox || o.kind == C3DObject::kKindRoof ||
                                      o.kind == C3DObject::kKindMesh);
    const int width = o.kind == C3DObject::kKindMesh ? 1 : 2;

    for (int f = 0; f < o.faces.Count(); ++f) {
        const T3DFace& face = *o.faces.Get(f);
        TVector3 q[4];
        const int n = Render3DFace(mv, o, face, q);
        if (n == 0)
            continue;

        // Marker edges are collected before the culling test, so a face turned away still supplies
        // its markers. They stay in view space until DrawAxisMarker projects them.
        if (selected && n == 4) {
            const bool xz = (o.kind == C3DObject::kKindBox && f == 0) || o.kind == C3DObject::kKindPlane ||
                            ((o.kind == C3DObject::kKindRoof || o.kind == C3DObject::kKindStairway) && f == 1);
            if (xz) {
                markers[kMarkerX][0] = q[0], markers[kMarkerX][1] = q[1];
                markers[kMarkerZ][0] = q[1], markers[kMarkerZ][1] = q[2];
            }
            if (o.kind == C3DObject::kKindBox && f == 1)
                markers[kMarkerY][0] = q[0], markers[kMarkerY][1] = q[1];
        }

        if (cullable && PolygonOrientation(TPolygon{Project(q[0]), Project(q[1]), Project(q[2])}) == 1)
            continue;

        for (int k = 0; k < n; ++k)
            DrawEdge(*picture, q[k], q[(k + 1) % n], colour, width);

        if (n == 4 && o.kind != C3DObject::kKindMesh) {
            // Lengths are taken in view space, before perspective distorts them. The longer edge
            // gets divLong: with l01 = 4, l12 = 10, divLong = 8 and divShort = 2, the swap gives
            // n01 = 2 and n12 = 8. Sides within 0.1 of each other count as square and share one
            // number.
            const double l01 = (q[0] - q[1]).Length(), l12 = (q[1] - q[2]).Length();
            int n01 = o.divLong, n12 = o.divShort;
            if (l12 > l01)
                std::swap(n01, n12);
            if (std::fabs(l01 - l12) < 0.1)
                n01 = n12 = Render3DSquareDivisions(o, face);
            if (n01 >= 2)
                DrawGridLines(*picture, q[0], q[1], q[3], q[2], colour, n01);
            if (n12 >= 2)
                DrawGridLines(*picture, q[1], q[2], q[0], q[3], colour, n12);
        }

        if (selected && n == 4 && o.kind != C3DObject::kKindMesh) {
            TPointD p[4];
            for (int k = 0; k < 4; ++k)
                p[k] = Project(q[k]);
            // The two pairs of opposite edges: (P0 P1, P3 P2) and (P1 P2, P0 P3).
            const int pairs[2][4] = {{0, 1, 3, 2}, {1, 2, 0, 3}};
            for (const auto& e : pairs) {
                const double a = Render3DAngle(p[e[0]], p[e[1]]);
                const double b = Render3DAngle(p[e[2]], p[e[3]]);
                const double back = Render3DAngle(p[e[3]], p[e[2]]);
                // Nearly parallel edges have no usable crossing, so their direction is kept
                // instead of a point: 10 and 10.05 degrees differ by less than 0.1, and a goes to
                // parallelAngles.
                if (std::fabs(a - b) < kRender3DParallelTolerance || std::fabs(a - back) < kRender3DParallelTolerance) {
                    parallelAngles.push_back(a);
                    continue;
                }
                TPointD cross;
                if (TSegment(p[e[0]], p[e[1]]).IntersectLines(TSegment(p[e[2]], p[e[3]]), cross))
                    vanishPoints.push_back(cross);
            }
        }
    }
    // Markers wait until all faces are done, so that the object's own lines do not cover them. A
    // start point still zero means that no face supplied that axis.
    for (int m = 0; m < kMarkerCount; ++m)
        if (!markers[m][0].IsZero())
            DrawAxisMarker(*picture, markers[m][0], markers[m][1], m);
}

// The ends are passed by value, so clipping cannot move the face corners that the neighbouring
// edges, grid and guides still need. Clipping must precede Project, because a point at or behind
// the eye has no usable screen position.
void C3DRenderer::DrawEdge(koru::CImage32& picture, TVector3 a, TVector3 b, uint32_t colour, int width) const
{
    if (!ClipSegmentToNear(a, b))
        return;
    const TPointD p = Project(a), q = Project(b);
    DrawLineOfWidth(picture, p.x, p.y, q.x, q.y, colour, 255, width);
}

// a to b and c to d are opposite edges and must run the same way, or the lines would cross. Points
// are spaced evenly in view space, so perspective narrows the gaps on screen. The loop leaves out
// both borders, already drawn as edges: n = 4 gives t = 0.25, 0.5 and 0.75. Every tenth line is
// darker.
void C3DRenderer::DrawGridLines(koru::CImage32& picture, const TVector3& a, const TVector3& b, const TVector3& c,
                                const TVector3& d, uint32_t colour, int n) const
{
    const uint32_t darker = Render3DMix(colour, 0xFF000000u, 32);
    for (int i = 1; i < n; ++i) {
        const double t = (1.0 / n) * i;
        TVector3 p = a + (b - a) * t, q = c + (d - c) * t;
        if (!ClipSegmentToNear(p, q))
            continue;
        const TPointD s = Project(p), e = Project(q);
        DrawLineClipped(picture, s.x, s.y, e.x, e.y, i % 10 == 0 ? darker : colour, 255);
    }
}

void C3DRenderer::DrawAxisMarker(koru::CImage32& picture, const TVector3& a, const TVector3& b, int which) const
{
    const TVector3 m = (a + b) * 0.5;
    // Written as a negated comparison so that a NaN depth is rejected too.
    if (!(m.z > kNearDepth) || which < 0 || which >= kMarkerCount || !m_markers[which])
        return;
    const TPointD p = Project(m);
    // Converting a double outside the range of int is undefined behaviour; the 1e9 limit keeps
    // both casts below within a 32-bit int.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e9 || std::fabs(p.y) > 1e9)
        return;
    TBlendContext32 ctx;
    ctx.Init(kOpColourKey);
    ctx.key = kRender3DMarkerKey;
    ctx.opacity = 255;
    picture.Blt(&ctx, int(p.x), int(p.y), *m_markers[which]);
}

void C3DRenderer::DrawShadow(koru::CImage32* shadow, const TRect& viewport, const C3DObject& o, bool selected)
{
    if (!m_list || !shadow || !o.visible || o.kind == C3DObject::kKindCamera || o.IsStageFloor())
        return;
    SetViewport(viewport);
    // The flattening has to sit between model and view: the object is first placed in the world,
    // then pressed flat, then seen by the camera. That is why ModelViewMatrix cannot be used here.
    const TMatrix4 m = o.ModelMatrix(o.billboard ? yaw : o.ry) * TMatrix4::MakeFlattenY() * GetViewMatrix();
    const uint32_t colour = !selected && dimUnselected ? 0xFF808080u : 0xFF000000u;
    for (int f = 0; f < o.faces.Count(); ++f) {
        TVector3 q[4];
        const int n = Render3DFace(m, o, *o.faces.Get(f), q);
        // A rejected face arrives with n = 0 and is dropped by the check for fewer than 3 points.
        FillProjectedPolygon(*shadow, q, n, colour);
    }
}

void C3DRenderer::FillProjectedPolygon(koru::CImage32& image, const TVector3* q, int n, uint32_t colour) const
{
    if (n < 3)
        return;
    TPolygon points;
    points.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        // One vertex nearer than the near depth drops the whole polygon, whereas DrawEdge clips
        // its line.
        if (q[k].z < kNearDepth)
            return;
        points.push_back(Project(q[k]));
    }
    CPolyFill fill;
    fill.FillImage32(image, points, colour, 255);
}

// Returns a list index, or -1 without a list. Among the faces containing the point, the one with
// the smallest mean depth wins.
int C3DRenderer::PickObject(const TRect& viewport, int x, int y)
{
    if (!m_list)
        return -1;
    SetViewport(viewport);
    const TMatrix4 view = GetViewMatrix();
    double best = kFar;
    int result = -1;
    const TVector3 p(x, y, 0.0);
    for (int i = 0; i < m_list->GetCount(); ++i) {
        const C3DObject& o = *m_list->GetAt(i);
        if (o.kind == C3DObject::kKindCamera || !o.visible || o.IsStageFloor())
            continue;
        const TMatrix4 mv = ModelViewMatrix(o, view);
        for (int f = 0; f < o.faces.Count(); ++f) {
            TVector3 q[4];
            const int n = Render3DFace(mv, o, *o.faces.Get(f), q);
            if (n == 0)
                continue;
            double d = 0.0;
            for (int k = 0; k < n; ++k)
                d += q[k].z;
            d /= n;
            // Corner depths 4, 4, 6 and 6 give d = 5. The strict comparison lets the earlier
            // object keep the hit when depths are equal.
            if (!(best > d && d >= kNearDepth))
                continue;
            TVector3 s[4];
            for (int k = 0; k < n; ++k) {
                const TPointD pp = Project(q[k]);
                s[k].Set(pp.x, pp.y, 0.0);
            }
            // The point is inside when it sees every edge turn the same way; accepting either sign
            // makes the winding irrelevant. A point exactly on an edge gives a zero turn, which
            // counts for neither side, so it misses.
            int positive = 0, negative = 0;
            for (int k = 0; k < n; ++k) {
                const double z = TriangleTurn(p, s[k], s[(k + 1) % n]).z;
                positive += z > 0.0 ? 1 : 0;
                negative += z < 0.0 ? 1 : 0;
            }
            if (positive == n || negative == n) {
                result = i;
                best = d;
            }
        }
    }
    // Stage floors are skipped in the loop and asked for only here, so a floor never wins over
    // another object that was hit.
    return result != -1 ? result : m_list->FindStageFloor();
}

// DrawShadow fills at full opacity and the translucency is applied once here, so overlapping
// shadows do not darken each other.
void C3DRenderer::BlendShadow(koru::CImage32& picture, int x, int y, const koru::CImage32& shadow)
{
    TBlendContext32 ctx;
    ctx.Init(kOpColourKey);
    ctx.key = kShadowKey;
    ctx.opacity = kShadowOpacity;
    picture.Blt(&ctx, x, y, shadow);
}

void DrawLineOfWidth(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                     uint8_t opacity, int width)
{
    // Only a width of exactly 2 takes the thick path; any other value, 3 included, draws the thin
    // clipped line.
    if (width == 2)
        DrawLineThick(image, x0, y0, x1, y1, colour, opacity);
    else
        DrawLineClipped(image, x0, y0, x1, y1, colour, opacity);
}
