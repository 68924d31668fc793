/*
 * Runs a vector body over the front of a span and hands whatever it left to the ordinary span
 * function for the same op. Each body returns how many pixels it finished, counted from the start
 * of the run, and the wrapper moves the pointers or x forward by that number. A result of 0 sends
 * the whole run to the ordinary function, which is also how contexts a body cannot handle are
 * treated. The wrappers are templates over a table of bodies, gathered into one constant
 * TFastSpans per instruction set, and GetFastSpans picks between them.
 */
#include "core/span/span_fast.h"

#include "core/span/fill_span32.h"
#include "core/span/simd/span_bodies.h"
#include "core/span/span16.h"
#include "core/span/span32.h"
#include "core/span/span64.h"
#include "core/span/span8.h"
#include "core/span/span8_dab.h"

using span_simd::TSpanBodies;

namespace {

// The body is given the opacity but not the context, so it cannot apply gamma; with gamma set,
// done stays 0 and the ordinary span does everything. If a body returned 16 for a count of 19, the
// tail would start at pixel 16 with a count of 3.
template <const TSpanBodies* B>
void SpanFastNormal32(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count)
{
    int done = 0;
    if (!ctx->gamma)
        done = B->normal32(ctx->opacity, dst, src, count);
    // The tail call is unconditional, so it gets a count of 0 when the body finished the run.
    Span32To32Normal(ctx, dst + done, src + done, count - done);
}

template <const TSpanBodies* B>
void SpanFastNormalLocked32(const TBlendContext32* ctx, uint32_t* dst, const uint32_t* src, int count)
{
    int done = 0;
    if (!ctx->gamma)
        done = B->locked32(ctx->opacity, dst, src, count);
    Span32To32NormalLocked(ctx, dst + done, src + done, count - done);
}

// The source holds one coverage byte per pixel and the paint comes from the context's colour. A
// texture is not among the body's arguments, so a context with one takes the ordinary span for the
// whole run, as with gamma.
template <const TSpanBodies* B>
void Coverage32(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    int done = 0;
    if (!ctx->gamma && !ctx->texture)
        done = B->coverage32(ctx->colour, ctx->opacity, dst, src, count);
    Span8To32Normal(ctx, dst + done, src + done, count - done);
}

template <const TSpanBodies* B>
void CoverageLocked32(const TBlendContext32* ctx, uint32_t* dst, const uint8_t* src, int count)
{
    int done = 0;
    if (!ctx->gamma && !ctx->texture)
        done = B->coverageLocked32(ctx->colour, ctx->opacity, dst, src, count);
    Span8To32NormalLocked(ctx, dst + done, src + done, count - done);
}

// The coverage is 16 bits per pixel here, and gamma is the only context setting that turns the
// body off.
template <const TSpanBodies* B>
void Coverage16To32(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count)
{
    int done = 0;
    if (!ctx->gamma)
        done = B->coverage16To32(ctx->colour, ctx->opacity, dst, src, count);
    Span16To32Normal(ctx, dst + done, src + done, count - done);
}

template <const TSpanBodies* B>
void Coverage16Locked32(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count)
{
    int done = 0;
    if (!ctx->gamma)
        done = B->coverage16Locked32(ctx->colour, ctx->opacity, dst, src, count);
    Span16To32NormalLocked(ctx, dst + done, src + done, count - done);
}

// Erasing uses no colour, so the body takes the opacity alone, and it runs whatever the context's
// gamma.
template <const TSpanBodies* B>
void Coverage16EraseProp32(const TBlendContext32* ctx, uint32_t* dst, const uint16_t* src, int count)
{
    const int done = B->coverage16EraseProp32(ctx->opacity, dst, src, count);
    Span16To32EraseProportional(ctx, dst + done, src + done, count - done);
}

template <const TSpanBodies* B>
void Coverage16EraseProp64(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count)
{
    const int done = B->coverage16EraseProp64(ctx->opacity, dst, src, count);
    Span16To64EraseProportional(ctx, dst + done, src + done, count - done);
}

// Source pixels are 64-bit and destination pixels 32-bit. done counts pixels, not bytes, so the
// same number advances both pointers: 8 pixels are 64 source bytes and 32 destination bytes.
template <const TSpanBodies* B>
void NarrowNormal32(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    int done = 0;
    if (!ctx->gamma)
        done = B->narrowNormal32(ctx->opacity, dst, src, count);
    Span64To32Normal(ctx, dst + done, src + done, count - done);
}

template <const TSpanBodies* B>
void NarrowLocked32(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    int done = 0;
    if (!ctx->gamma)
        done = B->narrowLocked32(ctx->opacity, dst, src, count);
    Span64To32NormalLocked(ctx, dst + done, src + done, count - done);
}

// The body takes neither opacity nor colour, so nothing in the context can alter its part of the
// run.
template <const TSpanBodies* B>
void Narrow32(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    const int done = B->narrow32(dst, src, count);
    Span64To32Narrow(ctx, dst + done, src + done, count - done);
}

template <const TSpanBodies* B>
void NarrowEraseProp32(const TBlendContext32* ctx, uint32_t* dst, const uint64_t* src, int count)
{
    const int done = B->narrowEraseProp32(ctx->opacity, dst, src, count);
    Span64To32EraseProportional(ctx, dst + done, src + done, count - done);
}

// Gamma is tested here as in the 32-bit version, although the 64-bit coverage spans below go
// without that test.
template <const TSpanBodies* B>
void SpanFastNormal64(const TBlendContext64* ctx, uint64_t* dst, const uint64_t* src, int count)
{
    int done = 0;
    if (!ctx->gamma)
        done = B->normal64(ctx->opacity, dst, src, count);
    Span64To64Normal(ctx, dst + done, src + done, count - done);
}

// No gamma here: the 16-bit coverage spans onto 64-bit rows do not read it.
template <const TSpanBodies* B>
void Coverage16To64(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count)
{
    const int done = B->coverage16To64(ctx->colour, ctx->opacity, dst, src, count);
    Span16To64Normal(ctx, dst + done, src + done, count - done);
}

template <const TSpanBodies* B>
void Coverage16Locked64(const TBlendContext64* ctx, uint64_t* dst, const uint16_t* src, int count)
{
    const int done = B->coverage16Locked64(ctx->colour, ctx->opacity, dst, src, count);
    Span16To64NormalLocked(ctx, dst + done, src + done, count - done);
}

template <const TSpanBodies* B>
void SpanFastAlphaMax64(const TBlendContext64* ctx, uint64_t* dst, const uint8_t* src, int count)
{
    int done = 0;
    // Neither a texture nor a falloff is passed to the body, so either one sends the whole run to
    // the ordinary span. Gamma plays no part in the choice.
    if (!ctx->texture && !ctx->falloff)
        done = B->alphaMax64(ctx->colour, ctx->opacity, dst, src, count);
    Span8To64AlphaMax(ctx, dst + done, src + done, count - done);
}

template <const TSpanBodies* B>
void FillNormal32(const TBlendContext32* ctx, uint32_t* row, int x, int count)
{
    // An opaque colour at full opacity hides whatever was there, so the run is simply stored and
    // no blending is done.
    if ((ctx->colour >> 24) == 255 && ctx->opacity == 255) {
        FillSpan32Set(ctx, row, x, count);
        return;
    }
    const int done = B->fillNormal32(ctx->colour, ctx->opacity, row + x, count);
    // Fill functions take the row start and an x, so x moves instead of the pointer: from x = 10
    // with count 11, a body that did 8 leaves 3 pixels at x = 18. The body itself is given row +
    // x.
    FillSpan32Normal(ctx, row, x + done, count - done);
}

// There is no shortcut for an opaque colour as in FillNormal32, since a plain store would
// overwrite the destination alpha that this op keeps.
template <const TSpanBodies* B>
void FillLocked32(const TBlendContext32* ctx, uint32_t* row, int x, int count)
{
    const int done = B->fillLocked32(ctx->colour, ctx->opacity, row + x, count);
    FillSpan32NormalLocked(ctx, row, x + done, count - done);
}

// An opaque colour gets no separate store on 64-bit rows; it goes through the body and tail like
// any other.
template <const TSpanBodies* B>
void FillNormal64(const TBlendContext64* ctx, uint64_t* row, int x, int count)
{
    const int done = B->fillNormal64(ctx->colour, ctx->opacity, row + x, count);
    FillSpan64Normal(ctx, row, x + done, count - done);
}

template <const TSpanBodies* B>
void FillLocked64(const TBlendContext64* ctx, uint64_t* row, int x, int count)
{
    const int done = B->fillLocked64(ctx->colour, ctx->opacity, row + x, count);
    FillSpan64NormalLocked(ctx, row, x + done, count - done);
}

// The initializers are matched to the members of TFastSpans by position. Several neighbours share
// a signature, such as the normal and locked spans, so a wrong order would compile and silently
// call the wrong blend.
template <const TSpanBodies* B>
constexpr TFastSpans kSpans = {
    SpanFastNormal32<B>,          SpanFastNormalLocked32<B>,     Coverage32<B>,        CoverageLocked32<B>,
    Coverage16To32<B>,    Coverage16Locked32<B>, Coverage16EraseProp32<B>, Coverage16EraseProp64<B>,
    NarrowNormal32<B>,    NarrowLocked32<B>,     Narrow32<B>,          NarrowEraseProp32<B>,
    SpanFastNormal64<B>,          Coverage16To64<B>,     Coverage16Locked64<B>, SpanFastAlphaMax64<B>,
    FillNormal32<B>,      FillLocked32<B>,       FillNormal64<B>,      FillLocked64<B>};

}  // namespace

const TFastSpans& GetFastSpans(ESpanPath path)
{
    // Both conditions must hold, because running AVX2 instructions on a processor without them
    // faults. A request for AVX2 that cannot be met falls back to the SSE2 table, as does any
    // other path value.
    if (path == ESpanPath::kAvx2 && CpuHasAvx2())
        return kSpans<&span_simd::kAvx2Bodies>;
    return kSpans<&span_simd::kSse2Bodies>;
}

const TFastSpans& GetFastSpans()
{
    // The path is read on the first call only, and C++ makes this initialization safe across
    // threads. A later change of the path has no effect here; the overload above selects a table
    // for a given path. The reference stays valid because the tables are constants with static
    // storage.
    static const TFastSpans& spans = GetFastSpans(GetSpanPath());
    return spans;
}
