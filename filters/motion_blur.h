#pragma once
// Motion blur: every pixel becomes the weighted mean of samples on a line through it, in half-pixel steps
// up to the distance on both sides, weighted by a Gaussian.
//
// With dx = trunc(cos(angle) 32768), dy = trunc(sin(angle) 32768) and L = trunc(2 distance) samples a side,
// sample k (-L..L) of pixel (x, y) is the source pixel (x + ((k dx) >> 16), y + ((k dy) >> 16)) (arithmetic
// shift), weighted w[|k|] = trunc(exp(-k^2 / (2 (0.33 L)^2)) 100); samples outside the source are skipped.
// 32 bits weight colour by alpha: alpha = T / S, colour = R / T with S the weights and T the weights times
// alpha (a pixel whose samples are all transparent gets alpha 0 and the colour of sample L, or 0 when that
// lay outside); 8 bits take V / S. All divisions truncate.
//
// Work: one task per 128-pixel tile of the bounds' tile span on the parallel-for; a tile with no content
// within 1, 2 or 3 tiles of it in the source (L < 128, < 256, beyond) is skipped and not allocated. Each
// task writes its whole tile, reading only the source. Under a selection mask m (0 outside the mask image)
// each channel becomes (old (255 - m) + new m) / 255. A distance below 0.5 changes nothing.

#include <cstdint>
#include <vector>

#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"

// The derived values of one call.
struct TMotionBlurSteps {
    int dx = 0, dy = 0;  // 16.16 steps of one sample
    int L = 0;           // samples a side
    int reach = 1;       // tiles around a tile that the skip test looks at
    std::vector<uint32_t> weights;  // w[0..L]
};
TMotionBlurSteps MakeMotionBlurSteps(double distance, double angle);

struct TMotionTaps;

// One tile's work.
struct TMotionBlurTileTask {
    int dx = 0, dy = 0, L = 0;
    koru::CImage32* tile32 = nullptr;
    koru::CImage8* tile8 = nullptr;
    const koru::CImageTile32* source32 = nullptr;
    const koru::CImageTile8* source8 = nullptr;
    int x0 = 0, y0 = 0;
    const koru::CImageTile8* mask = nullptr;
    int maskOffsetX = 0, maskOffsetY = 0;
    const TMotionTaps* taps = nullptr;  // sample offsets and weights shared by the call's tasks
    // Per-slot windows of the source around the tile, allocated before the run.
    uint32_t* const* windows32 = nullptr;
    uint8_t* const* windows8 = nullptr;
};

// The task bodies (a koru::TParallelFuncParam whose task is a TMotionBlurTileTask).
void MotionBlurTileTask32(void* param);
void MotionBlurTileTask8(void* param);

// The target blurred in place from a tile-for-tile copy; false with the target unchanged when the copy or
// a buffer cannot be had.
bool MotionBlur32(const TFilterArea& area, koru::CImageTile32& target, double distance, double angle);
bool MotionBlur8(const TFilterArea& area, koru::CImageTile8& target, double distance, double angle);
// Reads source (an unchanged copy of target, of the same size) and writes target; false when a buffer
// cannot be had (nothing written) or the progress callback stopped the run (tiles done stay written).
bool MotionBlurFrom32(const TFilterArea& area, const koru::CImageTile32& source, koru::CImageTile32& target,
                      double distance, double angle);
bool MotionBlurFrom8(const TFilterArea& area, const koru::CImageTile8& source, koru::CImageTile8& target,
                     double distance, double angle);

// The dialog's names: the preview blurs a copy in place, the apply reads an unchanged copy of the layer.
inline bool PreviewMotionBlur32(const TFilterArea& area, koru::CImageTile32& target, double distance, double angle)
{
    return MotionBlur32(area, target, distance, angle);
}
inline bool PreviewMotionBlur8(const TFilterArea& area, koru::CImageTile8& target, double distance, double angle)
{
    return MotionBlur8(area, target, distance, angle);
}
inline bool ApplyMotionBlur32(const TFilterArea& area, const koru::CImageTile32& source, koru::CImageTile32& target,
                              double distance, double angle)
{
    return MotionBlurFrom32(area, source, target, distance, angle);
}
inline bool ApplyMotionBlur8(const TFilterArea& area, const koru::CImageTile8& source, koru::CImageTile8& target,
                             double distance, double angle)
{
    return MotionBlurFrom8(area, source, target, distance, angle);
}
