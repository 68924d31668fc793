#pragma once
// The pixel formats of the filter engines as one template: colour formats hold B, G, R and alpha of kBits
// each (alpha in the top bits), plain formats one value. Mix is the mix of one value under an 8-bit
// coverage: R8(old (255 - m) + new m) for 8 bits, MixCoverage16 for 16.

#include <cstdint>
#include <type_traits>

#include "core/blend/channel_math.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_image.h"

namespace filters {

template <class TTiled, int kChannelBits, bool kIsColour>
struct TChannelFormat {
    using Tiled = TTiled;
    using Image = typename TTiled::Image;
    using Value = typename TTiled::Value;
    // One channel's value (the element of a channel lookup table).
    using Table = std::conditional_t<kChannelBits == 8, uint8_t, uint16_t>;
    static constexpr bool kColour = kIsColour;
    static constexpr int kBits = kChannelBits;
    static constexpr int kChannels = kIsColour ? 4 : 1;
    static constexpr uint64_t kMax = (uint64_t(1) << kChannelBits) - 1;

    // Channel c (0 B, 1 G, 2 R, 3 alpha) of a colour pixel, or the value of a plain one (c = 0).
    static uint32_t Channel(Value p, int c) { return uint32_t((uint64_t(p) >> (kChannelBits * c)) & kMax); }
    static Value Pack(uint64_t b, uint64_t g, uint64_t r, uint64_t a)
    {
        return Value(b | g << kChannelBits | r << (2 * kChannelBits) | a << (3 * kChannelBits));
    }
    static uint32_t Get(Value p, int c) { return Channel(p, c); }
    static Value Join(uint64_t b, uint64_t g, uint64_t r, uint64_t a) { return Pack(b, g, r, a); }
    // The luma of a colour pixel (GetLuma32, GetLuma64).
    static uint32_t Luma(Value p)
    {
        static_assert(kIsColour, "luma of a colour format");
        if constexpr (kChannelBits == 8)
            return koru::GetLuma32(&p);
        else
            return koru::GetLuma64(&p);
    }
    static uint32_t Mix(uint32_t oldValue, uint32_t newValue, uint32_t m)
    {
        if constexpr (kChannelBits == 8)
            return R8(oldValue * (255 - m) + newValue * m);
        else
            return MixCoverage16(oldValue, newValue, m);
    }
    // Every channel of a pixel, alpha included, mixed so.
    static Value MixPixel(Value oldValue, Value newValue, uint32_t m)
    {
        uint64_t out = 0;
        for (int c = 0; c < kChannels; ++c)
            out |= uint64_t(Mix(Channel(oldValue, c), Channel(newValue, c), m)) << (kChannelBits * c);
        return Value(out);
    }
};

using TFormat8 = TChannelFormat<koru::CImageTile8, 8, false>;
using TFormat16 = TChannelFormat<koru::CImageTile16, 16, false>;
using TFormat32 = TChannelFormat<koru::CImageTile32, 8, true>;
using TFormat64 = TChannelFormat<koru::CImageTile64, 16, true>;

// The colour format of a pixel type (uint32_t or uint64_t).
template <class TPixel>
using TColourFormat = std::conditional_t<sizeof(TPixel) == 4, TFormat32, TFormat64>;

}  // namespace filters
