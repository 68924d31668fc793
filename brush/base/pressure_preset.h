#pragma once
// The pressure preset every brush carries: entry and exit tapers and ink pools that the stroke's
// pressures are reworked with at pen up.

#include <cstdint>

struct TPressurePreset {
    bool enabled = false;
    double ppStylusMul = 1.0;    // pen strokes
    double ppFingerMul = 1.0;    // strokes whose mean pressure is 0.75 or more (touch, mouse)
    double ppFadeInLen = 0.5;    // fractions of the stroke length
    double ppFadeOutLen = 0.5;
    int32_t ppFadeFunc = 1;      // 0 linear, 1 smooth (quarter sine)
    double ppInkPoolInLen = 0.0;
    double ppInkPoolInAdd = 0.0;
    double ppInkPoolInRandom = 0.0;
    double ppInkPoolOutLen = 0.0;
    double ppInkPoolOutAdd = 0.0;
    double ppInkPoolOutRandom = 0.0;
    int32_t ppInkFunc = 1;       // 0 linear, 1 drop (smoothstep)

    // The fade curve at position a (0..1 along the stroke) for the stroke's peak pressure, clamped to 0..1.
    double FadeProfile(double a, double peak) const;
};
