#include "tools/transform_kernels.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "core/util/parallel_for.h"
#include "render/warp_geometry.h"
#include "render/warp_scan.h"

namespace {

using koru::CImageTile1;
using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

// The write step of each format onto itself (render/warp_scan.h).
template <class TTiled>
struct TSameFormatWrite;
template <>
struct TSameFormatWrite<CImageTile1> {
    using Type = warp::TWrite1To1;
};
template <>
struct TSameFormatWrite<CImageTile8> {
    using Type = warp::TWrite8To8;
};
template <>
struct TSameFormatWrite<CImageTile16> {
    using Type = warp::TWrite16To16;
};
template <>
struct TSameFormatWrite<CImageTile32> {
    using Type = warp::TWrite32To32;
};
template <>
struct TSameFormatWrite<CImageTile64> {
    using Type = warp::TWrite64To64;
};

// ---- One quad, rows in tile-row bands ----

template <class TTiled>
struct TWarpJob {
    const TWarpParams* params;
    TTiled* dst;
    const TTiled* src;
    const TQuadEdges* edges;
    int y0, y1;  // rows of the band, inclusive
};

template <class TTiled>
void RunBand(void* param)
{
    const auto* p = static_cast<const koru::TParallelFuncParam*>(param);
    const auto& job = *static_cast<const TWarpJob<TTiled>*>(p->task);
    warp::TTiledRows<TTiled> rows(*job.dst, p->slot);
    warp::ScanRows<TTiled, warp::TTiledRows<TTiled>, typename TSameFormatWrite<TTiled>::Type>(
        *job.params, rows, *job.src, nullptr, *job.edges, job.y0, job.y1);
}

template <class TTiled>
bool WarpQuad(const TWarpParams& params, TTiled& dst, const TTiled& src, const TQuad& quad, TProgressFunc progress)
{
    if (quad.count < 3)
        return false;
    if (dst.Width() <= 0 || dst.Height() <= 0 || src.Width() <= 0 || src.Height() <= 0)
        return true;
    int r0, r1;
    if (!warp::QuadRows(quad, dst.Height(), r0, r1))
        return true;
    const TQuadEdges edges = warp::QuadEdges(quad);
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
    TransformQuadVertices(TTransformPlacement{cx, cy, angle, scaleX, scaleY, uint8_t(flip ? 1 : 0)}, 0, 0, w, h, q);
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
