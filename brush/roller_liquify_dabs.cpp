// The roller (a ribbon of the brush's image frames laid along the stroke through the textured quad) and
// the liquify brush (a displacement dab into the displacement map, nothing else).

#include <algorithm>
#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/tip_image.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "brush/dab_steps.h"
#include "brush/dab_support.h"
#include "brush/disc_dab_tiles.h"
#include "brush/pixel_disc_dabs.h"
#include "brush/textured_quad.h"
#include "canvas/base/perf_counters.h"
#include "core/raster/quad.h"

using namespace koru;

namespace {

// An index the brush holds no value for gives the fallback, so each caller decides what a missing
// option means.
int RollerLiquifyDabsOption(const CBrushInfo& brush, int i, int fallback)
{
    return i >= 0 && i < brush.options.count ? brush.options.value[i] : fallback;
}

}  // namespace

int RollerFrameLevel(double s, bool antialias)
{
    if (!antialias || s > 0.5)
        return 0;
    double half = 0.25;
    for (int i = 1; i <= TTipImage::kLevelCount; ++i, half *= 0.5)
        if (s > half)
            return i;
    return TTipImage::kLevelCount;
}

namespace {

// A level that does not exist is replaced by the full frame, so the strip code must measure the
// returned image, not assume a halved size.
const CImage32* Level32(const TTipImage& frame, int i)
{
    return frame.imageLevels[i] ? frame.imageLevels[i] : &frame.image;
}
const CImage8* Level8(const TTipImage& frame, int i) { return frame.maskLevels[i] ? frame.maskLevels[i] : &frame.mask; }

}  // namespace

