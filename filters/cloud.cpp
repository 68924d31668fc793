/*
 * Fills the bounds with generated noise shaded between two colours, using the same templates for
 * 32-bit and 8-bit images. Both forms take two passes: the first stores one float per pixel of the
 * bounds and tracks the lowest and highest, the second, CloudWrite, stretches that range over a
 * ramp and combines it with the image under the mask. The passes cannot be merged, since the
 * extremes are known only after the last pixel. The generator is seeded once per run and drawn
 * from in a fixed order, so an added or moved draw changes a seed's texture.
 */
#include "filters/cloud.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/blend/blend_kernels.h"
#include "core/blend/channel_math.h"
#include "core/util/memory.h"
#include "core/util/progress.h"
#include "core/util/random.h"
#include "filters/base/tiled_rows.h"

using koru::CImageTile32;
using koru::CImageTile8;

namespace {

const int kPerlinReference[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180,
};

// The second copy spares the hash in PerlinNoise3 an index mask: an entry of at most 255 plus a
// cell index of at most 256 gives at most 511, still inside the array.
struct TPerlinTable {
    int p[512];
    TPerlinTable()
    {
        for (int i = 0; i < 512; ++i)
            p[i] = kPerlinReference[i & 255];
    }
};

// Past 2^52 a coordinate has no fraction left; such coordinates and those that are not finite read as a
// lattice point.
constexpr double kPerlinMaxCoord = 4503599627370496.0;

// Eases the position inside a cell: 0.5 gives 0.125 x (0.5 x (3 - 15) + 10) = 0.5. The slope is 0
// at 0 and at 1, so neighbouring cells join without a crease.
double PerlinFade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
double PerlinLerp(double a, double b, double t) { return a + t * (b - a); }

// A float buffer from the pixel allocator, freed on every exit.
struct TCloudField {
    float* p = nullptr;
    explicit TCloudField(int64_t count)
        : p(count > 0 ? static_cast<float*>(koru::AllocPixels(size_t(count) * sizeof(float))) : nullptr)
    {
    }
    ~TCloudField() { koru::FreePixels(p); }
    TCloudField(const TCloudField&) = delete;
    TCloudField& operator=(const TCloudField&) = delete;
};

// Entry k: second x (255 - k) + first x k over 255 per channel; alpha 255 for colours.
template <class V>
void CloudRamp(V first, V second, V* ramp)
{
    for (uint32_t k = 0; k < 256; ++k) {
        if constexpr (sizeof(V) == 4) {
            uint32_t c = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t f = (first >> shift) & 0xFF, s = (second >> shift) & 0xFF;
                c |= ((s * (255 - k) + f * k) / 255) << shift;
            }
            ramp[k] = c;
        } else {
            ramp[k] = V((uint32_t(second) * (255 - k) + uint32_t(first) * k) / 255);
        }
    }
}

void CloudProgressRange(TProgressFunc callback, int64_t y, int64_t lo, int64_t hi)
{
    auto narrow = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    ReportProgressRange(callback, narrow(y), narrow(lo), narrow(hi));
}

// How a ramp entry lands on the pixel, per format and case.
struct TCloudWriteRule {
    bool protectAlpha = false;
    bool lockedEverywhere = false;  // masked alpha-locked blends reach transparent pixels too
};

uint32_t CloudPixel(uint32_t old, uint32_t colour, uint32_t m, bool masked, const TCloudWriteRule& rule)
{
    if (!rule.protectAlpha)
        return masked ? BlendPixelPaint32(old, colour, uint8_t(m)) : colour;
    // The exemption needs a mask as well: an unmasked alpha-locked run leaves transparent pixels
    // untouched in both forms, even with lockedEverywhere set.
    if ((old >> 24) == 0 && !(masked && rule.lockedEverywhere))
        return old;
    BlendPixelAlphaLocked32(&old, &colour, uint8_t(masked ? m : 255));
    return old;
}

uint8_t CloudPixel(uint8_t old, uint8_t value, uint32_t m, bool masked, const TCloudWriteRule&)
{
    return masked ? BlendPixelValue8(old, value, uint8_t(m)) : value;
}

