#pragma once
// The transform preview's drawing steps: while the transform tool holds layers lifted, their sources are
// warped at a pyramid level into a tile's scratch images without changing the layers.
//
// Coordinates: rect is the tile's area in canvas pixels and scale the level's (0.5^level); a preview image
// has its pixel (0, 0) at the tile's origin. Written over the tool type (the transform tool of tools/),
// which the caller passes: GetMode-style queries, the corners, the mesh and the per-layer entries with
// their sources (moving image at level 0, its pyramid above).
//
// Threads: PrepareTransformPreview runs on the calling thread before the tiles; it sets the tool's distort
// corners from the free transform and builds the mesh quad lists. The render steps only read the
// document, the tool and the lists, and write their own destination: tile tasks may run them side by side.

#include <cmath>

#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "render/warp_geometry.h"
#include "render/warp_quad.h"

// Grid cells per side, perspective depth and mesh cells per side of the preview.
constexpr int kPreviewGridCells = 10;
constexpr int kPreviewPerspectiveDepth = 3;
constexpr int kPreviewMeshCells = 8;

// The mesh quads of the last full refresh, in canvas coordinates.
struct TPreviewQuadLists {
    TQuadList pixels;
    TQuadList mask;
};

namespace transform_preview {

// Level 1..10 of an entry source's pyramid (8-bit for 1-bit sources); null without one.
template <class TEntryImage>
auto PyramidLevel(const TEntryImage& image, int level) -> decltype(image.pyramid->GetLevel(level))
{
    return image.IsPresent() && image.pyramid ? image.pyramid->GetLevel(level) : nullptr;
}

// The source itself (level 0); null without one.
template <class TEntryImage>
auto MovingImage(const TEntryImage& image) -> decltype(image.moving.get())
{
    return image.IsPresent() ? image.moving.get() : nullptr;
}

// The level image of an entry's source of 8 bits or more: the moving image at level 0, its pyramid's
// level above.
template <class TEntryImage>
auto LevelImage(const TEntryImage& image, int level) -> decltype(image.moving.get())
{
    return level <= 0 ? MovingImage(image) : PyramidLevel(image, level);
}

}  // namespace transform_preview

// The tool is active, the layer's own selected flag is set and no enclosing folder is selected.
template <class TTool>
bool IsLayerTransformed(const CDocument& document, const TTool& tool, int index)
{
    return tool.IsActive() && document.GetLayers().IsSelected(index) && !document.IsInSelectedFolder(index);
}

// The placement of the free transform for the tile.
template <class TTool>
TTransformPlacement PreviewPlacement(const TTool& tool, double scale, const TRect& rect)
{
    const TRect& s = tool.GetSourceRect();
    TTransformPlacement p;
    p.centreX = (tool.GetOffsetXSnapped() + s.x + s.w * 0.5 - rect.x) * scale;
    p.centreY = (tool.GetOffsetYSnapped() + s.y + s.h * 0.5 - rect.y) * scale;
    p.angle = tool.GetAngle();
    p.scaleX = tool.GetScaleX();
    p.scaleY = tool.GetScaleY();
    p.flip = tool.IsFlipped() ? 1 : 0;
    return p;
}

// Rebuilds the mesh quad lists for the level: for every transformed layer, the mask list when its mask is
// an edit target, enabled, the tool is in mesh mode and the mask source has a level image; the pixel list
// when its pixels are an edit target and the source of its kind has a level image (every mode). Later
// layers overwrite earlier ones.
template <class TTool>
void PrepareMeshQuads(const CDocument& document, const TTool& tool, int level, TPreviewQuadLists& lists)
{
    lists.pixels.clear();
    lists.mask.clear();
    for (int i = 0; i < document.GetLayerCount(); ++i) {
        const CLayer* layer = document.GetLayer(i);
        const int e = tool.FindLayerEntry(i);
        if (!layer || e < 0 || !IsLayerTransformed(document, tool, i))
            continue;
        const auto& entry = tool.GetEntry(e);
        bool pixels = false, mask = false;
        layer->GetEditTargets(pixels, mask);
        TMeshGrid grid;
        if (mask && layer->IsMaskEnabled() && tool.IsMesh()) {
            if (const auto* m = transform_preview::LevelImage(entry.Mask(), level)) {
                BuildMeshGrid(grid, tool, m->Width(), m->Height());
                BuildMeshQuads(kPreviewMeshCells, grid, lists.mask);
            }
        }
        if (!pixels)
            continue;
        int w = -1, h = -1;
        auto take = [&](const auto* img) {
            if (img) {
                w = img->Width();
                h = img->Height();
            }
        };
        switch (layer->GetKind()) {
        case kLayer64bpp: take(transform_preview::LevelImage(entry.Image64(), level)); break;
        case kLayer32bpp:
        case kLayerFolder:
        case kLayerPen: take(transform_preview::LevelImage(entry.Image32(), level)); break;
        case kLayer8bpp: take(transform_preview::LevelImage(entry.Image8(), level)); break;
        case kLayer1bpp:
            if (level <= 0)
                take(transform_preview::MovingImage(entry.Image1()));
            else
                take(transform_preview::PyramidLevel(entry.Image1(), level));
            break;
        default: break;
        }
        if (w >= 0) {
            BuildMeshGrid(grid, tool, w, h);
            BuildMeshQuads(kPreviewMeshCells, grid, lists.pixels);
        }
    }
}

