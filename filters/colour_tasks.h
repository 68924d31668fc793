#pragma once
// Gradient map, channel operation and chromatic aberration: per-tile tasks on the parallel-for over the
// tiles of a filter area that are allocated or of a non-zero uniform value, each created on the calling
// thread first; each task changes only its own tile.

#include <cstdint>
#include <vector>

#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"
#include "filters/colour_filter_tiles.h"

class CGradient;

// ---- Gradient map ----
// A visible pixel takes the colour of the gradient at its luma (table entry luma x 257 for 32 bits, the
// 16-bit luma for 64 bits) and its alpha times the entry's alpha; under a selection all four channels are
// mixed in by the coverage (8 bits: R8(new m + old (255 - m)); 16 bits: the exact rounded mix).
template <class TPixel>
struct TGradientMapTask {
    typename filters::TColourFormat<TPixel>::Image* tile;
    int originX;
    int originY;
    const TPixel* table;  // 65,536 entries
    const koru::CImageTile8* mask;
    int offsetX;
    int offsetY;
    colour_filter::TTileClip clip;
};
using TGradientMapTask32 = TGradientMapTask<uint32_t>;
using TGradientMapTask64 = TGradientMapTask<uint64_t>;

template <class TPixel>
inline TPixel GradientMapPixel(TPixel pixel, const TPixel* table)
{
    using C = filters::TColourFormat<TPixel>;
    const uint32_t luma = C::Luma(pixel);
    const TPixel e = table[sizeof(TPixel) == 4 ? luma * 257u : luma];
    const uint64_t a = uint64_t(C::Get(e, 3)) * C::Get(pixel, 3);
    return C::Join(C::Get(e, 0), C::Get(e, 1), C::Get(e, 2), uint32_t(sizeof(TPixel) == 4 ? R8(uint32_t(a)) : R16(a)));
}

// colourA and colourB are the colours of the gradient's foreground and background stops. When the
// gradient's table cannot be built the image stays as it was.
void GradientMap32(const TFilterArea& area, koru::CImageTile32& image, const CGradient* gradient, uint32_t colourA,
                   uint32_t colourB);
void GradientMap64(const TFilterArea& area, koru::CImageTile64& image, const CGradient* gradient, uint32_t colourA,
                   uint32_t colourB);
void RunGradientMapTasks32(std::vector<TGradientMapTask32>& tasks, TProgressFunc progress);
void RunGradientMapTasks64(std::vector<TGradientMapTask64>& tasks, TProgressFunc progress);
void GradientMapTile32(void* param);
void GradientMapTile64(void* param);

// ---- Channel operation ----
// Each channel rebuilt from a source code of the old pixel: 0 alpha, 1 red, 2 green, 3 blue, 4 to 7 their
// inverses (max minus the channel), 8 zero, 9 max, 10 the mean (R + G + B) / 3, 11 max minus the mean;
// any other code keeps the channel. Every pixel of the tiles changes, transparent ones too; there is no
// selection step.
enum : int {
    kChannelAlpha = 0,
    kChannelRed = 1,
    kChannelGreen = 2,
    kChannelBlue = 3,
    kChannelInverseAlpha = 4,
    kChannelInverseRed = 5,
    kChannelInverseGreen = 6,
    kChannelInverseBlue = 7,
    kChannelZero = 8,
    kChannelFull = 9,
    kChannelMean = 10,
    kChannelInverseMean = 11,
};

template <class TPixel>
struct TChannelOpTask {
    typename filters::TColourFormat<TPixel>::Image* tile;
    int alphaSource;
    int redSource;
    int greenSource;
    int blueSource;
    colour_filter::TTileClip clip;
};
using TChannelOpTask32 = TChannelOpTask<uint32_t>;
using TChannelOpTask64 = TChannelOpTask<uint64_t>;

template <class TPixel>
inline TPixel ChannelOpPixel(TPixel pixel, int alphaSource, int redSource, int greenSource, int blueSource)
{
    using C = filters::TColourFormat<TPixel>;
    const uint32_t b = C::Get(pixel, 0), g = C::Get(pixel, 1), r = C::Get(pixel, 2), a = C::Get(pixel, 3);
    const uint32_t mean = (r + g + b) / 3u;
    auto pick = [&](int code, uint32_t own) -> uint32_t {
        switch (code) {
        case kChannelAlpha: return a;
        case kChannelRed: return r;
        case kChannelGreen: return g;
        case kChannelBlue: return b;
        case kChannelInverseAlpha: return C::kMax - a;
        case kChannelInverseRed: return C::kMax - r;
        case kChannelInverseGreen: return C::kMax - g;
        case kChannelInverseBlue: return C::kMax - b;
        case kChannelZero: return 0u;
        case kChannelFull: return C::kMax;
        case kChannelMean: return mean;
        case kChannelInverseMean: return C::kMax - mean;
        default: return own;
        }
    };
    return C::Join(pick(blueSource, b), pick(greenSource, g), pick(redSource, r), pick(alphaSource, a));
}

void ChannelOp32(const TFilterArea& area, koru::CImageTile32& image, int alphaSource, int redSource, int greenSource,
                 int blueSource);
void ChannelOp64(const TFilterArea& area, koru::CImageTile64& image, int alphaSource, int redSource, int greenSource,
                 int blueSource);
void RunChannelOpTasks32(std::vector<TChannelOpTask32>& tasks, TProgressFunc progress);
void RunChannelOpTasks64(std::vector<TChannelOpTask64>& tasks, TProgressFunc progress);
void ChannelOpTile32(void* param);
void ChannelOpTile64(void* param);

// ---- Chromatic aberration ----
// A visible pixel P of the source at (X, Y) takes its red from the source at (X + shiftX, Y + shiftY) and
// its blue from (X - shiftX, Y + shiftY), 0 outside the source; green and alpha stay P's. Under a selection
// red and blue are mixed from P's by the coverage (8 bits: R8; 16 bits: the exact rounded mix). The source
// is an unchanged copy of the image; when it is the image itself a copy is made first (nothing changes
// when that fails).
template <class TPixel>
struct TChromaticTask {
    typename filters::TColourFormat<TPixel>::Image* tile;
    const typename filters::TColourFormat<TPixel>::Tiled* source;
    int originX;
    int originY;
    int shiftX;
    int shiftY;
    const koru::CImageTile8* mask;
    int offsetX;
    int offsetY;
    colour_filter::TTileClip clip;
};
using TChromaticTask32 = TChromaticTask<uint32_t>;
using TChromaticTask64 = TChromaticTask<uint64_t>;

void ChromaticAberration32(const TFilterArea& area, koru::CImageTile32& image, const koru::CImageTile32* source,
                           int shiftX, int shiftY);
void ChromaticAberration64(const TFilterArea& area, koru::CImageTile64& image, const koru::CImageTile64* source,
                           int shiftX, int shiftY);
void RunChromaticTasks32(std::vector<TChromaticTask32>& tasks, TProgressFunc progress);
void RunChromaticTasks64(std::vector<TChromaticTask64>& tasks, TProgressFunc progress);
void ChromaticTile32(void* param);
void ChromaticTile64(void* param);
