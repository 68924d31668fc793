/*
 * Paints one context colour into a row along two paths. The whole-pixel path picks a span by the
 * context's op, taking the two normal modes from the fast-span table and the others from here, and
 * that span walks the run. The antialiased path ignores the op and turns real-valued ends into
 * per-pixel weights for the normal kernels. Null rows are stopped in the dispatchers and in the
 * antialiased template, so the individual spans need a real row.
 */
#include "core/span/fill_span32.h"

#include <algorithm>
#include <cmath>

#include "core/blend/blend_kernels.h"
#include "core/blend/kernel_table.h"
#include "core/span/span_fast.h"
#include "core/span/span_shared.h"

using namespace span_detail;

// ---- 32-bit rows ----

void FillSpan32Set(const TBlendContext32* ctx, uint32_t* row, int x, int count)
{
    // The colour goes in as it stands, alpha included; the opacity plays no part.
    StoreRun(row, x, count, ctx->colour);
}

void FillSpan32NormalLocked(const TBlendContext32* ctx, uint32_t* row, int x, int count)
{
    KernelRun<BlendPixelAlphaLocked32>(row, x, count, ctx->colour, ctx->opacity);
}

namespace {

// What an empty pixel becomes: the colour, with alpha R8(ca x o) below full opacity.
inline uint32_t OntoEmpty32(uint32_t c, uint32_t o)
{
    // Colour alpha 128 at opacity 128 gives R8(16384) = 64. At 255 the scaling would change
    // nothing.
    return o == 255 ? c : WithAlpha32(c, R8((c >> 24) * o));
}

// An empty pixel takes the colour in every mode, subtract and multiply included; the kernels see
// only pixels with some alpha.
template <TBlendKernel32 Opaque, TBlendKernel32 Translucent>
void FillKernelPair32(const TBlendContext32* ctx, uint32_t* row, int x, int count)
{
    const uint32_t c = ctx->colour;
    const uint8_t o = ctx->opacity;
    const uint32_t empty = OntoEmpty32(c, o);
    // Nothing is clipped here: the caller keeps x .. x + count - 1 inside the row.
    uint32_t* p = row + x;
    for (int i = 0; i < count; ++i) {
        const uint32_t da = p[i] >> 24;
        if (da == 0)
            p[i] = empty;
        else if (da == 255)
            Opaque(p + i, &c, o);
        else
            Translucent(p + i, &c, o);
    }
}

}  // namespace

void FillSpan32Normal(const TBlendContext32* ctx, uint32_t* row, int x, int count)
{
    // An opaque colour at full opacity hides what lies below, so a store is enough. Add, subtract
    // and multiply still depend on the destination and have no such shortcut.
    if ((ctx->colour >> 24) == 255 && ctx->opacity == 255)
        FillSpan32Set(ctx, row, x, count);
    else
        FillKernelPair32<BlendPixelAlphaLocked32, BlendPixelOver32>(ctx, row, x, count);
}

void FillSpan32Add(const TBlendContext32* ctx, uint32_t* row, int x, int count)
{
    FillKernelPair32<BlendAddOpaque32, BlendAddTranslucent32>(ctx, row, x, count);
}

void FillSpan32Subtract(const TBlendContext32* ctx, uint32_t* row, int x, int count)
{
    FillKernelPair32<BlendSubOpaque32, BlendSubTranslucent32>(ctx, row, x, count);
}

void FillSpan32Multiply(const TBlendContext32* ctx, uint32_t* row, int x, int count)
{
    FillKernelPair32<BlendMulOpaque32, BlendMulTranslucent32>(ctx, row, x, count);
}

// The choice holds for the current op only; a caller that keeps the pointer must ask again when
// the op changes, and must test for a null row itself.
TFillSpanFunc<uint32_t> GetFillFunc32(const TBlendContext32* ctx)
{
    switch (ctx->op) {
    case kOpNormalLocked:
        return GetFastSpans().fillLocked32;
    case kOpNormal:
        return GetFastSpans().fillNormal32;
    case kOpAdd:
        return FillSpan32Add;
    case kOpSub:
        return FillSpan32Subtract;
    case kOpMul:
        return FillSpan32Multiply;
    default:
        return FillSpan32Set;
    }
}

void FillSpan32(const TBlendContext32* ctx, uint32_t* row, int x, int count)
{
    if (row)
        GetFillFunc32(ctx)(ctx, row, x, count);
}

// ---- 64-bit rows ----

