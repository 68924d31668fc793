#pragma once
// Radial weight profile read by the coverage spans and the polygon filler; the brush code prepares
// and owns it.

#include <cstdint>

struct TFalloff {
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t divisor = 1;        // scales 4 x squared distance to a table index
    int32_t bound = 0;          // squared distances at or above it weigh 0
    const uint64_t* table = nullptr;  // weights 0..255
};
