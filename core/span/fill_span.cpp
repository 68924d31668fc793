// Constant and antialiased fills of 1-, 8- and 16-bit rows.

#include "core/span/fill_span.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/blend/blend_mode.h"
#include "core/image/bit_runs.h"
#include "core/span/span8_dab.h"
#include "core/span/span_shared.h"

using namespace span_detail;

namespace {

// The shared steps of the antialiased 8- and 16-bit fills. draw(i, w) paints pixel i with weight w
// (opacity scale); o is the full weight of interior pixels.
template <typename Draw, typename Run>
void FillAA(int width, double x0, double x1, uint32_t o, Draw draw, Run run)
{
    double lo = std::min(x0, x1), hi = std::max(x0, x1);
    if (width <= 0 || !(hi >= 0.0) || !(lo < double(width)))
        return;  // also for NaN ends
    // Taken before clamping: an end outside the row gives no partial weight.
    const double first = std::trunc(lo), last = std::trunc(hi);
    // As in the 32- and 64-bit fills, only an end at or past the row's end is lowered, so an end inside
    // the last pixel keeps its partial weight.
    lo = std::max(lo, 0.0);
    if (hi >= double(width))
        hi = double(width - 1);
    double whole;
    const double fracLo = std::modf(lo, &whole), fracHi = std::modf(hi, &whole);
    int from = int(lo), to = int(hi);
    if (first == last) {
        const uint32_t k = uint32_t(255.0 * (fracHi - fracLo));
        draw(from, R8(k * o));
        return;
    }
    // The end pixels that lie in the row take their partial weights; the pixels between take o.
    if (double(from) == first) {
        draw(from, R8((255u - uint32_t(255.0 * fracLo)) * o));
        ++from;
    }
    if (double(to) == last) {
        draw(to, R8(uint32_t(255.0 * fracHi) * o));
        --to;
    }
    if (from <= to)
        run(from, to + 1, o);
}

}  // namespace

void FillSpanBits(const TBlendContextBits* ctx, uint8_t* row, int bitOffset, int count)
{
    if (!row || count <= 0)
        return;
    int kind;
    switch (ctx->op) {
    case kOpCopy:
    case kOpNormal: kind = koru::kBitRunSet; break;
    case kOpAnd: kind = koru::kBitRunAnd; break;
    case kOpOr: kind = koru::kBitRunOr; break;
    case kOpInvert: kind = koru::kBitRunXor; break;
    default: return;
    }
    koru::FillBitRun(row, bitOffset, count, ctx->colour & 1, kind);
}

void FillSpan8Set(const TBlendContext8* ctx, uint8_t* row, int x, int count)
{
    if (row)
        StoreRun(row, x, count, ctx->colour);
}

void FillSpan8Blend(const TBlendContext8* ctx, uint8_t* row, int x, int count)
{
    if (row)
        BlendValueRun<TValue8>(row, x, count, ctx->colour, ctx->opacity);
}

void FillSpan8(const TBlendContext8* ctx, uint8_t* row, int x, int count)
{
    switch (ctx->op) {
    case kOpNormalLocked:
    case kOpNormal: FillSpan8Blend(ctx, row, x, count); break;
    case kOpMax: FillSpan8Max(ctx, row, x, count); break;
    default: FillSpan8Set(ctx, row, x, count); break;
    }
}

void FillSpan16Set(const TBlendContext16* ctx, uint16_t* row, int x, int count)
{
    if (row)
        StoreRun(row, x, count, ctx->colour);
}

void FillSpan16Blend(const TBlendContext16* ctx, uint16_t* row, int x, int count)
{
    if (row)
        BlendValueRun<TValue16>(row, x, count, ctx->colour, ctx->opacity);
}

void FillSpan16Max(const TBlendContext16* ctx, uint16_t* row, int x, int count)
{
    if (row)
        RaiseRun(row, x, count, uint16_t(ScaleByOpacity<TValue16>(ctx->colour, ctx->opacity)));
}

void FillSpan16(const TBlendContext16* ctx, uint16_t* row, int x, int count)
{
    switch (ctx->op) {
    case kOpNormalLocked:
    case kOpNormal: FillSpan16Blend(ctx, row, x, count); break;
    case kOpMax: FillSpan16Max(ctx, row, x, count); break;
    default: FillSpan16Set(ctx, row, x, count); break;
    }
}

void FillSpanAA8(const TBlendContext8* ctx, uint8_t* row, int width, double x0, double x1)
{
    if (!row)
        return;
    const uint32_t v = ctx->colour;
    const auto lerp = [v](uint8_t d, uint32_t w) {
        return w == 255 ? uint8_t(v) : uint8_t(LerpValue<TValue8>(d, v, w));
    };
    FillAA(
        width, x0, x1, ctx->opacity, [&](int i, uint32_t w) { row[i] = lerp(row[i], w); },
        [&](int begin, int end, uint32_t w) {
            if (w == 255) {
                std::memset(row + begin, int(uint8_t(v)), size_t(end - begin));
                return;
            }
            for (int i = begin; i < end; ++i)
                row[i] = lerp(row[i], w);
        });
}

void FillSpanAA16(const TBlendContext16* ctx, uint16_t* row, int width, double x0, double x1)
{
    if (!row)
        return;
    const uint16_t v = ctx->colour;
    FillAA(
        width, x0, x1, ctx->opacity, [&](int i, uint32_t w) { LerpPixel16(&row[i], &v, uint16_t(w)); },
        [&](int begin, int end, uint32_t w) {
            if (w == 0xffff) {
                std::fill(row + begin, row + end, v);
                return;
            }
            for (int i = begin; i < end; ++i)
                LerpPixel16(&row[i], &v, uint16_t(w));
        });
}

void FillSpanAABits(const TBlendContextBits* ctx, uint8_t* row, int width, double x0, double x1)
{
    if (!row)
        return;
    const double lo = std::min(x0, x1), hi = std::max(x0, x1);
    const double start = std::trunc(lo);
    const double end = start + std::trunc(hi - lo + 1.0);
    const double from = std::max(start, 0.0), to = std::min(end, double(width));
    if (!(to > from))
        return;  // nothing of the run inside the row, or a NaN end
    koru::FillBitRun(row, int(from), int(to - from), ctx->colour & 1, koru::kBitRunSet);
}
