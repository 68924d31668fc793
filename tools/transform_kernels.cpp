#include "tools/transform_kernels.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "core/image/image_sample.h"
#include "core/tile/tiled_pixels.h"
#include "core/util/parallel_for.h"

namespace {

using koru::CImageTile1;
using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

// ---- Samples and writes of one format ----

template <class TTiled>
struct TWarpFormat {
    using Value = typename TTiled::Value;
    using Reader = koru::TTiledPixels<TTiled>;
    static constexpr bool kEqualShortcut =
        std::is_same_v<TTiled, CImageTile8> || std::is_same_v<TTiled, CImageTile32>;

    template <int kFilter>
    static Value Sample(const Reader& r, int u, int v)
    {
        if constexpr (kFilter == 0) {
            return r.AtChecked(u >> 16, v >> 16);
        } else if constexpr (kFilter == 1) {
            Value out;
            koru::SampleBilinearWith<kEqualShortcut>(r, u, v, &out);
            return out;
        } else {
            return koru::SampleBicubicWith(r, u, v, false);
        }
    }

    // The write of sample s into element x of a row buffer.
    static void Write(Value* row, int x, Value s, int opacity)
    {
        if constexpr (std::is_same_v<TTiled, CImageTile32>) {
            row[x] = BlendPixelPaint32(row[x], s, uint8_t(opacity));
        } else if constexpr (std::is_same_v<TTiled, CImageTile64>) {
            BlendPixelOver64(row + x, &s, uint16_t(opacity == 255 ? 0xffff : 255 * opacity));
        } else if constexpr (std::is_same_v<TTiled, CImageTile16>) {
            LerpPixel16(row + x, &s, uint16_t(opacity == 255 ? 0xffff : 255 * opacity));
        } else {
            uint32_t a = s;
            if (opacity < 255)
                a = R8(a * uint32_t(opacity));
            row[x] = BlendPixelValue8(row[x], 255, uint8_t(a));
        }
    }
};

template <>
struct TWarpFormat<CImageTile1> {
    using Value = uint8_t;
    using Reader = koru::TTiledBits;

