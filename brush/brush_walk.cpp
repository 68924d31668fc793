// The stroke walker: dab spacing, pressure dynamics and symmetry copies.

#include <algorithm>
#include <cmath>

#include <lua.hpp>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "brush/dab_routines.h"
#include "core/image/pixel_helpers.h"
#include "core/raster/polyline_nearest.h"
#include "core/util/random.h"

namespace {

// The first tip speaks for the whole block, and a block without tips counts as hard-edged.
bool Tip0SoftEdge(const CBrushInfo& brush, int c)
{
    const std::vector<TBrushTip>& tips = brush.blocks[c].tips;
    return !tips.empty() && tips[0].uSoftEdge;
}

// Dab kinds that scale their radius by 1.5 for a soft outline.
bool HasSoftOutline(int kind, const CBrushInfo& brush, int c)
{
    switch (kind) {
    case kBrushAir:
    case kBrushBlur:
    case kBrushFinger:
    case kBrushLiquify:
        return true;
    case kBrushWatercolour:
    case kBrushEraser:
    case kBrushPattern:
        return Tip0SoftEdge(brush, c);
    case kBrushUnified:
        return Tip0SoftEdge(brush, c) && brush.blocks[c].tips[0].softProfile == 0;
    default:
        return false;
    }
}

// Dab kinds whose step stays small at every radius.
bool IsSoftBodied(int kind, const CBrushInfo& brush)
{
    if (kind == kBrushAir || kind == kBrushWatercolour)
        return true;
    return (kind == kBrushEraser || kind == kBrushUnified) && Tip0SoftEdge(brush, 0);
}

// The range test relies on the order of the kind constants: a kind inserted between kBrushBitmap
// and kBrushScatterMix is taken for one with a tip bitmap, and StepSize then divides its step by
// 5.
bool HasTipBitmap(int kind)
{
    return (kind >= kBrushBitmap && kind <= kBrushScatterMix) || kind == kBrushPattern || kind == kBrushRoller ||
           kind == kBrushUnified;
}

// Particles of one scatter step at most (a guard against degenerate distances).
constexpr double kMaxParticles = 1e6;

bool IsScatterKind(int kind) { return kind >= kBrushScatter && kind <= kBrushScatterMix; }

double Distance(double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double s = dx * dx + dy * dy;
    return s == 0.0 ? 0.0 : std::sqrt(s);
}

// 8-bit channels to 16-bit ones (x 257), alpha on top.
uint64_t Widen32To64(uint32_t c) { return koru::Pixel32To64(&c); }

}  // namespace

// The factor is the least distance between dabs as a share of the mean radius, compared with the
// ratio from SampleAt: 0.15 at radius 20 means a dab every 3 pixels. The bitmap option and
// uInterval are shares of the diameter, hence the doubling: an option of 25 becomes 0.5.
double CBrush::DabSpacingFactor(const CBrushInfo& brush, int c) const
{
    switch (dabKind) {
    case kBrushAir:
    case kBrushWatercolour:
    case kBrushClone:
    case kBrushPattern:
    case kBrushRoller:
        return 0.15;
    case kBrushEraser:
        return Tip0SoftEdge(brush, 0) ? 0.15 : 0.1;
    case kBrushBlur:
        return 0.2;
    case kBrushFinger:
    case kBrushLiquify:
        return 0.05;
    case kBrushScript:
        return 0.01;
    case kBrushBitmap:
    case kBrushBitmapWc:
        return brush.options.value[0] / 100.0 * 2.0;
    case kBrushScatter:
    case kBrushScatterWc:
        return 0.02;
    case kBrushUnified: {
        const TUnifiedBrushParams& b = brush.blocks[c];
        double s = b.uInterval * 2.0;
        if (b.IsScatterEnabled())
            s = 0.01 * 2.0;
        // Tested last, so a roller block gets 0.1 even when scatter is on as well.
        if (b.uDraw == kDrawRoller)
            s = 0.05 * 2.0;
        return s;
    }
    default:
        return 0.1;
    }
}

