#include "render/warp_quad.h"

#include "render/warp_scan.h"

using koru::CImage16;
using koru::CImageTile1;
using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

namespace {

// The destination rows and write step of each pair.
template <class TSrc, class TDst>
struct TPair;
template <>
struct TPair<CImageTile32, CImageTile32> {
    using Rows = warp::TTiledRows<CImageTile32>;
    using Write = warp::TWrite32To32;
};
template <>
struct TPair<CImageTile64, CImageTile32> {
    using Rows = warp::TTiledRows<CImageTile32>;
    using Write = warp::TWrite64To32;
};
template <>
struct TPair<CImageTile8, CImageTile32> {
    using Rows = warp::TTiledRows<CImageTile32>;
    using Write = warp::TWrite8To32;
};
template <>
struct TPair<CImageTile1, CImageTile32> {
    using Rows = warp::TTiledRows<CImageTile32>;
    using Write = warp::TWrite1To32;
};
template <>
struct TPair<CImageTile16, CImageTile32> {
    using Rows = warp::TTiledRows<CImageTile32>;
    using Write = warp::TWrite16To32;
};
template <>
struct TPair<CImageTile16, CImage16> {
    using Rows = warp::TPlainRows16;
    using Write = warp::TWrite16To16;
};

template <class TSrc, class TDst>
bool Warp(const TWarpParams& p, TDst& dst, const TSrc& src, const CImageTile8* clip, const TQuad& quad)
{
    using Pair = TPair<TSrc, TDst>;
    return warp::WarpQuadWith<TSrc, typename Pair::Rows, typename Pair::Write>(p, dst, src, clip, quad, -1);
}

template <class TSrc, class TDst>
void RenderList(const TWarpParams& p, TDst& dst, const TSrc& src, const TQuadList& list)
{
    for (const TQuad& q : list)
        Warp(p, dst, src, nullptr, q);
}

template <class TSrc, class TDst>
void Grid(const TWarpParams& p, TDst& dst, const TSrc& src, const TQuad& quad, int n)
{
    TQuadList list;
    SubdivideQuadGrid(n, quad, list);
    RenderList(p, dst, src, list);
}

template <class TSrc, class TDst>
bool Perspective(const TWarpParams& p, TDst& dst, const TSrc& src, const TQuad& quad, int depth)
{
    TQuadList list;
    if (!SubdividePerspective(depth, quad, list))
        return false;
    RenderList(p, dst, src, list);
    return true;
}

template <class TSrc, class TDst>
void Mesh(const TWarpParams& p, TDst& dst, const TSrc& src, const TQuadList& quads, double scale, double dx,
          double dy)
{
    for (TQuad q : quads) {
        q.OffsetScale(scale, dx, dy);
        Warp(p, dst, src, nullptr, q);
    }
}

}  // namespace

bool WarpQuad32To32(const TWarpParams& p, CImageTile32& d, const CImageTile32& s, const CImageTile8* c,
                    const TQuad& q)
{
    return Warp(p, d, s, c, q);
}
bool WarpQuad64To32(const TWarpParams& p, CImageTile32& d, const CImageTile64& s, const CImageTile8* c,
                    const TQuad& q)
{
    return Warp(p, d, s, c, q);
}
bool WarpQuad8To32(const TWarpParams& p, CImageTile32& d, const CImageTile8& s, const CImageTile8* c,
                   const TQuad& q)
{
    return Warp(p, d, s, c, q);
}
bool WarpQuad1To32(const TWarpParams& p, CImageTile32& d, const CImageTile1& s, const CImageTile8* c,
                   const TQuad& q)
{
    return Warp(p, d, s, c, q);
}
bool WarpQuad16To32(const TWarpParams& p, CImageTile32& d, const CImageTile16& s, const CImageTile8* c,
                    const TQuad& q)
{
    return Warp(p, d, s, c, q);
}
bool WarpQuad16To16(const TWarpParams& p, CImage16& d, const CImageTile16& s, const CImageTile8* c, const TQuad& q)
{
    return Warp(p, d, s, c, q);
}

void WarpGrid32To32(const TWarpParams& p, CImageTile32& d, const CImageTile32& s, const TQuad& q, int n)
{
    Grid(p, d, s, q, n);
}
void WarpGrid8To32(const TWarpParams& p, CImageTile32& d, const CImageTile8& s, const TQuad& q, int n)
{
    Grid(p, d, s, q, n);
}
void WarpGrid1To32(const TWarpParams& p, CImageTile32& d, const CImageTile1& s, const TQuad& q, int n)
{
    Grid(p, d, s, q, n);
}
void WarpGrid16To32(const TWarpParams& p, CImageTile32& d, const CImageTile16& s, const TQuad& q, int n)
{
    Grid(p, d, s, q, n);
}

bool WarpPerspective32To32(const TWarpParams& p, CImageTile32& d, const CImageTile32& s, const TQuad& q, int n)
{
    return Perspective(p, d, s, q, n);
}
bool WarpPerspective8To32(const TWarpParams& p, CImageTile32& d, const CImageTile8& s, const TQuad& q, int n)
{
    return Perspective(p, d, s, q, n);
}
bool WarpPerspective1To32(const TWarpParams& p, CImageTile32& d, const CImageTile1& s, const TQuad& q, int n)
{
    return Perspective(p, d, s, q, n);
}
bool WarpPerspective16To32(const TWarpParams& p, CImageTile32& d, const CImageTile16& s, const TQuad& q, int n)
{
    return Perspective(p, d, s, q, n);
}

void WarpMesh32To32(const TWarpParams& p, CImageTile32& d, const CImageTile32& s, const TQuadList& l, double sc,
                    double dx, double dy)
{
    Mesh(p, d, s, l, sc, dx, dy);
}
void WarpMesh64To32(const TWarpParams& p, CImageTile32& d, const CImageTile64& s, const TQuadList& l, double sc,
                    double dx, double dy)
{
    Mesh(p, d, s, l, sc, dx, dy);
}
void WarpMesh8To32(const TWarpParams& p, CImageTile32& d, const CImageTile8& s, const TQuadList& l, double sc,
                   double dx, double dy)
{
    Mesh(p, d, s, l, sc, dx, dy);
}
void WarpMesh1To32(const TWarpParams& p, CImageTile32& d, const CImageTile1& s, const TQuadList& l, double sc,
                   double dx, double dy)
{
    Mesh(p, d, s, l, sc, dx, dy);
}
void WarpMesh16To32(const TWarpParams& p, CImageTile32& d, const CImageTile16& s, const TQuadList& l, double sc,
                    double dx, double dy)
{
    Mesh(p, d, s, l, sc, dx, dy);
}
void WarpMesh16To16(const TWarpParams& p, CImage16& d, const CImageTile16& s, const TQuadList& l, double sc,
                    double dx, double dy)
{
    Mesh(p, d, s, l, sc, dx, dy);
}
