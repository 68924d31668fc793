#pragma once
// The process-wide 512 x 512 threshold table of the brush noise dither. It is filled before main runs,
// so any thread may read it; InitNoiseTable refills it in place, on the stroke thread between strokes.

#include <cstdint>

constexpr int kNoiseTableSide = 512;

// The threshold 0..255 at (x & 511, y & 511).
uint8_t NoiseThreshold(int x, int y);
// Refills the table row by row with the low bytes of the calling thread's random sequence.
void InitNoiseTable();
// The table's first byte, for tests and benches; kNoiseTableSide bytes per row.
const uint8_t* NoiseTableData();
