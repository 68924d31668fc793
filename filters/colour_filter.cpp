// The table frame of the colour filters.

#include "filters/colour_filter.h"

#include <emmintrin.h>

#include "core/util/numeric.h"
#include "filters/colour_filter_tiles.h"

namespace colour_filter {
using filters::TColourFormat;
namespace {

// Borrowed tables with one entry per channel value: 256 for 32-bit pixels, 65,536 for 64-bit ones.
// The aggregate is filled in the order red, green, blue, the reverse of the channel numbers
// LutMapColour reads.
template <class P>
struct TLutSet {
    using Table = typename TColourFormat<P>::Table;
    const Table* red;
    const Table* green;
    const Table* blue;
};

template <class P>
inline P LutMapColour(P p, const TLutSet<P>& t)
{
    using C = TColourFormat<P>;
    // Channel 0 is blue and 2 is red; channel 3, the alpha, is joined back without a lookup.
    return C::Join(t.blue[C::Get(p, 0)], t.green[C::Get(p, 1)], t.red[C::Get(p, 2)], C::Get(p, 3));
}

// The tile routines address pixels as y x kSide + x whatever the image's real width, so the
// single-tile entry points turn down other sizes with this test.
bool LutIsTile(const koru::CImageBase& image) { return image.Width() == kSide && image.Height() == kSide; }

// Pixels x0 .. x1 - 1 of row moved toward mapped by the alpha-locked blend at opacity m, without its
// branches: weight w = R8(m x alpha) (the alpha itself at m = 255, 0 at m = 0 or alpha 0), each colour
// channel R8(old (255 - w) + mapped w), alpha kept. Four pixels at a time in 16-bit lanes (every term
// stays below 65,536), the rest one by one with the same formula.
void LutBlendRow32(uint32_t* row, const uint32_t* mapped, const uint8_t* m, int x0, int x1)
{
    int x = x0;
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    // Division by 255 rounded down, for terms up to 255 x 255 = 65025: 65026 + 254 = 65280 still
    // fits 16 bits and shifts down to 255. A term of 255 x 128 gives exactly 128.
    const auto r8 = [&](__m128i t) {
        const __m128i u = _mm_add_epi16(t, one);
        return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), 8);
    };
    for (; x + 4 <= x1; x += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mapped + x));
        int32_t m4 = 0;
        std::memcpy(&m4, m + x, 4);
        // Unselected: nothing to do; fully selected and opaque: the mapped colours themselves.
        if (m4 == 0)
            continue;
        // -1 means that all four coverages are 255. Storing the mapped colours whole is right only
        // because they carry the old alpha and the weight would be 255 for all four pixels.
        if (m4 == -1 && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alphaMask), alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), s);
            continue;
        }
        // Each coverage is widened to a 32-bit lane to stand beside its pixel's alpha. Both lie in
        // the low 16 bits, so the 16-bit product is complete and the high half stays 0 through r8.
        const __m128i mv = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(m4), zero), zero);
        const __m128i w = r8(_mm_mullo_epi16(mv, _mm_srli_epi32(d, 24)));  // one weight per 32-bit lane
        // Each pixel's weight is copied to its four 16-bit channel lanes, pixels 0 and 1 in wlo, 2
        // and 3 in whi, matching the unpacked halves of d and s.
        const __m128i wl = _mm_unpacklo_epi32(w, w), wh = _mm_unpackhi_epi32(w, w);
        const __m128i wlo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(wl, 0), 0);
        const __m128i whi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(wh, 0), 0);
        // Old 100 and mapped 200 at weight 128 give 100 x 127 + 200 x 128 = 38300, which r8 brings
        // to 150.
        const __m128i lo = r8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, wlo)),
                                            _mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), wlo)));
        const __m128i hi = r8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, whi)),
                                            _mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), whi)));
        // The alpha lane was blended along with the colours; its result is dropped and the old
        // alpha put back.
        const __m128i out = _mm_or_si128(_mm_andnot_si128(alphaMask, _mm_packus_epi16(lo, hi)),
                                         _mm_and_si128(alphaMask, d));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
    }
    // Takes the last pixels, at most three. Its arithmetic must stay in step with the lanes above,
    // or a pixel's result would depend on its place in the clip.
    for (; x < x1; ++x) {
        const uint32_t d = row[x], s = mapped[x];
        const uint32_t w = R8(m[x] * (d >> 24)), iw = 255u - w;
        const uint32_t b = R8((d & 0xFFu) * iw + (s & 0xFFu) * w);
        const uint32_t g = R8(((d >> 8) & 0xFFu) * iw + ((s >> 8) & 0xFFu) * w);
        const uint32_t r = R8(((d >> 16) & 0xFFu) * iw + ((s >> 16) & 0xFFu) * w);
        row[x] = (d & 0xFF000000u) | r << 16 | g << 8 | b;
    }
}

