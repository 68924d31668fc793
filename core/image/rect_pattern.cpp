// Two-colour checkerboards, flattening of transparent pixels onto a checkerboard or a colour, and the
// vertical two-colour gradient of 32-bit images.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/blend/blend_kernels.h"
#include "core/image/image.h"
#include "core/image/rect_ops.h"
#include "core/util/numeric.h"

namespace koru {

namespace {

int64_t Mod(int64_t a, int64_t n)
{
    const int64_t r = a % n;
    return r < 0 ? r + n : r;
}

// Calls run(pixels, count, colour) for the runs of one checkerboard colour in every row of the clipped
// rectangle. Cell n, half = n / 2: a pixel is colourA when ((py - gy) mod n < half) equals
// ((px - gx) mod n < half), the offsets folded into 0..n-1 first. For a power of two n the remainders are
// the masks (v AND (n - 1)).
template <class Run>
bool ForCheckerRuns(CImage32& img, int x, int y, int w, int h, uint32_t colourA, uint32_t colourB, int cellSize,
                    int offsetX, int offsetY, Run run)
{
    if (cellSize < 1)
        return false;
    TRect r;
    if (!ClipRect(r, img.Size(), x, y, w, h))
        return false;
    const int64_t n = cellSize, half = n / 2;
    const int64_t gx = PositiveModulo(offsetX, uint32_t(n)), gy = PositiveModulo(offsetY, uint32_t(n));
    const int64_t phase0 = Mod(int64_t(r.x) - gx, n);
    for (int py = r.y; py < r.Bottom(); ++py) {
        uint32_t* row = img.RowAddress(py);
        if (!row)
            continue;
        const bool rowBit = Mod(int64_t(py) - gy, n) < half;
        int64_t phase = phase0;
        int col = r.x;
        int left = r.w;
        while (left > 0) {
            const bool colBit = phase < half;
            const int len = int(std::min<int64_t>((colBit ? half : n) - phase, left));
            run(row + col, len, rowBit == colBit ? colourA : colourB);
            col += len;
            left -= len;
            phase += len;
            if (phase >= n)
                phase = 0;
        }
    }
    return true;
}

void FillRun(uint32_t* p, int count, uint32_t colour)
{
    std::fill_n(p, count, colour);
}

// Opaque pixels stay, transparent ones become u (all four bytes), the others u's colour under theirs by
// their alpha, opaque.
void FlattenRun(uint32_t* p, int count, uint32_t u)
{
    const uint32_t under = u | 0xFF000000u;
    for (int i = 0; i < count; ++i) {
        const uint32_t t = p[i] >> 24;
        if (t == 255)
            continue;
        if (t == 0) {
            p[i] = u;
            continue;
        }
        uint32_t mixed = under;
        BlendPixelAlphaLocked32(&mixed, &p[i], 255);
        p[i] = mixed;
    }
}

}  // namespace

bool CImage32::FillCheckerboardRect(int x, int y, int w, int h, uint32_t colourA, uint32_t colourB, int cellSize,
                                    int offsetX, int offsetY)
{
    // Only two rows differ: the first row of each parity is drawn in runs, the others copy it.
    if (cellSize < 1)
        return false;
    TRect r;
    if (!ClipRect(r, Size(), x, y, w, h))
        return false;
    const int64_t n = cellSize, gy = PositiveModulo(offsetY, uint32_t(n));
    const uint32_t* drawn[2] = {nullptr, nullptr};
    for (int py = r.y; py < r.Bottom(); ++py) {
        uint32_t* row = RowAddress(py);
        if (!row)
            continue;
        const int parity = Mod(int64_t(py) - gy, n) < n / 2;
        if (drawn[parity]) {
            std::memcpy(row + r.x, drawn[parity], size_t(r.w) * sizeof(uint32_t));
            continue;
        }
        ForCheckerRuns(*this, r.x, py, r.w, 1, colourA, colourB, cellSize, offsetX, offsetY, FillRun);
        drawn[parity] = row + r.x;
    }
    return true;
}
bool CImage32::FillCheckerboard(uint32_t colourA, uint32_t colourB, int cellSize)
{
    return FillCheckerboardRect(0, 0, m_width, m_height, colourA, colourB, cellSize, 0, 0);
}
bool CImage32::FillCheckerboardOffset(uint32_t colourA, uint32_t colourB, int cellSize, int offsetX, int offsetY)
{
    return FillCheckerboardRect(0, 0, m_width, m_height, colourA, colourB, cellSize, offsetX, offsetY);
}

bool CImage32::FlattenOnCheckerboardRect(int x, int y, int w, int h, uint32_t colourA, uint32_t colourB,
                                         int cellSize, int offsetX, int offsetY)
{
    return ForCheckerRuns(*this, x, y, w, h, colourA, colourB, cellSize, offsetX, offsetY, FlattenRun);
}
bool CImage32::FlattenOnCheckerboard(uint32_t colourA, uint32_t colourB, int cellSize)
{
    return FlattenOnCheckerboardRect(0, 0, m_width, m_height, colourA, colourB, cellSize, 0, 0);
}
bool CImage32::FlattenOnCheckerboardOffset(uint32_t colourA, uint32_t colourB, int cellSize, int offsetX,
                                           int offsetY)
{
    return FlattenOnCheckerboardRect(0, 0, m_width, m_height, colourA, colourB, cellSize, offsetX, offsetY);
}

bool CImage32::FlattenOnColorRect(int x, int y, int w, int h, uint32_t colour)
{
    TRect r;
    if (!ClipRect(r, Size(), x, y, w, h))
        return false;
    for (int py = r.y; py < r.Bottom(); ++py)
        if (uint32_t* row = RowAddress(py))
            FlattenRun(row + r.x, r.w, colour);
    return true;
}
bool CImage32::FlattenOnColor(uint32_t colour) { return FlattenOnColorRect(0, 0, m_width, m_height, colour); }

void CImage32::FillVerticalGradient(uint32_t colourTop, uint32_t colourBottom)
{
    for (int i = 0; i < m_height; ++i) {
        uint32_t c = colourTop;
        BlendPixelAlphaLocked32(&c, &colourBottom, uint8_t(int64_t(i) * 255 / m_height));
        if (uint32_t* row = RowAddress(i))
            std::fill_n(row, m_width, c);
    }
}

}  // namespace koru
