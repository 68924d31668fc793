#include "tools/region_fill.h"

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

uint8_t InkDensity(uint32_t colour)
{
    const uint32_t opaque = colour | 0xFF000000u;
    return uint8_t(255 - koru::GetLuma32(&opaque));
}

void Push(CUndoManager& u, const koru::CImageTile64& i, const TRect& r, int n, const std::string& c) { u.PushRect64bpp(i, r, n, c); }
void Push(CUndoManager& u, const koru::CImageTile32& i, const TRect& r, int n, const std::string& c) { u.PushRect32bpp(i, r, n, c); }
void Push(CUndoManager& u, const koru::CImageTile8& i, const TRect& r, int n, const std::string& c) { u.PushRect8bpp(i, r, n, c); }
void Push(CUndoManager& u, const koru::CImageTile1& i, const TRect& r, int n, const std::string& c) { u.PushRect1bpp(i, r, n, c); }
void Push(CUndoManager& u, const koru::CImageTile16& i, const TRect& r, int n, const std::string& c) { u.PushRectMask(i, r, n, c); }

// The colour through the coverage's rectangle r (canvas pixels) onto the image at offset (ox, oy).
void Paint(koru::CImageTile64& image, uint32_t colour, bool locked, const koru::CImageTile8& cover, const TRect& r,
           int ox, int oy)
{
    TBlendContext64 ctx;
    ctx.Init(colour == 0 ? kOpErase : locked ? kOpNormalLocked : kOpNormal);
    ctx.colour = koru::Pixel32To64(&colour);
    koru::PaintMasked64(&ctx, image, r.x - ox, r.y - oy, cover, r.x, r.y, r.w, r.h, nullptr);
}

void Paint(koru::CImageTile32& image, uint32_t colour, bool locked, const koru::CImageTile8& cover, const TRect& r,
           int ox, int oy)
{
    TBlendContext32 ctx = InitBlendParams32(colour == 0 ? kOpErase : locked ? kOpNormalLocked : kOpNormal);
    ctx.colour = colour;
    koru::PaintMasked32(&ctx, image, r.x - ox, r.y - oy, cover, r.x, r.y, r.w, r.h, nullptr);
}

// Value formats: ink density raised normally, lowered by subtraction when erasing.
void Paint(koru::CImageTile8& image, uint32_t colour, bool, const koru::CImageTile8& cover, const TRect& r, int ox,
           int oy)
{
    TBlendContext8 ctx = InitBlendParams8(colour == 0 ? kOpSubLocked : kOpNormalLocked);
    ctx.colour = colour == 0 ? 255 : InkDensity(colour);
    image.BltRect(&ctx, r.x - ox, r.y - oy, cover, r.x, r.y, r.w, r.h, nullptr);
}

void Paint(koru::CImageTile1& image, uint32_t colour, bool, const koru::CImageTile8& cover, const TRect& r, int ox,
           int oy)
{
    TBlendContextBits ctx;
    ctx.Init(colour == 0 ? kOpSubLocked : kOpOr);
    ctx.colour = 1;
    koru::PaintMasked1(&ctx, image, r.x - ox, r.y - oy, cover, r.x, r.y, r.w, r.h, nullptr);
}