// The clip of a colour tile mapped; without coverage every pixel takes its mapped colour, with it the
// mapped colour is mixed in alpha-locked.
template <class P>
void LutColourTile(P* pixels, const TLutSet<P>& t, const TTileCoverage* cov, TTileClip clip)
{
    // Without coverage, pixels of alpha 0 are mapped too; with coverage their weight is 0 and
    // their hidden colour stays.
    if (!cov) {
        for (int y = clip.y0; y < clip.y1; ++y)
            for (int x = clip.x0; x < clip.x1; ++x)
                pixels[y * kSide + x] = LutMapColour(pixels[y * kSide + x], t);
        return;
    }
    const TCoverageRows rows(*cov);
    for (int y = clip.y0; y < clip.y1; ++y) {
        P* row = pixels + y * kSide;
        const uint8_t* m = rows.Row(y);
        // Only the clip's columns are filled, so the blend must not read outside them.
        P mapped[kSide];
        for (int x = clip.x0; x < clip.x1; ++x)
            mapped[x] = LutMapColour(row[x], t);
        // The alpha-locked blend at opacity m without its branches: weight w = the pixel's alpha times m
        // (the alpha itself at m = 255, 0 at m = 0 or alpha 0), channel = div(old (max - w) + mapped w),
        // which keeps the pixel at w = 0 and gives the mapped colour at w = max.
        if constexpr (sizeof(P) == 4) {
            LutBlendRow32(row, mapped, m, clip.x0, clip.x1);
            continue;
        }
        for (int x = clip.x0; x < clip.x1; ++x) {
            const P d = row[x], s = mapped[x];
            // 32-bit pixels have already left through the continue, yet the loop is still compiled
            // for them; this condition keeps the 64-bit shifts out.
            if constexpr (sizeof(P) == 8) {
                // Times 257 widens the coverage to 16 bits: 255 becomes 65535 and 128 becomes
                // 32896, which is then the weight of an opaque pixel.
                const uint64_t w = R16(uint64_t(m[x]) * 257u * (d >> 48)), iw = 65535u - w;
                uint64_t out = d & 0xFFFF000000000000ull;
                for (int i = 0; i < 3; ++i)
                    out |= R16(((d >> (16 * i)) & 0xFFFFu) * iw + ((s >> (16 * i)) & 0xFFFFu) * w) << (16 * i);
                row[x] = out;
            }
        }
    }
}

inline uint8_t LutMix8(uint8_t old, uint8_t v, uint32_t m) { return BlendPixelValue8(old, v, uint8_t(m)); }
inline uint16_t LutMix16(uint16_t old, uint16_t v, uint32_t m) { return MixCoverage16(old, v, m); }

// The clip of a one-channel tile mapped and mixed in by the coverage.
template <class V>
void LutValueTile(V* pixels, const V* table, const TTileCoverage* cov, TTileClip clip)
{
    if (!cov) {
        for (int y = clip.y0; y < clip.y1; ++y)
            for (int x = clip.x0; x < clip.x1; ++x)
                pixels[y * kSide + x] = table[pixels[y * kSide + x]];
        return;
    }
    const TCoverageRows rows(*cov);
    for (int y = clip.y0; y < clip.y1; ++y) {
        V* row = pixels + y * kSide;
        const uint8_t* m = rows.Row(y);
        for (int x = clip.x0; x < clip.x1; ++x)
            if (m[x]) {
                if constexpr (sizeof(V) == 1)
                    row[x] = LutMix8(row[x], table[row[x]], m[x]);
                else
                    row[x] = LutMix16(row[x], table[row[x]], m[x]);
            }
    }
}

