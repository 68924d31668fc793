// The 86 bs_ functions of brush scripts. Each reads its arguments counted back from the last one (missing
// ones read as 0), does its work in a scope of its own and only then pushes its results: Lua errors
// unwind with longjmp, so no object with a destructor may be alive across a push. None raises.

#include <lua.hpp>
#include "core/util/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "brush/brush_engine.h"
#include "brush/script_draw.h"
#include "brush/script_globals.h"
#include "brush/script_host.h"
#include "core/blend/blend_mode.h"
#include "core/util/progress.h"
#include "core/util/random.h"
#include "document/document.h"

namespace {


// Finds the engine behind a Lua state. It may be null, and each function then pushes its default
// or does nothing.
CBrush* EngineOf(lua_State* L)
{
    TScriptEngineState* e = ScriptEngineOf(L);
    return e ? static_cast<CBrush*>(e->owner) : nullptr;
}

// Argument k (from 1) of a function reading n: stack index top - n + k; below 1 it reads 0.
struct TArgs {
    // With n 2, a call with 10, 20, 30 has base 1 and reads 20 and 30; a call with just 5 has base
    // -1 and reads 0 and 5. The base is taken from the stack top, so this must be built before
    // anything is pushed.
    lua_State* L;
    int base;
    TArgs(lua_State* state, int n) : L(state), base(lua_gettop(state) - n) {}
    double Num(int k) const
    {
        const int i = base + k;
        // Index 0 and below are not argument slots here, so they are caught before Lua sees them.
        // Lua itself reads a value that is not a number as 0.
        return i >= 1 ? lua_tonumber(L, i) : 0.0;
    }
    int Int(int k) const { return ScriptToInt(Num(k)); }
    // Keeps the low eight bits instead of clamping: 256 reads as 0 and -1 as 255.
    int Byte(int k) const { return Int(k) & 255; }
    uint32_t Argb(int k) const
    {
        // Scripts pass red, green, blue, alpha in k to k + 3; the result has alpha in the top
        // byte.
        return uint32_t(Byte(k + 3)) << 24 | uint32_t(Byte(k)) << 16 | uint32_t(Byte(k + 1)) << 8 | uint32_t(Byte(k + 2));
    }
    // Argument k + 3 is read along with the others but masked out, so only the three colour values
    // count.
    uint32_t Opaque(int k) const { return 0xFF000000u | (Argb(k) & 0xFFFFFFu); }
};

bool Finite(double v) { return std::isfinite(v); }

// Pushes in array order and returns the count, which a Lua C function returns as its number of
// results.
int PushNumbers(lua_State* L, const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        lua_pushnumber(L, v[i]);
    return n;
}

int PushInts(lua_State* L, const int* v, int n)
{
    for (int i = 0; i < n; ++i)
        lua_pushinteger(L, v[i]);
    return n;
}

// t = a x b + 1, ((t >> 8) + t) >> 8
inline int Round8(uint32_t t)
{
    // A whole-number division by 255 without a divide. For 128 x 255 the steps are 32641, 127,
    // then 32768 >> 8, which is 128; 255 x 255 gives exactly 255. It rounds down: 254 gives 0.
    t += 1;
    return int(((t >> 8) + t) >> 8);
}

// ---- Parameters and switches ----

template <int kIndex>
int Param(lua_State* L)
{
    // The index is a template argument because a plain Lua function pointer carries no data; each
    // parameter thus gets a function of its own, counted from 0 where the script names count from
    // 1.
    CBrush* e = EngineOf(L);
    lua_pushinteger(L, e ? e->script.params[kIndex] : 0);
    return 1;
}

int SetMode(lua_State* L)
{
    // The argument is read first, and without an engine the call has no effect.
    const int mode = TArgs(L, 1).Int(1);
    if (CBrush* e = EngineOf(L))
        SetScriptMergeMode(e->ScriptEngineState(), mode);
    return 0;
}

int SetGuide(lua_State* L)
{
    const int guide = TArgs(L, 1).Int(1);
    if (CBrush* e = EngineOf(L))
        SetScriptGuide(e->ScriptEngineState(), guide);
    return 0;
}

int SetInterval(lua_State* L)
{
    const double v = TArgs(L, 1).Num(1);
    if (CBrush* e = EngineOf(L))
        SetScriptInterval(e->ScriptEngineState(), v);
    return 0;
}

int Preview(lua_State* L)
{
    CBrush* e = EngineOf(L);
    lua_pushboolean(L, e && ScriptPreviewFlag(e->ScriptEngineState()));
    return 1;
}

int Lang(lua_State* L)
{
    // A plain array outlives the block below, while the string is destroyed at its closing brace,
    // before the push that may jump out. A code longer than 31 characters is cut, and an empty one
    // leaves "en".
    char code[32] = "en";
    {
        const std::string language = GetLanguageCode();
        if (!language.empty())
            std::snprintf(code, sizeof code, "%s", language.c_str());
    }
    lua_pushstring(L, code);
    return 1;
}

// ---- Canvas and stroke state ----

template <class Fn>
int PushEngineNumber(lua_State* L, Fn fn, double fallback)
{
    // Shared by the getters below: each gives only the field to read and the number a script sees
    // when no engine is attached.
    CBrush* e = EngineOf(L);
    lua_pushnumber(L, e ? fn(*e) : fallback);
    return 1;
}

int CanvasWidth(lua_State* L) { return PushEngineNumber(L, [](CBrush& e) { return double(e.canvasWidth); }, 100); }
int CanvasHeight(lua_State* L) { return PushEngineNumber(L, [](CBrush& e) { return double(e.canvasHeight); }, 100); }
int CanvasDpi(lua_State* L) { return PushEngineNumber(L, [](CBrush& e) { return double(e.canvasDpi); }, 600); }
int CanvasAngle(lua_State* L) { return PushEngineNumber(L, [](CBrush& e) { return e.viewAngle; }, 0); }
int CanvasZoom(lua_State* L) { return PushEngineNumber(L, [](CBrush& e) { return e.viewZoom; }, 1); }
int Width(lua_State* L) { return PushEngineNumber(L, [](CBrush& e) { return e.script.width1; }, 1); }
int WidthMax(lua_State* L) { return PushEngineNumber(L, [](CBrush& e) { return e.script.width2; }, 1); }
int WidthMin(lua_State* L) { return PushEngineNumber(L, [](CBrush& e) { return e.script.width3; }, 0.5); }
int Opacity(lua_State* L) { return PushEngineNumber(L, [](CBrush& e) { return e.script.opacity; }, 1); }

int ScriptApiDistance(lua_State* L)
{
    const TArgs a(L, 2);
    const double dx = a.Num(1), dy = a.Num(2);
    const double s = dx * dx + dy * dy;
    // The test also turns a NaN sum into 0.
    lua_pushnumber(L, s > 0.0 ? std::sqrt(s) : 0.0);
    return 1;
}

// Takes x before y, the reverse of atan2. The x 0 column is handled by hand, so (0, 0) gives 0 and
// (0, 5) gives half pi.
int Atan(lua_State* L)
{
    const TArgs a(L, 2);
    const double x = a.Num(1), y = a.Num(2);
    double r;
    if (x == 0.0)
        r = y == 0.0 ? 0.0 : (y > 0.0 ? kPi / 2 : -kPi / 2);
    else
        r = std::atan2(y, x);
    lua_pushnumber(L, r);
    return 1;
}

int Rotate(lua_State* L)
{
    const TArgs a(L, 3);
    const double x = a.Num(1), y = a.Num(2), t = a.Num(3);
    const double c = std::cos(t), s = std::sin(t);
    // Turns the point about the origin: (1, 0) by half pi gives (0, 1). Both results are worked
    // out before either is pushed.
    const double v[2] = {x * c - y * s, x * s + y * c};
    return PushNumbers(L, v, 2);
}

int Srand(lua_State* L)
{
    // A negative seed is valid and wraps to a large unsigned one: -1 becomes 4294967295.
    SeedRandom(uint32_t(TArgs(L, 1).Int(1)));
    return 0;
}

int Rand(lua_State* L)
{
    lua_pushinteger(L, RandomInt());
    return 1;
}

// A nearly normal random number built by adding uniform ones. Each of the 48 terms has variance
// 1/12, so the sum has variance 4 and deviation 2; the factor 0.5 brings it to sd. The result
// cannot stray more than 12 sd from the mean. Each call takes 48 numbers from the generator
// bs_rand uses, which shifts what bs_rand returns next.
int Grand(lua_State* L)
{
    const TArgs a(L, 2);
    const double mean = a.Num(1), sd = a.Num(2);
    double s = 0.0;
    for (int i = 0; i < 48; ++i)
        s += RandomInt() / double(kRandomMax) - 0.5;
    lua_pushnumber(L, s * sd * 0.5 + mean);
    return 1;
}

int Ms(lua_State* L)
{
    lua_pushnumber(L, double(GetElapsedMs()));
    return 1;
}

int Count(lua_State* L)
{
    lua_pushinteger(L, ScriptStrokeCount());
    return 1;
}

// Returns the reference point in layer coordinates. The pair (-1, -1) marks a point that is not
// set and is passed on without the offset, so a script can still recognise it. Reference (100, 50)
// with offset (30, -10) gives (70, 60).
int Base(lua_State* L)
{
    double v[2] = {-1.0, -1.0};
    if (CBrush* e = EngineOf(L)) {
        const double* b = e->script.reference;
        if (!(b[0] == -1.0 && b[1] == -1.0)) {
            v[0] = b[0] - e->layerOffsetX;
            v[1] = b[1] - e->layerOffsetY;
        }
    }
    return PushNumbers(L, v, 2);
}

int Dir(lua_State* L)
{
    CBrush* e = EngineOf(L);
    // Without an engine the direction is (0, 0), so a script that divides by its length has to
    // test for that.
    const double v[2] = {e ? e->script.direction.x : 0.0, e ? e->script.direction.y : 0.0};
    return PushNumbers(L, v, 2);
}

int Normal(lua_State* L)
{
    CBrush* e = EngineOf(L);
    const double v[2] = {e ? e->script.normal.x : 0.0, e ? e->script.normal.y : 0.0};
    return PushNumbers(L, v, 2);
}

// Turns a canvas x into a layer x by taking off the layer's offset; without an engine the value
// comes back unchanged.
int Left(lua_State* L)
{
    const double x = TArgs(L, 1).Num(1);
    CBrush* e = EngineOf(L);
    lua_pushnumber(L, x - (e ? e->layerOffsetX : 0));
    return 1;
}

int Top(lua_State* L)
{
    const double y = TArgs(L, 1).Num(1);
    CBrush* e = EngineOf(L);
    lua_pushnumber(L, y - (e ? e->layerOffsetY : 0));
    return 1;
}

int StrokeLength(lua_State* L)
{
    CBrush* e = EngineOf(L);
    lua_pushnumber(L, e ? e->ScriptStrokeLength() : 0.0);
    return 1;
}

// ---- Colours ----

int PushRgb(lua_State* L, uint32_t c)
{
    // Alpha is dropped; scripts get three separate values from 0 to 255.
    const int v[3] = {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
    return PushInts(L, v, 3);
}

int Fore(lua_State* L)
{
    CBrush* e = EngineOf(L);
    // The defaults are black here and white for the background, so a script without an engine
    // still has two distinct colours.
    return PushRgb(L, e ? e->script.foreColor : 0xFF000000u);
}

int Bg(lua_State* L)
{
    CBrush* e = EngineOf(L);
    return PushRgb(L, e ? e->script.backColor : 0xFFFFFFFFu);
}

// Mixes the foreground over the background at strength t, also weighted by the foreground's own
// alpha.
int ForeBg(lua_State* L)
{
    const double t = TArgs(L, 1).Num(1);
    uint32_t out = 0xFFFFFFFFu;
    if (CBrush* e = EngineOf(L)) {
        const uint32_t fore = e->script.foreColor, back = e->script.backColor;
        // The strength wraps instead of being clamped: t 1 gives 255, but t 2 gives 510, which
        // becomes 254.
        const uint32_t o = uint32_t(ScriptToInt(t * 255.0)) & 255u, c = fore >> 24;
        const uint32_t m = o == 255 ? c : uint32_t(Round8(o * c));
        // The two plain cases return a colour unchanged, without going through the rounding of the
        // mix.
        if (o == 0 || c == 0) {
            out = back;
        } else if (c == 255 && o == 255) {
            out = fore;
        } else {
            // The background's alpha is carried along, but PushRgb below does not hand it to the
            // script.
            out = back & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t s = back >> shift & 255u, d = fore >> shift & 255u;
                // With back 0, fore 200 and m 128 the channel is 200 x 128 / 255, rounded down to
                // 100. The two weights add up to 255, so the sum stays within the range Round8
                // handles.
                out |= uint32_t(Round8(s * (255u - m) + d * m)) << shift;
            }
        }
    }
    return PushRgb(L, out);
}

// ---- Pixels ----

int PushArgb(lua_State* L, uint32_t c)
{
    // Alpha comes last, in the order the drawing functions take their colour arguments, so a
    // colour read can be passed straight back.
    const int v[4] = {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255), int(c >> 24)};
    return PushInts(L, v, 4);
}

