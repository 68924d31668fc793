/*
 * Tests the CPU once and weighs the answer against the environment, keeping both results in
 * function-local statics, so a later change to the environment has no effect.
 */
#include "core/span/span_path.h"

#include <cstdlib>
#include <cstring>

bool CpuHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = [] {
        __builtin_cpu_init();  // may run before the static constructors
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

ESpanPath GetSpanPath()
{
    static const ESpanPath path = [] {
        const char* forced = std::getenv("INKTHISTLE_SIMD");
        // Only this exact spelling counts; any other value leaves the choice to the CPU.
        if (forced && std::strcmp(forced, "baseline") == 0)
            return ESpanPath::kBaseline;
        return CpuHasAvx2() ? ESpanPath::kAvx2 : ESpanPath::kBaseline;
    }();
    return path;
}

const char* SpanPathName()
{
    return GetSpanPath() == ESpanPath::kAvx2 ? "AVX2" : "baseline";
}
