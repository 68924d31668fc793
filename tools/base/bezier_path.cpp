/*
 * Keeps a path as parallel arrays of cubic x and y records with a subpath flag for each segment,
 * and turns it into polygons for measuring and filling. Lines, smooth curves, rounded polygons and
 * parsed SVG commands all end in CurveTo, which appends one segment from the current point and
 * then moves that point to the segment's end. The transforms rewrite the stored control points but
 * not the current point or the subpath start, so they belong after building. Bounds and fills work
 * on the flattened polylines, whose size is held down by a point budget shared across one call.
 */
#include "tools/base/bezier_path.h"

#include <charconv>
#include <cmath>

#include "core/image/image.h"
#include "core/raster/poly_fill.h"

// ---- One coordinate record ----

double BezierValue(const TBezierCoord& c, double t)
{
    const double u = 1.0 - t;
    return u * u * u * c.p[0] + 3.0 * t * u * u * c.p[1] + 3.0 * t * t * u * c.p[2] + t * t * t * c.p[3];
}

// Exact comparison is enough: LineTo stores the same double twice, and adding or scaling by one
// value keeps equal coordinates equal.
bool IsStraightBezierCoord(const TBezierCoord& c) { return c.p[0] == c.p[1] && c.p[2] == c.p[3]; }

void OffsetBezierCoord(TBezierCoord& c, double v)
{
    for (double& p : c.p)
        p += v;
}

double BezierLengthEstimate(const TBezierCoord& x, const TBezierCoord& y, int n)
{
    if (n <= 0)
        return 0.0;
    // A chord is never longer than its arc, so apart from rounding the sum stays at or below the
    // true length and approaches it as n grows.
    const double step = 1.0 / n;
    double t = 0.0;
    double px = BezierValue(x, 0.0), py = BezierValue(y, 0.0);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        t += step;
        const double qx = BezierValue(x, t), qy = BezierValue(y, t);
        sum += std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py));
        px = qx;
        py = qy;
    }
    return sum;
}

// ---- Building ----

void CBezierPath::Reset()
{
    // With the flag set, the first segment starts a subpath even when no MoveTo came before it.
    m_start = true;
    m_subpathStart = TPointD();
    m_current = TPointD();
    m_x.clear();
    m_y.clear();
    m_subpath.clear();
}

void CBezierPath::Clear()
{
    Reset();
    // clear() would keep the capacity; swapping with an empty temporary hands the storage over,
    // and it is freed at the end of the statement.
    std::vector<TBezierCoord>().swap(m_x);
    std::vector<TBezierCoord>().swap(m_y);
    std::vector<int>().swap(m_subpath);
}

void CBezierPath::MoveTo(double x, double y)
{
    // No segment is stored here, so of several moves in a row only the last has an effect; the
    // next appended segment carries the flag.
    m_subpathStart = TPointD(x, y);
    m_current = m_subpathStart;
    m_start = true;
}

void CBezierPath::AddSegment()
{
    // The three arrays grow together, so one index means the same segment in each of them.
    m_x.emplace_back();
    m_y.emplace_back();
    m_subpath.push_back(m_start ? 1 : 0);
    m_start = false;
}

void CBezierPath::CurveTo(double x1, double y1, double x2, double y2, double x, double y)
{
    const TPointD c = m_current;
    AddSegment();
    m_x.back() = TBezierCoord{{c.x, x1, x2, x}};
    m_y.back() = TBezierCoord{{c.y, y1, y2, y}};
    m_current = TPointD(x, y);
}

// Control points lying on the two ends are what IsStraightBezierCoord looks for, so flattening
// adds just the end point.
void CBezierPath::LineTo(double x, double y) { CurveTo(m_current.x, m_current.y, x, y, x, y); }

void CBezierPath::CurveToV(double x2, double y2, double x, double y)
{
    CurveTo(m_current.x, m_current.y, x2, y2, x, y);
}

void CBezierPath::CurveToY(double x1, double y1, double x, double y) { CurveTo(x1, y1, x, y, x, y); }

TPointD CBezierPath::ReflectedControl() const
{
    if (m_x.empty())
        return m_current;
    // With the current point at (10, 0) and the last second control at (8, 3) this gives (12, -3).
    // After a line the second control is the current point, so the reflection is that point too.
    return TPointD(2.0 * m_current.x - m_x.back().p[2], 2.0 * m_current.y - m_y.back().p[2]);
}

void CBezierPath::SmoothCurveTo(double x2, double y2, double x, double y)
{
    const TPointD q = ReflectedControl();
    CurveTo(q.x, q.y, x2, y2, x, y);
}