int PixelGet(lua_State* L)
{
    const TArgs a(L, 2);
    const int x = a.Int(1), y = a.Int(2);
    CBrush* e = EngineOf(L);
    // Without an engine the script gets four zeros, the same as a fully transparent black pixel.
    return PushArgb(L, e ? e->ScriptGetPixel(x, y) : 0u);
}

int PixelGetAlpha(lua_State* L)
{
    const TArgs a(L, 2);
    const int x = a.Int(1), y = a.Int(2);
    CBrush* e = EngineOf(L);
    lua_pushinteger(L, e ? e->ScriptGetPixelAlpha(x, y) : 0);
    return 1;
}

int PixelGetLayer(lua_State* L)
{
    const TArgs a(L, 3);
    const int x = a.Int(1), y = a.Int(2), n = a.Int(3);
    CBrush* e = EngineOf(L);
    // The layer number is the last argument, so a call that leaves it out shifts the others: x is
    // read as 0, and the two values given are taken as y and the layer.
    return PushArgb(L, e ? e->ScriptGetLayerPixel(x, y, n) : 0u);
}

int PixelSet(lua_State* L)
{
    const TArgs a(L, 6);
    const double x = a.Num(1), y = a.Num(2);
    CBrush* e = EngineOf(L);
    // Coordinates that are not finite are dropped here, since as integers they would name some
    // pixel the script did not mean.
    if (e && Finite(x) && Finite(y))
        e->ScriptSetPixel(ScriptToInt(x), ScriptToInt(y), a.Byte(3), a.Byte(4), a.Byte(5), a.Byte(6));
    return 0;
}

