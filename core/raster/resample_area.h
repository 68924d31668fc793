#pragma once
// Area averaging: the box of one destination pixel over the source, the coverage weight of every source
// pixel it touches, and the sums of values, colours and bits over it. Written once over a pixel reader
// (plain_pixels.h, tiled_pixels.h) with Width(), Height() and At(x, y).
//
// The box of destination pixel (col, row) for 16.16 steps runs from (col x stepX, row x stepY) to
// ((col + 1) x stepX, (row + 1) x stepY), positions in 64 bits. It is cut at the right and bottom edge of
// the image, where the last pixel then counts as covered to its far edge. Weights are coverage in 1/255
// per axis; a pixel on the border of the box weighs the product of both, at least 255 (a touched pixel
// always counts a little), an inner pixel 65025.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace koru {

// One axis of a box: first and last source pixel and the coverage fractions of both ends.
struct TAreaSpan {
    int64_t first, last;
    uint32_t startFrac, endFrac;

    TAreaSpan(int64_t p0, int64_t step, int size)
    {
        const int64_t p1 = p0 + step;
        first = p0 >> 16;
        last = p1 >> 16;
        startFrac = uint32_t(p0 >> 8) & 255u;
        endFrac = uint32_t(p1 >> 8) & 255u;
        if (last >= size) {
            last = int64_t(size) - 1;
            endFrac = 255;
        }
    }
    bool IsBorder(int64_t p) const { return p == first || p == last; }
    // Coverage of pixel p in 1/255; never negative.
    uint32_t Weight(int64_t p) const
    {
        int32_t w = 255;
        if (p == first)
            w = 255 - int32_t(startFrac);
        if (p == last)
            w += int32_t(endFrac) - 255;
        return uint32_t(std::max(w, 0));
    }
};

namespace area_detail {

// R8 of a 64-bit product.
inline uint64_t R8Wide(uint64_t v)
{
    const uint64_t t = v + 1;
    return ((t >> 8) + t) >> 8;
}

// v x 255 / w, truncated, without forming v x 255. In doubles where that is exact: for v < 2^44 the product
// is exact, and for w < 2^36 the quotient (below 2^17 for every sum here) is rounded once by less than
// 2^-36, while one that is not whole lies at least 1 / w > 2^-36 below the next integer.
inline uint64_t Scale255(uint64_t v, uint64_t w)
{
    if (v < (uint64_t(1) << 44) && w < (uint64_t(1) << 36))
        return uint64_t(int64_t(double(int64_t(v * 255u)) / double(int64_t(w))));
    return v / w * 255u + v % w * 255u / w;
}

// c / a truncated for a quotient up to 65535; in doubles for a < 2^36 (then c < 2^52), exact as above.
template <class TWide>
inline uint64_t AreaQuotient(TWide c, uint64_t a)
{
    if (a < (uint64_t(1) << 36))
        return uint64_t(int64_t(double(int64_t(c)) / double(int64_t(a))));
    return uint64_t(c / a);
}

// First value and whether every later one equals it.
template <class T>
struct TUniformTest {
    T first = 0;
    bool any = false;
    bool uniform = true;

    void Note(T v)
    {
        if (!any) {
            first = v;
            any = true;
        } else if (v != first) {
            uniform = false;
        }
    }
};

// 8- and 16-bit values.
template <class T>
struct TValueSum {
    uint64_t v = 0, w = 0;
    TUniformTest<T> test;

    void Border(T value, uint32_t weight)
    {
        test.Note(value);
        v += R8Wide(uint64_t(value) * weight);
        w += weight;
    }
    void Inner(T value)
    {
        test.Note(value);
        v += uint64_t(value) * 255u;
        w += 65025u;
    }
    T Result() const
    {
        if (v == 0)
            return 0;
        return test.uniform ? test.first : T(Scale255(v, w));
    }
};

// Colours of three channels and alpha on top, kBits each, weighted by alpha. The channel sums of 16-bit
// colours outgrow 64 bits on boxes of some ten million pixels, so they are kept wider.
template <class TPixel, int kBits>
struct TColourSum {
#if defined(__SIZEOF_INT128__)
    using Wide = std::conditional_t<kBits == 16, unsigned __int128, uint64_t>;
#else
    using Wide = uint64_t;
#endif
    static constexpr int kAlphaShift = 3 * kBits;
    static constexpr uint64_t kMax = (uint64_t(1) << kBits) - 1u;

