#pragma once
// The steps every dab routine shares: the dab's bounds, the centre in buffer pixels, the painter record
// and the mask-and-texture record, and the profiling slots the routines report to.

#include <cmath>
#include <cstdint>
#include <vector>

#include "brush/base/dab_sample.h"
#include "brush/base/stroke_style.h"
#include "brush/disc_tiled.h"
#include "core/raster/disc_geometry.h"

class CBrush;
class CBrushInfo;
class CDirtyGrid;
class CStrokeList;

// Profiling slots of the dab routines.
enum : int {
    kPerfColourPickup = 16,
    kPerfDabCall = 20,
    kPerfTipStamp = 24,
    kPerfUnifiedPickup = 25,
    kPerfRibbon = 26,
    kPerfPathTip = 27,
    kPerfDiscDab = 28,
    kPerfTipResample = 29,
    kPerfRasterCall = 30,
};

// Unites into the sample's bounds the square of side int(2 radius + 4) with top-left corner
// (int(x - radius - 2), int(y - radius - 2)). Nothing for a radius or centre that is not finite or lies
// beyond any canvas.
void SetDabRectFromRadius(TDabSample& sample);
// Marks the sample's bounds in the grid.
void MarkDabDirty(const TDabSample& sample, CDirtyGrid& grid);
// Clears the grid and empties rect, then marks and unites for each sample the pixel (int(x), int(y))
// grown by int(radius) + 2 on every side.
void MarkDabSamplesDirty(const std::vector<TDabSample>& samples, CDirtyGrid& grid, TRect& rect);
// The fresh-sample values.
void InitDabSample(TDabSample& sample, const CStrokeList* stroke, const TPaintParams* params);

// The brush of the sample's stroke; null without one.
const CBrushInfo* DabBrush(const TDabSample& sample);
// The soft-edge flag of the first tip of the brush's first stroke layer.
bool FirstTipSoftEdge(const TDabSample& sample);
// The stroke's antialias flag (on without paint parameters).
bool DabAntialias(const TDabSample& sample);
// The disc of the sample in buffer pixels (centre moved by the layer offset).
TDisc BufferDisc(const CBrush& engine, const TDabSample& sample);
// The disc at the sample's canvas centre (for routines that write the layer image).
TDisc CanvasDisc(const TDabSample& sample);
// The selection mask (buffer pixels, no offset) and, when asked, the texture of the sample's stroke
// layer with its strength and the engine's texture offset.
TDabMaskTexture DabMaskTexture(const CBrush& engine, const TDabSample& sample, bool withTexture);

// A painter with value, opacity (0..1 times the width's maximum, truncated), the antialias flag and the
// sub-sampling counts; every other switch off.
template <class TPainter>
TPainter MakeDiscPainter(typename TPainter::Colour value, double opacity01, double full, bool antialias, int n,
                         int stepX, int stepY)
{
    TPainter p;
    p.colour = value;
    const double o = opacity01 > 0.0 ? (opacity01 < 1.0 ? opacity01 : 1.0) : 0.0;  // NaN gives 0
    p.opacity = typename TPainter::Opacity(o * full);
    p.antialias = antialias ? 1 : 0;
    p.gridSize = n;
    p.stepX = stepX;
    p.stepY = stepY;
    p.composeOver = 1;
    p.maxMode = 0;
    p.useProfile = 0;
    p.profileKind = 0;
    p.profilePower = 1.0;
    p.noiseDither = 0;
    p.lerp = 1;
    p.fillBlock = 0;
    p.partial = 0;
    return p;
}