void CBezierPath::SmoothQuadTo(double x, double y)
{
    // The stored second control is q, so in a run of these calls each one reflects the q of the
    // call before.
    const TPointD q = ReflectedControl();
    CurveTo(q.x, q.y, q.x, q.y, x, y);
}

void CBezierPath::CurveToRelative(double x1, double y1, double x2, double y2, double x, double y)
{
    const TPointD c = m_current;
    CurveTo(c.x + x1, c.y + y1, c.x + x2, c.y + y2, c.x + x, c.y + y);
}

void CBezierPath::SmoothCurveToRelative(double x2, double y2, double x, double y)
{
    const TPointD c = m_current;
    // The reflected control point is already absolute, so only the two given points are shifted.
    SmoothCurveTo(c.x + x2, c.y + y2, c.x + x, c.y + y);
}

namespace {

// The direction of d scaled to length t; zero for a zero direction.
TPointD ScaledDirection(double dx, double dy, double t)
{
    const double len = std::sqrt(dx * dx + dy * dy);
    // Coinciding points have no direction and would divide by zero; a zero handle puts the control
    // point on the vertex itself.
    if (len == 0.0 || t == 0.0)
        return TPointD();
    return TPointD(dx / len * t, dy / len * t);
}

}  // namespace

void CBezierPath::SetRoundedPolygon(const TPolygon& points, double ratio)
{
    const size_t n = points.size();
    // Leaving before Reset keeps the path that was there when the polygon is too small.
    if (n < 3)
        return;
    Reset();
    MoveTo(points[0].x, points[0].y);
    // For the square (0,0), (10,0), (10,10), (0,10) and ratio 1, the first edge has t = 5 and u =
    // 0.7, so its control points are about (2.47, -2.47) and (7.53, -2.47).
    const double u = 0.7 * ratio;
    for (size_t k = 0; k < n; ++k) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping at k = 0. The
        // modulo also makes the last edge end at points[0], which closes the curve.
        const TPointD& prev = points[(k + n - 1) % n];
        const TPointD& a = points[k];
        const TPointD& b = points[(k + 1) % n];
        const TPointD& next = points[(k + 2) % n];
        const double t = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)) / 2.0;
        const TPointD ta = ScaledDirection(b.x - prev.x, b.y - prev.y, t);
        const TPointD tb = ScaledDirection(next.x - a.x, next.y - a.y, t);
        CurveTo(a.x + u * ta.x, a.y + u * ta.y, b.x - u * tb.x, b.y - u * tb.y, b.x, b.y);
    }
}

// ---- SVG path data ----