// ---- Shapes ----

int Rect(lua_State* L)
{
    const TArgs a(L, 8);
    // The colour is made fully opaque, so the shape's strength comes from argument 8 alone and is
    // not applied twice.
    if (CBrush* e = EngineOf(L))
        e->ScriptFillRect(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Opaque(5), a.Byte(8));
    return 0;
}

// The ellipse as a polygon of clamp(larger radius x 2 pi / 8, 32, 512) points, turned by angle.
void EllipsePolygon(std::vector<TPointD>& out, double cx, double cy, double w, double h, double angle)
{
    const double rx = w * 0.5, ry = h * 0.5;
    // Sizes may be negative, so the radii are compared without their sign.
    const double larger = std::max(std::fabs(rx), std::fabs(ry));
    // About one corner per 8 pixels of circumference: radius 100 gives 78, radius 10 is raised to
    // 32 and radius 1050 is held at 512.
    const int n = int(std::clamp(larger * 2.0 * kPi / 8.0, 32.0, 512.0));
    const double c = std::cos(angle), s = std::sin(angle);
    out.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * kPi * i / n;
        const double px = rx * std::cos(t), py = ry * std::sin(t);
        // Scaled first, then turned, then moved to the centre; in another order the axes would
        // skew or the ellipse would swing around the origin.
        out[size_t(i)] = TPointD(cx + px * c - py * s, cy + px * s + py * c);
    }
}

