#pragma once
// Per-dab set-up of the image-tip brushes: the tip, size, angle and scattered position of a sample, the
// scatter counts the stroke walker asks for, and the geometry of a prepared tip (its rotated size, its
// reduced level and the dab rectangle).

#include <cstdint>

#include "brush/base/dab_sample.h"
#include "core/image/rect.h"

class CBrushInfo;
struct TBrushOptions;

// Particle size 2r x s / 100; with q > 0 one random draw shrinks it by up to q percent, else no draw.
double ScatterSize(double radius, int sizePercent, int randomPercent);
// Option index as particles per diameter of travel (value / 100 x 121).
double ScatterDensity(const TBrushOptions& options, int index);
// Particles for the sample's step: distance / (2 radius) x density; 0 for a radius of 0.
double ScatterCountForStep(const TDabSample& sample, double density);

// A tip's rotation rule: the angle is dropped unless rotateAlong, reduced by degrees, then one random
// draw turns it by up to randomPercent of pi (added on an odd draw, subtracted on an even one).
double ApplyTipRotation(bool rotateAlong, double degrees, double randomPercent, double angle);

// Size of a w x h image scaled by s and rotated by a about its centre (its bounding box, rounded up).
// 0 x 0 for a scale or angle that is not finite, or a box beyond the int range.
void GetRotatedTipSize(int width, int height, double scale, double angle, int& outWidth, int& outHeight);

// The halved level (0..10) to resample a tip at scale from, so that the scale relative to the level lies
// in (0.5, 1]; without usePyramid level 0 at the full scale.
int TipPyramidLevel(double scale, bool usePyramid, double& levelScale);

// The dab's square of side ceil(2 radius) around its truncated position, grown by 2 pixels on every side.
TRect DabSquareBounds(const TDabSample& sample);

// The kind's set-up of an emitted sample, drawing from the calling thread's generator in a fixed order:
// size, angle, tip (tipCount tips of the classic set, or the block's for the unified kind), then the
// scatter move and, for the unified kind, the three random values. strokeRandom turns the whole stroke
// (second random rotation); strokeSeed keys the unified random tip choice.
void PrepareDabSample(const CBrushInfo& brush, int tipCount, double strokeRandom, uint32_t strokeSeed,
                      TDabSample& sample);