// A true result makes WalkStroke hold back the first dab until the pen has moved far enough to
// give a direction.
bool CBrush::FollowsDirection(const CBrushInfo& brush, int c) const
{
    switch (dabKind) {
    case kBrushScript: return true;
    case kBrushBitmap:
    case kBrushBitmapWc: return directionEnabled && brush.options.value[1] > 0;
    case kBrushScatter:
    case kBrushScatterWc:
    case kBrushScatterMix: return directionEnabled && brush.options.value[3] > 0;
    case kBrushLiquify: return brush.options.kind20Values[0] == 2;
    case kBrushUnified: return c >= 0 && c < CBrushInfo::kBlockCount && brush.blocks[c].FollowsDirection();
    default: return false;
    }
}

// Switches WalkStroke from one dab per accepted position to a number of particles worked out from
// the distance covered.
bool CBrush::IsScatterWalk(const CBrushInfo& brush, int c) const
{
    return IsScatterKind(dabKind) || (dabKind == kBrushUnified && brush.blocks[c].IsScatterEnabled());
}

// Points are kept relative to the layer while the symmetry works on the canvas, so the layer
// offset is added before and taken off after: with an offset of 100, x 20 is mirrored as 120. The
// reference is the start of block 0 for every block, so BeginStroke must have set startPos before
// this is called.
void CBrush::ApplySymmetry(int k, double& x, double& y) const
{
    x += layerOffsetX;
    y += layerOffsetY;
    const TPointD reference(startPos[0].x + layerOffsetX, startPos[0].y + layerOffsetY);
    symmetry.Apply(x, y, k, canvasWidth, canvasHeight, reference);
    x -= layerOffsetX;
    y -= layerOffsetY;
}

// A stroke may arrive in pieces. Piece 0..10 followed by 10..20 continues, since 10 is not below
// walkEnd; a piece that starts again at 0 is below 20 and resets colours, offsets and walk state.
// An empty list returns before anything changes.
bool CBrush::BeginStroke(const CStrokeList& list, const TStrokeStyle& style, int a, int b, const CDirtyGrid& grid)
{
    if (list.IsEmpty())
        return false;
    const TStrokePoint& first = list.PointAt(0);
    const TPointD p0(first.x, first.y);
    const bool restart = a < walkEnd;
    if (restart) {
        CBrushInfo* brush = list.brush;
        for (int c = 0; c < kBlocks; ++c) {
            firstDab[c] = 1;
            directionSkip[c] = 0;
            startPos[c] = p0;
            uint64_t colour = Widen32To64(style.color);
            int hue = 0, light = 0;
            if (brush) {
                const TUnifiedBrushParams& block = brush->blocks[c];
                if (block.uStrokeColor == kColorBack)
                    colour = Widen32To64(style.backColor);
                else if (block.uStrokeColor == kColorSpec)
                    colour = Widen32To64(block.uStrokeColorSpec);
                hue = block.uColorJitterHue;
                light = block.uColorJitterLight;
            }
            // The two numbers are drawn in separate statements because C++ leaves the order of
            // argument evaluation open; drawn inside the call below, they could change places
            // between compilers for the same seed.
            const double r1 = Random01();
            const double r2 = Random01();
            // Jittered once per block and stroke, so blockColor stays the same through all pieces
            // of a stroke.
            blockColor[c] = ApplyHueLightJitter(hue, light, colour, r2, r1);
            texOffset[c] = TOffset();
            blockRandom[c] = Random01();
            if (brush) {
                const TUnifiedBrushParams& block = brush->blocks[c];
                const koru::CImage8* texture = block.texturePrepared;
                // A texture without pixels keeps the offset at (0, 0).
                if (block.uTextureRandomOfs && texture && texture->Width() >= 1 && texture->Height() >= 1) {
                    // The size tests above also keep these remainders from dividing by zero.
                    texOffset[c].x = RandomInt() % texture->Width();
                    texOffset[c].y = RandomInt() % texture->Height();
                }
            }
        }
    }
    // The state is initialised after the loop because it places the symmetry copies through
    // ApplySymmetry, which reads the startPos set there.
    walkEnd = b;
    if (restart)
        InitStrokeState(list, style, grid, p0);
    return true;
}