void Paint(koru::CImageTile16& image, uint32_t colour, bool, const koru::CImageTile8& cover, const TRect& r, int ox,
           int oy)
{
    TBlendContext16 ctx;
    ctx.Init(colour == 0 ? kOpEraseValuesProportional : kOpNormalLocked);
    ctx.colour = uint16_t(InkDensity(colour) * 257);
    koru::PaintMasked16(&ctx, image, r.x - ox, r.y - oy, cover, r.x, r.y, r.w, r.h, nullptr);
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
bool FillInto(TTiles& image, int ox, int oy, bool locked, TRect& changed, uint32_t colour,
              koru::CImageTile8& region, CDocument& document, CUndoManager& undo, const std::string& caption)
{
    changed = TRect();
    TRect canvas = region.GetUsedRect();
    const CSelection* selection = document.GetCurrentSelection();
    const koru::CImageTile8* limit = selection ? selection->GetLimitMask() : nullptr;
    if (limit)
        canvas = TRect::Intersected(canvas, limit->GetUsedRect());
    TRect layerRect = canvas;
    layerRect.Offset(-ox, -oy);
    layerRect = TRect::Intersected(layerRect, TRect(0, 0, image.Width(), image.Height()));
    if (layerRect.w <= 0 || layerRect.h <= 0)
        return false;
    // Only the part of the coverage that lands on the image is painted.
    canvas = layerRect;
    canvas.Offset(ox, oy);
    Push(undo, image, layerRect, document.GetCurrentLayerIndex(), caption);
    if (limit) {
        TBlendContext8 ctx = InitBlendParams8(kOpSubtractOutside);
        region.BltRect(&ctx, canvas.x, canvas.y, *limit, canvas.x, canvas.y, canvas.w, canvas.h, nullptr);
    }
    // Whole tiles of the coverage become uniform, so uniform layer tiles under them stay unallocated.
    region.CompactTiles(canvas);
    PaintTiles(image, colour, locked, region, layerRect, ox, oy);
    image.CompactTiles(layerRect);
    changed = layerRect;
    return true;
}

template <int kKind, class TGet>
bool FillLayer(TRect& changed, uint32_t colour, koru::CImageTile8& region, CDocument& document, CUndoManager& undo,
               const std::string& caption, TGet get)
{
    changed = TRect();
    CLayer* layer = document.GetCurrentLayer();
    if (!layer || layer->GetKind() != kKind)
        return false;
    return FillInto(get(*layer), layer->GetOffsetX(), layer->GetOffsetY(), layer->IsProtectAlpha(), changed, colour,
                    region, document, undo, caption);
}

}  // namespace

bool FillRegion64(TRect& changed, uint32_t colour, koru::CImageTile8& region, CDocument& document,
                  CUndoManager& undo, const std::string& caption)
{
    return FillLayer<kLayer64bpp>(changed, colour, region, document, undo, caption,
                                  [](CLayer& l) -> koru::CImageTile64& { return l.GetTiles64(); });
}

bool FillRegion32(TRect& changed, uint32_t colour, koru::CImageTile8& region, CDocument& document,
                  CUndoManager& undo, const std::string& caption)
{
    return FillLayer<kLayer32bpp>(changed, colour, region, document, undo, caption,
                                  [](CLayer& l) -> koru::CImageTile32& { return l.GetTiles32(); });
}

bool FillRegion8(TRect& changed, uint32_t colour, koru::CImageTile8& region, CDocument& document,
                 CUndoManager& undo, const std::string& caption)
{
    return FillLayer<kLayer8bpp>(changed, colour, region, document, undo, caption,
                                 [](CLayer& l) -> koru::CImageTile8& { return l.GetTiles8(); });
}

bool FillRegion1(TRect& changed, uint32_t colour, koru::CImageTile8& region, CDocument& document,
                 CUndoManager& undo, const std::string& caption)
{
    return FillLayer<kLayer1bpp>(changed, colour, region, document, undo, caption,
                                 [](CLayer& l) -> koru::CImageTile1& { return l.GetTiles1(); });
}

bool FillRegionMask(TRect& changed, uint32_t colour, koru::CImageTile8& region, CDocument& document,
                    CUndoManager& undo, const std::string& caption)
{
    changed = TRect();
    CLayer* layer = document.GetCurrentLayer();
    CLayerMask* mask = layer ? layer->GetMask() : nullptr;
    if (!mask)
        return false;
    return FillInto(mask->GetImage(), mask->GetOffsetX(), mask->GetOffsetY(), false, changed, colour, region,
                    document, undo, caption);
}