// The second pass of both forms: the normalised field through the ramp into the image, row by row.
template <class TTiled, class V>
void CloudWrite(const TFilterArea& area, TTiled& image, const float* field, float minimum, float maximum,
                const V* ramp, const TCloudWriteRule& rule, bool progress)
{
    const TRect& b = area.bounds;
    float range = maximum - minimum;
    // A flat field, such as a single pixel or zero octaves in the value form, would divide 0 by 0;
    // a range of 1 sends it to entry 0, the second colour.
    if (range == 0.0f)
        range = 1.0f;
    const int xa = int(std::clamp<int64_t>(b.x, 0, image.Width()));
    const int xb = int(std::clamp<int64_t>(int64_t(b.x) + b.w, 0, image.Width()));
    const int n = xb - xa;
    std::vector<V> line(size_t(std::max(n, 0)));
    std::vector<uint8_t> cover(area.mask && n > 0 ? size_t(n) : 0);
    for (int64_t y = b.y; y < int64_t(b.y) + b.h; ++y) {
        if (n > 0 && y >= 0 && y < image.Height()) {
            // The field is laid out on the bounds, not on the clipped run: with bounds starting at
            // x = -10, xa is 0 and the row is read from its eleventh value on.
            const float* values = field + (y - b.y) * int64_t(b.w) + (xa - b.x);
            filters::ReadTiledRow(image, int(y), xa, xb - 1, line.data());
            if (area.mask)
                filters::ReadMaskRow(area.mask, y + area.offsetY, int64_t(xa) + area.offsetX, n, cover.data());
            for (int i = 0; i < n; ++i) {
                const uint32_t m = area.mask ? cover[size_t(i)] : 255;
                if (m == 0)
                    continue;
                // The lowest value gives 0, the midpoint 127.75 and so entry 127, the highest
                // 255.5, held at 255 below. The extra half gives the top entry more than the
                // single highest value.
                const float q = (values[i] - minimum) / range * 255.5f;
                const int index = q >= 255.0f ? 255 : q >= 0.0f ? int(q) : 0;  // 0 for a value that is not a number
                line[size_t(i)] = CloudPixel(line[size_t(i)], ramp[index], m, area.mask != nullptr, rule);
            }
            filters::WriteTiledRow(image, int(y), xa, xa, xb, line.data());
        }
        if (progress)
            CloudProgressRange(area.callback, y, b.y, int64_t(b.y) + b.h);
    }
}

template <class TTiled, class V>
bool PerlinCloudRun(const TFilterArea& area, TTiled& image, V first, V second, const TPerlinCloudParams& params)
{
    const TRect& b = area.bounds;
    const int w = b.w, h = b.h;
    const int g0 = std::min(w, h);
    if (g0 <= 0)
        return false;
    // The first octave has one lattice cell per g pixels: bounds of 1000 x 300 take cells of 300
    // pixels, bounds of 2000 x 1000 cells of 512.
    const double g = double(std::min(g0, 512));
    TCloudField field(int64_t(w) * h);
    if (!field.p)
        return false;
    V ramp[256];
    CloudRamp(first, second, ramp);
    SeedRandom(uint32_t(params.seed));
    // The offsets are whole cells, so they pick another part of the lattice without shifting
    // pixels inside a cell; the top-left pixel falls on a lattice point, where the noise is 0.5.
    const int u = RandomInt() % 255;
    const int v = RandomInt() % 255;
    const double step = 1.0 / g;
    float minimum = 99999.0f, maximum = -99999.0f;
    float* out = field.p;
    for (int j = 0; j < h; ++j) {
        double x = u;
        const double y = double(j) / g + v;
        for (int i = 0; i < w; ++i, x += step) {
            const float value = float(PerlinFractal(x, y, 0.0, params.octaves, params.persistence, -1, nullptr));
            // The argument order matters: a value that is not a number compares false and leaves
            // the extremes alone, so one such pixel does not spoil the range.
            minimum = std::min(minimum, value);
            maximum = std::max(maximum, value);
            *out++ = value;
        }
        CloudProgressRange(area.callback, int64_t(b.y) + j, b.y, int64_t(b.y) + h);
    }
    CloudWrite(area, image, field.p, minimum, maximum, ramp, TCloudWriteRule{params.protectAlpha, false}, true);
    return true;
}

// The cosine-weighted bilinear sample of a D x D grid at the 16.16 position (m, n).
uint32_t ValueCloudCosine(const uint8_t* grid, int64_t d, int64_t m, int64_t n, const uint8_t* weight)
{
    // One correction is enough: positions run from 0 to below d - 1, so the only index outside the
    // grid is the -1 before the first cell, which becomes d - 1.
    auto wrap = [d](int64_t c) { return c < 0 ? c + d : c >= d ? c - d : c; };
    const int64_t mx = m >> 16, my = n >> 16;
    // The cells read are the position's own and the one before it: 1.5 (98304) blends cells 0 and
    // 1, while 0 has weight 0 and takes the wrapped last cell alone.
    const int64_t x0 = wrap(mx - 1), x1 = wrap(mx), y0 = wrap(my - 1), y1 = wrap(my);
    const uint32_t wx = weight[(m >> 8) & 255], wy = weight[(n >> 8) & 255];
    const uint32_t p00 = grid[y0 * d + x0], p10 = grid[y0 * d + x1], p01 = grid[y1 * d + x0], p11 = grid[y1 * d + x1];
    const uint32_t top = R8(p00 * (255 - wx) + p10 * wx);
    const uint32_t bottom = R8(p01 * (255 - wx) + p11 * wx);
    return R8(top * (255 - wy) + bottom * wy);
}