void CBrush::InitStrokeState(const CStrokeList& list, const TStrokeStyle& style, const CDirtyGrid& grid,
                             const TPointD& p0)
{
    CBrushInfo* brush = list.brush;
    for (int c = 0; c < kBlocks; ++c) {
        history[c].clear();
        // The walk measures from the pen's first point. The zero radius does no harm to the
        // spacing test, as SampleAt uses a ratio of 1 while firstDab is set.
        lastDabPos[c] = p0;
        lastDabRadius[c] = 0.0;
        if (brush) {
            // The carry is kept in the brush's block and not in this object, so two engines
            // walking the same brush at once would disturb each other's particle counts.
            brush->blocks[c].walkState[0] = 0.0;  // scatter carry
            brush->blocks[c].walkState[1] = 0.0;  // scatter total
        }
    }
    dirtyGrid.Reset(grid.Width(), grid.Height(), grid.CellSize(), false);
    strokeRandom = Random01();
    // Comes before the script reset, because it is what brings scriptSlots to the number of
    // copies.
    PrepareSymmetryCopies(list, style, p0);
    if (dabKind == kBrushScript) {
        // Every slot starts the stroke fresh, so a stroke whose first dab comes from copy 1 draws both.
        ResetScriptStroke(list);
        CountScriptStroke();
    }
    if (dabKind == kBrushUnified && brush)
        for (TUnifiedBrushParams& block : brush->blocks)
            block.ReparsePaths();
}

void CBrush::PrepareSymmetryCopies(const CStrokeList& list, const TStrokeStyle& style, const TPointD& p0)
{
    // At least 1, since the plain stroke is copy 0 and needs its slot even without symmetry.
    const int n = std::max(symmetry.GetCopyCount(), 1);
    // Slots that go away close their Lua states first.
    for (size_t k = size_t(n); k < scriptSlots.size(); ++k)
        if (scriptSlots[k].state) {
            lua_close(scriptSlots[k].state);
            scriptSlots[k].state = nullptr;
        }
    scriptSlots.resize(size_t(n));
    // Every copy runs over a different part of the canvas, so each picks up its first colour at
    // its own transformed start point.
    if (list.brush && list.brush->MixesCanvasColour()) {
        pickup.assign(size_t(n), TPickupColor());
        for (int k = 0; k < n; ++k) {
            TPointD p = p0;
            ApplySymmetry(k, p.x, p.y);
            InitPickupColor(k, list, style, p);
        }
    }
    // resize leaves the surviving entries as they were, so what the previous stroke gathered is
    // cleared here by hand.
    if (dabKind == kBrushRoller || dabKind == kBrushUnified) {
        for (std::vector<TPerCopyState>& states : perCopyState) {
            states.resize(size_t(n));
            for (TPerCopyState& state : states) {
                state.recent.clear();
                state.accumulator = 0.0;
            }
        }
    }
}

