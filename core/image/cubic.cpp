// Cubic convolution of four samples.

#include "core/image/cubic.h"

#include <algorithm>
#include <cmath>

namespace koru {
namespace {

// The mixers test this first, so flat areas return the sample exactly and skip the float work.
template <class T>
bool AllEqual(const T v[4])
{
    return v[0] == v[1] && v[0] == v[2] && v[0] == v[3];
}

// Single channel of 8 or 16 bits.
template <class T>
T CubicMixValue(const T v[4], const TCubicWeights& w)
{
    if (AllEqual(v))
        return v[0];
    const float s = w.k[0] * float(v[0]) + w.k[1] * float(v[1]) + w.k[2] * float(v[2]) + w.k[3] * float(v[3]);
    // The cast truncates, so with 0.45 added a sum of 10.5 gives 10 and one of 10.6 gives 11.
    const int r = int(s + 0.45f);
    const int lo = std::min(std::min(v[0], v[1]), std::min(v[2], v[3]));
    const int hi = std::max(std::max(v[0], v[1]), std::max(v[2], v[3]));
    // The clamp must come before the cast to T. At t = 0.5 the samples 0, 255, 255, 0 sum to 302.8
    // and r is 303; narrowed to 8 bits unclamped, that would wrap to 47.
    return T(std::clamp(r, lo, hi));
}

// Three colour channels and alpha of kBits each, alpha on top.
template <class TPixel, int kBits>
TPixel CubicMixColour(const TPixel v[4], const TCubicWeights& w)
{
    if (AllEqual(v))
        return v[0];
    constexpr uint32_t kMax = (1u << kBits) - 1u;
    constexpr int kAlphaShift = 3 * kBits;
    uint32_t alpha[4];
    uint32_t alphaSum = 0;
    for (int i = 0; i < 4; ++i) {
        alpha[i] = uint32_t(v[i] >> kAlphaShift) & kMax;
        alphaSum += alpha[i];
    }
    // The sum reaches 4 x kMax only when all four alphas are full. Opaque pixels then need neither
    // the alpha weighting nor the division.
    const bool opaque = alphaSum == 4 * kMax;
    int64_t a = kMax;
    if (!opaque) {
        const float s = w.k[0] * float(alpha[0]) + w.k[1] * float(alpha[1]) + w.k[2] * float(alpha[2]) +
                        w.k[3] * float(alpha[3]);
        // This alpha is kept unclamped because it is the divisor below. Colour and alpha overshoot
        // by the same weights, so the overshoot largely cancels in the quotient.
        a = int64_t(s + 0.45f);
    }
    TPixel out = 0;
    // Goes from the lowest channel up; the last pass, at kAlphaShift, stores the alpha worked out
    // above.
    for (int shift = 0; shift <= kAlphaShift; shift += kBits) {
        uint32_t c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = uint32_t(v[i] >> shift) & kMax;
        int64_t r;
        if (shift == kAlphaShift) {
            r = a;
        } else if (opaque) {
            const float s = w.k[0] * float(c[0]) + w.k[1] * float(c[1]) + w.k[2] * float(c[2]) + w.k[3] * float(c[3]);
            r = int64_t(s + 0.45f);
        } else {
            float s = 0.0f;
            // The product is formed in uint32_t, which holds even the 16-bit maximum, 65535 x
            // 65535 = 4,294,836,225.
            for (int i = 0; i < 4; ++i)
                s += w.k[i] * float(c[i] * alpha[i]);
            r = int64_t(s + 0.45f);
            if (a != 0)
                r /= a;
        }
        const int64_t lo = std::min(std::min(c[0], c[1]), std::min(c[2], c[3]));
        const int64_t hi = std::max(std::max(c[0], c[1]), std::max(c[2], c[3]));
        out |= TPixel(std::clamp(r, lo, hi)) << shift;
    }
    return out;
}

}  // namespace

// The pieces join without a jump: both cubics give 0 at u = 1, and the outer one is 0 again at u =
// 2. Between 1 and 2 the kernel is negative, which is where the overshoot comes from.
float CubicKernel(float s)
{
    const float u = std::fabs(s);
    if (u <= 1.0f)
        return 1.25f * u * u * u - 2.25f * u * u + 1.0f;
    if (u <= 2.0f)
        return -0.75f * u * u * u + 3.75f * u * u - 6.0f * u + 3.0f;
    return 0.0f;
}

TCubicWeights CubicWeights(float t)
{
    // The arguments are the distances from the sample point to the four neighbours at -1, 0, 1 and
    // 2, for t in 0..1. At t = 0.5 the weights are -0.09375, 0.59375, 0.59375 and -0.09375, which
    // add up to 1.
    return TCubicWeights{{CubicKernel(t + 1.0f), CubicKernel(t), CubicKernel(1.0f - t), CubicKernel(2.0f - t)}};
}

uint8_t CubicMix(const uint8_t v[4], const TCubicWeights& w) { return CubicMixValue(v, w); }
uint16_t CubicMix(const uint16_t v[4], const TCubicWeights& w) { return CubicMixValue(v, w); }
uint32_t CubicMix(const uint32_t v[4], const TCubicWeights& w) { return CubicMixColour<uint32_t, 8>(v, w); }
uint64_t CubicMix(const uint64_t v[4], const TCubicWeights& w) { return CubicMixColour<uint64_t, 16>(v, w); }

uint8_t CubicInterpolate8(uint8_t a, uint8_t b, uint8_t c, uint8_t d, float t)
{
    const uint8_t v[4] = {a, b, c, d};
    return CubicMix(v, CubicWeights(t));
}

uint16_t CubicInterpolate16(uint16_t a, uint16_t b, uint16_t c, uint16_t d, float t)
{
    const uint16_t v[4] = {a, b, c, d};
    return CubicMix(v, CubicWeights(t));
}

uint32_t CubicInterpolate32(uint32_t a, uint32_t b, uint32_t c, uint32_t d, float t)
{
    const uint32_t v[4] = {a, b, c, d};
    return CubicMix(v, CubicWeights(t));
}

uint64_t CubicInterpolate64(uint64_t a, uint64_t b, uint64_t c, uint64_t d, float t)
{
    const uint64_t v[4] = {a, b, c, d};
    return CubicMix(v, CubicWeights(t));
}

}  // namespace koru
