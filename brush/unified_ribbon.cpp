/*
 * Draws one ribbon segment by laying brush tips side by side in a temporary strip image and
 * mapping that strip onto a four-cornered quad. The two entry points at the end choose the strip's
 * pixel format and the matching quad routine, then hand over to DrawRibbon, which renders tips
 * through TStripFormat and places them with CopyAt. The accumulator in the caller's state carries
 * the distance in tips from one segment to the next, so segments must be drawn in stroke order for
 * the pattern to continue.
 */
#include "brush/unified_ribbon.h"

#include <algorithm>
#include <cmath>

#include "brush/base/brush_tip.h"
#include "brush/base/stroke_style.h"
#include "brush/base/tip_image.h"
#include "brush/base/unified_params.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/path_tip.h"
#include "brush/round_tip.h"
#include "brush/textured_quad.h"

using namespace koru;

namespace {

// Strips past this side are not built.
constexpr double kMaxStripSide = 8192.0;

// What differs between the coverage strip (8 bits) and the colour strip (32 bits).
template <class TImage>
struct TStripFormat;

// The primary template has no definition, so DrawRibbon compiles only for image types specialised
// here. Each specialisation needs Round, Path and Bitmap with the same parameter order, because
// DrawRibbon calls them without knowing the format.
template <>
struct TStripFormat<CImage8> {
    static bool Round(CImage8& img, const TUnifiedRibbon& r)
    {
        // Clamped before the cast, since uint8_t would wrap: an opacity of 300 would become 44.
        return MakeRoundTip8(img, r.radius, uint8_t(std::clamp(r.opacity8, 0, 255)), r.antialias);
    }
    static bool Path(CImage8& img, const TBrushTip& tip, const TUnifiedRibbon& r)
    {
        return MakePathTip8(img, tip.path, r.radius, uint8_t(std::clamp(r.opacity8, 0, 255)), r.antialias);
    }
    // The tip's 8-bit image.
    static bool Bitmap(CImage8& img, const TTipImage& tip, const TUnifiedRibbon&)
    {
        if (!img.Resize(tip.mask.Width(), tip.mask.Height()))
            return false;
        for (int y = 0; y < img.Height(); ++y)
            std::copy(tip.mask.PixelAt(0, y), tip.mask.PixelAt(0, y) + img.Width(), img.PixelAt(0, y));
        return true;
    }
};

template <>
struct TStripFormat<CImage32> {
    static bool Round(CImage32& img, const TUnifiedRibbon& r)
    {
        return MakeRoundTip32(img, r.radius, r.style->color, std::clamp(r.opacity8, 0, 255), r.antialias);
    }
    static bool Path(CImage32& img, const TBrushTip& tip, const TUnifiedRibbon& r)
    {
        return MakePathTip32(img, tip.path, r.radius, r.style->color, r.antialias);
    }
    // The 8-bit image in the paint colour, or the tip's own colours when the block keeps the material colour.
    static bool Bitmap(CImage32& img, const TTipImage& tip, const TUnifiedRibbon& r)
    {
        // The block and style are read without a test here; DrawRibbon has already rejected null
        // ones.
        if (r.block->uStrokeColor == kColorMaterial) {
            if (!img.Resize(tip.image.Width(), tip.image.Height()))
                return false;
            for (int y = 0; y < img.Height(); ++y)
                std::copy(tip.image.PixelAt(0, y), tip.image.PixelAt(0, y) + img.Width(), img.PixelAt(0, y));
            return true;
        }
        if (!img.Resize(tip.mask.Width(), tip.mask.Height()))
            return false;
        // The style's own alpha is dropped and the mask value takes its place: colour 0xFF3366CC
        // under a mask value of 128 gives 0x803366CC.
        const uint32_t rgb = r.style->color & 0x00FFFFFFu;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x)
                *img.PixelAt(x, y) = rgb | (uint32_t(*tip.mask.PixelAt(x, y)) << 24);
        return true;
    }
};

// Overwrites strip pixels rather than blending, and clips to the strip: a 30-pixel cell placed at
// x 30 in a strip 44 wide keeps its first 14 columns.
template <class TImage>
void CopyAt(TImage& strip, const TImage& cell, int x0, int y0)
{
    for (int y = 0; y < cell.Height(); ++y) {
        if (y + y0 < 0 || y + y0 >= strip.Height())
            continue;
        for (int x = 0; x < cell.Width(); ++x)
            if (x + x0 >= 0 && x + x0 < strip.Width())
                *strip.PixelAt(x + x0, y + y0) = *cell.PixelAt(x, y);
    }
}

