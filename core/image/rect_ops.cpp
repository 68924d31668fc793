// Rectangle blits and copies between plain images of one format, and the scaled 32-bit copies.

#include "core/image/rect_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/image/bit_runs.h"
#include "core/image/image.h"
#include "core/span/span16.h"
#include "core/span/span32.h"
#include "core/span/span64.h"
#include "core/span/span8.h"
#include "core/span/span_bits.h"

namespace koru {

// Packs the arguments into r and clips them against both images at once. Callers use r only after
// a true result. The source position comes before the size and the destination position after it,
// the reverse of the BltRect members.
bool ClipBlit(TBlitRect& r, const TSize& src, const TSize& dst, int srcX, int srcY, int w, int h, int dstX,
              int dstY)
{
    r.Set(srcX, srcY, w, h, dstX, dstY);
    return ClipBltArea(src, dst, r);
}

// Loads r with the requested rectangle and cuts it to the image in place, so r holds the clipped
// area, not the request, once this returns true.
bool ClipRect(TRect& r, const TSize& size, int x, int y, int w, int h)
{
    r.Set(x, y, w, h);
    return ClipRectToSize(size, r);
}

namespace {

// ---- The span pair of each format: getter, wrapper, rows, and a private copy of a run ----

constexpr int kScratchBytes = 8192;

// What the blit templates below expect of a format: the types, Row, CopyRun, Fresh and the scratch
// size come from here, and each derived format adds Get and Call. A new format has to supply all
// of them, with positions counted in its own pixels.
template <class TImage, typename TPixel, typename TSpan>
struct TRowFormat {
    using Image = TImage;
    using Pixel = TPixel;
    using Context = TBlendContext<typename TImage::Pixel>;
    using Span = TSpan;
    // The buffer is fixed in bytes, so the chunk length depends on the pixel: 8192 pixels at 8
    // bits, 4096 at 16, 2048 at 32 and 1024 at 64.
    static constexpr int kScratchPixels = kScratchBytes / int(sizeof(TPixel));

    static Pixel* Row(Image& img, int y) { return img.RowAddress(y); }
    static const Pixel* Row(const Image& img, int y) { return img.RowAddress(y); }
    static void CopyRun(const Pixel* row, int x, int n, Pixel* out)
    {
        std::memcpy(out, row + x, size_t(n) * sizeof(Pixel));
    }
    // The defaults of the layout with op 0.
    static Context Fresh() { return Context(); }
};

// Get is called once per blit and Call once per row or chunk. Call takes the start of each row
// plus an x offset, not a pointer to the first pixel of the run.
struct TFormat8 : TRowFormat<CImage8, uint8_t, TSpanFunc8To8> {
    static Span Get(const Context* c) { return GetSpanFunc8To8(c); }
    static void Call(const Context* c, Span s, const Pixel* sr, int sx, Pixel* dr, int dx, int n)
    {
        CallSpan8To8(c, s, sr, sx, dr, dx, n);
    }
};

struct TFormat16 : TRowFormat<CImage16, uint16_t, TSpanFunc16To16> {
    static Span Get(const Context* c) { return GetSpanFunc16To16(c); }
    static void Call(const Context* c, Span s, const Pixel* sr, int sx, Pixel* dr, int dx, int n)
    {
        CallSpan16To16(c, s, sr, sx, dr, dx, n);
    }
};

struct TFormat32 : TRowFormat<CImage32, uint32_t, TSpanFunc32To32> {
    static Span Get(const Context* c) { return GetSpanFunc32To32(c); }
    static void Call(const Context* c, Span s, const Pixel* sr, int sx, Pixel* dr, int dx, int n)
    {
        CallSpan32To32(c, s, sr, sx, dr, dx, n);
    }
};

struct TFormat64 : TRowFormat<CImage64, uint64_t, TSpanFunc64To64> {
    static Span Get(const Context* c) { return GetSpanFunc64To64(c); }
    static void Call(const Context* c, Span s, const Pixel* sr, int sx, Pixel* dr, int dx, int n)
    {
        CallSpan64To64(c, s, sr, sx, dr, dx, n);
    }
};

// 1-bit rows: positions are bit offsets from the row's first byte.
struct TFormatBits {
    using Image = CImage1;
    using Pixel = uint8_t;
    using Context = TBlendContextBits;
    using Span = TSpanFuncBitsToBits;
    // Here a pixel is one bit, so a chunk holds 8192 * 8 = 65536 of them.
    static constexpr int kScratchPixels = kScratchBytes * 8;

