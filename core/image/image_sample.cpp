// Samplers of the plain images at 16.16 positions.

#include "core/image/image_sample.h"

#include "core/image/image.h"

namespace koru {
namespace {

// Pixels of a plain 8-bit image.
class TPlain8Pixels {
public:
    using Value = uint8_t;

    explicit TPlain8Pixels(const CImage8& img) : m_data(img.Data()), m_w(img.Width()), m_h(img.Height()) {}
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    Value At(int x, int y) const { return m_data[ptrdiff_t(y) * m_w + x]; }
    Value AtChecked(int x, int y) const
    {
        return unsigned(x) < unsigned(m_w) && unsigned(y) < unsigned(m_h) ? At(x, y) : 0;
    }

private:
    const uint8_t* m_data;
    int m_w, m_h;
};

// Pixels of a 32-bit image: through the pixel block when there is one, else through the image's own
// addressing (display images whose rows live elsewhere).
class TPlain32Pixels {
public:
    using Value = uint32_t;

    explicit TPlain32Pixels(const CImage32& img)
        : m_img(img),
          m_data(img.Pixels() ? img.Data() : nullptr),
          m_w(img.Width()),
          m_h(img.Height())
    {
    }
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    Value At(int x, int y) const
    {
        if (m_data)
            return m_data[ptrdiff_t(y) * m_w + x];
        const uint32_t* p = m_img.PixelAddressUnchecked(x, y);
        return p ? *p : 0;
    }

private:
    const CImage32& m_img;
    const uint32_t* m_data;
    int m_w, m_h;
};

}  // namespace

bool CImage8::SampleBicubic(int fx, int fy, uint8_t* out, bool wrap) const
{
    *out = SampleBicubicWith(TPlain8Pixels(*this), fx, fy, wrap);
    return true;
}

void CImage32::SampleBilinearWrap(int fx, int fy, uint32_t* out) const
{
    *out = SampleBilinearWrapWith(TPlain32Pixels(*this), fx, fy);
}

}  // namespace koru
