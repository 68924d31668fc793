// Op 56 dab spans from 8-bit coverage rows, the op-56 fill of 8-bit rows and the 8-bit add span.

#include "core/span/span8_dab.h"

#include "core/span/gamma_kernels.h"
#include "core/span/span8.h"

using namespace span8_detail;
using namespace span_detail;

namespace {

template <bool kTex, bool kFall>
void Max16(const TBlendContext16* ctx, uint16_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    const uint64_t v = ctx->colour, o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        if (c == 0)
            continue;
        c = Falloff<kFall>(ctx, i, c);
        c = Texture<kTex>(ctx, i, c);
        const uint64_t d = v == 0xffff ? uint64_t(c) * 257 : R16(v * c * 257);
        const uint64_t n = LerpValue<TValue16>(dst[i], d, o);
        if (n > dst[i])
            dst[i] = uint16_t(n);
    }
}

// The 16-bit alpha is R8(o x c), 65534 for a full dab at full opacity; kept as it is, since the
// stroke merge of the brush code decides about rescaling.
template <bool kTex, bool kFall>
void AlphaMax64(const TBlendContext64* ctx, uint64_t* __restrict dst, const uint8_t* __restrict src, int count)
{
    const uint64_t colour = ctx->colour;
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        uint32_t c = src[i];
        if (c == 0)
            continue;
        c = Texture<kTex>(ctx, i, c);
        c = Falloff<kFall>(ctx, i, c);
        BlendPixelMaxAlpha64(&dst[i], colour, uint16_t(R8(o * c)));
    }
}

}  // namespace

void Span8To16Max(const TBlendContext16* ctx, uint16_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, true, [&](auto tex, auto fall) { Max16<tex, fall>(ctx, dst, src, count); });
}

void Span8To64AlphaMax(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count)
{
    WithModulation(ctx, count, true, [&](auto tex, auto fall) { AlphaMax64<tex, fall>(ctx, dst, src, count); });
}

void Span8To8Max(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count)
{
    const uint32_t o = ctx->opacity;
    for (int i = 0; i < count; ++i) {
        const uint32_t n = LerpValue<TValue8>(dst[i], src[i], o);
        if (n > dst[i])
            dst[i] = uint8_t(n);
    }
}

void FillSpan8Max(const TBlendContext8* ctx, uint8_t* row, int x, int count)
{
    if (row)
        RaiseRun(row, x, count, uint8_t(ScaleByOpacity<TValue8>(ctx->colour, ctx->opacity)));
}

void Span8To8Add(const TBlendContext8* ctx, uint8_t* dst, const uint8_t* src, int count)
{
    const uint8_t o = ctx->opacity;
    for (int i = 0; i < count; ++i)
        AddChannelWeighted8(&dst[i], &src[i], o);
}