// Evaluates the stroke at point i plus fraction t and fills the sampler with radius, opacity and
// movement since the last dab. It reads lastDabPos, lastDabRadius and firstDab but leaves them
// alone, so WalkStroke can test a position and reject it without a trace.
bool CBrush::SampleAt(TDabSample& sampler, int i, double t, double& L, double& ratio, int c)
{
    const CStrokeList* list = sampler.strokeList;
    if (!list || list->IsEmpty())
        return false;
    TStrokePoint point;
    L = 0.0;
    list->SampleAt(i, t, point, &L);
    const CBrushInfo* brush = list->brush;
    const TStrokeStyle* style = sampler.style;

    // The curve can overshoot 0..1; a point written past the list's clamp can hold anything.
    double p = ClampSampleValue(point.pressure, 0.0, 1.0);
    point.speed = ClampSampleValue(point.speed, 0.0, 1.0);
    point.altitude = ClampSampleValue(point.altitude, -1.0, 1.0);
    // The clamp above has to come first: std::pow of a negative pressure with a fractional gamma
    // is not a number. With gamma 2 a pressure of 0.5 becomes 0.25, and the brush's own control is
    // applied to that.
    if (style && style->pressureGamma != 1.0)
        p = std::pow(p, style->pressureGamma);
    if (brush)
        p = brush->ApplyControl(p);

    const double styleRadius = style ? style->radius : 1.0;
    double R = brush ? brush->RadiusFor(c, styleRadius, p, point.speed) : styleRadius;
    // RadiusFor's value is used as a diameter: 30 with uSizeMul 1 gives a radius of 15. The lower
    // limits keep later divisions by the radius away from zero, and without antialiasing keep the
    // dab at least one pixel wide.
    double radius = R * 0.5 * (brush ? brush->blocks[c].uSizeMul : 1.0);
    radius = std::max(radius, 0.1);
    if (style && style->antialias == 0)
        radius = std::max(radius, 0.5);
    if (brush && HasSoftOutline(dabKind, *brush, c))
        radius *= softRadiusScale;
    if (dabKind == kBrushDot)
        radius = 0.5;

    // For a unified block both values come from its own opacity control, and brush->alpha does not
    // enter here. For other kinds with pressure on, alpha 0.8 and pressure 0.5 give an opacity of
    // 0.4 and a pressureOpacity of 0.5.
    if (dabKind == kBrushUnified && brush) {
        sampler.opacity = sampler.pressureOpacity = EvaluateControl(brush->blocks[c].uOpacityControl, p, point.speed);
    } else if (brush && brush->blocks[c].uOpacityControl.enabled[kInputPressure]) {
        sampler.pressureOpacity = p;
        sampler.opacity = brush->alpha * p;
    } else {
        sampler.pressureOpacity = 1.0;
        sampler.opacity = brush ? brush->alpha : 1.0;
    }

    // The axis with the larger movement gets the finer sampling: a small dab that moved 6 across
    // and 2 down has subSamplesX 5 and subSamples 25. From a diameter of 250 on, 4 and 16 are
    // used, which limits the work for large dabs.
    const double dx = std::fabs(point.x - lastDabPos[c].x), dy = std::fabs(point.y - lastDabPos[c].y);
    if (2.0 * radius >= 250.0) {
        sampler.subSamplesX = sampler.subSamplesY = 1;
        sampler.subSamples = dx == dy ? 11 : 16;
        if (dx > dy)
            sampler.subSamplesX = 4;
        else if (dy > dx)
            sampler.subSamplesY = 4;
    } else {
        sampler.subSamples = dx == dy ? 11 : 25;
        if (dx > dy)
            sampler.subSamplesX = 5;
        else if (dy > dx)
            sampler.subSamplesY = 5;
    }

    sampler.distance = Distance(lastDabPos[c].x, lastDabPos[c].y, point.x, point.y);
    // The distance is set against the mean of this radius and the last dab's: 2 pixels between
    // radii 10 and 6 give 2 / 8 = 0.25, enough for a spacing of 0.15.
    ratio = firstDab[c] ? 1.0 : sampler.distance / ((radius + lastDabRadius[c]) * 0.5);

    sampler.radius = radius;
    sampler.x = point.x;
    sampler.y = point.y;
    sampler.lastX = lastDabPos[c].x;
    sampler.lastY = lastDabPos[c].y;
    sampler.pressure = p;
    sampler.speed = point.speed;
    sampler.altitude = point.altitude;
    sampler.azimuth = point.azimuth;
    sampler.block = c;
    sampler.t = t;
    sampler.firstDab = firstDab[c];
    sampler.pointIndex = i;
    return true;
}

// Returns how far the walk advances before it tests the next position, as a fraction of a segment;
// the spacing itself is judged by the ratio. For a hard kind without a tip bitmap, radius 10, s
// 0.1 and L 50, the 20 percent is cut to 10 and g is 0.1 * 10 / 50 = 0.02, one pixel. L must not
// be zero; WalkStroke raises it to 0.01.
double CBrush::StepSize(const CBrushInfo& brush, double r, double L, double s, bool scatter) const
{
    if (dabKind == kBrushDot)
        return 0.005 / L;
    r = std::max(r, 0.1);
    double pct = (r < 15.0 && !IsSoftBodied(dabKind, brush)) ? 20.0 : 2.0;
    if (dabKind != kBrushScript)
        pct = std::min(pct, s * 100.0);
    double g = pct / 100.0 * r / L;
    if (HasTipBitmap(dabKind))
        g /= 5.0;
    // A script's own interval, in pixels, replaces the computed step.
    const double interval = ScriptInterval(scriptEngine);
    if (dabKind == kBrushScript && interval != 0.0 && L != 0.0)
        g = interval / L;
    if (g * L != 0.0) {
        // A tiny radius would give almost endless steps, so each covers at least this many pixels:
        // 0.02 pixels at a small radius are raised to 0.1, or kept when scattering.
        const double minimum = (!scatter && r < 1.5) ? 0.1 : 0.01;
        if (g * L < minimum)
            g = minimum / L;
    }
    // No step is longer than a fifth of a segment, so even a short segment is tested at several
    // positions.
    return std::min(g, 0.2);
}