// The largest power of two whose 16.16 positions still fit the int casts made for SampleBicubic:
// 32767 x 65536 = 2147418112 is below 2^31, the next doubling is not.
constexpr int64_t kValueCloudMaxGrid = 32768;

template <class TTiled, class V>
bool ValueCloudRun(const TFilterArea& area, TTiled& image, V first, V second, const TValueCloudParams& params)
{
    const TRect& b = area.bounds;
    const int w = b.w, h = b.h;
    SeedRandom(uint32_t(params.seed));
    if (w <= 0 || h <= 0)
        return true;
    const int64_t s = std::max(w, h);
    int64_t gridSide = 1;
    int levels = 1;
    // Finds the smallest power of two not below the longer side, and its exponent plus one: 300 x
    // 200 gives 512 and 10. A side above 2^30 leads to 2^31, hence the 64 bits.
    while (gridSide < s) {
        gridSide <<= 1;
        ++levels;
    }
    TCloudField field(int64_t(w) * h);
    if (!field.p)
        return false;
    // Small bounds carry fewer octaves: a longer side of 8 allows at most 4. A request below 0
    // counts as 0 and leaves a field of zeros.
    const int count = std::max(0, std::min(levels, params.octaves));
    const int64_t divisor = gridSide < 256 ? 128 : gridSide < 512 ? 256 : 512;
    int64_t d = 2 * std::max<int64_t>(1, gridSide / divisor);
    // Every octave grid is made before anything is written.
    std::vector<int64_t> steps(static_cast<size_t>(count)), sides(static_cast<size_t>(count));
    std::vector<koru::CImage8> grids(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k, d *= 2) {
        if (d > kValueCloudMaxGrid || !grids[size_t(k)].Resize(int(d), int(d)) || grids[size_t(k)].Width() != d)
            return false;
        // Spreads gridSide pixels over d - 1 cells: d = 2 and gridSide 512 give 65536 / 512 = 128,
        // a 512th of a cell per pixel. Rounding down keeps positions below d - 1.
        steps[size_t(k)] = ((d << 16) - 65536) / gridSide;
        sides[size_t(k)] = d;
        uint8_t* cells = grids[size_t(k)].Data();
        for (int64_t i = 0; i < d * d; ++i)
            cells[i] = uint8_t(RandomInt() % 255);
        ReportProgressCount(area.callback, k, count);
    }
    V ramp[256];
    CloudRamp(first, second, ramp);
    uint8_t weight[256];
    for (int i = 0; i < 256; ++i)
        weight[i] = uint8_t(int((1.0f - std::cos(3.14159265358979f * float(i) / 255.0f)) * 0.5f * 255.0f + 0.5f));
    float minimum = 99999.0f, maximum = -99999.0f;
    float* out = field.p;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            float sum = 0.0f, amplitude = 1.0f;
            for (int k = 0; k < count; ++k) {
                const int64_t m = int64_t(i) * steps[size_t(k)], n = int64_t(j) * steps[size_t(k)];
                uint32_t sample;
                if (params.bicubic) {
                    uint8_t c = 0;
                    grids[size_t(k)].SampleBicubic(int(m), int(n), &c, true);
                    sample = c;
                } else {
                    sample = ValueCloudCosine(grids[size_t(k)].Data(), sides[size_t(k)], m, n, weight);
                }
                // Samples are centred on 128 so that an octave can raise or lower the sum: 200 and
                // then 100 at persistence 0.5 give 72 - 14 = 58.
                sum += float(int(sample) - 128) * amplitude;
                amplitude *= params.persistence;
            }
            minimum = std::min(minimum, sum);
            maximum = std::max(maximum, sum);
            *out++ = sum;
        }
        ReportProgressPercent(area.callback, double(j) / double(h) * 100.0);
    }
    CloudWrite(area, image, field.p, minimum, maximum, ramp, TCloudWriteRule{params.protectAlpha, true}, false);
    return true;
}

}  // namespace

const int* PerlinPermutation()
{
    static const TPerlinTable table;
    return table.p;
}

