/*
 * Applies brightness and contrast by table lookup, so the floating-point work is done once per
 * possible value instead of once per pixel. BrightnessContrast fills a 256-entry table on the
 * stack and hands it to ApplyLut, which rewrites the rows in place.
 */
#include "core/image/brightness_contrast.h"

#include <cmath>

namespace {

double ContrastFactor(int c)
{
    if (c > 0)
        return c / 100.0 * 3.0 + 1.0;
    if (c < 0)
        return (c + 100) / 100.0;
    return 1.0;
}

template <class T, int kMiddle, int kMax, int kStep>
void MakeLut(T* table, int b, int c)
{
    const double k = ContrastFactor(c);
    const double add = double(b) * kStep;
    for (int i = 0; i <= kMax; ++i) {
        // The contrast result is truncated before brightness is added: c = -50 gives k = 0.5, so i
        // = 255 becomes trunc(63.5 + 128) = 191.
        const double v = std::trunc((i - kMiddle) * k + kMiddle) + add;
        // The range is tested on the double, so int(v) only converts values within 0..kMax.
        table[i] = T(v < 0.0 ? 0 : (v > kMax ? kMax : int(v)));
    }
}

}  // namespace

void MakeBrightnessContrastLut8(uint8_t* table, int b, int c) { MakeLut<uint8_t, 128, 255, 1>(table, b, c); }

void MakeBrightnessContrastLut16(uint16_t* table, int b, int c)
{
    MakeLut<uint16_t, 32768, 65535, 256>(table, b, c);
}

namespace koru {

void CImage8::ApplyLut(const uint8_t* table)
{
    for (int y = 0; y < m_height; ++y) {
        uint8_t* row = RowAddress(y);
        // A null row ends the whole pass, not just this row.
        if (!row)
            return;
        for (int x = 0; x < m_width; ++x)
            row[x] = table[row[x]];
    }
}

void CImage8::BrightnessContrast(int b, int c)
{
    uint8_t table[256];
    MakeBrightnessContrastLut8(table, b, c);
    ApplyLut(table);
}

}  // namespace koru
