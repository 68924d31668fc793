// Samplers of the plain images at 16.16 positions.

#include "core/image/image_sample.h"

#include "core/image/image.h"
#include "core/image/plain_pixels.h"

namespace koru {

bool CImage8::SampleBicubic(int fx, int fy, uint8_t* out, bool wrap) const
{
    *out = SampleBicubicWith(TPlainPixels<CImage8>(*this), fx, fy, wrap);
    // No position is rejected: block pixels outside the image read 0. With wrap the size is added
    // or subtracted once only, so at width 10 column -1 becomes 9, but -11 becomes -1 and reads 0.
    return true;
}

void CImage32::SampleBilinearWrap(int fx, int fy, uint32_t* out) const
{
    *out = SampleBilinearWrapWith(TPlainPixels<CImage32>(*this), fx, fy);
}

// ---- Bilinear: 8 and 32 bits give four equal neighbours back unchanged ----

bool CImage8::SampleBilinear(int fx, int fy, uint8_t* out) const
{
    return SampleBilinearWith<true>(TPlainPixels<CImage8>(*this), fx, fy, out);
}

bool CImage16::SampleBilinear(int fx, int fy, uint16_t* out) const
{
    return SampleBilinearWith<false>(TPlainPixels<CImage16>(*this), fx, fy, out);
}

bool CImage32::SampleBilinear(int fx, int fy, uint32_t* out) const
{
    // The shortcut also keeps colour under zero alpha: four pixels of 0x00FF0000 come back as they
    // are, where the mix would give 0.
    return SampleBilinearWith<true>(TPlainPixels<CImage32>(*this), fx, fy, out);
}

bool CImage64::SampleBilinear(int fx, int fy, uint64_t* out) const
{
    // Without the shortcut, four equal neighbours with zero alpha give 0 and lose their colour
    // bits.
    return SampleBilinearWith<false>(TPlainPixels<CImage64>(*this), fx, fy, out);
}

// ---- Bicubic ----

bool CImage16::SampleBicubic(int fx, int fy, uint16_t* out, bool wrap) const
{
    *out = SampleBicubicWith(TPlainPixels<CImage16>(*this), fx, fy, wrap);
    return true;
}

bool CImage32::SampleBicubic(int fx, int fy, uint32_t* out, bool wrap) const
{
    *out = SampleBicubicWith(TPlainPixels<CImage32>(*this), fx, fy, wrap);
    return true;
}

// The fraction byte is divided by 255, so fx = 0x18000 is pixel 1 with tx = 128 / 255, slightly
// over one half.
bool CImage64::SampleBicubic(int fx, int fy, uint64_t* out, bool wrap) const
{
    *out = SampleBicubicWith(TPlainPixels<CImage64>(*this), fx, fy, wrap);
    return true;
}

}  // namespace koru