    template <int kFilter>
    static Value Sample(const Reader& r, int u, int v)
    {
        return r.AtChecked(u >> 16, v >> 16);
    }
    static void Write(uint8_t* row, int x, uint8_t s, int)
    {
        if (s)
            row[x >> 3] = uint8_t(row[x >> 3] | (1u << (x & 7)));
    }
};

// ---- One quad, rows in tile-row bands ----

// The span of one destination row: pixels x0 .. x1 - 1 and the 16.16 source position of x0 with its steps.
struct TRowSpan {
    int x0 = 0, x1 = 0;
    int u = 0, v = 0, du = 0, dv = 0;
};

// The quad's span in row y of a destination w pixels wide; false when the row draws nothing.
bool ScanRow(const TQuadEdges& edges, int y, int w, bool halfShift, TRowSpan& out)
{
    const double yc = y + 0.5;
    double xs[2], us[2], vs[2];
    int n = 0;
    for (int i = 0; i < edges.count && n < 2; ++i) {
        double x, u, v;
        if (!edges.IntersectRow(i, yc, x, u, v))
            continue;
        if (n == 1 && x == xs[0])
            continue;
        xs[n] = x;
        us[n] = u;
        vs[n] = v;
        ++n;
    }
    if (n < 2)
        return false;
    const int l = xs[0] < xs[1] ? 0 : 1, r = 1 - l;
    double xL = xs[l], uL = us[l], vL = vs[l], xR = xs[r];
    if (xL == xR || (xL <= 0 && xR <= 0) || (xL >= w && xR >= w))
        return false;
    const double du = (us[r] - uL) / (xR - xL), dv = (vs[r] - vL) / (xR - xL);
    if (std::fabs(du) > 1000 || std::fabs(dv) > 1000)
        return false;
    if (xL < 0) {
        uL -= xL * du;
        vL -= xL * dv;
        xL = 0;
    }
    if (xR > w)
        xR = w;
    const double tL = std::trunc(xL), f = xL - tL;
    out.x0 = int(tL) + (f > 0.5 ? 1 : 0);
    const double tR = std::trunc(xR);
    out.x1 = int(tR) + (xR - tR > 0.5 ? 1 : 0);
    out.x1 = std::min(out.x1, w);
    if (out.x1 <= out.x0)
        return false;
    const double fStep = f <= 0.5 ? 0.5 - f : 1.5 - f;
    const int shift = halfShift ? 0x8000 : 0;
    // A hair above the exact value, so that rounding noise of the edge interpolation never drops a
    // position that lies on a pixel boundary into the pixel before it.
    constexpr double kEps = 1.0 / 1024.0;
    out.u = int(std::trunc((uL + fStep * du) * 65536.0 + kEps)) - shift;
    out.v = int(std::trunc((vL + fStep * dv) * 65536.0 + kEps)) - shift;
    out.du = int(std::trunc(du * 65536.0));
    out.dv = int(std::trunc(dv * 65536.0));
    return true;
}

template <class TTiled>
struct TWarpJob {
    const TWarpParams* params;
    TTiled* dst;
    const TTiled* src;
    const TQuadEdges* edges;
    int y0, y1;  // rows of the band, inclusive
};

template <class TTiled, int kFilter>
void DrawBand(const TWarpJob<TTiled>& job, int slot)
{
    using Format = TWarpFormat<TTiled>;
    using Value = typename TTiled::Value;
    TTiled& dst = *job.dst;
    Value* buffer = dst.RowBuffer(slot);
    if (!buffer)
        return;
    const typename Format::Reader reader(*job.src);
    const int opacity = job.params->opacity;
    const bool halfShift = kFilter != 0;
    for (int y = job.y0; y <= job.y1; ++y) {
        TRowSpan s;
        if (!ScanRow(*job.edges, y, dst.Width(), halfShift, s))
            continue;
        Value* row = dst.GetRow(buffer, s.x0, y, s.x1 - s.x0);
        if (!row)
            continue;
        int u = s.u, v = s.v;
        for (int x = s.x0; x < s.x1; ++x, u += s.du, v += s.dv)
            Format::Write(row, x, Format::template Sample<kFilter>(reader, u, v), opacity);
        dst.SetRow(buffer, s.x0, y, s.x1 - s.x0);
    }
}

template <class TTiled>
void RunBand(void* param)
{
    const auto* p = static_cast<const koru::TParallelFuncParam*>(param);
    const auto& job = *static_cast<const TWarpJob<TTiled>*>(p->task);
    switch (job.params->filter) {
    case 1: DrawBand<TTiled, 1>(job, p->slot); break;
    case 2: DrawBand<TTiled, 2>(job, p->slot); break;
    default: DrawBand<TTiled, 0>(job, p->slot); break;
    }
}

template <class TTiled>
bool WarpQuad(const TWarpParams& params, TTiled& dst, const TTiled& src, const TQuad& quad, TProgressFunc progress)
{
    if (quad.count < 3)
        return false;
    if (dst.Width() <= 0 || dst.Height() <= 0 || src.Width() <= 0 || src.Height() <= 0)
        return true;
    TQuadEdges edges;
    for (int i = 0; i < quad.count; ++i)
        edges.Add(quad.VertexAt(i), quad.VertexAt((i + 1) % quad.count));
    double ymin = quad.vertices[0].y, ymax = ymin;
    for (int i = 1; i < quad.count; ++i) {
        ymin = std::min(ymin, quad.vertices[i].y);
        ymax = std::max(ymax, quad.vertices[i].y);
    }
    if (!std::isfinite(ymin) || !std::isfinite(ymax))
        return true;
    const double lo = std::max(ymin, -1.0), hi = std::min(ymax, double(dst.Height()) + 1.0);
    if (hi < lo)
        return true;
    int r0 = int(std::trunc(lo)) + (lo - std::trunc(lo) > 0.5 ? 1 : 0);
    int r1 = int(std::trunc(hi)) - (hi - std::trunc(hi) < 0.5 ? 1 : 0);
    r0 = std::clamp(r0, 0, dst.Height() - 1);
    r1 = std::clamp(r1, 0, dst.Height() - 1);
    if (r1 < r0)
        return true;
    // One band per tile row, so that no two bands write the same tile.
    std::vector<TWarpJob<TTiled>> jobs;
    for (int band = r0 >> TTiled::kShift; band <= (r1 >> TTiled::kShift); ++band) {
        const int y0 = std::max(r0, band << TTiled::kShift);
        const int y1 = std::min(r1, ((band + 1) << TTiled::kShift) - 1);
        jobs.push_back(TWarpJob<TTiled>{&params, &dst, &src, &edges, y0, y1});
    }
    std::vector<void*> list;
    list.reserve(jobs.size());
    for (auto& j : jobs)
        list.push_back(&j);
    CParallelRunner runner(&RunBand<TTiled>, progress);
    runner.Run(list);
    return true;
}

}  // namespace

