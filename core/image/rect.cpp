/*
 * Does the rectangle and line arithmetic that drawing code needs before it touches pixels:
 * joining, intersecting and aligning boxes, and clipping copies, stretches and lines to an area.
 * The clip functions rewrite the caller's values in place and return false when nothing is left;
 * some have changed those values by then, so they should not be used after a false. The integer
 * clips calculate in 64 bits and narrow at the end, while the stretch and line clips work in
 * doubles. Empty rectangles are neutral in unions, so a bounding box can start empty and grow
 * through Unite.
 */
#include "core/image/rect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// floor(v / n) * n, the left edge snapped down to a multiple of n.
int AlignDown(int v, int n)
{
    if (v > 0)
        return (v / n) * n;
    // Integer division truncates toward zero, so a negative value between two multiples needs one
    // step more: -5 with n = 4 gives (-1 - 1) * 4 = -8, while -8 itself stays.
    if (v % n == 0)
        return v;
    return (v / n - 1) * n;
}

int AlignUpSize(int size, int n)
{
    // 13 with n = 8 becomes 16, and 16 stays. A negative size has no positive remainder and is
    // returned unchanged.
    const int rest = size % n;
    return rest > 0 ? size + (n - rest) : size;
}

// One axis of SetIntersection: [l1, r1) is the span with the smaller left edge.
void IntersectAxis(int la, int ra, int lb, int rb, int& pos, int& len)
{
    // After the exchange l2 is the larger left edge, so the overlap can only begin there, and it
    // ends at the smaller right edge. [0, 10) and [4, 20) give position 4 and length 6.
    int r1 = ra, l2 = lb, r2 = rb;
    if (lb < la) {
        r1 = rb; l2 = la; r2 = ra;
    }
    pos = 0;
    len = 0;
    // Spans that merely touch get length 0 here, and separate spans keep the zeros set above;
    // SetIntersection treats both as empty.
    if (l2 <= r1) {
        if (r2 >= r1) {
            pos = l2;
            len = r1 - l2;
        }
        if (r2 <= r1) {
            pos = l2;
            len = r2 - l2;
        }
    }
}

struct TLine {
    double x0, y0, x1, y1;
    bool IsHorizontal() const { return y0 == y1; }
    bool IsVertical() const { return x0 == x1; }
    // Divides by zero for a vertical line, so IntersectLines deals with those before it asks for a
    // slope.
    double Slope() const { return (y1 - y0) / (x1 - x0); }
};

// Intersection of two infinite lines; false when they are parallel.
bool IntersectLines(const TLine& a, const TLine& b, double& fx, double& fy)
{
    const bool ah = a.IsHorizontal(), bh = b.IsHorizontal();
    if (ah && bh)
        return false;
    if (ah || bh) {
        const TLine& hl = ah ? a : b;
        const TLine& other = ah ? b : a;
        fy = hl.y0;
        fx = other.IsVertical() ? other.x0 : other.x0 + (fy - other.y0) / other.Slope();
        return true;
    }
    const bool av = a.IsVertical(), bv = b.IsVertical();
    if (av && bv)
        return false;
    if (av || bv) {
        const TLine& vl = av ? a : b;
        const TLine& other = av ? b : a;
        fx = vl.x0;
        fy = other.y0 + (fx - other.x0) * other.Slope();
        return true;
    }
    const double sa = a.Slope(), sb = b.Slope();
    if (sa == sb)
        return false;
    // Equates the two lines in the form y = intercept + x * slope. A line through (0, 0) with
    // slope 1 and one through (0, 4) with slope -1 meet at x = (4 - 0) / (1 + 1) = 2, and y is
    // then 2.
    fx = ((b.y0 - b.x0 * sb) - (a.y0 - a.x0 * sa)) / (sa - sb);
    fy = a.y0 - a.x0 * sa + fx * sa;
    return true;
}

}  // namespace

void TRect::Unite(const TRect& other)
{
    if (other.IsEmpty())
        return;
    if (IsEmpty()) {
        *this = other;
        return;
    }
    // The outer edges are taken into locals first, because Set overwrites the members they are
    // derived from. A gap between the two rectangles becomes part of the result.
    const int l = std::min(x, other.x), t = std::min(y, other.y);
    const int r = std::max(Right(), other.Right()), b = std::max(Bottom(), other.Bottom());
    Set(l, t, r - l, b - t);
}