    uint64_t a = 0, w = 0;
    Wide c[3] = {0, 0, 0};
    TUniformTest<uint32_t> test;

    void Add(TPixel p, uint64_t aw)
    {
        a += aw;
        c[0] += Wide(p & kMax) * aw;
        c[1] += Wide((p >> kBits) & kMax) * aw;
        c[2] += Wide((p >> (2 * kBits)) & kMax) * aw;
    }
    void Border(TPixel p, uint32_t weight)
    {
        const uint32_t alpha = uint32_t(p >> kAlphaShift);
        test.Note(alpha);
        w += weight;
        Add(p, R8Wide(uint64_t(alpha) * weight));
    }
    void Inner(TPixel p)
    {
        const uint32_t alpha = uint32_t(p >> kAlphaShift);
        test.Note(alpha);
        w += 65025u;
        Add(p, uint64_t(alpha) * 255u);
    }
    TPixel Result() const
    {
        if (a == 0)
            return 0;
        const uint64_t alpha = test.uniform ? test.first : Scale255(a, w);
        if (a < (uint64_t(1) << 33)) {
            // c / a truncated from one reciprocal of a: product and bias land within 1.5 x 2^-36 of the
            // quotient (at most 65535; c < 2^49 is exact), the bias of 2^-34 lifts a whole quotient that
            // came out just below it, and one that is not whole lies at least 1 / a > 1.5 x 2^-36 + 2^-34
            // below the next integer.
            const double r = 1.0 / double(int64_t(a));
            const auto q = [r](Wide v) { return TPixel(int64_t(double(int64_t(v)) * r + 0x1p-34)); };
            return TPixel(alpha) << kAlphaShift | q(c[0]) | q(c[1]) << kBits | q(c[2]) << (2 * kBits);
        }
        return TPixel(alpha) << kAlphaShift | TPixel(AreaQuotient(c[0], a)) |
               TPixel(AreaQuotient(c[1], a)) << kBits | TPixel(AreaQuotient(c[2], a)) << (2 * kBits);
    }
};

// Bits: the covered fraction of set bits, 0..255.
struct TCoverageSum {
    uint64_t v = 0, w = 0;

    void Border(uint8_t bit, uint32_t weight)
    {
        w += weight;
        if (bit)
            v += weight;
    }
    void Inner(uint8_t bit)
    {
        w += 65025u;
        if (bit)
            v += 65025u;
    }
    uint8_t Result() const { return v == 0 ? 0 : uint8_t(Scale255(v, w)); }
};

template <class TValue>
struct TSumOf;
template <>
struct TSumOf<uint8_t> {
    using Type = TValueSum<uint8_t>;
};
template <>
struct TSumOf<uint16_t> {
    using Type = TValueSum<uint16_t>;
};
template <>
struct TSumOf<uint32_t> {
    using Type = TColourSum<uint32_t, 8>;
};
template <>
struct TSumOf<uint64_t> {
    using Type = TColourSum<uint64_t, 16>;
};

}  // namespace area_detail

// Feeds every pixel of the box of (col, row) to sum: Border(value, weight) or Inner(value). Pixels left
// of or above the image read 0.
template <class TReader, class TSum>
void WalkAreaBox(const TReader& r, int stepX, int stepY, int col, int row, TSum& sum)
{
    const TAreaSpan bx(int64_t(col) * stepX, stepX, r.Width());
    const TAreaSpan by(int64_t(row) * stepY, stepY, r.Height());
    if (by.first > by.last)
        return;
    using Value = typename TReader::Value;
    for (int64_t yy = by.first; yy <= by.last; ++yy) {
        const bool borderRow = by.IsBorder(yy);
        const uint32_t wy = by.Weight(yy);
        for (int64_t xx = bx.first; xx <= bx.last; ++xx) {
            const Value v = (xx < 0 || yy < 0) ? Value(0) : r.At(int(xx), int(yy));
            if (borderRow || bx.IsBorder(xx))
                sum.Border(v, std::max(bx.Weight(xx) * wy, 255u));
            else
                sum.Inner(v);
        }
    }
}