// Twelve directions are spread over sixteen slots so that a 4-bit mask can pick one; cases 12 to
// 15 repeat 0, 9, 1 and 11.
double PerlinGrad(int hash, double x, double y, double z)
{
    switch (hash & 15) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x + z;
    case 5: return -x + z;
    case 6: return x - z;
    case 7: return -x - z;
    case 8: return y + z;
    case 9: return -y + z;
    case 10: return y - z;
    case 11: return -y - z;
    case 12: return y + x;
    case 13: return -y + z;
    case 14: return y - x;
    default: return -y - z;
    }
}

double PerlinNoise3(double x, double y, double z, int period, const int* permutation)
{
    const int* p = permutation ? permutation : PerlinPermutation();
    double c[3] = {x, y, z};
    // The comparison is negated so that a value that is not a number fails it too; the later
    // conversions to int64_t depend on this limit.
    for (double v : c)
        if (!(std::fabs(v) < kPerlinMaxCoord))
            return 0.5;
    int cell[3], next[3];
    double f[3];
    for (int a = 0; a < 3; ++a) {
        // Whole periods are removed first and the far corner wraps below: with period 4, x = 7.5
        // becomes 3.5, in cell 3 with cell 0 as its neighbour, the cell that 4.0 starts in.
        if (period > 0)
            c[a] -= double(period) * double(int64_t(std::trunc(c[a])) / period);
        const double t = std::trunc(c[a]);
        cell[a] = int(int64_t(t) & 255);
        f[a] = c[a] - t;
        next[a] = period > 0 ? (cell[a] + 1) % period : cell[a] + 1;
    }
    const double u = PerlinFade(f[0]), v = PerlinFade(f[1]), w = PerlinFade(f[2]);
    auto hash = [p](int xi, int yi, int zi) { return p[p[p[xi] + yi] + zi]; };
    const int xi = cell[0], yi = cell[1], zi = cell[2], xj = next[0], yj = next[1], zj = next[2];
    const double fx = f[0], fy = f[1], fz = f[2];
    // Each gradient is dotted with the vector from its own corner, hence the - 1 for the far ones.
    // Blending goes along x, then y, then z.
    double x1 = PerlinLerp(PerlinGrad(hash(xi, yi, zi), fx, fy, fz), PerlinGrad(hash(xj, yi, zi), fx - 1, fy, fz), u);
    double x2 = PerlinLerp(PerlinGrad(hash(xi, yj, zi), fx, fy - 1, fz), PerlinGrad(hash(xj, yj, zi), fx - 1, fy - 1, fz),
                           u);
    const double y1 = PerlinLerp(x1, x2, v);
    x1 = PerlinLerp(PerlinGrad(hash(xi, yi, zj), fx, fy, fz - 1), PerlinGrad(hash(xj, yi, zj), fx - 1, fy, fz - 1), u);
    x2 = PerlinLerp(PerlinGrad(hash(xi, yj, zj), fx, fy - 1, fz - 1),
                    PerlinGrad(hash(xj, yj, zj), fx - 1, fy - 1, fz - 1), u);
    const double y2 = PerlinLerp(x1, x2, v);
    return (PerlinLerp(y1, y2, w) + 1.0) * 0.5;
}

double PerlinFractal(double x, double y, double z, int octaves, double persistence, int period,
                     const int* permutation)
{
    double total = 0.0, frequency = 1.0, amplitude = 1.0, sum = 0.0;
    for (int i = 0; i < std::max(octaves, 1); ++i) {
        // The period counts cells of each octave's own doubled lattice, so finer octaves repeat
        // several times within the coarse period and the sum still repeats with it.
        total += PerlinNoise3(x * frequency, y * frequency, z * frequency, period, permutation) * amplitude;
        sum += amplitude;
        amplitude *= persistence;
        frequency *= 2.0;
    }
    return sum != 0.0 ? total / sum : 0.5;
}

bool PerlinCloud32(const TFilterArea& area, CImageTile32& image, uint32_t first, uint32_t second,
                   const TPerlinCloudParams& params)
{
    return PerlinCloudRun(area, image, first, second, params);
}

// The one-byte colour type selects the ramp without alpha, and protectAlpha has no effect here.
bool PerlinCloud8(const TFilterArea& area, CImageTile8& image, uint8_t first, uint8_t second,
                  const TPerlinCloudParams& params)
{
    return PerlinCloudRun(area, image, first, second, params);
}

// Empty bounds count as success here, with nothing drawn, whereas PerlinCloud32 returns false for
// them.
bool ValueCloud32(const TFilterArea& area, CImageTile32& image, uint32_t first, uint32_t second,
                  const TValueCloudParams& params)
{
    return ValueCloudRun(area, image, first, second, params);
}

bool ValueCloud8(const TFilterArea& area, CImageTile8& image, uint8_t first, uint8_t second,
                 const TValueCloudParams& params)
{
    return ValueCloudRun(area, image, first, second, params);
}
