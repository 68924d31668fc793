#pragma once
// The fast span bodies, written once over a vector type V (TVecSse2 or TVecAvx2) and instantiated in one
// file per instruction set. They give the bytes of the scalar spans for every input:
//
// 32-bit rows (w = R8(sa x o), e = sa x o):
//   sa = 0: unchanged;  da = 0: the source colour with alpha w;
//   da = 255: colour R8(d (255 - w) + s w), alpha 255 (exact for every source alpha and opacity, an
//   opaque source at full opacity included, so opaque destinations need no division);
//   otherwise source-over: colour (d W + s e) / N truncated, alpha R8(N), with N = 255 da + e - w da and
//   W = (255 - w) da. The division is a float reciprocal with an exact correction: the reciprocal is
//   scaled by 1 - 2^-22, so with numerators below 2^24 and quotients at most 255 the estimate is the
//   quotient or one less (the remainder, exact in float, says which). A channel equal in both pixels
//   comes out unchanged because W + e = N.
//   R8 of a value below 65281 is mulhi(x + 1, 257) on 16-bit lanes; where the vector has a byte
//   multiply-add (AVX2) the lerp's products are formed by it on the bytes less 128.
// The 16-bit coverage v onto 32-bit rows plays a source of alpha v >> 8, and 64-bit sources onto 32-bit rows
//   their high bytes, under the same rules; only what empty destinations take differs (and is selected).
// 64-bit rows: the opaque-destination lerp R16(d (65535 - w) + s w) on 32-bit lanes (the sum stays below
//   2^32); pixels onto translucent destinations take the per-pixel source-over with the division in
//   double precision, exact below 2^53.
//
// Everything here is local to the including file, so that nothing built for one instruction set is
// shared with code built for another.

#include <cstdint>

#ifndef INKTHISTLE_VEC_INLINE
#define INKTHISTLE_VEC_INLINE inline __attribute__((always_inline))
#endif

namespace {

template <class V>
struct TSpanKernels {
    using R = typename V::R;
    static constexpr int kN32 = V::kBytes / 4;  // 32-bit pixels a vector
    static constexpr int kN64 = V::kBytes / 8;  // 64-bit pixels a vector

    static constexpr uint32_t kAlpha32 = 0xff000000u;
    static constexpr uint64_t kAlpha64 = 0xffff000000000000ull;
    static constexpr uint64_t kRgb64 = 0x0000ffffffffffffull;

    static constexpr uint32_t Div255(uint32_t x) { return ((x + 1) + ((x + 1) >> 8)) >> 8; }
    static constexpr uint64_t Div65535(uint64_t x) { return ((x + 1) + ((x + 1) >> 16)) >> 16; }

    // ---- 32-bit pixels ----

    // The constants of the 32-bit kernels, made once per run so that the loops keep them in registers.
    struct TConst32 {
        R zero = V::Zero();
        R one32 = V::Set32(1);
        R lo8 = V::Set32(0xff);
        R lo16 = V::Set32(0x00ff00ffu);
        R one16 = V::Set16(1);
        R k257 = V::Set16(257);
        R alpha = V::Set32(kAlpha32);
        R signs = V::Set32(0x80808080u);
        R bias = V::Set16(32641);  // 128 x 255 + 1
    };

    // R8 on 32-bit lanes.
    INKTHISTLE_VEC_INLINE static R R8x32(const TConst32& k, R x)
    {
        x = V::Add32(x, k.one32);
        return V::Srli32(V::Add32(x, V::Srli32(x, 8)), 8);
    }

    // R8(d (255 - w) + s w) on the four bytes of each pixel, w (at most 255) in each 32-bit lane. With a
    // byte multiply-add: the bytes less 128 (signed) against the weights (255 - w, w), which adds
    // 128 x 255 back; every sum stays within 16 bits.
    INKTHISTLE_VEC_INLINE static R Lerp32(const TConst32& k, R d, R s, R w32)
    {
        if constexpr (V::kHasMaddUbs) {
            const R ds = V::Xor(d, k.signs), ss = V::Xor(s, k.signs);
            const R pair = V::Or(V::Slli32(w32, 8), V::Xor(w32, k.lo8));  // (255 - w) | w << 8
            const R pairs = V::Or(pair, V::Slli32(pair, 16));
            const R lo = V::MaddUbs(V::Unpacklo32(pairs, pairs), V::Unpacklo8(ds, ss));
            const R hi = V::MaddUbs(V::Unpackhi32(pairs, pairs), V::Unpackhi8(ds, ss));
            return V::PackU16To8(V::Mulhi16(V::Add16(lo, k.bias), k.k257), V::Mulhi16(V::Add16(hi, k.bias), k.k257));
        }
        const R w = V::Or(w32, V::Slli32(w32, 16));
        const R iw = V::Sub16(k.lo16, w);
        const R drb = V::And(d, k.lo16), dag = V::And(V::Srli16(d, 8), k.lo16);
        const R srb = V::And(s, k.lo16), sag = V::And(V::Srli16(s, 8), k.lo16);
        const R rb = V::Mulhi16(V::Add16(V::Add16(V::Mullo16(drb, iw), V::Mullo16(srb, w)), k.one16), k.k257);
        const R ag = V::Mulhi16(V::Add16(V::Add16(V::Mullo16(dag, iw), V::Mullo16(sag, w)), k.one16), k.k257);
        return V::Or(rb, V::Slli16(ag, 8));
    }

