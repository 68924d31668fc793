#pragma once
// The radius slider of the blur dialogs: positions 0..200 mapped to radii through a slider map whose first
// 40 % of travel covers radii up to 10, and the radius label.

#include <QString>

#include "filters/base/edit_curve.h"

enum class ERadiusMap { kGauss, kUnsharp, kLens };

inline constexpr int kRadiusSliderMax = 200;

// The dialog's pairs (fraction, radius).
const CSliderMap& RadiusSliderMap(ERadiusMap kind);
// The radius of a first opening (4, 1, 4) and its position, ValueToPos truncated (29, 4, 26).
double RadiusDefault(ERadiusMap kind);
int RadiusDefaultPosition(ERadiusMap kind);
// The radius at a slider position.
double RadiusAt(ERadiusMap kind, int position);
// Two decimals below 10 ("3.94"), the whole part from 10 on ("57").
QString RadiusText(double radius);
