#pragma once
// Nearest samples of a 32-bit tiled image along a straight walk: count samples from the 16.16 position
// (u, v) by the step (du, dv), every position inside the image; sample i is the pixel at
// ((u + i du) >> 16, (v + i dv) >> 16). Eight positions at a time share one tile lookup when the first and
// the last of them lie in one tile, and the pixels some way ahead on the walk are asked of memory early:
// a turned walk crosses a source row every pixel or two, which the processor's own prefetching misses.

#include <cstdint>

#include "core/tile/tiled_image.h"

namespace koru {

enum class ENearestRunPath { kScalar, kAvx2 };

// Through the form chosen for this process (span_path.h: AVX2 where present, else scalar).
void SampleNearestRun32(const CImageTile32& src, int u, int v, int du, int dv, int count, uint32_t* out);
// Through one form; false (nothing written) when this CPU lacks it.
bool SampleNearestRun32With(ENearestRunPath path, const CImageTile32& src, int u, int v, int du, int dv, int count,
                            uint32_t* out);

}  // namespace koru
