/*
 * Converts a layer between 1-bit, 8-bit, 32-bit and 64-bit pixels, and turns vector, text and pen
 * layers into 32-bit ones. ConvertTo asks CanConvertTo first, then fills the target kind's image
 * from the source image, mostly through ConvertTiles with a function that maps one pixel. The
 * ramps supply the colours for 8-bit sources, while the density and ink functions reduce colour to
 * 8 bits or 1 bit. The layer's kind changes only after the pixels are ready, and the clean-up that
 * depends on the kind follows it.
 */
#include <algorithm>
#include <type_traits>

#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_blit.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/tile_convert.h"

namespace {

using tile_convert::ConvertTiles;
using tile_convert::kIsBits;

using koru::CImage1;
using koru::CImage32;
using koru::CImageTile;

constexpr int kSide = 128;

// The 256 results of blending colour with opacities 0..255 onto an empty pixel, as the tiled images'
// single-pixel blend does it (64 bits: the opacity widened by 257).
struct TColourRamp32 {
    uint32_t v[256];
    explicit TColourRamp32(uint32_t colour)
    {
        // Opacity 0 is set to 0 outright, so empty source pixels become wholly empty colour pixels
        // with no trace of the layer colour.
        for (int o = 0; o < 256; ++o)
            v[o] = o == 0 ? 0 : BlendPixelPaint32(0, colour, uint8_t(o));
    }
};
struct TColourRamp64 {
    uint64_t v[256];
    explicit TColourRamp64(uint64_t colour)
    {
        v[0] = 0;
        for (int o = 1; o < 256; ++o) {
            uint64_t p = 0;
            // Multiplying by 257 maps the 8-bit range exactly onto 16 bits: 255 becomes 65535 and
            // 128 becomes 32896.
            BlendPixelOver64(&p, &colour, uint16_t(o * 257));
            v[o] = p;
        }
    }
};

// Density of a colour pixel: white or transparent 0, black 255, blended by alpha.
inline uint8_t Density32(uint32_t c)
{
    const uint32_t a = c >> 24;
    const uint32_t luma = koru::GetLuma32(&c);
    // A luma of 55 gives density 200, which is then blended onto 0 with the pixel's alpha, so a
    // half-transparent pixel comes out lighter than an opaque one of the same colour.
    return a == 0 || luma >= 255 ? 0 : BlendPixelValue8(0, uint8_t(255 - luma), uint8_t(a));
}
inline uint8_t Density64(uint64_t c)
{
    const uint32_t a = uint32_t(c >> 48);
    const uint32_t luma = koru::GetLuma64(&c);
    // Luma and alpha are 16-bit here and lose their low byte: luma 0x8000 becomes 128 and gives
    // density 127 before alpha is applied.
    return a == 0 || luma >= 0xFFFF ? 0 : BlendPixelValue8(0, uint8_t(255 - (luma >> 8)), uint8_t(a >> 8));
}
// Ink of a colour pixel composited over white.
inline uint8_t Ink32(uint32_t c)
{
    // A transparent pixel would leave the white paper as it is, so it can't become ink and the
    // blend is skipped.
    if ((c >> 24) == 0)
        return 0;
    uint32_t p = 0xFFFFFFFFu;
    BlendPixelOver32(&p, &c, 255);
    return koru::GetLuma32(&p) < 128 ? 1 : 0;
}
inline uint8_t Ink64(uint64_t c)
{
    if ((c >> 48) == 0)
        return 0;
    uint64_t p = ~0ull;
    BlendPixelOver64(&p, &c, 0xFFFF);
    return koru::GetLuma64(&p) < 0x7FFF ? 1 : 0;
}

bool LayerConvertIsRasterKind(int kind)
{
    return kind == kLayer1bpp || kind == kLayer8bpp || kind == kLayer32bpp || kind == kLayer64bpp;
}

}  // namespace

// The four raster kinds convert freely among themselves, also to the same kind. Vector, text and
// pen layers can go to 32 bits and nowhere else, so a further kind takes a second conversion.
bool CLayer::CanConvertTo(int to) const
{
    if (!LayerConvertIsRasterKind(to))
        return false;
    const int kind = GetKind();
    if (LayerConvertIsRasterKind(kind))
        return true;
    return to == kLayer32bpp && (kind == kLayerVector || kind == kLayerText || kind == kLayerPen);
}