void FillSpan64Set(const TBlendContext64* ctx, uint64_t* row, int x, int count)
{
    StoreRun(row, x, count, ctx->colour);
}

void FillSpan64NormalLocked(const TBlendContext64* ctx, uint64_t* row, int x, int count)
{
    KernelRun<BlendPixelAlphaLocked64>(row, x, count, ctx->colour, ctx->opacity);
}

void FillSpan64Normal(const TBlendContext64* ctx, uint64_t* row, int x, int count)
{
    // Unlike the 32-bit form, there is no split by destination alpha and no store shortcut.
    KernelRun<BlendPixelOver64>(row, x, count, ctx->colour, ctx->opacity);
}

void FillSpan64(const TBlendContext64* ctx, uint64_t* row, int x, int count)
{
    if (!row)
        return;
    switch (ctx->op) {
    case kOpNormalLocked:
        GetFastSpans().fillLocked64(ctx, row, x, count);
        break;
    case kOpNormal:
        GetFastSpans().fillNormal64(ctx, row, x, count);
        break;
    default:
        FillSpan64Set(ctx, row, x, count);
        break;
    }
}

// ---- Antialiased runs ----

namespace {

// One run, for either pixel width. Weights are R8 of an 8-bit coverage times the opacity; inner pixels
// take the opacity itself. The ends' pixel numbers are taken before clamping, so an end outside the row
// gets no partial weight; they stay doubles so that far-off ends cannot overflow an int.
template <class P, class Opacity, uint64_t Full, void (*Locked)(P*, const P*, Opacity),
          void (*Over)(P*, const P*, Opacity)>
void FillRunAA(P colour, Opacity o, P* row, int width, double x0, double x1)
{
    if (!row || width <= 0)
        return;
    double lo = std::min(x0, x1), hi = std::max(x0, x1);
    // Written as negated tests so that a NaN in lo or hi returns as well.
    if (!(hi >= 0.0) || !(lo < double(width)))
        return;
    const double first = std::trunc(lo), last = std::trunc(hi);
    if (lo < 0.0)
        lo = 0.0;
    // With width 10, an end at 9.5 stays and gives pixel 9 a partial weight, while an end at 12
    // becomes 9 and, as last is still 12, pixel 9 takes the full opacity.
    if (hi >= double(width))
        hi = double(width - 1);
    const double fracLo = lo - std::trunc(lo), fracHi = hi - std::trunc(hi);
    const int start = int(lo), end = int(hi);
    if (first == last) {
        // Both ends in one pixel: 2.25 to 2.75 covers half of pixel 2, so k = 127.
        const uint32_t k = uint32_t(255.0 * (fracHi - fracLo));
        Over(row + start, &colour, Opacity(R8(k * o)));
        return;
    }
    // The first pixel is covered from the end rightwards: 2.25 gives 255 - 63 = 192. The last is
    // covered up to its end, so 5.25 gives 63 and a whole 5.0 gives pixel 5 weight 0.
    const Opacity firstWeight = Opacity(R8((255u - uint32_t(255.0 * fracLo)) * o));
    const Opacity lastWeight = Opacity(R8(uint32_t(255.0 * fracHi) * o));
    for (int i = start; i <= end; ++i) {
        Opacity w = o;
        if (double(i) == first)
            w = firstWeight;
        else if (double(i) == last)
            w = lastWeight;
        P* p = row + i;
        // The shift leaves the alpha alone: 24 bits for 32-bit pixels, 48 for 64-bit ones. Full
        // alpha stays as it is under Locked; other pixels need Over to work out a new alpha.
        if ((*p >> (sizeof(P) * 8 - sizeof(Opacity) * 8)) == Full)
            Locked(p, &colour, w);
        else
            Over(p, &colour, w);
    }
}

}  // namespace

void FillSpanAA32(const TBlendContext32* ctx, uint32_t* row, int width, double x0, double x1)
{
    FillRunAA<uint32_t, uint8_t, 255, BlendPixelAlphaLocked32, BlendPixelOver32>(ctx->colour, ctx->opacity, row,
                                                                                 width, x0, x1);
}

void FillSpanAA64(const TBlendContext64* ctx, uint64_t* row, int width, double x0, double x1)
{
    FillRunAA<uint64_t, uint16_t, 65535, BlendPixelAlphaLocked64, BlendPixelOver64>(ctx->colour, ctx->opacity, row,
                                                                                    width, x0, x1);
}
