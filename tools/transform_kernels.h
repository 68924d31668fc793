#pragma once
// The per-format transform kernels: the source image placed by the free transform (one quad), the
// four-corner distort (a perspective split of the corner quad, or a bilinear grid of it) or the mesh (the
// cells of a Catmull-Rom surface), cut into small quads and drawn into the destination by a scanline
// inverse mapping.
//
// The rows are scan-converted by the warp renderers' loop (render/warp_scan.h), so a committed transform
// and its preview map every pixel alike. Writes compose over the destination: colour images blend the
// sample at the opacity, 16-bit images lerp toward it, 8-bit images raise toward 255 by the sample and
// 1-bit images set the bits that are set in the sample.
//
// Drawing a quad list: with multithreading on, the quads go through the tile-parallel apply engine
// (tools/tile_job_set.h), one task per destination tile; with it off, the whole-image renderer draws them
// one after the other. Both give the same pixels. A destination tile that cannot be allocated is left out
// and raises the out-of-memory flag.
//
// Threads: the kernels run on the calling thread and return after all their tasks ran; the destination
// must not be used by anyone else during the call. The whole-image renderers are serial and use the
// destination's first row buffer.

#include <cstdint>
#include <vector>

#include "core/raster/quad.h"
#include "core/tile/pixel_writer.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "render/warp_geometry.h"

struct TTileFinish;

class CTransformTool;

// The paint record of a warp: filter (0 nearest, 1 bilinear, 2 bicubic), wrap (the repeat flag) and
// opacity are read; colour is carried.
using koru::TWarpParams;

// Cells per side and levels the four-corner transform splits into, and the commit's subdivisions per mesh
// cell.
constexpr int kDistortMinCells = 10;
constexpr int kDistortCellPixels = 64;
constexpr int kDistortPerspectiveLevels = 6;
constexpr int kMeshCommitSubdivisions = 40;

// ---- Quads ----

// The four corners of the source rectangle (0, 0, w, h) placed by the free transform: corner (X, Y) of the
// centred rectangle goes to (cx + sx X cos a - sy Y sin a, cy + sy Y cos a + sx X sin a); the source corners
// ride along as (u, v), the two u swapped when flipped.
TQuad MakeFreeQuad(double cx, double cy, double angle, double scaleX, double scaleY, bool flip, int w, int h);
// The tool's corners 0..3 with source positions (0, 0), (w, 0), (w, h), (0, h), u mirrored when flipped.
TQuad MakeDistortQuad(const CTransformTool& tool, int w, int h);
// The tool's mesh points with u = w c / (C - 1), v = h r / (R - 1); empty for fewer than two of either.
TMeshGrid MakeMeshGrid(const CTransformTool& tool, int w, int h);
// The four-corner transform's grid cells per side: the largest of 10, w / 64 and h / 64.
int DistortCellCount(int w, int h);

// The vertex positions, as a closed polygon, turn the same way at every vertex (four vertices only).
bool IsQuadConvex(const TQuad& quad);
// Appends the 2^levels x 2^levels perspective cells of the quad (rows outer); false, appending nothing,
// when the quad is not convex or a cell cannot be split.
bool SplitQuadPerspective(int levels, const TQuad& quad, TQuadList& list);
// Point (i, j) of the n x n bilinear grid over the quad.
TQuadVertex QuadBilinearPoint(int n, const TQuad& quad, int i, int j);
// Appends the k x k quads of every mesh cell (cells and sub-cells rows outer); returns the number of mesh
// cell rows (0 for a grid of fewer than two rows or columns).
int SplitMesh(int k, const TMeshGrid& grid, TQuadList& list);
// Point (c, r) of the grid, one step beyond an edge the inner neighbour mirrored across the edge point;
// (0, 0) for an empty grid.
TPointD MeshPointExtrapolated(const TMeshGrid& grid, int c, int r);

// ---- Whole-image renderers ----
// The quad drawn from src into dst, serially; with a coverage image (destination coordinates) each pixel
// is drawn at its coverage and one of coverage 0 is left alone. False when the quad has fewer than 3
// vertices.
bool WarpQuadTiled1(const TWarpParams& params, koru::CImageTile1& dst, const koru::CImageTile1& src,
                    const koru::CImageTile8* coverage, const TQuad& quad);
bool WarpQuadTiled8(const TWarpParams& params, koru::CImageTile8& dst, const koru::CImageTile8& src,
                    const koru::CImageTile8* coverage, const TQuad& quad);
bool WarpQuadTiled16(const TWarpParams& params, koru::CImageTile16& dst, const koru::CImageTile16& src,
                     const koru::CImageTile8* coverage, const TQuad& quad);
bool WarpQuadTiled32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src,
                     const koru::CImageTile8* coverage, const TQuad& quad);
bool WarpQuadTiled64(const TWarpParams& params, koru::CImageTile64& dst, const koru::CImageTile64& src,
                     const koru::CImageTile8* coverage, const TQuad& quad);

// ---- Split and draw (serial, whole-image renderer, no coverage) ----
// The n x n bilinear grid of the quad.
void DrawQuadBilinearSplit1(int n, const TWarpParams& params, koru::CImageTile1& dst, const koru::CImageTile1& src,
                            const TQuad& quad);
void DrawQuadBilinearSplit8(int n, const TWarpParams& params, koru::CImageTile8& dst, const koru::CImageTile8& src,
                            const TQuad& quad);
void DrawQuadBilinearSplit16(int n, const TWarpParams& params, koru::CImageTile16& dst,
                             const koru::CImageTile16& src, const TQuad& quad);
void DrawQuadBilinearSplit32(int n, const TWarpParams& params, koru::CImageTile32& dst,
                             const koru::CImageTile32& src, const TQuad& quad);