namespace {

// The values index kCounts in SvgArgumentCount, so a new command needs an entry at the same
// position there.
enum ESvgCommand : int {
    kSvgNone = 0, kSvgMove = 1, kSvgLine, kSvgHorizontal, kSvgVertical, kSvgCubic, kSvgSmoothCubic,
    kSvgQuad, kSvgSmoothQuad, kSvgClose
};

int SvgCommandOf(char letter)
{
    // Setting bit 0x20 turns an upper case ASCII letter into its lower case form; the caller
    // passes letters only.
    switch (letter | 0x20) {
    case 'm': return kSvgMove;
    case 'l': return kSvgLine;
    case 'h': return kSvgHorizontal;
    case 'v': return kSvgVertical;
    case 'c': return kSvgCubic;
    case 's': return kSvgSmoothCubic;
    case 'q': return kSvgQuad;
    case 't': return kSvgSmoothQuad;
    case 'z': return kSvgClose;
    default: return kSvgNone;
    }
}

// Numbers a command takes per run; the close takes none and never runs on numbers.
int SvgArgumentCount(int command)
{
    static const int kCounts[] = {0, 2, 2, 1, 1, 6, 4, 4, 2, 0};
    return kCounts[command];
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Letters select the command, numbers gather in a queue, and the command runs as soon as the queue
// holds enough of them. It then stays in force, so "M0 0L10 0 10 10" gives one move and two lines.
bool CBezierPath::ParseSvgPath(std::string_view text)
{
    Reset();
    int command = kSvgNone;
    bool relative = false;
    bool anyToken = false;
    double queue[6];
    int queued = 0;

    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (IsAsciiLetter(c)) {
            anyToken = true;
            ++i;
            command = SvgCommandOf(c);
            if (command == kSvgNone)
                return false;
            relative = c >= 'a';
            // A close takes no numbers, so it has to act at its letter; it adds a straight segment
            // back to the start of the subpath.
            if (command == kSvgClose)
                LineTo(m_subpathStart.x, m_subpathStart.y);
            continue;
        }
        // Whatever is neither a letter nor the start of a number separates tokens. That includes
        // "+", which from_chars would not accept in front of a number.
        if (!IsDigit(c) && c != '-' && c != '.') {
            ++i;
            continue;
        }
        anyToken = true;
        // A minus counts only as the first character, so "10-5" splits into 10 and -5.
        const size_t begin = i++;
        while (i < n && (IsDigit(text[i]) || text[i] == '.'))
            ++i;
        double value = 0.0;
        const char* first = text.data() + begin;
        const char* last = text.data() + i;
        // from_chars ignores the locale, so the decimal separator is a point under every language
        // setting.
        const auto result = std::from_chars(first, last, value);
        if (result.ec != std::errc() || result.ptr != last)
            return false;  // "1.2.3", a lone "-" or ".", or out of range

        // Numbers no command took wait for the next one; it takes the oldest, six at most.
        if (queued < 6)
            queue[queued++] = value;
        const int need = SvgArgumentCount(command);
        if (need == 0 || queued < need)
            continue;
        const double* a = queue;
        // The origin for commands without a relative method of their own: "m5 5l2 3" moves to (5,
        // 5) and draws to (7, 8).
        const double cx = relative ? m_current.x : 0.0;
        const double cy = relative ? m_current.y : 0.0;
        switch (command) {
        case kSvgMove: MoveTo(cx + a[0], cy + a[1]); break;
        case kSvgLine: LineTo(cx + a[0], cy + a[1]); break;
        case kSvgHorizontal: LineTo(cx + a[0], m_current.y); break;
        case kSvgVertical: LineTo(m_current.x, cy + a[0]); break;
        case kSvgCubic:
            if (relative)
                CurveToRelative(a[0], a[1], a[2], a[3], a[4], a[5]);
            else
                CurveTo(a[0], a[1], a[2], a[3], a[4], a[5]);
            break;
        case kSvgSmoothCubic:
            if (relative)
                SmoothCurveToRelative(a[0], a[1], a[2], a[3]);
            else
                SmoothCurveTo(a[0], a[1], a[2], a[3]);
            break;
        case kSvgQuad:
            if (relative)
                CurveToRelative(a[0], a[1], a[0], a[1], a[2], a[3]);
            else
                CurveTo(a[0], a[1], a[0], a[1], a[2], a[3]);
            break;
        case kSvgSmoothQuad: SmoothQuadTo(cx + a[0], cy + a[1]); break;
        default: break;
        }
        queued = 0;
    }
    // True means that the text was read, not that there is something to draw: "M0 0" succeeds and
    // leaves the path empty.
    return anyToken;
}

// ---- Transforms ----

void CBezierPath::Translate(double dx, double dy)
{
    for (TBezierCoord& c : m_x)
        OffsetBezierCoord(c, dx);
    for (TBezierCoord& c : m_y)
        OffsetBezierCoord(c, dy);
}

void CBezierPath::Scale(double sx, double sy)
{
    for (TBezierCoord& c : m_x)
        for (double& p : c.p)
            p *= sx;
    for (TBezierCoord& c : m_y)
        for (double& p : c.p)
            p *= sy;
}

void CBezierPath::Rotate(double angle)
{
    if (m_x.empty())
        return;
    const double c = std::cos(angle), s = std::sin(angle);
    for (size_t i = 0; i < m_x.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            // Both old values are read first because each new coordinate depends on both; a
            // quarter turn takes (1, 0) to (0, 1).
            const double x = m_x[i].p[k], y = m_y[i].p[k];
            m_x[i].p[k] = x * c - y * s;
            m_y[i].p[k] = y * c + x * s;
        }
}

void CBezierPath::CentreOnOrigin()
{
    if (m_x.empty())
        return;
    // Control points weigh as much as ends, and a joint counts once for each segment touching it,
    // so this mean can differ from the centre of the bounds.
    double sx = 0.0, sy = 0.0;
    for (size_t i = 0; i < m_x.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            sx += m_x[i].p[k];
            sy += m_y[i].p[k];
        }
    const double count = 4.0 * double(m_x.size());
    Translate(-sx / count, -sy / count);
}

void CBezierPath::FitCentred(double cx, double cy, double w, double h)
{
    const TRectD b = GetBounds();
    if (b.IsEmpty() || b.w * b.h == 0.0)
        return;
    // The smaller factor keeps the proportions and fits both sides: bounds of 20 x 10 in a 40 x 40
    // box scale by 2 to 40 x 20.
    const double s = std::fmin(w / b.w, h / b.h);
    // Scale works about the origin, so the centre has to be there first and moves to its final
    // place afterwards.
    Translate(-(b.x + b.w / 2.0), -(b.y + b.h / 2.0));
    Scale(s, s);
    Translate(cx, cy);
}

// ---- Queries and flattening ----

const TBezierCoord* CBezierPath::SegmentX(int i) const
{
    return i >= 0 && i < SegmentCount() ? &m_x[size_t(i)] : nullptr;
}

const TBezierCoord* CBezierPath::SegmentY(int i) const
{
    return i >= 0 && i < SegmentCount() ? &m_y[size_t(i)] : nullptr;
}

bool CBezierPath::HasSeveralSubpaths() const
{
    int starts = 0;
    for (int f : m_subpath)
        if (f == 1 && ++starts >= 2)
            return true;
    return false;
}

void CBezierPath::FlattenSegment(int i, TPolygon& polyline) const
{
    size_t budget = kBezierMaxPathPoints;
    FlattenLimited(i, polyline, budget);
}

// The budget is passed by reference so that all segments of one call draw on the same total; once
// it is used up, later segments add nothing.
void CBezierPath::FlattenLimited(int i, TPolygon& polyline, size_t& budget) const
{
    const TBezierCoord* x = SegmentX(i);
    const TBezierCoord* y = SegmentY(i);
    if (!x || !y || budget == 0)
        return;
    // A segment that continues a polyline leaves out its start, which keeps the joint after a
    // straight segment from appearing twice.
    if (polyline.empty()) {
        polyline.emplace_back(x->p[0], y->p[0]);
        --budget;
    }
    if (IsStraightBezierCoord(*x) && IsStraightBezierCoord(*y)) {
        if (budget > 0) {
            polyline.emplace_back(x->p[3], y->p[3]);
            --budget;
        }
        return;
    }
    // About one point per pixel, never fewer than 10, at most the cap; a length that is not a number
    // takes 10.
    const double length = std::trunc(BezierLengthEstimate(*x, *y, 5));
    int steps = 10;
    // The comparison is made in doubles because converting a value too large for int is undefined.
    // An estimate of 37.8 is truncated to 37 steps of 1/37.
    if (length > 10.0)
        steps = length < double(kBezierMaxFlattenSteps) ? int(length) : kBezierMaxFlattenSteps;
    const double s = 1.0 / steps;
    int emitted = 0;
    // t gathers rounding errors from the repeated addition, so emitted is what limits the point
    // count to steps.
    for (double t = s; t < 1.0 && emitted < steps && budget > 0; t += s, ++emitted, --budget)
        polyline.emplace_back(BezierValue(*x, t), BezierValue(*y, t));
}

void CBezierPath::ToPolygon(TPolygon& points) const
{
    size_t budget = kBezierMaxPathPoints;
    for (int i = 0; i < SegmentCount(); ++i)
        FlattenLimited(i, points, budget);
}

void CBezierPath::ToPolylines(TPolygonList& polylines) const
{
    polylines.clear();
    size_t budget = kBezierMaxPathPoints;
    for (int i = 0; i < SegmentCount(); ++i) {
        // The test for i == 0 guarantees that polylines.back() exists.
        if (i == 0 || m_subpath[size_t(i)] == 1)
            polylines.emplace_back();
        FlattenLimited(i, polylines.back(), budget);
    }
}

TRectD CBezierPath::GetBounds() const
{
    // Measured on the flattened points, so control points lying off the curve do not widen the
    // bounds.
    TRectD bounds;
    TPolygonList polylines;
    ToPolylines(polylines);
    for (const TPolygon& line : polylines)
        for (const TPointD& p : line)
            bounds.UnionPoint(p.x, p.y);
    return bounds;
}

// ---- Fill ----

namespace {

template <class TImage, class TValue>
bool FillPath(TImage& target, const CBezierPath& path, int rule, TValue value, int opacity, bool antialias)
{
    if (path.IsEmpty())
        return false;
    TPolygonList polylines;
    path.ToPolylines(polylines);
    CPolyFill fill;
    fill.Init(antialias);
    if (rule == 1)
        fill.SetNonZeroWinding();
    // The discarded branch is not instantiated, so each image type has to fit only its own fill
    // call; a four-byte value selects the 32-bit one.
    if constexpr (sizeof(TValue) == 4)
        return fill.FillPolygonsImage32(target, polylines, value, opacity);
    else
        return fill.FillPolygonsImage8(target, polylines, value, opacity);
}

}  // namespace

bool FillBezierPath32(koru::CImage32& target, const CBezierPath& path, int rule, uint32_t colour, int opacity,
                      bool antialias)
{
    return FillPath(target, path, rule, colour, opacity, antialias);
}

bool FillBezierPath8(koru::CImage8& target, const CBezierPath& path, int rule, uint8_t value, int opacity,
                     bool antialias)
{
    return FillPath(target, path, rule, value, opacity, antialias);
}
