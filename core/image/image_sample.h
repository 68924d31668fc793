#pragma once
// Sampling at 16.16 fixed-point positions, shared by the plain and the tiled images: the 2 x 2 bilinear
// weights and mixes, the wrapped bilinear sampler, the clamped bilinear sampler and the 4 x 4 bicubic
// sampler, each written once over a pixel reader.
//
// A position p has pixel p >> 16 (arithmetic, so -1 for -65536 <= p < 0) and fraction byte (p >> 8) & 255.
//
// A reader has Width(), Height(), At(x, y) for a pixel inside the image, AtChecked(x, y) giving 0 outside,
// and Get2x2(x, y, p) reading (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1) with 0 outside.

#include <cstdint>

#include "core/blend/channel_math.h"
#include "core/image/cubic.h"

namespace koru {

// Integer weights of the four neighbours top-left, top-right, bottom-left, bottom-right; they sum to 255.
struct TBilinearWeights {
    uint32_t tl, tr, bl, br;
};

inline TBilinearWeights BilinearWeights(int fx, int fy)
{
    const uint32_t ax = (uint32_t(fx) >> 8) & 255u, ay = (uint32_t(fy) >> 8) & 255u;
    TBilinearWeights w;
    w.tl = ((256u - ax) * (255u - ay)) >> 8;
    w.tr = ((ax + 1u) * (255u - ay)) >> 8;
    w.bl = ((256u - ax) * ay) >> 8;
    w.br = 255u - w.tl - w.tr - w.bl;
    return w;
}

// 8 bits: the weighted sum divided by 255, truncated.
inline uint8_t MixBilinear(const uint8_t p[4], const TBilinearWeights& w)
{
    return uint8_t(R8(p[0] * w.tl + p[1] * w.tr + p[2] * w.bl + p[3] * w.br));
}

// 16 bits: the weighted sum divided by 255, rounded, so that a uniform value comes back unchanged.
inline uint16_t MixBilinear(const uint16_t p[4], const TBilinearWeights& w)
{
    const uint32_t s = p[0] * w.tl + p[1] * w.tr + p[2] * w.bl + p[3] * w.br;
    return uint16_t((s + 127u) / 255u);
}

namespace sample_detail {

// Colour: only neighbours with alpha take part, each weighted by alpha x weight, so the colour of a
// transparent neighbour never bleeds in. 0 when every neighbour is transparent.
template <class TPixel, int kBits>
TPixel MixBilinearColour(const TPixel p[4], const TBilinearWeights& w)
{
    constexpr uint64_t kMax = (uint64_t(1) << kBits) - 1u;
    constexpr int kAlphaShift = 3 * kBits;
    const uint32_t wt[4] = {w.tl, w.tr, w.bl, w.br};
    uint64_t sumW = 0, sum[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const uint32_t a = uint32_t(p[i] >> kAlphaShift);
        if (a == 0)
            continue;
        const uint64_t h = uint64_t(a * wt[i]);
        sumW += h;
        for (int c = 0; c < 3; ++c)
            sum[c] += ((p[i] >> (c * kBits)) & kMax) * h;
    }
    if (sumW == 0)
        return 0;
    // 8 bits: R8 of the sum (exact for sums of byte products); 16 bits: rounded, so opaque stays opaque.
    const uint64_t alpha = kBits == 8 ? R8(uint32_t(sumW)) : (sumW + 127u) / 255u;
    TPixel out = TPixel(alpha) << kAlphaShift;
    for (int c = 0; c < 3; ++c)
        out |= TPixel(sum[c] / sumW) << (c * kBits);
    return out;
}

}  // namespace sample_detail

inline uint32_t MixBilinear(const uint32_t p[4], const TBilinearWeights& w)
{
    return sample_detail::MixBilinearColour<uint32_t, 8>(p, w);
}

inline uint64_t MixBilinear(const uint64_t p[4], const TBilinearWeights& w)
{
    return sample_detail::MixBilinearColour<uint64_t, 16>(p, w);
}

// p folded into 0 .. n - 1 (n > 0) by the positive remainder; safe for every int.
inline int WrapIndex(int p, int n)
{
    const int r = p % n;
    return r < 0 ? r + n : r;
}

// Bilinear sample with every neighbour wrapped around the image; 0 for an image without pixels.
template <class TReader>
typename TReader::Value SampleBilinearWrapWith(const TReader& r, int fx, int fy)
{
    const int w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0)
        return 0;
    const int x0 = WrapIndex(fx >> 16, w), y0 = WrapIndex(fy >> 16, h);
    const int x1 = x0 + 1 == w ? 0 : x0 + 1;
    const int y1 = y0 + 1 == h ? 0 : y0 + 1;
    const typename TReader::Value p[4] = {r.At(x0, y0), r.At(x1, y0), r.At(x0, y1), r.At(x1, y1)};
    return MixBilinear(p, BilinearWeights(fx, fy));
}

// Bilinear sample with neighbours outside reading 0. False, out 0, when the pixel lies left of or above
// -1 or at or past the width or height. kEqualShortcut: four equal neighbours give their value as it is.
template <bool kEqualShortcut, class TReader>
bool SampleBilinearWith(const TReader& r, int fx, int fy, typename TReader::Value* out)
{
    *out = 0;
    const int x = fx >> 16, y = fy >> 16;
    // x + 1 and y + 1 in 0 .. size; the shifts keep them far from overflow.
    if (unsigned(x + 1) > unsigned(r.Width()) || unsigned(y + 1) > unsigned(r.Height()))
        return false;
    typename TReader::Value p[4];
    r.Get2x2(x, y, p);
    if (kEqualShortcut && p[0] == p[1] && p[0] == p[2] && p[0] == p[3]) {
        *out = p[0];
        return true;
    }
    *out = MixBilinear(p, BilinearWeights(fx, fy));
    return true;
}

// The 4 x 4 block of columns x - 1 .. x + 2 and rows y - 1 .. y + 2, row by row. With wrap a coordinate
// below 0 gets the size added, then one at or past the size gets it subtracted; what still lies outside
// reads 0.
template <class TReader>
void ReadBlock4x4(const TReader& r, int x, int y, bool wrap, typename TReader::Value out[16])
{
    const int w = r.Width(), h = r.Height();
    int xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = x - 1 + i;
        ys[i] = y - 1 + i;
        if (wrap) {
            if (xs[i] < 0)
                xs[i] += w;
            if (xs[i] >= w)
                xs[i] -= w;
            if (ys[i] < 0)
                ys[i] += h;
            if (ys[i] >= h)
                ys[i] -= h;
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i * 4 + j] = r.AtChecked(xs[j], ys[i]);
}

// Bicubic sample: each row of the block interpolated at tx, then the four results at ty, with
// tx = ((fx >> 8) & 255) / 255 and ty likewise.
template <class TReader>
typename TReader::Value SampleBicubicWith(const TReader& r, int fx, int fy, bool wrap)
{
    using Value = typename TReader::Value;
    Value block[16];
    ReadBlock4x4(r, fx >> 16, fy >> 16, wrap, block);
    const TCubicWeights wx = CubicWeights(float((fx >> 8) & 255) / 255.0f);
    const TCubicWeights wy = CubicWeights(float((fy >> 8) & 255) / 255.0f);
    Value rows[4];
    for (int i = 0; i < 4; ++i)
        rows[i] = CubicMix(block + i * 4, wx);
    return CubicMix(rows, wy);
}

}  // namespace koru
