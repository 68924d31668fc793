#pragma once
// Span functions: one op code applied to one run of pixels. A getter picks the span once per blit
// (or row); wrappers call it only when both rows exist. Every span keeps one contract: a count of
// 0 or less touches nothing; pixel i of the destination depends only on pixel i of the source,
// the context and the read-only tables; spans never clip, never allocate, never write the context.

#include <cstdint>

#include "core/blend/blend_context.h"
#include "core/blend/channel_math.h"
#include "core/image/image.h"
#include "core/span/falloff.h"

// Row span: count pixels of a source row onto as many of a destination row.
template <typename D, typename S>
using TRowSpanFunc = void (*)(const TBlendContext<D>* ctx, D* dst, const S* src, int count);
// Span onto a 1-bit row from a source of pixels (the source already advanced).
template <typename S>
using TSpanToBitsFunc = void (*)(const TBlendContextBits* ctx, uint8_t* dstRow, int dstBit, const S* src,
                                 int count);
// Span from a 1-bit row; the destination row is not advanced.
template <typename D>
using TSpanFromBitsFunc = void (*)(const TBlendContext<D>* ctx, D* dstRow, int dstX, const uint8_t* srcRow,
                                   int srcBit, int count);
// 1-bit onto 1-bit rows.
using TSpanBitsToBitsFunc = void (*)(const TBlendContextBits* ctx, uint8_t* dstRow, int dstBit,
                                     const uint8_t* srcRow, int srcBit, int count);
// Constant value onto a run of one row; x is the run's first pixel.
template <typename D>
using TFillSpanFunc = void (*)(const TBlendContext<D>* ctx, D* row, int x, int count);
// Antialiased constant fill over [x0, x1) of a row of the given width.
template <typename D>
using TFillSpanAAFunc = void (*)(const TBlendContext<D>* ctx, D* row, int width, double x0, double x1);

using TSpanFunc32To32 = TRowSpanFunc<uint32_t, uint32_t>;
using TSpanFunc32To64 = TRowSpanFunc<uint64_t, uint32_t>;
using TSpanFunc32To8 = TRowSpanFunc<uint8_t, uint32_t>;
using TSpanFunc32ToBits = TSpanToBitsFunc<uint32_t>;
using TSpanFunc64To16 = TRowSpanFunc<uint16_t, uint64_t>;
using TSpanFunc64To32 = TRowSpanFunc<uint32_t, uint64_t>;
using TSpanFunc64To64 = TRowSpanFunc<uint64_t, uint64_t>;
using TSpanFunc16ToBits = TSpanToBitsFunc<uint16_t>;
using TSpanFunc16To8 = TRowSpanFunc<uint8_t, uint16_t>;
using TSpanFunc16To16 = TRowSpanFunc<uint16_t, uint16_t>;
using TSpanFunc16To32 = TRowSpanFunc<uint32_t, uint16_t>;
using TSpanFunc16To64 = TRowSpanFunc<uint64_t, uint16_t>;
using TSpanFunc8ToBits = TSpanToBitsFunc<uint8_t>;
using TSpanFunc8To8 = TRowSpanFunc<uint8_t, uint8_t>;
using TSpanFunc8To16 = TRowSpanFunc<uint16_t, uint8_t>;
using TSpanFunc8To32 = TRowSpanFunc<uint32_t, uint8_t>;
using TSpanFunc8To64 = TRowSpanFunc<uint64_t, uint8_t>;
using TSpanFuncBitsTo32 = TSpanFromBitsFunc<uint32_t>;
using TSpanFuncBitsTo64 = TSpanFromBitsFunc<uint64_t>;
using TSpanFuncBitsToBits = TSpanBitsToBitsFunc;

// ---- Wrappers: positions are in pixels of each row's own format ----

template <typename D, typename S>
inline void CallRowSpan(const TBlendContext<D>* ctx, TRowSpanFunc<D, S> span, const S* srcRow, int srcX, D* dstRow,
                        int dstX, int count)
{
    if (srcRow && dstRow)
        span(ctx, dstRow + dstX, srcRow + srcX, count);
}

template <typename S>
inline void CallSpanToBits(const TBlendContextBits* ctx, TSpanToBitsFunc<S> span, const S* srcRow, int srcX,
                           uint8_t* dstRow, int dstBit, int count)
{
    if (srcRow && dstRow)
        span(ctx, dstRow, dstBit, srcRow + srcX, count);
}

template <typename D>
inline void CallSpanFromBits(const TBlendContext<D>* ctx, TSpanFromBitsFunc<D> span, const uint8_t* srcRow,
                             int srcBit, D* dstRow, int dstX, int count)
{
    if (srcRow && dstRow)
        span(ctx, dstRow, dstX, srcRow, srcBit, count);
}