// Builds the strip and maps it onto the quad; the ribbon's distance in tips advances.
template <class TImage, class TTarget, class TDraw>
bool DrawRibbon(const TUnifiedRibbon& r, TTarget& target, TDraw draw)
{
    using F = TStripFormat<TImage>;
    const TUnifiedBrushParams* block = r.block;
    if (!block || !r.style || !r.state || block->TipCount() == 0 || r.quad.count != 4)
        return false;
    // Written as negated comparisons so that a NaN radius fails too. The limit also keeps the
    // conversion to int below in range.
    if (!(r.radius > 0.0) || !(2.0 * r.radius < kMaxStripSide) || !std::isfinite(r.segment))
        return false;
    const int h = int(std::ceil(2.0 * r.radius)) + 2;
    int cellW = h, cellH = h;
    const bool singleBitmap = block->IsSingleBitmapTip();
    if (singleBitmap) {
        double q = 1.0;
        const TTipImage* only = PickLoaded(block->tipImages, 0, &q);
        // A missing or empty bitmap gives no ribbon.
        if (!only || only->Width() <= 0 || only->Height() <= 0)
            return false;
        cellW = only->Width();
        cellH = only->Height();
    }
    // Needed besides the radius test because h adds two pixels: a radius of 4095.5 passes above
    // but gives h = 8193. It also limits the size of a single bitmap, which is used unscaled.
    if (cellW < 1 || cellH < 1 || cellW > kMaxStripSide || cellH > kMaxStripSide)
        return false;
    TImage strip;
    // Two cells wide, with one spare row above and below; cells are placed at y = 1, so those rows
    // stay zero for cells no taller than cellH.
    if (!strip.Resize(2 * cellW, cellH + 2))
        return false;
    strip.Fill(0);

    double& d0 = r.state->accumulator;
    int step = cellW, firstWidth = 0;
    TImage cell, scaled;
    int x = 0;
    // Numbering starts at the whole tips already drawn, so a tip order based on n carries on from
    // the previous segment. With d0 = 2.25 the first cell holds tip 2.
    for (int n = int(d0); x < strip.Width(); ++n) {
        const int index = SelectTipIndex(n, r.pressure, r.speed, r.seed, *block);
        const TBrushTip& tip = block->TipAt(index);
        const TImage* made = nullptr;
        if (tip.uType == kTipCircle) {
            made = F::Round(cell, r) ? &cell : nullptr;
        } else if (tip.uType == kTipPath) {
            made = F::Path(cell, tip, r) ? &cell : nullptr;
        } else {
            double q = 1.0;
            const TTipImage* image = PickLoaded(block->tipImages, index, &q);
            if (image && image->Width() > 0 && image->Height() > 0 && F::Bitmap(cell, *image, r)) {
                made = &cell;
                // The scaled width keeps the bitmap's proportions: a 40 x 80 image at cellH 22
                // becomes 11 pixels wide.
                if (!singleBitmap) {
                    // Scaled to the strip height; the first such tip's width is the step.
                    const int w = std::max(1, int(double(cell.Width()) * cellH / cell.Height()));
                    if (w <= kMaxStripSide && scaled.Resize(w, cellH)) {
                        scaled.StretchFrom(cell, 0, 0, w, cellH, 3, nullptr);
                        made = &scaled;
                        // firstWidth is still 0 only in the first pass, so a bitmap in a later
                        // cell leaves the step as it is.
                        if (firstWidth == 0)
                            step = w;
                    }
                }
            }
        }
        if (firstWidth == 0)
            firstWidth = std::max(1, made ? made->Width() : cellW);
        // Empty cells are skipped; the running position always moves on by at least one pixel.
        if (made)
            CopyAt(strip, *made, x, 1);
        x += std::max(step, 1);
    }
    // Turns the segment from diameters into tips: a segment of 1 with h = 22 and a first tip 11
    // wide covers 2 tips.
    const double tips = r.segment * h / firstWidth;
    // Must precede the update of d0, which is a reference into the caller's state. The fraction
    // gives the start inside the first cell: d0 = 2.25 with step 22 starts at u = 5.5.
    const double u0 = (d0 - std::floor(d0)) * step, u1 = u0 + tips * step;
    d0 += tips;

    // The p0 corners (0 and 3) start the strip, the p1 corners (1 and 2) end the advance.
    TQuad quad = r.quad;
    const double vEnd = strip.Height();
    quad.vertices[0].u = u0;
    quad.vertices[0].v = 0.0;
    quad.vertices[1].u = u1;
    quad.vertices[1].v = 0.0;
    quad.vertices[2].u = u1;
    quad.vertices[2].v = vEnd;
    quad.vertices[3].u = u0;
    quad.vertices[3].v = vEnd;
    TQuadPixelWriter writer;
    writer.sampleMode = 1;
    writer.wrap = 1;
    writer.opacity = std::clamp(r.opacity8, 0, 255);
    return draw(writer, target, strip, r.mask, quad);
}

}  // namespace

bool DrawUnifiedRibbon8(const TUnifiedRibbon& ribbon, CImageTile16& plane)
{
    // The strip type has to match the source format of the quad routine; the target type is
    // deduced from the argument.
    return DrawRibbon<CImage8>(ribbon, plane, DrawTexturedQuad8To16);
}

bool DrawUnifiedRibbon32(const TUnifiedRibbon& ribbon, CImageTile64& work)
{
    return DrawRibbon<CImage32>(ribbon, work, DrawTexturedQuad32To64);
}
