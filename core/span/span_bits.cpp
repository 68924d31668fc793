#include "core/span/span_bits.h"

#include <array>
#include <cstddef>
#include <utility>

#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"

namespace {

using span_bits_detail::ForEachClearBit;
using span_bits_detail::ForEachSetBit;

constexpr uint32_t kRgb32 = 0x00FFFFFFu;
constexpr uint64_t kRgb64 = 0x0000FFFFFFFFFFFFull;

// Alpha down by o (to 0 at full opacity); colour kept.
inline uint32_t ErasedAlpha32(uint32_t p, uint32_t o)
{
    const uint32_t a = p >> 24;
    const uint32_t na = o == 255 ? 0 : (a > o ? a - o : 0);
    return (p & kRgb32) | (na << 24);
}

inline uint64_t ErasedAlpha64(uint64_t p, uint64_t o)
{
    const uint64_t a = p >> 48;
    const uint64_t na = o == 0xFFFF ? 0 : (a > o ? a - o : 0);
    return (p & kRgb64) | (na << 48);
}

// One instantiation of a per-mode shape for every mode, indexed by the mode's place in its run.
template <std::size_t... I>
constexpr std::array<TSpanFuncBitsTo32, kOpModeRun> MakeLocked32(std::index_sequence<I...>)
{
    return {{&MaskSpanLocked32<kModeKernels[I].opaque32>...}};
}
template <std::size_t... I>
constexpr std::array<TSpanFuncBitsTo32, kOpModeRun> MakePair32(std::index_sequence<I...>)
{
    return {{&MaskSpanKernelPair32<kModeKernels[I].translucent32, kModeKernels[I].opaque32>...}};
}
template <std::size_t... I>
constexpr std::array<TSpanFuncBitsTo64, kOpModeRun> MakeLocked64(std::index_sequence<I...>)
{
    return {{&MaskSpanLocked64<kModeKernels[I].opaque64>...}};
}
template <std::size_t... I>
constexpr std::array<TSpanFuncBitsTo64, kOpModeRun> MakePair64(std::index_sequence<I...>)
{
    return {{&MaskSpanKernelPair64<kModeKernels[I].translucent64, kModeKernels[I].opaque64>...}};
}

constexpr auto kModes = std::make_index_sequence<kOpModeRun>();
constexpr std::array<TSpanFuncBitsTo32, kOpModeRun> kLocked32 = MakeLocked32(kModes);
constexpr std::array<TSpanFuncBitsTo32, kOpModeRun> kPair32 = MakePair32(kModes);
constexpr std::array<TSpanFuncBitsTo64, kOpModeRun> kLocked64 = MakeLocked64(kModes);
constexpr std::array<TSpanFuncBitsTo64, kOpModeRun> kPair64 = MakePair64(kModes);

// Writes bit values of up to 8 pixels into one byte of a 1-bit row: hits marks the pixels the
// source selects; Kind 0 sets them, 1 clears them.
template <int Kind>
inline void ApplyHits(uint8_t* p, unsigned hits)
{
    if (Kind == 0)
        *p = uint8_t(*p | hits);
    else
        *p = uint8_t(*p & ~hits);
}

// Kind 0: set where v >= 0x8000; 1: clear where v >= 0x8000; 2: clear where v < 0x8000.
template <int Kind>
void Span16ToBitsT(uint8_t* dstRow, int dstBit, const uint16_t* __restrict src, int count)
{
    uint8_t* p = dstRow + (dstBit >> 3);
    int b = dstBit & 7;
    for (int i = 0; i < count; ++p) {
        int n = 8 - b;
        if (n > count - i)
            n = count - i;
        unsigned hits = 0;
        for (int k = 0; k < n; ++k) {
            const bool high = src[i + k] >= 0x8000;
            hits |= unsigned(Kind == 2 ? !high : high) << (b + k);
        }
        if (hits)
            ApplyHits<Kind == 0 ? 0 : 1>(p, hits);
        i += n;
        b = 0;
    }
}

}  // namespace

// ---- Onto 32-bit rows ----

void SpanBitsTo32Set(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                     int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint32_t colour = ctx->colour;
    const uint8_t* p = srcRow + (srcBit >> 3);
    int b = srcBit & 7;
    for (int i = 0; i < count; ++p) {
        int n = 8 - b;
        if (n > count - i)
            n = count - i;
        const unsigned bits = unsigned(*p) >> b;
        for (int k = 0; k < n; ++k)
            dst[i + k] = ((bits >> k) & 1u) ? colour : 0u;
        i += n;
        b = 0;
    }
}

void SpanBitsTo32Paint(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                       int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint32_t colour = ctx->colour;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) { dst[i] = colour; });
}