void TRect::Inflate(int dx, int dy)
{
    // An empty rectangle stays empty instead of growing into an area that nobody asked for.
    if (IsEmpty())
        return;
    x -= dx;
    y -= dy;
    w += 2 * dx;
    h += 2 * dy;
}

void TRect::AlignOutward(int nx, int ny)
{
    if (IsEmpty() || nx <= 0 || ny <= 0)
        return;
    // The size is measured from the new left edge to the old right edge and then rounded up. x =
    // 5, w = 6 with nx = 4 gives l = 4 and w = 7, rounded to 8, so 4 to 12 covers 5 to 11. x and y
    // are assigned last because Right() and Bottom() still need the old values.
    const int l = AlignDown(x, nx), t = AlignDown(y, ny);
    w = AlignUpSize(Right() - l, nx);
    h = AlignUpSize(Bottom() - t, ny);
    x = l;
    y = t;
}

void TRect::ToCells(int n)
{
    if (n <= 0)
        return;
    // Aligning first makes the division exact. x = -3, w = 5 with n = 4 is widened to x = -4, w =
    // 8 and becomes cells -1 and 0; dividing -3 directly would give 0 and lose cell -1.
    AlignOutward(n);
    Divide(n);
}

void TRect::Divide(int n)
{
    if (n == 0)
        return;
    x /= n;
    y /= n;
    w /= n;
    h /= n;
}

void TRect::SetIntersection(const TRect& a, const TRect& b)
{
    int nx, nw, ny, nh;
    IntersectAxis(a.x, a.Right(), b.x, b.Right(), nx, nw);
    IntersectAxis(a.y, a.Bottom(), b.y, b.Bottom(), ny, nh);
    if (nw == 0 || nh == 0)
        SetEmpty();
    else
        Set(nx, ny, nw, nh);
}

TRect TRect::Intersected(const TRect& a, const TRect& b)
{
    TRect r;
    r.SetIntersection(a, b);
    return r;
}

void TRect::GetRotatedBoundsSize(double angle, double& width, double& height) const
{
    const double hw = w / 2.0, hh = h / 2.0;
    // The corners are taken relative to the centre. The turned box stays symmetric about it, so
    // each extent is twice the largest distance of a corner along that axis. A 4 x 2 box turned by
    // a quarter circle measures 2 x 4. The angle is in radians.
    const double corners[4][2] = {{hw, hh}, {hw, -hh}, {-hw, -hh}, {-hw, hh}};
    const double c = std::cos(angle), s = std::sin(angle);
    width = 0.0;
    height = 0.0;
    for (const auto& p : corners) {
        const double rx = p[0] * c - p[1] * s;
        const double ry = p[0] * s + p[1] * c;
        width = std::max(width, 2.0 * std::fabs(rx));
        height = std::max(height, 2.0 * std::fabs(ry));
    }
}

void TRectD::UnionPoint(double px, double py)
{
    if (IsEmpty()) {
        x = px; y = py; w = 0.0; h = 0.0;
        return;
    }
    // The size is corrected before the edge moves, so the opposite edge stays put: x = 5, w = 10
    // with px = 2 gives w = 13 and x = 2, still ending at 15.
    if (px < x) {
        w += x - px;
        x = px;
    } else if (px > x + w) {
        w = px - x;
    }
    if (py < y) {
        h += y - py;
        y = py;
    } else if (py > y + h) {
        h = py - y;
    }
}

// The sums are formed in 64 bits, so far-off positions and huge sizes clip instead of wrapping.
bool ClipBltArea(const TSize& src, const TSize& dst, TBlitRect& r)
{
    const int64_t sw = src.width, sh = src.height, dw = dst.width, dh = dst.height;
    int64_t sx = r.srcX, sy = r.srcY, w = r.w, h = r.h, dx = r.dstX, dy = r.dstY;
    // A source area that ends exactly at 0 still passes this test; the clipping below reduces it
    // to width or height 0, and the final size check rejects it.
    if (!(dx + w > 0 && dy + h > 0 && dx < dw && dy < dh && sx < sw && sy < sh && sx + w >= 0 && sy + h >= 0))
        return false;
    if (sx + w >= sw)
        w = sw - sx;
    if (sy + h >= sh)
        h = sh - sy;
    // What is cut off on one side has to move the other side equally, or the picture would shift.
    // srcX = -3, w = 10 and dstX = 1 become srcX = 0, w = 7 and dstX = 4.
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    // Here sx grows by exactly what w loses, so sx + w is unchanged and the source limits applied
    // above still hold.
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    if (dx + w > dw)
        w = dw - dx;
    if (dy + h > dh)
        h = dh - dy;
    const bool ok = w >= 1 && h >= 1;
    // Every field is back within the images' range when anything is left.
    if (ok)
        r.Set(int(sx), int(sy), int(w), int(h), int(dx), int(dy));
    else
        r.Set(int(std::clamp<int64_t>(sx, INT32_MIN, INT32_MAX)), int(std::clamp<int64_t>(sy, INT32_MIN, INT32_MAX)),
              int(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX)), int(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX)),
              int(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX)), int(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX)));
    return ok;
}

