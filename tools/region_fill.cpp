#include "tools/region_fill.h"

#include <type_traits>

#include "canvas/layer_kind_image.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_blit.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_mask.h"
#include "document/undo/undo_manager.h"
#include "tools/base/selection.h"

namespace {

// The ink value of 8-bit layers and masks: 255 - the grey average of the colour.
uint8_t RegionFillInk(uint32_t colour)
{
    return uint8_t(255 - koru::GetGrayAverage32(&colour));
}

// The op of the target's format: colour layers 50 for colour 0, else 4 with the alpha protected, else 27;
// values 7 for colour 0, else 4; bits 2 for a colour of luma below 128, else 7.
template <class TTiles>
int RegionFillOp(uint32_t colour, bool locked)
{
    if constexpr (layer_kind::kColourFormat<TTiles>)
        return colour == 0 ? kOpErase : locked ? kOpNormalLocked : kOpNormal;
    else if constexpr (std::is_same_v<TTiles, koru::CImageTile1>)
        return colour != 0 && koru::GetLuma32(&colour) < 128 ? kOpOr : kOpSubLocked;
    else
        return colour == 0 ? kOpSubLocked : kOpNormalLocked;
}

// The colour through the coverage's rectangle r (canvas pixels) onto the image at offset (ox, oy).
template <class TTiles>
void Paint(TTiles& image, uint32_t colour, bool locked, const koru::CImageTile8& cover, const TRect& r, int ox,
           int oy)
{
    layer_kind::TTargetValues values;
    values.colour32 = colour;
    values.colour64 = koru::Pixel32To64(&colour);
    values.value8 = RegionFillInk(colour);
    values.value16 = uint16_t(values.value8 * 257);
    layer_kind::PaintThrough(image, RegionFillOp<TTiles>(colour, locked), values, r.x - ox, r.y - oy, cover, r);
}

// The value a uniform tile of under takes when the colour is painted over it at full coverage.
template <class TTiles>
typename TTiles::Value PaintedUniform(uint32_t colour, bool locked, typename TTiles::Value under)
{
    TTiles one;
    koru::CImageTile8 full;
    typename TTiles::Value v = under;
    if (!one.Resize(1, 1) || !full.Resize(1, 1))
        return v;
    one.FillUniform(under);
    full.FillUniform8(255);
    Paint(one, colour, locked, full, TRect(0, 0, 1, 1), 0, 0);
    one.GetPixel(&v, 0, 0);
    return v;
}

// Paints the coverage's canvas rectangle onto the image at offset (ox, oy), tile by tile: a layer tile
// that is uniform under a uniformly full coverage tile takes its painted value without being allocated.
template <class TTiles>
void PaintTiles(TTiles& image, uint32_t colour, bool locked, const koru::CImageTile8& cover, const TRect& layerRect,
                int ox, int oy)
{
    if (ox % 128 != 0 || oy % 128 != 0) {
        TRect canvas = layerRect;
        canvas.Offset(ox, oy);
        Paint(image, colour, locked, cover, canvas, ox, oy);
        return;
    }
    using Value = typename TTiles::Value;
    bool cached = false;
    Value cachedUnder = 0, cachedValue = 0;
    const int c0 = layerRect.x / 128, c1 = (layerRect.x + layerRect.w - 1) / 128;
    const int r0 = layerRect.y / 128, r1 = (layerRect.y + layerRect.h - 1) / 128;
    for (int row = r0; row <= r1; ++row) {
        for (int col = c0; col <= c1; ++col) {
            const TRect tile = TRect::Intersected(TRect(col * 128, row * 128, 128, 128),
                                                  TRect(0, 0, image.Width(), image.Height()));
            const TRect part = TRect::Intersected(tile, layerRect);
            if (part.w <= 0 || part.h <= 0)
                continue;
            const int cc = col + ox / 128, cr = row + oy / 128;
            if (part == tile && !image.GetTile(col, row) && !cover.GetTile(cc, cr) &&
                cover.UniformValue(cc, cr) == 255) {
                const Value under = image.UniformValue(col, row);
                if (!cached || under != cachedUnder) {
                    cachedUnder = under;
                    cachedValue = PaintedUniform<TTiles>(colour, locked, under);
                    cached = true;
                }
                image.SetTileValue(col, row, cachedValue);
                continue;
            }
            TRect canvas = part;
            canvas.Offset(ox, oy);
            Paint(image, colour, locked, cover, canvas, ox, oy);
        }
    }
}

template <class TTiles>
TRect FillInto(CDocument& document, TTiles& image, int ox, int oy, bool locked, uint32_t colour,
               koru::CImageTile8& coverage, CUndoManager& undo, const std::string& caption)
{
    const CSelection* selection = document.GetCurrentSelection();
    const koru::CImageTile8* limit = selection ? selection->GetLimitMask() : nullptr;
    const TRect used = coverage.GetUsedRect();
    TRect canvas = used;
    if (limit)
        canvas = TRect::Intersected(canvas, limit->GetUsedRect());
    TRect target = canvas.Translated(-ox, -oy);
    target = TRect::Intersected(target, TRect(0, 0, image.Width(), image.Height()));
    if (target.w <= 0 || target.h <= 0)
        target = TRect();
    // Recorded before any pixel changes; an empty rectangle records nothing.
    layer_kind::PushRect(undo, image, target, document.GetCurrentLayerIndex(), caption);
    if (limit && used.w > 0 && used.h > 0) {
        // Op 57 visits the rows without selection too: the coverage outside the selection becomes 0.
        TBlendContext8 ctx = InitBlendParams8(kOpSubtractOutside);
        coverage.BltRect(&ctx, used.x, used.y, *limit, used.x, used.y, used.w, used.h, nullptr);
    }
    if (target.w <= 0)
        return target;
    // Whole tiles of the coverage become uniform, so uniform layer tiles under them stay unallocated.
    canvas = target.Translated(ox, oy);
    coverage.CompactTiles(canvas);
    PaintTiles(image, colour, locked, coverage, target, ox, oy);
    image.CompactTiles(target);
    return target;
}

template <int kKind, class TGet>
TRect FillLayer(uint32_t colour, koru::CImageTile8& coverage, CDocument& document, CUndoManager& undo,
                const std::string& caption, TGet get)
{
    CLayer* layer = document.GetCurrentLayer();
    if (!layer || layer->GetKind() != kKind)
        return TRect();
    return FillInto(document, get(*layer), layer->GetOffsetX(), layer->GetOffsetY(), layer->IsProtectAlpha(),
                    colour, coverage, undo, caption);
}

}  // namespace

