#pragma once
// Row fills: one value written over a run of n bytes (unallocated tiles presented as rows of
// their uniform value).

#include <cstdint>

// n bytes set to value; nothing when n <= 0.
void FillBytes8(void* row, int n, uint8_t value);
// n bytes set to 0xff when bit 0 of value is 1, else to 0.
void FillBytes1(void* row, int n, uint8_t value);
// value written n / 2, n / 4 or n / 8 times; a value of 0 clears all n bytes instead.
void FillBytes16(void* row, int n, uint16_t value);
void FillBytes32(void* row, int n, uint32_t value);
void FillBytes64(void* row, int n, uint64_t value);
