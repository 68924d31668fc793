#pragma once
// The plain-image disc rasterisers live in the raster core, beside the disc geometry.

#include "core/raster/disc_plain.h"
