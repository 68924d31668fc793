#pragma once
// The colour tests of the floods and of the difference references: whether a pixel differs from a seed
// value under a tolerance. Every test calls identical values the same.

#include <cstdint>
#include <cstdlib>

namespace koru {
namespace colour_difference_detail {

// A straight-alpha colour over opaque white, channel by channel: ((m >> n) + m) >> n with
// m = full x (full - alpha) + c x alpha + 1. Zero and alpha-0 colours give white; opaque ones keep their
// channels.
template <class T, int kChannelBits>
inline T OverWhite(T c)
{
    constexpr T kFull = T((uint64_t(1) << kChannelBits) - 1);
    constexpr int kAlphaShift = 3 * kChannelBits;
    constexpr T kWhite = T(~T(0));
    if (c == 0)
        return kWhite;
    const uint64_t a = uint64_t(c >> kAlphaShift) & kFull;
    if (a == kFull)
        return c;
    T out = T(kFull) << kAlphaShift;
    for (int shift = 0; shift < kAlphaShift; shift += kChannelBits) {
        const uint64_t v = uint64_t(c >> shift) & kFull;
        const uint64_t m = uint64_t(kFull) * (kFull - a) + v * a + 1;
        out |= T(((m >> kChannelBits) + m) >> kChannelBits) << shift;
    }
    return out;
}

template <class T, int kChannelBits>
inline int64_t ChannelDistance(T a, T b, int shift)
{
    constexpr uint64_t kFull = (uint64_t(1) << kChannelBits) - 1;
    return std::llabs(int64_t((uint64_t(a) >> shift) & kFull) - int64_t((uint64_t(b) >> shift) & kFull));
}

// The steps after the identity and tolerance tests; limit is the tolerance in channel units.
template <class T, int kChannelBits>
inline bool ColourDiffers(T pixel, T seed, int64_t limit)
{
    constexpr int kAlphaShift = 3 * kChannelBits;
    if (ChannelDistance<T, kChannelBits>(pixel, seed, kAlphaShift) > limit)
        return true;
    const T p = OverWhite<T, kChannelBits>(pixel), s = OverWhite<T, kChannelBits>(seed);
    const int64_t d = ChannelDistance<T, kChannelBits>(p, s, 0) + ChannelDistance<T, kChannelBits>(p, s, kChannelBits) +
                      ChannelDistance<T, kChannelBits>(p, s, 2 * kChannelBits);
    return d > 3 * limit;
}

}  // namespace colour_difference_detail

// 0xAARRGGBB with straight alpha. Tolerance 0 and 1 ask for identical colours; otherwise an alpha distance
// above t, or a distance above 3 t summed over the three channels of both colours laid over white.
inline bool IsColorDifferent(uint32_t pixel, uint32_t seed, int tolerance)
{
    if (pixel == seed)
        return false;
    if (tolerance <= 1)
        return true;
    return colour_difference_detail::ColourDiffers<uint32_t, 8>(pixel, seed, tolerance);
}

// The same on 16-bit channels (alpha in the top 16 bits) with the tolerance scaled by 256.
inline bool IsColorDifferent64(uint64_t pixel, uint64_t seed, int tolerance)
{
    if (pixel == seed)
        return false;
    if (tolerance <= 1)
        return true;
    return colour_difference_detail::ColourDiffers<uint64_t, 16>(pixel, seed, int64_t(tolerance) * 256);
}

// 8-bit values: the same when equal, different when more than t apart.
inline bool IsValueDifferent8(uint8_t pixel, uint8_t seed, int tolerance)
{
    return pixel != seed && std::abs(int(pixel) - int(seed)) > tolerance;
}

// 16-bit values: different when more than t x 256 apart.
inline bool IsValueDifferent16(uint16_t pixel, uint16_t seed, int tolerance)
{
    return pixel != seed && int64_t(std::abs(int(pixel) - int(seed))) > int64_t(tolerance) * 256;
}

}  // namespace koru
