// The closed areas of line art inside a lasso: a line map of the reference over the lasso's tiles, then
// one flood per unvisited seed, kept when it never came next to the lasso's outside.

#include <algorithm>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/tile/tiled_flood.h"
#include "core/tile/tiled_image.h"

namespace koru {
namespace {

// Line tests per reference format; Row fills one row of the run from the reference (0 outside it).
struct TLines1 {
    using Tiles = CImageTile1;
    // Mode and tolerance play no part for 1-bit references.
    static bool IsLine(uint8_t bit, int, int) { return (bit & 1) != 0; }
};
struct TLines8 {
    using Tiles = CImageTile8;
    // With t = 0 each pixel passes, including the zeros read outside the reference.
    static bool IsLine(uint8_t v, int, int t) { return v >= t; }
};
struct TLines32 {
    using Tiles = CImageTile32;
    // Mode 1 tests alpha alone, mode 2 the mean of the three colour channels alone, and other
    // modes need both. With t = 128 a line needs alpha of at least 128 and a mean of at most 127.
    static bool IsLine(uint32_t c, int mode, int t)
    {
        const int a = int(c >> 24);
        const int grey = int(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
        const bool opaque = a >= t, dark = grey <= 255 - t;
        return mode == 1 ? opaque : mode == 2 ? dark : opaque && dark;
    }
};
struct TLines64 {
    using Tiles = CImageTile64;
    // The tolerance stays on the 8-bit scale and is multiplied by 256 here: t = 128 asks for alpha
    // of at least 32768 and a mean of at most 32767.
    static bool IsLine(uint64_t c, int mode, int t)
    {
        const int64_t a = int64_t(c >> 48);
        const int64_t grey = int64_t(((c >> 32) & 0xFFFF) + ((c >> 16) & 0xFFFF) + (c & 0xFFFF)) / 3;
        const bool opaque = a >= 256 * int64_t(t), dark = grey <= 65535 - 256 * int64_t(t);
        return mode == 1 ? opaque : mode == 2 ? dark : opaque && dark;
    }
};

// Row y of the run [x0, x0 + w) of an image into out (indexed from x0), 0 outside the image.
template <class TTiled>
void ReadRun(const TTiled& image, std::vector<typename TTiled::Value>& chunks, int x0, int y, int w,
             typename TTiled::Value* out)
{
    using V = typename TTiled::Value;
    // Filled first, so the early returns below leave a run of zeros rather than the previous row.
    std::fill(out, out + w, V(0));
    if (y < 0 || y >= image.Height())
        return;
    const int from = std::max(0, x0), to = std::min(image.Width(), x0 + w);
    if (from >= to)
        return;
    // The scratch buffer spans whole tiles across the image, because the pixels are picked out of
    // it by image x, not by offset in the run. It is reused between rows and grows only when too
    // small.
    if (chunks.size() < size_t(image.TilesX()) * 128)
        chunks.assign(size_t(image.TilesX()) * 128, V(0));
    if (!image.GetRow(chunks.data(), from, y, to - from))
        return;
    // Formats with 128 elements per tile row hold one pixel per element. In the packed case, x =
    // 10 is bit 2 of byte 1.
    if constexpr (TTiled::Format::kChunkElems == 128) {
        for (int x = from; x < to; ++x)
            out[x - x0] = TTiled::Format::Reads(chunks[size_t(x)]);
    } else {
        // 1-bit rows come packed, least significant bit first.
        for (int x = from; x < to; ++x)
            out[x - x0] = V((chunks[size_t(x) >> 3] >> (x & 7)) & 1);
    }
}

// Adds to whatever result already holds; nothing is cleared first. The return value counts the
// floods run, including the discarded ones, and is 0 when the setup fails.
template <class F>
int FindClosed(CImageTile8& result, const typename F::Tiles& reference, const CImageTile8& lasso, int mode,
               uint8_t value, int tolerance, bool narrow, int gapLevel)
{
    // Only result and reference must match in size; the working images take the lasso's size, and
    // reference pixels missing there read as 0.
    if (result.Width() != reference.Width() || result.Height() != reference.Height())
        return 0;
    const int lw = lasso.Width(), lh = lasso.Height();
    CImageTile1 lines;
    CImageTile8 flood, visited;
    if (!lines.Resize(lw, lh) || !flood.Resize(lw, lh) || !visited.Resize(lw, lh))
        return 0;
    TRect bounds = lasso.GetUsedRect();
    if (bounds.w <= 0 || bounds.h <= 0)
        return 0;
    // Two extra pixels on each side bring lines just outside the lasso into the map: a used
    // rectangle at 10, 10 of 20 x 20 becomes 8, 8 of 24 x 24, then is clipped to the lasso image.
    bounds = TRect(bounds.x - 2, bounds.y - 2, bounds.w + 4, bounds.h + 4);
    bounds = TRect::Intersected(bounds, TRect(0, 0, lw, lh));
    if (bounds.w <= 0 || bounds.h <= 0)
        return 0;

    // The line map, kept beside the tiled one for the seed walk.
    using V = typename F::Tiles::Value;
    std::vector<V> refChunks, refRow(size_t(bounds.w));
    std::vector<uint8_t> lineMap(size_t(bounds.w) * bounds.h);
    for (int j = 0; j < bounds.h; ++j) {
        const int y = bounds.y + j;
        ReadRun(reference, refChunks, bounds.x, y, bounds.w, refRow.data());
        uint8_t* map = &lineMap[size_t(j) * bounds.w];
        for (int i = 0; i < bounds.w; ++i) {
            map[i] = F::IsLine(refRow[size_t(i)], mode, tolerance) ? 1 : 0;
            if (map[i])
                lines.SetPixel(bounds.x + i, y, 1);
        }
    }
    CImageTile1 bank;
    // Built from the finished line map, and before result is touched, so a failure here leaves
    // result as it was.
    if (gapLevel > 0 && (!bank.Resize(lw, lh) || !lines.BuildGapBank1(bank, gapLevel)))
        return 0;

    const TBlendContext8 orCtx = InitBlendParams8(kOpOr);
    std::vector<uint8_t> chunks8, lassoRow(size_t(bounds.w)), seenRow(size_t(bounds.w));
    int floods = 0;
    // With a gap level, pass 0 floods using the gap bank and pass 1 floods plainly from pixels
    // still unvisited, since both passes share the visited map. Without one, only pass 1 runs.
    for (int pass = gapLevel > 0 ? 0 : 1; pass < 2; ++pass) {
        for (int j = 0; j < bounds.h; ++j) {
            const int y = bounds.y + j;
            if (!lasso.RowHasContent(bounds.x, y, bounds.w))
                continue;
            ReadRun(lasso, chunks8, bounds.x, y, bounds.w, lassoRow.data());
            ReadRun(visited, chunks8, bounds.x, y, bounds.w, seenRow.data());
            const uint8_t* map = &lineMap[size_t(j) * bounds.w];
            for (int i = 0; i < bounds.w; ++i) {
                // A seed must lie inside the lasso, off the lines and outside earlier floods.
                if (seenRow[size_t(i)] || !lassoRow[size_t(i)] || map[i])
                    continue;
                TClosedFloodResult r;
                const int x = bounds.x + i;
                const bool ok = pass == 0
                    ? FloodClosedAreaUnderLines(x, y, lines, flood, lasso, bank, value, tolerance, &r)
                    : FloodClosedArea(x, y, lines, flood, lasso, value, tolerance, &r);
                ++floods;
                const TRect used = flood.GetUsedRect();
                // With narrow set, areas of up to 4 by the flood's count are dropped and 5 is the
                // smallest kept.
                if (ok && !r.touchedArea && (!narrow || r.count > 4))
                    result.BltRectNoMask(&orCtx, used.x, used.y, flood, used.x, used.y, used.w, used.h);
                // Rejected floods are recorded too, otherwise their other pixels would each start
                // the same flood again. The seed gets at least 1, since a value of 0 would still
                // read as unvisited.
                visited.BltRectNoMask(&orCtx, used.x, used.y, flood, used.x, used.y, used.w, used.h);
                // A flood that wrote nothing still marks its seed, so the walk moves on.
                visited.SetPixel(x, y, std::max<uint8_t>(value, 1));
                // Emptied for the next seed, whose used rectangle would otherwise take in this
                // area as well.
                flood.Clear();
                // The flood may have covered pixels further along this row, so the row is read
                // again before the walk goes on.
                ReadRun(visited, chunks8, bounds.x, y, bounds.w, seenRow.data());
            }
        }
    }
    // Floods stop short of the lines, so mode 3 adds the line pixels inside the lasso afterwards,
    // whether or not an area beside them was kept.
    if (mode == 3)
        for (int j = 0; j < bounds.h; ++j) {
            const int y = bounds.y + j;
            ReadRun(lasso, chunks8, bounds.x, y, bounds.w, lassoRow.data());
            const uint8_t* map = &lineMap[size_t(j) * bounds.w];
            for (int i = 0; i < bounds.w; ++i)
                if (lassoRow[size_t(i)] && map[i])
                    result.SetPixel(bounds.x + i, y, value);
        }
    return floods;
}

}  // namespace

// This image is the result that receives the areas. The four specialisations differ only in the
// reference format, and so in the line test they pick.
template <>
int CImageTile8::FindClosedAreas1(const CImageTile1& reference, const CImageTile8& lasso, int mode, uint8_t value,
                                  int tolerance, bool narrow, int gapLevel)
{
    return FindClosed<TLines1>(*this, reference, lasso, mode, value, tolerance, narrow, gapLevel);
}

template <>
int CImageTile8::FindClosedAreas8(const CImageTile8& reference, const CImageTile8& lasso, int mode, uint8_t value,
                                  int tolerance, bool narrow, int gapLevel)
{
    return FindClosed<TLines8>(*this, reference, lasso, mode, value, tolerance, narrow, gapLevel);
}

template <>
int CImageTile8::FindClosedAreas32(const CImageTile32& reference, const CImageTile8& lasso, int mode, uint8_t value,
                                   int tolerance, bool narrow, int gapLevel)
{
    return FindClosed<TLines32>(*this, reference, lasso, mode, value, tolerance, narrow, gapLevel);
}

template <>
int CImageTile8::FindClosedAreas64(const CImageTile64& reference, const CImageTile8& lasso, int mode, uint8_t value,
                                   int tolerance, bool narrow, int gapLevel)
{
    return FindClosed<TLines64>(*this, reference, lasso, mode, value, tolerance, narrow, gapLevel);
}

}  // namespace koru