int Ellipse(lua_State* L)
{
    const TArgs a(L, 9);
    const double x = a.Num(1), y = a.Num(2), w = a.Num(3), h = a.Num(4), angle = a.Num(5);
    CBrush* e = EngineOf(L);
    // One bad value drops the whole shape, before any of them reaches the rasteriser or the corner
    // count.
    if (!e || !Finite(x) || !Finite(y) || !Finite(w) || !Finite(h) || !Finite(angle))
        return 0;
    const uint32_t colour = a.Opaque(6);
    const int opacity = a.Byte(9);
    // Circles up to 2000 across go to the disc rasteriser, where the angle makes no difference.
    // True ellipses and larger circles become polygons.
    if (w == h && w <= 2000.0) {
        e->ScriptDrawDisc(x, y, w * 0.5, colour, opacity, true, 1.0);
    } else {
        std::vector<TPointD> points;
        EllipsePolygon(points, x, y, w, h, angle);
        e->ScriptFillPolygon(points, colour, opacity);
    }
    return 0;
}

int CircleAverage(lua_State* L)
{
    const TArgs a(L, 3);
    // Zeroed beforehand, so four values are pushed even when there is no engine.
    int v[4] = {0, 0, 0, 0};
    if (CBrush* e = EngineOf(L))
        e->ScriptCircleAverage(a.Int(1), a.Int(2), a.Int(3), v);
    return PushInts(L, v, 4);
}

int RectAverage(lua_State*) { return 0; }

int Reset(lua_State* L)
{
    if (CBrush* e = EngineOf(L))
        e->ScriptReset();
    return 0;
}

// ---- Polygon ----

int Polygon(lua_State* L)
{
    const TArgs a(L, 2);
    // Adds one corner. The corners stay in the engine's script state from call to call until
    // bs_fill or bs_polygon_clear empties the list.
    if (CBrush* e = EngineOf(L))
        e->script.polygon.emplace_back(a.Num(1), a.Num(2));
    return 0;
}

int PolygonClear(lua_State* L)
{
    if (CBrush* e = EngineOf(L))
        e->script.polygon.clear();
    return 0;
}

// Runs fn on each corner by reference, so the same helper serves to change corners and to measure
// them. Without an engine, or with no corners, fn is not called.
template <class Fn>
void ForPolygon(lua_State* L, Fn fn)
{
    if (CBrush* e = EngineOf(L))
        for (TPointD& p : e->script.polygon)
            fn(p);
}

