#pragma once
// The vector body of the 32-bit bicubic row passes, written once over the SSE2 and AVX2 register types;
// included by bicubic_row.cpp (SSE2) and bicubic_row_avx2.cpp (AVX2) after their register type, local to
// that file. The bodies handle whole groups of lanes only and return how far they got; the caller mixes
// the rest with the scalar form.
//
// Each lane is CubicMix of its four pixels, operation for operation: the same single-precision products
// and sums in the same order (no fused multiply-add: neither file enables it), trunc(sum + 0.45), and the
// clamp to the channel's range over the four, which also gives four equal pixels back unchanged. The
// division of a weighted channel by the alpha is done in floats: both are integers below 2^24, for which
// the truncated quotient equals the integer quotient, and truncating after the clamp to integer bounds
// gives what truncating before it does.

#include <cstdint>

#include "core/image/cubic.h"
#include "core/raster/bicubic_row.h"

namespace {

template <class V>
INKTHISTLE_ROW_INLINE typename V::F Trunc(typename V::F x)
{
    return V::ToFloat(V::ToInt(x));
}

template <class V>
INKTHISTLE_ROW_INLINE typename V::F Clamp(typename V::F v, typename V::F lo, typename V::F hi)
{
    return V::Min(V::Max(v, lo), hi);
}

// ((k0 x0 + k1 x1) + k2 x2) + k3 x3.
template <class V>
INKTHISTLE_ROW_INLINE typename V::F Dot(const typename V::F k[4], const typename V::F x[4])
{
    return V::Add(V::Add(V::Add(V::Mul(k[0], x[0]), V::Mul(k[1], x[1])), V::Mul(k[2], x[2])), V::Mul(k[3], x[3]));
}

// One colour channel: opaque lanes mix it directly, the others weighted by alpha and divided by the mixed
// alpha where that is not 0.
template <class V, int kShift>
INKTHISTLE_ROW_INLINE typename V::I MixChannel(const typename V::I t[4], const typename V::F k[4],
                                               const typename V::F a[4], typename V::F opaque,
                                               typename V::F divide, typename V::F alpha)
{
    using F = typename V::F;
    F c[4], x[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = V::ToFloat(V::AndI(V::template SrliI<kShift>(t[i]), V::Set1I(255)));
        x[i] = V::Select(opaque, c[i], V::Mul(c[i], a[i]));
    }
    F r = Trunc<V>(V::Add(Dot<V>(k, x), V::Set1F(0.45f)));
    r = V::Select(divide, V::Div(r, alpha), r);
    const F lo = V::Min(V::Min(c[0], c[1]), V::Min(c[2], c[3]));
    const F hi = V::Max(V::Max(c[0], c[1]), V::Max(c[2], c[3]));
    return V::template SlliI<kShift>(V::ToInt(Clamp<V>(r, lo, hi)));
}

// CubicMix of the four pixels t[0] .. t[3] of each lane with that lane's weights.
template <class V>
INKTHISTLE_ROW_INLINE typename V::I Mix32(const typename V::I t[4], const typename V::F k[4])
{
    using F = typename V::F;
    F a[4];
    for (int i = 0; i < 4; ++i)
        a[i] = V::ToFloat(V::template SrliI<24>(t[i]));
    const F loA = V::Min(V::Min(a[0], a[1]), V::Min(a[2], a[3]));
    const F hiA = V::Max(V::Max(a[0], a[1]), V::Max(a[2], a[3]));
    const F opaque = V::CmpEq(loA, V::Set1F(255.0f));
    // Opaque lanes come out 255 through the clamp, as the scalar form's full alpha.
    const F alpha = Trunc<V>(V::Add(Dot<V>(k, a), V::Set1F(0.45f)));
    const F divide = V::AndNot(opaque, V::CmpNeq(alpha, V::Set1F(0.0f)));
    typename V::I out = V::template SlliI<24>(V::ToInt(Clamp<V>(alpha, loA, hiA)));
    out = V::OrI(out, MixChannel<V, 0>(t, k, a, opaque, divide, alpha));
    out = V::OrI(out, MixChannel<V, 8>(t, k, a, opaque, divide, alpha));
    out = V::OrI(out, MixChannel<V, 16>(t, k, a, opaque, divide, alpha));
    return out;
}

// The taps pass over whole groups from from; the index it stopped at.
template <class V>
int TapsVec(const uint32_t* base, const koru::TBicubicTaps& taps, int from, int to, uint32_t* out)
{
    int i = from;
    for (; i + V::kLanes <= to; i += V::kLanes) {
        typename V::I t[4];
        V::GatherTaps(base, taps.start + i, t);
        const typename V::F k[4] = {V::LoadF(taps.k[0] + i), V::LoadF(taps.k[1] + i), V::LoadF(taps.k[2] + i),
                                    V::LoadF(taps.k[3] + i)};
        V::StoreI(out + i, Mix32<V>(t, k));
    }
    return i;
}

// The rows pass over whole groups from 0; the index it stopped at.
template <class V>
int RowsVec(const uint32_t* const rows[4], const koru::TCubicWeights& w, int n, uint32_t* out)
{
    const typename V::F k[4] = {V::Set1F(w.k[0]), V::Set1F(w.k[1]), V::Set1F(w.k[2]), V::Set1F(w.k[3])};
    int i = 0;
    for (; i + V::kLanes <= n; i += V::kLanes) {
        const typename V::I t[4] = {V::LoadI(rows[0] + i), V::LoadI(rows[1] + i), V::LoadI(rows[2] + i),
                                    V::LoadI(rows[3] + i)};
        V::StoreI(out + i, Mix32<V>(t, k));
    }
    return i;
}

}  // namespace