    // One channel of source-over: (dc W + sc e) / N by the float estimate and its correction.
    template <int kShift>
    INKTHISTLE_VEC_INLINE static R OverChannel(const TConst32& k, R d, R s, typename V::F wdf, typename V::F ef,
                                               typename V::F nf, typename V::F inv)
    {
        const R dc = V::And(V::Srli32(d, kShift), k.lo8);
        const R sc = V::And(V::Srli32(s, kShift), k.lo8);
        const typename V::F num = V::AddF(V::MulF(V::ToFloat(dc), wdf), V::MulF(V::ToFloat(sc), ef));
        R q = V::TruncToInt(V::MulF(num, inv));
        const typename V::F r = V::SubF(num, V::MulF(V::ToFloat(q), nf));
        q = V::Sub32(q, V::CmpGeF(r, nf));  // a mask of -1 adds 1
        return V::Slli32(V::And(q, k.lo8), kShift);
    }

    // Source-over onto translucent destinations (lanes of other destinations hold any value).
    INKTHISTLE_VEC_INLINE static R Over32(const TConst32& k, R d, R s, R e, R w, R da)
    {
        const R wd = V::Mullo16(V::Sub32(k.lo8, w), da);
        const R n = V::Add32(wd, e);
        const typename V::F nf = V::ToFloat(n);
        // Rounded below 1 / N, so that the estimate is the quotient or one less, never more.
        const typename V::F inv = V::MulF(V::DivF(V::SetF(1.0f), nf), V::SetF(1.0f - 0x1p-22f));
        const typename V::F ef = V::ToFloat(e), wdf = V::ToFloat(wd);
        R out = V::Slli32(R8x32(k, n), 24);
        out = V::Or(out, OverChannel<0>(k, d, s, wdf, ef, nf, inv));
        out = V::Or(out, OverChannel<8>(k, d, s, wdf, ef, nf, inv));
        return V::Or(out, OverChannel<16>(k, d, s, wdf, ef, nf, inv));
    }

    // One vector of the normal rules with source s, e = sa x o and w = R8(e) per lane; lanes of skip
    // (skipBits its byte mask) keep the destination.
    INKTHISTLE_VEC_INLINE static R Blend32(const TConst32& k, R d, R s, R e, R w, R skip, int skipBits)
    {
        const R daBits = V::And(d, k.alpha);
        const R daFull = V::Cmpeq32(daBits, k.alpha);
        const int fullBits = V::Movemask8(daFull);
        R out;
        if (fullBits == V::kAllBits) {
            out = V::Or(Lerp32(k, d, s, w), k.alpha);
        } else {
            const R daZero = V::Cmpeq32(daBits, k.zero);
            const int zeroBits = V::Movemask8(daZero);
            if (fullBits == 0)
                out = Over32(k, d, s, e, w, V::Srli32(d, 24));
            else
                out = V::Select(daFull, V::Or(Lerp32(k, d, s, w), k.alpha), Over32(k, d, s, e, w, V::Srli32(d, 24)));
            if (zeroBits != 0) {
                const R empty = V::Or(V::AndNot(k.alpha, s), V::Slli32(w, 24));
                out = V::Select(daZero, empty, out);
            }
        }
        if (skipBits != 0)
            out = V::Select(skip, d, out);
        return out;
    }

    template <bool kFull>
    static int Normal32(uint32_t o, uint32_t* dst, const uint32_t* src, int count)
    {
        const TConst32 k;
        const R vo = V::Set32(o);
        int i = 0;
        for (; i + kN32 <= count; i += kN32) {
            const R s = V::Load(src + i);
            if (V::AllClear(s, k.alpha))
                continue;
            if (kFull && V::AllSet(s, k.alpha)) {
                V::Store(dst + i, s);
                continue;
            }
            const R d = V::Load(dst + i);
            const R sa = V::Srli32(s, 24);
            const R e = V::Mullo16(sa, kFull ? k.lo8 : vo);
            const R w = kFull ? sa : R8x32(k, e);
            // Opaque destinations: transparent sources have w = 0, which leaves them as they are.
            if (V::AllSet(d, k.alpha)) {
                V::Store(dst + i, V::Or(Lerp32(k, d, s, w), k.alpha));
                continue;
            }
            const R saZero = V::Cmpeq32(sa, k.zero);
            V::Store(dst + i, Blend32(k, d, s, e, w, saZero, V::Movemask8(saZero)));
        }
        return i;
    }

    static int Normal32Any(uint32_t o, uint32_t* dst, const uint32_t* src, int count)
    {
        return o == 255 ? Normal32<true>(o, dst, src, count) : Normal32<false>(o, dst, src, count);
    }

