// The snap-ruler lines: every kind but the curve in the work image, the curve with its editing box in
// window pixels.

#include <algorithm>
#include <cmath>

#include "core/raster/disc_plain.h"
#include "brush/script_host.h"
#include "canvas/base/grid_settings.h"
#include "canvas/overlay_images.h"
#include "canvas/overlay_renderer.h"
#include "core/image/line_clipped.h"
#include "core/util/display_scale.h"
#include "tools/base/polygon_geometry.h"
#include "tools/base/snap.h"

using koru::CImage32;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kSnapRulerOverlayWhite = 0xFFFFFFFFu;

// Every double that becomes a pixel position in these overlays goes through ScriptToInt here, so
// squares, boxes and the base point's arms share one conversion.
int Trunc(double v) { return ScriptToInt(v); }

// Draws at full opacity, so a second, smaller disc laid over the first covers its middle; the
// curve's scale handles get their ring that way.
void Disc(CImage32& image, double x, double y, double radius, uint32_t colour)
{
    TDabParams32 params;
    params.colour = colour;
    params.opacity = 255;
    DrawDiscAA32(params, image, TDisc{x, y, radius});
}

// Plain rotation about the origin by a radians. With y growing downwards, a positive angle turns
// clockwise on screen: (1, 0) by a quarter turn becomes (0, 1).
TPointD Rotate(const TPointD& v, double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return TPointD(v.x * c - v.y * s, v.x * s + v.y * c);
}

}  // namespace

// With a clip the segment is cut to it and dropped when ClipSegmentToRect reports false. Without
// one, only lines with a NaN or infinite end are dropped, so callers passing null must keep their
// lines short themselves. The logged line is the one drawn, after the cut.
void COverlayRenderer::RulerLine(CImage32& image, const TRect* clip, double x0, double y0, double x1, double y1,
                                 uint8_t opacity)
{
    if (clip) {
        if (!ClipSegmentToRect(*clip, x0, y0, x1, y1))
            return;
    } else if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        return;
    }
    Log(x0, y0, x1, y1, kRed, opacity);
    DrawTwoToneLine(image, x0, y0, x1, y1, kRed, kSnapRulerOverlayWhite, opacity);
}

// Passes no clip, so the arms are not cut to the render's area; half is the length of one arm, and
// the whole cross is twice that wide.
void COverlayRenderer::RulerCross(CImage32& image, double x, double y, double half, uint8_t opacity)
{
    RulerLine(image, nullptr, x - half, y, x + half, y, opacity);
    RulerLine(image, nullptr, x, y - half, x, y + half, opacity);
}