int PolygonMove(lua_State* L)
{
    const TArgs a(L, 2);
    const double dx = a.Num(1), dy = a.Num(2);
    ForPolygon(L, [&](TPointD& p) {
        p.x += dx;
        p.y += dy;
    });
    return 0;
}

// Moves the polygon so the average of its corners lies on the origin. That is the mean of the
// points, not the middle of the area: extra corners on one side pull it that way.
int PolygonMoveCenter(lua_State* L)
{
    CBrush* e = EngineOf(L);
    // An empty polygon would divide by zero below.
    if (!e || e->script.polygon.empty())
        return 0;
    double sx = 0, sy = 0;
    for (const TPointD& p : e->script.polygon) {
        sx += p.x;
        sy += p.y;
    }
    const double n = double(e->script.polygon.size());
    const double mx = sx / n, my = sy / n;
    // A second pass, because the mean must be complete before any corner moves.
    for (TPointD& p : e->script.polygon) {
        p.x -= mx;
        p.y -= my;
    }
    return 0;
}

int PolygonRotate(lua_State* L)
{
    const double t = TArgs(L, 1).Num(1);
    const double c = std::cos(t), s = std::sin(t);
    // A new point is built from both old coordinates and then assigned; writing x first would
    // spoil the y calculation. The turn is about the origin, so a script that wants it about the
    // shape's middle calls bs_polygon_move_center first.
    ForPolygon(L, [&](TPointD& p) { p = TPointD(p.x * c - p.y * s, p.x * s + p.y * c); });
    return 0;
}

int PolygonMul(lua_State* L)
{
    const TArgs a(L, 2);
    // Scales about the origin; a negative factor mirrors.
    const double sx = a.Num(1), sy = a.Num(2);
    ForPolygon(L, [&](TPointD& p) {
        p.x *= sx;
        p.y *= sy;
    });
    return 0;
}

// Pushes left, top, width and height. No points gives (0, 0, -1, -1), which differs from a single
// point, whose width and height are 0.
int PushRegion(lua_State* L, const TPointBounds& b)
{
    const double v[4] = {b.any ? b.x0 : 0.0, b.any ? b.y0 : 0.0, b.any ? b.x1 - b.x0 : -1.0,
                         b.any ? b.y1 - b.y0 : -1.0};
    return PushNumbers(L, v, 4);
}

int PolygonRegion(lua_State* L)
{
    TPointBounds b;
    ForPolygon(L, [&](TPointD& p) { b.Add(p.x, p.y); });
    return PushRegion(L, b);
}

// ---- Bezier path ----

template <class Fn>
int WithPath(lua_State* L, Fn fn)
{
    if (CBrush* e = EngineOf(L))
        fn(e->script.path);
    return 0;
}

int BezierBegin(lua_State* L)
{
    const TArgs a(L, 2);
    return WithPath(L, [&](CBezierPath& p) {
        // Clearing first is what sets this apart from bs_bezier_m, which adds its move to the path
        // already there.
        p.Clear();
        p.MoveTo(a.Num(1), a.Num(2));
    });
}

int BezierM(lua_State* L)
{
    const TArgs a(L, 2);
    return WithPath(L, [&](CBezierPath& p) { p.MoveTo(a.Num(1), a.Num(2)); });
}

int BezierC(lua_State* L)
{
    const TArgs a(L, 6);
    return WithPath(L, [&](CBezierPath& p) { p.CurveTo(a.Num(1), a.Num(2), a.Num(3), a.Num(4), a.Num(5), a.Num(6)); });
}

int BezierV(lua_State* L)
{
    const TArgs a(L, 4);
    return WithPath(L, [&](CBezierPath& p) { p.CurveToV(a.Num(1), a.Num(2), a.Num(3), a.Num(4)); });
}

int BezierY(lua_State* L)
{
    const TArgs a(L, 4);
    return WithPath(L, [&](CBezierPath& p) { p.CurveToY(a.Num(1), a.Num(2), a.Num(3), a.Num(4)); });
}

int BezierL(lua_State* L)
{
    const TArgs a(L, 2);
    return WithPath(L, [&](CBezierPath& p) { p.LineTo(a.Num(1), a.Num(2)); });
}

int BezierMove(lua_State* L)
{
    const TArgs a(L, 2);
    return WithPath(L, [&](CBezierPath& p) { p.Translate(a.Num(1), a.Num(2)); });
}

int BezierMoveCenter(lua_State* L)
{
    return WithPath(L, [&](CBezierPath& p) {
        // An empty path has no middle to move to the origin.
        if (!p.IsEmpty())
            p.CentreOnOrigin();
    });
}

