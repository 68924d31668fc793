// The pen dab: one antialiased disc of coverage at the pressure factor (the brush's alpha is applied
// when the buffers are merged).

#include <cmath>

#include "brush/base/stroke_style.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/disc_tiled.h"

namespace {

// The square of side 2 x radius + 4 centred on the dab, in layer coordinates.
void GrowDabBounds(TDabSample& sample)
{
    // The margin keeps the edge pixels inside: x = 10.5 with radius 3 gives left = 5 and side =
    // 10, so 5..15 holds the disc's 7.5..13.5.
    const double left = std::floor(sample.x - sample.radius - 2.0);
    const double top = std::floor(sample.y - sample.radius - 2.0);
    const double side = std::trunc(2.0 * sample.radius + 4.0);
    // Phrased as a negated test so that a NaN also returns here; the 1e9 limits keep the int
    // conversions below in range.
    if (!(std::fabs(left) < 1e9 && std::fabs(top) < 1e9 && side > 0.0 && side < 1e9))
        return;
    sample.bounds.Unite(TRect(int(left), int(top), int(side), int(side)));
}

template <class TParams>
void SetPenParams(TParams& params, const CBrush& engine, const TDabSample& sample, double full)
{
    params.colour = typename TParams::Colour(full);
    // fmax drops a NaN opacity to 0 before scaling; 0.5 becomes 127.5 at full = 255, ahead of the
    // conversion to the field's type.
    params.opacity = typename TParams::Opacity(std::fmin(std::fmax(sample.pressureOpacity, 0.0), 1.0) * full);
    // A sample without a style counts as antialiased, but a 1-bit target forces hard edges.
    params.antialias = (sample.style ? sample.style->antialias : 1) && engine.targetFormat != kTargetBits1;
    params.gridSize = sample.subSamples;
    params.stepX = sample.subSamplesX;
    params.stepY = sample.subSamplesY;
    params.composeOver = 1;
    // Overlapping dabs keep the larger coverage rather than adding up.
    params.maxMode = 1;
}

}  // namespace

void PenDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    GrowDabBounds(sample);
    // The bounds above stay in layer coordinates, whereas the disc is shifted by the layer offset.
    const TDisc disc{sample.x + engine.layerOffsetX, sample.y + engine.layerOffsetY, sample.radius};
    TDabMaskRef mask;
    mask.mask = engine.selection;
    switch (engine.targetFormat) {
    case kTargetBits1:
    case kTargetBits8:
    case kTargetBits32:
        // With no buffer, drew keeps the caller's value although the bounds have already grown.
        if (koru::CImageTile8* coverage = engine.buffers.coverage8) {
            TDabParams8 params;
            SetPenParams(params, engine, sample, 255.0);
            drew = DrawDiscTiled8(params, *coverage, disc, mask);
        }
        break;
    case kTargetBits16:
    case kTargetBits64:
        if (koru::CImageTile16* coverage = engine.buffers.blockCoverage16[0]) {
            TDabParams16 params;
            SetPenParams(params, engine, sample, 65535.0);
            drew = DrawDiscTiled16(params, *coverage, disc, mask);
        }
        break;
    default:
        break;
    }
}
