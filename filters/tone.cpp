// Tone adjustments through lookup tables, and the 1-bit negative.

#include "filters/tone.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "filters/colour_filter.h"
#include "filters/colour_filter_tiles.h"

namespace {

// One entry for each 16-bit value, 128 KB in all, so these tables come from the heap while the
// 256-byte ones sit on the stack.
constexpr int kToneWide = 65536;

// v truncated toward zero into 0..max; not a number gives 0.
template <class T, int kMax>
T ToneEntry(double v)
{
    // The negated test catches NaN as well as zero and negatives. Both limits are settled before
    // the cast, because converting an out-of-range double to an integer is undefined.
    if (!(v > 0.0))
        return T(0);
    return v >= double(kMax) ? T(kMax) : T(v);
}

// Fills all kMax + 1 entries: the index is scaled to 0..1, stretched from the input range, bent by
// the gamma and mapped to the output range. With full ranges and gamma 2, 8-bit entry 64 is
// sqrt(0.25098) x 255 = 127.75, stored as 127, so a gamma above 1 brightens.
template <class T, int kMax>
void ToneLevels(T* table, const TLevelParams& p)
{
    const double lo = p.inputLow, hi = p.inputHigh, outLo = p.outputLow, outHi = p.outputHigh;
    // A gamma that is zero, negative or not finite becomes 0.001. The exponent is then about 1000,
    // which pushes nearly everything below the input high down to the output low.
    const double gamma = (p.gamma > 0.0 && std::isfinite(p.gamma)) ? p.gamma : 1e-3;
    const double exponent = 1.0 / gamma;
    // An empty or reversed input range, or one holding NaN, becomes a threshold at lo, which
    // avoids dividing by hi - lo = 0. With both at 0.5, 8-bit entries 0..127 get the output low
    // and 128..255 the output high.
    const bool step = !(hi > lo);
    for (int i = 0; i <= kMax; ++i) {
        double t = double(i) / kMax;
        double v;
        if (step) {
            v = (t < lo ? outLo : outHi) * kMax;
        } else {
            // Clamping first keeps the base of pow within 0..1; a negative base with a fractional
            // exponent would give NaN.
            if (t < lo)
                t = lo;
            if (t > hi)
                t = hi;
            const double d = std::pow((t - lo) / (hi - lo), exponent);
            // The output low may exceed the output high, which makes the ramp fall instead of
            // rise.
            v = (d * (outHi - outLo) + outLo) * kMax;
        }
        table[i] = ToneEntry<T, kMax>(v);
    }
}

// Cuts the input into equal bands and spreads the band numbers over the full output range. Four
// levels in 8 bits give step = 63.75 and scale = 85, so entry 100 lies in band 1 and becomes 85,
// and entry 200 lies in band 3 and becomes 255.
template <class T, int kMax>
void TonePosterize(T* table, int levels)
{
    // Fewer than two levels count as two, since n - 1 is a divisor below.
    const double n = levels < 2 ? 2.0 : double(levels);
    const double step = kMax / n, scale = kMax / (n - 1.0);
    for (int i = 0; i <= kMax; ++i) {
        const double v = std::trunc(i / step) * scale;
        // The last entry falls one band too far: with four levels, 255 / 63.75 = 4 and 4 x 85 =
        // 340, which is cut back to 255.
        table[i] = ToneEntry<T, kMax>(v > kMax ? double(kMax) : v);
    }
}

// The curve must hold kMax + 1 values already in output units, 0..255 or 0..65535, because no
// scaling is done here. An 8-bit curve therefore cannot serve for a 16-bit table.
template <class T, int kMax>
void ToneCurve(T* table, const double* curve)
{
    for (int i = 0; i <= kMax; ++i)
        table[i] = ToneEntry<T, kMax>(curve[i]);
}

// A 16-bit table for one call; null when it cannot be had.
std::unique_ptr<uint16_t[]> ToneWideTable() { return std::unique_ptr<uint16_t[]>(new (std::nothrow) uint16_t[kToneWide]); }

}  // namespace

void MakeLevelsLut8(uint8_t* table, const TLevelParams& params) { ToneLevels<uint8_t, 255>(table, params); }
void MakeLevelsLut16(uint16_t* table, const TLevelParams& params) { ToneLevels<uint16_t, 65535>(table, params); }
void ConvertCurveLut8(uint8_t* table, const double* curve) { ToneCurve<uint8_t, 255>(table, curve); }
void ConvertCurveLut16(uint16_t* table, const double* curve) { ToneCurve<uint16_t, 65535>(table, curve); }
void MakePosterizeLut8(uint8_t* table, int levels) { TonePosterize<uint8_t, 255>(table, levels); }
void MakePosterizeLut16(uint16_t* table, int levels) { TonePosterize<uint16_t, 65535>(table, levels); }

void MakeNegativeLut8(uint8_t* table)
{
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(255 - i);
}

void MakeNegativeLut16(uint16_t* table)
{
    for (int i = 0; i < kToneWide; ++i)
        table[i] = uint16_t(65535 - i);
}

// ---- Entries ----