// Picks the mix by value size, the same one LutValueTile applies per pixel, so a uniform tile
// changed in one step gets the value its pixels would have had.
template <class V>
V LutMixValue(V old, V v, uint32_t m)
{
    if constexpr (sizeof(V) == 1)
        return LutMix8(old, v, m);
    else
        return LutMix16(old, v, m);
}

void LutReport(const TFilterArea& area, int64_t count, int64_t total)
{
    if (area.callback)
        ReportProgressPercent(area.callback, double(count) / double(total) * 100.0);
}

template <class P>
void LutColourFrame(const TFilterArea& area, typename TColourFormat<P>::Tiled& image, const TLutSet<P>& t)
{
    const bool aligned = IsTileAligned(area.offsetX, area.offsetY);
    // One buffer serves all tiles, so a coverage built in it must be used up before the next
    // tile's is fetched.
    uint8_t scratch[kTilePixels];
    ForEachBoundsTile(area.bounds, image.Width(), image.Height(),
                      [&](int col, int row, const TTileClip& clip, int64_t count, int64_t total) {
                          // Tested before allocation, so that tiles without content are passed
                          // over instead of being created just to be mapped.
                          if (!TileHasContent(image, col, row))
                              return;
                          TTileCoverage cov;
                          // cov is assigned only when there is a mask. An unselected tile counts
                          // as done and leaves before a tile could be allocated for it.
                          if (area.mask && (cov = AreaTileCoverage(area, col, row, aligned, scratch)).IsZero()) {
                              LutReport(area, count, total);
                              return;
                          }
                          auto* tile = image.TileAllocChecked(col, row);
                          if (!tile)
                              return;
                          // Without a mask a null coverage is passed rather than a full one, which
                          // selects the direct mapping instead of the alpha-locked blend.
                          LutColourTile<P>(tile->Data(), t, area.mask ? &cov : nullptr, clip);
                          LutReport(area, count, total);
                      });
}

// Unlike LutColourFrame, this also changes unallocated tiles: their uniform value goes through the
// table like a pixel, so an empty area of value 0 becomes table[0].
template <class TTiled>
void LutValueFrame(const TFilterArea& area, TTiled& image, const typename TTiled::Value* table)
{
    using V = typename TTiled::Value;
    const bool aligned = IsTileAligned(area.offsetX, area.offsetY);
    uint8_t scratch[kTilePixels];
    ForEachBoundsTile(area.bounds, image.Width(), image.Height(),
                      [&](int col, int row, const TTileClip& clip, int64_t count, int64_t total) {
                          // The unsigned casts turn negative indices into large ones, so one
                          // comparison per axis checks both ends.
                          if (unsigned(col) >= unsigned(image.TilesX()) || unsigned(row) >= unsigned(image.TilesY()))
                              return;
                          TTileCoverage cov;
                          if (area.mask && (cov = AreaTileCoverage(area, col, row, aligned, scratch)).IsZero()) {
                              LutReport(area, count, total);
                              return;
                          }
                          // A uniform tile under one coverage stays uniform: no tile to create.
                          if (!image.GetTile(col, row) && clip.IsFull() && !cov.plane) {
                              // This shortcut needs the whole tile inside the clip and a single
                              // coverage value, since one value cannot describe a tile changed in
                              // part. Other unallocated tiles get real pixels in the branch below.
                              const V u = image.UniformValue(col, row);
                              image.SetTileUniform(col, row, area.mask ? LutMixValue<V>(u, table[u], cov.value)
                                                                       : table[u]);
                          } else {
                              auto* tile = image.TileAllocChecked(col, row);
                              if (!tile)
                                  return;
                              LutValueTile<V>(tile->Data(), table, area.mask ? &cov : nullptr, clip);
                              // Passes the image columns and rows left from the tile's corner: at
                              // a width of 300, tile column 2 has 300 - 256 = 44.
                              PadEdgeTile(*tile, image.Width() - col * kSide, image.Height() - row * kSide);
                          }
                          LutReport(area, count, total);
                      });
    // A table can make a varied tile uniform, as a threshold does; tiles are compacted once after
    // the walk rather than one by one.
    image.CompactAllTiles();
}

