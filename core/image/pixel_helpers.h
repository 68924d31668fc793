#pragma once
// Single-pixel measures and conversions, opaque defaults, area-average accumulators and a few constants.
//
// 32-bit pixels are 0xAARRGGBB, 64-bit pixels A << 48 | R << 32 | G << 16 | B, both straight alpha.
// Pixels are passed by address.

#include <cstdint>

namespace koru {

// Interface accent colours (0xAARRGGBB): active marks, their lighter variant, highlighted backgrounds.
constexpr uint32_t GetAccentColor() { return 0xff3399ffu; }
constexpr uint32_t GetAccentColorLight() { return 0xff80c4f7u; }
constexpr uint32_t GetAccentColorPale() { return 0xffc8e3f3u; }

inline void NoOp() {}

constexpr bool ToBool(uint8_t b) { return b != 0; }

// Weighted luma 7471 B + 38469 G + 19595 R over 65535; the weights sum to 65535.
inline uint32_t GetLuma32(const uint32_t* p)
{
    const uint32_t c = *p;
    const uint32_t t = 7471u * (c & 0xFF) + 38469u * ((c >> 8) & 0xFF) + 19595u * ((c >> 16) & 0xFF) + 1u;
    const uint32_t luma = ((t >> 16) + t) >> 16;
    return luma > 255u ? 255u : luma;
}

inline uint32_t GetLuma64(const uint64_t* p)
{
    const uint64_t c = *p;
    const uint64_t t =
        7471u * (c & 0xFFFF) + 38469u * ((c >> 16) & 0xFFFF) + 19595u * ((c >> 32) & 0xFFFF) + 1u;
    const uint64_t luma = ((t >> 16) + t) >> 16;
    return luma > 0xFFFFu ? 0xFFFFu : uint32_t(luma);
}

inline uint32_t GetGrayAverage32(const uint32_t* p)
{
    const uint32_t c = *p;
    return ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3u;
}

// Black-on-white drawing turned into ink: the low 24 bits of rgb with alpha 255 minus the mean of p's R, G
// and B.
inline uint32_t InkFromDarkness32(uint32_t p, uint32_t rgb)
{
    return (rgb & 0x00FFFFFFu) | ((255u - GetGrayAverage32(&p)) << 24);
}

inline uint32_t GetLightness32(const uint32_t* p)
{
    const uint32_t c = *p;
    const uint32_t b = c & 0xFF, g = (c >> 8) & 0xFF, r = (c >> 16) & 0xFF;
    uint32_t hi = r > g ? r : g, lo = r < g ? r : g;
    hi = b > hi ? b : hi;
    lo = b < lo ? b : lo;
    return (hi + lo) >> 1;
}

constexpr uint16_t Expand8To16(uint8_t v) { return uint16_t(v * 257u); }

// Each 8-bit channel times 257, in the same position of a 16:16:16:16 value.
inline uint64_t Pixel32To64(const uint32_t* p)
{
    uint64_t x = *p;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    return x | (x << 8);
}

// The high byte of each 16-bit channel, packed as 0xAARRGGBB.
inline uint32_t Pixel64To32(const uint64_t* p)
{
    uint64_t x = (*p >> 8) & 0x00FF00FF00FF00FFull;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFull;
    return uint32_t(x | (x >> 16));
}

// Exchanges bytes 0 and 2 (blue and red) in place.
inline void SwapRedBlue32(uint32_t* p)
{
    const uint32_t c = *p;
    *p = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}

// Squared RGB distance; alpha is ignored.
inline int ColorDistanceSq32(const uint32_t* a, const uint32_t* b)
{
    const int db = int(*a & 0xFF) - int(*b & 0xFF);
    const int dg = int((*a >> 8) & 0xFF) - int((*b >> 8) & 0xFF);
    const int dr = int((*a >> 16) & 0xFF) - int((*b >> 16) & 0xFF);
    return db * db + dg * dg + dr * dr;
}

// Alpha 255 with R, G and B from the low bytes of three successive values of the thread's random sequence.
uint32_t RandomOpaqueColor();

inline void ClearIfTransparent32(uint32_t* p)
{
    if ((*p >> 24) == 0)
        *p = 0;
}

inline void ClearIfTransparent64(uint64_t* p)
{
    if ((*p >> 48) == 0)
        *p = 0;
}

// Opaque defaults of the five formats (opaque black for colour).
inline void SetOpaque1(uint8_t* p) { *p = 1; }
inline void SetOpaque8(uint8_t* p) { *p = 255; }
inline void SetOpaque16(uint16_t* p) { *p = 0xFFFF; }
inline void SetOpaque32(uint32_t* p) { *p = 0xFF000000u; }
inline void SetOpaque64(uint64_t* p) { *p = 0xFFFF000000000000ull; }

// Area average of colours: the alpha-weighted mean colour with the plain mean alpha over all samples
// (transparent samples count towards the mean alpha only). The sums are 64-bit, so they do not wrap.
struct TColorSum {
    uint64_t sumB = 0;
    uint64_t sumG = 0;
    uint64_t sumR = 0;
    uint64_t sumA = 0;
    uint32_t count = 0;

    void Reset() { sumB = sumG = sumR = sumA = 0; count = 0; }

    void Add32(const uint32_t* p)
    {
        ++count;
        const uint32_t c = *p;
        const uint32_t a = c >> 24;
        if (a) {
            sumA += a;
            sumR += ((c >> 16) & 0xFF) * a;
            sumG += ((c >> 8) & 0xFF) * a;
            sumB += (c & 0xFF) * a;
        }
    }

    void Add64(const uint64_t* p)
    {
        ++count;
        const uint64_t c = *p;
        const uint64_t a = c >> 48;
        if (a) {
            sumA += a;
            sumR += ((c >> 32) & 0xFFFF) * a;
            sumG += ((c >> 16) & 0xFFFF) * a;
            sumB += (c & 0xFFFF) * a;
        }
    }

    // 0 when there is no sample or every sample was transparent.
    void Average32(uint32_t* out) const
    {
        if (!sumA || !count) {
            *out = 0;
            return;
        }
        *out = uint32_t(sumA / count) << 24 | uint32_t(sumR / sumA) << 16 | uint32_t(sumG / sumA) << 8 |
               uint32_t(sumB / sumA);
    }

    void Average64(uint64_t* out) const
    {
        if (!sumA || !count) {
            *out = 0;
            return;
        }
        *out = (sumA / count) << 48 | (sumR / sumA) << 32 | (sumG / sumA) << 16 | (sumB / sumA);
    }
};

// Area average of one channel; the sum is 64-bit, so it does not wrap.
struct TValueSum {
    uint64_t sum = 0;
    uint32_t count = 0;

    void Reset() { sum = 0; count = 0; }
    void Add8(uint8_t v) { ++count; sum += v; }
    void Add16(uint16_t v) { ++count; sum += v; }
    void AddBit(uint8_t b) { ++count; sum += b != 0; }

    void Average8(uint8_t* out) const { *out = (sum && count) ? uint8_t(sum / count) : uint8_t(0); }
    void Average16(uint16_t* out) const { *out = (sum && count) ? uint16_t(sum / count) : uint16_t(0); }
    // 1 when at least half of the samples were set.
    void MajorityBit(uint8_t* out) const { *out = (sum && count && 2 * sum >= count) ? 1 : 0; }
};

}  // namespace koru