void BrightnessContrast32(const TFilterArea& area, koru::CImageTile32& image, int brightness, int contrast)
{
    uint8_t t[256];
    MakeBrightnessContrastLut8(t, brightness, contrast);
    ApplyLuts32(area, image, t, t, t);
}

void BrightnessContrast64(const TFilterArea& area, koru::CImageTile64& image, int brightness, int contrast)
{
    // If the table cannot be allocated, the image is left as it was and the caller is not told;
    // the other entries with 16-bit tables behave the same way.
    if (auto t = ToneWideTable()) {
        MakeBrightnessContrastLut16(t.get(), brightness, contrast);
        ApplyLuts64(area, image, t.get(), t.get(), t.get());
    }
}

void BrightnessContrast8(const TFilterArea& area, koru::CImageTile8& image, int brightness, int contrast)
{
    uint8_t t[256];
    MakeBrightnessContrastLut8(t, brightness, contrast);
    ApplyLut8(area, image, t);
}

void Levels32(const TFilterArea& area, koru::CImageTile32& image, const TLevelParams& red, const TLevelParams& green,
              const TLevelParams& blue)
{
    uint8_t r[256], g[256], b[256];
    MakeLevelsLut8(r, red);
    MakeLevelsLut8(g, green);
    MakeLevelsLut8(b, blue);
    ApplyLuts32(area, image, r, g, b);
}

void Levels64(const TFilterArea& area, koru::CImageTile64& image, const TLevelParams& red, const TLevelParams& green,
              const TLevelParams& blue)
{
    auto r = ToneWideTable(), g = ToneWideTable(), b = ToneWideTable();
    // All three tables must exist before the image is touched, so a failed allocation cannot leave
    // only some channels adjusted.
    if (!r || !g || !b)
        return;
    MakeLevelsLut16(r.get(), red);
    MakeLevelsLut16(g.get(), green);
    MakeLevelsLut16(b.get(), blue);
    ApplyLuts64(area, image, r.get(), g.get(), b.get());
}

void Levels16(const TFilterArea& area, koru::CImageTile16& image, const TLevelParams& params)
{
    if (auto t = ToneWideTable()) {
        MakeLevelsLut16(t.get(), params);
        ApplyLut16(area, image, t.get());
    }
}

void Levels8(const TFilterArea& area, koru::CImageTile8& image, const TLevelParams& params)
{
    uint8_t t[256];
    MakeLevelsLut8(t, params);
    ApplyLut8(area, image, t);
}

void ToneCurve32(const TFilterArea& area, koru::CImageTile32& image, const double* red, const double* green,
                 const double* blue)
{
    uint8_t r[256], g[256], b[256];
    ConvertCurveLut8(r, red);
    ConvertCurveLut8(g, green);
    ConvertCurveLut8(b, blue);
    ApplyLuts32(area, image, r, g, b);
}

void ToneCurve64(const TFilterArea& area, koru::CImageTile64& image, const double* red, const double* green,
                 const double* blue)
{
    auto r = ToneWideTable(), g = ToneWideTable(), b = ToneWideTable();
    if (!r || !g || !b)
        return;
    ConvertCurveLut16(r.get(), red);
    ConvertCurveLut16(g.get(), green);
    ConvertCurveLut16(b.get(), blue);
    ApplyLuts64(area, image, r.get(), g.get(), b.get());
}

void ToneCurve8(const TFilterArea& area, koru::CImageTile8& image, const double* curve)
{
    uint8_t t[256];
    ConvertCurveLut8(t, curve);
    ApplyLut8(area, image, t);
}

void Posterize32(const TFilterArea& area, koru::CImageTile32& image, int levels)
{
    // One table serves red, green and blue, so equal channels stay equal and greys remain grey.
    uint8_t t[256];
    MakePosterizeLut8(t, levels);
    ApplyLuts32(area, image, t, t, t);
}

void Posterize64(const TFilterArea& area, koru::CImageTile64& image, int levels)
{
    if (auto t = ToneWideTable()) {
        MakePosterizeLut16(t.get(), levels);
        ApplyLuts64(area, image, t.get(), t.get(), t.get());
    }
}

void Posterize8(const TFilterArea& area, koru::CImageTile8& image, int levels)
{
    uint8_t t[256];
    MakePosterizeLut8(t, levels);
    ApplyLut8(area, image, t);
}

void Negative32(const TFilterArea& area, koru::CImageTile32& image)
{
    uint8_t t[256];
    MakeNegativeLut8(t);
    ApplyLuts32(area, image, t, t, t);
}

void Negative64(const TFilterArea& area, koru::CImageTile64& image)
{
    if (auto t = ToneWideTable()) {
        MakeNegativeLut16(t.get());
        ApplyLuts64(area, image, t.get(), t.get(), t.get());
    }
}

void Negative16(const TFilterArea& area, koru::CImageTile16& image)
{
    if (auto t = ToneWideTable()) {
        MakeNegativeLut16(t.get());
        ApplyLut16(area, image, t.get());
    }
}

void Negative8(const TFilterArea& area, koru::CImageTile8& image)
{
    uint8_t t[256];
    MakeNegativeLut8(t);
    ApplyLut8(area, image, t);
}

