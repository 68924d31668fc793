#pragma once
// What a stroke is drawn with besides the brush: colours, erase and antialias bytes, pressure gamma,
// radius and opacity. The stroke tool fills one per stroke; the walker, dab routines and merges read it.

#include <cstdint>

struct TStrokeStyle {
    uint32_t color = 0xFF000000u;      // 0xAARRGGBB
    uint32_t backColor = 0xFFFFFFFFu;
    uint8_t erase = 0;                 // the merges take the engine's erase flag instead
    uint8_t antialias = 1;
    double pressureGamma = 1.0;
    double radius = 1.0;               // the brush's current radius (the dot size for kind 4)
    double opacity = 1.0;              // the brush's alpha
};
