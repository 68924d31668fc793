#include "tools/transform_kernels.h"

#include <algorithm>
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
    return std::max({kDistortMinCells, w / kDistortCellPixels, h / kDistortCellPixels});
}

bool IsQuadConvex(const TQuad& quad)
{
    if (quad.count != 4)
        return false;
    TPolygon corners;
    for (int i = 0; i < 4; ++i)
        corners.emplace_back(quad.vertices[i].x, quad.vertices[i].y);
    return PolygonConvexity(corners) == 1;
}

bool SplitQuadPerspective(int levels, const TQuad& quad, TQuadList& list)
{
    return SubdividePerspective(levels, quad, list);
}

TQuadVertex QuadBilinearPoint(int n, const TQuad& quad, int i, int j) { return QuadGridPoint(quad, i, j, n); }

int SplitMesh(int k, const TMeshGrid& grid, TQuadList& list)
{
    if (list.empty()) {
        BuildMeshQuads(k, grid, list);
        return list.empty() ? 0 : grid.rows - 1;
    }
    TQuadList cells;
    BuildMeshQuads(k, grid, cells);
    if (cells.empty())
        return 0;
    list.insert(list.end(), cells.begin(), cells.end());
    return grid.rows - 1;
}

TPointD MeshPointExtrapolated(const TMeshGrid& grid, int c, int r)
{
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
    return warp::WarpQuadWith<TTiled, warp::TTiledColumnRows<TTiled>, Write>(params, dst, src, coverage, quad, -1);
}

template <class TTiled>
void DrawQuadList(const TWarpParams& params, TTiled& dst, const TTiled& src, const TQuadList& quads,
                  TProgressFunc progress)
{
    if (quads.empty())
        return;
    if (!IsMultiThreadEnabled()) {
        for (const TQuad& q : quads)
            WarpQuadTiled(params, dst, src, nullptr, q);
        return;
    }
    CTileJobSet set(dst);
    for (const TQuad& q : quads) {
        TWarpItem* item = set.NewItem();
        item->SetWarp(params, q, &src);
        set.BinItem(item);
    }
    set.Run(progress);
}

template <class TTiled>
void TransformFree(const TWarpParams& params, TTiled& dst, const TTiled& src, double cx, double cy, double angle,
                   double sx, double sy, bool flip, TProgressFunc progress)
{
    const TQuadList quads{MakeFreeQuad(cx, cy, angle, sx, sy, flip, src.Width(), src.Height())};
    DrawQuadList(params, dst, src, quads, progress);
}

template <class TTiled>
void TransformDistort(const TWarpParams& params, TTiled& dst, const TTiled& src, const CTransformTool& tool,
                      TProgressFunc progress)
{
    const int w = src.Width(), h = src.Height();
    const TQuad quad = MakeDistortQuad(tool, w, h);
    TQuadList quads;
    if (!tool.IsPerspective() || !SplitQuadPerspective(kDistortPerspectiveLevels, quad, quads)) {
        quads.clear();
        SubdivideQuadGrid(DistortCellCount(w, h), quad, quads);
    }
    DrawQuadList(params, dst, src, quads, progress);
}

template <class TTiled>
void TransformMesh(const TWarpParams& params, TTiled& dst, const TTiled& src, const CTransformTool& tool,
                   int subdivisions, TProgressFunc progress)
{
    TQuadList quads;
    SplitMesh(subdivisions, MakeMeshGrid(tool, src.Width(), src.Height()), quads);
    DrawQuadList(params, dst, src, quads, progress);
}

template <class TTiled>
static void DrawQuadBilinearSplitOf(int n, const TWarpParams& params, TTiled& dst, const TTiled& src,
                                    const TQuad& quad)
{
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
    if (!SplitQuadPerspective(levels, quad, quads))
        return false;
    for (const TQuad& q : quads)
        WarpQuadTiled(params, dst, src, nullptr, q);
    return true;
}

#define INKTHISTLE_TRANSFORM_KERNELS(TTiled)                                                                      \
    template bool WarpQuadTiled(const TWarpParams&, TTiled&, const TTiled&, const CImageTile8*, const TQuad&);   \
    template void DrawQuadList(const TWarpParams&, TTiled&, const TTiled&, const TQuadList&, TProgressFunc);     \
    template void TransformFree(const TWarpParams&, TTiled&, const TTiled&, double, double, double, double,      \
                                double, bool, TProgressFunc);                                                    \
    template void TransformDistort(const TWarpParams&, TTiled&, const TTiled&, const CTransformTool&,            \
                                   TProgressFunc);                                                               \
    template void TransformMesh(const TWarpParams&, TTiled&, const TTiled&, const CTransformTool&, int,          \
                                TProgressFunc);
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
