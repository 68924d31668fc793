#pragma once
// Pixel writers: how one sample of a warp renderer lands in a target pixel.
//
// A renderer scans its destination, samples its source at each pixel and hands the sample to one writer
// with a coverage of 0..255 (the value of its selection mask there, or 255 without one). The writer scales
// the sample by the coverage and its opacity and lerps, blends, takes the maximum or sets a bit.
//
// Writers onto tiled images go through the tiled single-pixel writes, so they ignore positions outside the
// target and create no tile where the written value leaves the tile's uniform value unchanged; writers onto
// plain images use the plain single-pixel operations with the same arguments. Tiled and plain forms of one
// writer share one body, so they give the same pixel for the same input.
//
// The writers are called once per pixel: they are inline, allocate nothing and call nothing virtual of
// their own (the plain 32- and 64-bit operations reach the pixel through the image's PixelAddress).

#include <cstdint>

#include "core/blend/channel_math.h"
#include "core/image/image.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_image.h"

namespace koru {

// The record of a warp: what the renderer samples with and how each sample is written.
struct TWarpParams {
    // The colour painted by the writers whose sample is an alpha or a bit (0xAARRGGBB).
    uint32_t colour = 0;
    // Put8ToTile16: store the maximum of sample x coverage instead of lerping.
    bool maxMode = false;
    // 0..255.
    int32_t opacity = 255;
    // The renderer's own sampling choice (0 nearest, 1 bilinear, 2 bicubic) and wrap flag (source
    // positions repeat across the source's edges); the writers do not read them.
    int32_t filter = 0;
    bool wrap = false;

    // a x b / 255 as t = a x b + 1, ((t >> 8) + t) >> 8 (for byte products, the truncated quotient).
    static constexpr uint32_t Mul8(uint32_t a, uint32_t b) { return R8(a * b); }
    // Coverage times opacity on the 0..65535 scale; full strength (255 x 255) gives 65535.
    static constexpr uint32_t Alpha16(uint32_t coverage, uint32_t opacity)
    {
        const uint32_t a = coverage * opacity;
        return a == 65025u ? 65535u : a;
    }

    // ---- Onto 16-bit targets ----
    void Put16ToTile16(CImageTile16& dst, int x, int y, uint16_t sample, int coverage) const
    {
        Lerp16(dst, x, y, sample, coverage);
    }
    void Put16ToImage16(CImage16& dst, int x, int y, uint16_t sample, int coverage) const
    {
        Lerp16(dst, x, y, sample, coverage);
    }
    // Max mode: the maximum with sample x coverage (255 x 255 stores 65025), whatever the opacity.
    // Otherwise a lerp toward sample << 8.
    void Put8ToTile16(CImageTile16& dst, int x, int y, uint8_t sample, int coverage) const
    {
        if (maxMode)
            dst.MaxPixel(x, y, uint16_t(uint32_t(sample) * uint32_t(coverage)));
        else
            Lerp16(dst, x, y, uint16_t(uint32_t(sample) << 8), coverage);
    }

    // ---- Onto 1-bit targets: sets the bit when coverage >= 128 and bit 0 of the sample is 1; never clears
    void Put1ToTile1(CImageTile1& dst, int x, int y, uint8_t sample, int coverage) const
    {
        SetBit(dst, x, y, sample, coverage);
    }
    void Put1ToImage1(CImage1& dst, int x, int y, uint8_t sample, int coverage) const
    {
        SetBit(dst, x, y, sample, coverage);
    }

    // ---- Onto 32-bit targets: source-over at mul8(coverage, opacity) ----
    void Put32ToTile32(CImageTile32& dst, int x, int y, uint32_t sample, int coverage) const
    {
        Blend32(dst, x, y, sample, coverage);
    }
    void Put32ToImage32(CImage32& dst, int x, int y, uint32_t sample, int coverage) const
    {
        Blend32(dst, x, y, sample, coverage);
    }
    // The sample narrowed to 32 bits (the high byte of each channel).
    void Put64ToTile32(CImageTile32& dst, int x, int y, uint64_t sample, int coverage) const
    {
        Blend32(dst, x, y, Pixel64To32(&sample), coverage);
    }
    // The writer's colour with the sample's high byte as alpha.
    void Put16ToTile32(CImageTile32& dst, int x, int y, uint16_t sample, int coverage) const
    {
        Blend32(dst, x, y, ColourWithAlpha(uint32_t(sample) >> 8), coverage);
    }
    // The writer's colour with the sample as alpha.
    void Put8ToTile32(CImageTile32& dst, int x, int y, uint8_t sample, int coverage) const
    {
        Blend32(dst, x, y, ColourWithAlpha(sample), coverage);
    }
    // Only at coverage >= 128: the writer's colour with alpha 255 for a set bit 0, else alpha 0.
    void Put1ToTile32(CImageTile32& dst, int x, int y, uint8_t sample, int coverage) const
    {
        if (coverage >= 128)
            Blend32(dst, x, y, ColourWithAlpha((sample & 1) ? 255u : 0u), coverage);
    }

