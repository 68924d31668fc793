/*
 * Turns a free placement, a four-corner distort or a mesh into a list of quads and draws the
 * source image through them. The three transforms differ in how they build the list and all end in
 * DrawQuadList, which either warps the quads one by one over the whole image or bins them into a
 * CTileJobSet that draws tile by tile. The templates are written once and instantiated here for
 * the five formats, and macros generate the numbered functions that forward to them. The
 * split-and-draw functions bypass DrawQuadList and run serially whatever the threading setting.
 */
#include "tools/transform_kernels.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "core/util/parallel_for.h"
#include "render/warp_scan.h"
#include "tools/base/polygon_geometry.h"
#include "tools/tile_job_set.h"
#include "tools/transform_tool.h"

using koru::CImageTile1;
using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

// ---- Quads ----

TQuad MakeFreeQuad(double cx, double cy, double angle, double scaleX, double scaleY, bool flip, int w, int h)
{
    TQuad q;
    TransformQuadVertices(TTransformPlacement{cx, cy, angle, scaleX, scaleY, uint8_t(flip ? 1 : 0)}, 0, 0, w, h, q);
    return q;
}

TQuad MakeDistortQuad(const CTransformTool& tool, int w, int h)
{
    TQuad q;
    DistortQuadVertices(q, tool, w, h, 1.0, TRect());
    return q;
}

TMeshGrid MakeMeshGrid(const CTransformTool& tool, int w, int h)
{
    TMeshGrid grid;
    BuildMeshGrid(grid, tool, w, h);
    return grid;
}

int DistortCellCount(int w, int h)
{
    // Integer division, so a side counts its full 64-pixel steps. 1920 x 1080 gives 30 and 16,
    // hence 30 cells per side; 500 x 300 gives 7 and 4, so the minimum of 10 holds. The number of
    // quads is the square of the result.
    return std::max({kDistortMinCells, w / kDistortCellPixels, h / kDistortCellPixels});
}

bool IsQuadConvex(const TQuad& quad)
{
    if (quad.count != 4)
        return false;
    // Just the destination positions matter here; u and v play no part. The first corner is not
    // repeated at the end, and any result other than 1 counts as not convex.
    TPolygon corners;
    for (int i = 0; i < 4; ++i)
        corners.emplace_back(quad.vertices[i].x, quad.vertices[i].y);
    return PolygonConvexity(corners) == 1;
}

bool SplitQuadPerspective(int levels, const TQuad& quad, TQuadList& list)
{
    return SubdividePerspective(levels, quad, list);
}

// The argument order changes on the way: the grid size n comes first here and last in
// QuadGridPoint.
TQuadVertex QuadBilinearPoint(int n, const TQuad& quad, int i, int j) { return QuadGridPoint(quad, i, j, n); }

int SplitMesh(int k, const TMeshGrid& grid, TQuadList& list)
{
    // With nothing in the list yet, the cells are built straight into it, which saves a copy of
    // what can be thousands of quads. Whether it is still empty afterwards tells if the grid could
    // be split. A mesh of 4 x 4 points with k = 40 has 3 x 3 cells, so 14400 quads, and returns 3.
    if (list.empty()) {
        BuildMeshQuads(k, grid, list);
        return list.empty() ? 0 : grid.rows - 1;
    }
    // Quads already in the list would hide an empty result, so the new cells are built apart and
    // appended when there are some.
    TQuadList cells;
    BuildMeshQuads(k, grid, cells);
    if (cells.empty())
        return 0;
    list.insert(list.end(), cells.begin(), cells.end());
    return grid.rows - 1;
}

TPointD MeshPointExtrapolated(const TMeshGrid& grid, int c, int r)
{
    // Answers for an empty grid before Extrapolated looks up a point.
    if (grid.columns <= 0 || grid.rows <= 0 || grid.points.empty())
        return TPointD(0, 0);
    return grid.Extrapolated(c, r);
}

// ---- Renderers and transforms, once over the formats ----

template <class TTiled>
bool WarpQuadTiled(const TWarpParams& params, TTiled& dst, const TTiled& src, const CImageTile8* coverage,
                   const TQuad& quad)
{
    using Write = typename warp::TSameFormatWrite<TTiled>::Type;
    // Tile column by tile column: a column's rows reuse the source pixels still in cache.
    return warp::WarpQuadWith<TTiled, warp::TTiledColumnRows<TTiled>, Write>(params, dst, src, coverage, quad, -1);
}

