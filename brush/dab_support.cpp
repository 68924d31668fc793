/*
 * Supplies the roller's ribbon geometry and frames, the tip levels for image dabs, the recolouring
 * of tip images, the preview backdrop and the test for erasing brushes. Frame choice and hue shift
 * both hash the dab number with the stroke's start time, so drawing the same stroke again gives
 * the same result. Images are recoloured in place, whereas the pickers return pointers to images
 * held by the brush's tips.
 */
#include "brush/dab_support.h"

#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_style.h"
#include "brush/base/tip_image.h"
#include "brush/brush_preview.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/blend/colour_space.h"
#include "core/image/image.h"
#include "core/raster/quad.h"
#include "core/tile/tiled_blit.h"
#include "core/util/display_scale.h"
#include "core/util/random.h"
#include "canvas/base/style_colors.h"

// Builds the ribbon piece from the oldest to the middle of the last three positions. The newest
// one only sets the direction of the edge at the middle, which is the edge the next call starts
// from, so pieces join without a gap while w stays the same. The caller must keep recent between
// calls.
bool RollerQuad(std::vector<TPointD>& recent, double x, double y, double w, TQuad& quad, double& stepRatio)
{
    recent.push_back(TPointD(x, y));
    if (recent.size() < 3)
        return false;
    if (recent.size() > 3)
        recent.erase(recent.begin(), recent.end() - 3);
    const TPointD p0 = recent[0], p1 = recent[1], p2 = recent[2];
    const double dx1 = p1.x - p0.x, dy1 = p1.y - p0.y;
    const double dx2 = p2.x - p1.x, dy2 = p2.y - p1.y;
    const double len1 = std::hypot(dx1, dy1), len2 = std::hypot(dx2, dy2);
    // A repeated position has no direction to turn.
    if (!(w > 0.0) || len1 == 0.0 || len2 == 0.0)
        return false;
    // Segment length over the full ribbon width: length 10 with w 20 gives 0.25.
    stepRatio = len1 / (2.0 * w);
    // (dx, dy) turned by -90 degrees is (dy, -dx).
    const double sx = dy1 / len1 * w, sy = -dx1 / len1 * w;
    const double ux = dy2 / len2 * w, uy = -dx2 / len2 * w;
    // The corners go round the outline, along one side and back along the other, so the quad does
    // not cross itself.
    quad.AddVertex(p0.x + sx, p0.y + sy, 0, 0);
    quad.AddVertex(p1.x + ux, p1.y + uy, 0, 0);
    quad.AddVertex(p1.x - ux, p1.y - uy, 0, 0);
    quad.AddVertex(p0.x - sx, p0.y - sy, 0, 0);
    return true;
}

namespace {

uint32_t FrameHash(int64_t v, int64_t startTime) { return HashInt64(v, uint32_t(uint64_t(startTime) & 0xFFFFFFFFu)); }

// The reduced level of a tip for a dab of the size, 0 for the tip itself.
int TipLevelFor(double size, int height, bool useLevels)
{
    if (!useLevels || height <= 0)
        return 0;
    const double e = size / height;
    if (e > 0.5)
        return 0;
    // Picks the smallest halving still larger than the dab. For height 100, size 30 gives 0.3,
    // above 0.25, so level 1; size 20 gives 0.2, so level 2.
    double half = 0.25;  // 0.5^(k + 1)
    for (int k = 1; k < 10; ++k, half *= 0.5) {
        if (e > half)
            return k;
    }
    return 10;
}

const TTipImage* TipOf(int tipIndex, const TUnifiedBrushParams& block)
{
    if (!block.tipImages)
        return nullptr;
    double scale = 1.0;
    return block.tipImages->Get(tipIndex, &scale);
}

}  // namespace

const TTipImage* PickRollerFrame(int n, int lastIndex, const CBrushInfo& brush, int64_t startTime)
{
    const TTipImageSet* set = brush.BlockAt(0).tipImages;
    // Counts loaded tips only, so the slot below must go through PickLoaded and is not a plain tip
    // index.
    const int loaded = LoadedCount(set);
    if (loaded <= 0)
        return nullptr;
    const bool random = brush.options.value[5] > 0;
    int64_t i = random ? int64_t(FrameHash(n, startTime)) : n;
    // Without repeat, dabs from lastIndex on keep one frame. With 4 frames and lastIndex 3, dab 6
    // takes frame 3, but frame 2 when value[4] is above 0.
    if (brush.options.value[4] <= 0 && n >= lastIndex)
        i = random ? int64_t(FrameHash(lastIndex, startTime)) : lastIndex;
    // The remainder of a negative n is negative: -1 with 4 frames becomes 3.
    int64_t slot = i % loaded;
    if (slot < 0)
        slot += loaded;
    double scale = 1.0;
    return PickLoaded(set, int(slot), &scale);
}