int BezierRotate(lua_State* L)
{
    const double t = TArgs(L, 1).Num(1);
    return WithPath(L, [&](CBezierPath& p) { p.Rotate(t); });
}

int BezierMul(lua_State* L)
{
    const TArgs a(L, 2);
    return WithPath(L, [&](CBezierPath& p) { p.Scale(a.Num(1), a.Num(2)); });
}

// Measures the control points, not the curve, so the region can be larger than what is drawn. A
// curve from (0, 0) to (10, 0) with both handles at y 8 reports height 8, though it only rises to
// 6.
int BezierRegion(lua_State* L)
{
    TPointBounds b;
    WithPath(L, [&](CBezierPath& p) {
        for (int i = 0; i < p.SegmentCount(); ++i) {
            const TBezierCoord* sx = p.SegmentX(i);
            const TBezierCoord* sy = p.SegmentY(i);
            // Four values per segment and axis: both ends and the two handles.
            for (int j = 0; j < 4; ++j)
                b.Add(sx->p[j], sy->p[j]);
        }
    });
    return PushRegion(L, b);
}

int BezierClear(lua_State* L)
{
    return WithPath(L, [](CBezierPath& p) { p.Clear(); });
}

// ---- Filling ----

int ScriptApiFill(lua_State* L)
{
    const TArgs a(L, 4);
    CBrush* e = EngineOf(L);
    if (!e)
        return 0;
    const uint32_t colour = a.Opaque(1);
    const int opacity = a.Byte(4);
    TScriptDrawState& s = e->script;
    if (!s.polygon.empty()) {
        e->ScriptFillPolygon(s.polygon, colour, opacity);
        s.polygon.clear();
    }
    if (!s.path.IsEmpty()) {
        // Several subpaths are handed over in one call so that they are filled as one shape; a
        // single one needs just a plain point list.
        if (s.path.HasSeveralSubpaths()) {
            TPolygonList polylines;
            s.path.ToPolylines(polylines);
            e->ScriptFillPolylines(polylines, colour, opacity);
        } else {
            TPolygon points;
            s.path.ToPolygon(points);
            e->ScriptFillPolygon(points, colour, opacity);
        }
        s.path.Clear();
    }
    return 0;
}

// ---- Debug log ----

int DebugLog(lua_State* L)
{
    const int i = lua_gettop(L);
    // Accepts only strings and numbers, the types lua_tolstring can turn into text; a number is
    // converted in place on the stack.
    if (i < 1 || !(lua_type(L, i) == LUA_TSTRING || lua_type(L, i) == LUA_TNUMBER))
        return 0;
    size_t size = 0;
    const char* text = lua_tolstring(L, i, &size);  // may raise on memory: before any C++ work
    CBrush* e = EngineOf(L);
    // Lines go to the first script slot. The length is passed along, so text with zero bytes in it
    // is kept whole.
    if (e && text && e->ScriptSlotCount() > 0)
        e->GetScriptSlot(0).debugLines.emplace_back(text, size);
    return 0;
}

// ---- Work images ----

koru::CImageTile32* WorkImage(lua_State* L, int i)
{
    // Turns a script's image number into an image, or null for a number out of range or a missing
    // engine. The bs_img32 functions that come through here then do nothing or push a default.
    CBrush* e = EngineOf(L);
    if (!e || i < 0 || i >= TScriptDrawState::kWorkImages)
        return nullptr;
    return &e->script.images[i];
}

int ImgResize(lua_State* L)
{
    const TArgs a(L, 3);
    const int i = a.Int(1);
    // Negative sides count as 0. The sizes are 64-bit so that the product below cannot overflow.
    const int64_t w = std::max(a.Int(2), 0), h = std::max(a.Int(3), 0);
    CBrush* e = EngineOf(L);
    koru::CImageTile32* image = WorkImage(L, i);
    if (!image)
        return 0;
    // Refused: a side above the largest canvas side, or all 32 images past 2^26 pixels.
    if (w > CDocument::kMaxSide || h > CDocument::kMaxSide)
        return 0;
    int64_t total = w * h;
    // Adds the other images at their present size and leaves out the old size of this one, since
    // it is about to be replaced. The engine needs no test here: an image was found, so it exists.
    for (int k = 0; k < TScriptDrawState::kWorkImages; ++k)
        if (k != i)
            total += int64_t(e->script.images[k].Width()) * e->script.images[k].Height();
    // The limit itself is allowed: 8192 x 8192 is exactly 2^26 pixels and passes this test if the
    // other images are empty.
    if (total > (int64_t(1) << 26))
        return 0;
    // Every pixel transparent; a side of 0 leaves a 0 x 0 image.
    if (w == 0 || h == 0)
        image->FreeTiles();
    else
        image->Resize(int(w), int(h));
    return 0;
}

