#pragma once
// The vector forms of the hot spans, bit-exact with the scalar spans they stand for. The getters return
// the forms of GetSpanPath(); a form falls back to its scalar span for what it does not vectorise
// (gamma, texture, falloff) and for the pixels after the last whole vector.

#include <cstdint>

#include "core/span/span_func.h"
#include "core/span/span_path.h"

struct TFastSpans {
    TSpanFunc32To32 normal32;                 // Span32To32Normal
    TSpanFunc32To32 normalLocked32;           // Span32To32NormalLocked
    TSpanFunc8To32 coverage32;                // Span8To32Normal
    TSpanFunc8To32 coverageLocked32;          // Span8To32NormalLocked
    TSpanFunc16To32 coverage16To32;           // Span16To32Normal
    TSpanFunc16To32 coverage16Locked32;       // Span16To32NormalLocked
    TSpanFunc16To32 coverage16EraseProp32;    // Span16To32EraseProportional
    TSpanFunc16To64 coverage16EraseProp64;    // Span16To64EraseProportional
    TSpanFunc64To32 narrowNormal32;           // Span64To32Normal
    TSpanFunc64To32 narrowLocked32;           // Span64To32NormalLocked
    TSpanFunc64To32 narrow32;                 // Span64To32Narrow
    TSpanFunc64To32 narrowEraseProp32;        // Span64To32EraseProportional
    TSpanFunc64To64 normal64;                 // Span64To64Normal
    TSpanFunc16To64 coverage16To64;           // Span16To64Normal
    TSpanFunc16To64 coverage16Locked64;       // Span16To64NormalLocked
    TSpanFunc8To64 alphaMax64;                // Span8To64AlphaMax
    TFillSpanFunc<uint32_t> fillNormal32;     // FillSpan32Normal
    TFillSpanFunc<uint32_t> fillLocked32;     // FillSpan32NormalLocked
    TFillSpanFunc<uint64_t> fillNormal64;     // FillSpan64Normal
    TFillSpanFunc<uint64_t> fillLocked64;     // FillSpan64NormalLocked
};

// The forms of one path; the AVX2 forms only where CpuHasAvx2().
const TFastSpans& GetFastSpans(ESpanPath path);
// The forms of GetSpanPath().
const TFastSpans& GetFastSpans();