    // Op 4: empty destinations are kept; the others take the lerp's colour (w = 0 leaves them as they
    // are, so transparent sources need no test) with their own alpha.
    template <bool kFull>
    static int Locked32(uint32_t o, uint32_t* dst, const uint32_t* src, int count)
    {
        const TConst32 k;
        const R vo = V::Set32(o);
        int i = 0;
        for (; i + kN32 <= count; i += kN32) {
            const R s = V::Load(src + i);
            if (V::Movemask8(V::Cmpeq32(V::And(s, k.alpha), k.zero)) == V::kAllBits)
                continue;
            const R d = V::Load(dst + i);
            const R daZero = V::Cmpeq32(V::And(d, k.alpha), k.zero);
            const int zeroBits = V::Movemask8(daZero);
            if (zeroBits == V::kAllBits)
                continue;
            const R sa = V::Srli32(s, 24);
            const R w = kFull ? sa : R8x32(k, V::Mullo16(sa, vo));
            R out = V::Or(V::AndNot(k.alpha, Lerp32(k, d, s, w)), V::And(d, k.alpha));
            if (zeroBits != 0)
                out = V::Select(daZero, d, out);
            V::Store(dst + i, out);
        }
        return i;
    }

    static int Locked32Any(uint32_t o, uint32_t* dst, const uint32_t* src, int count)
    {
        return o == 255 ? Locked32<true>(o, dst, src, count) : Locked32<false>(o, dst, src, count);
    }

    // Coverage c paints the colour with per-pixel opacity a = R8(o x c): e = ca x a; c = 0 is skipped. An
    // opaque colour at full opacity has a = w = c.
    template <bool kFull>
    static int Coverage32(uint32_t colour, uint32_t o, uint32_t* dst, const uint8_t* cov, int count)
    {
        const TConst32 k;
        const R s = V::Set32(colour), vo = V::Set32(o), ca = V::Set32(colour >> 24);
        int i = 0;
        for (; i + kN32 <= count; i += kN32) {
            const R c = V::LoadBytes32(cov + i);
            const R cZero = V::Cmpeq32(c, k.zero);
            const int zeroBits = V::Movemask8(cZero);
            if (zeroBits == V::kAllBits)
                continue;
            if (kFull && V::Movemask8(V::Cmpeq32(c, k.lo8)) == V::kAllBits) {
                V::Store(dst + i, s);
                continue;
            }
            const R e = kFull ? V::Mullo16(c, k.lo8) : V::Mullo16(R8x32(k, V::Mullo16(c, vo)), ca);
            const R w = kFull ? c : R8x32(k, e);
            const R d = V::Load(dst + i);
            // Opaque destinations: c = 0 gives w = 0, which leaves them as they are.
            if (V::AllSet(d, k.alpha)) {
                V::Store(dst + i, V::Or(Lerp32(k, d, s, w), k.alpha));
                continue;
            }
            V::Store(dst + i, Blend32(k, d, s, e, w, cZero, zeroBits));
        }
        return i;
    }

    static int Coverage32Any(uint32_t colour, uint32_t o, uint32_t* dst, const uint8_t* cov, int count)
    {
        if ((colour >> 24) == 255 && o == 255)
            return Coverage32<true>(colour, o, dst, cov, count);
        return Coverage32<false>(colour, o, dst, cov, count);
    }

    // Op 4 of coverage: c' = R8(o x c) (c at full opacity); every pixel's colour is lerped by R8(ca x c'), or
    // by 255 where c' = 255, its alpha kept; c = 0 leaves it.
    template <bool kFull>
    static int CoverageLocked32(uint32_t colour, uint32_t o, uint32_t* dst, const uint8_t* cov, int count)
    {
        const TConst32 k;
        const R s = V::Set32(colour), vo = V::Set32(o), ca = V::Set32(colour >> 24);
        int i = 0;
        for (; i + kN32 <= count; i += kN32) {
            const R c = V::LoadBytes32(cov + i);
            if (V::Movemask8(V::Cmpeq32(c, k.zero)) == V::kAllBits)
                continue;
            R w = c;
            if (!kFull) {
                const R scaled = R8x32(k, V::Mullo16(c, vo));
                w = V::Select(V::Cmpeq32(scaled, k.lo8), k.lo8, R8x32(k, V::Mullo16(scaled, ca)));
            }
            const R d = V::Load(dst + i);
            V::Store(dst + i, V::Or(V::AndNot(k.alpha, Lerp32(k, d, s, w)), V::And(d, k.alpha)));
        }
        return i;
    }

    static int CoverageLocked32Any(uint32_t colour, uint32_t o, uint32_t* dst, const uint8_t* cov, int count)
    {
        if ((colour >> 24) == 255 && o == 255)
            return CoverageLocked32<true>(colour, o, dst, cov, count);
        return CoverageLocked32<false>(colour, o, dst, cov, count);
    }

