// Sampling of the tiled images at 16.16 positions.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "core/image/image_sample.h"
#include "core/tile/tiled_image.h"

namespace koru {
namespace {

// Pixels of an 8-, 16-, 32- or 64-bit tiled image, read straight from the tile arrays.
template <class TTiled>
class TTiledPixels {
public:
    using Value = typename TTiled::Value;
    static constexpr int kSide = TTiled::kSide;
    static constexpr int kShift = TTiled::kShift;
    static constexpr int kMask = kSide - 1;

    explicit TTiledPixels(const TTiled& img)
        : m_tiles(img.Tiles()),
          m_uniform(img.UniformValues()),
          m_tilesX(img.TilesX()),
          m_w(img.Width()),
          m_h(img.Height())
    {
    }
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    bool Inside(int x, int y) const { return unsigned(x) < unsigned(m_w) && unsigned(y) < unsigned(m_h); }

    Value At(int x, int y) const
    {
        const ptrdiff_t i = ptrdiff_t(y >> kShift) * m_tilesX + (x >> kShift);
        const auto* tile = m_tiles[i];
        return tile ? tile->Data()[((y & kMask) << kShift) | (x & kMask)] : m_uniform[i];
    }
    Value AtChecked(int x, int y) const { return Inside(x, y) ? At(x, y) : Value(0); }

    void Get2x2(int x, int y, Value p[4]) const
    {
        // One tile holds the whole block: a single lookup.
        if (Inside(x, y) && (x & kMask) != kMask && (y & kMask) != kMask && x + 1 < m_w && y + 1 < m_h) {
            const ptrdiff_t i = ptrdiff_t(y >> kShift) * m_tilesX + (x >> kShift);
            if (const auto* tile = m_tiles[i]) {
                const Value* row = tile->Data() + (((y & kMask) << kShift) | (x & kMask));
                p[0] = row[0];
                p[1] = row[1];
                p[2] = row[kSide];
                p[3] = row[kSide + 1];
            } else {
                p[0] = p[1] = p[2] = p[3] = m_uniform[i];
            }
            return;
        }
        p[0] = AtChecked(x, y);
        p[1] = x < m_w ? AtChecked(x + 1, y) : Value(0);
        p[2] = y < m_h ? AtChecked(x, y + 1) : Value(0);
        p[3] = x < m_w && y < m_h ? AtChecked(x + 1, y + 1) : Value(0);
    }

private:
    typename TTiled::Image* const* m_tiles;
    const Value* m_uniform;
    int m_tilesX, m_w, m_h;
};

// Bits of a 1-bit tiled image: the tile's bit or bit 0 of the tile's uniform byte, 0 outside.
class TTiledBits {
public:
    explicit TTiledBits(const CImageTile1& img)
        : m_tiles(img.Tiles()),
          m_uniform(img.UniformValues()),
          m_tilesX(img.TilesX()),
          m_w(img.Width()),
          m_h(img.Height())
    {
    }
    uint32_t At(int64_t x, int64_t y) const
    {
        if (uint64_t(x) >= uint64_t(m_w) || uint64_t(y) >= uint64_t(m_h))
            return 0;
        const ptrdiff_t i = ptrdiff_t(y >> CImageTile1::kShift) * m_tilesX + ptrdiff_t(x >> CImageTile1::kShift);
        const CImage1* tile = m_tiles[i];
        if (!tile)
            return m_uniform[i] & 1u;
        const int c = int(x & (CImageTile1::kSide - 1));
        const uint8_t* row = tile->Pixels() + size_t(y & (CImageTile1::kSide - 1)) * CImageTile1::kChunkBytes;
        return (row[c >> 3] >> (c & 7)) & 1u;
    }

private:
    CImage1* const* m_tiles;
    const uint8_t* m_uniform;
    int m_tilesX, m_w, m_h;
};

// One axis of an area box: first and last source pixel and their coverage fractions in 1/255.
struct TBoxSpan {
    int64_t first, last;
    uint32_t startFrac, endFrac;

