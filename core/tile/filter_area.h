#pragma once
// The region a filter works on: where its progress goes, which selection limits it and the bounds to walk.

#include <cstdint>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"

struct TFilterArea {
    // May be null.
    TProgressFunc callback = nullptr;
    // Selection mask, not owned; null when the whole image is processed.
    const koru::CImageTile8* mask = nullptr;
    // Where the image lies in mask coordinates.
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    // In image coordinates.
    TRect bounds;

    // No callback, no mask, offsets 0, empty bounds.
    void Init();
    // Takes the offsets and callback. The mask is used when any of its tiles is allocated or has a non-zero
    // uniform value; otherwise the mask field keeps what it held. Bounds: with a mask, its used rectangle
    // (whole tiles of the mask, not limited to the image) moved into image coordinates; else the image.
    void Setup(const TSize& size, int offsetX, int offsetY, const koru::CImageTile8& mask, TProgressFunc callback);
};
