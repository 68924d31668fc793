/*
 * Reads averages and non-zero tests from a tiled image, over a filled disc or at a list of points.
 * The disc functions share one walk, ForEachDiscRun, which clips the disc to the image, cuts it
 * into runs that each lie in one tile, and hands every run to a lambda that sums or tests it.
 * Formats with alpha gather their sums in TWeightedSum and divide only in Result. Disc pixels
 * outside the image are left out of the count, while listed points outside it still count, as zero
 * samples.
 */
#include "brush/disc_pickup.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

using namespace koru;

namespace {

template <class TImage>
using TDiscPickupTiled = CImageTile<TImage, 128>;

// Calls fn (values, count) for every run of the disc's pixels that lie in one tile, or fn (&uniform, count,
// true) for a run over an unallocated tile; stops when fn returns false. Returns the pixels visited.
template <class TImage, class TFn>
int64_t ForEachDiscRun(const TDiscPickupTiled<TImage>& image, int cx, int cy, int r, TFn fn)
{
    using Value = typename TDiscPickupTiled<TImage>::Value;
    if (r <= 0 || image.TileCount() == 0)
        return 0;
    const int64_t w = image.Width(), h = image.Height();
    int64_t count = 0;
    for (int64_t dy = -r; dy <= r; ++dy) {
        const int64_t y = int64_t(cy) + dy;
        if (y < 0 || y >= h)
            continue;
        // Truncated half-width of the row: r = 2 gives rows of 1, 3, 5, 3 and 1 pixels, 13 in all.
        // The square is taken in 64 bits because r * r can pass an int.
        const int64_t a = int64_t(std::sqrt(double(int64_t(r) * r - dy * dy)));
        const int64_t x0 = std::max<int64_t>(int64_t(cx) - a, 0), x1 = std::min<int64_t>(int64_t(cx) + a + 1, w);
        for (int64_t x = x0; x < x1;) {
            const int col = int(x >> 7), row = int(y >> 7);
            // The run ends at the tile's edge, as the values are contiguous only within one tile
            // row. Columns 120 to 259 become runs of 8, 128 and 4.
            const int64_t end = std::min<int64_t>(x1, (int64_t(col) + 1) << 7);
            const int n = int(end - x);
            // Counted before fn is called, so the run on which fn stops is included.
            count += n;
            bool more;
            if (const TImage* tile = image.GetTile(col, row)) {
                more = fn(tile->Data() + (y & 127) * 128 + (x & 127), n, false);
            } else {
                // The pointer given to fn is to this one local value, so fn may read only v[0] and
                // must not keep it.
                const Value u = image.UniformValue(col, row);
                more = fn(&u, n, true);
            }
            if (!more)
                return count;
            x = end;
        }
    }
    return count;
}

template <class TImage>
uint64_t PlainMean(const TDiscPickupTiled<TImage>& image, int x, int y, int r)
{
    uint64_t sum = 0;
    const int64_t count = ForEachDiscRun<TImage>(image, x, y, r, [&](const auto* v, int n, bool uniform) {
        if (uniform) {
            sum += uint64_t(*v) * uint64_t(n);
        } else {
            for (int i = 0; i < n; ++i)
                sum += v[i];
        }
        return true;
    });
    // A disc wholly outside the image gives a count of 0, which must not reach the division.
    return count ? sum / uint64_t(count) : 0;
}

// Alpha-weighted sums of 4 channels of kBits bits each, alpha on top (128-bit sums for 16-bit channels,
// which could pass 64 bits over a very large disc).
template <int kBits>
struct TWeightedSum {
    using Sum = std::conditional_t<(kBits > 8), unsigned __int128, uint64_t>;
    static constexpr uint64_t kMask = (uint64_t(1) << kBits) - 1;
    Sum a = 0, c[3] = {0, 0, 0};
    int64_t count = 0;

