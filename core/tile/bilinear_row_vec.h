#pragma once
// The vector body of the row samplers, written once over the SSE2 and AVX2 register types; included by
// bilinear_row.cpp (SSE2) and bilinear_row_avx2.cpp (AVX2) after their register type; local to that file.
//
// Per group of lanes: the four neighbours of each sample, the weights as BilinearWeights computes them
// (16-bit products: every factor is below 257), the channel sums by pairs (madd) and R8 of each. The
// sums equal the scalar path's whenever the four alphas agree and are not 0, or the four values are
// equal; other lanes are sampled again by the scalar body.

#include <cstdint>

#include "core/tile/bilinear_row_body.h"

namespace {

template <class V>
void VecBody(const uint32_t* r0, const uint32_t* r1, int u, int v, int du, int n, uint32_t* out)
{
    using R = typename V::Reg;
    constexpr int kLanes = V::kLanes;
    const uint32_t ay = (uint32_t(v) >> 8) & 255u;
    const R invAy = V::Set1(int(255u - ay)), ayv = V::Set1(int(ay));
    const R c255 = V::Set1(255), c256 = V::Set1(256), c1 = V::Set1(1);
    alignas(32) int lanes[kLanes];
    for (int k = 0; k < kLanes; ++k)
        lanes[k] = int(uint32_t(u) + uint32_t(k) * uint32_t(du));
    R uu = V::Load(lanes);
    const R step = V::Set1(int(uint32_t(kLanes) * uint32_t(du)));
    const auto group = [&](R pos, uint32_t* dst) __attribute__((always_inline)) {
        const R x = V::Srai(pos, 16);
        R q0, q1, q2, q3;
        V::Gather(r0, r1, x, q0, q1, q2, q3);
        const R ax = V::And(V::Srli(pos, 8), c255);
        const R ax256 = V::Sub(c256, ax), ax1 = V::Add(ax, c1);
        const R tl = V::Srli(V::Mullo16(ax256, invAy), 8);
        const R tr = V::Srli(V::Mullo16(ax1, invAy), 8);
        const R bl = V::Srli(V::Mullo16(ax256, ayv), 8);
        const R br = V::Sub(V::Sub(V::Sub(c255, tl), tr), bl);
        const R wt = V::Or(tl, V::Slli(tr, 16)), wb = V::Or(bl, V::Slli(br, 16));
        const R a = V::Unpacklo8(q0, q1), b = V::Unpackhi8(q0, q1);
        const R c = V::Unpacklo8(q2, q3), d = V::Unpackhi8(q2, q3);
        const R s0 = V::Add(V::Madd(V::Widenlo(a), V::template Bcast<0>(wt)), V::Madd(V::Widenlo(c), V::template Bcast<0>(wb)));
        const R s1 = V::Add(V::Madd(V::Widenhi(a), V::template Bcast<1>(wt)), V::Madd(V::Widenhi(c), V::template Bcast<1>(wb)));
        const R s2 = V::Add(V::Madd(V::Widenlo(b), V::template Bcast<2>(wt)), V::Madd(V::Widenlo(d), V::template Bcast<2>(wb)));
        const R s3 = V::Add(V::Madd(V::Widenhi(b), V::template Bcast<3>(wt)), V::Madd(V::Widenhi(d), V::template Bcast<3>(wb)));
        const auto r8 = [&](R sum) {
            sum = V::Add(sum, c1);
            return V::Srli(V::Add(sum, V::Srli(sum, 8)), 8);
        };
        V::Store(dst, V::Pack(r8(s0), r8(s1), r8(s2), r8(s3)));
        // Lanes the vector sums do not cover: alphas that differ, or a zero alpha under unequal values.
        const R zero = V::Set1(0);
        const R diff = V::Or(V::Xor(q0, q1), V::Or(V::Xor(q0, q2), V::Xor(q0, q3)));
        const R alphaDiffers = V::Not(V::CmpEq(V::Srli(diff, 24), zero));
        const R zeroAlphaMixed = V::AndNot(V::CmpEq(diff, zero), V::CmpEq(V::Srli(q0, 24), zero));
        return V::MoveMask(V::Or(alphaDiffers, zeroAlphaMixed));
    };
    const auto redo = [&](int bad, R pos, uint32_t* dst, int lanesUsed) {
        alignas(32) int at[kLanes];
        V::Store(reinterpret_cast<uint32_t*>(at), pos);
        for (int k = 0; k < lanesUsed; ++k)
            if (bad & (1 << k))
                koru::bilinear_row::ScalarBody(r0, r1, at[k], v, du, 1, dst + k);
    };
    int i = 0;
    for (; i + kLanes <= n; i += kLanes, uu = V::Add(uu, step))
        if (const int bad = group(uu, out + i))
            redo(bad, uu, out + i, kLanes);
    if (i < n) {
        // The last lanes repeat the last sample's position, so that every read stays inside the rows.
        const int rest = n - i;
        alignas(32) int at[kLanes];
        V::Store(reinterpret_cast<uint32_t*>(at), uu);
        for (int k = rest; k < kLanes; ++k)
            at[k] = at[rest - 1];
        const R pos = V::Load(at);
        alignas(32) uint32_t tail[kLanes];
        if (const int bad = group(pos, tail))
            redo(bad, pos, tail, rest);
        for (int k = 0; k < rest; ++k)
            out[i + k] = tail[k];
    }
}

}  // namespace
