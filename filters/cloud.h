#pragma once
// Cloud and sand: a fractal noise field over the bounds, normalised to its own minimum and maximum and
// shaded through a 256-entry ramp from the second colour (lowest noise) to the first (highest).
//
// The Perlin form sums octaves of improved Perlin noise laid out in units of the bounds' shorter side (at
// most 512 pixels); the value form sums octaves of small random grids read with cosine-weighted bilinear
// or bicubic interpolation. Both draw their random numbers from the calling thread's generator, seeded with
// the low 32 bits of the record's seed, so a seed reproduces its texture.
//
// Writing: 32 bits without a mask sets the ramp colour, or with protect alpha blends it alpha-locked into
// the visible pixels only; with a mask m (0 outside the mask image) it is blended at opacity m (source-over,
// or alpha-locked on visible pixels with protect alpha; the value form's alpha-locked blend reaches every
// pixel). 8 bits sets the value, or mixes it in by m (truncated). Pixels of coverage 0 and pixels outside the
// image are left alone; writes that leave an unallocated tile's value create no tile.
//
// Every buffer (field, grids) is had before the first pixel is written: false with the image unchanged
// when one cannot be, and for the Perlin form when the bounds have an empty side.

#include <cstdint>

#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"

struct TPerlinCloudParams {
    int32_t octaves = 6;
    double persistence = 0.6;
    uint64_t seed = 0;
    bool protectAlpha = false;

    TPerlinCloudParams() = default;
    void SetCloud()
    {
        octaves = 6;
        persistence = 0.6;
    }
    void SetSand()
    {
        octaves = 8;
        persistence = 1.0;
    }
};

struct TValueCloudParams {
    uint64_t seed = 0;
    bool bicubic = false;
    bool protectAlpha = false;
    float persistence = 0.5f;
    int32_t octaves = 6;

    TValueCloudParams() = default;
    void SetCloud()
    {
        octaves = 6;
        persistence = 0.5f;
    }
    void SetSand()
    {
        octaves = 8;
        persistence = 1.0f;
    }
};

// Colours are 0xAARRGGBB; first is the colour of the highest noise.
bool PerlinCloud32(const TFilterArea& area, koru::CImageTile32& image, uint32_t first, uint32_t second,
                   const TPerlinCloudParams& params);
bool PerlinCloud8(const TFilterArea& area, koru::CImageTile8& image, uint8_t first, uint8_t second,
                  const TPerlinCloudParams& params);
// Octave grids of more than 32,768 x 32,768 cells count as grids that cannot be allocated.
bool ValueCloud32(const TFilterArea& area, koru::CImageTile32& image, uint32_t first, uint32_t second,
                  const TValueCloudParams& params);
bool ValueCloud8(const TFilterArea& area, koru::CImageTile8& image, uint8_t first, uint8_t second,
                 const TValueCloudParams& params);

// The reference permutation of improved Perlin noise, its 256 entries stored twice.
const int* PerlinPermutation();
// The gradient of the low 4 bits of the hash dotted with (x, y, z).
double PerlinGrad(int hash, double x, double y, double z);
// Improved Perlin noise at (x, y, z) in [0, 1]; a period above 0 repeats the lattice every period cells;
// a null table takes the reference permutation. Coordinates that are not finite or lie beyond 2^52 give 0.5.
double PerlinNoise3(double x, double y, double z, int period, const int* permutation);
// Octaves at doubling frequencies, each amplitude the previous times persistence, divided by the sum of
// the amplitudes (0.5 when they sum to 0); octaves below 1 count as 1.
double PerlinFractal(double x, double y, double z, int octaves, double persistence, int period,
                     const int* permutation);
