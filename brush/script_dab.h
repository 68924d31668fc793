#pragma once
// The dab routine of the script brush (kind 10): main(x, y, pressure) of the slot of the sample's
// symmetry copy, with the stroke's direction, colours, widths and opacity set for the API.

#include "brush/base/dab_sample.h"

class CBrush;

void ScriptDab(CBrush& engine, TDabSample& sample, bool& drew);