// Walks the points from a to b for block c, adds the accepted dabs to out and then their symmetry
// copies, and records them all in history. BeginStroke has to run first, since the walk goes on
// from the last dab it finds in the members.
bool CBrush::WalkStroke(const CStrokeList& list, const TStrokeStyle& style, int a, int b,
                        std::vector<TDabSample>& out, int c)
{
    // Without a brush there are no dynamics to sample.
    if (list.IsEmpty() || !list.brush)
        return false;
    CBrushInfo& brush = *list.brush;
    TDabSample sampler;
    sampler.strokeList = &list;
    sampler.style = &style;
    const double s = DabSpacingFactor(brush, c);
    const bool scatter = IsScatterWalk(brush, c);
    const bool rule = FollowsDirection(brush, c);
    const size_t outStart = out.size();
    double* walk = brush.blocks[c].walkState;  // scatter carry, scatter total

    // The whole part of h is the segment and the rest the place within it: 3.25 is a quarter of
    // the way from point 3 to point 4.
    double h = a;
    int last = a;
    while (b > h) {
        const int i = int(std::trunc(h));
        const double frac = h - i;
        const bool follow = rule && !directionSkip[c];
        if (follow && i < 0) {
            h += 1.0;
            continue;
        }
        if (segmentSnap && i != last) {
            last = i;
            h = i;
        }
        double L = 0.0, ratio = 0.0;
        if (!SampleAt(sampler, i, frac, L, ratio, c))
            return false;
        // A repeated point gives a segment without length, which is skipped whole. While the first
        // dab is still due it is sampled all the same, so a tap without movement can leave a mark.
        if (L == 0.0 && !firstDab[c]) {
            h += 1.0;
            continue;
        }
        L = std::max(L, 0.01);
        bool emitDab = ratio >= s;
        // With a fixed interval the step already is the spacing, so each position tested gives a
        // dab.
        if (dabKind == kBrushScript && ScriptInterval(scriptEngine) != 0.0)
            emitDab = true;
        // Runs once; a break skips the dab, but the step after the block is still taken, so the
        // walk always moves on.
        do {
            if (!emitDab && !firstDab[c])
                break;
            int n = 1;
            if (scatter) {
                if (!(sampler.radius > 0.0) || a < 0)
                    break;
                const double base = dabKind == kBrushUnified ? brush.blocks[c].uScatterTimes
                                                             : brush.options.value[0] / 100.0 * 121.0;
                // The base is the number of particles per diameter travelled. With base 4,
                // distance 3 and radius 5, k is 1.2; a carry of 0.3 makes v 1.5, so one particle
                // is emitted and 0.5 carried on. When v is below 1 the last dab stays put, so the
                // distance keeps growing and nothing is lost.
                const double k = base * sampler.distance / (2.0 * sampler.radius);
                const double v = k + walk[0];
                // Below one particle (or not a number) nothing is emitted and the carry stays.
                if (!(v >= 1.0))
                    break;
                n = int(std::min(v, kMaxParticles));
                walk[1] += k;
                walk[0] = v - n;
            }
            if (follow) {
                if (sampler.x == lastDabPos[c].x && sampler.y == lastDabPos[c].y)
                    break;
                // A first dab with a FullRadius of 60 waits for more than 6 pixels of movement, a
                // small one for more than 2, so that a slight tremble at the start does not set
                // the direction.
                double threshold = 0.0;
                if (firstDab[c])
                    threshold = scatter ? 0.1 : std::max(brush.FullRadius(c) / 10.0, 2.0);
                if (Distance(lastDabPos[c].x, lastDabPos[c].y, sampler.x, sampler.y) <= threshold)
                    break;
                // From here on the block is no longer held back, until BeginStroke restarts the
                // stroke.
                directionSkip[c] = 1;
            }
            for (int j = 0; j < n; ++j) {
                TDabSample dab = sampler;
                // Numbering goes on from what history holds and this call has added: with 10
                // recorded, the third new dab gets 12. It also tells apart the particles of one
                // step, which start as equal copies of the sampler.
                dab.serial = int32_t(history[c].size() + (out.size() - outStart));
                PrepareSample(brush, *this, dab);
                out.push_back(dab);
            }
            // Moved on after a dab was emitted, never after a mere test, so the distance is always
            // measured from the last dab. The position is the one before symmetry, which is
            // applied further down.
            lastDabPos[c] = TPointD(sampler.x, sampler.y);
            lastDabRadius[c] = sampler.radius;
            firstDab[c] = 0;
        } while (false);
        const double step = StepSize(brush, sampler.radius, L, s, scatter);
        // A step that cannot advance (a segment of infinite length) ends the segment instead of the walk.
        h += (step > 0.0 && std::isfinite(step)) ? step : 1.0;
    }

    const size_t m = out.size() - outStart;
    const int copies = symmetry.GetCopyCount();
    // The copies are made from the finished walk, so all copies share its spacing and the values
    // prepared for each dab. The result lists the m dabs of copy 0, then those of copy 1, and so
    // on.
    for (int k = 1; k < copies; ++k) {
        for (size_t j = 0; j < m; ++j) {
            // Taken by value, because push_back may move the vector's storage and leave a
            // reference dangling.
            TDabSample dab = out[outStart + j];
            ApplySymmetry(k, dab.x, dab.y);
            ApplySymmetry(k, dab.lastX, dab.lastY);
            dab.copy = k;
            out.push_back(dab);
        }
    }
    // Copy 0 is transformed last, as the loop above needs the untouched positions to build the
    // others. The previous position goes through the same transform, so the direction of movement
    // turns along with the dab.
    for (size_t j = 0; j < m; ++j) {
        TDabSample& dab = out[outStart + j];
        ApplySymmetry(0, dab.x, dab.y);
        ApplySymmetry(0, dab.lastX, dab.lastY);
    }
    history[c].insert(history[c].end(), out.begin() + ptrdiff_t(outStart), out.end());
    return true;
}

