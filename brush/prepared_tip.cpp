/*
 * Turns a brush's tip image and one dab's sample into a scaled, rotated bitmap with its place on
 * the canvas, and derives dab bounds from that same placement. PrepareTip picks the tip and its
 * relative scale, then PrepareTipImage chooses a source level, works out size and position, and
 * resamples last. GetDabBounds takes the same path with boundsOnly, so it gets the rectangle
 * without the cost of an image.
 */
#include "brush/prepared_tip.h"

#include <algorithm>
#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/base/tip_image.h"
#include "brush/brush_engine.h"
#include "brush/rotated_bands.h"
#include "brush/tip_prepare.h"

namespace {

// One overload per image depth, so the Resample template can call either by argument type. The
// source centre is the whole-number half of its size: a source 25 wide turns about 12, not 12.5.
void SampleBands(koru::CImage8& dst, const koru::CImage8& src, const TDabSample& sample, double scale, int kind,
                 int w, int h, double shiftX, double shiftY)
{
    SampleRotatedBands8(dst, src, sample.angle, scale, kind, nullptr, 0, 0, w, h, int(src.Width() * 0.5),
                        int(src.Height() * 0.5), shiftX, shiftY);
}

void SampleBands(koru::CImage32& dst, const koru::CImage32& src, const TDabSample& sample, double scale, int kind,
                 int w, int h, double shiftX, double shiftY)
{
    SampleRotatedBands32(dst, src, sample.angle, scale, kind, nullptr, 0, 0, w, h, int(src.Width() * 0.5),
                         int(src.Height() * 0.5), shiftX, shiftY);
}

// Replaces the slot's image by a cleared w x h one and resamples the source into it.
template <typename TImage>
void Resample(std::unique_ptr<TImage>& slot, const TImage& source, const TDabSample& sample, double scale,
              int kind, int w, int h, double shiftX, double shiftY)
{
    // The old image is dropped rather than reused, so the slot always matches this dab's size.
    // Clearing it leaves zero in whatever pixels the resample does not write.
    slot.reset(new TImage());
    slot->Resize(w, h);
    slot->Fill(0);
    SampleBands(*slot, source, sample, scale, kind, w, h, shiftX, shiftY);
}

}  // namespace

bool PrepareTipImage(const TTipImage* tip, double q, const TDabSample& sample, int layerOffsetX,
                     int layerOffsetY, bool antialias, bool eightBit, TPreparedTip& out, bool boundsOnly,
                     bool usePyramid)
{
    if (!tip || tip->Width() <= 0 || tip->Height() <= 0)
        return false;
    // The longer side of the tip is fitted to the dab size: size 50 with a 200 x 100 tip and q 1
    // gives 0.25.
    const double fullScale = sample.size / std::max(tip->Width(), tip->Height()) * q;
    // The negated comparison refuses NaN as well as zero and negative scales.
    if (!(fullScale > 0.0) || !std::isfinite(fullScale) || !std::isfinite(sample.x) ||
        !std::isfinite(sample.y))
        return false;
    double scale = fullScale;
    // From here on scale belongs together with the chosen level; fullScale must not be used with
    // the level's smaller image.
    const int level = TipPyramidLevel(fullScale, usePyramid, scale);
    // A level that was never built falls back to the full image of the same depth.
    const koru::CImage8* source8 = tip->maskLevels[level] ? tip->maskLevels[level] : &tip->mask;
    const koru::CImage32* source32 = tip->imageLevels[level] ? tip->imageLevels[level] : &tip->image;
    const int sw = eightBit ? source8->Width() : source32->Width();
    const int sh = eightBit ? source8->Height() : source32->Height();
    int w = 0, h = 0;
    GetRotatedTipSize(sw, sh, scale, sample.angle, w, h);
    // Tips past this side are not drawn: the dab would be larger than any layer.
    constexpr int kMaxSide = 1 << 15;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return false;
    // The placement splits into whole pixels and a remainder. With x 100.25 and w 21, fx is 89.25,
    // so left is 89 and shiftX below is -0.25. The conversion cuts toward zero, so fx -3.25 gives
    // left -3 and shiftX 0.25.
    const double fx = sample.x - w * 0.5 - 0.5;
    const double fy = sample.y - h * 0.5 - 0.5;
    // Keeps the conversions to int below within range.
    if (std::fabs(fx) > 1e9 || std::fabs(fy) > 1e9)
        return false;
    // The first write to out; every refusal happens above this point.
    out.width = w;
    out.height = h;
    out.left = int(fx);
    out.top = int(fy);
    out.targetX = -(layerOffsetX + out.left);
    out.targetY = -(layerOffsetY + out.top);
    if (boundsOnly)
        return true;
    const int kind = antialias ? 1 : 0;
    const double shiftX = -(fx - out.left), shiftY = -(fy - out.top);
    if (eightBit)
        Resample(out.tip8, *source8, sample, scale, kind, w, h, shiftX, shiftY);
    else
        Resample(out.tip32, *source32, sample, scale, kind, w, h, shiftX, shiftY);
    return true;
}

bool PrepareTip(const CBrushInfo& brush, const TDabSample& sample, const CBrush& engine, bool antialias,
                bool eightBit, TPreparedTip& out, bool boundsOnly, bool usePyramid)
{
    // A brush that is not unified uses block 0 whatever the sample's block says.
    const int b = brush.IsUnified() ? sample.block : 0;
    if (b < 0 || b >= CBrushInfo::kBlockCount)
        return false;
    const TTipImageSet* set = brush.blocks[b].tipImages;
    if (LoadedCount(set) <= 0)
        return false;
    double q = 1.0;
    const TTipImage* tip = PickLoaded(set, std::max(sample.tipIndex, 0), &q);
    return PrepareTipImage(tip, q, sample, engine.LayerOffsetX(), engine.LayerOffsetY(), antialias, eightBit, out,
                           boundsOnly, usePyramid);
}

TRect GetDabBounds(const CBrushInfo& brush, const CBrush& engine, const TDabSample& sample, int slot)
{
    if (brush.IsUnified() && slot >= 0 && slot < CBrushInfo::kBlockCount && brush.blocks[slot].IsScatterEnabled()) {
        // Works on a copy because the block has to be replaced while the caller's sample stays as
        // it is.
        TDabSample inSlot = sample;
        inSlot.block = slot;
        TPreparedTip placed;
        if (PrepareTip(brush, inSlot, engine, true, true, placed, true, true))
            return TRect(placed.left - 2, placed.top - 2, placed.width + 4, placed.height + 4);
    }
    // Also reached when the scatter tip cannot be prepared, so the caller still gets a rectangle.
    return DabSquareBounds(sample);
}
