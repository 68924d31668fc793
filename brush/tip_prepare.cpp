/*
 * Completes a dab sample before it is stamped: PrepareDabSample sets size, angle, tip and position
 * from the brush kind's options, using the small rules above it. The random draws form one
 * sequence, so adding, dropping or reordering a draw shifts the values drawn after it. The other
 * functions compute scatter counts and tip geometry and take no draw.
 */
#include "brush/tip_prepare.h"
#include "core/util/numeric.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brush/base/brush_info.h"
#include "brush/dab_routines.h"
#include "core/util/random.h"

namespace {


// The classic rotation of kinds 11 to 15: along the stroke, a fixed turn (50 = none) and a random share
// of pi signed by the parity of the first draw.
double ClassicAngle(double dir, int along, int fixed, int randomPercent)
{
    // Both draws are taken even when randomPercent is 0, so that setting does not shift later
    // draws. A fixed value of 75 turns by -(25 / 50) pi, a quarter turn.
    const int r0 = RandomInt();
    const double u = Random01();
    return (along == 1 ? -dir : 0.0) - (fixed - 50) / 50.0 * kPi +
           u * ((r0 & 1) ? randomPercent : -randomPercent) / 100.0 * kPi;
}

void MoveBy(TDabSample& sample, double spread)
{
    // The distance is drawn evenly along the radius, not over the area, so moved dabs gather
    // towards the centre.
    const double d = Random01() * spread;
    const double a = Random01() * 2.0 * kPi;
    sample.x += d * std::cos(a);
    sample.y += d * std::sin(a);
}

}  // namespace

double ScatterSize(double radius, int sizePercent, int randomPercent)
{
    // Radius 10 at 150 percent gives 30; a randomPercent of 40 then leaves a size between 18 and
    // 30.
    double size = 2.0 * radius * sizePercent / 100.0;
    if (randomPercent > 0)
        size *= 1.0 - Random01() * randomPercent / 100.0;
    return size;
}

double ScatterDensity(const TBrushOptions& options, int index)
{
    if (index < 0 || index >= TBrushOptions::kMaxOptions)
        return 0.0;
    return options.value[index] / 100.0 * 121.0;
}

double ScatterCountForStep(const TDabSample& sample, double density)
{
    // The negated test also sends a NaN radius to 0, ahead of the division.
    if (!(sample.radius > 0.0))
        return 0.0;
    return sample.distance / (2.0 * sample.radius) * density;
}

double ApplyTipRotation(bool rotateAlong, double degrees, double randomPercent, double angle)
{
    if (!rotateAlong)
        angle = 0.0;
    angle -= degrees / 360.0 * 2.0 * kPi;
    // Sign and amount are separate draws, both taken even at randomPercent 0.
    const int r = RandomInt();
    const double turn = Random01() * (randomPercent / 100.0) * kPi;
    return (r & 1) ? angle + turn : angle - turn;
}

void GetRotatedTipSize(int width, int height, double scale, double angle, int& outWidth, int& outHeight)
{
    // Zeroed first so that each early return reports an empty box.
    outWidth = 0;
    outHeight = 0;
    if (!std::isfinite(scale) || !std::isfinite(angle) || width <= 0 || height <= 0)
        return;
    const double c = std::cos(angle), s = std::sin(angle);
    const double hw = width * 0.5, hh = height * 0.5;
    // The corners (+-hw, +-hh) rotate to extents |c hw| + |s hh| and |s hw| + |c hh|.
    const double w = 2.0 * (std::fabs(c * hw) + std::fabs(s * hh)) * scale;
    const double h = 2.0 * (std::fabs(s * hw) + std::fabs(c * hh)) * scale;
    // Tested before the casts, because converting a double beyond the int range is undefined. A
    // negative scale fails the first test. A 100 x 100 tip at scale 1 and 45 degrees measures
    // 141.42 and becomes 142 x 142.
    const double limit = double(std::numeric_limits<int32_t>::max());
    if (!(w >= 0.0 && h >= 0.0) || std::ceil(w) > limit || std::ceil(h) > limit)
        return;
    outWidth = int(std::ceil(w));
    outHeight = int(std::ceil(h));
}

