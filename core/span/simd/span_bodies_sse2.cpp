// The span bodies on SSE2, the baseline of every x86-64 CPU.

#include "core/span/simd/span_bodies.h"
#include "core/span/simd/vec_sse2.h"
#include "core/span/simd/span_kernels.h"

namespace span_simd {

const TSpanBodies kSse2Bodies = TSpanKernels<TVecSse2>::kBodies;

}  // namespace span_simd
