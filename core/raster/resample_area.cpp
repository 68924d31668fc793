// Area samplers of the plain and the tiled images.

#include "core/raster/resample_area.h"

#include "core/image/image.h"
#include "core/image/plain_pixels.h"
#include "core/tile/tiled_image.h"
#include "core/tile/tiled_pixels.h"

namespace koru {

// With stepX 0x18000 (1.5 pixels), column 0 and a source one row high, pixels 0 and 1 weigh 65025
// and 32640. If only pixel 0 is set, the result is 65025 x 255 / 97665, truncated to 169.
void CImage1::SampleAreaCoverage(int stepX, int stepY, int col, int row, uint8_t* out) const
{
    *out = SampleAreaCoverageWith(TPlainBits(*this), stepX, stepY, col, row);
}

// The reader's value type selects the sum: 8- and 16-bit values are averaged directly, 32- and
// 64-bit ones as colours.
void CImage8::SampleArea(int stepX, int stepY, int col, int row, uint8_t* out) const
{
    *out = SampleAreaWith(TPlainPixels<CImage8>(*this), stepX, stepY, col, row);
}

void CImage16::SampleArea(int stepX, int stepY, int col, int row, uint16_t* out) const
{
    *out = SampleAreaWith(TPlainPixels<CImage16>(*this), stepX, stepY, col, row);
}

void CImage32::SampleArea(int stepX, int stepY, int col, int row, uint32_t* out) const
{
    *out = SampleAreaWith(TPlainPixels<CImage32>(*this), stepX, stepY, col, row);
}

void CImage64::SampleArea(int stepX, int stepY, int col, int row, uint64_t* out) const
{
    *out = SampleAreaWith(TPlainPixels<CImage64>(*this), stepX, stepY, col, row);
}

// Defined here rather than in a header, so other source files can link only to the instantiations
// below.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::SampleArea(int stepX, int stepY, int col, int row, Value* out) const
{
    *out = SampleAreaWith(TTiledPixels<CImageTile>(*this), stepX, stepY, col, row);
}

// A further format needs its own line here and a TSumOf specialisation for its value type.
template void CImageTile8::SampleArea(int, int, int, int, uint8_t*) const;
template void CImageTile16::SampleArea(int, int, int, int, uint16_t*) const;
template void CImageTile32::SampleArea(int, int, int, int, uint32_t*) const;
template void CImageTile64::SampleArea(int, int, int, int, uint64_t*) const;

}  // namespace koru