TRect FillRegion64(uint32_t colour, koru::CImageTile8& coverage, CDocument& document, CUndoManager& undo,
                   std::string caption)
{
    return FillLayer<kLayer64bpp>(colour, coverage, document, undo, caption,
                                  [](CLayer& l) -> koru::CImageTile64& { return l.GetTiles64(); });
}

TRect FillRegion32(uint32_t colour, koru::CImageTile8& coverage, CDocument& document, CUndoManager& undo,
                   std::string caption)
{
    return FillLayer<kLayer32bpp>(colour, coverage, document, undo, caption,
                                  [](CLayer& l) -> koru::CImageTile32& { return l.GetTiles32(); });
}

TRect FillRegion8(uint32_t colour, koru::CImageTile8& coverage, CDocument& document, CUndoManager& undo,
                  std::string caption)
{
    return FillLayer<kLayer8bpp>(colour, coverage, document, undo, caption,
                                 [](CLayer& l) -> koru::CImageTile8& { return l.GetTiles8(); });
}

TRect FillRegion1(uint32_t colour, koru::CImageTile8& coverage, CDocument& document, CUndoManager& undo,
                  std::string caption)
{
    return FillLayer<kLayer1bpp>(colour, coverage, document, undo, caption,
                                 [](CLayer& l) -> koru::CImageTile1& { return l.GetTiles1(); });
}

TRect FillRegionMask(uint32_t colour, koru::CImageTile8& coverage, CDocument& document, CUndoManager& undo,
                     std::string caption)
{
    CLayer* layer = document.GetCurrentLayer();
    CLayerMask* mask = layer ? layer->GetMask() : nullptr;
    if (!mask)
        return TRect();
    const TRect changed = FillInto(document, mask->GetImage(), mask->GetOffsetX(), mask->GetOffsetY(), false, colour,
                                   coverage, undo, caption);
    // Strokes read the mask through the document's copy.
    if (changed.w > 0)
        document.BackupCurrentMaskRect(changed.x, changed.y, changed.w, changed.h);
    return changed;
}