// Returns true at once if the kind is already right and raster. colourDensity matters only from 1
// bit to 8 bits; progress is passed on to ConvertTiles and isn't used by the vector, text and pen
// cases.
bool CLayer::ConvertTo(int to, bool colourDensity, TProgressFunc progress)
{
    const int from = GetKind();
    if (from == to)
        return LayerConvertIsRasterKind(to);
    if (!CanConvertTo(to))
        return false;
    const int canvasW = m_owner ? m_owner->GetWidth() : m_width;
    const int canvasH = m_owner ? m_owner->GetHeight() : m_height;
    const uint32_t colour = m_props.color;

    // The source pixels stay until the new image is complete, so a conversion that runs out of memory
    // changes nothing.
    bool ok = true;
    switch (from) {
    case kLayer1bpp:
        if (to == kLayer8bpp) {
            // With colourDensity the shade of the layer colour moves into the pixels: a colour of
            // luma 155 gives ink 100. Otherwise set bits become 255 and the colour stays in the
            // properties.
            const uint8_t ink = colourDensity ? uint8_t(255 - koru::GetLuma32(&colour)) : 255;
            ok = ConvertTiles(m_image1, m_image8, [ink](uint8_t bit) { return uint8_t(bit ? ink : 0); }, progress);
            // The shade is now in the density, so the layer colour becomes opaque black; keeping
            // the old one would apply the shade twice. It waits for ok so that a failure leaves
            // the colour alone.
            if (ok && colourDensity)
                m_props.color = 0xFF000000u;
        } else if (to == kLayer32bpp) {
            ok = ConvertTiles(m_image1, m_image32, [colour](uint8_t bit) { return bit ? colour : 0u; }, progress);
        } else {
            const uint64_t wide = koru::Pixel32To64(&colour);
            ok = ConvertTiles(m_image1, m_image64, [wide](uint8_t bit) { return bit ? wide : 0ull; }, progress);
        }
        break;
    case kLayer8bpp:
        if (to == kLayer1bpp) {
            // An active halftone decides the bits, using the layer offset to place its pattern.
            // Without one the density is cut at the middle: 127 gives 0 and 128 gives 1.
            if (m_props.halftoneType != 0 && m_halftone && m_halftone->IsBuilt()) {
                m_image1.Resize(m_image8.Width(), m_image8.Height());
                RenderHalftoneTiles(*m_halftone, m_image1, m_image8, m_image8.GetUsedRect(), m_props.ofsx,
                                    m_props.ofsy);
            } else {
                ok = ConvertTiles(m_image8, m_image1, [](uint8_t v) { return uint8_t(v >= 128 ? 1 : 0); }, progress);
            }
        } else if (to == kLayer32bpp) {
            // A pixel has just 256 possible values, so the blends are done once in the ramp and
            // each pixel costs one lookup.
            const TColourRamp32 ramp(colour);
            ok = ConvertTiles(m_image8, m_image32, [&ramp](uint8_t v) { return ramp.v[v]; }, progress);
        } else {
            const TColourRamp64 ramp(koru::Pixel32To64(&colour));
            ok = ConvertTiles(m_image8, m_image64, [&ramp](uint8_t v) { return ramp.v[v]; }, progress);
        }
        break;
    case kLayer32bpp:
        if (to == kLayer1bpp)
            ok = ConvertTiles(m_image32, m_image1, Ink32, progress);
        else if (to == kLayer8bpp)
            ok = ConvertTiles(m_image32, m_image8, Density32, progress);
        else
            ok = ConvertTiles(m_image32, m_image64,
                              [](uint32_t c) { return (c >> 24) ? koru::Pixel32To64(&c) : 0ull; }, progress);
        break;
    case kLayer64bpp:
        if (to == kLayer1bpp)
            ok = ConvertTiles(m_image64, m_image1, Ink64, progress);
        else if (to == kLayer8bpp)
            ok = ConvertTiles(m_image64, m_image8, Density64, progress);
        else
            ok = ConvertTiles(m_image64, m_image32, [](uint64_t c) { return koru::Pixel64To32(&c); }, progress);
        break;
    case kLayerVector:
        Resize(canvasW, canvasH);
        RasterizeVector();
        break;
    case kLayerText: {
        // Resize changes m_image32, which is also the blit's target, so the text pixels are kept
        // in a copy first. They return at the text offset relative to the layer: 300 against a
        // layer offset of 256 gives column 44.
        koru::CImageTile32 text;
        text.CopyFrom(m_image32);
        Resize(canvasW, canvasH);
        TBlendContext32 ctx;
        ctx.Init(kOpNormal);
        koru::BltRectTile32ToTile32(&ctx, m_image32, m_text.tofsx - m_props.ofsx, m_text.tofsy - m_props.ofsy,
                                    text, 0, 0, text.Width(), text.Height(), nullptr);
        break;
    }
    default:  // pen layers already hold their pixels in the 32-bit image
        break;
    }
    if (!ok) {
        // A failed conversion to 1 bit may have overwritten part of the halftone's image, so it is
        // drawn again from the untouched 8-bit pixels.
        if (from == kLayer8bpp)
            RenderHalftone();  // the 1-bit image is the halftone's
        return false;
    }

    // The kind has to change before the calls below: ResizePyramid, for one, picks the pyramid by
    // GetKind and would otherwise resize the source kind's.
    SetKind(to);
    Touch();
    Optimize();
    FreeUnusedImages();
    ResizePyramid();
    RefreshAll();
    // A layer that no longer holds colour gets its frame bitmaps turned to grey as well, and the
    // frames are redrawn from them.
    if (to == kLayer1bpp || to == kLayer8bpp)
        if (m_frameList.HasFrames()) {
            m_frameList.ConvertBitmapsToGrey();
            m_frameList.Redraw();
        }
    return true;
}
