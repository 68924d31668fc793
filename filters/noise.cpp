/*
 * Draws random offsets for the pixels of the clipped bounds and writes the shifted values row by
 * row. The 8-, 16- and 32-bit engines hand NoiseRows a lambda that turns one old value into a new
 * one, and NoiseRows does the reading, mask mixing, writing and progress; NoiseFrom1 has its own
 * loop because it sets single bits in packed tiles. Both paths begin with NoiseStart, which
 * restarts the random generator, so the order of draws decides the result. The in-place forms copy
 * the image and run the matching engine from the copy into the original.
 */
#include "filters/noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/blend/channel_math.h"
#include "core/util/progress.h"
#include "core/util/random.h"
#include "filters/base/channel_format.h"
#include "filters/base/tiled_rows.h"

using koru::CImageTile1;
using koru::CImageTile16;
using koru::CImageTile32;
using koru::CImageTile8;

namespace {

// Columns [x0, x1) and rows [y0, y1) of the bounds inside a w x h image.
struct TNoiseSpan {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

// Both ends are clamped separately, and the far end is summed in 64 bits so that x + w cannot
// overflow. Bounds of x = -10, w = 50 on a 100-pixel image give columns 0..40; bounds wholly
// outside give an empty span.
TNoiseSpan NoiseClip(const TRect& b, int w, int h)
{
    TNoiseSpan s;
    s.x0 = int(std::clamp<int64_t>(b.x, 0, std::max(w, 0)));
    s.x1 = int(std::clamp<int64_t>(int64_t(b.x) + b.w, 0, std::max(w, 0)));
    s.y0 = int(std::clamp<int64_t>(b.y, 0, std::max(h, 0)));
    s.y1 = int(std::clamp<int64_t>(int64_t(b.y) + b.h, 0, std::max(h, 0)));
    return s;
}

// The finite test comes first because clamp passes a NaN through, and converting that to int is
// undefined.
double NoiseAmount(double amount) { return std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 0.0; }

// trunc(amount x scale), at least 1.
int NoiseRange(double amount, double scale) { return std::max(1, int(NoiseAmount(amount) * scale)); }

// The percentage is measured over the unclipped bounds: with y = -50 and h = 100, image row 0
// already reports 50.
void NoiseProgress(const TFilterArea& area, int y)
{
    if (area.bounds.h > 0)
        ReportProgressPercent(area.callback, double(int64_t(y) - area.bounds.y) / double(area.bounds.h) * 100.0);
}

// Seeds the generator and clips the bounds to both images; false when no column is left.
template <class TTiled>
bool NoiseStart(const TFilterArea& area, const TTiled& source, const TTiled& destination, TNoiseSpan& s)
{
    SeedRandom(0);
    s = NoiseClip(area.bounds, std::min(source.Width(), destination.Width()),
                  std::min(source.Height(), destination.Height()));
    // Only the columns are tested, since they size the row buffers; an empty row span simply runs
    // no loop.
    return s.x0 < s.x1;
}

// The frame of the 8-, 16- and 32-bit engines: noisy(old) gives each pixel's new value, in row order.
template <class TFmt, class TNoisy>
bool NoiseRows(const TFilterArea& area, const typename TFmt::Tiled& source, typename TFmt::Tiled& destination,
               TNoisy noisy)
{
    using Value = typename TFmt::Value;
    TNoiseSpan s;
    if (!NoiseStart(area, source, destination, s))
        return true;
    const int n = s.x1 - s.x0;
    std::vector<Value> oldRow(static_cast<size_t>(n)), newRow(static_cast<size_t>(n));
    std::vector<uint8_t> cover(area.mask ? size_t(n) : 0);
    for (int y = s.y0; y < s.y1; ++y) {
        filters::ReadTiledRow(source, y, s.x0, s.x1 - 1, oldRow.data());
        // The noise is drawn before the mask is looked at, so a selection hides part of the
        // pattern but does not shift it.
        for (int i = 0; i < n; ++i)
            newRow[size_t(i)] = noisy(oldRow[size_t(i)]);
        if (area.mask) {
            // Mask coordinates are image coordinates plus the area's offset.
            filters::ReadMaskRow(area.mask, int64_t(y) + area.offsetY, int64_t(s.x0) + area.offsetX, n, cover.data());
            for (int i = 0; i < n; ++i)
                if (cover[size_t(i)] != 255)
                    newRow[size_t(i)] = TFmt::MixPixel(oldRow[size_t(i)], newRow[size_t(i)], cover[size_t(i)]);
        }
        filters::WriteTiledRow(destination, y, s.x0, s.x0, s.x1, newRow.data());
        NoiseProgress(area, y);
    }
    return true;
}

int NoiseClamp(int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; }

// Filters the image from a copy of it.
template <class TTiled, class TRun>
bool NoiseInPlace(TTiled& image, TRun run)
{
    // An empty image counts as done, so a copy of nothing cannot turn into a failure.
    if (image.Width() <= 0 || image.Height() <= 0)
        return true;
    TTiled copy;
    if (!copy.CopyFrom(image))
        return false;
    return run(static_cast<const TTiled&>(copy));
}

}  // namespace

bool NoiseFrom32(const TFilterArea& area, const CImageTile32& source, CImageTile32& destination, double amount,
                 int kind)
{
    if (kind != 0 && kind != 1)
        return true;
    // Amount 0.5 gives n = 127 and half = 63, so offsets run from -63 to 63. An even n reaches one
    // step further down than up: n = 2 gives -1 or 0.
    const int n = NoiseRange(amount, 255.0), half = n / 2;
    return NoiseRows<filters::TFormat32>(area, source, destination, [n, half, kind](uint32_t p) {
        if ((p >> 24) == 0)
            return p;
        int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        if (kind == 0) {
            // Separate statements fix the order of the three draws; joined in one expression,
            // their order would not be guaranteed.
            r += RandomInt() % n - half;
            g += RandomInt() % n - half;
            b += RandomInt() % n - half;
        } else {
            // One offset for all three channels keeps their differences, except where the clamp
            // cuts one off.
            const int o = RandomInt() % n - half;
            r += o, g += o, b += o;
        }
        return (p & 0xFF000000u) | uint32_t(NoiseClamp(r, 255)) << 16 | uint32_t(NoiseClamp(g, 255)) << 8 |
               uint32_t(NoiseClamp(b, 255));
    });
}

bool NoiseFrom8(const TFilterArea& area, const CImageTile8& source, CImageTile8& destination, double amount)
{
    const int n = NoiseRange(amount, 255.0), half = n / 2;
    return NoiseRows<filters::TFormat8>(area, source, destination, [n, half](uint8_t v) {
        // The sum is made in int and clamped before narrowing, so a bright pixel stops at 255
        // instead of wrapping to dark.
        return uint8_t(NoiseClamp(RandomInt() % n + int(v) - half, 255));
    });
}

bool NoiseFrom16(const TFilterArea& area, const CImageTile16& source, CImageTile16& destination, double amount)
{
    const int n = NoiseRange(amount, 65535.0), half = n / 2;
    return NoiseRows<filters::TFormat16>(area, source, destination, [n, half](uint16_t v) {
        // rand() stops at 32767: wider ranges scale one draw over 0 .. n - 1.
        const int r = RandomInt();
        // At amount 1, n = 65535 and half = 32767: a draw of 0 gives offset -32767 and a draw of
        // 32767 gives 65533 - 32767 = 32766. A plain remainder could not get past 32767 - 32767 =
        // 0.
        const int offset = n <= kRandomMax + 1 ? r % n : int((int64_t(r) * n) >> 15);
        return uint16_t(NoiseClamp(offset + int(v) - half, 65535));
    });
}

bool NoiseFrom1(const TFilterArea& area, const CImageTile1& source, CImageTile1& destination, double amount)
{
    // The cap of 128 out of 256 low bytes inverts about half the pixels; a higher share would
    // drift towards a plain negative. The floor of 1 means that even amount 0 inverts about one
    // pixel in 256.
    const int p = std::clamp(int(NoiseAmount(amount) * 255.0), 1, 128);
    TNoiseSpan s;
    if (!NoiseStart(area, source, destination, s))
        return true;
    const int n = s.x1 - s.x0;
    std::vector<uint8_t> sourceBits(size_t(source.TilesX()) * CImageTile1::kChunkBytes);
    // Without a mask the flags in written stay 1 for the whole run; with one they are recomputed
    // for each row.
    std::vector<uint8_t> bits(static_cast<size_t>(n)), written(size_t(n), 1), cover(area.mask ? size_t(n) : 0);
    for (int y = s.y0; y < s.y1; ++y) {
        source.GetRow(sourceBits.data(), s.x0, y, n);
        for (int i = 0; i < n; ++i) {
            const int x = s.x0 + i;
            // The row buffer is indexed by the absolute column, not from s.x0, which is why it is
            // sized for the full tile width. The lowest bit of a byte is its leftmost pixel.
            const uint8_t bit = (sourceBits[size_t(x >> 3)] >> (x & 7)) & 1;
            bits[size_t(i)] = uint8_t(bit ^ ((RandomInt() & 0xFF) < p ? 1 : 0));
        }
        if (area.mask) {
            filters::ReadMaskRow(area.mask, int64_t(y) + area.offsetY, int64_t(s.x0) + area.offsetX, n, cover.data());
            for (int i = 0; i < n; ++i)
                written[size_t(i)] = cover[size_t(i)] >= 128;
        }
        // Tile by tile: an unallocated tile is created only when a written bit differs from its value.
        const int row = y >> 7;
        for (int col = s.x0 >> 7; col <= (s.x1 - 1) >> 7; ++col) {
            // The part of the span inside this tile: columns 100..300 split into 100..128,
            // 128..256 and 256..300.
            const int a = std::max(s.x0, col << 7), b = std::min(s.x1, (col + 1) << 7);
            koru::CImage1* tile = destination.GetTile(col, row);
            if (!tile) {
                const uint8_t u = destination.UniformValue(col, row) & 1;
                bool differs = false;
                for (int x = a; x < b && !differs; ++x)
                    differs = written[size_t(x - s.x0)] && bits[size_t(x - s.x0)] != u;
                if (!differs || !(tile = destination.TileAllocChecked(col, row)))
                    continue;
            }
            uint8_t* line = tile->Pixels() + size_t(y & 127) * CImageTile1::kChunkBytes;
            for (int x = a; x < b; ++x) {
                if (!written[size_t(x - s.x0)])
                    continue;
                const int tx = x & 127;
                const uint8_t mask = uint8_t(1u << (tx & 7));
                // Only the pixel's own bit changes, so unselected neighbours in the same byte
                // survive. Column 130 is tx = 2, which is byte 0 with mask 4.
                line[tx >> 3] = bits[size_t(x - s.x0)] ? uint8_t(line[tx >> 3] | mask) : uint8_t(line[tx >> 3] & ~mask);
            }
        }
        NoiseProgress(area, y);
    }
    return true;
}

bool Noise32(const TFilterArea& area, CImageTile32& image, double amount, int kind)
{
    return NoiseInPlace(image, [&](const CImageTile32& copy) { return NoiseFrom32(area, copy, image, amount, kind); });
}

bool Noise8(const TFilterArea& area, CImageTile8& image, double amount)
{
    return NoiseInPlace(image, [&](const CImageTile8& copy) { return NoiseFrom8(area, copy, image, amount); });
}

bool Noise16(const TFilterArea& area, CImageTile16& image, double amount)
{
    return NoiseInPlace(image, [&](const CImageTile16& copy) { return NoiseFrom16(area, copy, image, amount); });
}

bool Noise1(const TFilterArea& area, CImageTile1& image, double amount)
{
    return NoiseInPlace(image, [&](const CImageTile1& copy) { return NoiseFrom1(area, copy, image, amount); });
}
