#pragma once
// A pattern image stamped into a rectangle of one layer image: repeated endlessly (or laid down once),
// turned and scaled about a fixed origin, through the selection mask and with an opacity. One task per
// 128 x 128 target tile runs on the parallel-for; every target tile is created on the calling thread.
//
// Mapping: with t = -angle, c = cos t, s = sin t, S = scale, target pixel (X, Y) samples the pattern at the
// 16.16 position (startU + X stepXu + Y stepYu, startV + X stepXv + Y stepYv) moved by the turned offset
// (offU, offV) in whole pattern pixels. With angle 0, scale 1 and centre 0 target pixel (X, Y) takes
// pattern pixel ((X + W / 2) mod W, (Y + H / 2) mod H): the pattern is fixed to the layer's pixel grid.
// Positions and their products are 64-bit.
//
// Writes, by pattern and target format (mul is the 8-bit product, k the coverage op x m of the selection):
// - 32-bit colour P (skipped at alpha 0; darknessToAlpha turns it into black of alpha mul(255 - luma, a), a
//   hue shift turns its colour): 32-bit targets blend it at mul(op, m), alpha-locked with protectAlpha; 8-bit
//   targets move toward 255 - luma(P) by mul(op, mul(a, m)); 1-bit targets take the screentone's dot of level
//   255 - luma(P) (set or cleared) where that weight reaches 128.
// - 8-bit value B (skipped at 0) and 1-bit bit (skipped at 0) stamp ink: opaque black onto 32-bit targets,
//   255 onto 8-bit targets, set bits onto 1-bit targets where the screentone has a dot at the weight.
// binarize makes 8-bit targets take only 0 and 255 (value and weight thresholded at 128). Pixels of a
// weight of 0 are left alone.

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"

class CTonePattern;
using CScreentone = CTonePattern;

// The stamping parameters: filled by the caller, only read by the engine.
struct TTextureFillParams {
    int opacity = 255;            // 0..255, multiplies every stamped pixel's coverage
    double hueShift = 0.0;        // degrees added to the hue of colour patterns
    double positionScale = 1.0;   // multiplies the offset, and the centre when below 1
    int maskOffsetX = 0;          // added to a target position to address the selection mask
    int maskOffsetY = 0;
    int offsetX = 0;              // pattern pixels, turned with the pattern
    int offsetY = 0;
    double scale = 1.0;           // target pixels per pattern pixel
    double angle = 0.0;           // radians, clockwise on screen for positive angles
    bool bilinear = false;        // 32- and 8-bit patterns sampled bilinearly
    bool repeat = true;           // false: one copy only
    int centreX = 0;              // the target point that takes the pattern's centre
    int centreY = 0;
    bool protectAlpha = false;    // 32-bit targets keep their alpha
    bool binarize = false;        // 8-bit targets take only 0 and 255
    bool darknessToAlpha = false; // colour pattern pixels become black of their darkness
    TProgressFunc progress = nullptr;

    TTextureFillParams() = default;

    // The fixed-point mapping for a pattern of that size (each at least 1). False, with every output 0,
    // when the scale is 0 or a value is not finite; values are held within +-2^40 (steps) and +-2^46.
    bool GetMapping(double patternW, double patternH, int64_t& offU, int64_t& offV, int64_t& startU,
                    int64_t& startV, int64_t& stepXu, int64_t& stepXv, int64_t& stepYu, int64_t& stepYv) const;
};

// One target tile's work, built on the calling thread; the task moves its own start values.
struct TStampTextureTask {
    int64_t stepXu = 0, stepXv = 0;
    int64_t startU = 0, startV = 0;
    int64_t stepYu = 0, stepYv = 0;
    int64_t offU = 0, offV = 0;
    koru::CImage32* target32 = nullptr;
    koru::CImage8* target8 = nullptr;
    koru::CImage1* target1 = nullptr;
    const koru::CImageTile8* mask = nullptr;
    int patternW = 1, patternH = 1;
    int tileX = 0, tileY = 0;
    const CScreentone* screentone = nullptr;
    const TTextureFillParams* params = nullptr;
    const koru::CImageTile32* pattern32 = nullptr;
    const koru::CImageTile8* pattern8 = nullptr;
    const koru::CImageTile1* pattern1 = nullptr;
    bool perPixelHue = false;
};

// Exactly one target is given (the others null); rect is in target pixels, cut to the target's tile grid.
// A cell whose tile cannot be had is left out. False when the progress callback stopped the run (tiles
// stamped before stay changed) or the mapping is refused. Without a screentone 1-bit targets take a dot
// where the level is 128 or more.
bool StampTexture32(koru::CImageTile32* target32, koru::CImageTile8* target8, koru::CImageTile1* target1,
                    const TRect& rect, const koru::CImageTile8* mask, const koru::CImageTile32* pattern,
                    const TTextureFillParams* params, const CScreentone* screentone);
// The 8- and 1-bit patterns; the 1-bit pattern is always sampled at the nearest pixel.
bool StampTexture8(koru::CImageTile32* target32, koru::CImageTile8* target8, koru::CImageTile1* target1,
                   const TRect& rect, const koru::CImageTile8* mask, const koru::CImageTile8* pattern,
                   const TTextureFillParams* params, const CScreentone* screentone);
bool StampTexture1(koru::CImageTile32* target32, koru::CImageTile8* target8, koru::CImageTile1* target1,
                   const TRect& rect, const koru::CImageTile8* mask, const koru::CImageTile1* pattern,
                   const TTextureFillParams* params, const CScreentone* screentone);

// The pattern with its hue turned by params.hueShift into copy; false without doing so when the shift is 0,
// the pattern has 65,536 pixels or more or the copy cannot be sized.
bool MakeHueShiftedTexture(koru::CImageTile32& copy, const koru::CImageTile32& pattern,
                           const TTextureFillParams& params);

// The launchers: one runner over the records with the variant's tile routine; true unless stopped.
bool RunStampTextureTasks32(std::vector<TStampTextureTask>& tasks, TProgressFunc progress);
bool RunStampTextureTasks8(std::vector<TStampTextureTask>& tasks, TProgressFunc progress);
bool RunStampTextureTasks1(std::vector<TStampTextureTask>& tasks, TProgressFunc progress);
// The tile routines (a koru::TParallelFuncParam whose task is a TStampTextureTask).
void StampTextureTile32(void* param);
void StampTextureTile8(void* param);
void StampTextureTile1(void* param);
