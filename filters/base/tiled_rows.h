#pragma once
// Row runs of tiled images for the filters: read positions lo .. hi of row y (unallocated tiles as their
// uniform value) and write positions a .. b - 1 back, creating a tile only where the run changes what an
// unallocated tile reads.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/tile/tiled_image.h"

namespace filters {

// Row y must lie in the image and lo .. hi inside its width.
template <class TTiled, class V>
void ReadTiledRow(const TTiled& img, int y, int lo, int hi, V* out)
{
    const int row = y >> 7;
    const int ly = y & 127;
    for (int x = lo; x <= hi;) {
        const int col = x >> 7;
        const int end = std::min(hi + 1, (col + 1) << 7);
        if (const auto* tile = img.GetTile(col, row)) {
            const V* p = reinterpret_cast<const V*>(tile->Pixels()) + ly * 128 + (x & 127);
            std::memcpy(out, p, sizeof(V) * size_t(end - x));
        } else {
            std::fill(out, out + (end - x), V(img.UniformValue(col, row)));
        }
        out += end - x;
        x = end;
    }
}

// Writes positions a .. b - 1 of a line whose buffer starts at position lo; a chunk that leaves an
// unallocated tile's value unchanged allocates nothing, a tile that cannot be created drops its chunk
// (false then).
template <class TTiled, class V>
bool WriteTiledRow(TTiled& img, int y, int lo, int a, int b, const V* line)
{
    bool ok = true;
    const int row = y >> 7;
    const int ly = y & 127;
    for (int x = a; x < b;) {
        const int col = x >> 7;
        const int end = std::min(b, (col + 1) << 7);
        const V* src = line + (x - lo);
        auto* tile = img.GetTile(col, row);
        if (!tile) {
            const V u = V(img.UniformValue(col, row));
            bool same = true;
            for (int i = 0; i < end - x && same; ++i)
                same = src[i] == u;
            if (!same) {
                tile = img.TileAllocChecked(col, row);
                ok &= tile != nullptr;
            }
        }
        if (tile)
            std::memcpy(reinterpret_cast<V*>(tile->Pixels()) + ly * 128 + (x & 127), src, sizeof(V) * size_t(end - x));
        x = end;
    }
    return ok;
}

// Mask values of positions mx .. mx + count - 1 of mask row my, 0 outside the mask image and without a mask.
inline void ReadMaskRow(const koru::CImageTile8* mask, int64_t my, int64_t mx, int count, uint8_t* out)
{
    std::fill(out, out + count, uint8_t(0));
    if (!mask || my < 0 || my >= mask->Height())
        return;
    const int64_t lo = std::max<int64_t>(mx, 0), hi = std::min<int64_t>(mx + count, mask->Width()) - 1;
    if (lo <= hi)
        ReadTiledRow(*mask, int(my), int(lo), int(hi), out + (lo - mx));
}

}  // namespace filters