    // ---- Onto 64-bit targets: source-over at alpha16(coverage, opacity) ----
    void Put64ToTile64(CImageTile64& dst, int x, int y, uint64_t sample, int coverage) const
    {
        Blend64(dst, x, y, sample, coverage);
    }
    void Put64ToImage64(CImage64& dst, int x, int y, uint64_t sample, int coverage) const
    {
        Blend64(dst, x, y, sample, coverage);
    }
    // The sample widened to 64 bits (each channel x 257).
    void Put32ToTile64(CImageTile64& dst, int x, int y, uint32_t sample, int coverage) const
    {
        Blend64(dst, x, y, Pixel32To64(&sample), coverage);
    }

    // ---- Onto 8-bit targets: value 255 painted at the sample's strength ----
    // The strength is the sample, times the opacity when that is below 255, times the coverage when that is
    // below 255.
    void Put8ToTile8(CImageTile8& dst, int x, int y, uint8_t sample, int coverage) const
    {
        Paint8(dst, x, y, sample, coverage);
    }
    void Put8ToImage8(CImage8& dst, int x, int y, uint8_t sample, int coverage) const
    {
        Paint8(dst, x, y, sample, coverage);
    }

    // ---- The same-format writes under their per-format names ----
    void WarpPixel32(CImageTile32& dst, int x, int y, uint32_t sample, int coverage) const
    {
        Put32ToTile32(dst, x, y, sample, coverage);
    }
    void WarpPixel64(CImageTile64& dst, int x, int y, uint64_t sample, int coverage) const
    {
        Put64ToTile64(dst, x, y, sample, coverage);
    }
    void WarpPixel16(CImageTile16& dst, int x, int y, uint16_t sample, int coverage) const
    {
        Put16ToTile16(dst, x, y, sample, coverage);
    }
    void WarpPixel8(CImageTile8& dst, int x, int y, uint8_t sample, int coverage) const
    {
        Put8ToTile8(dst, x, y, sample, coverage);
    }
    void WarpPixel1(CImageTile1& dst, int x, int y, uint8_t sample, int coverage) const
    {
        Put1ToTile1(dst, x, y, sample, coverage);
    }

private:
    uint32_t ColourWithAlpha(uint32_t a) const { return (colour & 0x00FFFFFFu) | (a << 24); }

    template <class TDst>
    void Lerp16(TDst& dst, int x, int y, uint16_t value, int coverage) const
    {
        dst.LerpPixel(x, y, value, uint16_t(Alpha16(uint32_t(coverage), uint32_t(opacity))));
    }
    template <class TDst>
    static void SetBit(TDst& dst, int x, int y, uint8_t sample, int coverage)
    {
        if (coverage >= 128 && (sample & 1))
            dst.SetPixel(x, y, 1);
    }
    template <class TDst>
    void Blend32(TDst& dst, int x, int y, uint32_t value, int coverage) const
    {
        dst.BlendPixel(x, y, value, uint8_t(Mul8(uint32_t(coverage), uint32_t(opacity))));
    }
    template <class TDst>
    void Blend64(TDst& dst, int x, int y, uint64_t value, int coverage) const
    {
        dst.BlendPixel(x, y, value, uint16_t(Alpha16(uint32_t(coverage), uint32_t(opacity))));
    }
    template <class TDst>
    void Paint8(TDst& dst, int x, int y, uint8_t sample, int coverage) const
    {
        uint32_t f = opacity == 255 ? sample : Mul8(uint32_t(opacity), sample);
        if (coverage != 255)
            f = Mul8(uint32_t(coverage), f);
        dst.BlendPixel(x, y, 255, uint8_t(f));
    }
};

}  // namespace koru