// Draws one piece of ribbon per call. The copy's accumulator holds how many frames the stroke has
// used so far, so each piece starts in the texture where the last one ended. A call that returns
// early leaves the accumulator alone, and drew is only ever set, never cleared.
void RollerDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CPerfScope perf(kPerfRibbon);
    const CBrushInfo* brush = DabBrush(sample);
    if (!brush)
        return;
    const int frames = LoadedCount(brush->blocks[0].tipImages);
    if (frames <= 0)
        return;
    const int format = engine.targetFormat;
    const bool colour = format == kTargetBits32;
    if (!colour && format != kTargetBits8 && format != kTargetBits1)
        return;
    // Colour targets draw into ribbon32, while 8-bit and 1-bit targets share coverage8.
    if (colour ? !engine.ribbon32 : !engine.coverage8)
        return;
    if (sample.copy < 0 || sample.copy >= engine.PerCopyCount(0))
        return;
    TPerCopyState& state = engine.PerCopyState(0, sample.copy);
    TQuad quad;
    double segment = 0.0;
    // The quad is built in layer coordinates; the offset is taken off again when the bounds are
    // recorded.
    const double bx = sample.x + engine.layerOffsetX, by = sample.y + engine.layerOffsetY;
    if (!RollerQuad(state.recent, bx, by, sample.radius, quad, segment) || quad.count != 4)
        return;
    double minX = quad.vertices[0].x, maxX = minX, minY = quad.vertices[0].y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, quad.vertices[i].x);
        maxX = std::max(maxX, quad.vertices[i].x);
        minY = std::min(minY, quad.vertices[i].y);
        maxY = std::max(maxY, quad.vertices[i].y);
    }
    // Refuses NaN and huge corners before they are converted to int for the bounds.
    if (!(std::fabs(minX) < 1e9 && std::fabs(maxX) < 1e9 && std::fabs(minY) < 1e9 && std::fabs(maxY) < 1e9))
        return;

    const bool antialias = DabAntialias(sample);
    TQuadPixelWriter writer;
    writer.colour = 0xFF000000u;
    writer.sampleMode = antialias ? 1 : 0;
    writer.wrap = 1;
    const double po = sample.pressureOpacity;
    // A NaN pressure fails the first test and gives 0; 0.5 gives 127.
    writer.opacity = po > 0.0 ? (po < 1.0 ? int(po * 255.0) : 255) : 0;
    // Option 0 falls back to 1, so a brush without it is recoloured.
    const bool recolour = RollerLiquifyDabsOption(*brush, 1, 0) > 0 || RollerLiquifyDabsOption(*brush, 2, 0) > 0 || RollerLiquifyDabsOption(*brush, 0, 1) != 0;

    // The whole part of T is the frame number and its fraction the position within that frame.
    const double T = state.accumulator;
    const bool once = RollerLiquifyDabsOption(*brush, 3, 0) >= 1;
    if (!(T >= 0.0 && T < 1e9))
        return;
    const int n0 = int(T);
    // In play-once mode the ribbon ends after the last frame; later dabs draw nothing.
    if (once && n0 >= frames)
        return;
    // One seed for the whole stroke, so two dabs that both show frame n pick and tint it from the
    // same inputs.
    const int64_t seed = int64_t(engine.StrokeStartTime());
    const TTipImage* first = PickRollerFrame(n0, frames - 1, *brush, seed);
    if (!first || first->Width() <= 0 || first->Height() <= 0)
        return;
    // The scale that makes the frame's height span the ribbon's width, twice the radius.
    const double s = 2.0 * sample.radius / first->Height();
    if (!(s > 0.0) || !std::isfinite(s))
        return;
    // The first frame decides the level for the whole strip, and its size at that level sets the
    // spacing of all the frames.
    const int level = RollerFrameLevel(s, antialias);
    const int m = colour ? Level32(*first, level)->Width() : Level8(*first, level)->Width();
    const int o = colour ? Level32(*first, level)->Height() : Level8(*first, level)->Height();
    if (m <= 0 || o <= 0)
        return;

    // The strip: frames side by side from frame n0, one frame width apart, with a clear row above and below.
    const int stripW = frames == 1 ? m : 2 * std::max(m, o);
    const int stripH = o + 2;
    // Both strips always exist, but the one not in use is a single pixel.
    CImage32 strip32(colour ? stripW : 1, colour ? stripH : 1);
    CImage8 strip8(colour ? 1 : stripW, colour ? 1 : stripH);
    strip32.Fill(0);
    strip8.Fill(0);
    const TStrokeStyle defaults;
    const TStrokeStyle& style = sample.style ? *sample.style : defaults;
    // n keeps counting past the number of frames; PickRollerFrame is given the last index to map
    // it. With m 64 and o 48 the strip is 128 wide and holds frames n0 and n0 + 1.
    for (int x = 0, n = n0; x < stripW; x += m, ++n) {
        const TTipImage* frame = n == n0 ? first : PickRollerFrame(n, frames - 1, *brush, seed);
        // A missing frame leaves a clear gap, and the frames after it keep their places.
        if (!frame || frame->Width() <= 0 || frame->Height() <= 0)
            continue;
        if (colour) {
            if (recolour) {
                // Tints a copy, since the level image belongs to the brush and is used again by
                // later dabs.
                CImage32 tinted(*Level32(*frame, level));
                TintAndHueShift32(tinted, n, *brush, style, seed);
                strip32.CopyImage(x, 1, tinted);
            } else {
                strip32.CopyImage(x, 1, *Level32(*frame, level));
            }
        } else {
            strip8.CopyImage(x, 1, *Level8(*frame, level));
        }
    }

    // Turns the segment into frames while keeping the picture's proportions. With m 128, o 64 and
    // segment 0.5, the advance is 0.25 frame, which is 32 strip pixels.
    const double advance = double(o) / m * segment;
    state.accumulator = T + advance;
    // Play-once must not repeat. A single frame turns wrapping off; on the last of several frames,
    // everything to its right in the strip is cleared, so the ribbon runs out into empty pixels.
    if (once) {
        if (frames == 1) {
            writer.wrap = 0;
        } else if (n0 >= frames - 1) {
            if (colour)
                strip32.FillRect(m, 1, stripW - m, o, 0);
            else
                strip8.FillRect(m, 1, stripW - m, o, 0);
        }
    }

    // With T 2.25 and m 64 the piece starts at u 16. Frame n0 lies at the strip's left edge, so
    // only the fraction of T counts.
    const double e = m * (T - std::floor(T));
    const double u1 = e + m * advance;
    // Along the stroke u runs from the p0 corners (0 and 3) to the p1 corners (1 and 2); across it v runs
    // from the first edge (0, 1) to the strip's height on the opposite edge.
    quad.vertices[0].u = e;
    quad.vertices[3].u = e;
    quad.vertices[1].u = u1;
    quad.vertices[2].u = u1;
    quad.vertices[0].v = 0;
    quad.vertices[1].v = 0;
    quad.vertices[2].v = stripH;
    quad.vertices[3].v = stripH;

    // Back to canvas coordinates with a margin of 2 pixels. At offset 0, corners from 10.4 to 20.2
    // give left 8 and width 15, which covers pixels 8 to 22.
    sample.bounds.Unite(TRect(int(std::floor(minX)) - engine.layerOffsetX - 2,
                              int(std::floor(minY)) - engine.layerOffsetY - 2, int(std::ceil(maxX - minX)) + 5,
                              int(std::ceil(maxY - minY)) + 5));
    CPerfScope call(kPerfRasterCall);
    if (colour)
        DrawTexturedQuad32To32(writer, *engine.ribbon32, strip32, engine.selectionMask, quad);
    else
        DrawTexturedQuad8To8(writer, *engine.coverage8, strip8, engine.selectionMask, quad);
    drew = true;
}