void DrawQuadBilinearSplit64(int n, const TWarpParams& params, koru::CImageTile64& dst,
                             const koru::CImageTile64& src, const TQuad& quad);
// The perspective split of the quad in levels; false, drawing nothing, when SplitQuadPerspective fails.
bool DrawQuadPerspectiveSplit1(int levels, const TWarpParams& params, koru::CImageTile1& dst,
                               const koru::CImageTile1& src, const TQuad& quad);
bool DrawQuadPerspectiveSplit8(int levels, const TWarpParams& params, koru::CImageTile8& dst,
                               const koru::CImageTile8& src, const TQuad& quad);
bool DrawQuadPerspectiveSplit16(int levels, const TWarpParams& params, koru::CImageTile16& dst,
                                const koru::CImageTile16& src, const TQuad& quad);
bool DrawQuadPerspectiveSplit32(int levels, const TWarpParams& params, koru::CImageTile32& dst,
                                const koru::CImageTile32& src, const TQuad& quad);
bool DrawQuadPerspectiveSplit64(int levels, const TWarpParams& params, koru::CImageTile64& dst,
                                const koru::CImageTile64& src, const TQuad& quad);

// ---- Transforms: the whole of src drawn into dst ----
// Free: the one quad of MakeFreeQuad.
void TransformFree1(const TWarpParams& params, koru::CImageTile1& dst, const koru::CImageTile1& src, double cx,
                    double cy, double angle, double scaleX, double scaleY, bool flip, TProgressFunc progress);
void TransformFree8(const TWarpParams& params, koru::CImageTile8& dst, const koru::CImageTile8& src, double cx,
                    double cy, double angle, double scaleX, double scaleY, bool flip, TProgressFunc progress);
void TransformFree16(const TWarpParams& params, koru::CImageTile16& dst, const koru::CImageTile16& src, double cx,
                     double cy, double angle, double scaleX, double scaleY, bool flip, TProgressFunc progress);
void TransformFree32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src, double cx,
                     double cy, double angle, double scaleX, double scaleY, bool flip, TProgressFunc progress);
void TransformFree64(const TWarpParams& params, koru::CImageTile64& dst, const koru::CImageTile64& src, double cx,
                     double cy, double angle, double scaleX, double scaleY, bool flip, TProgressFunc progress);
// Four-corner: the tool's corners in destination pixels; with the tool's perspective flag the split of
// kDistortPerspectiveLevels levels, else (or when that split fails) the DistortCellCount grid.
void TransformDistort1(const TWarpParams& params, koru::CImageTile1& dst, const koru::CImageTile1& src,
                       const CTransformTool& tool, TProgressFunc progress);
void TransformDistort8(const TWarpParams& params, koru::CImageTile8& dst, const koru::CImageTile8& src,
                       const CTransformTool& tool, TProgressFunc progress);
void TransformDistort16(const TWarpParams& params, koru::CImageTile16& dst, const koru::CImageTile16& src,
                        const CTransformTool& tool, TProgressFunc progress);
void TransformDistort32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src,
                        const CTransformTool& tool, TProgressFunc progress);
void TransformDistort64(const TWarpParams& params, koru::CImageTile64& dst, const koru::CImageTile64& src,
                        const CTransformTool& tool, TProgressFunc progress);
// Mesh: the tool's mesh points in destination pixels, every cell cut into subdivisions x subdivisions quads.
void TransformMesh1(const TWarpParams& params, koru::CImageTile1& dst, const koru::CImageTile1& src,
                    const CTransformTool& tool, int subdivisions, TProgressFunc progress);
void TransformMesh8(const TWarpParams& params, koru::CImageTile8& dst, const koru::CImageTile8& src,
                    const CTransformTool& tool, int subdivisions, TProgressFunc progress);
void TransformMesh16(const TWarpParams& params, koru::CImageTile16& dst, const koru::CImageTile16& src,
                     const CTransformTool& tool, int subdivisions, TProgressFunc progress);
void TransformMesh32(const TWarpParams& params, koru::CImageTile32& dst, const koru::CImageTile32& src,
                     const CTransformTool& tool, int subdivisions, TProgressFunc progress);
void TransformMesh64(const TWarpParams& params, koru::CImageTile64& dst, const koru::CImageTile64& src,
                     const CTransformTool& tool, int subdivisions, TProgressFunc progress);

// ---- The same, written once over the formats (instantiated for the five tiled formats) ----
template <class TTiled>
bool WarpQuadTiled(const TWarpParams& params, TTiled& dst, const TTiled& src, const koru::CImageTile8* coverage,
                   const TQuad& quad);
// The quads in list order: the apply engine with multithreading on, else the whole-image renderer.
// With finish given, the apply engine's tasks finish their tiles so (CTileJobSet::SetFinish); the
// whole-image renderer leaves finish->drawn empty and does nothing of it.
template <class TTiled>
void DrawQuadList(const TWarpParams& params, TTiled& dst, const TTiled& src, const TQuadList& quads,
                  TProgressFunc progress, TTileFinish* finish = nullptr);
template <class TTiled>
void TransformFree(const TWarpParams& params, TTiled& dst, const TTiled& src, double cx, double cy, double angle,
                   double scaleX, double scaleY, bool flip, TProgressFunc progress,
                   TTileFinish* finish = nullptr);
template <class TTiled>
void TransformDistort(const TWarpParams& params, TTiled& dst, const TTiled& src, const CTransformTool& tool,
                      TProgressFunc progress, TTileFinish* finish = nullptr);
template <class TTiled>
void TransformMesh(const TWarpParams& params, TTiled& dst, const TTiled& src, const CTransformTool& tool,
                   int subdivisions, TProgressFunc progress, TTileFinish* finish = nullptr);