// On false r is left untouched. For a width of 100, x = -10 and w = 50 become x = 0 and w = 40,
// while x = 90 and w = 50 keep only w = 10.
bool ClipRectToSize(const TSize& size, TRect& r)
{
    int64_t x = r.x, y = r.y, w = r.w, h = r.h;
    if (!(w > 0 && h > 0 && x < size.width && y < size.height && x + w > 0 && y + h > 0))
        return false;
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > size.width)
        w = size.width - x;
    if (y + h > size.height)
        h = size.height - y;
    r.Set(int(x), int(y), int(w), int(h));
    return true;
}

bool ClipStretchArea(const TSize& src, const TSize& dst, TStretchRect& r)
{
    const double sw = src.width, sh = src.height, dw = dst.width, dh = dst.height;
    if (r.dstW <= 0 || r.dstH <= 0)
        return false;
    // Source pixels per destination pixel. The steps are fixed before any trimming, so clipping
    // shortens the picture without changing its scale.
    const double stepX = r.srcW / r.dstW;
    const double stepY = r.srcH / r.dstH;
    // A part missing from the source is converted into destination pixels by the step: srcX = -4
    // at step 2 moves dstX right by 2 and takes 2 off dstW.
    if (r.srcX < 0) {
        r.dstW -= -r.srcX / stepX;
        r.dstX += -r.srcX / stepX;
        r.srcX = 0;
    }
    if (r.srcY < 0) {
        r.dstH -= -r.srcY / stepY;
        r.dstY += -r.srcY / stepY;
        r.srcY = 0;
    }
    // The reverse conversion: dstX = -3 at step 2 skips 6 source pixels and takes 3 off dstW.
    if (r.dstX < 0) {
        r.srcX -= r.dstX * stepX;
        r.srcW += r.dstX * stepX;
        r.dstW += r.dstX;
        r.dstX = 0;
    }
    if (r.dstY < 0) {
        r.srcY -= r.dstY * stepY;
        r.srcH += r.dstY * stepY;
        r.dstH += r.dstY;
        r.dstY = 0;
    }
    if (r.dstX + r.dstW > dw)
        r.dstW = dw - r.dstX;
    if (r.dstY + r.dstH > dh)
        r.dstH = dh - r.dstY;
    // The overshoot in the source is turned back into destination pixels. With step 0.5, srcX =
    // 60, dstW = 100 and a source width of 100, the end at 110 is 10 too far, so dstW loses 20.
    if (r.dstW * stepX + r.srcX > sw)
        r.dstW -= (r.dstW * stepX + r.srcX - sw) / stepX;
    if (r.dstH * stepY + r.srcY > sh)
        r.dstH -= (r.dstH * stepY + r.srcY - sh) / stepY;
    // A partly covered last pixel counts as a whole one.
    r.dstW = std::ceil(r.dstW);
    r.dstH = std::ceil(r.dstH);
    if (r.dstW + r.dstX <= 0 || r.dstH + r.dstY <= 0 || dw <= r.dstX || dh <= r.dstY || r.dstW <= 0 ||
        r.dstH <= 0 || r.srcW <= 0 || r.srcH <= 0)
        return false;
    r.stepX = stepX;
    r.stepY = stepY;
    // Moves the source start back to match the truncated destination position: dstX = 2.5 at step
    // 2 takes 1 off srcX. This can fall below 0, so the start is limited again afterwards.
    r.srcY -= (r.dstY - std::trunc(r.dstY)) * stepY;
    r.srcX -= (r.dstX - std::trunc(r.dstX)) * stepX;
    if (r.srcY < 0)
        r.srcY = 0;
    if (r.srcX < 0)
        r.srcX = 0;
    return true;
}

