#pragma once
// What a material render takes and what its preparation works out.

#include <cstdint>
#include <vector>

#include "core/image/point.h"

// Offsets and scales place the material in the target's pixels.
struct TMaterialRenderParams {
    double offsetX = 0.0;
    double offsetY = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double extraA = 0.0;
    double extraB = 0.0;
    int32_t antialias = 1;
    bool leaveOutScreenParts = false;  // a 3D stage draws nothing, kind 11 leaves some parts out
    bool excludeText = false;          // a text bitmap (kind 8) draws nothing
    uint8_t flags = 0;
    int32_t value = 0;
};

// The material's outline in target coordinates: the points, the point count of each polygon and a flag
// per polygon.
struct TMaterialGeometry {
    std::vector<TPointD> points;
    std::vector<int32_t> polygonSizes;
    std::vector<uint8_t> polygonFlags;

    void Clear()
    {
        points.clear();
        polygonSizes.clear();
        polygonFlags.clear();
    }
};