template <class P>
void LutTileMasked(typename TColourFormat<P>::Image& tile, int originX, int originY, const koru::CImageTile8& mask,
                   int offsetX, int offsetY, const TLutSet<P>& t)
{
    if (!LutIsTile(tile))
        return;
    uint8_t scratch[kTilePixels];
    // Origin and offset are added in 64 bits, so a far placement cannot overflow before the mask
    // is looked up.
    const TTileCoverage cov =
        TileCoverage(mask, int64_t(originX) + offsetX, int64_t(originY) + offsetY, false, scratch);
    if (!cov.IsZero())
        LutColourTile<P>(tile.Data(), t, &cov, TTileClip());
}

// A mask tile takes precedence; the single coverage counts only without one, which is why a
// coverage of 0 ends the call only then.
template <class P>
void LutTileMaskTile(typename TColourFormat<P>::Image& tile, const koru::CImage8* maskTile, uint8_t coverage,
                     const TLutSet<P>& t)
{
    if (!LutIsTile(tile) || (maskTile && !LutIsTile(*maskTile)) || (!maskTile && coverage == 0))
        return;
    const TTileCoverage cov{maskTile ? maskTile->Data() : nullptr, coverage};
    LutColourTile<P>(tile.Data(), t, &cov, TTileClip());
}

template <class TImage, class V>
void LutValueMaskTile(TImage& tile, const koru::CImage8* maskTile, uint8_t coverage, const V* table)
{
    if (!LutIsTile(tile) || (maskTile && !LutIsTile(*maskTile)) || (!maskTile && coverage == 0))
        return;
    const TTileCoverage cov{maskTile ? maskTile->Data() : nullptr, coverage};
    LutValueTile<V>(tile.Data(), table, &cov, TTileClip());
}

template <class TImage, class V>
void LutValueMasked(TImage& tile, int originX, int originY, const koru::CImageTile8& mask, int offsetX,
                    int offsetY, const V* table)
{
    if (!LutIsTile(tile))
        return;
    uint8_t scratch[kTilePixels];
    const TTileCoverage cov =
        TileCoverage(mask, int64_t(originX) + offsetX, int64_t(originY) + offsetY, false, scratch);
    if (!cov.IsZero())
        LutValueTile<V>(tile.Data(), table, &cov, TTileClip());
}

}  // namespace
}  // namespace colour_filter

void ApplyLuts32(const TFilterArea& area, koru::CImageTile32& image, const uint8_t* redTable,
                 const uint8_t* greenTable, const uint8_t* blueTable)
{
    colour_filter::LutColourFrame<uint32_t>(area, image, colour_filter::TLutSet<uint32_t>{redTable, greenTable, blueTable});
}

void ApplyLuts64(const TFilterArea& area, koru::CImageTile64& image, const uint16_t* redTable,
                 const uint16_t* greenTable, const uint16_t* blueTable)
{
    colour_filter::LutColourFrame<uint64_t>(area, image, colour_filter::TLutSet<uint64_t>{redTable, greenTable, blueTable});
}

void ApplyLut16(const TFilterArea& area, koru::CImageTile16& image, const uint16_t* table)
{
    colour_filter::LutValueFrame(area, image, table);
}

void ApplyLut8(const TFilterArea& area, koru::CImageTile8& image, const uint8_t* table)
{
    colour_filter::LutValueFrame(area, image, table);
}