int TipPyramidLevel(double scale, bool usePyramid, double& levelScale)
{
    levelScale = scale;
    if (!usePyramid || !(scale <= 0.5))
        return 0;
    double l = 0.5;
    int level = 0;
    // 2l is always the scale of the current level: 0.3 stops at level 1 with l = 0.25, giving
    // levelScale 0.3 / 0.5 = 0.6. The cap of 10 also ends the loop for a scale of 0 or less.
    while (scale <= l && level < 10) {
        l *= 0.5;
        ++level;
    }
    levelScale = scale / (2.0 * l);
    return level;
}

TRect DabSquareBounds(const TDabSample& sample)
{
    const double side = std::ceil(2.0 * sample.radius);
    // These limits keep the casts and the sums below within int; anything else gives the default
    // rectangle.
    if (!std::isfinite(side) || !std::isfinite(sample.x) || !std::isfinite(sample.y) || side < 0.0 ||
        side > 1e8 || std::fabs(sample.x) > 1e9 || std::fabs(sample.y) > 1e9)
        return TRect();
    // Radius 2.3 at x = 10 gives d = 5, columns 8 to 12, and 6 to 14 once grown.
    const int d = int(side);
    TRect r(int(sample.x) - d / 2, int(sample.y) - d / 2, d, d);
    return TRect(r.x - 2, r.y - 2, r.w + 4, r.h + 4);
}

void PrepareDabSample(const CBrushInfo& brush, int tipCount, double strokeRandom, uint32_t strokeSeed,
                      TDabSample& sample)
{
    const int* opt = brush.options.value;
    const int kind = brush.kind;
    sample.size = 2.0 * sample.radius;
    // Direction of travel from the previous position; a dab that has not moved gets 0.
    const double dir = std::atan2(sample.y - sample.lastY, sample.x - sample.lastX);
    const bool scatter = kind == kBrushScatter || kind == kBrushScatterWc || kind == kBrushScatterMix;
    const bool bitmap = kind == kBrushBitmap || kind == kBrushBitmapWc;

    if (scatter) {
        sample.size = ScatterSize(sample.radius, opt[1], opt[2]);
        sample.angle = ClassicAngle(dir, opt[3], opt[4], opt[5]);
    } else if (bitmap) {
        sample.angle = ClassicAngle(dir, opt[1], opt[2], opt[3]);
        // The two bitmap kinds keep this option, and the random-tip switch below, one index apart.
        // The turn takes no draw: strokeRandom is passed in, and 0.5 means no turn.
        const int second = kind == kBrushBitmap ? opt[7] : opt[6];
        if (second >= 1)
            sample.angle += (0.5 - strokeRandom) * 2.0 * kPi * second / 100.0;
    }

    const TUnifiedBrushParams* block = nullptr;
    if (kind == kBrushUnified && sample.block >= 0 && sample.block < CBrushInfo::kBlockCount)
        block = &brush.blocks[sample.block];
    // With no tips the tip choice is skipped, its draw included, and tipIndex keeps its old value.
    const int c = scatter || bitmap ? tipCount : block ? block->TipCount() : 0;
    if (c > 0) {
        if (bitmap) {
            const bool randomTip = (kind == kBrushBitmap ? opt[8] : opt[7]) == 1;
            // In sequence, serial 7 of 3 tips picks tip 1; a negative serial counts as 0, since %
            // would keep its sign.
            sample.tipIndex = randomTip ? RandomInt() % c : std::max(sample.serial, 0) % c;
        } else if (scatter) {
            sample.tipIndex = RandomInt() % c;
        } else {
            sample.tipIndex = SelectTipIndex(sample.serial, sample.pressure, sample.speed, strokeSeed, *block);
        }
    }

    if (scatter)
        MoveBy(sample, sample.radius);

    if (block && c > 0) {
        const bool scatterOn = block->IsScatterEnabled();
        // The clamp guards only this lookup; sample.tipIndex is not corrected.
        const TBrushTip& tip = block->TipAt(std::min(std::max(sample.tipIndex, 0), c - 1));
        const double size = ScatterSize(sample.radius, scatterOn ? int(block->uScatterSizePer) : 100,
                                        scatterOn ? int(block->uScatterRandomPer) : 0);
        sample.size = size * tip.uMul / 100.0;
        sample.angle = ApplyTipRotation(tip.uRotAlong, tip.uRotDeg, tip.uRotRandomPer, -dir);
        // Drawn before the optional move, so the move's own draws cannot shift these three.
        sample.random1 = Random01();
        sample.random2 = Random01();
        sample.random3 = Random01();
        if (scatterOn)
            MoveBy(sample, sample.radius * block->uScatterSpread);
    }
}