// Changes only the displacement map. It reads from a snapshot and writes to the map itself, so the
// snapshot has to be complete before the dab is drawn.
void LiquifyDab(CBrush& engine, TDabSample& sample, bool& drew)
{
    CPerfScope perf(kPerfDiscDab);
    SetDabRectFromRadius(sample);
    CImageTile64* map = engine.displacement64;
    const CBrushInfo* brush = DabBrush(sample);
    const double r = sample.radius;
    // Besides a missing map or brush, this refuses NaN and very large radii, which keeps the
    // rectangle below within int range.
    if (!map || !brush || !(r > 0.0) || !(r < 1e6))
        return;
    const TDisc disc = BufferDisc(engine, sample);
    if (!(std::fabs(disc.x) < 1e9 && std::fabs(disc.y) < 1e9))
        return;
    TDiscPainter64 p = MakeDiscPainter<TDiscPainter64>(0xFFFF000000000000ull, sample.opacity, 65535.0,
                                                       DabAntialias(sample), 5, 1, 1);
    p.lerp = 1;
    p.useProfile = 1;
    p.profilePower = 1.0;
    p.composeOver = 0;
    p.partial = 0;
    // The snapshot: the map's tiles under the dab, so every pixel reads the map as it was before the dab.
    CImageTile64 snapshot;
    // If the snapshot cannot be made the dab is dropped.
    if (!snapshot.Resize(map->Width(), map->Height()))
        return;
    // Rounded outward and one pixel larger, so tiles the disc's rim only just touches are copied
    // too.
    const int x0 = int(std::floor(disc.x - r)), y0 = int(std::floor(disc.y - r));
    const int x1 = int(std::ceil(disc.x + r)), y1 = int(std::ceil(disc.y + r));
    const TRect under(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    snapshot.CopyTilesFrom(*map, &under);
    p.displacementSource = &snapshot;
    p.displacementKind = brush->options.kind20Values[0];
    p.displacementStrength = brush->options.kind20Values[1];
    // The pen's movement since the last position; it is zero when the pen has not moved.
    p.directionX = sample.x - sample.lastX;
    p.directionY = sample.y - sample.lastY;
    const TDabMaskTexture mask = DabMaskTexture(engine, sample, true);
    CPerfScope call(kPerfRasterCall);
    DrawDisplacementDab64(p, *map, disc, &mask);
    drew = true;
}
