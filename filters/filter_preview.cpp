// The filter preview's capture: level copies of the target layers over the visible canvas.

#include "filters/base/filter_preview.h"

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "canvas/base/canvas_view.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/filter_area.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "tools/base/selection.h"

namespace {

// Copies the part of the target layers that the view shows, taken at the pyramid level of its
// zoom, into images owned by the preview's entries. Capture makes an entry per layer index, gets
// the visible rectangle in that layer's level coordinates from GetLevelRect, widens it by the
// margin and has FilterPreviewCopy fill the entry. GetLevelRect also leaves the scale, the offsets
// and the selection's level in members, so these describe the layer and offset kind of its latest
// call. GetSelectionOutlineInfo therefore calls it before using them.
int FilterPreviewTrunc(double v) { return int(std::trunc(v)); }

// The pyramid level of the view's zoom; -1 without a view or a level.
int FilterPreviewLevel(const CCanvasView* view, double& scale)
{
    // Set before any return, so a caller that goes on after -1 still multiplies by 1.
    scale = 1.0;
    if (!view)
        return -1;
    const TPyramidLevel pl = view->GetTransform().GetPyramidLevel();
    if (pl.level < 0)
        return -1;
    scale = pl.scale;
    return pl.level;
}

// Level k of a pyramid whose level 0 is image.
template <class TPyramid, class TTiled>
const TTiled* FilterPreviewSource(const TPyramid& pyramid, const TTiled& image, int level)
{
    // Callers rule out -1 first, since every value but 0 is handed to the pyramid.
    // FilterPreviewCopy accepts a null level.
    return level == 0 ? &image : pyramid.GetLevel(level);
}

// rect of source blitted with Or onto the empty copy (that is, copied).
template <class TTiled>
void FilterPreviewBlit(TTiled& copy, const TTiled& source, const TRect& rect)
{
    // Edge strips come out empty when the rectangle lies on a tile border: with iy equal to r.y
    // the strip above has height 0.
    if (rect.w <= 0 || rect.h <= 0)
        return;
    // Or yields the source value only while the target bits are zero, so this cannot replace
    // pixels that are already filled.
    TBlendContext<typename TTiled::Value> ctx;
    ctx.Init(kOpOr);
    ctx.opacity = TBlendContext<typename TTiled::Value>::kFullOpacity;
    if constexpr (std::is_same_v<TTiled, koru::CImageTile8>)
        copy.BltRectNoMask(&ctx, rect.x, rect.y, source, rect.x, rect.y, rect.w, rect.h);
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile1>)
        copy.BlendRect(&ctx, rect.x, rect.y, source, rect.x, rect.y, rect.w, rect.h);
    else
        copy.BltRect(&ctx, rect.x, rect.y, source, rect.x, rect.y, rect.w, rect.h);
}

// A new copy of source's size holding the rectangle of source; null when the copy cannot be sized. The
// tiles wholly inside the rectangle are copied tile for tile, the edges blitted.
template <class TTiled>
std::unique_ptr<TTiled> FilterPreviewCopy(const TTiled* source, const TRect& rect)
{
    if (!source)
        return nullptr;
    auto copy = std::make_unique<TTiled>();
    // The copy has the size of the whole level, not of the rectangle, so a pixel has the same
    // coordinates in both.
    if (!copy->Resize(source->Width(), source->Height()))
        return nullptr;
    const TRect r = TRect::Intersected(rect, TRect(0, 0, source->Width(), source->Height()));
    constexpr int side = TTiled::kSide;
    // The first tile is rounded up and the end rounded down, leaving tiles that lie wholly inside.
    // With a side of 128, x = 100 and w = 300, c0 = 227 / 128 = 1 and c1 = 400 / 128 = 3: tiles 1
    // and 2 are copied, columns 100..127 and 384..399 are left to the blits.
    const int c0 = (r.x + side - 1) / side, c1 = (r.x + r.w) / side;
    const int r0 = (r.y + side - 1) / side, r1 = (r.y + r.h) / side;
    // One-bit images, and rectangles holding no whole tile (100 to 200 gives c0 = c1 = 1), are
    // blitted in one piece.
    if (std::is_same_v<TTiled, koru::CImageTile1> || r.w <= 0 || r.h <= 0 || c0 >= c1 || r0 >= r1) {
        FilterPreviewBlit(*copy, *source, rect);
        return copy;
    }
    for (int row = r0; row < r1; ++row)
        for (int col = c0; col < c1; ++col)
            copy->CopyTile(col, row, *source);
    const int ix = c0 * side, ix2 = c1 * side, iy = r0 * side, iy2 = r1 * side;
    // The strips above and below span the full width and so take the corners; left and right cover
    // just the rows between them, so the strips do not overlap.
    FilterPreviewBlit(*copy, *source, TRect(r.x, r.y, r.w, iy - r.y));                   // above
    FilterPreviewBlit(*copy, *source, TRect(r.x, iy2, r.w, r.y + r.h - iy2));             // below
    FilterPreviewBlit(*copy, *source, TRect(r.x, iy, ix - r.x, iy2 - iy));                // left
    FilterPreviewBlit(*copy, *source, TRect(ix2, iy, r.x + r.w - ix2, iy2 - iy));         // right
    return copy;
}

}  // namespace