int ImgWidth(lua_State* L)
{
    koru::CImageTile32* image = WorkImage(L, TArgs(L, 1).Int(1));
    // A bad number reads as width 1, which a script cannot tell from a real image one pixel wide.
    lua_pushnumber(L, image ? image->Width() : 1);
    return 1;
}

int ImgHeight(lua_State* L)
{
    koru::CImageTile32* image = WorkImage(L, TArgs(L, 1).Int(1));
    lua_pushnumber(L, image ? image->Height() : 1);
    return 1;
}

int ImgCopy(lua_State* L)
{
    const TArgs a(L, 2);
    koru::CImageTile32* dst = WorkImage(L, a.Int(1));
    koru::CImageTile32* src = WorkImage(L, a.Int(2));
    // The destination is argument 1. Copying an image onto itself is skipped.
    if (dst && src && dst != src)
        dst->CopyFrom(*src);
    return 0;
}

int ImgCrop(lua_State* L)
{
    const TArgs a(L, 5);
    // The rectangle is left, top, width and height.
    if (koru::CImageTile32* image = WorkImage(L, a.Int(1)))
        image->Crop(TRect(a.Int(2), a.Int(3), a.Int(4), a.Int(5)));
    return 0;
}

int ImgClear(lua_State* L)
{
    if (koru::CImageTile32* image = WorkImage(L, TArgs(L, 1).Int(1)))
        image->Clear();
    return 0;
}

int ImgFillCopy(lua_State* L)
{
    const TArgs a(L, 5);
    // Replaces every pixel, alpha included, so a transparent colour erases; the colour is in
    // arguments 2 to 5.
    if (koru::CImageTile32* image = WorkImage(L, a.Int(1)))
        image->FillUniform(a.Argb(2));
    return 0;
}

int ImgFillNormal(lua_State* L)
{
    const TArgs a(L, 5);
    if (koru::CImageTile32* image = WorkImage(L, a.Int(1)))
        ScriptImageFillNormal(*image, a.Argb(2));
    return 0;
}

int ImgFillRectCopy(lua_State* L)
{
    const TArgs a(L, 9);
    // Arguments 2 to 5 are the rectangle and 6 to 9 the colour, which here too includes alpha and
    // replaces what was there.
    if (koru::CImageTile32* image = WorkImage(L, a.Int(1)))
        image->FillRect(a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Argb(6));
    return 0;
}

int ImgFillRectNormal(lua_State* L)
{
    const TArgs a(L, 9);
    if (koru::CImageTile32* image = WorkImage(L, a.Int(1)))
        ScriptImageFillRectNormal(*image, TRect(a.Int(2), a.Int(3), a.Int(4), a.Int(5)), a.Argb(6));
    return 0;
}

int ImgPixelSetCopy(lua_State* L)
{
    const TArgs a(L, 7);
    if (koru::CImageTile32* image = WorkImage(L, a.Int(1)))
        image->SetPixel(a.Int(2), a.Int(3), a.Argb(4));
    return 0;
}

int ImgPixelSetNormal(lua_State* L)
{
    const TArgs a(L, 7);
    // Unlike the copy version this blends; the colour keeps its own alpha and the separate
    // strength stays at full.
    if (koru::CImageTile32* image = WorkImage(L, a.Int(1)))
        image->BlendPixel(a.Int(2), a.Int(3), a.Argb(4), 255);
    return 0;
}

int ImgBltCopy(lua_State* L)
{
    const TArgs a(L, 8);
    // Goes through the engine rather than WorkImage, with the eight numbers passed on as they
    // came, image numbers included.
    if (CBrush* e = EngineOf(L))
        e->ScriptImageBltCopy(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7), a.Int(8));
    return 0;
}

int ImgBltNormal(lua_State* L)
{
    const TArgs a(L, 8);
    if (CBrush* e = EngineOf(L))
        e->ScriptImageBltNormal(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6), a.Int(7), a.Int(8));
    return 0;
}

// One script function: the global name it gets and the C function behind it.
struct TApiEntry {
    const char* name;
    lua_CFunction fn;
};