// Clips along the longer axis only and carries the other coordinate along the slope, so that one
// may still lie outside. Only lines with both ends beyond the same side are rejected; a line
// passing a corner can still return true. swapped tells the caller that the ends were exchanged to
// run in ascending order.
bool ClipLineToRect(double& x0, double& y0, double& x1, double& y1, const TRect& rect, bool& swapped,
                    bool& xMajor)
{
    const double left = rect.x, top = rect.y, right = rect.x + rect.w, bottom = rect.y + rect.h;
    swapped = false;
    xMajor = true;
    if ((x0 < left && x1 < left) || (y0 < top && y1 < top) || (x0 > right && x1 > right) ||
        (y0 > bottom && y1 > bottom))
        return false;
    if (std::fabs(x0 - x1) > std::fabs(y0 - y1)) {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            swapped = true;
        }
        const double slope = x1 == x0 ? 0.0 : (y1 - y0) / (x1 - x0);
        // For a left edge at 0, a line from (-10, 0) to (10, 10) has slope 0.5, so its start moves
        // to (0, 5).
        if (x0 < left) {
            y0 += (left - x0) * slope;
            x0 = left;
        }
        if (x1 > right) {
            y1 -= (x1 - right) * slope;
            x1 = right;
        }
    } else {
        xMajor = false;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            swapped = true;
        }
        // A line of zero length also ends up in this branch; the test gives it slope 0 instead of
        // 0 / 0.
        const double slope = y1 == y0 ? 0.0 : (x1 - x0) / (y1 - y0);
        if (y0 < top) {
            x0 += (top - y0) * slope;
            y0 = top;
        }
        if (y1 > bottom) {
            x1 -= (y1 - bottom) * slope;
            y1 = bottom;
        }
    }
    return true;
}

bool ClipSegmentToRect(double& x0, double& y0, double& x1, double& y1, const TRect& rect)
{
    const double left = rect.x, top = rect.y, right = rect.x + rect.w, bottom = rect.y + rect.h;
    if ((x0 < left && x1 < left) || (y0 < top && y1 < top) || (x0 > right && x1 > right) ||
        (y0 > bottom && y1 > bottom))
        return false;
    if (rect.Contains(int(x0), int(y0)) && rect.Contains(int(x1), int(y1)))
        return true;

    enum { kTop, kBottom, kLeft, kRight };
    const TLine edges[4] = {
        {left, top, right, top}, {left, bottom, right, bottom}, {left, top, left, bottom}, {right, top, right, bottom}};
    // Each edge is treated as an endless line, and an end beyond it is moved to the crossing. The
    // segment is rebuilt from the current ends in every round, so later edges work on what earlier
    // ones left. A segment parallel to an edge can be skipped: with both ends beyond that edge it
    // was rejected above.
    for (int e = 0; e < 4; ++e) {
        double fx, fy;
        if (!IntersectLines(TLine{x0, y0, x1, y1}, edges[e], fx, fy))
            continue;
        double* px[2] = {&x0, &x1};
        double* py[2] = {&y0, &y1};
        for (int i = 0; i < 2; ++i) {
            bool move = false;
            switch (e) {
            case kTop: move = *py[i] < fy; break;
            case kBottom: move = *py[i] > fy; break;
            case kLeft: move = *px[i] < fx; break;
            case kRight: move = *px[i] > fx; break;
            }
            if (move) {
                *px[i] = fx;
                *py[i] = fy;
            }
        }
    }
    // Both ends on the same border mean that the segment missed the inside. For a 10 x 10
    // rectangle at the origin, (-5, 4) to (4, -5) passes outside the corner: both ends are moved
    // to (0, -1), and the result is false.
    const int ix0 = int(x0), ix1 = int(x1), iy0 = int(y0), iy1 = int(y1);
    if ((ix0 == rect.x && ix1 == rect.x) || (ix0 == int(right) && ix1 == int(right)) ||
        (iy0 == rect.y && iy1 == rect.y) || (iy0 == int(bottom) && iy1 == int(bottom)))
        return false;
    return true;
}

void FitSizeKeepAspect(int boxW, int boxH, int srcW, int srcH, TRect& out)
{
    const double aspect = srcH == 0 ? 1.0 : double(srcW) / double(srcH);
    const double boxAspect = boxH == 0 ? 1.0 : double(boxW) / double(boxH);
    const bool portraitBox = boxH > boxW;
    // The width is the limit when the source is relatively wider than the box. A 400 x 100 source
    // in a 200 x 100 box gives 200 x 50, a 100 x 100 source gives 100 x 100. Fractions are
    // dropped, and the result starts at (0, 0), so placing it is left to the caller.
    const bool fitWidth = portraitBox ? (srcW >= srcH || aspect >= boxAspect) : (srcW >= srcH && aspect >= boxAspect);
    out.x = 0;
    out.y = 0;
    if (fitWidth) {
        out.w = boxW;
        out.h = int(boxW / aspect);
    } else {
        out.h = boxH;
        out.w = int(boxH * aspect);
    }
}