    // 16-bit coverage v paints the colour as a source of alpha sa = v >> 8 would: e = sa x o, w = R8(e);
    // v = 0 is skipped. Empty destinations take alpha (v x o) >> 16 instead (v >> 8 at full opacity, which
    // is w then).
    template <bool kFull>
    static int Coverage16To32(uint32_t colour, uint32_t o, uint32_t* dst, const uint16_t* cov, int count)
    {
        const TConst32 k;
        const R s = V::Set32(colour), vo = V::Set32(o), rgb = V::AndNot(k.alpha, s), full = V::Set32(0xffff);
        int i = 0;
        for (; i + kN32 <= count; i += kN32) {
            const R v = V::LoadWords32(cov + i);
            const R vZero = V::Cmpeq32(v, k.zero);
            const int zeroBits = V::Movemask8(vZero);
            if (zeroBits == V::kAllBits)
                continue;
            if (kFull && V::Movemask8(V::Cmpeq32(v, full)) == V::kAllBits) {
                V::Store(dst + i, V::Or(s, k.alpha));
                continue;
            }
            const R sa = V::Srli32(v, 8);
            const R e = V::Mullo16(sa, kFull ? k.lo8 : vo);
            const R w = kFull ? sa : R8x32(k, e);
            const R d = V::Load(dst + i);
            // Opaque destinations: v below 256 gives w = 0, which leaves them as they are.
            if (V::AllSet(d, k.alpha)) {
                V::Store(dst + i, V::Or(Lerp32(k, d, s, w), k.alpha));
                continue;
            }
            R out = Blend32(k, d, s, e, w, vZero, zeroBits);
            if (!kFull) {
                const R empty = V::AndNot(vZero, V::Cmpeq32(V::And(d, k.alpha), k.zero));
                if (V::Movemask8(empty) != 0)
                    out = V::Select(empty, V::Or(rgb, V::Slli32(V::Mulhi16(v, vo), 24)), out);
            }
            V::Store(dst + i, out);
        }
        return i;
    }

    static int Coverage16To32Any(uint32_t colour, uint32_t o, uint32_t* dst, const uint16_t* cov, int count)
    {
        return o == 255 ? Coverage16To32<true>(colour, o, dst, cov, count)
                        : Coverage16To32<false>(colour, o, dst, cov, count);
    }

    // Op 4 of 16-bit coverage: the colour lerped by w = R8((v >> 8) x o) (v >> 8 at full opacity), alpha
    // kept; w = 255 gives the colour, w = 0 (v below 256 included) leaves the pixel.
    template <bool kFull>
    static int Coverage16Locked32(uint32_t colour, uint32_t o, uint32_t* dst, const uint16_t* cov, int count)
    {
        const TConst32 k;
        const R s = V::Set32(colour), vo = V::Set32(o);
        int i = 0;
        for (; i + kN32 <= count; i += kN32) {
            const R v = V::LoadWords32(cov + i);
            if (V::Movemask8(V::Cmpeq32(v, k.zero)) == V::kAllBits)
                continue;
            const R sa = V::Srli32(v, 8);
            const R w = kFull ? sa : R8x32(k, V::Mullo16(sa, vo));
            const R d = V::Load(dst + i);
            V::Store(dst + i, V::Or(V::AndNot(k.alpha, Lerp32(k, d, s, w)), V::And(d, k.alpha)));
        }
        return i;
    }

    static int Coverage16Locked32Any(uint32_t colour, uint32_t o, uint32_t* dst, const uint16_t* cov, int count)
    {
        return o == 255 ? Coverage16Locked32<true>(colour, o, dst, cov, count)
                        : Coverage16Locked32<false>(colour, o, dst, cov, count);
    }

    // Op 52 of 16-bit coverage: b = R8((v >> 8) x o) (v >> 8 at full opacity); b = 255 clears the pixel,
    // else its alpha a becomes a - R8(a b), the colour kept (b = 0 leaves it).
    template <bool kFull>
    static int Coverage16EraseProp32(uint32_t o, uint32_t* dst, const uint16_t* cov, int count)
    {
        const TConst32 k;
        const R vo = V::Set32(o);
        int i = 0;
        for (; i + kN32 <= count; i += kN32) {
            const R v = V::Srli32(V::LoadWords32(cov + i), 8);
            if (V::Movemask8(V::Cmpeq32(v, k.zero)) == V::kAllBits)
                continue;
            const R b = kFull ? v : R8x32(k, V::Mullo16(v, vo));
            const R d = V::Load(dst + i);
            const R a = V::Srli32(d, 24);
            const R out = V::Or(V::AndNot(k.alpha, d), V::Slli32(V::Sub32(a, R8x32(k, V::Mullo16(a, b))), 24));
            V::Store(dst + i, V::AndNot(V::Cmpeq32(b, k.lo8), out));
        }
        return i;
    }

    static int Coverage16EraseProp32Any(uint32_t o, uint32_t* dst, const uint16_t* cov, int count)
    {
        return o == 255 ? Coverage16EraseProp32<true>(o, dst, cov, count)
                        : Coverage16EraseProp32<false>(o, dst, cov, count);
    }

