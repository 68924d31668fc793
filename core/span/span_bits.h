#pragma once
// Spans from 1-bit mask rows onto 32- and 64-bit rows (the context colour applied where a bit is
// set), and the spans onto 1-bit rows from 1-bit and 16-bit sources.
//
// 1-bit rows are packed least significant bit first: pixel p is bit p & 7 of byte p >> 3. Spans from
// a 1-bit row take the destination row unadvanced with the destination x, and the source row with
// a bit offset; pixel i is destination element dstX + i and source bit srcBit + i.

#include <cstdint>

#include "core/blend/blend_context.h"
#include "core/blend/blend_forms.h"
#include "core/blend/channel_math.h"
#include "core/blend/kernel_table.h"
#include "core/image/bit_runs.h"
#include "core/span/span_func.h"

namespace span_bits_detail {

// Walks a run of count bits from bit offset bit byte by byte: f(byte index, first bit of the run in that
// byte, how many bits of the run it holds, index in the run of its first one).
template <class F>
inline void ForEachByteOfRun(int bit, int count, F&& f)
{
    int byte = bit >> 3, b = bit & 7;
    for (int i = 0; i < count; ++byte) {
        int n = 8 - b;
        if (n > count - i)
            n = count - i;
        f(byte, b, n, i);
        i += n;
        b = 0;
    }
}

// Calls f(i) for every set bit i (0..count-1) of the run; reads only the bytes the run covers.
template <bool Set, class F>
inline void ForEachBit(const uint8_t* srcRow, int srcBit, int count, F&& f)
{
    ForEachByteOfRun(srcBit, count, [&](int byte, int b, int n, int i) {
        unsigned bits = unsigned(Set ? srcRow[byte] : uint8_t(~srcRow[byte])) >> b;
        bits &= (1u << n) - 1u;
        while (bits) {
            f(i + __builtin_ctz(bits));
            bits &= bits - 1u;
        }
    });
}

template <class F>
inline void ForEachSetBit(const uint8_t* srcRow, int srcBit, int count, F&& f)
{
    ForEachBit<true>(srcRow, srcBit, count, f);
}

template <class F>
inline void ForEachClearBit(const uint8_t* srcRow, int srcBit, int count, F&& f)
{
    ForEachBit<false>(srcRow, srcBit, count, f);
}

// Values thresholded onto a 1-bit row, a byte at a time: Kind 0 sets the bits of values at or above the
// threshold, 1 clears them, 2 clears those of values below it. Other bits stay.
template <int Kind, class S>
inline void ThresholdRunToBits(uint8_t* dstRow, int dstBit, const S* __restrict src, int count, S threshold)
{
    ForEachByteOfRun(dstBit, count, [&](int byte, int b, int n, int i) {
        unsigned hits = 0;
        for (int k = 0; k < n; ++k) {
            const bool high = src[i + k] >= threshold;
            hits |= unsigned(Kind == 2 ? !high : high) << (b + k);
        }
        if (!hits)
            return;
        if (Kind == 0)
            dstRow[byte] = uint8_t(dstRow[byte] | hits);
        else
            dstRow[byte] = uint8_t(dstRow[byte] & ~hits);
    });
}

// The mode shapes over the destination format C (TChannels8 or TChannels16). Alpha-locked modes: the
// opaque-destination kernel on every pixel under a set bit.
template <class C, auto Opaque>
inline void MaskLockedRun(const TBlendContext<typename C::Pixel>* ctx, typename C::Pixel* dstRow, int dstX,
                          const uint8_t* srcRow, int srcBit, int count)
{
    typename C::Pixel* __restrict dst = dstRow + dstX;
    const typename C::Pixel colour = ctx->colour;
    const typename C::Opacity o = ctx->opacity;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) { Opaque(&dst[i], &colour, o); });
}

// Plain modes: by the destination alpha, the opaque kernel (full), the colour with its alpha scaled by
// the opacity (empty), or the translucent kernel.
template <class C, auto Opaque, auto Translucent>
inline void MaskKernelPairRun(const TBlendContext<typename C::Pixel>* ctx, typename C::Pixel* dstRow, int dstX,
                              const uint8_t* srcRow, int srcBit, int count)
{
    typename C::Pixel* __restrict dst = dstRow + dstX;
    const typename C::Pixel colour = ctx->colour;
    const typename C::Opacity o = ctx->opacity;
    const typename C::Pixel onEmpty = C::WithAlpha(colour, C::Div(C::Alpha(colour) * o));
    ForEachSetBit(srcRow, srcBit, count, [&](int i) {
        const typename C::Wide da = C::Alpha(dst[i]);
        if (da == C::kMax)
            Opaque(&dst[i], &colour, o);
        else if (da == 0)
            dst[i] = onEmpty;
        else
            Translucent(&dst[i], &colour, o);
    });
}

}  // namespace span_bits_detail

// ---- Per-mode shapes onto 32- and 64-bit rows ----

