#include "render/compositor.h"

#include "core/blend/blend_mode.h"
#include "core/image/image.h"
#include "core/image/pixel_helpers.h"
#include "document/document.h"
#include "core/tile/tiled_blit.h"

namespace {

// The layer and every enclosing folder are visible; a parent id that names no layer ends the walk hidden.
bool IsShown(const CDocument& doc, const CLayer& layer)
{
    if (!layer.IsVisible())
        return false;
    int parentId = layer.GetParentId();
    for (int step = 0; step < doc.GetLayerCount() && parentId != -1; ++step) {
        const CLayer* folder = doc.FindLayerById(parentId);
        if (!folder || !folder->IsVisible())
            return false;
        parentId = folder->GetParentId();
    }
    return parentId == -1;
}

bool IsDraftInEffect(const CDocument& doc, const CLayer& layer)
{
    if (layer.IsDraft())
        return true;
    int parentId = layer.GetParentId();
    for (int step = 0; step < doc.GetLayerCount() && parentId != -1; ++step) {
        const CLayer* folder = doc.FindLayerById(parentId);
        if (!folder)
            return false;
        if (folder->IsDraft())
            return true;
        parentId = folder->GetParentId();
    }
    return false;
}

template <class TTarget>
void DrawLayer(const CLayer& layer, TTarget& target, int x, int y, const TCompositeOptions& options, int jobSlot)
{
    using D = typename TTarget::Pixel;
    TBlendContext<D> ctx;
    ctx.Init(layer.GetBlendOp());
    ctx.slot = jobSlot;
    uint32_t colour = layer.GetColor();
    if (options.forceBlack)
        colour = 0xFF000000;
    else if (options.forceBlackOrWhite)
        colour = koru::GetLuma32(&colour) < 128 ? 0xFF000000 : 0xFFFFFFFF;
    if constexpr (sizeof(D) == 8) {
        ctx.opacity = uint16_t(layer.GetOpacity() * 257);
        ctx.colour = koru::Pixel32To64(&colour);
    } else {
        ctx.opacity = uint8_t(layer.GetOpacity());
        ctx.colour = colour;
    }
    switch (layer.GetKind()) {
    case kLayer32bpp:
    case kLayerText:
    case kLayerPen: {
        if (layer.IsText() && options.excludeText)
            return;
        const koru::CImageTile32& image = *layer.GetLevel32(0);
        koru::BltRectTileToImage(&ctx, target, x, y, image, 0, 0, image.Width(), image.Height());
        break;
    }
    case kLayer64bpp: {
        const koru::CImageTile64& image = layer.GetTiles64();
        koru::BltRectTileToImage(&ctx, target, x, y, image, 0, 0, image.Width(), image.Height());
        break;
    }
    case kLayer8bpp:
        if (layer.GetHalftoneType() != 0 && !options.ignoreHalftone) {
            const koru::CImageTile1& image = layer.GetTiles1();
            koru::BltRectTileToImage(&ctx, target, x, y, image, 0, 0, image.Width(), image.Height());
        } else {
            const koru::CImageTile8& image = layer.GetTiles8();
            koru::BltRectTileToImage(&ctx, target, x, y, image, 0, 0, image.Width(), image.Height());
        }
        break;
    case kLayer1bpp: {
        const koru::CImageTile1& image = layer.GetTiles1();
        koru::BltRectTileToImage(&ctx, target, x, y, image, 0, 0, image.Width(), image.Height());
        break;
    }
    default:
        break;
    }
}

bool CompositeLayersSerialHook(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                               const TCompositeOptions& options, int band, int xOffset)
{
    return CompositeLayers(front, target32, target64, options, band, xOffset, -1);
}

}  // namespace

bool CompositeLayers(const TCompositorFront& front, koru::CImage32* target32, koru::CImage64* target64,
                     const TCompositeOptions& options, int band, int xOffset, int jobSlot)
{
    if (!front.document || (!target32 && !target64))
        return false;
    const CDocument& doc = *front.document;
    if (target32)
        target32->Fill(options.background);
    if (target64)
        target64->Fill(koru::Pixel32To64(&options.background));
    const int bandHeight = target32 ? target32->Height() : target64->Height();
    const int yOffset = -band * bandHeight;
    const int current = doc.GetCurrentLayerIndex();
    const int count = doc.GetLayerCount();
    for (int i = 0; i < count; ++i) {
        const CLayer& layer = *doc.GetLayer(i);
        if (options.showActiveOnly) {
            if (i != current)
                continue;
        } else if (layer.JoinsClipGroup()) {
            continue;
        }
        if (!IsShown(doc, layer) || (!options.includeDraft && IsDraftInEffect(doc, layer)))
            continue;
        int x = xOffset + layer.GetOffsetX(), y = yOffset + layer.GetOffsetY();
        if (layer.IsText()) {
            x += layer.GetText().GetTextOffsetX();
            y += layer.GetText().GetTextOffsetY();
        }
        if (target32)
            DrawLayer(layer, *target32, x, y, options, jobSlot);
        if (target64)
            DrawLayer(layer, *target64, x, y, options, jobSlot);
    }
    return true;
}

void InstallCompositor()
{
    GetCompositeHooks().compositeLayersSerial.store(&CompositeLayersSerialHook, std::memory_order_relaxed);
}