    // Adds one pixel value `times` times over. The count is not touched here; the caller sets it.
    void Add(uint64_t p, uint64_t times)
    {
        const uint64_t al = (p >> (3 * kBits)) & kMask;
        a += Sum(al) * times;
        if (al)
            for (int k = 0; k < 3; ++k)
                c[k] += Sum(((p >> (k * kBits)) & kMask) * al) * times;
    }
    uint64_t Result() const
    {
        if (count == 0 || a == 0)
            return 0;
        // Alpha is divided by the pixel count, colour by the alpha sum. One opaque pixel with
        // channel 200 and one clear pixel give alpha 255 / 2 = 127 and colour 51000 / 255 = 200,
        // so clear pixels thin the result without darkening it.
        uint64_t out = uint64_t(a / Sum(count)) << (3 * kBits);
        for (int k = 0; k < 3; ++k)
            out |= uint64_t(c[k] / a) << (k * kBits);
        return out;
    }
};

template <class TImage, int kBits>
uint64_t WeightedMean(const TDiscPickupTiled<TImage>& image, int x, int y, int r)
{
    TWeightedSum<kBits> s;
    // The count comes from the walk, so it must be stored before Result is called.
    s.count = ForEachDiscRun<TImage>(image, x, y, r, [&](const auto* v, int n, bool uniform) {
        if (uniform) {
            s.Add(*v, uint64_t(n));
        } else {
            for (int i = 0; i < n; ++i)
                s.Add(v[i], 1);
        }
        return true;
    });
    return s.Result();
}

template <class TImage>
bool AnyNonZero(const TDiscPickupTiled<TImage>& image, int x, int y, int r)
{
    bool found = false;
    ForEachDiscRun<TImage>(image, x, y, r, [&](const auto* v, int n, bool uniform) {
        if (uniform) {
            found = *v != 0;
        } else {
            for (int i = 0; i < n && !found; ++i)
                found = v[i] != 0;
        }
        // Returning false ends the whole walk at the first run that holds a non-zero pixel.
        return !found;
    });
    return found;
}

// The pixel under a point, 0 outside the image.
template <class TImage>
typename TDiscPickupTiled<TImage>::Value PointPixel(const TDiscPickupTiled<TImage>& image, const TPointD& p)
{
    typename TDiscPickupTiled<TImage>::Value v = 0;
    // The test is made on the doubles because int(-0.5) is 0 and would read column 0.
    if (p.x >= 0.0 && p.y >= 0.0 && p.x < double(image.Width()) && p.y < double(image.Height()))
        image.GetPixel(&v, int(p.x), int(p.y));
    return v;
}

template <class TImage, int kBits>
uint64_t WeightedMeanAt(const TDiscPickupTiled<TImage>& image, const std::vector<TPointD>& points)
{
    TWeightedSum<kBits> s;
    // Points outside the image are counted too: they add no alpha and so lower the mean.
    s.count = int64_t(points.size());
    for (const TPointD& p : points)
        s.Add(PointPixel<TImage>(image, p), 1);
    return s.Result();
}

}  // namespace

std::vector<TDiscSpanPoint> MakeDiscSpanList(int r)
{
    std::vector<TDiscSpanPoint> spans;
    if (r < 0)
        return spans;
    // Two ends for each of the 2r + 1 rows; at dy = -r and dy = r both ends are the same point.
    spans.reserve(size_t(2) * (2 * size_t(r) + 1));
    for (int64_t dy = -r; dy <= r; ++dy) {
        const int a = int(std::sqrt(double(int64_t(r) * r - dy * dy)));
        spans.push_back({-a, int32_t(dy)});
        spans.push_back({a, int32_t(dy)});
    }
    return spans;
}

uint8_t AverageInDisc8(const CImageTile<CImage8, 128>& image, int x, int y, int r)
{
    return uint8_t(PlainMean<CImage8>(image, x, y, r));
}

uint16_t AverageInDisc16(const CImageTile<CImage16, 128>& image, int x, int y, int r)
{
    return uint16_t(PlainMean<CImage16>(image, x, y, r));
}

uint32_t AverageInDisc32(const CImageTile<CImage32, 128>& image, int x, int y, int r)
{
    return uint32_t(WeightedMean<CImage32, 8>(image, x, y, r));
}

uint64_t AverageInDisc64(const CImageTile<CImage64, 128>& image, int x, int y, int r)
{
    return WeightedMean<CImage64, 16>(image, x, y, r);
}

bool AnyInDisc16(const CImageTile<CImage16, 128>& image, int x, int y, int r)
{
    return AnyNonZero<CImage16>(image, x, y, r);
}

// The whole pixel value is tested, so colour bits under a zero alpha also count as non-zero.
bool AnyInDisc64(const CImageTile<CImage64, 128>& image, int x, int y, int r)
{
    return AnyNonZero<CImage64>(image, x, y, r);
}

uint32_t AverageAtPoints32(const CImageTile<CImage32, 128>& image, const std::vector<TPointD>& points)
{
    return uint32_t(WeightedMeanAt<CImage32, 8>(image, points));
}

uint64_t AverageAtPoints64(const CImageTile<CImage64, 128>& image, const std::vector<TPointD>& points)
{
    return WeightedMeanAt<CImage64, 16>(image, points);
}

uint8_t AverageAtPoints8(const CImageTile<CImage8, 128>& image, const std::vector<TPointD>& points)
{
    if (points.empty())
        return 0;
    uint64_t sum = 0;
    for (const TPointD& p : points)
        sum += PointPixel<CImage8>(image, p);
    return uint8_t(sum / points.size());
}

// Both edges of the square are included: c.x = 100 and side = 32 give x = 84, 86, ... 116.
std::vector<TPointD> MakePickupGrid(const TPointD& c, double side)
{
    std::vector<TPointD> grid;
    grid.reserve(17 * 17);
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j)
            grid.emplace_back(c.x - side / 2 + j * side / 16, c.y - side / 2 + i * side / 16);
    return grid;
}
