#pragma once
// Hue, lightness and saturation, and colour balance: per-tile tasks on the parallel-for over the tiles
// of a filter area that are allocated or of a non-zero uniform value, each created on the calling thread
// first; each task changes only its own tile. Transparent pixels never change. The HLS conversions are
// core's (core/blend/colour_space.h).

#include <cstdint>
#include <vector>

#include "core/blend/colour_space.h"
#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"
#include "filters/colour_filter_tiles.h"

// ---- Hue, lightness and saturation ----
// Per pixel: the hue turned by hueShift degrees (360 taken off once at 360 or more), the saturation
// multiplied by its factor (at most 1), then each colour channel c moved toward black (factor k <= 1:
// trunc(c k)) or white (c + trunc((max - c)(k - 1))), k cut to 0..2. Under a selection the result is mixed
// in by the coverage (8 bits: R8(new m + old (255 - m)); 16 bits: the exact rounded mix). Parameters that
// are not finite count as no change (shift 0, factors 1).
template <class TPixel>
struct THlsTask {
    typename filters::TColourFormat<TPixel>::Image* tile;
    int originX;
    int originY;
    double hueShift;
    double lightness;
    double saturation;
    const koru::CImageTile8* mask;
    int offsetX;
    int offsetY;
    colour_filter::TTileClip clip;
};
using THlsTask32 = THlsTask<uint32_t>;
using THlsTask64 = THlsTask<uint64_t>;

// The new colour of one visible pixel (alpha kept), lightness factor k already cut to 0..2.
template <class TPixel>
inline TPixel HlsPixel(TPixel pixel, double hueShift, double k, double saturation)
{
    using C = filters::TColourFormat<TPixel>;
    float h = 0.0f, l = 0.0f, s = 0.0f;
    if constexpr (sizeof(TPixel) == 4)
        RgbToHls32(pixel, &h, &l, &s);
    else
        RgbToHls64(pixel, &h, &l, &s);
    if (h != -1.0f) {
        h = float(double(h) + hueShift);
        if (h >= 360.0f)
            h -= 360.0f;
    }
    s = float(double(s) * saturation);
    if (s > 1.0f)
        s = 1.0f;
    TPixel out = pixel;
    if constexpr (sizeof(TPixel) == 4)
        HlsToRgb32(h, l, s, &out);
    else
        HlsToRgb64(h, l, s, &out);
    uint32_t c[3];
    for (int i = 0; i < 3; ++i) {
        const uint32_t v = C::Get(out, i);
        c[i] = k <= 1.0 ? uint32_t(double(v) * k) : v + uint32_t(double(C::kMax - v) * (k - 1.0));
    }
    return C::Join(c[0], c[1], c[2], C::Get(pixel, 3));
}

void Hls32(const TFilterArea& area, koru::CImageTile32& image, double hueShift, double lightness, double saturation);
void Hls64(const TFilterArea& area, koru::CImageTile64& image, double hueShift, double lightness, double saturation);
void RunHlsTasks32(std::vector<THlsTask32>& tasks, TProgressFunc progress);
void RunHlsTasks64(std::vector<THlsTask64>& tasks, TProgressFunc progress);
// Task bodies: param is the runner's koru::TParallelFuncParam, whose task is the record.
void HlsTile32(void* param);
void HlsTile64(void* param);

// ---- Colour balance (32 bits) ----
// Amounts 0..255 toward red, yellow, green, cyan, blue and magenta.
struct TColorBalanceParams {
    int red = 0;
    int yellow = 0;
    int green = 0;
    int cyan = 0;
    int blue = 0;
    int magenta = 0;
};

struct TColorBalanceTask {
    koru::CImage32* tile;
    int originX;
    int originY;
    const TColorBalanceParams* params;
    const koru::CImageTile8* mask;
    int offsetX;
    int offsetY;
    colour_filter::TTileClip clip;
};

// One pixel: unchanged when its lightness byte is below 2 or above 253; otherwise each amount above 0
// blends its tint on alpha-locked at opacity (amount x w) >> 9, w = 128 - |lightness - 128|, and the
// tinted hue and chroma are given the pixel's former luma. Alpha unchanged; amounts cut to 0..255.
void ApplyColorBalance32(uint32_t& pixel, const TColorBalanceParams* params);
// The balanced pixel is mixed in alpha-locked at the coverage (255 without a selection), so a
// half-transparent pixel takes half the change.
void ColorBalance32(const TFilterArea& area, koru::CImageTile32& image, const TColorBalanceParams* params);
using TColorBalance = TColorBalanceParams;
inline void ColorBalanceTiles(const TFilterArea& area, koru::CImageTile32& image, const TColorBalance& params)
{
    ColorBalance32(area, image, &params);
}
void RunColorBalanceTasks32(std::vector<TColorBalanceTask>& tasks, TProgressFunc progress);
void ColorBalanceTile32(void* param);
