/*
 * Draws source images into a destination through quads, for a fixed set of pixel formats. A pair
 * of source and destination types selects the row access and the pixel write step at compile time,
 * and the public functions are thin entries to shared templates. A single quad goes straight to
 * the scan code, or through a variant that honours a job slot and can split a large quad over
 * worker threads. Grid, perspective and mesh drawing first obtain a list of small quads, then draw
 * them one after another without a clip.
 */
#include "render/warp_quad.h"

#include <algorithm>
#include <vector>

#include "core/util/parallel_for.h"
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
// The general template is declared but not defined, so a pair without a specialisation fails to
// compile instead of drawing wrongly.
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
// The one pair with an untiled destination, hence the plain row access in place of the tiled one.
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

// Quads below this many destination pixels are drawn serially: the hand-over would cost more.
constexpr int64_t kSplitPixels = 64 * 1024;

// One band of whole tile rows of a split quad.
template <class TSrc>
struct TQuadBand {
    // The pointers are borrowed from the arguments and locals of WarpInSlot, so a band is valid
    // only while that call runs. The bands share one set of edges, which they only read.
    const TWarpParams* params;
    CImageTile32* dst;
    const TSrc* src;
    const CImageTile8* clip;
    const TQuadEdges* edges;
    // Both rows are included.
    int y0, y1;
};

// The task function of one band. It takes its worker's slot from the runner and builds its own row
// access on it, so bands drawn at the same time don't share a row buffer.
template <class TSrc>
void DrawQuadBand(void* param)
{
    int32_t slot, threads, id;
    const auto& band = *static_cast<const TQuadBand<TSrc>*>(static_cast<koru::TParallelFuncParam*>(param)->Get(slot, threads, id));
    using Pair = TPair<TSrc, CImageTile32>;
    typename Pair::Rows rows(*band.dst, slot);
    warp::ScanRows<TSrc, typename Pair::Rows, typename Pair::Write>(*band.params, rows, *band.src, band.clip,
                                                                    *band.edges, band.y0, band.y1);
}

// Warp through the row buffer of jobSlot; at -1 a large quad in bands of whole tile rows (tasks that write
// disjoint tiles), each through its worker's slot, when the destination has a slot for every worker.
template <class TSrc>
bool WarpInSlot(const TWarpParams& p, CImageTile32& dst, const TSrc& src, const CImageTile8* clip, const TQuad& quad,
                int jobSlot)
{
    using Pair = TPair<TSrc, CImageTile32>;
    // Fewer than three vertices enclose no area; this is the one case that returns false.
    if (quad.count < 3)
        return false;
    int first, last;
    // A quad that covers no destination row counts as drawn, so the caller doesn't take it for a
    // failure.
    if (!warp::QuadScanRows(quad, src, dst.Width(), dst.Height(), first, last))
        return true;
    const TQuadEdges edges = warp::QuadEdges(quad);
    constexpr int kShift = CImageTile32::kShift;
    // Counts the tile rows touched, partly covered ones included. If the shift were 7, rows 100 to
    // 300 would touch tile rows 0 to 2 and make 3 bands.
    const int bands = (last >> kShift) - (first >> kShift) + 1;
    double xmin = quad.vertices[0].x, xmax = xmin;
    for (int i = 1; i < quad.count; ++i) {
        xmin = std::min(xmin, quad.vertices[i].x);
        xmax = std::max(xmax, quad.vertices[i].x);
    }
    // Only the width inside the destination counts: a quad from x = -50 to 5000 on an image 1000
    // wide counts as 1000. One wholly to the side counts as 0 and takes the serial path.
    const double wide = std::clamp(xmax, 0.0, double(dst.Width())) - std::clamp(xmin, 0.0, double(dst.Width()));
    const int threads = std::min(bands, GetThreadCount(0));
    // A jobSlot of 0 or more means the caller has already chosen a buffer, so the quad stays on
    // this thread and in that slot. The size is judged by the bounding box: 256 rows by 256 pixels
    // is exactly 65536 and may be split, while 255 rows stay serial.
    if (jobSlot >= 0 || threads < 2 || !IsMultiThreadEnabled() || dst.RowBufferCount() < threads ||
        double(last - first + 1) * wide < double(kSplitPixels)) {
        typename Pair::Rows rows(dst, jobSlot);
        warp::ScanRows<TSrc, typename Pair::Rows, typename Pair::Write>(p, rows, src, clip, edges, first, last);
        return true;
    }
    std::vector<TQuadBand<TSrc>> list;
    list.reserve(size_t(bands));
    // The first band may start inside a tile row and the last may end inside one; each step goes
    // to the start of the next tile row. With a shift of 7, rows 100 to 300 become 100-127,
    // 128-255 and 256-300.
    for (int y = first; y <= last; y = ((y >> kShift) + 1) << kShift)
        list.push_back({&p, &dst, &src, clip, &edges, y, std::min(last, (((y >> kShift) + 1) << kShift) - 1)});
    // Pointers to the bands are taken only once the list is complete, because a growing vector
    // could move its elements.
    std::vector<void*> tasks;
    for (TQuadBand<TSrc>& band : list)
        tasks.push_back(&band);
    CParallelRunner runner(&DrawQuadBand<TSrc>);
    // The limit must match the count tested against the row buffers above; a further worker would
    // have a slot without a buffer.
    runner.maxThreads = threads;
    runner.Run(tasks);
    return true;
}

