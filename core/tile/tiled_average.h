#pragma once
// The pixel of a tiled image at (x, y), or the average over the (2r+1)-pixel square around it. Samples
// outside the image count as 0 (transparent). 1 bit: set when at least half the samples are set; 8 and 16
// bits: the integer mean; 32 and 64 bits: the mean alpha, and the colour weighted by alpha so transparent
// samples lower the alpha without darkening the colour.

#include <cstdint>

#include "core/tile/tiled_image.h"

namespace koru {

namespace tiled_average_detail {

// Channel sums of one format: Add takes one sample, AddRun n copies of one value.
template <class Value, int kBits>
struct TSum {
    uint64_t sum = 0;
    void Add(Value v) { sum += v; }
    void AddRun(Value v, int n) { sum += uint64_t(v) * uint64_t(n); }
    Value Result(uint64_t samples) const
    {
        if constexpr (kBits == 1)
            return Value(2 * sum >= samples ? 1 : 0);
        else
            return Value(sum / samples);
    }
};

// 32 and 64 bits: four channels of kChannelBits each, blue lowest, alpha highest.
template <class Value, int kChannelBits>
struct TColourSum {
    static constexpr Value kMask = Value((uint64_t(1) << kChannelBits) - 1);
    uint64_t a = 0, r = 0, g = 0, b = 0;
    void AddRun(Value v, int n)
    {
        const uint64_t alpha = uint64_t(v >> (3 * kChannelBits)) & kMask;
        if (!alpha)
            return;
        const uint64_t na = alpha * uint64_t(n);
        a += na;
        r += (uint64_t(v >> (2 * kChannelBits)) & kMask) * na;
        g += (uint64_t(v >> kChannelBits) & kMask) * na;
        b += (uint64_t(v) & kMask) * na;
    }
    void Add(Value v) { AddRun(v, 1); }
    Value Result(uint64_t samples) const
    {
        if (!a)
            return 0;
        const uint64_t ma = a / samples;
        return Value((ma << (3 * kChannelBits)) | ((r / a) << (2 * kChannelBits)) | ((g / a) << kChannelBits) |
                     (b / a));
    }
};

template <class TImage>
struct TSumOf {
    using Value = typename TTileFormat<TImage>::Value;
    using Type = TSum<Value, TTileFormat<TImage>::kBits>;
};
template <>
struct TSumOf<CImage32> {
    using Type = TColourSum<uint32_t, 8>;
};
template <>
struct TSumOf<CImage64> {
    using Type = TColourSum<uint64_t, 16>;
};

}  // namespace tiled_average_detail

template <class TImage>
typename CImageTile<TImage>::Value GetTiledPixelAveraged(const CImageTile<TImage>& image, int x, int y, int r)
{
    using Tiled = CImageTile<TImage>;
    using Value = typename Tiled::Value;
    constexpr int kBits = TTileFormat<TImage>::kBits;
    if (r <= 0) {
        Value v = 0;
        image.GetPixel(&v, x, y);
        return v;
    }
    typename tiled_average_detail::TSumOf<TImage>::Type sum;
    const int64_t side = 2 * int64_t(r) + 1;
    const int64_t x0 = x - int64_t(r), y0 = y - int64_t(r);
    // Only the part of the square inside the image is read; the rest adds zeros.
    const int64_t ix0 = x0 < 0 ? 0 : x0, iy0 = y0 < 0 ? 0 : y0;
    const int64_t ix1 = x0 + side > image.Width() ? image.Width() : x0 + side;
    const int64_t iy1 = y0 + side > image.Height() ? image.Height() : y0 + side;
    for (int64_t j = iy0; j < iy1; ++j) {
        for (int64_t i = ix0; i < ix1;) {
            // One run within one tile column.
            const int64_t tileEnd = ((i >> Tiled::kShift) + 1) << Tiled::kShift;
            const int n = int((tileEnd < ix1 ? tileEnd : ix1) - i);
            Value uniform = 0;
            const Value* p = image.GetPixelRef(int(i), int(j), &uniform);
            if (!p) {
                sum.AddRun(TTileFormat<TImage>::Reads(uniform), n);
            } else if constexpr (kBits == 1) {
                for (int k = 0; k < n; ++k) {
                    Value v = 0;
                    image.GetPixel(&v, int(i) + k, int(j));
                    sum.Add(v);
                }
            } else {
                for (int k = 0; k < n; ++k)
                    sum.Add(p[k]);
            }
            i += n;
        }
    }
    return sum.Result(uint64_t(side) * uint64_t(side));
}

inline uint8_t GetTiledPixelAveraged1(const CImageTile1& image, int x, int y, int r)
{
    return GetTiledPixelAveraged(image, x, y, r);
}
inline uint8_t GetTiledPixelAveraged8(const CImageTile8& image, int x, int y, int r)
{
    return GetTiledPixelAveraged(image, x, y, r);
}
inline uint16_t GetTiledPixelAveraged16(const CImageTile16& image, int x, int y, int r)
{
    return GetTiledPixelAveraged(image, x, y, r);
}
inline uint32_t GetTiledPixelAveraged32(const CImageTile32& image, int x, int y, int r)
{
    return GetTiledPixelAveraged(image, x, y, r);
}
inline uint64_t GetTiledPixelAveraged64(const CImageTile64& image, int x, int y, int r)
{
    return GetTiledPixelAveraged(image, x, y, r);
}

}  // namespace koru
