// Outlines, handles, bounds and the in-place geometry edits of materials.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/image/image_turn.h"
#include "core/tile/tiled_turn.h"
#include "objects/base/material.h"
#include "tools/base/bezier_path.h"
#include "tools/base/polygon_geometry.h"
#include "tools/base/snap.h"

namespace {

// A real cut toward zero into the int range.
int MatGeomTrunc(double v)
{
    // NaN becomes 0 and values past a limit stop there, since casting them to int is undefined.
    if (!(v == v))
        return 0;
    constexpr double kMax = double(std::numeric_limits<int>::max());
    constexpr double kMin = double(std::numeric_limits<int>::min());
    return v >= kMax ? std::numeric_limits<int>::max() : v <= kMin ? std::numeric_limits<int>::min() : int(v);
}

int MatGeomClampInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int MatGeomRepeat(int n) { return n < 1 ? 1 : n; }

// Each point counted as the 1 x 1 pixel of its truncated position.
template <class TPoints>
TRect MatGeomPointBounds(const TPoints& points)
{
    if (points.empty())
        return TRect();
    // Held in 64 bits, because the far edge of a pixel at the largest int lies one beyond it.
    // Points at x 10.7 and 20.2 give 10 to 21, a width of 11.
    int64_t x0 = MatGeomTrunc(points[0].x), y0 = MatGeomTrunc(points[0].y), x1 = x0 + 1, y1 = y0 + 1;
    for (const auto& p : points) {
        const int64_t x = MatGeomTrunc(p.x), y = MatGeomTrunc(p.y);
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
    }
    return TRect(int(x0), int(y0), MatGeomClampInt(x1 - x0), MatGeomClampInt(y1 - y0));
}

// Grown on every side, kept in the int range.
void MatGeomGrow(TRect& r, int gx, int gy)
{
    // Growing an empty rectangle would turn it into a real one.
    if (r.IsEmpty())
        return;
    r.x = MatGeomClampInt(int64_t(r.x) - gx), r.y = MatGeomClampInt(int64_t(r.y) - gy);
    r.w = MatGeomClampInt(int64_t(r.w) + 2 * int64_t(gx)), r.h = MatGeomClampInt(int64_t(r.h) + 2 * int64_t(gy));
}

void MatGeomRotatePoint(double& x, double& y, double cx, double cy, double c, double s)
{
    // Both offsets are taken before x is overwritten, because y needs the old x. A positive angle
    // turns from +x towards +y.
    const double px = x - cx, py = y - cy;
    x = cx + px * c - py * s;
    y = cy + py * c + px * s;
}

}  // namespace

double CMaterial::ResolutionRatio() const
{
    const int dpi = GetCanvas().dpi;
    // A 600 dpi canvas and a 300 dpi picture give 2. A resolution of zero or less on either side
    // gives 1, no scaling.
    return m_params.dpi > 0 && dpi > 0 ? double(dpi) / double(m_params.dpi) : 1.0;
}

double CMaterial::DisplayWidth() const
{
    // For a picture m_rect holds the size before resolution and zoom; for the other kinds it is
    // used as it stands.
    return m_params.kind == kKindImage ? m_rect.w * ResolutionRatio() * m_params.zoomx : double(m_rect.w);
}

double CMaterial::DisplayHeight() const
{
    return m_params.kind == kKindImage ? m_rect.h * ResolutionRatio() * m_params.zoomy : double(m_rect.h);
}

// Corners have even numbers and edge middles odd ones, clockwise from the top left. An index
// outside 0 to 7 gives the origin.
TPointD CMaterial::GetHandlePoint(int i) const
{
    const double x = m_rect.x, y = m_rect.y, w = DisplayWidth(), h = DisplayHeight();
    switch (i) {
    case 0: return TPointD(x, y);
    case 1: return TPointD(x + w / 2, y);
    case 2: return TPointD(x + w, y);
    case 3: return TPointD(x + w, y + h / 2);
    case 4: return TPointD(x + w, y + h);
    case 5: return TPointD(x + w / 2, y + h);
    case 6: return TPointD(x, y + h);
    case 7: return TPointD(x, y + h / 2);
    default: return TPointD(0.0, 0.0);
    }
}

