/*
 * Derives inverted 16-bit grey and 16-bit-per-channel forms of a stroke's two colours on request,
 * and resets paint parameters, optionally taking radius and alpha from a brush.
 */
#include "brush/base/stroke_style.h"

#include "brush/base/brush_info.h"
#include "core/image/pixel_helpers.h"

namespace {

uint32_t InvGrey16(uint32_t c) { return (255u - koru::GetLuma32(&c)) * 257u; }

uint64_t Widen64(uint32_t c)
{
    uint64_t out = 0;
    // Byte k lands in 16-bit lane k; x 257 repeats the byte, so 0x80 becomes 0x8080.
    for (int k = 0; k < 4; ++k)
        out |= uint64_t((c >> (8 * k)) & 0xFFu) * 257u << (16 * k);
    return out;
}

}  // namespace

uint32_t TStrokeStyle::ColorAsInvGrey16() const { return InvGrey16(color); }
uint32_t TStrokeStyle::Color2AsInvGrey16() const { return InvGrey16(backColor); }
uint64_t TStrokeStyle::ColorAs64() const { return Widen64(color); }
uint64_t TStrokeStyle::Color2As64() const { return Widen64(backColor); }

void InitStrokeColor(TPaintParams& params) { params = TPaintParams(); }

void InitPaintParamsFromBrush(TPaintParams& params, const CBrushInfo& brush)
{
    InitStrokeColor(params);
    params.radius = brush.GetRadius();
    params.opacity = brush.alpha;
}
