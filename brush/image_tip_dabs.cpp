// The image-tip dab kinds: bitmap, bitmap water colour, scatter, scatter water colour and scatter mix.
// Each prepares block 0's tip for the sample (size, angle, tip and scatter position were chosen when the
// sample was made), cuts it to the selection and stamps it. A tip that cannot be prepared leaves drew
// false.

#include <algorithm>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/dab_steps.h"
#include "brush/pickup_color.h"
#include "brush/prepared_tip.h"
#include "brush/tip_stamp.h"

namespace {

int Option(const CBrushInfo& brush, int i, int fallback)
{
    return i >= 0 && i < brush.options.count ? brush.options.value[i] : fallback;
}

// Block 0's tip for the sample; its rectangle joins the sample's bounds and it is cut to the selection.
bool PrepareImageTip(const CBrushInfo& brush, CBrush& engine, TDabSample& sample, bool eightBit, TPreparedTip& tip)
{
    if (!PrepareTip(brush, sample, engine, DabAntialias(sample), eightBit, tip, false, true))
        return false;
    sample.bounds.Unite(TRect(tip.left, tip.top, tip.width, tip.height));
    ClipTipToSelection(engine, tip);
    return true;
}

// Bitmap and scatter: options are the colour switch, the colour jitter and the hue jitter.
void StampedDab(CBrush& engine, TDabSample& sample, bool& drew, int colourOption, int jitterOption,
                int hueOption, int jitterDefault)
{
    const CBrushInfo* brush = DabBrush(sample);
    if (!brush)
        return;
    TPreparedTip tip;
    if (!PrepareImageTip(*brush, engine, sample, Option(*brush, colourOption, 1) != 0, tip))
        return;
    StampTip(engine, sample, tip, Option(*brush, jitterOption, jitterDefault), Option(*brush, hueOption, 0));
    drew = true;
}

// Water colour: the carried colour of the sample's copy picks up the corners, then the tip is stamped in it.
void WetDab(CBrush& engine, TDabSample& sample, bool& drew, int mixOption, int refillOption)
{
    const CBrushInfo* brush = DabBrush(sample);
    if (!brush)
        return;
    TPreparedTip tip;
    if (!PrepareTip(*brush, sample, engine, DabAntialias(sample), true, tip, false, true))
        return;
    if (sample.copy >= 0 && sample.copy < engine.PickupCount()) {
        TPickupColor& carried = engine.PickupAt(sample.copy);
        const double scale = engine.radiusScale != 0.0 ? engine.radiusScale : 1.0;
        const double d = sample.radius / scale;
        const double mix = Option(*brush, mixOption, 70) / 100.0 * 0.2;
        const double refill = Option(*brush, refillOption, 30) / 100.0 * 0.15;
        if (engine.targetFormat == kTargetBits32)
            engine.PickCornerColors32(sample, carried, d, mix, refill, 0.0);
        else if (engine.targetFormat == kTargetBits8)
            engine.PickCornerColors8(sample, carried, d, mix, refill, 0.0);
        sample.bounds.Unite(TRect(tip.left, tip.top, tip.width, tip.height));
        ClipTipToSelection(engine, tip);
        StampTipCarriedColor(engine, sample, tip, carried);
    } else {
        sample.bounds.Unite(TRect(tip.left, tip.top, tip.width, tip.height));
    }
    drew = true;
}

}  // namespace

void BitmapDab(CBrush& engine, TDabSample& sample, bool& drew) { StampedDab(engine, sample, drew, 4, 5, 6, 0); }

void ScatterDab(CBrush& engine, TDabSample& sample, bool& drew) { StampedDab(engine, sample, drew, 6, 7, 8, 40); }

void BitmapWcDab(CBrush& engine, TDabSample& sample, bool& drew) { WetDab(engine, sample, drew, 4, 5); }

void ScatterWcDab(CBrush& engine, TDabSample& sample, bool& drew) { WetDab(engine, sample, drew, 6, 7); }

void ScatterMixDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    const CBrushInfo* brush = DabBrush(sample);
    if (!brush)
        return;
    // A new stroke loads the layer afresh: the grid of loaded cells starts empty, sized to the buffer.
    if (sample.firstDab && sample.copy == 0) {
        const koru::CImageTile64* work = engine.colorWork[0];
        const koru::CImageTile16* plane = engine.coverage16[0];
        if (engine.targetFormat == kTargetBits32 && work)
            engine.loadedCells.Reset(work->Width(), work->Height(), 128, true);
        else if (engine.targetFormat == kTargetBits8 && plane)
            engine.loadedCells.Reset(plane->Width(), plane->Height(), 128, true);
    }
    TPreparedTip tip;
    if (!PrepareImageTip(*brush, engine, sample, true, tip))
        return;
    StampTipPickedColor(engine, sample, tip);
    drew = true;
}