// Moves the visible canvas rectangle into the layer's own coordinates, then scales it to the
// level. At scale 0.5, with v.x = 100, v.w = 800 and an offset of 30, out.x is 35, out.w is 464
// and m_offsetX is 15. Without a layer the offsets are 0.
void CFilterPreview::GetLevelRect(TRect& out, const CLayer* layer, int offsetKind)
{
    double s = 1.0;
    const int level = FilterPreviewLevel(m_owner, s);
    int c = 0, d = 0;
    if (layer) {
        const CLayerMask* mask = layer->GetMask();
        if (offsetKind == kOffsetLayer) {
            c = layer->GetOffsetX();
            d = layer->GetOffsetY();
        } else if (offsetKind == kOffsetMask) {
            c = mask ? mask->GetOffsetX() : 0;
            d = mask ? mask->GetOffsetY() : 0;
        } else {
            c = layer->GetEditOffsetX();
            d = layer->GetEditOffsetY();
        }
    }
    TRect v;
    if (m_owner)
        m_owner->GetVisibleCanvasRect(v);
    // The 128 is added before scaling, so it is an allowance in canvas pixels. Truncation goes
    // toward zero: -1.5 becomes -1.
    out = TRect(FilterPreviewTrunc((v.x - c) * s), FilterPreviewTrunc((v.y - d) * s), FilterPreviewTrunc((v.w + 128.0) * s),
                FilterPreviewTrunc((v.h + 128.0) * s));
    m_scale = s;
    m_offsetX = FilterPreviewTrunc(c * s);
    m_offsetY = FilterPreviewTrunc(d * s);
    // Cleared first so that no pointer from an earlier call survives when there is no selection or
    // no level. The pointer set below is borrowed from the selection, not a copy.
    m_selectionLevel = nullptr;
    const CDocument* doc = m_owner ? m_owner->GetDocument() : nullptr;
    if (const CSelection* selection = doc ? doc->GetCurrentSelection() : nullptr; selection && level >= 0)
        m_selectionLevel = level == 0 ? &selection->GetMask() : selection->GetPyramid().GetLevel(level);
}

void CFilterPreview::GetSelectionOutlineInfo(const CLayer* layer, TFilterArea& area)
{
    GetLevelRect(area.bounds, layer, kOffsetEdit);
    GetOffsets(area.offsetX, area.offsetY);
    const CDocument* doc = m_owner ? m_owner->GetDocument() : nullptr;
    const CSelection* selection = doc ? doc->GetCurrentSelection() : nullptr;
    // GetLevelRect sets m_selectionLevel even for an empty selection; the test here turns that
    // case into no mask.
    area.mask = selection && selection->IsNotEmpty() ? m_selectionLevel : nullptr;
    area.callback = nullptr;
}

// Replaces all earlier entries. The preview becomes active even if no layer can be copied.
void CFilterPreview::Capture(std::vector<int> layerIndices, int margin)
{
    m_active = true;
    double scale = 1.0;
    const int level = FilterPreviewLevel(m_owner, scale);
    Clear();
    const CDocument* doc = m_owner ? m_owner->GetDocument() : nullptr;
    m_entries.reserve(layerIndices.size());
    for (int index : layerIndices) {
        // Added before the checks, so an index without a layer, or a view without a level, still
        // gets an entry, just without images.
        TFilterPreviewEntry& entry = AddEntry(index);
        const CLayer* layer = doc ? doc->GetLayer(index) : nullptr;
        if (!layer || level < 0)
            continue;
        if (layer->IsPixelLayer() && layer->IsEditingPixels()) {
            TRect r;
            GetLevelRect(r, layer, kOffsetLayer);
            // The margin is applied after scaling and so counts level pixels: 10 at scale 0.5
            // reach 20 canvas pixels.
            r.Inflate(margin, margin);
            switch (layer->GetKind()) {
            case kLayer64bpp:
                entry.image64 = FilterPreviewCopy(FilterPreviewSource(layer->GetPyramid64(), layer->GetTiles64(), level), r);
                break;
            case kLayer32bpp:
                entry.image32 = FilterPreviewCopy(FilterPreviewSource(layer->GetPyramid32(), layer->GetTiles32(), level), r);
                break;
            case kLayer8bpp:
                entry.image8 = FilterPreviewCopy(FilterPreviewSource(layer->GetPyramid8(), layer->GetTiles8(), level), r);
                break;
            case kLayer1bpp:
                // Above level 0 the copy of a 1-bit layer goes into image8, so readers of the
                // entry must look there and not in image1.
                if (level == 0)
                    entry.image1 = FilterPreviewCopy(&layer->GetTiles1(), r);
                else
                    entry.image8 = FilterPreviewCopy(layer->GetPyramid1().GetLevel(level), r);
                break;
            default: break;  // 16-bit layers: no copy
            }
        }
        // Independent of the pixel branch, so one entry can hold both copies. The mask has its own
        // offset, hence a second rectangle.
        if (const CLayerMask* mask = layer->IsEditingMask() ? layer->GetMask() : nullptr) {
            TRect r;
            GetLevelRect(r, layer, kOffsetMask);
            r.Inflate(margin, margin);
            entry.mask16 = FilterPreviewCopy(FilterPreviewSource(mask->GetPyramid(), mask->GetImage(), level), r);
        }
    }
}

void CFilterPreview::CaptureCurrentLayer(int margin)
{
    const CDocument* doc = m_owner ? m_owner->GetDocument() : nullptr;
    // Without a document the empty list still goes through Capture, which drops the old entries.
    Capture(doc ? std::vector<int>{doc->GetCurrentLayerIndex()} : std::vector<int>{}, margin);
}