void SpanBitsTo32Invert(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                        int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint8_t o = ctx->opacity;
    if (o == 255) {
        ForEachSetBit(srcRow, srcBit, count, [&](int i) { dst[i] = ~dst[i]; });
        return;
    }
    ForEachSetBit(srcRow, srcBit, count, [&](int i) {
        // The complement's colour, mixed in by the opacity alone (its inverted alpha would weigh it).
        const uint32_t v = ~dst[i] | 0xFF000000u;
        BlendPixelAlphaLocked32(&dst[i], &v, o);
    });
}

void SpanBitsTo32NormalLocked(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow,
                              int srcBit, int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint32_t colour = ctx->colour;
    const uint32_t o = ctx->opacity;
    const uint32_t ca = colour >> 24;
    if (ca == 255 && o == 255) {
        ForEachSetBit(srcRow, srcBit, count, [&](int i) {
            if (dst[i] >> 24)
                dst[i] = (dst[i] & ~kRgb32) | (colour & kRgb32);
        });
        return;
    }
    const uint32_t e = ((o + 1) * ca) >> 8;
    const uint32_t ne = 256 - e;
    const uint32_t cb = colour & 0xFF, cg = (colour >> 8) & 0xFF, cr = (colour >> 16) & 0xFF;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) {
        const uint32_t p = dst[i];
        if (!(p >> 24))
            return;
        const uint32_t b = (cb * e + (p & 0xFF) * ne) >> 8;
        const uint32_t g = (cg * e + ((p >> 8) & 0xFF) * ne) >> 8;
        const uint32_t r = (cr * e + ((p >> 16) & 0xFF) * ne) >> 8;
        dst[i] = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
    });
}

void SpanBitsTo32InverseLocked(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow,
                               int srcBit, int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint32_t colour = ctx->colour;
    const int32_t o = ctx->opacity;
    int32_t k[3];
    for (int c = 0; c < 3; ++c)
        k[c] = ((255 - int32_t((colour >> (8 * c)) & 0xFF)) * o) / 255;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) {
        const uint32_t p = dst[i];
        uint32_t out = p & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const int32_t d = int32_t((p >> (8 * c)) & 0xFF);
            out |= uint32_t(d + ((255 - 2 * d) * k[c]) / 255) << (8 * c);
        }
        dst[i] = out;
    });
}

void SpanBitsTo32Normal(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                        int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint32_t colour = ctx->colour;
    const uint8_t o = ctx->opacity;
    const uint32_t ca = colour >> 24;
    const uint32_t e = ((uint32_t(o) + 1) * ca) >> 8;
    const uint32_t ne = 256 - e;
    const uint32_t onEmpty = o == 255 ? colour : (colour & kRgb32) | (e << 24);
    const bool solid = ca == 255 && o == 255;
    const uint32_t cb = colour & 0xFF, cg = (colour >> 8) & 0xFF, cr = (colour >> 16) & 0xFF;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) {
        const uint32_t p = dst[i];
        const uint32_t da = p >> 24;
        if (da == 0) {
            dst[i] = onEmpty;
        } else if (solid) {
            dst[i] = colour;
        } else if (da == 255) {
            const uint32_t b = (cb * e + (p & 0xFF) * ne) >> 8;
            const uint32_t g = (cg * e + ((p >> 8) & 0xFF) * ne) >> 8;
            const uint32_t r = (cr * e + ((p >> 16) & 0xFF) * ne) >> 8;
            dst[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
        } else {
            BlendPixelOver32(&dst[i], &colour, o);
        }
    });
}

void SpanBitsTo32Erase(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                       int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint32_t o = ctx->opacity;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) { dst[i] = ErasedAlpha32(dst[i], o); });
}

void SpanBitsTo32EraseOutside(const TBlendContext32* ctx, uint32_t* dstRow, int dstX, const uint8_t* srcRow,
                              int srcBit, int count)
{
    uint32_t* __restrict dst = dstRow + dstX;
    const uint32_t o = ctx->opacity;
    ForEachClearBit(srcRow, srcBit, count, [&](int i) { dst[i] = ErasedAlpha32(dst[i], o); });
}

// ---- Onto 64-bit rows ----

void SpanBitsTo64NormalLocked(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow,
                              int srcBit, int count)
{
    uint64_t* __restrict dst = dstRow + dstX;
    const uint64_t colour = ctx->colour;
    const uint16_t o = ctx->opacity;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) { BlendPixelAlphaLocked64(&dst[i], &colour, o); });
}

void SpanBitsTo64Normal(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                        int count)
{
    uint64_t* __restrict dst = dstRow + dstX;
    const uint64_t colour = ctx->colour;
    const uint16_t o = ctx->opacity;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) { BlendPixelOver64(&dst[i], &colour, o); });
}

