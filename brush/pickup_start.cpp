// The wet colour each symmetry copy starts a stroke with.

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/disc_pickup.h"
#include "core/image/pixel_helpers.h"

// Sets copy k's carried colour from the layer around p, with a full amount of 1.0. The pickup
// array must already have a slot for k; otherwise the call does nothing.
void CBrush::InitPickupColor(int k, const CStrokeList& list, const TStrokeStyle& style, const TPointD& p)
{
    const CBrushInfo* brush = list.brush;
    if (!brush || k < 0 || size_t(k) >= pickup.size())
        return;
    // The kind's colour refill option.
    double factor = 1.0;
    // Each wet kind keeps its percentage in a different option slot, and a higher one means less
    // canvas colour: 25 gives a factor of 0.75. Other kinds stay at 1.0.
    if (dabKind == kBrushWatercolour)
        factor = 1.0 - brush->options.value[1] / 100.0;
    else if (dabKind == kBrushBitmapWc)
        factor = 1.0 - brush->options.value[5] / 100.0;
    else if (dabKind == kBrushScatterWc)
        factor = 1.0 - brush->options.value[7] / 100.0;
    TPickupColor& wet = pickup[size_t(k)];
    // A format without a case here, or a null layer, leaves the slot as it was.
    switch (targetFormat) {
    case kTargetBits64:
        // The sampling grid is built from half the brush's current radius.
        if (layer64)
            wet.SetFromAverage64(AverageAtPoints64(*layer64, MakePickupGrid(p, brush->curR * 0.5)),
                                 koru::Pixel32To64(&style.color), factor, 1.0);
        break;
    case kTargetBits32:
        if (layer32)
            wet.SetFromAverage32(AverageAtPoints32(*layer32, MakePickupGrid(p, brush->curR * 0.5)), style.color,
                                 factor, 1.0);
        break;
    case kTargetBits8:
        if (layer8)
            wet.SetFromAverage8(AverageAtPoints8(*layer8, MakePickupGrid(p, brush->curR * 0.5)), style.color, factor,
                                1.0);
        break;
    default:
        break;
    }
}