const koru::CImage32* PickTipLevel32(int tipIndex, const TUnifiedBrushParams& block, double size, bool useLevels)
{
    const TTipImage* tip = TipOf(tipIndex, block);
    if (!tip)
        return nullptr;
    // The level runs from 0 to 10, so the array needs eleven entries.
    return tip->imageLevels[TipLevelFor(size, tip->image.Height(), useLevels)];
}

const koru::CImage8* PickTipLevel8(int tipIndex, const TUnifiedBrushParams& block, double size, bool useLevels)
{
    const TTipImage* tip = TipOf(tipIndex, block);
    if (!tip)
        return nullptr;
    return tip->maskLevels[TipLevelFor(size, tip->mask.Height(), useLevels)];
}

void TintAndHueShift32(koru::CImage32& image, int n, const CBrushInfo& brush, const TStrokeStyle& style,
                       int64_t startTime)
{
    const int w = image.Width(), h = image.Height();
    // Maps brightness to a blend of the two stroke colours, black giving the fore colour and white
    // the back colour, with alpha kept. It applies to every brush kind, unlike the hue shift
    // below.
    if (brush.options.value[0] != 0) {
        const uint32_t fg = style.color, bg = style.backColor;
        for (int y = 0; y < h; ++y) {
            uint32_t* row = image.RowAddress(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                const uint32_t l = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
                uint32_t out = p & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    // The added 1 and the double shift divide by 255 exactly: l = 255 with a back
                    // value of 200 gives 51001, then 200.
                    const uint32_t t = (255 - l) * ((fg >> shift) & 0xFF) + l * ((bg >> shift) & 0xFF) + 1;
                    out |= ((t + (t >> 8)) >> 8) << shift;
                }
                row[x] = out;
            }
        }
    }
    const int hue = brush.options.value[1], jitter = brush.options.value[2];
    if (brush.kind != kBrushRoller || (hue == 0 && jitter == 0))
        return;
    const int hash = int(FrameHash(n, startTime));
    const int shift = jitter * (hash % 1800 - 3600) / 100 + hue * 3600 / 100;
    for (int y = 0; y < h; ++y) {
        uint32_t* row = image.RowAddress(y);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Greys have no hue to turn, so they skip the conversion.
            if (r == g && g == b)
                continue;
            int hh = 0, s = 0, v = 0;
            RgbToHsvInt(p, &hh, &s, &v);
            // The second modulo brings negative sums back into 0 to 3599: 100 shifted by -500
            // becomes 3200.
            hh = ((hh + shift) % 3600 + 3600) % 3600;
            uint8_t bgr[3] = {0, 0, 0};
            HsvToRgbInt(hh, s, v, bgr);
            // The converter fills blue first, hence the reversed indices.
            row[x] = (p & 0xFF000000u) | (uint32_t(bgr[2]) << 16) | (uint32_t(bgr[1]) << 8) | bgr[0];
        }
    }
}

// Layers from the bottom up: checkerboard, optional texture, then the swatch, so the order of
// calls matters.
void PreviewBackdrop(const CBrushInfo& brush, koru::CImage32& image, const koru::CImageTile32* texture)
{
    // The checkerboard's period is two cells.
    image.FillCheckerboard(SwatchBackColor(), SwatchFrameColor(), 2 * ScaleByDpiStep(8));
    if (texture && texture->Width() > 0 && texture->Height() > 0) {
        TBlendContext32 ctx;
        ctx.Init(kOpNormal);
        koru::BltRectTileToImage(&ctx, image, 0, 0, *texture, 0, 0, texture->Width(), texture->Height());
    }
    PreviewColourSwatch(brush, image, 0);
}

// The eraser kind decides first, then a unified brush goes by its own flag alone; its stroke
// colour is not looked at, even when transparent.
bool BrushErases(const CBrushInfo& brush)
{
    if (brush.kind == kBrushEraser)
        return true;
    if (brush.IsUnified())
        return brush.uEraser;
    return brush.BlockAt(0).uStrokeColor == kColorTransparent;
}
