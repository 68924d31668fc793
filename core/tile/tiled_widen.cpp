// Rectangle copies between tiled images that widen 8-bit values or channels to 16 bits, row by row.

#include <memory>
#include <new>

#include "core/image/pixel_helpers.h"
#include "core/tile/tiled_blit.h"

namespace koru {

namespace {

// Reads a source row, widens it value by value and writes it to the target row. False means that
// clipping rejected the rectangle or a buffer could not be allocated; nothing has been written
// then.
template <class TDst, class TSrc, class TWiden>
bool WidenRect(TDst& dst, int x, int y, const TSrc& src, int srcX, int srcY, int w, int h, TWiden widen)
{
    TBlitRect r;
    // Set takes the source position first and the target position last, the reverse of this
    // function's own order.
    r.Set(srcX, srcY, w, h, x, y);
    if (!ClipBltArea(src.Size(), dst.Size(), r))
        return false;
    using S = typename TSrc::Value;
    using D = typename TDst::Value;
    // The row buffers are indexed by image x, not from the rectangle's left edge, so they span all
    // tile columns: a 200 pixel wide image has 2 and gets 256 entries.
    const size_t srcRow = size_t(src.TilesX()) * 128, dstRow = size_t(dst.TilesX()) * 128;
    std::unique_ptr<S[]> in(new (std::nothrow) S[srcRow]);
    std::unique_ptr<D[]> out(new (std::nothrow) D[dstRow]);
    if (!in || !out)
        return false;
    for (int row = 0; row < r.h; ++row) {
        // A row that cannot be read on either side is skipped and its target pixels stay as they
        // were.
        if (!src.GetRow(in.get(), r.srcX, r.srcY + row, r.w) || !dst.GetRow(out.get(), r.dstX, r.dstY + row, r.w))
            continue;
        const S* s = in.get() + r.srcX;
        D* d = out.get() + r.dstX;
        for (int i = 0; i < r.w; ++i)
            d[i] = widen(s[i]);
        dst.SetRow(out.get(), r.dstX, r.dstY + row, r.w);
    }
    return true;
}

}  // namespace

bool ConvertCopy8To16(CImageTile16& dst, int x, int y, const CImageTile8& src, int srcX, int srcY, int w, int h)
{
    return WidenRect(dst, x, y, src, srcX, srcY, w, h, [](uint8_t v) { return Expand8To16(v); });
}

bool ConvertCopy32To64(CImageTile64& dst, int x, int y, const CImageTile32& src, int srcX, int srcY, int w, int h)
{
    return WidenRect(dst, x, y, src, srcX, srcY, w, h, [](uint32_t v) { return Pixel32To64(&v); });
}

// Both sides already have 16-bit channels, so this goes straight to the plain rectangle copy.
bool ConvertCopy64To64(CImageTile64& dst, int x, int y, const CImageTile64& src, int srcX, int srcY, int w, int h)
{
    return CopyRectTile64ToTile64(dst, x, y, src, srcX, srcY, w, h, nullptr);
}

}  // namespace koru