    static Pixel* Row(Image& img, int y) { return img.RowAddress(y); }
    static const Pixel* Row(const Image& img, int y) { return img.RowAddress(y); }
    static Span Get(const Context* c) { return GetSpanFuncBitsToBits(c); }
    static void Call(const Context* c, Span s, const Pixel* sr, int sx, Pixel* dr, int dx, int n)
    {
        // The span is called directly, so rows without an address are filtered out here. Note that
        // it takes the destination before the source, the opposite of the parameter order of Call.
        if (sr && dr)
            s(c, dr, dx, sr, sx, n);
    }
    // Bit x can lie in the middle of a byte, so a byte copy as in the other formats would not do.
    // The run is placed from bit 0 of out, which matches the source position 0 that SelfBlitRow
    // passes for its buffer.
    static void CopyRun(const Pixel* row, int x, int n, Pixel* out) { CombineBitRun(row, x, n, out, 0, kBitRunSet); }
    static Context Fresh()
    {
        // The bit context is set up for copying through InitCopy instead of relying on its default
        // values as the other formats do.
        Context c;
        c.InitCopy();
        return c;
    }
};

// A row of a blit within one image: the source run goes through a private buffer chunk by chunk, taken in
// the order that never reads a pixel the blit has already written.
template <class F>
void SelfBlitRow(typename F::Context* ctx, typename F::Span span, const typename F::Pixel* srcRow, int srcX,
                 typename F::Pixel* dstRow, int dstX, int w)
{
    // CopyRun reads the source row without a test of its own, so missing rows must be turned away
    // here.
    if (!srcRow || !dstRow)
        return;
    // Aligned to 8 bytes because the widest format reads and writes it as uint64_t.
    alignas(8) uint8_t buffer[kScratchBytes];
    auto* scratch = reinterpret_cast<typename F::Pixel*>(buffer);
    // Rounds up so that a short last chunk is counted. For 32-bit pixels and w = 5000 this is
    // (5000 + 2047) / 2048 = 3 chunks: 2048, 2048 and 904 pixels.
    const int chunks = (w + F::kScratchPixels - 1) / F::kScratchPixels;
    // A move to the right must start at the right end. With srcX = 0, dstX = 100 and chunks of
    // 2048, going forward would write pixels 100 to 2147 first and so destroy 2048 to 2147, which
    // the second chunk has yet to read. Moves to the left have the mirrored problem and go
    // forward.
    const bool backward = dstX > srcX;
    for (int k = 0; k < chunks; ++k) {
        // Going backward, k = 0 gives the highest offset, so the short chunk is done first; going
        // forward it is done last.
        const int off = (backward ? chunks - 1 - k : k) * F::kScratchPixels;
        const int n = std::min(F::kScratchPixels, w - off);
        F::CopyRun(srcRow, srcX + off, n, scratch);
        // Each chunk is a separate span call, so curX has to move along with it to name the
        // destination pixel where that chunk begins.
        ctx->curX = dstX + off;
        F::Call(ctx, span, scratch, 0, dstRow, dstX + off, n);
    }
}

// The one blit of every format: clip, choose the span once, then one span call per row.
template <class F>
bool BltRectOf(typename F::Image& dst, typename F::Context* ctx, int dstX, int dstY, const typename F::Image& src,
               int srcX, int srcY, int w, int h)
{
    // A false result means that the clip rejected the area; no pixel or context field has been
    // touched by then. The context must not be null.
    TBlitRect r;
    if (!ClipBlit(r, src.Size(), dst.Size(), srcX, srcY, w, h, dstX, dstY))
        return false;
    const typename F::Span span = F::Get(ctx);
    // Tells by object address whether source and destination are one image. With two separate
    // images row order does not matter, so the plain top-down loop serves.
    if (static_cast<const void*>(&src) != static_cast<const void*>(&dst)) {
        for (int i = 0; i < r.h; ++i) {
            const int y = r.dstY + i;
            ctx->curX = r.dstX;
            ctx->curY = y;
            F::Call(ctx, span, F::Row(src, r.srcY + i), r.srcX, F::Row(dst, y), r.dstX, r.w);
            ctx->GrowDirty(r.dstX, y, r.w);
        }
        return true;
    }
    // One image in both roles: rows bottom-up when moving down, so that no source row is overwritten before
    // it is read; a row onto itself through the private buffer.
    const bool upward = r.dstY > r.srcY;
    // Moving three rows down by one, from 0 to 1, takes i = 2, 1, 0 and writes rows 3, 2, 1.
    // Top-down, row 1 would be overwritten by row 0 before it was read, and row 0 would end up in
    // all three.
    for (int k = 0; k < r.h; ++k) {
        const int i = upward ? r.h - 1 - k : k;
        const int y = r.dstY + i;
        ctx->curX = r.dstX;
        ctx->curY = y;
        const typename F::Pixel* srcRow = F::Row(src, r.srcY + i);
        typename F::Pixel* dstRow = F::Row(dst, y);
        // Source and destination runs can only overlap within a row when both are the same row, so
        // the detour through the buffer is limited to that case.
        if (r.dstY == r.srcY)
            SelfBlitRow<F>(ctx, span, srcRow, r.srcX, dstRow, r.dstX, r.w);
        else
            F::Call(ctx, span, srcRow, r.srcX, dstRow, r.dstX, r.w);
        ctx->GrowDirty(r.dstX, y, r.w);
    }
    return true;
}

// Places the whole source with its top left corner at (x, y). The corner may lie outside the
// destination, even at negative coordinates, since the blit clips what sticks out.
template <class F>
bool CopyImageOf(typename F::Image& dst, int x, int y, const typename F::Image& src)
{
    typename F::Context ctx = F::Fresh();
    return BltRectOf<F>(dst, &ctx, x, y, src, 0, 0, src.Width(), src.Height());
}

// The rectangle gives the position in both images, so the pixels keep their coordinates.
template <class F>
bool CopyRectOf(typename F::Image& dst, const typename F::Image& src, const TRect& rect)
{
    typename F::Context ctx = F::Fresh();
    return BltRectOf<F>(dst, &ctx, rect.x, rect.y, src, rect.x, rect.y, rect.w, rect.h);
}

}  // namespace

// ---- The members ----

bool BltCoverage16To32(TBlendContext32* ctx, CImage32& dst, int x, int y, const CImage16& src, const TRect& srcRect)
{
    // The null test on the context must stay ahead of the clip so that nothing is dereferenced for
    // a missing one. Source and destination have different types and cannot be the same object, so
    // no care over row order is needed.
    TBlitRect r;
    if (!ctx || !ClipBlit(r, src.Size(), dst.Size(), srcRect.x, srcRect.y, srcRect.w, srcRect.h, x, y))
        return false;
    const TSpanFunc16To32 span = GetSpanFunc16To32(ctx);
    for (int i = 0; i < r.h; ++i) {
        const int row = r.dstY + i;
        ctx->curX = r.dstX;
        ctx->curY = row;
        // Both pointers already stand on the first pixel of the clipped run, unlike in the row
        // formats above, so x reaches the span only through curX.
        span(ctx, dst.PixelAddress(r.dstX, row), src.PixelPtr(r.srcX, r.srcY + i), r.w);
        ctx->GrowDirty(r.dstX, row, r.w);
    }
    return true;
}

bool CImage1::BltRect(TBlendContextBits* ctx, int dstX, int dstY, const CImage1& src, int srcX, int srcY, int w,
                      int h)
{
    return BltRectOf<TFormatBits>(*this, ctx, dstX, dstY, src, srcX, srcY, w, h);
}
bool CImage1::CopyImage(int x, int y, const CImage1& src) { return CopyImageOf<TFormatBits>(*this, x, y, src); }
bool CImage1::CopyRect(const CImage1& src, const TRect& rect) { return CopyRectOf<TFormatBits>(*this, src, rect); }

bool CImage8::BltRect(TBlendContext8* ctx, int dstX, int dstY, const CImage8& src, int srcX, int srcY, int w, int h)
{
    return BltRectOf<TFormat8>(*this, ctx, dstX, dstY, src, srcX, srcY, w, h);
}
bool CImage8::CopyImage(int x, int y, const CImage8& src) { return CopyImageOf<TFormat8>(*this, x, y, src); }
bool CImage8::CopyRect(const CImage8& src, const TRect& rect) { return CopyRectOf<TFormat8>(*this, src, rect); }

bool CImage16::BltRect(TBlendContext16* ctx, int dstX, int dstY, const CImage16& src, int srcX, int srcY, int w,
                       int h)
{
    return BltRectOf<TFormat16>(*this, ctx, dstX, dstY, src, srcX, srcY, w, h);
}
bool CImage16::CopyImage(int x, int y, const CImage16& src) { return CopyImageOf<TFormat16>(*this, x, y, src); }
bool CImage16::CopyRect(const CImage16& src, const TRect& rect) { return CopyRectOf<TFormat16>(*this, src, rect); }

bool CImage32::BltRect(TBlendContext32* ctx, int dstX, int dstY, const CImage32& src, int srcX, int srcY, int w,
                       int h)
{
    return BltRectOf<TFormat32>(*this, ctx, dstX, dstY, src, srcX, srcY, w, h);
}
bool CImage32::Blt(TBlendContext32* ctx, int x, int y, const CImage32& src)
{
    // Passes the whole source; parts that fall outside this image are clipped away in BltRect.
    return BltRect(ctx, x, y, src, 0, 0, src.Width(), src.Height());
}
bool CImage32::BltSameRect(TBlendContext32* ctx, const CImage32& src, const TRect& rect)
{
    return BltRect(ctx, rect.x, rect.y, src, rect.x, rect.y, rect.w, rect.h);
}
bool CImage32::CopyImage(int x, int y, const CImage32& src) { return CopyImageOf<TFormat32>(*this, x, y, src); }
bool CImage32::CopyRect(const CImage32& src, const TRect& rect) { return CopyRectOf<TFormat32>(*this, src, rect); }
bool CImage32::CopyRectTo(int x, int y, const CImage32& src, int srcX, int srcY, int w, int h)
{
    // Op 0 is the op that CopyImage and CopyRect use too; this variant differs in letting the
    // source and destination positions be chosen separately.
    TBlendContext32 ctx = InitBlendParams32(0);
    return BltRect(&ctx, x, y, src, srcX, srcY, w, h);
}

bool CImage64::BltRect(TBlendContext64* ctx, int dstX, int dstY, const CImage64& src, int srcX, int srcY, int w,
                       int h)
{
    return BltRectOf<TFormat64>(*this, ctx, dstX, dstY, src, srcX, srcY, w, h);
}
bool CImage64::Blt(TBlendContext64* ctx, int x, int y, const CImage64& src)
{
    return BltRect(ctx, x, y, src, 0, 0, src.Width(), src.Height());
}
bool CImage64::CopyImage(int x, int y, const CImage64& src) { return CopyImageOf<TFormat64>(*this, x, y, src); }
bool CImage64::CopyRect(const CImage64& src, const TRect& rect) { return CopyRectOf<TFormat64>(*this, src, rect); }

// ---- Scaled 32-bit copies ----

bool CImage32::StretchBltRect(TBlendContext32* ctx, int dstX, int dstY, int dstW, int dstH, const CImage32& src,
                              int srcX, int srcY, int srcW, int srcH)
{
    // Rows would be read after they were written, at any scale.
    if (&src == this)
        return false;
    // The area is held in doubles so that clipping can leave fractional positions. The steps are
    // still 0 here and become valid only once ClipStretchArea has returned true.
    TStretchRect r;
    r.srcX = srcX;
    r.srcY = srcY;
    r.srcW = srcW;
    r.srcH = srcH;
    r.dstX = dstX;
    r.dstY = dstY;
    r.dstW = dstW;
    r.dstH = dstH;
    if (!ClipStretchArea(src.Size(), Size(), r))
        return false;
    // 16.16 positions in 64 bits: wide sources and large factors do not wrap.
    const int64_t sx = int64_t(r.srcX * 65536.0), stepX = int64_t(r.stepX * 65536.0);
    // One source row is 65536 units, so a step of 0.5 becomes 32768 and two destination rows in
    // turn read the same source row. In 32 bits such positions would already overflow from 32768
    // on.
    const int64_t stepY = int64_t(r.stepY * 65536.0);
    int64_t sy = int64_t(r.srcY * 65536.0);
    const int x0 = int(std::trunc(r.dstX));
    // The run and the rows stay inside both images whatever the clip's rounding left.
    int64_t count = std::min<int64_t>(int64_t(std::trunc(r.dstW)), int64_t(Width()) - x0);
    // The first position past the right edge of the source; a sample is valid while it is below
    // this.
    const int64_t srcEnd = int64_t(src.Width()) << 16;
    // Limits count so that the last sample, sx + (count - 1) * stepX, stays below srcEnd. A source
    // 4 wide with sx = 0 and a step of 32768 allows 262143 / 32768 + 1 = 8 columns, the last at
    // 3.5. A step of 0 is kept out of the division and needs no limit, as every sample then reads
    // the same column.
    if (sx >= srcEnd)
        count = 0;
    else if (stepX > 0)
        count = std::min(count, (srcEnd - 1 - sx) / stepX + 1);
    // The end is truncated from the sum of position and height, so the fractions of both count:
    // 1.5 + 2.5 ends at row 4, while truncating each first would end at 3.
    const int64_t yEnd = std::min<int64_t>(int64_t(std::trunc(r.dstY + r.dstH)), Height());
    const int64_t srcRows = int64_t(src.Height()) << 16;
    // Destination row and source position advance together, and the loop ends as soon as either
    // leaves its image. This keeps the source row taken from sy below src.Height().
    for (int64_t i = int64_t(std::trunc(r.dstY)); i < yEnd && sy < srcRows; ++i, sy += stepY) {
        const int y = int(i);
        ctx->curX = x0;
        ctx->curY = y;
        if (count > 0) {
            // The shift drops the fraction, so each destination row reads exactly one source row:
            // sy = 98304, which is 1.5, reads row 1. Rows are not mixed vertically.
            ScaledSpan32To32(ctx, src.RowAddress(int(sy >> 16)), RowAddress(y), x0, int(count), sx, 0, stepX);
            ctx->GrowDirty(x0, y, int(count));
        }
    }
    // True says that the clip accepted the area; it is also returned when count came out as 0 and
    // nothing was drawn.
    return true;
}

bool CImage32::StretchBlt(TBlendContext32* ctx, int dstX, int dstY, int dstW, int dstH, const CImage32& src)
{
    return StretchBltRect(ctx, dstX, dstY, dstW, dstH, src, 0, 0, src.Width(), src.Height());
}

bool CImage32::StretchCopy(int dstX, int dstY, int dstW, int dstH, const CImage32& src)
{
    TBlendContext32 ctx = InitBlendParams32(0);
    return StretchBlt(&ctx, dstX, dstY, dstW, dstH, src);
}

// Scales the whole source to exactly fill this image, each axis by its own factor, so proportions
// change when the shapes differ. Passing the image itself returns false, as in StretchBltRect.
bool CImage32::StretchCopyAll(const CImage32& src)
{
    return StretchCopy(0, 0, Width(), Height(), src);
}

}  // namespace koru
