/*
 * Fills a run with a repeated value, using memset for byte patterns and zero, and an element loop
 * otherwise.
 */
#include "core/blend/row_fill.h"

#include <cstring>

namespace {

template <class T>
void FillWords(void* row, int n, T value) {
  if (n <= 0) return;
  if (value == 0) {
    std::memset(row, 0, size_t(n));
    return;
  }
  T* p = static_cast<T*>(row);
  // Bytes beyond the last whole element keep their contents: n = 7 with a 4-byte value writes one
  // element and leaves three bytes.
  const int count = n / int(sizeof(T));
  for (int i = 0; i < count; ++i) p[i] = value;
}

}  // namespace

void FillBytes8(void* row, int n, uint8_t value) {
  if (n > 0) std::memset(row, value, size_t(n));
}

void FillBytes1(void* row, int n, uint8_t value) {
  if (n > 0) std::memset(row, (value & 1) ? 0xff : 0, size_t(n));
}

void FillBytes16(void* row, int n, uint16_t value) { FillWords(row, n, value); }
void FillBytes32(void* row, int n, uint32_t value) { FillWords(row, n, value); }
void FillBytes64(void* row, int n, uint64_t value) { FillWords(row, n, value); }