namespace {

// Bits x0 .. x1 - 1 of a packed row inverted.
void ToneFlipBits(uint8_t* row, int x0, int x1)
{
    // Whole bytes are inverted only when x is at a byte start and all eight bits lie in the range;
    // the ends go bit by bit so that neighbours keep their values. For 5..18, bits 5, 6 and 7 flip
    // singly, 8..15 as one byte, then 16 and 17 singly. An empty range does nothing.
    for (int x = x0; x < x1;) {
        if ((x & 7) == 0 && x + 8 <= x1) {
            row[x >> 3] = uint8_t(~row[x >> 3]);
            x += 8;
        } else {
            row[x >> 3] ^= uint8_t(1u << (x & 7));
            ++x;
        }
    }
}

}  // namespace

// Works through the tiles one band at a time: first each tile in the band is either flipped as a
// uniform value or made writable, then the rows of the writable ones are inverted in place. Edge
// padding and compaction follow once all bands are done.
void Negative1(const TFilterArea& area, koru::CImageTile1& image)
{
    using colour_filter::kSide;
    const TRect& b = area.bounds;
    if (b.w <= 0 || b.h <= 0 || image.TilesX() == 0)
        return;
    const int col0 = int(std::max<int64_t>(b.x, 0) / kSide), row0 = int(std::max<int64_t>(b.y, 0) / kSide);
    // The last column comes from the last pixel covered, not the end of the bounds, so bounds
    // ending exactly on a tile border do not take in the next tile.
    const int col1 = int(std::min<int64_t>((int64_t(b.x) + b.w - 1) / kSide, image.TilesX() - 1));
    const int row1 = int(std::min<int64_t>((int64_t(b.y) + b.h - 1) / kSide, image.TilesY() - 1));
    // Division truncates toward zero, so bounds ending at pixel -1 would yield column 0 above;
    // this test rejects them. It also keeps the size of band positive.
    if (b.x + int64_t(b.w) <= 0 || b.y + int64_t(b.h) <= 0 || col0 > col1)
        return;
    std::vector<koru::CImage1*> band(size_t(col1 - col0 + 1));
    std::vector<colour_filter::TTileClip> clips(band.size());
    uint8_t cover[kSide];
    for (int row = row0; row <= row1; ++row) {
        // With no selection an unallocated tile that the bounds cover whole just takes the other value; the
        // other tiles of the band are created before its rows are walked.
        for (int col = col0; col <= col1; ++col) {
            const size_t k = size_t(col - col0);
            // The vector is reused for each band, so the pointer is cleared first. Null tells the
            // row walk to pass over the tile: nothing of it lies in the bounds, its uniform value
            // was already flipped, or it could not be allocated.
            band[k] = nullptr;
            clips[k] = colour_filter::ClipTileToBounds(b, image.Width(), image.Height(), col * kSide, row * kSide);
            if (clips[k].IsEmpty())
                continue;
            if (!area.mask && clips[k].IsFull() && !image.GetTile(col, row))
                image.SetTileUniform(col, row, uint8_t((image.UniformValue(col, row) & 1u) ^ 1u));
            else
                band[k] = image.TileAllocChecked(col, row);
        }
        // The vertical limits depend on the tile row and not on the column, so the first clip
        // stands for the band.
        const colour_filter::TTileClip rows = clips[0];
        // Rows run across the whole band rather than tile by tile, so progress can be reported
        // once per image row.
        for (int ty = rows.y0; ty < rows.y1; ++ty) {
            const int64_t y = int64_t(row) * kSide + ty;
            for (int col = col0; col <= col1; ++col) {
                const size_t k = size_t(col - col0);
                if (!band[k])
                    continue;
                const colour_filter::TTileClip clip = clips[k];
                uint8_t* bits = band[k]->Pixels() + size_t(ty) * koru::CImageTile1::kChunkBytes;
                if (!area.mask) {
                    ToneFlipBits(bits, clip.x0, clip.x1);
                    continue;
                }
                const int n = clip.x1 - clip.x0;
                colour_filter::ReadRowClipped(*area.mask, int64_t(col) * kSide + clip.x0 + area.offsetX,
                                              y + area.offsetY, cover, n);
                // A single bit cannot be partly inverted, so coverage of 128 or more inverts it
                // and less leaves it alone.
                for (int i = 0; i < n; ++i)
                    if (cover[i] >= 128)
                        ToneFlipBits(bits, clip.x0 + i, clip.x0 + i + 1);
            }
            // The count starts at the top of the bounds even when that lies above the image: with
            // b.y = -10, image row 0 reports 10.
            if (area.callback)
                ReportProgressCount(area.callback, int32_t(y - b.y), b.h);
        }
    }
    // The clips end at the image border, so the bits past it in an edge tile were not inverted
    // with the rest. They are padded before the tiles are compacted.
    for (int row = row0; row <= row1; ++row)
        for (int col = col0; col <= col1; ++col)
            if (koru::CImage1* tile = image.GetTile(col, row))
                colour_filter::PadEdgeTile(*tile, image.Width() - col * kSide, image.Height() - row * kSide);
    image.CompactAllTiles();
}
