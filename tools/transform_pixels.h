#pragma once
// The per-format image operations of a transform: rectangle copies, the erase and keep of a selection and
// the clear of a rectangle, written once over the five tiled formats.
//
// Placement: an 8-bit selection mask "at (x, y)" has its pixel (0, 0) at image pixel (x, y).

#include <cstdint>
#include <type_traits>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_image.h"

namespace transform_pixels {

template <class TTiled>
constexpr bool kIsColour = std::is_same_v<TTiled, koru::CImageTile32> || std::is_same_v<TTiled, koru::CImageTile64>;

// The context of op for the destination's format (8-bit images take the 8-bit layout).
template <class TTiled>
TBlendContext<typename TTiled::Value> ContextFor(int op)
{
    if constexpr (std::is_same_v<TTiled, koru::CImageTile8>) {
        return InitBlendParams8(op);
    } else {
        TBlendContext<typename TTiled::Value> ctx;
        ctx.Init(op);
        return ctx;
    }
}

// src's rectangle (srcX, srcY, w, h) replaces the pixels of dst at (dstX, dstY), clipped to both images.
template <class TTiled>
bool CopyRect(TTiled& dst, int dstX, int dstY, const TTiled& src, int srcX, int srcY, int w, int h)
{
    const auto ctx = ContextFor<TTiled>(kOpCopy);
    if constexpr (std::is_same_v<TTiled, koru::CImageTile1>)
        return dst.BlendRect(&ctx, dstX, dstY, src, srcX, srcY, w, h);
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile8>)
        return dst.BltRectNoMask(&ctx, dstX, dstY, src, srcX, srcY, w, h);
    else
        return dst.BltRect(&ctx, dstX, dstY, src, srcX, srcY, w, h);
}

// The whole selection at (x, y) painted onto image by op.
template <class TTiled>
bool PaintSelection(TTiled& image, const koru::CImageTile8& sel, int x, int y, int op)
{
    auto ctx = ContextFor<TTiled>(op);
    const int w = sel.Width(), h = sel.Height();
    if constexpr (std::is_same_v<TTiled, koru::CImageTile1>)
        return koru::PaintMasked1(&ctx, image, x, y, sel, 0, 0, w, h, nullptr);
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile8>)
        return image.BltRect(&ctx, x, y, sel, 0, 0, w, h, nullptr);
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile16>)
        return koru::PaintMasked16(&ctx, image, x, y, sel, 0, 0, w, h, nullptr);
    else if constexpr (std::is_same_v<TTiled, koru::CImageTile32>)
        return koru::PaintMasked32(&ctx, image, x, y, sel, 0, 0, w, h, nullptr);
    else
        return koru::PaintMasked64(&ctx, image, x, y, sel, 0, 0, w, h, nullptr);
}

// Erases what the selection at (x, y) covers: op 50 for colour images, op 7 for the others.
template <class TTiled>
bool EraseSelected(TTiled& image, const koru::CImageTile8& sel, int x, int y)
{
    return PaintSelection(image, sel, x, y, kIsColour<TTiled> ? kOpErase : kOpSubLocked);
}

// Keeps only what the selection at (x, y) covers: op 51 for colour images, op 57 for the others.
template <class TTiled>
bool KeepSelected(TTiled& image, const koru::CImageTile8& sel, int x, int y)
{
    return PaintSelection(image, sel, x, y, kIsColour<TTiled> ? kOpEraseOutside : kOpSubtractOutside);
}

// The rectangle, clipped, set to 0.
template <class TTiled>
bool ClearRect(TTiled& image, int x, int y, int w, int h)
{
    // All of an image whose tiles clear to 0: the tiles go.
    if (x <= 0 && y <= 0 && int64_t(x) + w >= image.Width() && int64_t(y) + h >= image.Height() &&
        image.DefaultValue() == 0) {
        image.Clear();
        return true;
    }
    if constexpr (std::is_same_v<TTiled, koru::CImageTile32>) {
        auto ctx = ContextFor<TTiled>(kOpCopy);
        ctx.colour = 0;
        return image.ApplyRect(&ctx, x, y, w, h);
    } else {
        return image.FillRect(x, y, w, h, 0);
    }
}

}  // namespace transform_pixels