    TBoxSpan(int64_t p0, int64_t step, int size)
    {
        const int64_t p1 = p0 + step;
        first = p0 >> 16;
        last = p1 >> 16;
        startFrac = uint32_t(p0 >> 8) & 255u;
        endFrac = uint32_t(p1 >> 8) & 255u;
        // Cut at the image edge; the last pixel then counts as covered to its far edge.
        if (last >= size) {
            last = int64_t(size) - 1;
            endFrac = 255;
        }
    }
    bool IsBorder(int64_t p) const { return p == first || p == last; }
    // Coverage of pixel p in 1/255; never negative for a box of positive step.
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

}  // namespace

// ---- Neighbourhoods ----

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::Get2x2(int x, int y, Value* tl, Value* tr, Value* bl, Value* br) const
{
    Value p[4];
    TTiledPixels<CImageTile>(*this).Get2x2(x, y, p);
    *tl = p[0];
    *tr = p[1];
    *bl = p[2];
    *br = p[3];
}

// ---- Bilinear ----

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::SampleBilinear(int fx, int fy, Value* out) const
{
    constexpr bool kEqualShortcut = std::is_same_v<TImage, CImage8> || std::is_same_v<TImage, CImage32>;
    return SampleBilinearWith<kEqualShortcut>(TTiledPixels<CImageTile>(*this), fx, fy, out);
}

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::SampleBilinearWrap(int fx, int fy, Value* out) const
{
    *out = SampleBilinearWrapWith(TTiledPixels<CImageTile>(*this), fx, fy);
}

// ---- Bicubic ----

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::SampleBicubic(int fx, int fy, Value* out, bool wrap) const
{
    *out = SampleBicubicWith(TTiledPixels<CImageTile>(*this), fx, fy, wrap);
    return true;
}

// ---- Area coverage of 1-bit images ----

template <>
void CImageTile1::SampleAreaCoverage(int stepX, int stepY, int col, int row, uint8_t* out) const
{
    *out = 0;
    const TBoxSpan bx(int64_t(col) * stepX, stepX, m_width);
    const TBoxSpan by(int64_t(row) * stepY, stepY, m_height);
    if (by.first > by.last || bx.first > bx.last)
        return;
    const TTiledBits bits(*this);
    uint64_t covered = 0, total = 0;
    for (int64_t yy = by.first; yy <= by.last; ++yy) {
        const bool borderRow = by.IsBorder(yy);
        const uint32_t wy = by.Weight(yy);
        for (int64_t xx = bx.first; xx <= bx.last; ++xx) {
            uint32_t w = 65025;
            if (borderRow || bx.IsBorder(xx)) {
                // A touched border pixel always counts a little.
                w = std::max(bx.Weight(xx) * wy, 255u);
            }
            total += w;
            if (bits.At(xx, yy))
                covered += w;
        }
    }
    if (covered != 0)
        *out = uint8_t(covered * 255 / total);
}

// ---- Instances ----

template void CImageTile8::Get2x2(int, int, uint8_t*, uint8_t*, uint8_t*, uint8_t*) const;
template void CImageTile32::Get2x2(int, int, uint32_t*, uint32_t*, uint32_t*, uint32_t*) const;

template bool CImageTile8::SampleBilinear(int, int, uint8_t*) const;
template bool CImageTile16::SampleBilinear(int, int, uint16_t*) const;
template bool CImageTile32::SampleBilinear(int, int, uint32_t*) const;
template bool CImageTile64::SampleBilinear(int, int, uint64_t*) const;

template void CImageTile8::SampleBilinearWrap(int, int, uint8_t*) const;
template void CImageTile32::SampleBilinearWrap(int, int, uint32_t*) const;

template bool CImageTile8::SampleBicubic(int, int, uint8_t*, bool) const;
template bool CImageTile16::SampleBicubic(int, int, uint16_t*, bool) const;
template bool CImageTile32::SampleBicubic(int, int, uint32_t*, bool) const;
template bool CImageTile64::SampleBicubic(int, int, uint64_t*, bool) const;

}  // namespace koru