// The order is the index BrushScriptApiName counts by. Two names may share a function, as
// bs_opaque and bs_opacity do. A new entry also needs the count in the assertion below changed.
const TApiEntry kApi[] = {
    {"bs_param1", Param<0>}, {"bs_param2", Param<1>}, {"bs_param3", Param<2>}, {"bs_param4", Param<3>},
    {"bs_param5", Param<4>}, {"bs_param6", Param<5>}, {"bs_param7", Param<6>}, {"bs_param8", Param<7>},
    {"bs_param9", Param<8>}, {"bs_param10", Param<9>}, {"bs_setmode", SetMode}, {"bs_setguide", SetGuide},
    {"bs_setinterval", SetInterval}, {"bs_preview", Preview}, {"bs_lang", Lang},
    {"bs_canvas_width", CanvasWidth}, {"bs_canvas_height", CanvasHeight}, {"bs_canvas_dpi", CanvasDpi},
    {"bs_canvas_angle", CanvasAngle}, {"bs_canvas_zoom", CanvasZoom}, {"bs_width", Width},
    {"bs_width_max", WidthMax}, {"bs_width_min", WidthMin}, {"bs_opaque", Opacity}, {"bs_opacity", Opacity},
    {"bs_distance", ScriptApiDistance}, {"bs_atan", Atan}, {"bs_rotate", Rotate}, {"bs_srand", Srand}, {"bs_rand", Rand},
    {"bs_grand", Grand}, {"bs_ms", Ms}, {"bs_count", Count}, {"bs_base", Base}, {"bs_dir", Dir},
    {"bs_normal", Normal}, {"bs_left", Left}, {"bs_top", Top}, {"bs_stroke_length", StrokeLength},
    {"bs_fore", Fore}, {"bs_bg", Bg}, {"bs_forebg", ForeBg},
    {"bs_pixel_get", PixelGet}, {"bs_pixel_get_alpha", PixelGetAlpha}, {"bs_pixel_get_layer", PixelGetLayer},
    {"bs_pixel_set", PixelSet},
    {"bs_rect", Rect}, {"bs_ellipse", Ellipse}, {"bs_circle_average", CircleAverage},
    {"bs_rect_average", RectAverage}, {"bs_reset", Reset},
    {"bs_polygon", Polygon}, {"bs_polygon_clear", PolygonClear}, {"bs_polygon_move", PolygonMove},
    {"bs_polygon_move_center", PolygonMoveCenter}, {"bs_polygon_rotate", PolygonRotate},
    {"bs_polygon_mul", PolygonMul}, {"bs_polygon_region", PolygonRegion},
    {"bs_bezier_begin", BezierBegin}, {"bs_bezier_m", BezierM}, {"bs_bezier_c", BezierC}, {"bs_bezier_v", BezierV},
    {"bs_bezier_y", BezierY}, {"bs_bezier_l", BezierL}, {"bs_bezier_move", BezierMove},
    {"bs_bezier_move_center", BezierMoveCenter}, {"bs_bezier_rotate", BezierRotate}, {"bs_bezier_mul", BezierMul},
    {"bs_bezier_region", BezierRegion}, {"bs_bezier_clear", BezierClear},
    {"bs_fill", ScriptApiFill},
    {"bs_debug_log", DebugLog},
    {"bs_img32_resize", ImgResize}, {"bs_img32_width", ImgWidth}, {"bs_img32_height", ImgHeight},
    {"bs_img32_copy", ImgCopy}, {"bs_img32_crop", ImgCrop}, {"bs_img32_clear", ImgClear},
    {"bs_img32_fill_copy", ImgFillCopy}, {"bs_img32_fill_normal", ImgFillNormal},
    {"bs_img32_fill_rect_copy", ImgFillRectCopy}, {"bs_img32_fill_rect_normal", ImgFillRectNormal},
    {"bs_img32_pixel_set_copy", ImgPixelSetCopy}, {"bs_img32_pixel_set_normal", ImgPixelSetNormal},
    {"bs_img32_blt_copy", ImgBltCopy}, {"bs_img32_blt_normal", ImgBltNormal},
};

static_assert(sizeof(kApi) / sizeof(kApi[0]) == 86, "the script API has 86 functions");

}  // namespace

int BrushScriptApiCount() { return int(sizeof(kApi) / sizeof(kApi[0])); }
// Any index outside the table gives null, so a caller can also walk the names until it meets one.
const char* BrushScriptApiName(int i) { return i >= 0 && i < BrushScriptApiCount() ? kApi[i].name : nullptr; }

namespace {

// Runs inside the protected call below, so an allocation error in a push or a table write ends up
// there. Setting the field pops the closure again, so the stack does not grow over the 86 entries.
int RegisterAll(lua_State* state)
{
    for (const TApiEntry& entry : kApi) {
        lua_pushcclosure(state, entry.fn, 0);
        lua_setfield(state, LUA_GLOBALSINDEX, entry.name);
    }
    return 0;
}

}  // namespace

// Returns false for a null state or when registration stops on an error; in that case the names
// set before the error remain registered, and Lua leaves its error value on the stack.
bool RegisterBrushScriptApi(lua_State* state)
{
    // Protected: a refused allocation is an error, never a panic.
    return state && lua_cpcall(state, RegisterAll, nullptr) == 0;
}