    // Op 27 from 64-bit pixels: the 32-bit rules on the high bytes s, skipping sa16 = 0 only; empty
    // destinations take alpha (sa16 x o) >> 16 (sa16 >> 8 at full opacity, which is w then). Sources with
    // sa16 below 256 have e = w = 0, which leaves non-empty destinations as they are.
    template <bool kFull>
    static int NarrowNormal32(uint32_t o, uint32_t* dst, const uint64_t* src, int count)
    {
        const TConst32 k;
        const R vo = V::Set32(o);
        int i = 0;
        for (; i + kN32 <= count; i += kN32) {
            R s, lo;
            V::Narrow64To32(src + i, &s, &lo);
            const R sa = V::Srli32(s, 24);
            const R sa16 = V::Or(V::Slli32(sa, 8), V::Srli32(lo, 24));
            const R saZero = V::Cmpeq32(sa16, k.zero);
            const int zeroBits = V::Movemask8(saZero);
            if (zeroBits == V::kAllBits)
                continue;
            if (kFull && V::AllSet(s, k.alpha)) {
                V::Store(dst + i, s);
                continue;
            }
            const R e = V::Mullo16(sa, kFull ? k.lo8 : vo);
            const R w = kFull ? sa : R8x32(k, e);
            const R d = V::Load(dst + i);
            if (V::AllSet(d, k.alpha)) {
                V::Store(dst + i, V::Or(Lerp32(k, d, s, w), k.alpha));
                continue;
            }
            R out = Blend32(k, d, s, e, w, saZero, zeroBits);
            if (!kFull) {
                const R empty = V::AndNot(saZero, V::Cmpeq32(V::And(d, k.alpha), k.zero));
                if (V::Movemask8(empty) != 0)
                    out = V::Select(empty, V::Or(V::AndNot(k.alpha, s), V::Slli32(V::Mulhi16(sa16, vo), 24)), out);
            }
            V::Store(dst + i, out);
        }
        return i;
    }

    static int NarrowNormal32Any(uint32_t o, uint32_t* dst, const uint64_t* src, int count)
    {
        return o == 255 ? NarrowNormal32<true>(o, dst, src, count) : NarrowNormal32<false>(o, dst, src, count);
    }

    // Op 4 from 64-bit pixels: every destination (empty ones too) takes the lerp's colour by
    // w = R8(sa x o) of the high bytes, its alpha kept; sa16 = 0 is skipped.
    template <bool kFull>
    static int NarrowLocked32(uint32_t o, uint32_t* dst, const uint64_t* src, int count)
    {
        const TConst32 k;
        const R vo = V::Set32(o);
        int i = 0;
        for (; i + kN32 <= count; i += kN32) {
            R s, lo;
            V::Narrow64To32(src + i, &s, &lo);
            const R sa = V::Srli32(s, 24);
            const R sa16 = V::Or(V::Slli32(sa, 8), V::Srli32(lo, 24));
            const R saZero = V::Cmpeq32(sa16, k.zero);
            const int zeroBits = V::Movemask8(saZero);
            if (zeroBits == V::kAllBits)
                continue;
            const R w = kFull ? sa : R8x32(k, V::Mullo16(sa, vo));
            const R d = V::Load(dst + i);
            R out = V::Or(V::AndNot(k.alpha, Lerp32(k, d, s, w)), V::And(d, k.alpha));
            if (zeroBits != 0)
                out = V::Select(saZero, d, out);
            V::Store(dst + i, out);
        }
        return i;
    }

    static int NarrowLocked32Any(uint32_t o, uint32_t* dst, const uint64_t* src, int count)
    {
        return o == 255 ? NarrowLocked32<true>(o, dst, src, count) : NarrowLocked32<false>(o, dst, src, count);
    }

    static int Narrow32(uint32_t* dst, const uint64_t* src, int count)
    {
        int i = 0;
        for (; i + kN32 <= count; i += kN32) {
            R hi, lo;
            V::Narrow64To32(src + i, &hi, &lo);
            V::Store(dst + i, hi);
        }
        return i;
    }

    // Op 52 from 64-bit pixels: b = R8(sa x o) of the high byte (sa at full opacity); the alpha a becomes
    // 0 at b = 255, else a - R8(a b); the colour is kept either way.
    template <bool kFull>
    static int NarrowEraseProp32(uint32_t o, uint32_t* dst, const uint64_t* src, int count)
    {
        const TConst32 k;
        const R vo = V::Set32(o);
        int i = 0;
        for (; i + kN32 <= count; i += kN32) {
            R s, lo;
            V::Narrow64To32(src + i, &s, &lo);
            if (V::AllClear(s, k.alpha))
                continue;
            const R sa = V::Srli32(s, 24);
            const R b = kFull ? sa : R8x32(k, V::Mullo16(sa, vo));
            const R d = V::Load(dst + i);
            const R a = V::Srli32(d, 24);
            const R na = V::AndNot(V::Cmpeq32(b, k.lo8), V::Sub32(a, R8x32(k, V::Mullo16(a, b))));
            V::Store(dst + i, V::Or(V::AndNot(k.alpha, d), V::Slli32(na, 24)));
        }
        return i;
    }

    static int NarrowEraseProp32Any(uint32_t o, uint32_t* dst, const uint64_t* src, int count)
    {
        return o == 255 ? NarrowEraseProp32<true>(o, dst, src, count) : NarrowEraseProp32<false>(o, dst, src, count);
    }

    // The normal fill: every pixel, empty ones included (they take the colour with alpha w).
    static int FillNormal32(uint32_t colour, uint32_t o, uint32_t* row, int count)
    {
        const TConst32 k;
        const uint32_t eValue = (colour >> 24) * o;
        const R s = V::Set32(colour), e = V::Set32(eValue), w = V::Set32(Div255(eValue));
        int i = 0;
        for (; i + kN32 <= count; i += kN32)
            V::Store(row + i, Blend32(k, V::Load(row + i), s, e, w, k.zero, 0));
        return i;
    }

