#include "filters/unsharp_mask.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include <emmintrin.h>

#include "core/util/parallel_for.h"
#include "filters/base/channel_format.h"
#include "filters/base/gaussian_blur.h"

using koru::CImageTile32;
using koru::CImageTile64;
using koru::CImageTile8;

namespace {

using TUnsharp32 = filters::TFormat32;
using TUnsharp64 = filters::TFormat64;
using TUnsharp8 = filters::TFormat8;

// amount x d / 100 truncated toward zero, for 8-bit channel differences d = -255 .. 255 looked up at
// d + 255 (16-bit channels divide).
struct TUnsharpAmount {
    int amount;
    int32_t delta[511];

    explicit TUnsharpAmount(int a) : amount(a)
    {
        for (int d = -255; d <= 255; ++d)
            delta[d + 255] = int32_t((int64_t(a) * d) / 100);
    }
};

// o pushed away from b by amount percent, truncated toward zero and clamped; alpha kept. A pixel equal to
// b stays as it is.
template <class TFmt>
typename TFmt::Value UnsharpApply(typename TFmt::Value o, typename TFmt::Value b, const TUnsharpAmount& a)
{
    if (o == b)
        return o;
    const auto sharpen = [&a](int64_t oc, int64_t bc) {
        const int64_t push = TFmt::kBits == 8 ? a.delta[oc - bc + 255] : (int64_t(a.amount) * (oc - bc)) / 100;
        return uint64_t(std::min<int64_t>(TFmt::kMax, std::max<int64_t>(0, oc + push)));
    };
    if constexpr (!TFmt::kColour)
        return typename TFmt::Value(sharpen(o, b));
    else
        return TFmt::Pack(sharpen(TFmt::Channel(o, 0), TFmt::Channel(b, 0)),
                          sharpen(TFmt::Channel(o, 1), TFmt::Channel(b, 1)),
                          sharpen(TFmt::Channel(o, 2), TFmt::Channel(b, 2)), TFmt::Channel(o, 3));
}

// One sharpening task: a tile of the layer image against the blurred copy.
template <class TFmt>
struct TUnsharpTileTask {
    typename TFmt::Tiled::Image* tile;
    const typename TFmt::Tiled* blurred;
    int originX;
    int originY;
    const TUnsharpAmount* amount;
};

// Rows outer, columns inner; a pixel equal to its blurred one comes out unchanged.
template <class TFmt>
void UnsharpTile(const TUnsharpTileTask<TFmt>& t)
{
    using Value = typename TFmt::Value;
    const auto& c = *t.blurred;
    const int cols = std::max(0, std::min(128, c.Width() - t.originX));
    Value* px = t.tile->Data();
    const int col = t.originX >> 7;
    for (int i = 0; i < 128; ++i) {
        const int y = t.originY + i;
        Value* o = px + size_t(i) * 128;
        const Value* b = nullptr;
        Value uniform = 0;
        if (y < c.Height()) {
            if (const auto* bt = c.GetTile(col, y >> 7))
                b = bt->Data() + size_t(y & 127) * 128;
            else
                uniform = c.UniformValue(col, y >> 7);
        }
        const int inside = y < c.Height() ? cols : 0;
        if (b) {
            for (int j = 0; j < inside; ++j)
                o[j] = UnsharpApply<TFmt>(o[j], b[j], *t.amount);
        } else {
            for (int j = 0; j < inside; ++j)
                o[j] = UnsharpApply<TFmt>(o[j], uniform, *t.amount);
        }
        for (int j = inside; j < 128; ++j)
            o[j] = UnsharpApply<TFmt>(o[j], Value(0), *t.amount);
    }
}

// A run of consecutive tile tasks: the runner's unit, so that a batch is worth its wait.
template <class TFmt>
struct TUnsharpRun {
    const TUnsharpTileTask<TFmt>* first;
    size_t count;
};

template <class TFmt>
void UnsharpRunOf(void* param)
{
    const auto& run = *static_cast<const TUnsharpRun<TFmt>*>(static_cast<koru::TParallelFuncParam*>(param)->task);
    for (size_t i = 0; i < run.count; ++i)
        UnsharpTile(run.first[i]);
}

// The copy of the image blurred on the area; false, and nothing to sharpen against, when it cannot be had.
template <class TTiled>
bool UnsharpBlurredCopy(const TFilterArea& area, const TTiled& image, TTiled& copy, double radius)
{
    if (!copy.CopyFrom(image))
        return false;
    if constexpr (std::is_same_v<TTiled, CImageTile32>)
        return GaussBlur32(area, copy, radius);
    else if constexpr (std::is_same_v<TTiled, CImageTile64>)
        return GaussBlur64(area, copy, radius);
    else
        return GaussBlur8(area, copy, radius);
}

// Tile (col, row) of the span, in order, for each one inside the grid.
template <class TTiled, class F>
void UnsharpForSpan(const TFilterArea& area, const TTiled& image, const F& f)
{
    int col0 = 0, row0 = 0, cols = 0, rows = 0;
    area.bounds.ToTileSpan(col0, row0, cols, rows);
    for (int row = std::max(0, row0); row < std::min(image.TilesY(), row0 + rows); ++row)
        for (int col = std::max(0, col0); col < std::min(image.TilesX(), col0 + cols); ++col)
            f(col, row);
}

template <class TFmt>
void UnsharpCombineLine(const void* context, typename TFmt::Value* o, const typename TFmt::Value* b, int n)
{
    const auto& amount = *static_cast<const TUnsharpAmount*>(context);
    for (int i = 0; i < n; ++i)
        o[i] = UnsharpApply<TFmt>(o[i], b[i], amount);
}

// One colour channel of four 32-bit pixels, at kShift.
template <int kShift>
inline __m128i UnsharpChannel4(__m128i o, __m128i b, __m128 amount)
{
    const __m128i byte = _mm_set1_epi32(255);
    const __m128 oc = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(o, kShift), byte));
    const __m128 bc = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(b, kShift), byte));
    const __m128 push =
        _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_div_ps(_mm_mul_ps(_mm_sub_ps(oc, bc), amount), _mm_set1_ps(100.0f))));
    const __m128 r = _mm_min_ps(_mm_max_ps(_mm_add_ps(oc, push), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    return _mm_slli_epi32(_mm_cvttps_epi32(r), kShift);
}

// The 32-bit line four pixels at a time in floats: for amounts up to 32,767 every product amount x d
// (|d| <= 255) lies below 2^24, so the products, the quotient by 100 truncated and the clamp are exact,
// and a pixel equal to its blurred one comes out as it was. The scalar form for the rest.
void UnsharpCombineLine32(const void* context, uint32_t* o, const uint32_t* b, int n)
{
    const auto& sharpening = *static_cast<const TUnsharpAmount*>(context);
    int i = 0;
    if (sharpening.amount >= -32767 && sharpening.amount <= 32767) {
        const __m128 amount = _mm_set1_ps(float(sharpening.amount));
        const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
        for (; i + 4 <= n; i += 4) {
            const __m128i po = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + i));
            const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            __m128i out = _mm_and_si128(po, alpha);
            out = _mm_or_si128(out, UnsharpChannel4<0>(po, pb, amount));
            out = _mm_or_si128(out, UnsharpChannel4<8>(po, pb, amount));
            out = _mm_or_si128(out, UnsharpChannel4<16>(po, pb, amount));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), out);
        }
    }
    for (; i < n; ++i)
        o[i] = UnsharpApply<TUnsharp32>(o[i], b[i], sharpening);
}