// The source pixels a small quad can read (the box of its source corners and the bicubic margin) asked of
// memory early: a hint only, nothing is read. Quads of more than kPrefetchQuadPixels source pixels and
// packed 1-bit sources are left to the caches.
constexpr int64_t kPrefetchQuadPixels = 1 << 16;

template <class TTiled>
void PrefetchQuadSource(const TTiled& src, const TQuad& q)
{
    // A compile-time branch: for the 1-bit format the body is discarded and the function does
    // nothing.
    if constexpr (!std::is_same_v<TTiled, CImageTile1>) {
        using V = typename TTiled::Value;
        constexpr int kShift = TTiled::kShift, kMask = TTiled::kSide - 1;
        // Assumes cache lines of 64 bytes. A 4-byte value gives 16 pixels per line, an 8-byte one
        // 8. The mask in the loop below needs this to be a power of two.
        constexpr int kLine = std::max<int>(1, 64 / int(sizeof(V)));  // pixels per cache line
        if (q.count < 1)
            return;
        double u0 = q.vertices[0].u, u1 = u0, v0 = q.vertices[0].v, v1 = v0;
        for (int i = 1; i < q.count; ++i) {
            u0 = std::min(u0, q.vertices[i].u);
            u1 = std::max(u1, q.vertices[i].u);
            v0 = std::min(v0, q.vertices[i].v);
            v1 = std::max(v1, q.vertices[i].v);
        }
        // Each test is negated so that a NaN bound, for which every comparison is false, also
        // returns. The limits keep the conversions to int below within range. Leaving here costs
        // no more than the hint; the quad is still drawn.
        if (!(u1 - u0 < 4096.0) || !(v1 - v0 < 4096.0) || !(u0 > -1.0e6) || !(v0 > -1.0e6) || !(u1 < 1.0e6) ||
            !(v1 < 1.0e6))
            return;
        // With u from 10.3 to 20.6 the columns are 8 to 23, before clipping to the image. A quad
        // that lies wholly outside the source ends with x1 below x0 and is dropped by the next
        // test.
        const int x0 = std::max(0, int(std::floor(u0)) - 2), x1 = std::min(src.Width() - 1, int(std::ceil(u1)) + 2);
        const int y0 = std::max(0, int(std::floor(v0)) - 2), y1 = std::min(src.Height() - 1, int(std::ceil(v1)) + 2);
        if (x1 < x0 || y1 < y0 || int64_t(x1 - x0 + 1) * (y1 - y0 + 1) > kPrefetchQuadPixels)
            return;
        for (int y = y0; y <= y1; ++y) {
            // Splits y into a tile row and a row within the tile. With tiles of 128, y = 300 is
            // tile row 2 and inner row 44, which starts 44 * 128 = 5632 pixels into the tile's
            // data.
            const ptrdiff_t rowTiles = ptrdiff_t(y >> kShift) * src.TilesX();
            const ptrdiff_t inTile = ptrdiff_t(y & kMask) << kShift;
            // Starts at the line boundary at or below x0, so with 16 pixels per line x0 = 37
            // starts at 32; as x0 is not negative, neither is the start. A null entry in the tile
            // table has no pixels to fetch and is passed over.
            for (int x = x0 & ~(kLine - 1); x <= x1; x += kLine)
                if (const auto* tile = src.Tiles()[rowTiles + (x >> kShift)])
                    __builtin_prefetch(tile->Data() + inTile + (x & kMask));
        }
    }
}