// Alpha-locked modes: the opaque-destination kernel on every pixel under a set bit.
template <TBlendKernel32 Opaque>
void MaskSpanLocked32(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                      int count)
{
    span_bits_detail::MaskLockedRun<TChannels8, Opaque>(ctx, dstRow, dstX, srcRow, srcBit, count);
}

template <TBlendKernel64 Opaque>
void MaskSpanLocked64(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                      int count)
{
    span_bits_detail::MaskLockedRun<TChannels16, Opaque>(ctx, dstRow, dstX, srcRow, srcBit, count);
}

// Plain modes: by the destination alpha, the opaque kernel (full), the colour with its alpha
// scaled by the opacity (empty), or the translucent kernel.
template <TBlendKernel32 Translucent, TBlendKernel32 Opaque>
void MaskSpanKernelPair32(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow,
                          int srcBit, int count)
{
    span_bits_detail::MaskKernelPairRun<TChannels8, Opaque, Translucent>(ctx, dstRow, dstX, srcRow, srcBit, count);
}

template <TBlendKernel64 Translucent, TBlendKernel64 Opaque>
void MaskSpanKernelPair64(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow,
                          int srcBit, int count)
{
    span_bits_detail::MaskKernelPairRun<TChannels16, Opaque, Translucent>(ctx, dstRow, dstX, srcRow, srcBit,
                                                                          count);
}

// ---- Other spans onto 32-bit rows ----

// Op 0 and the fallback: the colour where the bit is set, 0 where it is clear.
void SpanBitsTo32Set(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                     int count);
// Op 2: the colour where the bit is set.
void SpanBitsTo32Paint(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                       int count);
// Op 3: the pixel's complement (all four bytes) at full opacity, else mixed toward it alpha-locked.
void SpanBitsTo32Invert(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                        int count);
// Op 4: colour mixed in by ((o + 1) x colour alpha) >> 8; transparent pixels are skipped.
void SpanBitsTo32NormalLocked(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow,
                              int srcBit, int count);
// Op 26: each channel moved toward its inverse by the inverted colour x opacity; alpha kept.
void SpanBitsTo32InverseLocked(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow,
                               int srcBit, int count);
// Op 27: source-over of the colour with the opacity.
void SpanBitsTo32Normal(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                        int count);
// Op 50: alpha down by the opacity where the bit is set (to 0 at full opacity).
void SpanBitsTo32Erase(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                       int count);
// Op 51: as op 50 where the bit is clear.
void SpanBitsTo32EraseOutside(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow,
                              int srcBit, int count);

// ---- Other spans onto 64-bit rows ----

// Op 4: alpha-locked normal paint of the colour.
void SpanBitsTo64NormalLocked(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow,
                              int srcBit, int count);
// Op 27 and the fallback: source-over of the colour.
void SpanBitsTo64Normal(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                        int count);
// Op 50: alpha down by the 16-bit opacity where the bit is set (to 0 at full opacity).
void SpanBitsTo64Erase(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                       int count);
// Op 51: as op 50 where the bit is clear.
void SpanBitsTo64EraseOutside(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow,
                              int srcBit, int count);
// Ops 52 and 53: changes nothing (an eraser never paints).
void SpanBitsTo64NoOp(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                      int count);

// ---- Spans onto 1-bit rows ----

// Combines count source bits into the destination with one run kind of CombineBitRun.
template <int Kind>
void SpanBitsToBits(const TBlendContextBits*, uint8_t* dstRow, int dstBit, const uint8_t* srcRow, int srcBit,
                    int count)
{
    if (count > 0)
        koru::CombineBitRun(srcRow, srcBit, count, dstRow, dstBit, Kind);
}

// From 16-bit values, by their top bit: set the bit where the value is 0x8000 or more, clear it
// there, or clear it where the value is below 0x8000. Other bits stay.
void Span16ToBitsSet(const TBlendContextBits* ctx, uint8_t* dstRow, int dstBit, const uint16_t* src, int count);
void Span16ToBitsClear(const TBlendContextBits* ctx, uint8_t* dstRow, int dstBit, const uint16_t* src, int count);
void Span16ToBitsKeep(const TBlendContextBits* ctx, uint8_t* dstRow, int dstBit, const uint16_t* src, int count);

// ---- Getters and wrappers ----

TSpanFuncBitsTo32 GetSpanFuncBitsTo32(const TBlendContext32* ctx);
TSpanFuncBitsTo64 GetSpanFuncBitsTo64(const TBlendContext64* ctx);
TSpanFuncBitsToBits GetSpanFuncBitsToBits(const TBlendContextBits* ctx);
TSpanFunc16ToBits GetSpanFunc16ToBits(const TBlendContextBits* ctx);

// CallSpanBitsTo32 with the span of the context's op.
inline void ApplySpanBitsTo32(const TBlendContext32* ctx, const uint8_t* srcRow, int srcBit, uint32_t* dstRow,
                              int dstX, int count)
{
    CallSpanBitsTo32(ctx, GetSpanFuncBitsTo32(ctx), srcRow, srcBit, dstRow, dstX, count);
}
