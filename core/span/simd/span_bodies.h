#pragma once
// The vector bodies of the fast spans, one set per instruction set. Each body runs whole vectors of
// pixels from the start of the run and returns how many pixels it did (count rounded down to a whole
// number of vectors); the caller runs the rest with the scalar span. Bodies take the context's
// values, not the context, so that the files built for other instruction sets include nothing else.

#include <cstdint>

namespace span_simd {

struct TSpanBodies {
    // Op 27 and op 4 from 32-bit onto 32-bit rows, no gamma; o is the 8-bit opacity.
    int (*normal32)(uint32_t o, uint32_t* dst, const uint32_t* src, int count);
    int (*locked32)(uint32_t o, uint32_t* dst, const uint32_t* src, int count);
    // Op 27 of 8-bit coverage onto 32-bit rows, no texture, no gamma.
    int (*coverage32)(uint32_t colour, uint32_t o, uint32_t* dst, const uint8_t* cov, int count);
    // Op 4 of 8-bit coverage onto 32-bit rows, no texture, no gamma.
    int (*coverageLocked32)(uint32_t colour, uint32_t o, uint32_t* dst, const uint8_t* cov, int count);
    // Ops 27 and 4 of 16-bit coverage onto 32-bit rows, no gamma: the colour (its alpha unused) with
    // weight (v >> 8) x o.
    int (*coverage16To32)(uint32_t colour, uint32_t o, uint32_t* dst, const uint16_t* cov, int count);
    int (*coverage16Locked32)(uint32_t colour, uint32_t o, uint32_t* dst, const uint16_t* cov, int count);
    // Op 52 of 16-bit coverage onto 32-bit rows (weight (v >> 8) x o) and onto 64-bit rows (v x o).
    int (*coverage16EraseProp32)(uint32_t o, uint32_t* dst, const uint16_t* cov, int count);
    int (*coverage16EraseProp64)(uint32_t o, uint64_t* dst, const uint16_t* cov, int count);
    // Ops 27 and 4 from 64-bit onto 32-bit rows, no gamma.
    int (*narrowNormal32)(uint32_t o, uint32_t* dst, const uint64_t* src, int count);
    int (*narrowLocked32)(uint32_t o, uint32_t* dst, const uint64_t* src, int count);
    // The copy from 64-bit onto 32-bit rows: the high byte of every channel.
    int (*narrow32)(uint32_t* dst, const uint64_t* src, int count);
    // Op 52 from 64-bit onto 32-bit rows.
    int (*narrowEraseProp32)(uint32_t o, uint32_t* dst, const uint64_t* src, int count);
    // The normal and alpha-locked fills of 32-bit rows (the colour not both opaque and at full opacity).
    int (*fillNormal32)(uint32_t colour, uint32_t o, uint32_t* row, int count);
    int (*fillLocked32)(uint32_t colour, uint32_t o, uint32_t* row, int count);
    // Op 27 from 64-bit onto 64-bit rows, no gamma; o is the 16-bit opacity.
    int (*normal64)(uint32_t o, uint64_t* dst, const uint64_t* src, int count);
    // Ops 27 and 4 of 16-bit coverage onto 64-bit rows; o is the 16-bit opacity.
    int (*coverage16To64)(uint64_t colour, uint32_t o, uint64_t* dst, const uint16_t* cov, int count);
    int (*coverage16Locked64)(uint64_t colour, uint32_t o, uint64_t* dst, const uint16_t* cov, int count);
    // Op 56 of 8-bit coverage onto 64-bit rows, no texture, no falloff.
    int (*alphaMax64)(uint64_t colour, uint32_t o, uint64_t* dst, const uint8_t* cov, int count);
    // The normal (source-over on every pixel) and alpha-locked fills of 64-bit rows.
    int (*fillNormal64)(uint64_t colour, uint32_t o, uint64_t* row, int count);
    int (*fillLocked64)(uint64_t colour, uint32_t o, uint64_t* row, int count);
};

extern const TSpanBodies kSse2Bodies;
// Only to be called where the CPU has AVX2.
extern const TSpanBodies kAvx2Bodies;

}  // namespace span_simd
