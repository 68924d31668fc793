#pragma once
// The normal (source-over) span from 32-bit onto 32-bit rows, four pixels at a time with SSE2. It gives
// exactly what the per-pixel rules give:
//   sa = 0: unchanged;  da = 0: the source with alpha R8(sa x o);
//   da = 255: colour R8(d (255 - w) + s w), w = R8(sa x o), alpha 255;
//   otherwise BlendPixelOver32: colour (d W + s e) / N truncated, alpha R8(N), with e = sa x o,
//   N = 255 da + e - w da and W = (255 - w) da.
// (An opaque source at full opacity needs no case of its own: both formulas give the source there, and a
// channel equal in both pixels comes out unchanged because W + e = N.)
// The divisions use a float reciprocal and an exact correction: numerators stay below 2^24 and quotients
// at most 255, so every product and difference is exact in float and the estimate is off by at most 1.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define INKTHISTLE_NORMAL_SPAN32_X4 1

namespace span_detail {

// R8 on 32-bit lanes.
inline __m128i R8x4(__m128i x)
{
    const __m128i one = _mm_set1_epi32(1);
    x = _mm_add_epi32(x, one);
    return _mm_srli_epi32(_mm_add_epi32(x, _mm_srli_epi32(x, 8)), 8);
}

// Products of lanes below 2^16 whose product also stays below 2^16.
inline __m128i Mul16x4(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }

// Blends the first count & ~3 pixels; returns how many it did.
inline int NormalSpan32To32x4(uint32_t opacity, uint32_t* dst, const uint32_t* src, int count)
{
    const __m128i o = _mm_set1_epi32(int(opacity));
    const __m128i lo8 = _mm_set1_epi32(0xff);
    const __m128i k255 = lo8;
    const __m128i rgb = _mm_set1_epi32(0x00ffffff);
    const __m128i zero = _mm_setzero_si128();
    const bool full = opacity == 255;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i sa = _mm_srli_epi32(s, 24);
        const __m128i saZero = _mm_cmpeq_epi32(sa, zero);
        if (_mm_movemask_epi8(saZero) == 0xffff)
            continue;
        if (full && _mm_movemask_epi8(_mm_cmpeq_epi32(sa, k255)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i da = _mm_srli_epi32(d, 24);
        const __m128i e = Mul16x4(sa, o);
        const __m128i w = R8x4(e);
        const __m128i iw = _mm_sub_epi32(k255, w);
        const __m128i wd = Mul16x4(iw, da);
        const __m128i n = _mm_add_epi32(wd, e);  // 255 da + e - w da
        const __m128i daFull = _mm_cmpeq_epi32(da, k255);
        const __m128i daZero = _mm_cmpeq_epi32(da, zero);
        const int opaqueMask = _mm_movemask_epi8(daFull);
        const int emptyMask = _mm_movemask_epi8(daZero);

        // Opaque destinations: the lerp, on all three channels.
        __m128i lerp = zero;
        if (opaqueMask != 0) {
            for (int shift = 0; shift < 24; shift += 8) {
                const __m128i dc = _mm_and_si128(_mm_srli_epi32(d, shift), lo8);
                const __m128i sc = _mm_and_si128(_mm_srli_epi32(s, shift), lo8);
                const __m128i c = R8x4(_mm_add_epi32(Mul16x4(dc, iw), Mul16x4(sc, w)));
                lerp = _mm_or_si128(lerp, _mm_slli_epi32(c, shift));
            }
        }
        // Translucent destinations: source-over.
        __m128i over = zero;
        if ((opaqueMask | emptyMask) != 0xffff) {
            const __m128 nf = _mm_cvtepi32_ps(n);
            const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), nf);
            const __m128 ef = _mm_cvtepi32_ps(e);
            const __m128 wdf = _mm_cvtepi32_ps(wd);
            for (int shift = 0; shift < 24; shift += 8) {
                const __m128i dc = _mm_and_si128(_mm_srli_epi32(d, shift), lo8);
                const __m128i sc = _mm_and_si128(_mm_srli_epi32(s, shift), lo8);
                const __m128 num =
                    _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(dc), wdf), _mm_mul_ps(_mm_cvtepi32_ps(sc), ef));
                __m128i q = _mm_cvttps_epi32(_mm_mul_ps(num, inv));
                const __m128 r = _mm_sub_ps(num, _mm_mul_ps(_mm_cvtepi32_ps(q), nf));
                q = _mm_sub_epi32(q, _mm_castps_si128(_mm_cmpge_ps(r, nf)));  // a mask of -1 adds 1
                q = _mm_add_epi32(q, _mm_castps_si128(_mm_cmplt_ps(r, _mm_setzero_ps())));
                // Lanes without a valid quotient (empty pixels) are replaced below; keep them in range.
                over = _mm_or_si128(over, _mm_slli_epi32(_mm_and_si128(q, lo8), shift));
            }
        }
        __m128i out = _mm_or_si128(_mm_and_si128(daFull, lerp), _mm_andnot_si128(daFull, over));
        const __m128i alpha = _mm_or_si128(daFull, R8x4(n));  // 255 where opaque (the or keeps 0xff..)
        out = _mm_or_si128(out, _mm_slli_epi32(alpha, 24));
        // Empty destinations take the source with alpha w; transparent sources leave the pixel.
        const __m128i empty = _mm_or_si128(_mm_and_si128(s, rgb), _mm_slli_epi32(w, 24));
        out = _mm_or_si128(_mm_and_si128(daZero, empty), _mm_andnot_si128(daZero, out));
        out = _mm_or_si128(_mm_and_si128(saZero, d), _mm_andnot_si128(saZero, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    return i;
}

}  // namespace span_detail

#endif
