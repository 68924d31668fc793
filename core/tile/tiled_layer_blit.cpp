// Blits and whole-image copies between the images of a layer: 16-bit sources onto other depths, 1-bit
// tiles onto plain bits, and the copies that thumbnails, previews and the clipboard use.

#include "core/tile/tiled_blit.h"

#include "core/span/span16.h"
#include "core/span/span8.h"
#include "core/span/span_bits.h"

namespace koru {

using namespace blit_rows;

namespace {

using TPairTile16ToTile1 =
    TBlitPair<TRows16, TRows1, TSpanFunc16ToBits, TMaskValue16, GetSpanFunc16ToBits, CallSpan16ToBits>;
using TPairTile16ToTile32 =
    TBlitPair<TRows16, TRows32, TSpanFunc16To32, TMaskValue16, GetSpanFunc16To32, CallSpan16To32>;
using TPairTile16ToTile64 =
    TBlitPair<TRows16, TRows64, TSpanFunc16To64, TMaskValue16, GetSpanFunc16To64, CallSpan16To64>;
using TPairTile16ToImage16 =
    TBlitPair<TRows16, TPlain16, TSpanFunc16To16, TMaskValue16, GetSpanFunc16To16, CallSpan16To16>;
using TPairTile1ToImage1 =
    TBlitPair<TRows1, TPlain1, TSpanFuncBitsToBits, TMaskBit, GetSpanFuncBitsToBits, CallBitsToBits>;
using TPairImage16ToImage32 =
    TBlitPair<TPlain16, TPlain32, TSpanFunc16To32, TNoMask, GetSpanFunc16To32, CallSpan16To32>;

}  // namespace

// The blit itself is done by RunBlit; this function's part is to fix the pair type, which binds
// the 16-bit row source, the 1-bit row target, the span function lookup and its caller. The pair
// lists the source rows first, while the call takes dst first, so keep the two orders apart when
// adding another combination.
bool BltRectTile16ToTile1(TBlendContextBits* ctx, CImageTile1& dst, int dstX, int dstY, const CImageTile16& src,
                          int srcX, int srcY, int w, int h, const TMaskList* masks)
{
    return RunBlit<TPairTile16ToTile1, true>(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, masks);
}

// Same route as the 1-bit version: the 32-bit row target and the 16-to-32 span functions come from
// the pair, and masks go through as TMaskValue16, the mask kind that the tiled 16-bit sources
// share here.
bool BltRectTile16ToTile32(TBlendContext32* ctx, CImageTile32& dst, int dstX, int dstY, const CImageTile16& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks)
{
    return RunBlit<TPairTile16ToTile32, true>(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, masks);
}

bool BltRectTile16ToTile64(TBlendContext64* ctx, CImageTile64& dst, int dstX, int dstY, const CImageTile16& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks)
{
    return RunBlit<TPairTile16ToTile64, true>(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, masks);
}

// The target rows are TPlain16 instead of tiled rows, so a tiled source lands in a plain image
// through the same RunBlit call. CopyTile16ToImage16 builds on this.
bool BltRectTile16ToImage16(TBlendContext16* ctx, CImage16& dst, int dstX, int dstY, const CImageTile16& src,
                            int srcX, int srcY, int w, int h, const TMaskList* masks)
{
    return RunBlit<TPairTile16ToImage16, true>(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, masks);
}

// A 1-bit source pairs with TMaskBit, not with the TMaskValue16 of the 16-bit sources. The mask
// kind has to change together with the source depth.
bool BltRectTile1ToImage1(TBlendContextBits* ctx, CImage1& dst, int dstX, int dstY, const CImageTile1& src,
                          int srcX, int srcY, int w, int h, const TMaskList* masks)
{
    return RunBlit<TPairTile1ToImage1, true>(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, masks);
}

// Takes no masks: the pair names TNoMask and the call passes nullptr. Supporting masks here means
// changing both.
bool BltRectImage16ToImage32(TBlendContext32* ctx, CImage32& dst, int dstX, int dstY, const CImage16& src,
                             int srcX, int srcY, int w, int h)
{
    return RunBlit<TPairImage16ToImage32, true>(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, nullptr);
}

// Copies the whole source with its pixel (0, 0) placed at (x, y). A 300 x 200 source at (10, 20)
// is aimed at columns 10..309 and rows 20..219 of dst. The context is a local built for this one
// call, so no blend state carries over between copies.
bool CopyTile16ToImage16(CImage16& dst, int x, int y, const CImageTile16& src, const TMaskList* masks)
{
    auto ctx = CopyContext<TBlendContext16>();
    return BltRectTile16ToImage16(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height(), masks);
}

bool CopyTile1ToImage1(CImage1& dst, int x, int y, const CImageTile1& src, const TMaskList* masks)
{
    auto ctx = CopyContext<TBlendContextBits>();
    return BltRectTile1ToImage1(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height(), masks);
}

bool CopyTile64ToImage64(CImage64& dst, int x, int y, const CImageTile64& src, const TMaskList* masks)
{
    auto ctx = CopyContext<TBlendContext64>();
    return BltRectTile64ToImage64(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height(), masks);
}

bool CopyTile32ToImage32(CImage32& dst, int x, int y, const CImageTile32& src, const TMaskList* masks)
{
    auto ctx = CopyContext<TBlendContext32>();
    return BltRectTile32ToImage32(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height(), masks);
}

bool CopyTile8ToImage8(CImage8& dst, int x, int y, const CImageTile8& src, const TMaskList* masks)
{
    auto ctx = CopyContext<TBlendContext8>();
    // Unlike the other tile copies, the 8-bit one sets a colour on top of what CopyContext gives,
    // here the highest 8-bit value.
    ctx.colour = 255;
    return BltRectTile8ToImage8(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height(), masks);
}

bool CopyImage8ToImage32(CImage32& dst, int x, int y, const CImage8& src)
{
    auto ctx = CopyContext<TBlendContext32>();
    // The 8-bit source has no colour of its own for a 32-bit target, so the context supplies it:
    // 0xFF in the top byte and 0 in the other three, at the full opacity of 255.
    ctx.colour = 0xFF000000u;
    ctx.opacity = 255;
    return BltRectImage8ToImage32(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height());
}

}  // namespace koru