template <class TFmt>
bool UnsharpBlurCombine(const TFilterArea& area, typename TFmt::Tiled& image, double radius,
                        const TUnsharpAmount& amount)
{
    if constexpr (std::is_same_v<TFmt, TUnsharp32>) {
        const TBlurCombine<uint32_t> combine{&UnsharpCombineLine32, &amount};
        return GaussBlurCombine32(area, image, radius, combine);
    } else {
        const TBlurCombine<uint64_t> combine{&UnsharpCombineLine<TFmt>, &amount};
        return GaussBlurCombine64(area, image, radius, combine);
    }
}

// Without a mask the sharpening runs in the blur's last pass, against the blurred lines as they come: the
// same pixels as against a blurred copy, which is then not needed. The tiles of the span that hold content
// are created first, as the tile tasks create them; their pixels past the image's edge are sharpened
// against 0 afterwards.
template <class TFmt>
void UnsharpInBlur(const TFilterArea& area, typename TFmt::Tiled& image, double radius, int amount)
{
    using Value = typename TFmt::Value;
    const TUnsharpAmount sharpening(amount);
    std::vector<TUnsharpTileTask<TFmt>> edges;
    UnsharpForSpan(area, image, [&](int col, int row) {
        if (!image.GetTile(col, row) && image.UniformValue(col, row) == 0)
            return;
        auto* tile = image.TileAllocChecked(col, row);
        if (tile && ((col + 1) * 128 > image.Width() || (row + 1) * 128 > image.Height()))
            edges.push_back({tile, nullptr, col * 128, row * 128, &sharpening});
    });
    if (!UnsharpBlurCombine<TFmt>(area, image, radius, sharpening))
        return;
    for (const auto& t : edges) {
        const int cols = std::min(128, image.Width() - t.originX);
        const int rows = std::min(128, image.Height() - t.originY);
        for (int i = 0; i < 128; ++i) {
            Value* o = t.tile->Data() + size_t(i) * 128;
            for (int j = i < rows ? cols : 0; j < 128; ++j)
                o[j] = UnsharpApply<TFmt>(o[j], Value(0), sharpening);
        }
    }
}

