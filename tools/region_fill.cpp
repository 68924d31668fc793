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
    Paint(image, colour, locked, region, canvas, ox, oy);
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
