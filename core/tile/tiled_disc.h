#pragma once
// The disc-shaped grow and shrink of 8-bit masks (CImageTile8::ExtendDisc and ShrinkDisc), and the disc
// window of their pixel-by-pixel reference form: one ring buffer per disc row that keeps the running
// maximum (or minimum) of its span as the disc slides along an image row.

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/raster/disc_geometry.h"
#include "core/tile/tiled_image.h"

namespace koru {

struct TRunningExtreme {
    std::vector<int32_t> items;  // ring of the span's values
    int32_t length = 0;
    int32_t writePos = 0;        // slot of the oldest value, overwritten next
    int32_t extremePos = 0;      // a slot holding the current extreme
    int32_t sentinel = -1;       // -1 for a maximum, 256 for a minimum
    uint8_t isMaximum = 1;

    void SetMaximum(bool maximum)
    {
        isMaximum = maximum ? 1 : 0;
        sentinel = maximum ? -1 : 256;
    }
    // The mask values at (x, y) .. (x + length - 1, y), 0 outside the image; the extreme is the newest
    // slot holding it.
    void Fill(const CImageTile8& mask, int x, int y, int n);
    // The oldest value replaced by v; the extreme rescanned only when it was the value replaced.
    void Push(int32_t v);
    int32_t Extreme() const { return length > 0 ? items[size_t(extremePos)] : sentinel; }
};

struct TDiscWindow {
    std::vector<TDiscSpan> spans;
    std::vector<TRunningExtreme> rows;  // one per span
    uint8_t isMaximum = 1;

    TDiscWindow(int r, bool maximum);
    // Every row refilled around (x, y).
    void Reset(const CImageTile8& mask, int x, int y);
    // The disc moved from x - 1 to x on row y.
    void Slide(const CImageTile8& mask, int x, int y);
    // The largest (smallest) row extreme, stopping early at 255 (0); 0 (255) without rows.
    int Extreme() const;
};

// The pixel-by-pixel form of ExtendDisc and ShrinkDisc (square and cross passes, then the disc window
// where their results differ): the same results and failures, kept as the oracle of the fast forms.
namespace tiled_disc_reference {
bool ExtendDisc(CImageTile8& mask, int radius, TProgressFunc progress);
bool ShrinkDisc(CImageTile8& mask, int radius, TProgressFunc progress);
}  // namespace tiled_disc_reference

}  // namespace koru

// Extends a plain 8-bit image over the disc of radius r through a tiled copy (the image takes the copy's
// size). False when memory ran short; the image is then unchanged.
bool ExtendDiscImage8(koru::CImage8& image, int r);