TRect GetFitRect(int boxW, int boxH, int srcW, int srcH)
{
    TRect r;
    FitSizeKeepAspect(boxW, boxH, srcW, srcH, r);
    return r;
}

namespace {

// One side of NormalizeRectSize in 64 bits; the part beyond INT_MIN, or left of the INT_MAX pixels
// ending at start, is dropped.
void NormalizeRectSide(int& start, int& size)
{
    if (size >= 0)
        return;
    // 64 bits are needed because -INT_MIN does not fit an int. Start 10 with size -4 becomes start
    // 6 with size 4.
    int64_t s = int64_t(start) + size, n = -int64_t(size);
    if (s < INT_MIN) {
        n -= int64_t(INT_MIN) - s;
        s = INT_MIN;
    }
    if (n > INT_MAX) {
        s += n - INT_MAX;
        n = INT_MAX;
    }
    start = int(s);
    size = int(n);
}

}  // namespace

void NormalizeRectSize(int& x, int& y, int& w, int& h)
{
    NormalizeRectSide(x, w);
    NormalizeRectSide(y, h);
}

double GetPointAngle(const TPointD& a, const TPointD& b)
{
    // The direction runs from b to a, in radians from -pi to pi. Equal points have no direction
    // and give 0.
    const double dx = a.x - b.x, dy = a.y - b.y;
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    return std::atan2(dy, dx);
}

void MapUnitSquareToQuad(TPointD& p, const std::vector<TPointD>& quad)
{
    if (quad.size() != 4)
        return;
    const double u = p.x, v = p.y;
    const TPointD& p0 = quad[0];
    const TPointD& p1 = quad[1];
    const TPointD& p2 = quad[2];
    const TPointD& p3 = quad[3];
    // Moves along the edge p0 to p1 and the edge p3 to p2 by u, then between those two positions
    // by v. The corners must therefore be in circular order: (0, 0) gives p0, (1, 0) p1, (1, 1) p2
    // and (0, 1) p3.
    const double topX = p0.x + u * (p1.x - p0.x), topY = p0.y + u * (p1.y - p0.y);
    const double botX = p3.x + u * (p2.x - p3.x), botY = p3.y + u * (p2.y - p3.y);
    p.x = topX + v * (botX - topX);
    p.y = topY + v * (botY - topY);
}

namespace {

// The box of the points at (dx + int(px), dy + int(py)); false when no point counts.
bool PointsBox(const std::vector<TPointD>& points, int dx, int dy, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1)
{
    bool any = false;
    for (const TPointD& p : points) {
        // The condition is written negated so that a not-a-number, which fails every comparison,
        // is skipped along with huge values.
        if (!(std::fabs(p.x) < 1073741824.0 && std::fabs(p.y) < 1073741824.0))
            continue;
        const int64_t x = int64_t(dx) + int64_t(p.x), y = int64_t(dy) + int64_t(p.y);
        if (!any) {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
        } else {
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    }
    return any;
}

}  // namespace

void TRect::UnionPoints(const std::vector<TPointD>& points, int dx, int dy)
{
    int64_t x0, y0, x1, y1;
    // Without a usable point the rectangle stays as it was.
    if (!PointsBox(points, dx, dy, x0, y0, x1, y1))
        return;
    const int64_t lim = int64_t(1) << 30;
    // The box gets a margin of 2 pixels on each side, and its last column and row are inclusive,
    // hence the + 1 below. A single point at (5, 5) gives a 5 x 5 rectangle starting at (3, 3).
    x0 = std::max(x0 - 2, -lim);
    y0 = std::max(y0 - 2, -lim);
    x1 = std::min(x1 + 2, lim);
    y1 = std::min(y1 + 2, lim);
    Unite(TRect(int(x0), int(y0), int(x1 - x0 + 1), int(y1 - y0 + 1)));
}

void TRect::UnionPolylines(const std::vector<std::vector<TPointD>>& polylines, int dx, int dy)
{
    for (const std::vector<TPointD>& line : polylines)
        UnionPoints(line, dx, dy);
}
