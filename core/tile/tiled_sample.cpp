// Sampling of the tiled images at 16.16 positions.

#include <cstdint>
#include <type_traits>

#include "core/image/image_sample.h"
#include "core/raster/resample_area.h"
#include "core/tile/tiled_blit.h"
#include "core/tile/tiled_image.h"
#include "core/tile/tiled_pixels.h"

namespace koru {

// ---- Neighbourhoods ----

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::Get2x2(int x, int y, Value* tl, Value* tr, Value* bl, Value* br) const
{
    // Filled in row order: top left, top right, bottom left, bottom right. Positions outside the
    // image come back as 0.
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
    // Fixed at compile time per format: the 8- and 32-bit images ask for the shortcut, the 16- and
    // 64-bit ones do not.
    constexpr bool kEqualShortcut = std::is_same_v<TImage, CImage8> || std::is_same_v<TImage, CImage32>;
    return SampleBilinearWith<kEqualShortcut>(TTiledPixels<CImageTile>(*this), fx, fy, out);
}

// Unlike SampleBilinear it has no result to check; out is always written.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::SampleBilinearWrap(int fx, int fy, Value* out) const
{
    *out = SampleBilinearWrapWith(TTiledPixels<CImageTile>(*this), fx, fy);
}

// The 1-bit format has its own specialisation because its pixels are read as bits through
// TTiledBits; out receives 0 or 1, not 0 or 255.
template <>
void CImageTile1::SampleNearestWrap(int fx, int fy, uint8_t* out) const
{
    // The size test comes first because an empty image has no index to wrap to; it yields 0. The
    // shift by 16 drops the fraction and rounds down: 0x18000 gives 1 and -0x8000 gives -1, which
    // WrapIndex then has to bring into range.
    const TTiledBits bits(*this);
    *out = bits.Width() > 0 && bits.Height() > 0
        ? bits.At(WrapIndex(fx >> 16, bits.Width()), WrapIndex(fy >> 16, bits.Height()))
        : uint8_t(0);
}

// ---- Bicubic ----

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::SampleBicubic(int fx, int fy, Value* out, bool wrap) const
{
    *out = SampleBicubicWith(TTiledPixels<CImageTile>(*this), fx, fy, wrap);
    // There is no failing case here, whereas SampleBilinear passes on the sampler's own result.
    return true;
}

// ---- Area coverage of 1-bit images ----

template <>
void CImageTile1::SampleAreaCoverage(int stepX, int stepY, int col, int row, uint8_t* out) const
{
    *out = SampleAreaCoverageWith(TTiledBits(*this), stepX, stepY, col, row);
}

// ---- Instances ----

template void CImageTile8::Get2x2(int, int, uint8_t*, uint8_t*, uint8_t*, uint8_t*) const;
// Get2x2 is instantiated for 8 and 32 bits only; a call from another source file for a further
// format needs its own line here.
template void CImageTile32::Get2x2(int, int, uint32_t*, uint32_t*, uint32_t*, uint32_t*) const;

// The samplers built on TTiledPixels exist for 8 to 64 bits; 1-bit images use the specialisations
// above.
template bool CImageTile8::SampleBilinear(int, int, uint8_t*) const;
template bool CImageTile16::SampleBilinear(int, int, uint16_t*) const;
template bool CImageTile32::SampleBilinear(int, int, uint32_t*) const;
template bool CImageTile64::SampleBilinear(int, int, uint64_t*) const;

template void CImageTile8::SampleBilinearWrap(int, int, uint8_t*) const;
template void CImageTile16::SampleBilinearWrap(int, int, uint16_t*) const;
template void CImageTile32::SampleBilinearWrap(int, int, uint32_t*) const;
template void CImageTile64::SampleBilinearWrap(int, int, uint64_t*) const;

template bool CImageTile8::SampleBicubic(int, int, uint8_t*, bool) const;
template bool CImageTile16::SampleBicubic(int, int, uint16_t*, bool) const;
template bool CImageTile32::SampleBicubic(int, int, uint32_t*, bool) const;
template bool CImageTile64::SampleBicubic(int, int, uint64_t*, bool) const;

// Returns the coverage by value for callers that want no out pointer; outX and outY are passed as
// the column and row of the output pixel.
uint8_t SampleArea1(const CImageTile1& src, int stepX, int stepY, int outX, int outY)
{
    uint8_t v = 0;
    src.SampleAreaCoverage(stepX, stepY, outX, outY, &v);
    return v;
}

}  // namespace koru