#define INKTHISTLE_ROW_SPAN_WRAPPER(Name, D, S)                                                                 \
    inline void Name(const TBlendContext<D>* ctx, TRowSpanFunc<D, S> span, const S* srcRow, int srcX, D* dstRow, \
                     int dstX, int count)                                                                       \
    {                                                                                                           \
        CallRowSpan<D, S>(ctx, span, srcRow, srcX, dstRow, dstX, count);                                         \
    }
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan32To32, uint32_t, uint32_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan32To64, uint64_t, uint32_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan32To8, uint8_t, uint32_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan64To32, uint32_t, uint64_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan64To64, uint64_t, uint64_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan64To16, uint16_t, uint64_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan16To16, uint16_t, uint16_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan16To32, uint32_t, uint16_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan16To64, uint64_t, uint16_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan16To8, uint8_t, uint16_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan8To8, uint8_t, uint8_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan8To16, uint16_t, uint8_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan8To32, uint32_t, uint8_t)
INKTHISTLE_ROW_SPAN_WRAPPER(CallSpan8To64, uint64_t, uint8_t)
#undef INKTHISTLE_ROW_SPAN_WRAPPER

#define INKTHISTLE_TO_BITS_WRAPPER(Name, S)                                                                  \
    inline void Name(const TBlendContextBits* ctx, TSpanToBitsFunc<S> span, const S* srcRow, int srcX,       \
                     uint8_t* dstRow, int dstBit, int count)                                                 \
    {                                                                                                        \
        CallSpanToBits<S>(ctx, span, srcRow, srcX, dstRow, dstBit, count);                                    \
    }
INKTHISTLE_TO_BITS_WRAPPER(CallSpan32ToBits, uint32_t)
INKTHISTLE_TO_BITS_WRAPPER(CallSpan16ToBits, uint16_t)
INKTHISTLE_TO_BITS_WRAPPER(CallSpan8ToBits, uint8_t)
#undef INKTHISTLE_TO_BITS_WRAPPER

inline void CallSpanBitsTo32(const TBlendContext32* ctx, TSpanFuncBitsTo32 span, const uint8_t* srcRow, int srcBit,
                             uint32_t* dstRow, int dstX, int count)
{
    CallSpanFromBits<uint32_t>(ctx, span, srcRow, srcBit, dstRow, dstX, count);
}

inline void CallSpanBitsTo64(const TBlendContext64* ctx, TSpanFuncBitsTo64 span, const uint8_t* srcRow, int srcBit,
                             uint64_t* dstRow, int dstX, int count)
{
    CallSpanFromBits<uint64_t>(ctx, span, srcRow, srcBit, dstRow, dstX, count);
}

// The destination pixel as the span would leave it; the caller's pixel is not written.
template <typename D, typename S>
inline D SpanPixel(const TBlendContext<D>* ctx, TRowSpanFunc<D, S> span, D dst, S src)
{
    D local = dst;
    span(ctx, &local, &src, 1);
    return local;
}

template <typename S>
inline uint8_t SpanPixelToBits(const TBlendContextBits* ctx, TSpanToBitsFunc<S> span, uint8_t dstBit, S src)
{
    uint8_t local = dstBit & 1;
    span(ctx, &local, 0, &src, 1);
    return local & 1;
}

// The byte after the span ran on its bit 0 (the other bits as they were); the caller's byte is not written.
template <typename S>
inline uint8_t SpanPixelInByte(const TBlendContextBits* ctx, TSpanToBitsFunc<S> span, uint8_t byte, S src)
{
    span(ctx, &byte, 0, &src, 1);
    return byte;
}

// ---- Texture and falloff modulation of an 8-bit coverage c at run index i ----

template <typename D>
inline uint32_t ModulateByTexture(const TBlendContext<D>* ctx, int i, uint32_t c)
{
    const koru::CImage8* tex = ctx->texture;
    if (!tex)
        return c;
    uint8_t v = 0;
    tex->GetPixelWrap(&v, ctx->curX + ctx->textureOffsetX + i, ctx->curY + ctx->textureOffsetY);
    const uint32_t s = uint32_t(ctx->textureStrength);
    switch (ctx->textureMode) {
    case 0:
        return R8((255 - s) * c + s * R8(v * c));
    case 1: {
        uint32_t k = 255u - v;
        if (s != 255)
            k = R8(s * k);
        return c > k ? c - k : 0;
    }
    case 2:
        c = R8(v * c);
        return s != 255 ? R8(s * c) : c;
    default:
        return c;
    }
}

// Squared distances are formed in 64 bits (equal to the 32-bit result wherever that did not wrap);
// a profile with no divisor leaves coverage unchanged rather than dividing by zero.
template <typename D>
inline uint32_t ModulateByFalloff(const TBlendContext<D>* ctx, int i, uint32_t c)
{
    const TFalloff* f = ctx->falloff;
    if (!f || f->divisor <= 0)
        return c;
    const int64_t dx = int64_t(ctx->curX) + i - f->centreX;
    const int64_t dy = int64_t(ctx->curY) - f->centreY;
    const int64_t d = dx * dx + dy * dy;
    if (d >= f->bound)
        return 0;
    const uint64_t t = f->table[(4 * d) / f->divisor] * uint64_t(c) + 1;
    return uint32_t(((t >> 8) + t) >> 8);
}