template <class TTiled>
void DrawQuadList(const TWarpParams& params, TTiled& dst, const TTiled& src, const TQuadList& quads,
                  TProgressFunc progress, TTileFinish* finish)
{
    // Reset before the early returns, so the caller does not mistake the results of an earlier
    // call for this one's. An empty quad list or the serial path leaves drawn empty and finished
    // false, which tells the caller that no tile was finished here.
    if (finish) {
        finish->drawn.clear();
        finish->finished = false;
    }
    // Also guards the access to quads[0] below.
    if (quads.empty())
        return;
    // The serial path needs no binning and draws directly into the destination. Neither finish nor
    // progress is used in it.
    if (!IsMultiThreadEnabled()) {
        // Each quad drawn while the next one's source pixels are fetched.
        PrefetchQuadSource(src, quads[0]);
        for (size_t i = 0; i < quads.size(); ++i) {
            // One quad ahead, so the fetch can proceed while the current quad is drawn. The first
            // quad was requested before the loop and the last has no successor.
            if (i + 1 < quads.size())
                PrefetchQuadSource(src, quads[i + 1]);
            WarpQuadTiled(params, dst, src, nullptr, quads[i]);
        }
        return;
    }
    // Lives for this call alone, which is enough because Run returns after its tasks are done.
    // SetFinish has to come before Run, which reads the finish while it builds the jobs.
    CTileJobSet set(dst);
    set.SetFinish(finish);
    for (const TQuad& q : quads) {
        TWarpItem* item = set.NewItem();
        // The overload follows from the type of src, the same TTiled as the destination, so the
        // item's kind matches the set and BinItem accepts it. Params and quad are copied into the
        // item; src is kept as a pointer. Binning in list order preserves the order in which
        // overlapping quads compose.
        item->SetWarp(params, q, &src);
        set.BinItem(item);
    }
    set.Run(progress);
}

template <class TTiled>
void TransformFree(const TWarpParams& params, TTiled& dst, const TTiled& src, double cx, double cy, double angle,
                   double sx, double sy, bool flip, TProgressFunc progress, TTileFinish* finish)
{
    // A list of one quad, so that the free transform also goes through DrawQuadList and is shared
    // out by tiles when multithreading is on.
    const TQuadList quads{MakeFreeQuad(cx, cy, angle, sx, sy, flip, src.Width(), src.Height())};
    DrawQuadList(params, dst, src, quads, progress, finish);
}

template <class TTiled>
void TransformDistort(const TWarpParams& params, TTiled& dst, const TTiled& src, const CTransformTool& tool,
                      TProgressFunc progress, TTileFinish* finish)
{
    const int w = src.Width(), h = src.Height();
    const TQuad quad = MakeDistortQuad(tool, w, h);
    TQuadList quads;
    // The split is tried only with the perspective flag set; 6 levels give 64 x 64 = 4096 quads.
    // If it is off or the split fails, for instance on a quad that is not convex, the bilinear
    // grid takes over, with 30 x 30 = 900 quads for a 1920 x 1080 source. The clear makes sure
    // that no cells of the two methods can mix.
    if (!tool.IsPerspective() || !SplitQuadPerspective(kDistortPerspectiveLevels, quad, quads)) {
        quads.clear();
        SubdivideQuadGrid(DistortCellCount(w, h), quad, quads);
    }
    DrawQuadList(params, dst, src, quads, progress, finish);
}

template <class TTiled>
void TransformMesh(const TWarpParams& params, TTiled& dst, const TTiled& src, const CTransformTool& tool,
                   int subdivisions, TProgressFunc progress, TTileFinish* finish)
{
    TQuadList quads;
    // The returned row count is not needed: a mesh too small to split leaves the list empty, and
    // DrawQuadList then resets finish and draws nothing.
    SplitMesh(subdivisions, MakeMeshGrid(tool, src.Width(), src.Height()), quads);
    DrawQuadList(params, dst, src, quads, progress, finish);
}

template <class TTiled>
static void DrawQuadBilinearSplitOf(int n, const TWarpParams& params, TTiled& dst, const TTiled& src,
                                    const TQuad& quad)
{
    // The quads are drawn in the order the grid lists them, on the calling thread. The null
    // coverage means that no mask limits the drawing.
    TQuadList quads;
    SubdivideQuadGrid(n, quad, quads);
    for (const TQuad& q : quads)
        WarpQuadTiled(params, dst, src, nullptr, q);
}

template <class TTiled>
static bool DrawQuadPerspectiveSplitOf(int levels, const TWarpParams& params, TTiled& dst, const TTiled& src,
                                       const TQuad& quad)
{
    TQuadList quads;
    // The whole split is complete before the first quad is drawn, so a false return leaves the
    // destination untouched and the caller can fall back to another method.
    if (!SplitQuadPerspective(levels, quad, quads))
        return false;
    for (const TQuad& q : quads)
        WarpQuadTiled(params, dst, src, nullptr, q);
    return true;
}

