#pragma once
// Which vector form the fast spans run: AVX2 where the CPU has it, else the SSE2 baseline. Chosen once
// per process from the CPU; INKTHISTLE_SIMD=baseline in the environment forces the baseline.

enum class ESpanPath { kBaseline, kAvx2 };

ESpanPath GetSpanPath();
// "AVX2" or "baseline".
const char* SpanPathName();
// Whether this CPU runs the AVX2 forms (whatever the environment asks).
bool CpuHasAvx2();
