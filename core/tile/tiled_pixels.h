#pragma once
// Pixel readers of the tiled images for the samplers of image_sample.h and the resampling, read straight
// from the tile arrays: the tile's pixel or the tile's uniform value, 0 outside. Width(), Height(),
// At(x, y) for a pixel inside the image, AtChecked(x, y) and, for 8 to 64 bits, Get2x2(x, y, p) and
// CopyRow(y, out).
// Readers only read: any number of threads may use them while nobody writes the image.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/tile/tiled_image.h"

namespace koru {

// 8-, 16-, 32- and 64-bit tiled images.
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

    // Row y (inside the image) into out[0 .. Width() - 1], tile chunk by tile chunk.
    void CopyRow(int y, Value* out) const
    {
        const ptrdiff_t first = ptrdiff_t(y >> kShift) * m_tilesX;
        const int offset = (y & kMask) << kShift;
        for (int x = 0; x < m_w; x += kSide) {
            const int n = m_w - x < kSide ? m_w - x : kSide;
            const ptrdiff_t i = first + (x >> kShift);
            if (const auto* tile = m_tiles[i]) {
                const Value* row = tile->Data() + offset;
                std::copy(row, row + n, out + x);
            } else {
                std::fill_n(out + x, n, m_uniform[i]);
            }
        }
    }

    // Positions x .. x + count - 1 of row y (all inside the image) into out, tile chunk by tile chunk.
    void CopySpan(int y, int x, int count, Value* out) const
    {
        const ptrdiff_t first = ptrdiff_t(y >> kShift) * m_tilesX;
        const int offset = (y & kMask) << kShift;
        for (const int end = x + count; x < end;) {
            const int n = std::min(kSide - (x & kMask), end - x);
            const ptrdiff_t i = first + (x >> kShift);
            if (const auto* tile = m_tiles[i]) {
                const Value* row = tile->Data() + offset + (x & kMask);
                std::copy(row, row + n, out);
            } else {
                std::fill_n(out, n, m_uniform[i]);
            }
            out += n;
            x += n;
        }
    }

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

// Bits of a 1-bit tiled image as 0 or 1: the tile's bit or bit 0 of the tile's uniform byte.
class TTiledBits {
public:
    using Value = uint8_t;

    explicit TTiledBits(const CImageTile1& img)
        : m_tiles(img.Tiles()),
          m_uniform(img.UniformValues()),
          m_tilesX(img.TilesX()),
          m_w(img.Width()),
          m_h(img.Height())
    {
    }
    int Width() const { return m_w; }
    int Height() const { return m_h; }

    Value At(int x, int y) const
    {
        const ptrdiff_t i = ptrdiff_t(y >> CImageTile1::kShift) * m_tilesX + (x >> CImageTile1::kShift);
        const CImage1* tile = m_tiles[i];
        if (!tile)
            return Value(m_uniform[i] & 1u);
        const int c = x & (CImageTile1::kSide - 1);
        const uint8_t* row = tile->Pixels() + size_t(y & (CImageTile1::kSide - 1)) * CImageTile1::kChunkBytes;
        return Value((row[c >> 3] >> (c & 7)) & 1u);
    }
    Value AtChecked(int x, int y) const
    {
        return unsigned(x) < unsigned(m_w) && unsigned(y) < unsigned(m_h) ? At(x, y) : Value(0);
    }

private:
    CImage1* const* m_tiles;
    const uint8_t* m_uniform;
    int m_tilesX, m_w, m_h;
};

}  // namespace koru
