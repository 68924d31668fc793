#pragma once
// Bilinear samples of a 32-bit tiled image along one source row: count samples from the 16.16 position
// (u, v) by the step (du, 0), each 2 x 2 block inside the image. Each sample is the warp scan's interior
// one: four equal neighbours unmixed, four equal non-zero alphas by the weighted channel sums (R8 of each),
// anything else by MixBilinear. The vector forms give the same values as the scalar one.

#include <cstdint>

#include "core/tile/tiled_image.h"

namespace koru {

enum class EBilinearRowPath { kScalar, kSse2, kAvx2 };

// Through the vector form chosen for this process (span_path.h: AVX2 where present, else SSE2).
void SampleBilinearRow32(const CImageTile32& src, int u, int v, int du, int count, uint32_t* out);
// Through one form; false (nothing written) when this CPU lacks it.
bool SampleBilinearRow32With(EBilinearRowPath path, const CImageTile32& src, int u, int v, int du, int count,
                             uint32_t* out);

}  // namespace koru