// The template bodies are in a source file, so other sources can link just to the instantiations
// made here. A template newly declared in the header, or a changed signature, needs its line in
// this macro too.
#define INKTHISTLE_TRANSFORM_KERNELS(TTiled)                                                                      \
    template bool WarpQuadTiled(const TWarpParams&, TTiled&, const TTiled&, const CImageTile8*, const TQuad&);   \
    template void DrawQuadList(const TWarpParams&, TTiled&, const TTiled&, const TQuadList&, TProgressFunc,      \
                               TTileFinish*);                                                           \
    template void TransformFree(const TWarpParams&, TTiled&, const TTiled&, double, double, double, double,      \
                                double, bool, TProgressFunc, TTileFinish*);                             \
    template void TransformDistort(const TWarpParams&, TTiled&, const TTiled&, const CTransformTool&,            \
                                   TProgressFunc, TTileFinish*);                                        \
    template void TransformMesh(const TWarpParams&, TTiled&, const TTiled&, const CTransformTool&, int,          \
                                TProgressFunc, TTileFinish*);
// One expansion per tiled format; a further format would need a line here and one in the member
// list at the end. Those members paste N into the function and image names and forward to the
// templates, where the type is deduced from the images. They pass no finish, so the header's
// default of null applies and their tiles are neither compacted nor reported.
INKTHISTLE_TRANSFORM_KERNELS(CImageTile1)
INKTHISTLE_TRANSFORM_KERNELS(CImageTile8)
INKTHISTLE_TRANSFORM_KERNELS(CImageTile16)
INKTHISTLE_TRANSFORM_KERNELS(CImageTile32)
INKTHISTLE_TRANSFORM_KERNELS(CImageTile64)
#undef INKTHISTLE_TRANSFORM_KERNELS

// ---- The members of each family ----

#define INKTHISTLE_TRANSFORM_MEMBERS(N)                                                                           \
    bool WarpQuadTiled##N(const TWarpParams& p, CImageTile##N& d, const CImageTile##N& s, const CImageTile8* c, \
                          const TQuad& q)                                                                        \
    {                                                                                                            \
        return WarpQuadTiled(p, d, s, c, q);                                                                     \
    }                                                                                                            \
    void DrawQuadBilinearSplit##N(int n, const TWarpParams& p, CImageTile##N& d, const CImageTile##N& s,        \
                                  const TQuad& q)                                                                \
    {                                                                                                            \
        DrawQuadBilinearSplitOf(n, p, d, s, q);                                                                  \
    }                                                                                                            \
    bool DrawQuadPerspectiveSplit##N(int l, const TWarpParams& p, CImageTile##N& d, const CImageTile##N& s,     \
                                     const TQuad& q)                                                             \
    {                                                                                                            \
        return DrawQuadPerspectiveSplitOf(l, p, d, s, q);                                                        \
    }                                                                                                            \
    void TransformFree##N(const TWarpParams& p, CImageTile##N& d, const CImageTile##N& s, double cx, double cy, \
                          double a, double sx, double sy, bool f, TProgressFunc pr)                              \
    {                                                                                                            \
        TransformFree(p, d, s, cx, cy, a, sx, sy, f, pr);                                                        \
    }                                                                                                            \
    void TransformDistort##N(const TWarpParams& p, CImageTile##N& d, const CImageTile##N& s,                    \
                             const CTransformTool& t, TProgressFunc pr)                                          \
    {                                                                                                            \
        TransformDistort(p, d, s, t, pr);                                                                        \
    }                                                                                                            \
    void TransformMesh##N(const TWarpParams& p, CImageTile##N& d, const CImageTile##N& s,                       \
                          const CTransformTool& t, int k, TProgressFunc pr)                                      \
    {                                                                                                            \
        TransformMesh(p, d, s, t, k, pr);                                                                        \
    }
INKTHISTLE_TRANSFORM_MEMBERS(1)
INKTHISTLE_TRANSFORM_MEMBERS(8)
INKTHISTLE_TRANSFORM_MEMBERS(16)
INKTHISTLE_TRANSFORM_MEMBERS(32)
INKTHISTLE_TRANSFORM_MEMBERS(64)
#undef INKTHISTLE_TRANSFORM_MEMBERS