// Paints the active ruler into the work image, but also writes to it: the vanishing ruler gets its
// meeting point stored, or is reset, from here. Points arrive in canvas coordinates and go through
// toWork; spacings given as bare numbers, such as 50 or 111, are work pixels and do not scale with
// the view.
void COverlayRenderer::DrawSnapRulerOverlay(CImage32& work, const TRect& clipIn, CSnapRuler& ruler,
                                            const TSnapOverlayView& v)
{
    if (!v.tool.IsDrawOrSelectPen())
        return;
    // Lines are kept inside the image as well as the render's clip.
    TRect clip(0, 0, work.Width(), work.Height());
    // A clip without area means no extra limit. Otherwise the two rectangles are intersected: an
    // 800 x 600 image with a clip of 200 x 200 at (700, 500) leaves 100 x 100. The max with 0
    // turns rectangles that miss each other into an empty one, which the next test rejects.
    if (clipIn.w > 0 && clipIn.h > 0) {
        const int x0 = std::max(clip.x, clipIn.x), y0 = std::max(clip.y, clipIn.y);
        const int x1 = std::min(clip.Right(), clipIn.Right()), y1 = std::min(clip.Bottom(), clipIn.Bottom());
        clip = TRect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    if (clip.w <= 0 || clip.h <= 0)
        return;
    const double k = v.scale, ox = v.originX, oy = v.originY, z = v.zoom;
    auto toWork = [&](double x, double y) { return TPointD(x * k + ox, y * k + oy); };
    const double W = m_view.canvasWidth, H = m_view.canvasHeight;
    const bool setup = ruler.editing;

    // The base point of a script brush.
    if (v.basePointBrush && !(v.basePoint.x == -1.0 && v.basePoint.y == -1.0)) {
        // The point (-1, -1) stands for no base point; a point with just one coordinate at -1 is
        // still drawn.
        const TPointD b = toWork(v.basePoint.x, v.basePoint.y);
        const double r = v.residual > 0.0 ? v.residual : 1.0;
        // The arm length is divided by the residual scale, so it grows as that shrinks: a scaled
        // length of 30 with a residual of 0.5 gives arms of 60 work pixels. A residual of zero or
        // less counts as 1, which avoids the division by zero.
        const int h = Trunc(ScaleByDpi(30) / r);
        RulerLine(work, nullptr, b.x - h, b.y, b.x + h, b.y, 128);
        RulerLine(work, nullptr, b.x, b.y - h, b.x, b.y + h, 128);
        // With unscaled sizes the white square covers -3 to +3 around the point and the red one -2
        // to +2, which leaves a white rim one pixel wide.
        const int s7 = ScaleByDpiCeil(7), s3 = ScaleByDpiCeil(3), s5 = ScaleByDpiCeil(5), s2 = ScaleByDpiCeil(2);
        work.BlendRect(Trunc(b.x) - s3, Trunc(b.y) - s3, s7, s7, kSnapRulerOverlayWhite, 128);
        work.BlendRect(Trunc(b.x) - s2, Trunc(b.y) - s2, s5, s5, kRed, 128);
    }

    // Length of the parallel and radial lines from their centre, meant to run past the canvas:
    // 1000 x 500 at zoom 1 gives 3000. The clip cuts off the rest.
    const double reach = std::trunc(z * 2 * (W + H));
    switch (ruler.kind) {
    case CSnapRuler::kParallel: {
        const TPointD c = toWork(v.viewCentre.x, v.viewCentre.y);
        const double dx = std::cos(ruler.angle) * reach, dy = std::sin(ruler.angle) * reach;
        const uint8_t opacity = setup ? 196 : 64;
        // Steep lines are repeated sideways and flat ones downwards, so the copies never slide
        // along their own direction. The step of 50 is measured along that axis, not across the
        // lines: at 45 degrees the real gap is about 35.
        if (std::fabs(dx) <= std::fabs(dy)) {
            // A screen 1920 wide gives n = 38 and 76 lines, with j from -38 to 37. Below 50 pixels
            // n is 0 and no line is drawn.
            const int n = std::max(v.screenWidth, 0) / 50;
            for (int j = -n; j < n; ++j)
                RulerLine(work, &clip, c.x + dx + 50 * j, c.y + dy, c.x - dx + 50 * j, c.y - dy, opacity);
        } else {
            const int n = std::max(v.screenHeight, 0) / 50;
            for (int j = -n; j < n; ++j)
                RulerLine(work, &clip, c.x + dx, c.y + dy + 50 * j, c.x - dx, c.y - dy + 50 * j, opacity);
        }
        if (setup) {
            // While it is placed: the guide from the centre to the pointer's handle.
            const TPointD handle = toWork(ruler.handleX, ruler.handleY);
            RulerLine(work, &clip, c.x, c.y, handle.x, handle.y, 196);
            work.BlendRect(Trunc(ruler.handleX * k + ox) - 3, Trunc(ruler.handleY * k + oy) - 3, 6, 6, kRed, 196);
        }
        break;
    }
    case CSnapRuler::kXY: {
        // Written as !(k > 0.0) so that NaN fails too. The row and column counts below are cast to
        // int, which is undefined for infinite or NaN values.
        if (!(k > 0.0) || !std::isfinite(k) || !std::isfinite(ox) || !std::isfinite(oy))
            break;
        // Rounded up so that the last partial gap still gets its line: a height of 1000 work
        // pixels gives 10 rows, at 0, 111 and so on up to 999 from the origin.
        const int rows = int(std::ceil(std::trunc(H * k) / 111.0));
        for (int i = 0; i < rows; ++i) {
            const double y = oy + 111.0 * i;
            if (y < clip.y || y >= clip.Bottom())
                continue;
            Log(clip.x, y, clip.Right() - 1, y, kRed, 64);
            work.DrawHLine(clip.x, clip.Right() - 1, int(std::floor(y)), kRed, 64);
            // The white companion lies one pixel below the red line and needs its own test,
            // because a red line on the clip's last row would push it outside. Only the red line
            // is logged.
            if (y + 1 < clip.Bottom())
                work.DrawHLine(clip.x, clip.Right() - 1, int(std::floor(y)) + 1, kSnapRulerOverlayWhite, 64);
        }
        const int cols = int(std::ceil(std::trunc(W * k) / 111.0));
        for (int i = 0; i < cols; ++i) {
            const double x = ox + 111.0 * i;
            if (x < clip.x || x >= clip.Right())
                continue;
            Log(x, clip.y, x, clip.Bottom() - 1, kRed, 64);
            work.DrawVLine(int(std::floor(x)), clip.y, clip.Bottom() - 1, kRed, 64);
            if (x + 1 < clip.Right())
                work.DrawVLine(int(std::floor(x)) + 1, clip.y, clip.Bottom() - 1, kSnapRulerOverlayWhite, 64);
        }
        break;
    }
    case CSnapRuler::kVanish: {
        // The clamp keeps the count within the four points read below. Points 0 and 1 make the
        // first line, 2 and 3 the second; fewer than four means the ruler is still being placed.
        const int n = std::max(0, std::min(ruler.vanishCount, 4));
        const TPointD* vp = ruler.vanishPoints;
        if (n < 4) {
            const TPointD p = toWork(ruler.pointer.x, ruler.pointer.y);
            // With 0 or 2 points the next one starts a new line, so a cross marks the pointer.
            // With 1 or 3 a line is open, and it is drawn from its last point to the pointer
            // instead.
            if (setup && (n == 0 || n == 2))
                RulerCross(work, p.x, p.y, 30, 196);
            if (n == 1 || n == 3) {
                const TPointD last = toWork(vp[n - 1].x, vp[n - 1].y);
                RulerLine(work, &clip, p.x, p.y, last.x, last.y, 196);
            }
            if (n >= 2) {
                const TPointD a = toWork(vp[0].x, vp[0].y), b = toWork(vp[1].x, vp[1].y);
                RulerLine(work, &clip, a.x, a.y, b.x, b.y, 196);
            }
            break;
        }
        TPointD meet;
        const TSegment first(vp[0], vp[1]), second(vp[2], vp[3]);
        // Lines that give no finite meeting point cannot make a vanishing point, so the ruler is
        // reset while drawing and this pass shows nothing for it.
        if (!first.IntersectLines(second, meet) || !std::isfinite(meet.x) || !std::isfinite(meet.y)) {
            ruler.Reset();
            break;
        }
        // The ruler keeps whole-number coordinates, while the rays below start from the unrounded
        // meeting point.
        ruler.vanishX = ScriptToInt(meet.x);
        ruler.vanishY = ScriptToInt(meet.y);
        // w runs from the meeting point to the middle of the first line. t is the average of w and
        // the same vector for the second line, so it points between the two.
        const TPointD w((vp[0].x + vp[1].x) / 2 - meet.x, (vp[0].y + vp[1].y) / 2 - meet.y);
        const TPointD t(((vp[2].x + vp[3].x) / 2 - meet.x + w.x) / 2, ((vp[2].y + vp[3].y) / 2 - meet.y + w.y) / 2);
        const double a1 = std::atan2(w.y, w.x), a2 = std::atan2(t.y, t.x);
        const TPointD from = toWork(meet.x, meet.y);
        for (int i = 0; i < 9; ++i) {
            // Ray 4 follows t and the others fan out in steps of half the angle between t and w.
            // With w at 30 degrees and t at 10, the step is 10 and the rays run from -30 to 50.
            // Ray 6 then lies on w and ray 2 mirrors it at -10; these two are drawn stronger.
            const TPointD d = Rotate(t, (i - 4) * (a1 - a2) / 2);
            const TPointD to = toWork(meet.x + 10 * d.x, meet.y + 10 * d.y);
            RulerLine(work, &clip, from.x, from.y, to.x, to.y, (i == 2 || i == 6) ? 128 : 64);
        }
        break;
    }
    case CSnapRuler::kRadial: {
        const TPointD c = toWork(ruler.centreX, ruler.centreY);
        const uint8_t opacity = setup ? 196 : 96;
        for (int i = 0; i < 32; ++i) {
            const double a = 2 * M_PI * i / 32, ca = std::cos(a), sa = std::sin(a);
            // Rays are 11.25 degrees apart and start 25 pixels out, which keeps the middle free
            // for the small cross drawn afterwards.
            RulerLine(work, &clip, c.x + 25 * ca, c.y + 25 * sa, c.x + reach * ca, c.y + reach * sa, opacity);
        }
        RulerCross(work, c.x, c.y, 5, opacity);
        break;
    }
    case CSnapRuler::kCircle: {
        const TPointD c = toWork(ruler.centreX, ruler.centreY);
        const double step = W + H < 1000 ? ScaleByDpiCeil(30) : 100.0;
        // The count comes from the canvas size and is capped at 65536. A 1920 x 1080 canvas with a
        // step of 100 gives 60 rings, the first of which has radius 0.
        const int rings = std::min(int(2 * (W + H) / step), 1 << 16);
        const uint8_t opacity = setup ? 196 : 128;
        const double l = ScaleByDpi(7);
        if (!std::isfinite(z) || !(z > 0.0))
            break;
        // The directions of the 48 dashes every full ring uses.
        double ring48[48][2];
        for (int j = 0; j < 48; ++j)
            ring48[j][0] = std::cos(2 * M_PI * j / 48), ring48[j][1] = std::sin(2 * M_PI * j / 48);
        for (int i = 0; i < rings; ++i) {
            const double radius = z * step * i;
            // A ring wholly outside the clip draws nothing: skip its dashes.
            const double near = std::max({clip.x - c.x, c.x - clip.Right(), clip.y - c.y, c.y - clip.Bottom(), 0.0});
            // The upper limit is the distance from the centre to the clip's farthest corner. The
            // lower one, near, is the larger gap along a single axis, which never exceeds the true
            // distance, so it can only let a ring through needlessly, not drop a visible one. Both
            // allow l for the dash length.
            if (radius - l > std::hypot(std::max(std::fabs(clip.x - c.x), std::fabs(clip.Right() - c.x)),
                                        std::max(std::fabs(clip.y - c.y), std::fabs(clip.Bottom() - c.y))) ||
                radius + l < near)
                continue;
            int count = 48;
            double half = l;
            // 48 long dashes would crowd a small ring, so it gets shorter ones, about one per 10
            // pixels of its length. With l = 7 this applies below a radius of about 122; a radius
            // of 50 gives 31 dashes.
            if (2 * M_PI * radius < (2 * l + 2) * 48) {
                count = std::max(4, int(2 * M_PI * radius / 10));
                half = 4;
            }
            for (int j = 0; j < count; ++j) {
                // Ring 0 has no radius and gets 4 dashes, all through the centre. Only the first
                // and the one a quarter turn on are drawn, which makes a cross without painting
                // each arm twice.
                if (i == 0 && j != 0 && j != count / 4)
                    continue;
                double ca, sa;
                if (count == 48) {
                    ca = ring48[j][0], sa = ring48[j][1];
                } else {
                    const double a = 2 * M_PI * j / count;
                    ca = std::cos(a), sa = std::sin(a);
                }
                const double px = c.x + radius * ca, py = c.y + radius * sa;
                // (-sa, ca) is at right angles to the radius, so each dash lies along the ring
                // with its middle on it.
                RulerLine(work, &clip, px - half * sa, py + half * ca, px + half * sa, py - half * ca, opacity);
            }
        }
        break;
    }
    case CSnapRuler::kGrid: {
        if (!v.grid)
            break;
        TGridView g;
        g.scale = k, g.originX = ox, g.originY = oy, g.zoom = z;
        g.width = m_view.canvasWidth, g.height = m_view.canvasHeight, g.dpi = v.dpi;
        switch (v.grid->unit) {
        case TGridSettings::kUnitPixels: DrawPixelGrid(work, clip, *v.grid, g, false); break;
        case TGridSettings::kUnitMm: DrawMmGrid(work, clip, *v.grid, g, false); break;
        case TGridSettings::kUnitDivisions: DrawDivisionGrid(work, clip, *v.grid, g, false); break;
        // Any unit not listed above is drawn as centimetres.
        default: DrawCmGrid(work, clip, *v.grid, g, false); break;
        }
        break;
    }
    default:
        break;
    }
}

// Draws the curve and stores on the ruler, in window pixels, the smoothed points, the editing box,
// its buttons and its handles. An early return leaves all of those as the last draw set them. The
// clip cuts only the curve's line segments.
void COverlayRenderer::DrawCurveRulerOverlay(CImage32& image, const TRect& clipIn, bool quick, CSnapRuler& ruler,
                                             bool shown, bool ctrlFlag)
{
    if (quick || !shown || ruler.kind != CSnapRuler::kCurve)
        return;
    const TRect* clip = clipIn.w > 0 && clipIn.h > 0 ? &clipIn : nullptr;
    const bool setup = ruler.editing;
    const TPointD pointer = ToWindow(ruler.pointer.x, ruler.pointer.y);
    const int s2 = ScaleByDpiCeil(2), s3 = ScaleByDpiCeil(3);

    if (setup && ruler.points.size() <= 1)
        RulerCross(image, pointer.x, pointer.y, ScaleByDpiCeil(30), 196);

    // The window points and their bounds.
    TPolygon window;
    window.reserve(ruler.points.size() + 1);
    for (const TPointD& p : ruler.points) {
        const TPointD w = ToWindow(p.x, p.y);
        if (!std::isfinite(w.x) || !std::isfinite(w.y))
            continue;
        // Only neighbours are compared, after mapping to the window, so a curve may still come
        // back to an earlier place. The list can therefore be shorter than ruler.points.
        if (!window.empty() && window.back().x == w.x && window.back().y == w.y)
            continue;
        window.push_back(w);
    }
    bool hasBounds = !window.empty();
    double bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    auto addBounds = [&](const TPointD& p) {
        if (!hasBounds)
            bx0 = bx1 = p.x, by0 = by1 = p.y, hasBounds = true;
        bx0 = std::min(bx0, p.x), bx1 = std::max(bx1, p.x);
        by0 = std::min(by0, p.y), by1 = std::max(by1, p.y);
    };
    if (hasBounds) {
        bx0 = bx1 = window[0].x, by0 = by1 = window[0].y;
        for (const TPointD& p : window)
            addBounds(p);
    }
    // During setup the pointer stands in as the next vertex, so the curve is previewed through it.
    // It is added to the window list only, never to ruler.points.
    if (setup && !ctrlFlag && std::isfinite(pointer.x) && std::isfinite(pointer.y))
        window.push_back(pointer);

    if (!ruler.verticesFixed)
        for (const TPointD& p : window) {
            image.BlendRect(Trunc(p.x) - s3, Trunc(p.y) - s3, 2 * s3, 2 * s3, kSnapRulerOverlayWhite, 196);
            image.BlendRect(Trunc(p.x) - s2, Trunc(p.y) - s2, 2 * s2, 2 * s2, kRed, 196);
        }

    // Cleared before the test so that a ruler with fewer than two points keeps no curve from an
    // earlier draw.
    ruler.curveWindowPoints.clear();
    if (ruler.points.size() >= 2) {
        TPolygon smooth;
        SmoothCatmullRom(window, smooth);
        const uint8_t opacity = setup ? 196 : 96;
        for (size_t i = 1; i < smooth.size(); ++i) {
            // A Catmull-Rom curve can swing outside its vertices, so the smoothed points widen the
            // bounds too; the editing box would otherwise cut across the line.
            addBounds(smooth[i - 1]);
            addBounds(smooth[i]);
            RulerLine(image, clip, smooth[i - 1].x, smooth[i - 1].y, smooth[i].x, smooth[i].y, opacity);
        }
        ruler.curveWindowPoints = std::move(smooth);
    }

    if (!setup && hasBounds) {
        // The editing box around the curve.
        const int grow = ScaleByDpiCeil(15), minWidth = ScaleByDpiCeil(150);
        int x = Trunc(std::floor(bx0)) - grow, y = Trunc(std::floor(by0)) - grow;
        int w = Trunc(std::ceil(bx1)) - Trunc(std::floor(bx0)) + 2 * grow;
        const int h = Trunc(std::ceil(by1)) - Trunc(std::floor(by0)) + 2 * grow;
        // A narrow box is widened evenly about its middle. With unscaled sizes, bounds from 100.4
        // to 180.2 give x = 85 and w = 111; 39 are missing, so x moves left by 19 to 66 and w
        // becomes 150.
        if (w < minWidth) {
            x -= (minWidth - w) / 2;
            w = minWidth;
        }
        const TRect box(x, y, w, h);
        ruler.curvePanel = box;
        DrawRectOutline(image, box.x, box.y, box.w, box.h, kRed, 196);
        DrawRectOutline(image, box.x + 1, box.y + 1, box.w - 2, box.h - 2, kSnapRulerOverlayWhite, 196);
        const int bar = ScaleByDpiCeil(24), icon = ScaleByDpiCeil(20);
        // The title bar sits on top of the box, outside curvePanel, so the two rectangles touch
        // but do not overlap.
        ruler.curveTitleBar = TRect(box.x, box.y - bar, box.w, bar);
        image.BlendRect(ruler.curveTitleBar, kRed, 196);
        const TRect& title = ruler.curveTitleBar;
        const TRect rotate(title.x + s2, title.y + s2, icon, icon);
        const TRect updown(rotate.Right() + s2, rotate.y, icon, icon);
        const TRect mirror(updown.Right() + s2, rotate.y, icon, icon);
        const TRect close(title.Right() - s2 - icon, rotate.y, icon, icon);
        // Stored as the ruler's hit tests number them: off, flip vertically, flip horizontally, rotate.
        ruler.panelButtons[0] = close;
        ruler.panelButtons[1] = updown;
        ruler.panelButtons[2] = mirror;
        ruler.panelButtons[3] = rotate;
        const struct {
            const TRect* rect;
            int icon;
        } buttons[4] = {{&rotate, kCurveIconRotate}, {&updown, kCurveIconUpDown}, {&mirror, kCurveIconMirror},
                        {&close, kCurveIconClose}};
        for (const auto& b : buttons) {
            const CImage32& src = GetCurveRulerIcon(b.icon);
            if (src.Width() <= 0)
                continue;
            // An icon of the right size is copied as it is and any other is stretched to fit. An
            // icon without width is skipped, though its button rectangle is already stored.
            if (src.Width() == icon && src.Height() == icon)
                image.CopyImage(b.rect->x, b.rect->y, src);
            else
                image.StretchCopy(b.rect->x, b.rect->y, icon, icon, src);
        }
        // The three scale handles: right middle, bottom middle, bottom right.
        const int o = ScaleByDpiCeil(16);
        // The handles lie outside the box, touching its right and bottom edges, so they do not
        // cover the curve.
        ruler.scaleButtons[0] = TRect(box.Right(), box.y + box.h / 2 - o / 2, o, o);
        ruler.scaleButtons[1] = TRect(box.x + box.w / 2 - o / 2, box.Bottom(), o, o);
        ruler.scaleButtons[2] = TRect(box.Right(), box.Bottom(), o, o);
        for (const TRect& r : ruler.scaleButtons) {
            const double cx = r.x + o / 2.0, cy = r.y + o / 2.0;
            Disc(image, cx, cy, o / 2.0, kRed);
            Disc(image, cx, cy, o / 2.0 - s2, kSnapRulerOverlayWhite);
        }
    }

    if (ruler.transforming || (ruler.fixedCentre && ruler.pivotShown)) {
        TPointD pivot;
        bool have = true;
        // A fixed centre wins over the computed one. Otherwise the pivot is the mean of
        // savedPoints, not of the points drawn above: (0, 0), (10, 0) and (20, 30) give (10, 10).
        // With neither there is no pivot, which also avoids dividing by zero.
        if (ruler.fixedCentre) {
            pivot = ruler.fixedCentrePoint;
        } else if (!ruler.savedPoints.empty()) {
            for (const TPointD& p : ruler.savedPoints)
                pivot.x += p.x, pivot.y += p.y;
            pivot.x /= double(ruler.savedPoints.size()), pivot.y /= double(ruler.savedPoints.size());
        } else {
            have = false;
        }
        if (have) {
            const TPointD w = ToWindow(pivot.x, pivot.y);
            RulerCross(image, w.x, w.y, ScaleByDpiCeil(30), 196);
        }
    }
}
