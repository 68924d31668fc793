// Samplers of the plain images at 16.16 positions.

#include "core/image/image_sample.h"

#include "core/image/image.h"
#include "core/image/plain_pixels.h"

namespace koru {

bool CImage8::SampleBicubic(int fx, int fy, uint8_t* out, bool wrap) const
{
    *out = SampleBicubicWith(TPlainPixels<CImage8>(*this), fx, fy, wrap);
    return true;
}

void CImage32::SampleBilinearWrap(int fx, int fy, uint32_t* out) const
{
    *out = SampleBilinearWrapWith(TPlainPixels<CImage32>(*this), fx, fy);
}

}  // namespace koru