// A tile of another size is left as it is, with no sign to the caller.
void ApplyLuts(koru::CImage32& tile, const uint8_t* redTable, const uint8_t* greenTable, const uint8_t* blueTable)
{
    if (colour_filter::LutIsTile(tile))
        colour_filter::LutColourTile<uint32_t>(tile.Data(), colour_filter::TLutSet<uint32_t>{redTable, greenTable, blueTable},
                                               nullptr, colour_filter::TTileClip());
}

void ApplyLuts(koru::CImage64& tile, const uint16_t* redTable, const uint16_t* greenTable,
               const uint16_t* blueTable)
{
    if (colour_filter::LutIsTile(tile))
        colour_filter::LutColourTile<uint64_t>(tile.Data(), colour_filter::TLutSet<uint64_t>{redTable, greenTable, blueTable},
                                               nullptr, colour_filter::TTileClip());
}

// All 128 x 128 values are mapped, including any that lie past an image's edge, because a lone
// tile carries no image size to clip against.
void ApplyLut(koru::CImage16& tile, const uint16_t* table)
{
    if (colour_filter::LutIsTile(tile))
        colour_filter::LutValueTile<uint16_t>(tile.Data(), table, nullptr, colour_filter::TTileClip());
}

// With no mask tile and coverage 255 this still takes the alpha-locked path, so pixels of alpha 0
// keep their colour, unlike in ApplyLuts.
void ApplyLutsMaskTile(koru::CImage32& tile, const koru::CImage8* maskTile, uint8_t coverage,
                       const uint8_t* redTable, const uint8_t* greenTable, const uint8_t* blueTable)
{
    colour_filter::LutTileMaskTile<uint32_t>(tile, maskTile, coverage, {redTable, greenTable, blueTable});
}

void ApplyLutsMaskTile(koru::CImage64& tile, const koru::CImage8* maskTile, uint8_t coverage,
                       const uint16_t* redTable, const uint16_t* greenTable, const uint16_t* blueTable)
{
    colour_filter::LutTileMaskTile<uint64_t>(tile, maskTile, coverage, {redTable, greenTable, blueTable});
}

void ApplyLutMaskTile(koru::CImage16& tile, const koru::CImage8* maskTile, uint8_t coverage, const uint16_t* table)
{
    colour_filter::LutValueMaskTile(tile, maskTile, coverage, table);
}

void ApplyLutMaskTile(koru::CImage8& tile, const koru::CImage8* maskTile, uint8_t coverage, const uint8_t* table)
{
    colour_filter::LutValueMaskTile(tile, maskTile, coverage, table);
}

// The tile's origin plus the offset gives the mask position of its first pixel: origin 128 with
// offset -20 reads the mask from 108 on.
void ApplyLutsMasked(koru::CImage32& tile, int originX, int originY, const koru::CImageTile8& mask, int offsetX,
                     int offsetY, const uint8_t* redTable, const uint8_t* greenTable, const uint8_t* blueTable)
{
    colour_filter::LutTileMasked<uint32_t>(tile, originX, originY, mask, offsetX, offsetY,
                                                     {redTable, greenTable, blueTable});
}

void ApplyLutsMasked(koru::CImage64& tile, int originX, int originY, const koru::CImageTile8& mask, int offsetX,
                     int offsetY, const uint16_t* redTable, const uint16_t* greenTable, const uint16_t* blueTable)
{
    colour_filter::LutTileMasked<uint64_t>(tile, originX, originY, mask, offsetX, offsetY,
                                                      {redTable, greenTable, blueTable});
}

void ApplyLutMasked(koru::CImage16& tile, int originX, int originY, const koru::CImageTile8& mask, int offsetX,
                    int offsetY, const uint16_t* table)
{
    colour_filter::LutValueMasked(tile, originX, originY, mask, offsetX, offsetY, table);
}

// Unlike ApplyLut8, this neither pads nor compacts: it sees one tile and not the tiled image those
// steps work from.
void ApplyLutMasked(koru::CImage8& tile, int originX, int originY, const koru::CImageTile8& mask, int offsetX,
                    int offsetY, const uint8_t* table)
{
    colour_filter::LutValueMasked(tile, originX, originY, mask, offsetX, offsetY, table);
}
