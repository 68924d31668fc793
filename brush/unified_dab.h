#pragma once
// The dab routine of the unified brush kind: one dab of one stroke layer (the sample's block). The layer
// draws coverage into its 16-bit plane, or colour straight into its colour work image, as dabs or as a
// continuous ribbon; on the "layer" destination its colour may mix with the canvas (water colour) or
// smudge it.

#include <cstdint>

class CBrush;
struct TDabSample;

void UnifiedDab(CBrush& engine, TDabSample& sample, bool& drew);

// The opacity factor of a stroke layer: 1 - (1 - G)^interval for dabs closer than one interval when the
// opacity follows the interval (G above 1 counting as 0.999), else G.
double UnifiedOpacityFactor(double g, bool byInterval, bool prioritizeAA, bool roller, double interval);

// The water-colour mix of colour c with the picked colour p at mix m: alpha-weighted mean of the colour
// channels, alpha the mean of the weighted alphas; 0 when both weights are 0.
uint64_t MixWaterColour(uint64_t picked, uint64_t colour, double m);
// The alpha of the water-colour mix after water: 65535 blended toward the picked alpha by
// 65535 - V, V = int((1 - water / 100 x control) x 65535).
uint32_t WaterAlpha(double water, double control, uint32_t pickedAlpha);
