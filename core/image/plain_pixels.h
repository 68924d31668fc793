#pragma once
// Pixel readers of the plain images for the samplers of image_sample.h and the resampling: Width(),
// Height(), At(x, y) for a pixel inside the image, AtChecked(x, y) giving 0 outside, and Get2x2(x, y, p)
// reading (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1) with 0 outside.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/image/image.h"

namespace koru {

// 8-, 16-, 32- and 64-bit images. The colour images are read through the pixel block when there is one,
// else through the image's own addressing (display images whose rows live elsewhere).
template <class TImage>
class TPlainPixels {
public:
    using Value = typename TImage::Pixel;

    explicit TPlainPixels(const TImage& img)
        : m_img(img),
          m_data(img.Pixels() ? img.Data() : nullptr),
          m_w(img.Width()),
          m_h(img.Height())
    {
    }
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    bool Inside(int x, int y) const { return unsigned(x) < unsigned(m_w) && unsigned(y) < unsigned(m_h); }

    Value At(int x, int y) const
    {
        if constexpr (kAddressed) {
            if (!m_data) {
                const Value* p = m_img.PixelAddressUnchecked(x, y);
                return p ? *p : Value(0);
            }
        }
        return m_data[ptrdiff_t(y) * m_w + x];
    }
    Value AtChecked(int x, int y) const { return Inside(x, y) ? At(x, y) : Value(0); }
    // Row y (inside the image) where the pixels lie in one block, else null.
    const Value* Row(int y) const { return m_data ? m_data + ptrdiff_t(y) * m_w : nullptr; }
    // Positions x .. x + count - 1 of row y (all inside the image) into out.
    void CopySpan(int y, int x, int count, Value* out) const
    {
        if (const Value* row = Row(y)) {
            std::copy(row + x, row + x + count, out);
            return;
        }
        for (int i = 0; i < count; ++i)
            out[i] = At(x + i, y);
    }

    void Get2x2(int x, int y, Value p[4]) const
    {
        if (x >= 0 && y >= 0 && int64_t(x) + 1 < m_w && int64_t(y) + 1 < m_h) {
            p[0] = At(x, y);
            p[1] = At(x + 1, y);
            p[2] = At(x, y + 1);
            p[3] = At(x + 1, y + 1);
            return;
        }
        p[0] = AtChecked(x, y);
        p[1] = x < m_w ? AtChecked(x + 1, y) : Value(0);
        p[2] = y < m_h ? AtChecked(x, y + 1) : Value(0);
        p[3] = x < m_w && y < m_h ? AtChecked(x + 1, y + 1) : Value(0);
    }

private:
    static constexpr bool kAddressed = std::is_same_v<TImage, CImage32> || std::is_same_v<TImage, CImage64>;

    const TImage& m_img;
    const Value* m_data;
    int m_w, m_h;
};

// Bits of a 1-bit image as 0 or 1.
class TPlainBits {
public:
    using Value = uint8_t;

    explicit TPlainBits(const CImage1& img)
        : m_data(img.Pixels()), m_stride(img.Stride()), m_w(img.Width()), m_h(img.Height())
    {
    }
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    Value At(int x, int y) const { return Value((m_data[ptrdiff_t(y) * m_stride + (x >> 3)] >> (x & 7)) & 1); }
    Value AtChecked(int x, int y) const
    {
        return unsigned(x) < unsigned(m_w) && unsigned(y) < unsigned(m_h) ? At(x, y) : Value(0);
    }

private:
    const uint8_t* m_data;
    int m_stride, m_w, m_h;
};

}  // namespace koru
