#pragma once
// The tip image of one dab: a tip scaled from its nearest halved level, rotated and placed on the dab's
// sub-pixel position, with the canvas and target positions the dab routines stamp it at.

#include <memory>

#include "brush/base/dab_sample.h"
#include "core/image/image.h"
#include "core/image/rect.h"

class CBrush;
class CBrushInfo;
struct TTipImage;

struct TPreparedTip {
    std::unique_ptr<koru::CImage8> tip8;    // made when an 8-bit tip is asked for
    std::unique_ptr<koru::CImage32> tip32;  // made when a 32-bit tip is asked for
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;                       // canvas position of the top-left pixel
    int32_t top = 0;
    int32_t targetX = 0;                    // -(layer offset + left): where the target grid meets the tip
    int32_t targetY = 0;

    void Free()
    {
        tip8.reset();
        tip32.reset();
    }
};

// Prepares tip (relative scale q) for the sample's size, angle and position on a layer at the offset:
// the halved level, the rotated size and placement, then (unless boundsOnly) a new image of the asked kind
// resampled band-parallel, bilinear with antialias, else nearest. The other kind's image is kept. False,
// out untouched, without a tip, for an empty tip, or for a size, scale or angle that gives no pixels.
bool PrepareTipImage(const TTipImage* tip, double q, const TDabSample& sample, int layerOffsetX,
                     int layerOffsetY, bool antialias, bool eightBit, TPreparedTip& out, bool boundsOnly,
                     bool usePyramid);

// The brush's tip for the sample: for the unified kind the tip tipIndex of the sample block's tips, else
// of the classic tip set (block 0's images); then PrepareTipImage with the engine's layer offset and
// the stroke's antialias flag.
bool PrepareTip(const CBrushInfo& brush, const TDabSample& sample, const CBrush& engine, bool antialias,
                bool eightBit, TPreparedTip& out, bool boundsOnly, bool usePyramid);

// The rectangle a replayed dab of block slot may touch: its square, or for a unified block with scatter
// the placed tip's rectangle, grown by 2 pixels on every side.
TRect GetDabBounds(const CBrushInfo& brush, const CBrush& engine, const TDabSample& sample, int slot);
