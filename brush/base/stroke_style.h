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

    // int(opacity x 65535) and int(opacity x 255).
    int Alpha16() const { return int(opacity * 65535.0); }
    int Alpha8() const { return int(opacity * 255.0); }
    // 255 minus the luma of the colour, widened to 16 bits by x 257.
    uint32_t ColorAsInvGrey16() const;
    uint32_t Color2AsInvGrey16() const;
    // The colour widened to 16 bits per channel (x 257), alpha on top.
    uint64_t ColorAs64() const;
    uint64_t Color2As64() const;
};

// The stroke's paint parameters under the name the dab routines use.
using TPaintParams = TStrokeStyle;

class CBrushInfo;

// The defaults of a fresh stroke.
void InitStrokeColor(TPaintParams& params);
// The defaults with the brush's radius and alpha (the brush preview).
void InitPaintParamsFromBrush(TPaintParams& params, const CBrushInfo& brush);
