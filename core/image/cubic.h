#pragma once
// Cubic convolution (a = -0.75) of four samples: the kernel, its four weights for a fraction t, and the
// interpolation of four values of each pixel format.
//
// The interpolated sample lies between the second and third value: t = 0 gives b, t = 1 gives c. Every
// result is clamped per channel to the range of the four inputs, so the kernel's overshoot never shows.

#include <cstdint>

namespace koru {

// With u = |s|: 1.25 u^3 - 2.25 u^2 + 1 for u <= 1, -0.75 u^3 + 3.75 u^2 - 6 u + 3 for 1 < u <= 2, else 0.
float CubicKernel(float s);

// k(t + 1), k(t), k(1 - t), k(2 - t): the weights of the four samples.
struct TCubicWeights {
    float k[4];
};
TCubicWeights CubicWeights(float t);

// The interpolations for ready weights (samplers compute them once per axis). Four equal values give that
// value; otherwise trunc(sum + 0.45) clamped to [min, max] of the four.
uint8_t CubicMix(const uint8_t v[4], const TCubicWeights& w);
uint16_t CubicMix(const uint16_t v[4], const TCubicWeights& w);
// Colour: four opaque pixels mix their channels directly with alpha full; otherwise the channels are
// weighted by alpha, A = trunc(sum k x alpha + 0.45) and each channel trunc(sum k x c x alpha + 0.45) / A
// (not divided when A is 0). Every channel, alpha included, is clamped to its range over the four.
uint32_t CubicMix(const uint32_t v[4], const TCubicWeights& w);
uint64_t CubicMix(const uint64_t v[4], const TCubicWeights& w);

uint8_t CubicInterpolate8(uint8_t a, uint8_t b, uint8_t c, uint8_t d, float t);
uint16_t CubicInterpolate16(uint16_t a, uint16_t b, uint16_t c, uint16_t d, float t);
// 0xAARRGGBB.
uint32_t CubicInterpolate32(uint32_t a, uint32_t b, uint32_t c, uint32_t d, float t);
// A << 48 | R << 32 | G << 16 | B.
uint64_t CubicInterpolate64(uint64_t a, uint64_t b, uint64_t c, uint64_t d, float t);

// The names the samplers' callers use.
inline float CubicWeight(float s) { return CubicKernel(s); }
inline uint8_t CubicInterpolate(uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3, float t)
{
    return CubicInterpolate8(p0, p1, p2, p3, t);
}
inline uint16_t CubicInterp16(uint16_t a, uint16_t b, uint16_t c, uint16_t d, float t)
{
    return CubicInterpolate16(a, b, c, d, t);
}
inline uint32_t CubicInterp32(uint32_t a, uint32_t b, uint32_t c, uint32_t d, float t)
{
    return CubicInterpolate32(a, b, c, d, t);
}
inline uint64_t CubicInterp64(uint64_t a, uint64_t b, uint64_t c, uint64_t d, float t)
{
    return CubicInterpolate64(a, b, c, d, t);
}

}  // namespace koru
