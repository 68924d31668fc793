// The span bodies on AVX2. This file alone is built with -mavx2 and includes nothing that other files
// share code with (the kernels and vector types are local to it), so no AVX2 instruction reaches a CPU
// without it unless this table is chosen.

#include "core/span/simd/span_bodies.h"
#include "core/span/simd/vec_avx2.h"
#include "core/span/simd/span_kernels.h"

namespace span_simd {

const TSpanBodies kAvx2Bodies = TSpanKernels<TVecAvx2>::kBodies;

}  // namespace span_simd