    // The alpha-locked fill: every pixel's colour lerped, its alpha kept.
    static int FillLocked32(uint32_t colour, uint32_t o, uint32_t* row, int count)
    {
        const TConst32 k;
        const uint32_t ca = colour >> 24;
        const R s = V::Set32(colour), w = V::Set32(o == 255 ? ca : Div255(o * ca));
        int i = 0;
        for (; i + kN32 <= count; i += kN32) {
            const R d = V::Load(row + i);
            V::Store(row + i, V::Or(V::AndNot(k.alpha, Lerp32(k, d, s, w)), V::And(d, k.alpha)));
        }
        return i;
    }

    // ---- 64-bit pixels ----

    // R16 on 32-bit lanes (below 2^32 - 65536).
    INKTHISTLE_VEC_INLINE static R R16x32(R x)
    {
        x = V::Add32(x, V::Set32(1));
        return V::Srli32(V::Add32(x, V::Srli32(x, 16)), 16);
    }

    // R16 of the 32-bit products of the 16-bit lanes of a and b, back in 16-bit lanes.
    INKTHISTLE_VEC_INLINE static R MulR16(R a, R b)
    {
        const R lo = V::Mullo16(a, b), hi = V::Mulhi16(a, b);
        return V::PackU32To16(R16x32(V::Unpacklo16(lo, hi)), R16x32(V::Unpackhi16(lo, hi)));
    }

    // R16(a x b) of the low 32 bits of each 64-bit lane (both at most 65535), in the lane.
    INKTHISTLE_VEC_INLINE static R MulR16x64(R a, R b)
    {
        const R x = V::Add64(V::MulU32(a, b), V::Set64(1));
        return V::Srli64(V::Add64(x, V::Srli64(x, 16)), 16);
    }

    // R16(d (65535 - w) + s w) on each 16-bit lane, w in 16-bit lanes.
    INKTHISTLE_VEC_INLINE static R Lerp64(R d, R s, R w)
    {
        const R iw = V::Xor(w, V::Set16(0xffff));
        const R dlo = V::Mullo16(d, iw), dhi = V::Mulhi16(d, iw);
        const R slo = V::Mullo16(s, w), shi = V::Mulhi16(s, w);
        const R p0 = V::Add32(V::Unpacklo16(dlo, dhi), V::Unpacklo16(slo, shi));
        const R p1 = V::Add32(V::Unpackhi16(dlo, dhi), V::Unpackhi16(slo, shi));
        return V::PackU32To16(R16x32(p0), R16x32(p1));
    }

    // BlendPixelOver64 with the divisions in double precision (numerators below 2^33, exact there).
    INKTHISTLE_VEC_INLINE static uint64_t Over64(uint64_t dp, uint64_t sp, uint64_t o)
    {
        const uint64_t da = dp >> 48, sa = sp >> 48;
        const uint64_t e = Div65535(da * 65535), f = Div65535(sa * o);
        const uint64_t g = Div65535(da * 65535 + sa * o - e * f);
        if (g == 0)
            return dp;
        const uint64_t dstW = Div65535((65535 - f) * e);
        uint64_t q[3];
        V::Quotients64(dp, sp, f, dstW, g, q);
        return q[0] | q[1] << 16 | q[2] << 32 | g << 48;
    }

    // Rewrites the lanes whose bit is set in translucent (a Movemask8 of 64-bit lanes) one by one:
    // dst[k] = finish(k, the lane's destination pixel d held before the vector was stored).
    template <class F>
    INKTHISTLE_VEC_INLINE static void FinishTranslucent64(int translucent, R d, uint64_t* dst, F&& finish)
    {
        if (!(translucent & V::kAllBits))
            return;
        uint64_t before[kN64];
        V::Store(before, d);
        for (int k = 0; k < kN64; ++k) {
            if ((translucent >> (8 * k)) & 1)
                dst[k] = finish(k, before[k]);
        }
    }

    // Op 27 onto 64-bit rows; pixels onto translucent destinations are finished one by one.
    template <bool kFull>
    static int Normal64(uint32_t o, uint64_t* dst, const uint64_t* src, int count)
    {
        const R zero = V::Zero(), ones = V::Set16(0xffff), alpha = V::Set64(kAlpha64), vo = V::Set16(int(o));
        int i = 0;
        for (; i + kN64 <= count; i += kN64) {
            const R s = V::Load(src + i);
            const R sa = V::BcastAlpha16(s);
            const R saZero = V::Cmpeq16(sa, zero);
            const int saZeroBits = V::Movemask8(saZero);
            if (saZeroBits == V::kAllBits)
                continue;
            if (kFull && V::Movemask8(V::Cmpeq16(sa, ones)) == V::kAllBits) {
                V::Store(dst + i, s);
                continue;
            }
            const R d = V::Load(dst + i);
            const R da = V::BcastAlpha16(d);
            const R daFull = V::Cmpeq16(da, ones), daZero = V::Cmpeq16(da, zero);
            const R w = kFull ? sa : MulR16(sa, vo);
            R out = V::Or(Lerp64(d, s, w), alpha);
            out = V::Select(daZero, kFull ? s : V::Or(V::AndNot(alpha, s), V::And(w, alpha)), out);
            out = V::Select(saZero, d, out);
            V::Store(dst + i, out);
            const int translucent = ~V::Movemask8(V::Or(V::Or(daFull, daZero), saZero));
            FinishTranslucent64(translucent, d, dst + i, [&](int k, uint64_t dp) {
                const uint64_t sp = src[i + k];
                return (kFull && (sp >> 48) == 0xffff) ? sp : Over64(dp, sp, o);
            });
        }
        return i;
    }

