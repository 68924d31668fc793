#pragma once
// The vector body of the row samplers, written once over the SSE2 and AVX2 register types; included by
// bilinear_row.cpp (SSE2) and bilinear_row_avx2.cpp (AVX2) after their register type; local to that file.
//
// Per group of lanes: the four neighbours of each sample, the weights as BilinearWeights computes them,
// held in both 16-bit halves of the lane, and the channel sums in 16-bit halves too: blue and red, then
// green and alpha, each the sum of four products of a channel and a weight. Every weight is at most 255
// and the four add up to 255, so no sum passes 255 x 255 and R8 of it stays inside its half. The sums
// equal the scalar path's whenever the four alphas agree and are not 0, or the four values are equal;
// other lanes are sampled again by the scalar body.

#include <algorithm>
#include <cstdint>

#include "core/tile/bilinear_row_body.h"

namespace {

// kNear: steps below two pixels, so that the blocks of a group lie in 16 elements of each row, which are
// loaded whole and the lanes picked from them (V::GatherNear).
template <class V, bool kNear>
void VecBodyWith(const uint32_t* r0, const uint32_t* r1, int u, int v, int du, int n, uint32_t* out)
{
    using R = typename V::Reg;
    constexpr int kLanes = V::kLanes;
    const uint32_t ay = (uint32_t(v) >> 8) & 255u;
    const R invAy = V::Set1(int((255u - ay) * 0x10001u)), ayv = V::Set1(int(ay * 0x10001u));
    const R c255 = V::Set1(255), low8 = V::Set1(0x00FF00FF), c256 = V::Set1(0x01000100), c1 = V::Set1(0x00010001);
    alignas(32) int lanes[kLanes];
    for (int k = 0; k < kLanes; ++k)
        lanes[k] = int(uint32_t(u) + uint32_t(k) * uint32_t(du));
    R uu = V::Load(lanes);
    const R step = V::Set1(int(uint32_t(kLanes) * uint32_t(du)));
    // The first of the 16 elements: the lowest lane's, at most the last 16 of the row.
    const auto nearBase = [](int first, int last) {
        return std::min(std::min(first, last) >> 16, koru::bilinear_row::kRowElems - 16);
    };
    const auto group = [&](R pos, int base, uint32_t* dst) __attribute__((always_inline)) {
        const R x = V::Srai(pos, 16);
        R q0, q1, q2, q3;
        if constexpr (kNear)
            V::GatherNear(r0, r1, x, base, q0, q1, q2, q3);
        else
            V::Gather(r0, r1, x, q0, q1, q2, q3);
        // Halves never carry into each other below, so the 32-bit adds and subtracts serve for both.
        R ax = V::And(V::Srli(pos, 8), c255);
        ax = V::Or(ax, V::Slli(ax, 16));
        const R ax256 = V::Sub(c256, ax), ax1 = V::Add(ax, c1);
        const R tl = V::Srli16(V::Mullo16(ax256, invAy), 8);
        const R tr = V::Srli16(V::Mullo16(ax1, invAy), 8);
        const R bl = V::Srli16(V::Mullo16(ax256, ayv), 8);
        const R br = V::Sub(V::Sub(V::Sub(low8, tl), tr), bl);
        const R rb = V::Add(V::Add(V::Mullo16(V::And(q0, low8), tl), V::Mullo16(V::And(q1, low8), tr)),
                            V::Add(V::Mullo16(V::And(q2, low8), bl), V::Mullo16(V::And(q3, low8), br)));
        const R ga = V::Add(V::Add(V::Mullo16(V::Srli16(q0, 8), tl), V::Mullo16(V::Srli16(q1, 8), tr)),
                            V::Add(V::Mullo16(V::Srli16(q2, 8), bl), V::Mullo16(V::Srli16(q3, 8), br)));
        const auto r8 = [&](R sum) {
            sum = V::Add(sum, c1);
            return V::Srli16(V::Add(sum, V::Srli16(sum, 8)), 8);
        };
        V::Store(dst, V::Or(r8(rb), V::Slli16(r8(ga), 8)));
        // Lanes the vector sums do not cover: alphas that differ, or a zero alpha under unequal values; none
        // when every neighbour is opaque.
        if (V::AllOpaque(V::And(V::And(q0, q1), V::And(q2, q3))))
            return 0;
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
    const uint32_t lastLane = uint32_t(kLanes - 1) * uint32_t(du);
    for (uint32_t at = uint32_t(u); i + kLanes <= n; i += kLanes, uu = V::Add(uu, step), at += uint32_t(kLanes) * du) {
        const int base = kNear ? nearBase(int(at), int(at + lastLane)) : 0;
        if (const int bad = group(uu, base, out + i))
            redo(bad, uu, out + i, kLanes);
    }
    if (i < n) {
        // The last lanes repeat the last sample's position, so that every read stays inside the rows.
        const int rest = n - i;
        alignas(32) int at[kLanes];
        V::Store(reinterpret_cast<uint32_t*>(at), uu);
        for (int k = rest; k < kLanes; ++k)
            at[k] = at[rest - 1];
        const R pos = V::Load(at);
        alignas(32) uint32_t tail[kLanes];
        if (const int bad = group(pos, kNear ? nearBase(at[0], at[kLanes - 1]) : 0, tail))
            redo(bad, pos, tail, rest);
        for (int k = 0; k < rest; ++k)
            out[i + k] = tail[k];
    }
}

template <class V>
void VecBody(const uint32_t* r0, const uint32_t* r1, int u, int v, int du, int n, uint32_t* out)
{
    if constexpr (V::kHasNearGather) {
        if (du > -2 * 65536 && du < 2 * 65536)
            return VecBodyWith<V, true>(r0, r1, u, v, du, n, out);
    }
    VecBodyWith<V, false>(r0, r1, u, v, du, n, out);
}

}  // namespace
