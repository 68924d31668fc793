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

// Two plain rows (bilinear_row_body.h). kNear: steps below two pixels, so that the blocks of a group lie in
// 16 elements of each row, which are loaded whole and the lanes picked from them (V::GatherNear).
template <class V, bool kNear>
struct TPlainRowPair {
    using R = typename V::Reg;
    const uint32_t* r0;
    const uint32_t* r1;

    // The blocks of the lanes x, the lowest at position first and the highest at last.
    INKTHISTLE_ROW_INLINE void Gather(R x, int first, int last, R& q0, R& q1, R& q2, R& q3) const
    {
        if constexpr (kNear)
            V::GatherNear(r0, r1, x, std::min(std::min(first, last) >> 16, koru::bilinear_row::kRowElems - 16), q0, q1,
                          q2, q3);
        else
            V::Gather(r0, r1, x, q0, q1, q2, q3);
    }
    void Block(int pos, uint32_t q[4]) const
    {
        const int x = pos >> 16;
        q[0] = r0[x], q[1] = r0[x + 1], q[2] = r1[x], q[3] = r1[x + 1];
    }
};

// The rows of a run of tile columns (bilinear_row_body.h), steps above 0 and below two pixels: a group inside
// one column is picked from 16 elements of its rows, one across two columns from the last 16 of the left
// column's rows and the first 16 of the right one's.
template <class V>
struct TTileRowPairs {
    using R = typename V::Reg;
    static constexpr int kSide = koru::bilinear_row::kRowElems;
    const uint32_t* const* tops;
    const uint32_t* const* bottoms;

    INKTHISTLE_ROW_INLINE void Gather(R x, int first, int last, R& q0, R& q1, R& q2, R& q3) const
    {
        const int xa = first >> 16, col = xa / kSide;
        const R rel = V::Sub(x, V::Set1(col * kSide));
        if (((last >> 16) + 1) / kSide == col)
            V::GatherNear(tops[col], bottoms[col], rel, std::min(xa - col * kSide, kSide - 16), q0, q1, q2, q3);
        else
            V::GatherAcross(tops[col], bottoms[col], tops[col + 1], bottoms[col + 1], rel, q0, q1, q2, q3);
    }
    void Block(int pos, uint32_t q[4]) const
    {
        const int x = pos >> 16, col = x / kSide, i = x % kSide;
        const bool seam = i == kSide - 1;
        q[0] = tops[col][i];
        q[1] = seam ? tops[col + 1][0] : tops[col][i + 1];
        q[2] = bottoms[col][i];
        q[3] = seam ? bottoms[col + 1][0] : bottoms[col][i + 1];
    }
};

template <class V, class TRows>
void VecBodyWith(const TRows& rows, int u, int v, int du, int n, uint32_t* out)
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
    const auto group = [&](R pos, int first, int last, uint32_t* dst) __attribute__((always_inline)) {
        const R x = V::Srai(pos, 16);
        R q0, q1, q2, q3;
        rows.Gather(x, first, last, q0, q1, q2, q3);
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
            if (bad & (1 << k)) {
                uint32_t q[4];
                rows.Block(at[k], q);
                koru::bilinear_row::ScalarBody(q, q + 2, at[k] & 0xFFFF, v, du, 1, dst + k);
            }
    };
    int i = 0;
    const uint32_t lastLane = uint32_t(kLanes - 1) * uint32_t(du);
    for (uint32_t at = uint32_t(u); i + kLanes <= n; i += kLanes, uu = V::Add(uu, step), at += uint32_t(kLanes) * du)
        if (const int bad = group(uu, int(at), int(at + lastLane), out + i))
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
        if (const int bad = group(pos, at[0], at[kLanes - 1], tail))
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
            return VecBodyWith<V>(TPlainRowPair<V, true>{r0, r1}, u, v, du, n, out);
    }
    VecBodyWith<V>(TPlainRowPair<V, false>{r0, r1}, u, v, du, n, out);
}

}  // namespace