    static int Normal64Any(uint32_t o, uint64_t* dst, const uint64_t* src, int count)
    {
        return o == 0xffff ? Normal64<true>(o, dst, src, count) : Normal64<false>(o, dst, src, count);
    }

    // Op 27 of 16-bit coverage v onto 64-bit rows: w = R16(v x o) (o where v = 0xffff) is the opacity of
    // the colour, ww = R16(w x ca) its weight. Empty pixels (all 64 bits 0) take the colour with alpha ww,
    // full coverage at full opacity the colour, opaque destinations the lerp by ww; translucent ones (and
    // those of alpha 0 with colour bits) are finished one by one by source-over.
    template <bool kFull>
    static int Coverage16To64(uint64_t colour, uint32_t o, uint64_t* dst, const uint16_t* cov, int count)
    {
        const R zero = V::Zero(), ones = V::Set16(0xffff), alpha = V::Set64(kAlpha64), vo = V::Set64(o);
        const R cvec = V::Set64(colour), crgb = V::Set64(colour & kRgb64), vca = V::Set64(colour >> 48);
        int i = 0;
        for (; i + kN64 <= count; i += kN64) {
            const R v64 = V::LoadWords64(cov + i);
            const R v = V::BcastLow16(v64);
            const R vZero = V::Cmpeq16(v, zero);
            const int vZeroBits = V::Movemask8(vZero);
            if (vZeroBits == V::kAllBits)
                continue;
            const R vFull = V::Cmpeq16(v, ones);
            if (kFull && V::Movemask8(vFull) == V::kAllBits) {
                V::Store(dst + i, cvec);
                continue;
            }
            const R w = kFull ? v64 : V::Select(vFull, vo, MulR16x64(v64, vo));
            const R ww = V::BcastLow16(MulR16x64(w, vca));
            const R d = V::Load(dst + i);
            const R daFull = V::Cmpeq16(V::BcastAlpha16(d), ones), dZero = V::IsZero64(d);
            R out = V::Or(Lerp64(d, cvec, ww), alpha);
            if (kFull)
                out = V::Select(vFull, cvec, out);
            out = V::Select(dZero, V::Or(crgb, V::And(ww, alpha)), out);
            out = V::Select(vZero, d, out);
            V::Store(dst + i, out);
            const int translucent = ~V::Movemask8(V::Or(V::Or(daFull, dZero), vZero));
            FinishTranslucent64(translucent, d, dst + i, [&](int k, uint64_t dp) {
                const uint64_t c = cov[i + k];
                if (kFull && c == 0xffff)
                    return colour;
                return Over64(dp, colour, c == 0xffff ? o : Div65535(c * o));
            });
        }
        return i;
    }

    static int Coverage16To64Any(uint64_t colour, uint32_t o, uint64_t* dst, const uint16_t* cov, int count)
    {
        return o == 0xffff ? Coverage16To64<true>(colour, o, dst, cov, count)
                           : Coverage16To64<false>(colour, o, dst, cov, count);
    }

    // Op 4 of 16-bit coverage onto 64-bit rows: the lerp by R16(R16(o x v) x ca), alpha kept; v = 0 skipped.
    static int Coverage16Locked64(uint64_t colour, uint32_t o, uint64_t* dst, const uint16_t* cov, int count)
    {
        const R zero = V::Zero(), alpha = V::Set64(kAlpha64), vo = V::Set64(o);
        const R cvec = V::Set64(colour), vca = V::Set64(colour >> 48);
        int i = 0;
        for (; i + kN64 <= count; i += kN64) {
            const R v64 = V::LoadWords64(cov + i);
            const R vZero = V::Cmpeq16(V::BcastLow16(v64), zero);
            const int vZeroBits = V::Movemask8(vZero);
            if (vZeroBits == V::kAllBits)
                continue;
            const R ww = V::BcastLow16(MulR16x64(MulR16x64(v64, vo), vca));
            const R d = V::Load(dst + i);
            R out = V::Or(V::AndNot(alpha, Lerp64(d, cvec, ww)), V::And(d, alpha));
            if (vZeroBits != 0)
                out = V::Select(vZero, d, out);
            V::Store(dst + i, out);
        }
        return i;
    }