TQuad MakeFreeQuad(double cx, double cy, double angle, double scaleX, double scaleY, bool flip, int w, int h)
{
    TQuad q;
    const double c = std::cos(angle), s = std::sin(angle);
    const double hw = w / 2.0, hh = h / 2.0;
    const double xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh};
    const double uL = flip ? w : 0, uR = flip ? 0 : w;
    const double us[4] = {uL, uR, uR, uL}, vs[4] = {0, 0, double(h), double(h)};
    for (int i = 0; i < 4; ++i) {
        const double X = xs[i], Y = ys[i];
        q.AddVertex(cx + scaleX * X * c - scaleY * Y * s, cy + scaleY * Y * c + scaleX * X * s, us[i], vs[i]);
    }
    return q;
}

bool WarpQuadTiled1(const TWarpParams& p, CImageTile1& d, const CImageTile1& s, const TQuad& q, TProgressFunc pr)
{
    return WarpQuad(p, d, s, q, pr);
}
bool WarpQuadTiled8(const TWarpParams& p, CImageTile8& d, const CImageTile8& s, const TQuad& q, TProgressFunc pr)
{
    return WarpQuad(p, d, s, q, pr);
}
bool WarpQuadTiled16(const TWarpParams& p, CImageTile16& d, const CImageTile16& s, const TQuad& q, TProgressFunc pr)
{
    return WarpQuad(p, d, s, q, pr);
}
bool WarpQuadTiled32(const TWarpParams& p, CImageTile32& d, const CImageTile32& s, const TQuad& q, TProgressFunc pr)
{
    return WarpQuad(p, d, s, q, pr);
}
bool WarpQuadTiled64(const TWarpParams& p, CImageTile64& d, const CImageTile64& s, const TQuad& q, TProgressFunc pr)
{
    return WarpQuad(p, d, s, q, pr);
}

template <class TTiled>
void TransformFree(const TWarpParams& params, TTiled& dst, const TTiled& src, double cx, double cy, double angle,
                   double sx, double sy, bool flip, TProgressFunc progress)
{
    WarpQuad(params, dst, src, MakeFreeQuad(cx, cy, angle, sx, sy, flip, src.Width(), src.Height()), progress);
}
template void TransformFree(const TWarpParams&, CImageTile1&, const CImageTile1&, double, double, double, double,
                            double, bool, TProgressFunc);
template void TransformFree(const TWarpParams&, CImageTile8&, const CImageTile8&, double, double, double, double,
                            double, bool, TProgressFunc);
template void TransformFree(const TWarpParams&, CImageTile16&, const CImageTile16&, double, double, double, double,
                            double, bool, TProgressFunc);
template void TransformFree(const TWarpParams&, CImageTile32&, const CImageTile32&, double, double, double, double,
                            double, bool, TProgressFunc);
template void TransformFree(const TWarpParams&, CImageTile64&, const CImageTile64&, double, double, double, double,
                            double, bool, TProgressFunc);

void TransformFree1(const TWarpParams& p, CImageTile1& d, const CImageTile1& s, double cx, double cy, double a,
                    double sx, double sy, bool f, TProgressFunc pr)
{
    TransformFree(p, d, s, cx, cy, a, sx, sy, f, pr);
}
void TransformFree8(const TWarpParams& p, CImageTile8& d, const CImageTile8& s, double cx, double cy, double a,
                    double sx, double sy, bool f, TProgressFunc pr)
{
    TransformFree(p, d, s, cx, cy, a, sx, sy, f, pr);
}
void TransformFree16(const TWarpParams& p, CImageTile16& d, const CImageTile16& s, double cx, double cy, double a,
                     double sx, double sy, bool f, TProgressFunc pr)
{
    TransformFree(p, d, s, cx, cy, a, sx, sy, f, pr);
}
void TransformFree32(const TWarpParams& p, CImageTile32& d, const CImageTile32& s, double cx, double cy, double a,
                     double sx, double sy, bool f, TProgressFunc pr)
{
    TransformFree(p, d, s, cx, cy, a, sx, sy, f, pr);
}
void TransformFree64(const TWarpParams& p, CImageTile64& d, const CImageTile64& s, double cx, double cy, double a,
                     double sx, double sy, bool f, TProgressFunc pr)
{
    TransformFree(p, d, s, cx, cy, a, sx, sy, f, pr);
}