// Walks the whole list for one block and hands out the recorded history, symmetry copies included.
// It works on the live stroke state, so calling it in the middle of a stroke loses that stroke's
// state. On failure out is left unchanged.
bool CBrush::SampleStroke(std::vector<TDabSample>& out, const CStrokeList& list, const TStrokeStyle& style,
                          const CDirtyGrid& grid, int c)
{
    if (!BeginStroke(list, style, 0, list.Count(), grid))
        return false;
    std::vector<TDabSample> walked;
    if (!WalkStroke(list, style, 0, list.Count(), walked, c))
        return false;
    out = history[c];
    return true;
}

// Adds up the distances stored by SampleAt, each measured from the dab before it during the walk.
// SamplePathLength instead measures between the final positions, after PrepareSample and the
// symmetry, so the two sums can differ.
double CBrush::SumSampleDistances(int block) const
{
    const std::vector<TDabSample>& samples = history[block];
    if (samples.size() < 2)
        return 0.0;
    double sum = 0.0;
    for (const TDabSample& s : samples)
        sum += s.distance;
    return sum;
}

// Follows the recorded samples in the order they were added; fewer than two have no gap to measure
// and give 0.
double CBrush::SamplePathLength(int block) const
{
    const std::vector<TDabSample>& samples = history[block];
    if (samples.size() < 2)
        return 0.0;
    double sum = 0.0;
    for (size_t i = 1; i < samples.size(); ++i)
        sum += Distance(samples[i - 1].x, samples[i - 1].y, samples[i].x, samples[i].y);
    return sum;
}

// The index starts at 0, so a result of 0 alone does not prove that there was a point; a caller
// whose list may be empty has to check that itself. distance may be null.
int NearestPointIndex(const std::vector<TPointD>& points, double x, double y, double* distance)
{
    int best = 0;
    const double d = NearestVertex(points, x, y, best);
    if (distance)
        *distance = d;
    return best;
}
