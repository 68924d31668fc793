// Tile walk and selection coverage of the colour filters.

#include "filters/colour_filter_tiles.h"

namespace colour_filter {

// The sums are taken in 64 bits, so a large bounds.x + bounds.w cannot overflow an int. The clamp
// keeps every edge within 0 .. 128, and a tile outside the bounds comes out with x0 >= x1 or y0 >=
// y1, which IsEmpty reports.
TTileClip ClipTileToBounds(const TRect& bounds, int width, int height, int originX, int originY)
{
    const int64_t right = int64_t(bounds.x) + bounds.w, bottom = int64_t(bounds.y) + bounds.h;
    // A right edge at or past the image is pushed far out so that the clamp below yields 128. With
    // width 200 and bounds reaching 200, the tile at origin 128 gets x1 = 128, not 72.
    const int64_t x1 = right >= width ? INT64_MAX / 2 : right;
    const int64_t y1 = bottom >= height ? INT64_MAX / 2 : bottom;
    TTileClip c;
    c.x0 = int(std::clamp<int64_t>(int64_t(bounds.x) - originX, 0, kSide));
    c.y0 = int(std::clamp<int64_t>(int64_t(bounds.y) - originY, 0, kSide));
    c.x1 = int(std::clamp<int64_t>(x1 - originX, 0, kSide));
    c.y1 = int(std::clamp<int64_t>(y1 - originY, 0, kSide));
    return c;
}

TTileCoverage TileCoverage(const koru::CImageTile8& mask, int64_t mx, int64_t my, bool gridDefault,
                           uint8_t* scratch)
{
    const int64_t w = mask.Width(), h = mask.Height();
    // The remainder of a negative multiple is 0 as well, so an mx of -128 counts as aligned.
    const bool aligned = mx % kSide == 0 && my % kSide == 0;
    if (mx >= w || my >= h || mx + kSide <= 0 || my + kSide <= 0)
        return {nullptr, uint8_t(gridDefault && aligned ? mask.DefaultValue() : 0)};
    const bool inside = mx >= 0 && my >= 0 && mx + kSide <= w && my + kSide <= h;
    if (aligned && inside) {
        const int col = int(mx / kSide), row = int(my / kSide);
        if (const koru::CImage8* tile = mask.GetTile(col, row))
            return {tile->Data(), 0};
        return {nullptr, mask.UniformValue(col, row)};
    }
    // Mask tiles met by the footprint, cut to the grid: one value among unallocated tiles needs no plane
    // when it is 0 or the footprint lies inside the mask.
    const int c0 = int(std::max<int64_t>(mx, 0) / kSide), r0 = int(std::max<int64_t>(my, 0) / kSide);
    // The last column comes from the last pixel covered, hence the - 1: mx = 100 and w = 200 give
    // c0 = 0 and c1 = 199 / 128 = 1.
    const int c1 = int((std::min<int64_t>(mx + kSide, w) - 1) / kSide);
    const int r1 = int((std::min<int64_t>(my + kSide, h) - 1) / kSide);
    const uint8_t v = mask.UniformValue(c0, r0);
    bool same = true;
    for (int r = r0; r <= r1 && same; ++r)
        for (int c = c0; c <= c1 && same; ++c)
            same = !mask.GetTile(c, r) && mask.UniformValue(c, r) == v;
    // A non-zero v with part of the footprint outside the mask cannot be returned as one value,
    // because the outside pixels must read 0; that case goes through scratch.
    if (same && (v == 0 || inside))
        return {nullptr, v};
    for (int y = 0; y < kSide; ++y)
        ReadRowClipped(mask, mx, my + y, scratch + y * kSide, kSide);
    return {scratch, 0};
}

void PadEdgeTile(koru::CImage1& tile, int validW, int validH)
{
    if (validW <= 0 || validH <= 0 || (validW >= kSide && validH >= kSide))
        return;
    validW = std::min(validW, kSide);
    validH = std::min(validH, kSide);
    constexpr size_t kRow = koru::CImageTile1::kChunkBytes;
    uint8_t* bits = tile.Pixels();
    for (int y = 0; y < validH; ++y) {
        uint8_t* row = bits + size_t(y) * kRow;
        // The last valid pixel of the row: validW = 10 reads bit 1 of byte 1.
        const bool set = (row[(validW - 1) >> 3] >> ((validW - 1) & 7)) & 1;
        for (int x = validW; x < kSide; ++x) {
            const uint8_t bit = uint8_t(1u << (x & 7));
            row[x >> 3] = set ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
        }
    }
    // Runs after the columns are padded, so the copied row already carries its right padding and
    // the corner is filled too.
    for (int y = validH; y < kSide; ++y)
        std::memcpy(bits + size_t(y) * kRow, bits + size_t(validH - 1) * kRow, kRow);
}

}  // namespace colour_filter