    // Op 52 of 16-bit coverage onto 64-bit rows: b = R16(v x o) (v at full opacity); b = 65535 clears the
    // pixel, else its alpha a becomes a - R16(a b), the colour kept (b = 0 leaves it).
    template <bool kFull>
    static int Coverage16EraseProp64(uint32_t o, uint64_t* dst, const uint16_t* cov, int count)
    {
        const R zero = V::Zero(), alpha = V::Set64(kAlpha64), vo = V::Set64(o), full = V::Set64(0xffff);
        int i = 0;
        for (; i + kN64 <= count; i += kN64) {
            const R v = V::LoadWords64(cov + i);
            if (V::Movemask8(V::Cmpeq32(v, zero)) == V::kAllBits)
                continue;
            const R b = kFull ? v : MulR16x64(v, vo);
            const R d = V::Load(dst + i);
            const R a = V::Srli64(d, 48);
            const R out = V::Or(V::AndNot(alpha, d), V::Slli64(V::Sub64(a, MulR16x64(a, b)), 48));
            V::Store(dst + i, V::AndNot(V::IsZero64(V::Xor(b, full)), out));
        }
        return i;
    }

    static int Coverage16EraseProp64Any(uint32_t o, uint64_t* dst, const uint16_t* cov, int count)
    {
        return o == 0xffff ? Coverage16EraseProp64<true>(o, dst, cov, count)
                           : Coverage16EraseProp64<false>(o, dst, cov, count);
    }

    // Op 56: a = R8(o x c). Empty destinations and those with an alpha below a take the colour with alpha
    // a; opaque ones the lerp by R16(a x ca); the others source-over with their alpha kept.
    static int AlphaMax64(uint64_t colour, uint32_t o, uint64_t* dst, const uint8_t* cov, int count)
    {
        const uint64_t ca = colour >> 48;
        const R zero = V::Zero(), ones = V::Set16(0xffff), alpha = V::Set64(kAlpha64), one64 = V::Set64(1);
        const R vo = V::Set64(o), vca = V::Set64(ca), cvec = V::Set64(colour);
        const R crgb = V::Set64(colour & kRgb64);
        int i = 0;
        for (; i + kN64 <= count; i += kN64) {
            const R c = V::LoadBytes64(cov + i);
            const R cZero = V::BcastLow16(V::Cmpeq16(c, zero));
            const int cZeroBits = V::Movemask8(cZero);
            if (cZeroBits == V::kAllBits)
                continue;
            // a = R8(o c) and w = R16(a ca) on 64-bit lanes (both products below 2^32).
            R t = V::Add64(V::MulU32(c, vo), one64);
            const R a = V::Srli64(V::Add64(t, V::Srli64(t, 8)), 8);
            R w = a;
            if (ca != 0xffff) {
                t = V::Add64(V::MulU32(a, vca), one64);
                w = V::Srli64(V::Add64(t, V::Srli64(t, 16)), 16);
            }
            const R aB = V::BcastLow16(a), wB = V::BcastLow16(w);
            const R d = V::Load(dst + i);
            const R da = V::BcastAlpha16(d);
            const R daZero = V::Cmpeq16(da, zero), daFull = V::Cmpeq16(da, ones);
            const R replace = V::Or(V::AndNot(V::Cmpeq16(V::SubsU16(aB, da), zero), ones), daZero);
            R out = V::Select(daFull, V::Or(Lerp64(d, cvec, wB), alpha), d);
            out = V::Select(replace, V::Or(crgb, V::And(aB, alpha)), out);
            out = V::Select(cZero, d, out);
            V::Store(dst + i, out);
            const int translucent = ~V::Movemask8(V::Or(V::Or(cZero, replace), daFull));
            FinishTranslucent64(translucent, d, dst + i, [&](int k, uint64_t dp) {
                const uint64_t ak = Div255(o * cov[i + k]);
                const uint64_t keep = dp & kAlpha64;
                if (ca == 0xffff && ak == 0xffff)
                    return (colour & kRgb64) | keep;
                return (Over64(dp, colour, ak) & kRgb64) | keep;
            });
        }
        return i;
    }

    // Source-over of the colour on every pixel, one by one.
    static int FillNormal64(uint64_t colour, uint32_t o, uint64_t* row, int count)
    {
        for (int i = 0; i < count; ++i)
            row[i] = Over64(row[i], colour, o);
        return count > 0 ? count : 0;
    }

    static int FillLocked64(uint64_t colour, uint32_t o, uint64_t* row, int count)
    {
        const uint64_t ca = colour >> 48;
        const uint64_t wValue = o == 0xffff ? ca : Div65535(o * ca);
        const R s = V::Set64(colour), w = V::Set16(int(wValue)), alpha = V::Set64(kAlpha64);
        int i = 0;
        for (; i + kN64 <= count; i += kN64) {
            const R d = V::Load(row + i);
            V::Store(row + i, V::Or(V::AndNot(alpha, Lerp64(d, s, w)), V::And(d, alpha)));
        }
        return i;
    }

    static constexpr span_simd::TSpanBodies kBodies = {
        Normal32Any, Locked32Any, Coverage32Any, CoverageLocked32Any, Coverage16To32Any, Coverage16Locked32Any,
        Coverage16EraseProp32Any, Coverage16EraseProp64Any, NarrowNormal32Any, NarrowLocked32Any,
        Narrow32, NarrowEraseProp32Any, FillNormal32, FillLocked32,
        Normal64Any, Coverage16To64Any, Coverage16Locked64, AlphaMax64, FillNormal64, FillLocked64,
    };
};

}  // namespace
