#pragma once
// A layer's edit target seen at canvas size: the image itself when it covers the canvas at offset 0, else
// a canvas-sized copy placed at its offset, with a 32-bit layer's comic frames drawn over the copy.

#include <type_traits>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_blit.h"
#include "core/util/memory.h"

// The image to read: image itself, or placed filled in. Null when the copy could not be had.
template <class TTiled>
const TTiled* PlaceAtCanvasSize(const TTiled& image, int offsetX, int offsetY, int width, int height,
                                bool copyAnyway, const koru::CImageTile32* frames, TTiled& placed)
{
    if (!copyAnyway && !frames && offsetX == 0 && offsetY == 0 && image.Width() == width &&
        image.Height() == height)
        return &image;
    if (!placed.Resize(width, height) || !placed.PlaceTiles(offsetX, offsetY, image))
        return nullptr;
    if constexpr (std::is_same_v<TTiled, koru::CImageTile32>) {
        if (frames) {
            const koru::COutOfMemoryWatch memory;
            TBlendContext32 ctx;
            ctx.Init(kOpNormal);
            koru::BltRectTile32ToTile32(&ctx, placed, 0, 0, *frames, 0, 0, frames->Width(), frames->Height(),
                                        nullptr);
            if (memory.Failed())
                return nullptr;
        }
    }
    return &placed;
}
