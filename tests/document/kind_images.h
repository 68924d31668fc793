#pragma once
// Test helper: the pixel image of a layer's kind.

#include "document/layer.h"

// f(the kind's tiled image); the 32-bit image for kinds without a pixel image of their own.
template <class TLayer, class F>
void WithKindImage(TLayer& layer, const F& f)
{
    switch (layer.GetKind()) {
    case kLayer1bpp:
        f(layer.GetTiles1());
        break;
    case kLayer8bpp:
        f(layer.GetTiles8());
        break;
    case kLayer16bpp:
        f(layer.GetTiles16());
        break;
    case kLayer64bpp:
        f(layer.GetTiles64());
        break;
    default:
        f(layer.GetTiles32());
        break;
    }
}
