#pragma once
// The one disc geometry of the disc rasterisers: the disc, the dab parameter records, the bounds, the
// corner tests in fixed point and the sub-sampled edge coverage. Every squared distance is formed in 64
// bits; a disc that is not finite, has a radius of 0 or less, or lies beyond kMaxDiscCoord draws nothing.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/image/rect.h"

// A filled disc: centre (x, y) and radius in pixels of the target image.
struct TDisc {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
};

// Radii and centres past these draw nothing; they are far beyond any canvas, and keep every fixed-point
// product of the rasterisers inside 64 bits.
constexpr double kMaxDiscRadius = 1048576.0;    // 2^20
constexpr double kMaxDiscCoord = 16777216.0;    // 2^24
// Sub-sample grids are limited to 1..kMaxDiscGrid cells per pixel side.
constexpr int kMaxDiscGrid = 64;

// The switches every dab parameter record carries.
struct TDabSwitches {
    uint8_t antialias = 1;      // 0: edge pixels all-or-nothing
    int32_t edgeWidth = 0;      // rim fade band of the tile dabs
    int32_t gridSize = 5;       // n: n x n sub-cells per pixel
    int32_t stepX = 1;          // every stepX-th sub-cell column is tested
    int32_t stepY = 1;          // every stepY-th sub-cell row
    uint8_t composeOver = 1;    // 32 bits: source-over (1) or alpha-locked (0)
    uint8_t unionMode = 0;      // accumulate instead of interpolate
    uint8_t keepAlpha = 0;
    uint8_t useProfile = 0;     // modulate by the soft tip profile
    uint32_t profileKind = 0;   // 0 narrow, 1 wide
    double profilePower = 1.0;
    uint8_t noiseDither = 0;    // keep a pixel only where the value reaches the noise threshold
    uint8_t maxMode = 0;        // keep the larger of old and new
    uint8_t overCopy = 0;
    uint8_t lerp = 1;           // pixel writers of the offset-copy dabs: lerp (1) or blend (0)
    uint8_t fillBlock = 0;      // tile-wise dabs: a wholly covered tile never becomes uniform
    uint8_t partial = 0;        // tile-wise dabs: every tile under the disc counts as partly covered
};

// A dab record of one target width: colour and opacity at that width beside the switches.
template <class TColour, class TOpacity>
struct TDabParamsOf : TDabSwitches {
    using Colour = TColour;
    using Opacity = TOpacity;
    TColour colour = 0;
    TOpacity opacity = TOpacity(~TOpacity(0));
};

using TDabParams8 = TDabParamsOf<uint8_t, uint8_t>;     // 8- and 1-bit targets
using TDabParams16 = TDabParamsOf<uint16_t, uint16_t>;
using TDabParams32 = TDabParamsOf<uint32_t, uint8_t>;   // colour 0xAARRGGBB, straight alpha

// x0 = floor(x - r), y0 = floor(y - r), w = trunc(ceil(x + r)) - x0, h likewise; empty for a disc that
// draws nothing.
TRect DiscBounds(const TDisc& disc);
// Whether the disc can draw at all: finite, radius above 0 and within the limits above.
bool IsDrawableDisc(const TDisc& disc);
// DiscBounds cut to (0, 0, width, height); false when the disc draws nothing or nothing is left.
bool ClipDiscBounds(const TDisc& disc, int width, int height, TRect* out);

// The sub-sample grid of a record, each value at least 1 and the grid at most kMaxDiscGrid.
struct TDiscGrid {
    int32_t n = 5;
    int32_t stepX = 1;
    int32_t stepY = 1;
    int32_t samplesX = 5;  // tested sub-cell columns per pixel
    int32_t samplesY = 5;
    int32_t samples = 25;  // tested sub-cells per pixel

    TDiscGrid() = default;
    TDiscGrid(int32_t gridSize, int32_t sx, int32_t sy);
};