void SpanBitsTo64Erase(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow, int srcBit,
                       int count)
{
    uint64_t* __restrict dst = dstRow + dstX;
    const uint64_t o = ctx->opacity;
    ForEachSetBit(srcRow, srcBit, count, [&](int i) { dst[i] = ErasedAlpha64(dst[i], o); });
}

void SpanBitsTo64EraseOutside(const TBlendContext64* ctx, uint64_t* dstRow, int dstX, const uint8_t* srcRow,
                              int srcBit, int count)
{
    uint64_t* __restrict dst = dstRow + dstX;
    const uint64_t o = ctx->opacity;
    ForEachClearBit(srcRow, srcBit, count, [&](int i) { dst[i] = ErasedAlpha64(dst[i], o); });
}

void SpanBitsTo64NoOp(const TBlendContext64*, uint64_t*, int, const uint8_t*, int, int) {}

// ---- Onto 1-bit rows ----

void Span16ToBitsSet(const TBlendContextBits*, uint8_t* dstRow, int dstBit, const uint16_t* src, int count)
{
    Span16ToBitsT<0>(dstRow, dstBit, src, count);
}

void Span16ToBitsClear(const TBlendContextBits*, uint8_t* dstRow, int dstBit, const uint16_t* src, int count)
{
    Span16ToBitsT<1>(dstRow, dstBit, src, count);
}

void Span16ToBitsKeep(const TBlendContextBits*, uint8_t* dstRow, int dstBit, const uint16_t* src, int count)
{
    Span16ToBitsT<2>(dstRow, dstBit, src, count);
}

// ---- Getters ----

TSpanFuncBitsTo32 GetSpanFuncBitsTo32(const TBlendContext32* ctx)
{
    const int op = ctx->op;
    switch (op) {
    case kOpOr: return SpanBitsTo32Paint;
    case kOpInvert: return SpanBitsTo32Invert;
    case kOpNormalLocked: return SpanBitsTo32NormalLocked;
    case kOpInverseLocked: return SpanBitsTo32InverseLocked;
    case kOpNormal: return SpanBitsTo32Normal;
    // A set bit is full coverage, so the proportional erases are the plain ones: an eraser never paints.
    case kOpErase:
    case kOpEraseProportional: return SpanBitsTo32Erase;
    case kOpEraseOutside:
    case kOpEraseProportionalOutside: return SpanBitsTo32EraseOutside;
    default: break;
    }
    if (op > kOpNormalLocked && op < kOpInverseLocked)
        return kLocked32[size_t(ModeOpIndex(op))];
    if (op > kOpNormal && op <= kOpInverse)
        return kPair32[size_t(ModeOpIndex(op))];
    return SpanBitsTo32Set;
}

// Inverse (26, 49) takes the shapes with the table's kernels, which leave non-transparent pixels alone.
// The erase ops never paint: 50 and 51 erase by the opacity, 52 and 53 change nothing.
TSpanFuncBitsTo64 GetSpanFuncBitsTo64(const TBlendContext64* ctx)
{
    const int op = ctx->op;
    switch (op) {
    case kOpNormalLocked: return SpanBitsTo64NormalLocked;
    case kOpErase: return SpanBitsTo64Erase;
    case kOpEraseOutside: return SpanBitsTo64EraseOutside;
    case kOpEraseProportional:
    case kOpEraseProportionalOutside: return SpanBitsTo64NoOp;
    default: break;
    }
    if (op > kOpNormalLocked && op <= kOpInverseLocked)
        return kLocked64[size_t(ModeOpIndex(op))];
    if (op > kOpNormal && op <= kOpInverse)
        return kPair64[size_t(ModeOpIndex(op))];
    return SpanBitsTo64Normal;
}

TSpanFuncBitsToBits GetSpanFuncBitsToBits(const TBlendContextBits* ctx)
{
    switch (ctx->op) {
    case kOpAnd: return SpanBitsToBits<koru::kBitRunAnd>;
    case kOpOr:
    case kOpMax: return SpanBitsToBits<koru::kBitRunOr>;
    case kOpInvert: return SpanBitsToBits<koru::kBitRunXor>;
    case kOpSubLocked: return SpanBitsToBits<koru::kBitRunAndNot>;
    default: return SpanBitsToBits<koru::kBitRunSet>;
    }
}

TSpanFunc16ToBits GetSpanFunc16ToBits(const TBlendContextBits* ctx)
{
    switch (ctx->op) {
    case kOpSubLocked:
    case kOpErase:
    case kOpThresholdFade: return Span16ToBitsClear;
    case kOpSubtractOutside: return Span16ToBitsKeep;
    default: return Span16ToBitsSet;
    }
}
