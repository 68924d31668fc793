// Painting through an 8-bit coverage onto 1-, 32- and 64-bit tiled images.

#include "core/tile/tiled_blit.h"

#include "core/span/span8.h"

namespace koru {

using namespace blit_rows;

namespace {

using TRows8 = TTiledRows<CImageTile8>;

using TPairTile8ToTile1 =
    TBlitPair<TRows8, TTiledRows<CImageTile1>, TSpanFunc8ToBits, TMaskValue, GetSpanFunc8ToBits, CallSpan8ToBits>;
using TPairTile8ToTile32 =
    TBlitPair<TRows8, TTiledRows<CImageTile32>, TSpanFunc8To32, TMaskValue, GetSpanFunc8To32, CallSpan8To32>;
using TPairTile8ToTile64 =
    TBlitPair<TRows8, TTiledRows<CImageTile64>, TSpanFunc8To64, TMaskValue, GetSpanFunc8To64, CallSpan8To64>;

}  // namespace

// The 8-bit tiled image is the source of the blit, and the masks are a separate, further input
// handled as TMaskValue. What is painted comes from ctx and the span function that the pair looks
// up for 1-bit targets.
bool PaintMasked1(TBlendContextBits* ctx, CImageTile1& dst, int dstX, int dstY, const CImageTile8& src, int srcX,
                  int srcY, int w, int h, const TMaskList* masks)
{
    return RunBlit<TPairTile8ToTile1, true>(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, masks);
}

// Differs from the 1-bit version in the target rows and the 8-to-32 span functions alone; source
// rows and mask kind are the same.
bool PaintMasked32(TBlendContext32* ctx, CImageTile32& dst, int dstX, int dstY, const CImageTile8& src, int srcX,
                   int srcY, int w, int h, const TMaskList* masks)
{
    return RunBlit<TPairTile8ToTile32, true>(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, masks);
}

// The context type must match the target depth, here TBlendContext64 with the 8-to-64 span
// functions.
bool PaintMasked64(TBlendContext64* ctx, CImageTile64& dst, int dstX, int dstY, const CImageTile8& src, int srcX,
                   int srcY, int w, int h, const TMaskList* masks)
{
    return RunBlit<TPairTile8ToTile64, true>(ctx, dst, dstX, dstY, src, srcX, srcY, w, h, masks);
}

}  // namespace koru
