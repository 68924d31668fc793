#pragma once
// Parameter records of the comic line effects (flow lines, concentration lines, urchin flash). A dialog
// builds one on its stack, gives it the defaults with the matching Init function, overwrites what its
// sliders control, attaches a target and runs the effect.

#include <cstdint>

#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"

// The head shared by every line effect.
struct TLineEffectParams {
    TRect area;                              // the clip rect: strokes wholly beyond one edge are skipped; empty: none
    uint8_t drawAsLines = 0;                 // 1: one-pixel lines; 0: each line's polygon through the filler
    uint8_t highQuality = 0;                 // 1: the filler runs at quality 4
    koru::CImageTile32* target32 = nullptr;  // targets, each with its colour or value below
    koru::CImageTile8* target8 = nullptr;
    koru::CImageTile1* target1 = nullptr;
    int32_t colour32 = 0;                    // set by the routine that attaches the target
    uint8_t value8 = 0;
    uint8_t bit1 = 0;
    koru::CImageTile8* selection = nullptr;  // selection mask, or null; its content rectangle is drawn into
    int32_t offsetX = 0;                     // the layer offset: subtracted from the centre and the clip rect
    int32_t offsetY = 0;
    TProgressFunc progress = nullptr;
    uint8_t antialias = 1;                   // antialias flag of the polygon fill
    double length = 0.5;                     // line length as a fraction of the reach
    double spacing = 10.0;                   // line spacing and base width
    double density = 0.5;                    // density factor of the line count
    double lengthRandom = 0.1;
    double positionRandom = 0.2;             // randomness of the position or angle
    double widthRandom = 0.0;
    int32_t waveCount = 0;                   // waves modulating the length; 0: none
    double waveAmplitude = 0.1;
    double wavePhase = 0.0;                  // in turns
};

// Flow lines.
struct TLineRyusenParams : TLineEffectParams {
    uint8_t tapered = 1;  // shape flag: tapered lines
    double angle = 0.0;   // direction
};

// Concentration lines.
struct TLineConcentParams : TLineEffectParams {
    double spread = 0.0;  // negative and positive values squash the circle along one axis or the other
};

// Urchin flash.
struct TLineUrchinParams : TLineEffectParams {
    uint8_t spikeShapeA = 1;  // the two flags select the spike shape
    uint8_t spikeShapeB = 1;
    double spikeFactor = 0.5;
    double innerRadiusRandom = 0.0;
};

// The head's defaults; the colour and values of the targets become 0.
void InitLineEffectParams(TLineEffectParams* params);
// The head's defaults, then the effect's own.
void InitLineRyusenParams(TLineRyusenParams* params);
void InitLineConcentParams(TLineConcentParams* params);
void InitLineUrchinParams(TLineUrchinParams* params);