// The area average of the box: 0 when nothing in it has value (colours: alpha), the value of a box of
// one value (colours: the alpha of a box of one alpha) exactly, else the weighted mean, truncated.
// Colour channels are weighted by alpha, so transparent pixels add no colour.
template <class TReader>
typename TReader::Value SampleAreaWith(const TReader& r, int stepX, int stepY, int col, int row)
{
    typename area_detail::TSumOf<typename TReader::Value>::Type sum;
    WalkAreaBox(r, stepX, stepY, col, row, sum);
    return sum.Result();
}

namespace area_detail {

template <class TReader, class = void>
struct THasCopySpan : std::false_type {};
template <class TReader>
struct THasCopySpan<TReader, std::void_t<decltype(std::declval<const TReader&>().CopySpan(0, 0, 0, nullptr))>>
    : std::true_type {};

// Positions x .. x + count - 1 of row y, all inside the image.
template <class TReader>
void ReadAreaSpan(const TReader& r, int y, int x, int count, typename TReader::Value* out)
{
    if constexpr (THasCopySpan<TReader>::value) {
        r.CopySpan(y, x, count, out);
    } else {
        for (int i = 0; i < count; ++i)
            out[i] = r.At(x + i, y);
    }
}

// Most source values a row of boxes reads into its buffer; larger boxes go pixel by pixel.
constexpr int64_t kAreaSpanLimit = int64_t(1) << 22;

}  // namespace area_detail

// Destination pixels col .. col + n - 1 of destination row row into out, each what SampleAreaWith gives:
// the source rows under the boxes read once as spans, then every box summed from them.
template <class TReader>
void SampleAreaRowWith(const TReader& r, int stepX, int stepY, int row, int col, int n, typename TReader::Value* out)
{
    using Value = typename TReader::Value;
    using Sum = typename area_detail::TSumOf<Value>::Type;
    if (n <= 0)
        return;
    const TAreaSpan by(int64_t(row) * stepY, stepY, r.Height());
    const int64_t x0 = TAreaSpan(int64_t(col) * stepX, stepX, r.Width()).first;
    const int64_t x1 = TAreaSpan(int64_t(col + n - 1) * stepX, stepX, r.Width()).last;
    const int64_t rows = by.last - by.first + 1, span = x1 - x0 + 1;
    if (by.first < 0 || x0 < 0 || (rows > 0 && span > 0 && rows * span > area_detail::kAreaSpanLimit)) {
        for (int i = 0; i < n; ++i)
            out[i] = SampleAreaWith(r, stepX, stepY, col + i, row);
        return;
    }
    if (rows <= 0 || span <= 0) {
        std::fill_n(out, n, Sum().Result());
        return;
    }
    std::vector<Value> buffer(size_t(rows * span));
    for (int64_t k = 0; k < rows; ++k)
        area_detail::ReadAreaSpan(r, int(by.first + k), int(x0), int(span), buffer.data() + k * span);
    for (int i = 0; i < n; ++i) {
        const TAreaSpan bx(int64_t(col + i) * stepX, stepX, r.Width());
        Sum sum;
        if (bx.first <= bx.last) {
            const int64_t first = bx.first - x0, last = bx.last - x0;
            const uint32_t wFirst = bx.Weight(bx.first), wLast = bx.Weight(bx.last);
            for (int64_t k = 0; k < rows; ++k) {
                const Value* p = buffer.data() + k * span;
                const uint32_t wy = by.Weight(by.first + k);
                sum.Border(p[first], std::max(wFirst * wy, 255u));
                if (by.IsBorder(by.first + k)) {
                    for (int64_t xx = first + 1; xx < last; ++xx)
                        sum.Border(p[xx], std::max(255u * wy, 255u));
                } else {
                    for (int64_t xx = first + 1; xx < last; ++xx)
                        sum.Inner(p[xx]);
                }
                if (last > first)
                    sum.Border(p[last], std::max(wLast * wy, 255u));
            }
        }
        out[i] = sum.Result();
    }
}

// The covered fraction of set bits in the box as 0..255; 0 when no set bit is touched.
template <class TBitReader>
uint8_t SampleAreaCoverageWith(const TBitReader& r, int stepX, int stepY, int col, int row)
{
    area_detail::TCoverageSum sum;
    WalkAreaBox(r, stepX, stepY, col, row, sum);
    return sum.Result();
}

}  // namespace koru