// Shapes come out in target pixels, with scale and offsets applied, in out.polygons for frames and
// out.fill for the others built here. Handles stay in canvas units and take only dx and dy.
void CMaterial::BuildOutline(TMaterialOutline& out, const TMaterialTransform& t) const
{
    out.Clear();
    const int kind = m_params.kind;
    auto nineHandles = [&]() {
        // The modulo brings the first handle round again, which closes the list.
        for (int i = 0; i <= kHandleCount; ++i) {
            const TPointD p = GetHandlePoint(i % kHandleCount);
            out.handles.emplace_back(p.x + t.dx, p.y + t.dy);
        }
    };
    auto vertexHandles = [&](bool closed) {
        for (const TPointD& p : m_points)
            out.handles.emplace_back(p.x + t.dx, p.y + t.dy);
        if (closed && !m_points.empty())
            out.handles.push_back(out.handles.front());
    };
    auto mapped = [&]() {
        TPolygon v;
        v.reserve(m_points.size());
        for (const TPointD& p : m_points)
            v.push_back(t.Map(p.x, p.y));
        return v;
    };
    const double W = m_rect.w * t.sx, H = m_rect.h * t.sy;
    // The scaled corner plus half the scaled size: x 10, w 100, dx 5, sx 2 and ox 3 give 15 * 2 +
    // 3 + 100 = 133.
    const double cx = (m_rect.x + t.dx) * t.sx + t.ox + W / 2, cy = (m_rect.y + t.dy) * t.sy + t.oy + H / 2;
    switch (kind) {
    case kKindRect:
        if (m_params.round)
            MakeRotatedRoundRectPolygon(out.fill, cx, cy, W, H, m_rotation, m_params.roundRate);
        else
            MakeRotatedRectPolygon(out.fill, cx, cy, W, H, m_rotation);
        nineHandles();
        break;
    case kKindImage:
    case kKindText:
    case kKind3D:
        // For pictures this box leaves the zoom out; RenderBitmap reads its first corner and works
        // out the size itself.
        MakeRotatedRectPolygon(out.fill, cx, cy, W, H, m_rotation);
        nineHandles();
        break;
    case kKindEllipse:
        MakeEllipsePolygon(out.fill, cx, cy, W, H, m_rotation);
        nineHandles();
        break;
    case kKindPolygon:
        if (m_params.round) {
            const TPolygon v = mapped();
            // With fewer than three points the fill stays empty.
            if (v.size() >= 3) {
                CBezierPath path;
                path.SetRoundedPolygon(v, m_params.roundRate);
                path.ToPolygon(out.fill);
            }
        } else {
            out.fill = mapped();
        }
        vertexHandles(true);
        break;
    case kKindFrameRect: {
        const double x0 = (m_rect.x + t.dx) * t.sx + t.ox, y0 = (m_rect.y + t.dy) * t.sy + t.oy;
        const double x1 = (m_rect.x + t.dx + m_rect.w) * t.sx + t.ox, y1 = (m_rect.y + t.dy + m_rect.h) * t.sy + t.oy;
        const TPolygon corners{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        // At least one target pixel wide, so a frame doesn't vanish when zoomed out: width 3 at sx
        // 0.1 is 0.3 and becomes 1.
        OutlineClosedPolygon(out.polygons, corners, std::max(1.0, m_params.width * t.sx), true);
        nineHandles();
        break;
    }
    case kKindFrame:
        OutlineClosedPolygon(out.polygons, mapped(), std::max(1.0, m_params.width * t.sx), true);
        vertexHandles(true);
        break;
    case kKindLine:
        OutlineOpenPolyline(out.fill, mapped(), m_params.width * t.sx);
        vertexHandles(false);
        break;
    default:
        break;
    }
}

TRect CMaterial::GetBounds() const
{
    TRect r;
    switch (m_params.kind) {
    case kKindRect:
    case kKindEllipse:
    case kKindFrameRect:
    case kKindText:
    case kKind3D:
        r = m_rect;
        break;
    case kKindPolygon:
        r = MatGeomPointBounds(m_points);
        // Leaves room for the rounded curve, an eighth of the box on every side: a width of 100
        // grows by 12 each way to 124.
        if (m_params.round)
            MatGeomGrow(r, r.w / 8, r.h / 8);
        break;
    case kKindFrame:
        r = MatGeomPointBounds(m_points);
        break;
    case kKindLine:
        r = MatGeomPointBounds(m_points);
        MatGeomGrow(r, m_params.width, m_params.width);
        break;
    case kKindTriples:
        r = MatGeomPointBounds(m_triples);
        MatGeomGrow(r, m_params.width, m_params.width);
        break;
    case kKindImage: {
        const double ratio = ResolutionRatio();
        r = m_rect;
        // The repeats count too: ratio 2, zoom 0.5, 3 copies and 100 pixels give 300.
        r.w = MatGeomTrunc(ratio * m_params.zoomx * MatGeomRepeat(m_params.repeatx) * m_rect.w);
        r.h = MatGeomTrunc(ratio * m_params.zoomy * MatGeomRepeat(m_params.repeaty) * m_rect.h);
        break;
    }
    case kKindComic: {
        const TMaterialCanvas c = GetCanvas();
        r = TRect(0, 0, c.width, c.height);
        break;
    }
    default:
        break;
    }
    // Callers get at least one pixel; an empty material reports the one at the origin.
    if (r.IsEmpty())
        return TRect(0, 0, 1, 1);
    if (r.w == 0)
        r.w = 1;
    if (r.h == 0)
        r.h = 1;
    return r;
}

TPointD CMaterial::GetCenter() const
{
    const TRect b = GetBounds();
    // The halves are integer divisions, so x 10 and w 5 give 12, not 12.5.
    return TPointD(double(b.x) + b.w / 2, double(b.y) + b.h / 2);
}

TRect CMaterial::GetDisplayRect() const
{
    if (m_params.kind != kKindImage)
        return m_rect;
    // One copy only, whereas GetBounds counts the repeats.
    return TRect(m_rect.x, m_rect.y, MatGeomTrunc(DisplayWidth()), MatGeomTrunc(DisplayHeight()));
}

template <class TFunc>
void CMaterial::ForEachVertex(TFunc f)
{
    if (UsesPointList())
        for (TPointD& p : m_points)
            f(p.x, p.y);
    else if (m_params.kind == kKindTriples)
        for (TMaterialTriple& p : m_triples)
            f(p.x, p.y);
}

void CMaterial::Move(int dx, int dy)
{
    if (IsRectBased())
        m_rect.Offset(dx, dy);
    else
        ForEachVertex([&](double& x, double& y) { x += dx, y += dy; });
}

void CMaterial::Scale(double sx, double sy, bool aboutOwnCorner)
{
    const int kind = m_params.kind;
    if (IsRectBased()) {
        // Without aboutOwnCorner the canvas origin is the fixed point, so the position scales as
        // well.
        if (!aboutOwnCorner) {
            m_rect.x = MatGeomTrunc(m_rect.x * sx);
            m_rect.y = MatGeomTrunc(m_rect.y * sy);
        }
        // A picture is resized through its zoom, which leaves its pixels and the size in m_rect
        // alone. Text only moves.
        if (kind == kKindImage) {
            m_params.zoomx *= sx;
            m_params.zoomy *= sy;
        } else if (kind != kKindText) {
            m_rect.w = MatGeomTrunc(m_rect.w * sx);
            m_rect.h = MatGeomTrunc(m_rect.h * sy);
        }
        // The stage picture is as large as m_rect, so a new size needs a new rendering.
        if (kind == kKind3D)
            Render3D();
        return;
    }
    if (!UsesPointList() && kind != kKindTriples)
        return;
    double ox = 0.0, oy = 0.0;
    bool any = false;
    if (aboutOwnCorner) {
        ForEachVertex([&](double& x, double& y) {
            // The first vertex sets the corner; otherwise the starting zeros would win over
            // positive coordinates.
            ox = any ? std::min(ox, x) : x;
            oy = any ? std::min(oy, y) : y;
            any = true;
        });
    }
    // Leaves before the line width is scaled, so a material without points stays unchanged.
    if ((kind == kKindTriples ? m_triples.empty() : m_points.empty()))
        return;
    ForEachVertex([&](double& x, double& y) {
        // The fixed point stays put: ox 10, x 30 and sx 2 give 50.
        x = (x - ox) * sx + ox;
        y = (y - oy) * sy + oy;
    });
    // The width takes the mean of both factors: 4 scaled by 2 and 1 becomes 6.
    if (kind != kKindPolygon)
        m_params.width = MatGeomTrunc(m_params.width * (sx + sy) / 2);
}

// The angle is in radians. Kinds without points or triples stay as they are, and m_rotation isn't
// changed here.
void CMaterial::Rotate(double angle, double cx, double cy)
{
    if (m_params.kind == kKindTriples) {
        RotateTriples(cx, cy, angle);
        return;
    }
    if (!UsesPointList())
        return;
    const double c = std::cos(angle), s = std::sin(angle);
    for (TPointD& p : m_points)
        MatGeomRotatePoint(p.x, p.y, cx, cy, c, s);
}

void CMaterial::Snap(const CSnapRuler& snap, const TGridSettings* grid, double zoom)
{
    const TMaterialCanvas c = GetCanvas();
    if (IsRectBased()) {
        // Only the top left corner snaps, so the size stays. In a point list each point snaps by
        // itself, which can change the shape.
        const TPointD p = snap.SnapPoint(grid, zoom, c.width, c.height, c.dpi, m_rect.x, m_rect.y);
        m_rect.x = MatGeomTrunc(p.x);
        m_rect.y = MatGeomTrunc(p.y);
    } else if (UsesPointList()) {
        for (TPointD& p : m_points)
            p = snap.SnapPoint(grid, zoom, c.width, c.height, c.dpi, p.x, p.y);
    }
}

// ---- Whole-canvas edits ----

// code: 0 mirror, 1 flip, 2 half turn, 3 left, 4 right.
void CMaterial::TransformPreviews(int code)
{
    switch (code) {
    case 0:
        koru::MirrorRect(m_preview, 0, 0, m_preview.Width(), m_preview.Height());
        koru::MirrorRect(m_previewMask, 0, 0, m_previewMask.Width(), m_previewMask.Height());
        break;
    case 1:
        koru::FlipRectVertical(m_preview, 0, 0, m_preview.Width(), m_preview.Height());
        koru::FlipRectVertical(m_previewMask, 0, 0, m_previewMask.Width(), m_previewMask.Height());
        break;
    case 2:
        koru::Rotate180From(m_preview);
        koru::Rotate180From(m_previewMask);
        break;
    case 3:
        koru::RotateLeftFrom(m_preview);
        koru::RotateLeftFrom(m_previewMask);
        break;
    default:
        koru::RotateRightFrom(m_preview);
        koru::RotateRightFrom(m_previewMask);
        break;
    }
}

namespace {

// The bitmap turned by the code as above.
template <class TTiles>
void MatGeomTurnBitmap(TTiles& image, int code)
{
    // EditWithCanvas passes the bitmaps of all three depths; those without pixels leave here.
    const int w = image.Width(), h = image.Height();
    if (w <= 0 || h <= 0)
        return;
    if (code == 3 || code == 4) {
        TTiles turned;
        // The turned picture has its sides exchanged, so image must take the size h x w before the
        // tiles are swapped in. A failed turn skips both steps.
        if (koru::TurnQuarterInto(image, code == 4, turned) && image.Resize(h, w))
            image.SwapContentTiles(turned);
        return;
    }
    // Code 2 passes both tests, since a mirror and a flip together make a half turn.
    if (code != 1)
        image.MirrorRect(0, 0, w, h);
    if (code != 0)
        image.FlipRectVertical(0, 0, w, h);
}

}  // namespace

// code: 0 mirror, 1 flip, 2 half turn, 3 left, 4 right; W x H the canvas before the edit.
void CMaterial::EditWithCanvas(int code, int width, int height)
{
    const int kind = m_params.kind;
    // The comic page is laid out from the canvas size at each drawing, so it has nothing to move.
    if (kind == kKindComic)
        return;
    const double W = width, H = height;
    // The point (x, y) as the edit moves it.
    auto map = [&](double& x, double& y) {
        // The old pair is kept because quarter turns build each coordinate from the other. With W
        // 100 a left turn takes (10, 20) to (20, 90); with H 50 a right turn takes it to (30, 10).
        const double ox = x, oy = y;
        switch (code) {
        case 0: x = W - ox; break;
        case 1: y = H - oy; break;
        case 2: x = W - ox, y = H - oy; break;
        case 3: x = oy, y = W - ox; break;
        default: x = H - oy, y = ox; break;
        }
    };
    if (IsRectBased()) {
        // The displayed size is needed because the far edge becomes the near one: x 10 and w 30 in
        // a canvas 100 wide mirror to x 60.
        const double w = DisplayWidth(), h = DisplayHeight();
        const int x = m_rect.x, y = m_rect.y;
        switch (code) {
        case 0: m_rect.x = MatGeomTrunc(W - (x + w)); break;
        case 1: m_rect.y = MatGeomTrunc(H - (y + h)); break;
        case 2: m_rect.x = MatGeomTrunc(W - (x + w)), m_rect.y = MatGeomTrunc(H - (y + h)); break;
        // With W 100 an unzoomed rectangle at 10, 20 of size 30 x 40 moves to 20, 60 with size 40
        // x 30.
        case 3: m_rect = TRect(y, MatGeomTrunc(W - (x + w)), m_rect.h, m_rect.w); break;
        default: m_rect = TRect(MatGeomTrunc(H - (y + h)), x, m_rect.h, m_rect.w); break;
        }
    } else {
        ForEachVertex(map);
    }
    TransformPreviews(code);
    if (kind == kKindImage) {
        // Width and height change places, so each zoom has to follow its side.
        if (code >= 3)
            std::swap(m_params.zoomx, m_params.zoomy);
        MatGeomTurnBitmap(m_bitmap32, code);
        MatGeomTurnBitmap(m_bitmap8, code);
        MatGeomTurnBitmap(m_bitmap1, code);
        RefreshBitmap();
    }
}

void CMaterial::MirrorWithCanvas(int width, int height) { EditWithCanvas(0, width, height); }
void CMaterial::FlipWithCanvas(int width, int height) { EditWithCanvas(1, width, height); }
void CMaterial::Rotate180WithCanvas(int width, int height) { EditWithCanvas(2, width, height); }
void CMaterial::RotateLeftWithCanvas(int width, int height) { EditWithCanvas(3, width, height); }
void CMaterial::RotateRightWithCanvas(int width, int height) { EditWithCanvas(4, width, height); }

void CMaterial::AppendEdgeMidpoints(std::vector<TPointD>& out) const
{
    // Reads m_outline as it stands, so the outline must have been built, as Draw does. The old
    // content of out is replaced by the handles, followed by one midpoint per handle. The last
    // handle pairs with the first; in a closed list the two coincide, and so does their midpoint.
    const TPolygon& h = m_outline.handles;
    out = h;
    for (size_t i = 0; i < h.size(); ++i) {
        const TPointD& a = h[i];
        const TPointD& b = h[(i + 1) % h.size()];
        out.emplace_back((a.x + b.x) / 2, (a.y + b.y) / 2);
    }
}

void CMaterial::MirrorTriplesX(double w)
{
    // The triple edits from here on use the formulas of EditWithCanvas, with w and h the canvas
    // size before the edit.
    for (TMaterialTriple& p : m_triples)
        p.x = w - p.x;
}

void CMaterial::FlipTriplesY(double h)
{
    for (TMaterialTriple& p : m_triples)
        p.y = h - p.y;
}

void CMaterial::Rotate180Triples(double w, double h)
{
    for (TMaterialTriple& p : m_triples)
        p.x = w - p.x, p.y = h - p.y;
}

void CMaterial::RotateLeftTriples(double w)
{
    for (TMaterialTriple& p : m_triples) {
        // Saved because p.x is overwritten before p.y is worked out from it.
        const double x = p.x;
        p.x = p.y, p.y = w - x;
    }
}

void CMaterial::RotateRightTriples(double h)
{
    for (TMaterialTriple& p : m_triples) {
        const double x = p.x;
        p.x = h - p.y, p.y = x;
    }
}

void CMaterial::RotateTriples(double cx, double cy, double angle)
{
    // Radians, about the fixed point cx, cy; Rotate hands triples over to this method.
    const double c = std::cos(angle), s = std::sin(angle);
    for (TMaterialTriple& p : m_triples)
        MatGeomRotatePoint(p.x, p.y, cx, cy, c, s);
}