template <class TFmt>
void UnsharpColour(const TFilterArea& area, typename TFmt::Tiled& image, double radius, int amount)
{
    if (!area.mask) {
        UnsharpInBlur<TFmt>(area, image, radius, amount);
        return;
    }
    typename TFmt::Tiled blurred;
    if (!UnsharpBlurredCopy(area, image, blurred, radius))
        return;
    const TUnsharpAmount sharpening(amount);
    std::vector<TUnsharpTileTask<TFmt>> tasks;
    UnsharpForSpan(area, image, [&](int col, int row) {
        if (!image.GetTile(col, row) && image.UniformValue(col, row) == 0)
            return;
        if (auto* tile = image.TileAllocChecked(col, row))
            tasks.push_back({tile, &blurred, col * 128, row * 128, &sharpening});
    });
    // About four runs per thread; the callback is asked between batches of runs.
    const size_t perRun = std::max<size_t>(1, tasks.size() / (size_t(GetMaxThreadCount()) * 4));
    std::vector<TUnsharpRun<TFmt>> runs;
    for (size_t i = 0; i < tasks.size(); i += perRun)
        runs.push_back({tasks.data() + i, std::min(perRun, tasks.size() - i)});
    std::vector<void*> list;
    list.reserve(runs.size());
    for (auto& r : runs)
        list.push_back(&r);
    CParallelRunner runner(&UnsharpRunOf<TFmt>, area.callback);
    runner.Run(list);
}

}  // namespace

void UnsharpMask32(const TFilterArea& area, CImageTile32& image, double radius, int amount)
{
    UnsharpColour<TUnsharp32>(area, image, radius, amount);
}

void UnsharpMask64(const TFilterArea& area, CImageTile64& image, double radius, int amount)
{
    UnsharpColour<TUnsharp64>(area, image, radius, amount);
}

void UnsharpMask8(const TFilterArea& area, CImageTile8& image, double radius, int amount)
{
    CImageTile8 blurred;
    if (!UnsharpBlurredCopy(area, image, blurred, radius))
        return;
    const TUnsharpAmount sharpening(amount);
    UnsharpForSpan(area, image, [&](int col, int row) {
        const bool uniform = !image.GetTile(col, row);
        if (uniform && image.UniformValue(col, row) == 0)
            return;
        koru::CImage8* tile = image.TileAllocChecked(col, row);
        if (!tile)
            return;
        UnsharpTile(TUnsharpTileTask<TUnsharp8>{tile, &blurred, col * 128, row * 128, &sharpening});
        if (uniform)
            image.CompactTile(col, row);
    });
}
