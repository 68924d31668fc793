#pragma once
// The two passes of the separable bicubic stretch over whole rows: the taps pass mixes four consecutive
// pixels of one source row per output column, each column with weights of its own, and the rows pass
// mixes four rows column by column with one set of weights. Each output is exactly CubicMix of its four
// inputs; the 32-bit forms run in vector registers (AVX2 where present, else SSE2).

#include <cstdint>

#include "core/image/cubic.h"

namespace koru {

// The weights of the 256 sub-pixel phases, CubicWeights(p / 255) for p = 0 .. 255.
const TCubicWeights* BicubicPhaseWeights();

// Columns of the taps pass: output i mixes base[start[i]] .. base[start[i] + 3] with the weights
// k[0][i] .. k[3][i].
struct TBicubicTaps {
    const int32_t* start;
    const float* k[4];
};

enum class EBicubicRowPath { kScalar, kSse2, kAvx2 };

namespace bicubic_row {

template <class TValue>
void TapsScalar(const TValue* base, const TBicubicTaps& taps, int from, int to, TValue* out)
{
    for (int i = from; i < to; ++i) {
        const TCubicWeights w{{taps.k[0][i], taps.k[1][i], taps.k[2][i], taps.k[3][i]}};
        out[i] = CubicMix(base + taps.start[i], w);
    }
}

template <class TValue>
void RowsScalar(const TValue* const rows[4], const TCubicWeights& w, int from, int to, TValue* out)
{
    for (int i = from; i < to; ++i) {
        const TValue v[4] = {rows[0][i], rows[1][i], rows[2][i], rows[3][i]};
        out[i] = CubicMix(v, w);
    }
}

}  // namespace bicubic_row

// Outputs from .. to - 1 of the taps pass.
template <class TValue>
void BicubicTapsRow(const TValue* base, const TBicubicTaps& taps, int from, int to, TValue* out)
{
    bicubic_row::TapsScalar(base, taps, from, to, out);
}

// out[i] = CubicMix(rows[0][i] .. rows[3][i]) for i in 0 .. n - 1.
template <class TValue>
void BicubicRowsRow(const TValue* const rows[4], const TCubicWeights& w, int n, TValue* out)
{
    bicubic_row::RowsScalar(rows, w, 0, n, out);
}

// The 32-bit forms through the vector path of this process.
template <>
void BicubicTapsRow<uint32_t>(const uint32_t* base, const TBicubicTaps& taps, int from, int to, uint32_t* out);
template <>
void BicubicRowsRow<uint32_t>(const uint32_t* const rows[4], const TCubicWeights& w, int n, uint32_t* out);

// The same through one path; false (nothing written) when this CPU lacks it.
bool BicubicTapsRow32With(EBicubicRowPath path, const uint32_t* base, const TBicubicTaps& taps, int from, int to,
                          uint32_t* out);
bool BicubicRowsRow32With(EBicubicRowPath path, const uint32_t* const rows[4], const TCubicWeights& w, int n,
                          uint32_t* out);

}  // namespace koru