// Fixed-point values of a disc shared by the rasterisers.
struct TDiscFixed {
    // The sub-sample grid: rn = trunc(n r), xn = trunc(n x), yn = trunc(n y).
    int64_t rnSq = 0;
    int64_t xn = 0;
    int64_t yn = 0;
    // 1/8 pixel: x8 = trunc(8x), r8sq = trunc(8r)^2, inner8sq = trunc(8(r - 2))^2 for r > 2, else 0.
    int64_t x8 = 0;
    int64_t y8 = 0;
    int64_t r8sq = 0;
    int64_t inner8sq = 0;
    // 1/32 pixel for the plain-image corner test.
    int64_t x32 = 0;
    int64_t y32 = 0;
    int64_t r32sq = 0;
    bool small = false;  // r <= 3: every pixel is sub-sampled

    TDiscFixed() = default;
    TDiscFixed(const TDisc& disc, int32_t n);
};

// Coverage 0..255 of the pixel whose first sub-sample lies at (sx0, sy0) from the centre in 1/n pixel:
// hits x 255 / samples, a hit being sx^2 + sy^2 < rnSq.
inline int DiscSubCoverage(const TDiscGrid& g, int64_t sx0, int64_t sy0, int64_t rnSq)
{
    // Whole pixels: no sample inside, or every sample inside.
    const int64_t sx1 = sx0 + int64_t(g.samplesX - 1) * g.stepX, sy1 = sy0 + int64_t(g.samplesY - 1) * g.stepY;
    const int64_t nearX = sx0 > 0 ? sx0 : (sx1 < 0 ? -sx1 : 0), nearY = sy0 > 0 ? sy0 : (sy1 < 0 ? -sy1 : 0);
    if (nearX * nearX + nearY * nearY >= rnSq)
        return 0;
    const int64_t farX = std::max(sx0 < 0 ? -sx0 : sx0, sx1 < 0 ? -sx1 : sx1);
    const int64_t farY = std::max(sy0 < 0 ? -sy0 : sy0, sy1 < 0 ? -sy1 : sy1);
    if (farX * farX + farY * farY < rnSq)
        return 255;
    int64_t hits = 0;
    for (int64_t sy = sy0; sy - sy0 < g.n; sy += g.stepY) {
        const int64_t limit = rnSq - sy * sy;
        if (limit <= 0)
            continue;
        for (int64_t sx = sx0; sx - sx0 < g.n; sx += g.stepX)
            hits += sx * sx < limit;
    }
    return int(hits * 255 / g.samples);
}

// The number of the corners (left, top), (left + side, top), (left, top + side), (left + side, top + side)
// whose squared distance from the centre is below rsq.
inline int DiscCornersInside(int64_t left, int64_t top, int64_t side, int64_t rsq)
{
    const int64_t l2 = left * left, r2 = (left + side) * (left + side);
    const int64_t t2 = top * top, b2 = (top + side) * (top + side);
    return int(l2 + t2 < rsq) + int(r2 + t2 < rsq) + int(l2 + b2 < rsq) + int(r2 + b2 < rsq);
}

// The tiled rasterisers' corner count of a pixel in 1/8 pixel: 4 when the top-left corner lies inside
// r - 2, else the number of corners inside the disc.
inline int DiscCorners8(const TDiscFixed& f, int64_t left8, int64_t top8)
{
    if (left8 * left8 + top8 * top8 < f.inner8sq)
        return 4;
    return DiscCornersInside(left8, top8, 8, f.r8sq);
}

// One row of a disc of integer radius: the end points (x0, y) and (x1, y), x0 = -x1.
struct TDiscSpan {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
};

// Appends the 2r + 1 rows of the disc of radius r, dy from -r to r: the span from (-h, dy) to (h, dy),
// h = trunc(sqrt(r r - dy dy)) in double precision. Together they cover exactly the integer points with
// dx dx + dy dy <= r r. Nothing for r < 0.
template <class TSpanList>
void DiscSpanTable(TSpanList& spans, int r)
{
    for (int dy = -r; dy <= r; ++dy) {
        const double rest = double(r) * r - double(dy) * dy;
        const int32_t h = rest > 0 ? int32_t(std::sqrt(rest)) : 0;
        spans.push_back(TDiscSpan{-h, dy, h, dy});
    }
}
