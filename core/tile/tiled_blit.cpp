// The blits between plain and tiled images, their whole-image copies and the 8-bit conversions.

#include "core/tile/tiled_blit.h"

#include <atomic>
#include <cassert>

#include "core/span/span16.h"
#include "core/span/span32.h"
#include "core/span/span64.h"
#include "core/span/span8.h"
#include "core/span/span_bits.h"

namespace koru {

using namespace blit_rows;

namespace {

// One switch for the whole process, off by default. It is atomic because one thread may change it
// while blits on other threads read it.
std::atomic<bool> g_rowBufferBlits{false};

// ---- The pairs: rows, span getter, wrapper, mask effect ----

using TPairTile32ToTile32 = TBlitPair<TRows32, TRows32, TSpanFunc32To32, TMaskAlpha, GetSpanFunc32To32, CallSpan32To32>;
using TPairTile32ToTile64 = TBlitPair<TRows32, TRows64, TSpanFunc32To64, TMaskAlpha, GetSpanFunc32To64, CallSpan32To64>;
using TPairTile32ToTile8 = TBlitPair<TRows32, TRows8, TSpanFunc32To8, TMaskAlpha, GetSpanFunc32To8, CallSpan32To8>;
using TPairTile32ToTile1 =
    TBlitPair<TRows32, TRows1, TSpanFunc32ToBits, TMaskAlpha, GetSpanFunc32ToBits, CallSpan32ToBits>;
using TPairTile32ToImage32 =
    TBlitPair<TRows32, TPlain32, TSpanFunc32To32, TMaskAlpha, GetSpanFunc32To32, CallSpan32To32>;
using TPairTile64ToTile64 =
    TBlitPair<TRows64, TRows64, TSpanFunc64To64, TMaskAlpha16, GetSpanFunc64To64, CallSpan64To64>;
using TPairTile64ToTile32 =
    TBlitPair<TRows64, TRows32, TSpanFunc64To32, TMaskAlpha16, GetSpanFunc64To32, CallSpan64To32>;
using TPairTile64ToTile16 =
    TBlitPair<TRows64, TRows16, TSpanFunc64To16, TMaskAlpha16, GetSpanFunc64To16, CallSpan64To16>;
using TPairTile64ToImage64 =
    TBlitPair<TRows64, TPlain64, TSpanFunc64To64, TMaskAlpha16, GetSpanFunc64To64, CallSpan64To64>;
using TPairTile16ToTile16 =
    TBlitPair<TRows16, TRows16, TSpanFunc16To16, TMaskValue16, GetSpanFunc16To16, CallSpan16To16>;
using TPairTile16ToTile8 = TBlitPair<TRows16, TRows8, TSpanFunc16To8, TMaskValue16, GetSpanFunc16To8, CallSpan16To8>;
using TPairTile8ToTile8 = TBlitPair<TRows8, TRows8, TSpanFunc8To8, TMaskValue, GetSpanFunc8To8, CallSpan8To8>;
using TPairTile8ToImage32 = TBlitPair<TRows8, TPlain32, TSpanFunc8To32, TMaskValue, GetSpanFunc8To32, CallSpan8To32>;
using TPairTile8ToImage8 = TBlitPair<TRows8, TPlain8, TSpanFunc8To8, TMaskValue, GetSpanFunc8To8, CallSpan8To8>;
using TPairTile8ToTile16 = TBlitPair<TRows8, TRows16, TSpanFunc8To16, TMaskValue, GetSpanFunc8To16, CallSpan8To16>;
using TPairTile8ToTile32 = TBlitPair<TRows8, TRows32, TSpanFunc8To32, TMaskValue, GetSpanFunc8To32, CallSpan8To32>;
using TPairTile8ToTile64 = TBlitPair<TRows8, TRows64, TSpanFunc8To64, TMaskValue, GetSpanFunc8To64, CallSpan8To64>;
using TPairTile8ToTile1 = TBlitPair<TRows8, TRows1, TSpanFunc8ToBits, TMaskValue, GetSpanFunc8ToBits, CallSpan8ToBits>;
using TPairTile64ToImage32 =
    TBlitPair<TRows64, TPlain32, TSpanFunc64To32, TMaskAlpha16, GetSpanFunc64To32, CallSpan64To32>;
using TPairTile1ToImage32 =
    TBlitPair<TRows1, TPlain32, TSpanFuncBitsTo32, TMaskBit, GetSpanFuncBitsTo32, CallSpanBitsTo32>;
using TPairTile32ToImage64 =
    TBlitPair<TRows32, TPlain64, TSpanFunc32To64, TMaskAlpha, GetSpanFunc32To64, CallSpan32To64>;
using TPairTile8ToImage64 = TBlitPair<TRows8, TPlain64, TSpanFunc8To64, TMaskValue, GetSpanFunc8To64, CallSpan8To64>;
using TPairTile1ToImage64 =
    TBlitPair<TRows1, TPlain64, TSpanFuncBitsTo64, TMaskBit, GetSpanFuncBitsTo64, CallSpanBitsTo64>;
using TPairTile1ToTile1 =
    TBlitPair<TRows1, TRows1, TSpanFuncBitsToBits, TMaskBit, GetSpanFuncBitsToBits, CallBitsToBits>;
using TPairTile1ToTile32 =
    TBlitPair<TRows1, TRows32, TSpanFuncBitsTo32, TMaskBit, GetSpanFuncBitsTo32, CallSpanBitsTo32>;
using TPairImage32ToTile32 =
    TBlitPair<TPlain32, TRows32, TSpanFunc32To32, TNoMask, GetSpanFunc32To32, CallSpan32To32>;
using TPairImage8ToTile8 = TBlitPair<TPlain8, TRows8, TSpanFunc8To8, TNoMask, GetSpanFunc8To8, CallSpan8To8>;
using TPairImage16ToTile16 =
    TBlitPair<TPlain16, TRows16, TSpanFunc16To16, TNoMask, GetSpanFunc16To16, CallSpan16To16>;
using TPairImage64ToTile64 =
    TBlitPair<TPlain64, TRows64, TSpanFunc64To64, TNoMask, GetSpanFunc64To64, CallSpan64To64>;
using TPairImage32ToTile8 = TBlitPair<TPlain32, TRows8, TSpanFunc32To8, TNoMask, GetSpanFunc32To8, CallSpan32To8>;
using TPairImage1ToTile1 =
    TBlitPair<TPlain1, TRows1, TSpanFuncBitsToBits, TNoMask, GetSpanFuncBitsToBits, CallBitsToBits>;
using TPairImage64ToImage32 =
    TBlitPair<TPlain64, TPlain32, TSpanFunc64To32, TNoMask, GetSpanFunc64To32, CallSpan64To32>;
using TPairImage1ToImage32 =
    TBlitPair<TPlain1, TPlain32, TSpanFuncBitsTo32, TNoMask, GetSpanFuncBitsTo32, CallSpanBitsTo32>;
using TPairImage8ToImage32 = TBlitPair<TPlain8, TPlain32, TSpanFunc8To32, TNoMask, GetSpanFunc8To32, CallSpan8To32>;
using TPairImage32ToImage8 = TBlitPair<TPlain32, TPlain8, TSpanFunc32To8, TNoMask, GetSpanFunc32To8, CallSpan32To8>;

// The tiled-onto-tiled pair of one format, for the blit methods.
template <class TImage>
struct TSameFormatPair;
// The primary template has no definition, so a blit method used with a format that lacks a
// specialisation fails to compile instead of picking a wrong pair. A new format needs its own
// entry here.
template <>
struct TSameFormatPair<CImage1> {
    using Type = TPairTile1ToTile1;
};
// The pair also fixes how masks act on the source: TMaskValue here, where the pixel itself is the
// coverage, against TMaskAlpha for 32-bit colour.
template <>
struct TSameFormatPair<CImage8> {
    using Type = TPairTile8ToTile8;
};
template <>
struct TSameFormatPair<CImage16> {
    using Type = TPairTile16ToTile16;
};
template <>
struct TSameFormatPair<CImage32> {
    using Type = TPairTile32ToTile32;
};
// The 64-bit pair takes TMaskAlpha16, the 16-bit counterpart of the mask effect in the 32-bit
// pair; the two must not be swapped, as the channel widths differ.
template <>
struct TSameFormatPair<CImage64> {
    using Type = TPairTile64ToTile64;
};

}  // namespace

// The setting stays until the next call and reaches blits on every thread, so a caller that turns
// it on has to turn it off again.
void ForceRowBufferBlitsForTest(bool on)
{
    // Relaxed order is enough as the flag guards no other data. A blit already running on another
    // thread may still see the old value.
    g_rowBufferBlits.store(on, std::memory_order_relaxed);
}

// Defined with a qualified name because it belongs to blit_rows, while the flag it reads is local
// to this file.
bool blit_rows::RowBufferBlitsForced()
{
    return g_rowBufferBlits.load(std::memory_order_relaxed);
}

// ---- Context blits ----

#define KORU_CONTEXT_BLIT(Name, Pair, TDst, TSrc)                                                                  \
    bool Name(Pair::Ctx* ctx, TDst& dst, int dstX, int dstY, const TSrc& src, int srcX, int srcY, int w, int h,      \
              const TMaskList* masks)                                                                              \
    {                                                                                                              \
        return RunBlit<Pair, true>(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, masks);                            \
    }

// The last two arguments are the destination and then the source, the reverse of the order in the
// name and in the pair. The generated functions take a context that may be modified and pass true
// to RunBlit; the methods further down that take a const context pass false. The context type
// comes from the pair, so a caller cannot hand over one for another format.
KORU_CONTEXT_BLIT(BltRectTile32ToTile32, TPairTile32ToTile32, CImageTile32, CImageTile32)
KORU_CONTEXT_BLIT(BltRectTile32ToTile64, TPairTile32ToTile64, CImageTile64, CImageTile32)
KORU_CONTEXT_BLIT(BltRectTile32ToTile8, TPairTile32ToTile8, CImageTile8, CImageTile32)
KORU_CONTEXT_BLIT(BltRectTile32ToTile1, TPairTile32ToTile1, CImageTile1, CImageTile32)
KORU_CONTEXT_BLIT(BltRectTile32ToImage32, TPairTile32ToImage32, CImage32, CImageTile32)
KORU_CONTEXT_BLIT(BltRectTile64ToTile64, TPairTile64ToTile64, CImageTile64, CImageTile64)
KORU_CONTEXT_BLIT(BltRectTile64ToTile32, TPairTile64ToTile32, CImageTile32, CImageTile64)
KORU_CONTEXT_BLIT(BltRectTile64ToTile16, TPairTile64ToTile16, CImageTile16, CImageTile64)
KORU_CONTEXT_BLIT(BltRectTile64ToImage64, TPairTile64ToImage64, CImage64, CImageTile64)
KORU_CONTEXT_BLIT(BltRectTile16ToTile16, TPairTile16ToTile16, CImageTile16, CImageTile16)
KORU_CONTEXT_BLIT(BltRectTile16ToTile8, TPairTile16ToTile8, CImageTile8, CImageTile16)
KORU_CONTEXT_BLIT(BltRectTile8ToImage32, TPairTile8ToImage32, CImage32, CImageTile8)
KORU_CONTEXT_BLIT(BltRectTile8ToImage8, TPairTile8ToImage8, CImage8, CImageTile8)
KORU_CONTEXT_BLIT(BltRectTile1ToTile1, TPairTile1ToTile1, CImageTile1, CImageTile1)
KORU_CONTEXT_BLIT(BltRectTile64ToImage32, TPairTile64ToImage32, CImage32, CImageTile64)
KORU_CONTEXT_BLIT(BltRectTile1ToImage32, TPairTile1ToImage32, CImage32, CImageTile1)
KORU_CONTEXT_BLIT(BltRectTile32ToImage64, TPairTile32ToImage64, CImage64, CImageTile32)
KORU_CONTEXT_BLIT(BltRectTile8ToImage64, TPairTile8ToImage64, CImage64, CImageTile8)
KORU_CONTEXT_BLIT(BltRectTile1ToImage64, TPairTile1ToImage64, CImage64, CImageTile1)
KORU_CONTEXT_BLIT(BltRectTile1ToTile32, TPairTile1ToTile32, CImageTile32, CImageTile1)
#undef KORU_CONTEXT_BLIT

// The masked paints: the same row loop; an index outside the sixteen buffers is a caller's error.
#define KORU_MASKED_PAINT(Name, Pair, TDst)                                                                   \
    bool Name(Pair::Ctx* ctx, TDst& dst, int dstX, int dstY, const CImageTile8& src, int srcX, int srcY, int w, \
              int h, const TMaskList* masks)                                                                  \
    {                                                                                                         \
        assert(ctx->slot >= -1 && ctx->slot < CImageTile8::kRowBufferSlots);                                  \
        return RunBlit<Pair, true>(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, masks);                       \
    }

KORU_MASKED_PAINT(PaintMasked16, TPairTile8ToTile16, CImageTile16)
KORU_MASKED_PAINT(PaintMasked32, TPairTile8ToTile32, CImageTile32)
KORU_MASKED_PAINT(PaintMasked64, TPairTile8ToTile64, CImageTile64)
KORU_MASKED_PAINT(PaintMasked1, TPairTile8ToTile1, CImageTile1)
#undef KORU_MASKED_PAINT

#define KORU_PLAIN_SOURCE_BLIT(Name, Pair, TDst, TSrc)                                                        \
    bool Name(Pair::Ctx* ctx, TDst& dst, int dstX, int dstY, const TSrc& src, int srcX, int srcY, int w, int h) \
    {                                                                                                         \
        return RunBlit<Pair, true>(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, nullptr);                     \
    }

KORU_PLAIN_SOURCE_BLIT(BltRectImage32ToTile32, TPairImage32ToTile32, CImageTile32, CImage32)
KORU_PLAIN_SOURCE_BLIT(BltRectImage8ToTile8, TPairImage8ToTile8, CImageTile8, CImage8)
KORU_PLAIN_SOURCE_BLIT(BltRectImage16ToTile16, TPairImage16ToTile16, CImageTile16, CImage16)
KORU_PLAIN_SOURCE_BLIT(BltRectImage64ToTile64, TPairImage64ToTile64, CImageTile64, CImage64)
KORU_PLAIN_SOURCE_BLIT(BltRectImage32ToTile8, TPairImage32ToTile8, CImageTile8, CImage32)
KORU_PLAIN_SOURCE_BLIT(BltRectImage1ToTile1, TPairImage1ToTile1, CImageTile1, CImage1)
KORU_PLAIN_SOURCE_BLIT(BltRectImage64ToImage32, TPairImage64ToImage32, CImage32, CImage64)
KORU_PLAIN_SOURCE_BLIT(BltRectImage1ToImage32, TPairImage1ToImage32, CImage32, CImage1)
KORU_PLAIN_SOURCE_BLIT(BltRectImage8ToImage32, TPairImage8ToImage32, CImage32, CImage8)
KORU_PLAIN_SOURCE_BLIT(BltRectImage32ToImage8, TPairImage32ToImage8, CImage8, CImage32)
#undef KORU_PLAIN_SOURCE_BLIT

bool BltRectImage32ToImage32(TBlendContext32* ctx, CImage32& dst, int dstX, int dstY, const CImage32& src,
                             int srcX, int srcY, int w, int h)
{
    // Two plain images of one format need no pair: the destination's own BltRect does the work.
    // This wrapper only gives the call the same shape as the other context blits, with the
    // destination after the context.
    return dst.BltRect(ctx, dstX, dstY, src, srcX, srcY, w, h);
}

bool BltRectImage64ToImage64(TBlendContext64* ctx, CImage64& dst, int dstX, int dstY, const CImage64& src,
                             int srcX, int srcY, int w, int h)
{
    // Forwards to the plain image's method as the 32-bit version does, so it does not go through
    // RunBlit or its row loop.
    return dst.BltRect(ctx, dstX, dstY, src, srcX, srcY, w, h);
}

bool BltRectImage8ToImage8(TBlendContext8* ctx, CImage8& dst, int dstX, int dstY, const CImage8& src, int srcX,
                           int srcY, int w, int h)
{
    // Also goes straight to the plain image. Blits between plain images of different formats, such
    // as BltRectImage8ToImage32, do use a pair and RunBlit.
    return dst.BltRect(ctx, dstX, dstY, src, srcX, srcY, w, h);
}

// ---- Methods of the tiled images ----

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::BltRect(const TBlendContext<Value>* ctx, int dstX, int dstY,
                                            const CImageTile& src, int srcX, int srcY, int w, int h)
{
    // The context is const here, which goes with the false argument, and there are no masks.
    // BltRectNoMask and BlendRect make exactly the same call, so a change to one has to be
    // repeated in the other two if they are to stay alike.
    return RunBlit<typename TSameFormatPair<TImage>::Type, false>(ctx, *this, dstX, dstY, src, srcX, srcY, w, h,
                                                                   nullptr);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::BltRect(TBlendContext<Value>* ctx, int dstX, int dstY, const CImageTile& src,
                                            int srcX, int srcY, int w, int h, const MaskList* masks)
{
    // The overload with masks needs a context it may modify and passes true to RunBlit. A const
    // context cannot select it.
    return RunBlit<typename TSameFormatPair<TImage>::Type, true>(ctx, *this, dstX, dstY, src, srcX, srcY, w, h,
                                                                  masks);
}

// Same result as the const BltRect. It is the name under which the 8-bit format is instantiated at
// the end of the file, and CopyImageAt calls it for that format.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::BltRectNoMask(const TBlendContext<Value>* ctx, int dstX, int dstY,
                                                  const CImageTile& src, int srcX, int srcY, int w, int h)
{
    return RunBlit<typename TSameFormatPair<TImage>::Type, false>(ctx, *this, dstX, dstY, src, srcX, srcY, w, h,
                                                                   nullptr);
}

// Again the same call as the const BltRect, instantiated below for the 1-bit format only.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::BlendRect(const TBlendContext<Value>* ctx, int dstX, int dstY,
                                              const CImageTile& src, int srcX, int srcY, int w, int h)
{
    return RunBlit<typename TSameFormatPair<TImage>::Type, false>(ctx, *this, dstX, dstY, src, srcX, srcY, w, h,
                                                                   nullptr);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyRect(const CImageTile& src, const TRect& rect)
{
    const auto ctx = CopyContext<TBlendContext<Value>>();
    // The rectangle gives both the source and the destination position, so the pixels land at the
    // same coordinates they had in src. For a copy to another place use CopyImageAt or BltRect.
    return BltRect(&ctx, rect.x, rect.y, src, rect.x, rect.y, rect.w, rect.h);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyImageAt(int x, int y, const CImageTile& src)
{
    const auto ctx = CopyContext<TBlendContext<Value>>();
    // The three branches end in the same RunBlit call and differ only in the method name. Each
    // format takes the name that is explicitly instantiated for it below; if constexpr keeps the
    // other branches from being instantiated as well.
    if constexpr (std::is_same_v<TImage, CImage8>)
        return BltRectNoMask(&ctx, x, y, src, 0, 0, src.Width(), src.Height());
    else if constexpr (std::is_same_v<TImage, CImage1>)
        return BlendRect(&ctx, x, y, src, 0, 0, src.Width(), src.Height());
    else
        return BltRect(&ctx, x, y, src, 0, 0, src.Width(), src.Height());
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyImage(int x, int y, const TImage& src)
{
    if constexpr (std::is_same_v<TImage, CImage1>) {
        // The context is not const because the plain-source blits take a pointer to one they may
        // modify. It is built anew for each call, so nothing carries over from one copy to the
        // next.
        auto ctx = CopyContext<TBlendContextBits>();
        return BltRectImage1ToTile1(&ctx, *this, x, y, src, 0, 0, src.Width(), src.Height());
    } else if constexpr (std::is_same_v<TImage, CImage8>) {
        auto ctx = CopyContext<TBlendContext8>();
        // The 8-bit copy sets the context's colour to full value, 255, before the blit. The 1-,
        // 16- and 64-bit branches leave the colour as CopyContext made it.
        ctx.colour = 255;
        return BltRectImage8ToTile8(&ctx, *this, x, y, src, 0, 0, src.Width(), src.Height());
    } else if constexpr (std::is_same_v<TImage, CImage16>) {
        auto ctx = CopyContext<TBlendContext16>();
        return BltRectImage16ToTile16(&ctx, *this, x, y, src, 0, 0, src.Width(), src.Height());
    } else if constexpr (std::is_same_v<TImage, CImage64>) {
        auto ctx = CopyContext<TBlendContext64>();
        return BltRectImage64ToTile64(&ctx, *this, x, y, src, 0, 0, src.Width(), src.Height());
    } else {
        // What remains is the 32-bit format, which goes through the overload with a colour. Alpha
        // is the top byte, so the default is opaque black: alpha 255 and the other channels 0.
        return CopyImage(x, y, src, 0xFF000000u);
    }
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyImage(int x, int y, const TImage& src, Value colour)
{
    // The body is written for the 32-bit context and blit. Members of a class template are
    // instantiated only when used, so the other formats can still have the declaration; calling it
    // on one of them stops the build here.
    static_assert(std::is_same_v<TImage, CImage32>, "CopyImage is for 32-bit images");
    auto ctx = CopyContext<TBlendContext32>();
    ctx.colour = colour;
    return BltRectImage32ToTile32(&ctx, *this, x, y, src, 0, 0, src.Width(), src.Height());
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyFromImage(const TImage& src)
{
    static_assert(std::is_same_v<TImage, CImage8>, "CopyFromImage is for 8-bit images");
    // The image takes the size of src before any row is touched, and a failed resize ends the copy
    // there. The loop below then uses m_width and m_height for both images.
    if (!Resize(src.Width(), src.Height()))
        return false;
    // OR onto the cleared rows: all-zero chunks create no tiles.
    const TBlendContext8 ctx = InitBlendParams8(kOpOr);
    // The span function is looked up once. The context is const and does not change between rows,
    // so the same function serves the whole image.
    const TSpanFunc8To8 span = GetSpanFunc8To8(&ctx);
    // One scratch row is reused for every line, so each line must be written back before the next
    // is read into it.
    Value* buffer = RowBuffer();
    for (int y = 0; y < m_height; ++y) {
        if (!GetRow(buffer, 0, y, m_width))
            continue;
        // The order matters: the buffer has to hold the current destination row before the source
        // row is combined with it, and only then can it be written back. Both offsets are 0
        // because whole rows are handled.
        CallSpan8To8(&ctx, span, src.RowAddress(y), 0, buffer, 0, m_width);
        SetRow(buffer, 0, y, m_width);
    }
    return true;
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyToImage(TImage& dst) const
{
    static_assert(std::is_same_v<TImage, CImage8> || std::is_same_v<TImage, CImage32>,
                  "CopyToImage is for 8- and 32-bit images");
    // The size is checked again after Resize reports success, since the tile loop assumes that dst
    // matches this image exactly. The old contents of dst need no clearing: the tiles and fills
    // cover all of it.
    if (!dst.Resize(m_width, m_height) || dst.Width() != m_width || dst.Height() != m_height)
        return false;
    for (int row = 0; row < m_tilesY; ++row)
        for (int col = 0; col < m_tilesX; ++col) {
            // Top left pixel of the tile in the image. With a side of 128, column 2 of row 1
            // starts at (256, 128).
            const int x = col * kSide, y = row * kSide;
            // A null entry means that the tile has no pixels of its own, and its value in the
            // uniform table stands for the whole square. Tiles at the right and bottom may reach
            // past the image: at width 300 and side 128 the third column spans 256 to 383, so dst
            // has to clip it.
            if (const TImage* tile = TileTable()[Index(col, row)])
                dst.CopyImage(x, y, *tile);
            else
                dst.FillRect(x, y, kSide, kSide, UniformTable()[Index(col, row)]);
        }
    return true;
}

// The method bodies live in this source file, so other files can link only to what is instantiated
// from here on. The const BltRect is provided for 16, 32 and 64 bits; the 8-bit and 1-bit formats
// have BltRectNoMask and BlendRect instead.
template bool CImageTile16::BltRect(const TBlendContext16*, int, int, const CImageTile16&, int, int, int, int);
template bool CImageTile32::BltRect(const TBlendContext32*, int, int, const CImageTile32&, int, int, int, int);
template bool CImageTile64::BltRect(const TBlendContext64*, int, int, const CImageTile64&, int, int, int, int);
// The overload with masks is instantiated for 8 bits only. Other formats get masks through the
// free context blits above, for instance BltRectTile32ToTile32.
template bool CImageTile8::BltRect(TBlendContext8*, int, int, const CImageTile8&, int, int, int, int,
                                   const CImageTile8::MaskList*);
template bool CImageTile8::BltRectNoMask(const TBlendContext8*, int, int, const CImageTile8&, int, int, int, int);
template bool CImageTile1::BlendRect(const TBlendContextBits*, int, int, const CImageTile1&, int, int, int, int);
// CopyRect is listed for the two colour formats. Using it from another file with a further format
// needs a line here too.
template bool CImageTile32::CopyRect(const CImageTile32&, const TRect&);
template bool CImageTile64::CopyRect(const CImageTile64&, const TRect&);
// CopyImageAt is listed for 1, 8, 16 and 32 bits, not for 64. A 64-bit source can be placed with
// CopyRectTile64ToTile64 instead.
template bool CImageTile1::CopyImageAt(int, int, const CImageTile1&);
template bool CImageTile8::CopyImageAt(int, int, const CImageTile8&);
template bool CImageTile16::CopyImageAt(int, int, const CImageTile16&);
template bool CImageTile32::CopyImageAt(int, int, const CImageTile32&);
// Only the 32-bit format can have this overload; any other would trip the static_assert in its
// body.
template bool CImageTile32::CopyImage(int, int, const CImage32&, uint32_t);
template bool CImageTile1::CopyImage(int, int, const CImage1&);
template bool CImageTile8::CopyImage(int, int, const CImage8&);
template bool CImageTile32::CopyImage(int, int, const CImage32&);
template bool CImageTile16::CopyImage(int, int, const CImage16&);
template bool CImageTile64::CopyImage(int, int, const CImage64&);
// CopyFromImage and CopyToImage are limited by static_assert as well: the first to 8 bits, the
// second to 8 and 32.
template bool CImageTile8::CopyFromImage(const CImage8&);
template bool CImageTile8::CopyToImage(CImage8&) const;
template bool CImageTile32::CopyToImage(CImage32&) const;

// Any earlier size and content of out are replaced, as CopyToImage resizes it first. False means
// that out could not be given the size of src.
bool CopyTilesToImage32(const CImageTile32& src, CImage32& out) { return src.CopyToImage(out); }

// ---- Copies ----

bool CopyImage1ToImage32(CImage32& dst, int x, int y, const CImage1& src, uint32_t colour)
{
    auto ctx = CopyContext<TBlendContext32>();
    // The colour reaches the blit only through the context, so it has to be set before the call.
    // The bits themselves carry none.
    ctx.colour = colour;
    return BltRectImage1ToImage32(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height());
}

bool CopyTile64ToTile32(CImageTile32& dst, int x, int y, const CImageTile64& src, const TMaskList* masks)
{
    // The context follows the destination format, not the source: 64 to 32 bits takes the 32-bit
    // one. The other converting copies below keep the same rule, and the blit's signature enforces
    // it.
    auto ctx = CopyContext<TBlendContext32>();
    return BltRectTile64ToTile32(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height(), masks);
}

// Copies the whole of src to (x, y). A null mask list is what the blits without masks pass to
// RunBlit too, so null here means an unmasked copy.
bool CopyTile16ToTile8(CImageTile8& dst, int x, int y, const CImageTile16& src, const TMaskList* masks)
{
    auto ctx = CopyContext<TBlendContext8>();
    return BltRectTile16ToTile8(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height(), masks);
}

// (x, y) is a position in dst, while rect lies in src. With x = 10, y = 20, w = 30 and h = 40 in
// rect and a target of (0, 0), source columns 10 to 39 and rows 20 to 59 land on columns 0 to 29
// and rows 0 to 39.
bool CopyRectTile64ToTile32(CImageTile32& dst, int x, int y, const CImageTile64& src, const TRect& rect,
                            const TMaskList* masks)
{
    auto ctx = CopyContext<TBlendContext32>();
    return BltRectTile64ToTile32(&ctx, dst, x, y, src, rect.x, rect.y, rect.w, rect.h, masks);
}

bool CopyRectTile64ToTile64(CImageTile64& dst, int x, int y, const CImageTile64& src, int srcX, int srcY, int w,
                            int h, const TMaskList* masks)
{
    auto ctx = CopyContext<TBlendContext64>();
    // Source and destination share the format here, yet the context blit is used instead of the
    // class method, because the 64-bit BltRect method instantiated above takes no masks.
    return BltRectTile64ToTile64(&ctx, dst, x, y, src, srcX, srcY, w, h, masks);
}

bool CopyRectTile64ToTile64(CImageTile64& dst, int x, int y, const CImageTile64& src, const TRect& rect,
                            const TMaskList* masks)
{
    // Only unpacks the rectangle, so both overloads behave alike and a change belongs in the one
    // with separate coordinates. Here too rect is in source coordinates.
    return CopyRectTile64ToTile64(dst, x, y, src, rect.x, rect.y, rect.w, rect.h, masks);
}

bool CopyRectTile32ToTile64(CImageTile64& dst, int x, int y, const CImageTile32& src, int srcX, int srcY, int w,
                            int h, const TMaskList* masks)
{
    // Widening from 32 to 64 bits takes the 64-bit context, that of the destination.
    auto ctx = CopyContext<TBlendContext64>();
    return BltRectTile32ToTile64(&ctx, dst, x, y, src, srcX, srcY, w, h, masks);
}

bool CopyRectTile32ToTile64(CImageTile64& dst, int x, int y, const CImageTile32& src, const TRect& rect,
                            const TMaskList* masks)
{
    // Unpacks the source rectangle for the overload above.
    return CopyRectTile32ToTile64(dst, x, y, src, rect.x, rect.y, rect.w, rect.h, masks);
}

bool CopyRectTile8ToTile16(CImageTile16& dst, int x, int y, const CImageTile8& src, int srcX, int srcY, int w,
                           int h, const TMaskList* masks)
{
    auto ctx = CopyContext<TBlendContext16>();
    // The 8-bit to 16-bit pair is reached through the masked paint rather than a BltRect function.
    // That paint asserts that the context's slot is -1 or a valid row buffer index, so the slot
    // CopyContext sets has to stay within that range.
    return PaintMasked16(&ctx, dst, x, y, src, srcX, srcY, w, h, masks);
}

}  // namespace koru