// What runs once before the tiles: the distort corners of a free transform, then the mesh quad lists.
template <class TTool>
void PrepareTransformPreview(const CDocument& document, TTool& tool, int level, TPreviewQuadLists& lists)
{
    if (tool.IsActive() && tool.IsFree())
        tool.ComputeCorners();
    PrepareMeshQuads(document, tool, level, lists);
}

namespace transform_preview {

// One source through the mode's quads: free one quad, distort perspective (falling back to the grid when
// refused or off) or the grid, mesh the stored quads. Quad-level renderer r(quad), mesh driver m(list).
template <class TTool, class TRender, class TMesh>
void Draw(const TTool& tool, double w, double h, double scale, const TRect& rect, const TQuadList& meshQuads,
          const TRender& render, const TMesh& mesh)
{
    if (tool.IsMesh()) {
        mesh(meshQuads, scale, -double(rect.x), -double(rect.y));
        return;
    }
    TQuad quad;
    if (tool.IsDistort()) {
        DistortQuadVertices(quad, tool, w, h, scale, rect);
        TQuadList list;
        if (!tool.IsPerspective() || !SubdividePerspective(kPreviewPerspectiveDepth, quad, list)) {
            list.clear();
            SubdivideQuadGrid(kPreviewGridCells, quad, list);
        }
        for (const TQuad& q : list)
            render(q);
        return;
    }
    TransformQuadVertices(PreviewPlacement(tool, scale, rect), 0, 0, w, h, quad);
    render(quad);
}

}  // namespace transform_preview

// Step 3 of a layer's preview: the source of the layer's kind at the level warped into the cleared 32-bit
// scratch (the tile's size). False when the kind shows no preview or the source has no level image.
template <class TTool, class TEntry>
bool RenderPreviewPixels(const TTool& tool, const TEntry& entry, const CLayer& layer, int level, int mode,
                         const TRect& rect, const TPreviewQuadLists& lists, koru::CImageTile32& scratch)
{
    using namespace transform_preview;
    const double scale = std::ldexp(1.0, -level);
    TWarpParams params;
    params.colour = layer.GetColor();
    params.filter = mode;
    params.wrap = false;
    params.opacity = 255;
    auto run = [&](const auto* src, auto quadFn, auto meshFn) {
        if (!src)
            return false;
        transform_preview::Draw(
            tool, src->Width(), src->Height(), scale, rect, lists.pixels,
            [&](const TQuad& q) { quadFn(params, scratch, *src, nullptr, q); },
            [&](const TQuadList& l, double s, double dx, double dy) { meshFn(params, scratch, *src, l, s, dx, dy); });
        return true;
    };
    switch (layer.GetKind()) {
    case kLayer64bpp: return run(LevelImage(entry.Image64(), level), WarpQuad64To32, WarpMesh64To32);
    case kLayer32bpp:
    case kLayerFolder:
    case kLayerPen: return run(LevelImage(entry.Image32(), level), WarpQuad32To32, WarpMesh32To32);
    case kLayer8bpp: return run(LevelImage(entry.Image8(), level), WarpQuad8To32, WarpMesh8To32);
    case kLayer1bpp:
        if (level <= 0)
            return run(MovingImage(entry.Image1()), WarpQuad1To32, WarpMesh1To32);
        return run(PyramidLevel(entry.Image1(), level), WarpQuad8To32, WarpMesh8To32);
    default: return false;
    }
}

// Step 1 of a layer's preview with pixels and mask both targeted: the mask source at the level warped into
// the plain 16-bit image (the tile's size), which the caller cleared to 0. False without a level image.
template <class TTool, class TEntry>
bool RenderPreviewMask(const TTool& tool, const TEntry& entry, int level, int mode, const TRect& rect,
                       const TPreviewQuadLists& lists, koru::CImage16& out)
{
    const auto* src = transform_preview::LevelImage(entry.Mask(), level);
    if (!src)
        return false;
    TWarpParams params;
    params.filter = mode;
    transform_preview::Draw(
        tool, src->Width(), src->Height(), std::ldexp(1.0, -level), rect, lists.mask,
        [&](const TQuad& q) { WarpQuad16To16(params, out, *src, nullptr, q); },
        [&](const TQuadList& l, double s, double dx, double dy) { WarpMesh16To16(params, out, *src, l, s, dx, dy); });
    return true;
}

// A mask transformed alone: its source at the level in grey (0xff808080, the mask as alpha) into the
// 32-bit image of the tile's size, filled with 0 by the caller; the caller blits it onto the tile with
// op 27. False without a level image.
template <class TTool, class TEntry>
bool RenderTransformedMaskGrey(const TTool& tool, const TEntry& entry, int level, int mode, const TRect& rect,
                               const TPreviewQuadLists& lists, koru::CImageTile32& out)
{
    const auto* src = transform_preview::LevelImage(entry.Mask(), level);
    if (!src)
        return false;
    TWarpParams params;
    params.colour = 0xff808080u;
    params.filter = mode;
    transform_preview::Draw(
        tool, src->Width(), src->Height(), std::ldexp(1.0, -level), rect, lists.mask,
        [&](const TQuad& q) { WarpQuad16To32(params, out, *src, nullptr, q); },
        [&](const TQuadList& l, double s, double dx, double dy) { WarpMesh16To32(params, out, *src, l, s, dx, dy); });
    return true;
}
