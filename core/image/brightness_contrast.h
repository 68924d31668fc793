#pragma once
// The brightness and contrast adjustment as lookup tables: brightness b and contrast c, each -100..100
// in the dialog. Contrast scales about the middle value by k (c > 0: c / 100 x 3 + 1, c < 0:
// (c + 100) / 100, else 1), brightness is then added: v = trunc((i - 128) x k + 128) + b, clamped.

#include <cstdint>

#include "core/image/image.h"

// 256 entries.
void MakeBrightnessContrastLut8(uint8_t* table, int b, int c);
// 65,536 entries: v = trunc((i - 32768) x k + 32768) + 256 b, clamped to 0..65535.
void MakeBrightnessContrastLut16(uint16_t* table, int b, int c);

// The table of (b, c) applied to every pixel of an 8-bit image.
inline void BrightnessContrastTable8(koru::CImage8& image, int b, int c) { image.BrightnessContrast(b, c); }
