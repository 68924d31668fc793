#include "brush/dab_routines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/tip_image.h"
#include "brush/brush_engine.h"
#include "brush/colour_dabs.h"
#include "brush/script_dab.h"
#include "brush/unified_dab.h"
#include "brush/tip_prepare.h"
#include "core/util/random.h"

TDabRoutine GetDabRoutine(int dabKind)
{
    // Kinds whose routines are not written yet draw as the pen.
    static const TDabRoutine kRoutines[kBrushKindCount] = {
        PenDab,      // 0 pen
        AirDab,      // 1 air
        WaterColorDab,  // 2 watercolour
        EraseDab,    // 3 eraser
        DotDab,      // 4 pixel-aligned square dot
        EdgeDab,     // 5 edge
        Edge2Dab,    // 6 edge2
        BlurDab,     // 7 blur
        FingerDab,   // 8 finger
        MixDab,      // 9 mix
        ScriptDab,   // 10 script
        BitmapDab,   // 11 bitmap
        BitmapWcDab, // 12 bitmap watercolour
        ScatterDab,  // 13 scatter
        ScatterWcDab,  // 14 scatter watercolour
        ScatterMixDab,  // 15 scatter mix
        CloneDab,    // 16 clone
        PatternDab,  // 17 pattern
        RollerDab,   // 18 roller
        UnifiedDab,  // 19 unified
        LiquifyDab,  // 20 liquify
    };
    if (dabKind < 0 || dabKind >= kBrushKindCount)
        return PenDab;
    return kRoutines[dabKind];
}

int EffectiveDabKind(int dabKind, bool erasing)
{
    if (!erasing)
        return dabKind;
    switch (dabKind) {
    case kBrushBlur:
    case kBrushFinger:
    case kBrushMix:
    case kBrushClone:
    case kBrushPattern:
        return kBrushEraser;
    default:
        return dabKind;
    }
}

void PrepareSample(const CBrushInfo& brush, CBrush& engine, TDabSample& sample)
{
    // The classic image kinds choose among block 0's loaded tips; the unified random tip choice is keyed
    // by the stroke's start time, as the roller's frame order is.
    PrepareDabSample(brush, LoadedCount(brush.blocks[0].tipImages), engine.StrokeRandom(),
                     uint32_t(engine.StrokeStartTime()), sample);
}

int SelectTipIndex(int n, double pressure, double speed, uint32_t seed, const TUnifiedBrushParams& block)
{
    const int c = block.TipCount();
    if (c <= 0)
        return 0;
    n = std::max(n, 0);
    int i;
    switch (block.uTipIndex) {
    case kTipIndexPad:
        i = std::min(n, c - 1);
        break;
    case kTipIndexReflect:
        if (c > 1) {
            const int k = n % (2 * c - 2);
            i = k >= c ? 2 * (c - 1) - k : k;
        } else {
            i = 0;
        }
        break;
    case kTipIndexRandom: {
        std::vector<int32_t> weights(static_cast<size_t>(c));
        for (int t = 0; t < c; ++t)
            weights[size_t(t)] = block.TipAt(t).uWeight;
        i = PickWeightedIndex(weights, HashInt64(int64_t(n), seed));
        break;
    }
    case kTipIndexInput: {
        const double v = double(c) * EvaluateControl(block.tipIndexControl, pressure, speed);
        // NaN gives the first tip.
        i = v >= 0.0 ? int(std::min(std::trunc(v), double(c - 1))) : 0;
        break;
    }
    default:
        i = n % c;
        break;
    }
    if (block.uTipOrder == kTipOrderDescend)
        i = c - 1 - i;
    return i;
}