// Draws in list order, so where quads overlap the later one is written last. The result of each
// quad is ignored, and one that is refused doesn't stop the rest.
template <class TSrc, class TDst>
void RenderList(const TWarpParams& p, TDst& dst, const TSrc& src, const TQuadList& list)
{
    for (const TQuad& q : list)
        Warp(p, dst, src, nullptr, q);
}

template <class TSrc, class TDst>
void Grid(const TWarpParams& p, TDst& dst, const TSrc& src, const TQuad& quad, int n)
{
    // For n below 1, or a quad of fewer than four vertices, the list stays empty and nothing is
    // drawn.
    TQuadList list;
    SubdivideQuadGrid(n, quad, list);
    RenderList(p, dst, src, list);
}

template <class TSrc, class TDst>
bool Perspective(const TWarpParams& p, TDst& dst, const TSrc& src, const TQuad& quad, int depth)
{
    TQuadList list;
    // The whole list is built before the first pixel is written, so false means the destination is
    // unchanged and the caller can still draw the quad another way.
    if (!SubdividePerspective(depth, quad, list))
        return false;
    RenderList(p, dst, src, list);
    return true;
}

template <class TSrc, class TDst>
void Mesh(const TWarpParams& p, TDst& dst, const TSrc& src, const TQuadList& quads, double scale, double dx,
          double dy)
{
    // Each quad is copied, because OffsetScale changes it; the caller's list stays as it was and
    // can be drawn again with another scale and offset.
    for (TQuad q : quads) {
        q.OffsetScale(scale, dx, dy);
        Warp(p, dst, src, nullptr, q);
    }
}

}  // namespace

// The clip may be null, as the list functions above pass it.
bool WarpQuad32To32(const TWarpParams& p, CImageTile32& d, const CImageTile32& s, const CImageTile8* c,
                    const TQuad& q)
{
    return Warp(p, d, s, c, q);
}
// The only entry that reaches the slot and band code; the other formats draw through Warp.
bool WarpQuad32To32InSlot(const TWarpParams& p, CImageTile32& d, const CImageTile32& s, const CImageTile8* c,
                          const TQuad& q, int jobSlot)
{
    return WarpInSlot(p, d, s, c, q, jobSlot);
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

// n is the number of quads along each side, so n = 8 draws 64.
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

// Here n is the depth of the subdivision, not a count per side: 3 draws 8 x 8 = 64 quads, where
// the grid functions would draw 9. Values outside 0..8 return false.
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

// The quads come ready made, for example from BuildMeshQuads, and sc, dx and dy fit them to this
// destination.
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
// The mesh counterpart of WarpQuad16To16, with the same plain 16-bit destination.
void WarpMesh16To16(const TWarpParams& p, CImage16& d, const CImageTile16& s, const TQuadList& l, double sc,
                    double dx, double dy)
{
    Mesh(p, d, s, l, sc, dx, dy);
}
