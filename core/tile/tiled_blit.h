#pragma once
// Row-by-row blits between tiled and plain images, their whole-image copies, and the row loop they share.
//
// A blit clips its rectangle against both images (false when nothing is left), takes the span of the
// context's op once, and then per row: brings the source run and the destination run into contiguous
// rows (a tiled image's row buffer filled by GetRow, or a plain image's row in place), lets the mask
// list lower the source copy, runs the span, writes a tiled destination row back with SetRow and grows
// the context's dirty rectangle. A tiled source row whose run touches only empty tiles is skipped when
// the op leaves the destination unchanged for an empty source (OpSkipsEmptySource).
//
// Row buffers: the context blits use slot ctx->RowSlot() of both images (a slot outside an image's
// buffers means no row: nothing is written, the blit still returns true). So tasks that blit onto one
// destination at once each take their own context with their worker slot, write disjoint rows and have
// the destination tiles created beforehand (AllocTilesInRect). The plain blits (the BltRect, BltRectNoMask
// and BlendRect methods of the tiled images, tiled_image.h) always use slot 0 and are for one thread.
//
// One tiled image as both source and destination: the source row goes through a private buffer taken
// once per blit, and rows run bottom-up when the destination lies lower, so the result is that of a blit
// from an untouched copy. (If that buffer cannot be taken nothing is written.)
//
// Masks: every entry's 16-bit mask value m at (k + offsetX, sy + offsetY) lowers source pixel k of row sy,
// entries one after another; null masks, zero values and positions outside a mask do nothing. Colour
// sources lose alpha, value sources value, 1-bit sources their bit where m >= 0x8000.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/image.h"
#include "core/image/rect.h"
#include "core/image/rect_ops.h"
#include "core/span/span_func.h"
#include "core/tile/tiled_image.h"
#include "core/util/memory.h"

namespace koru {

// One entry of a mask list: a 16-bit tiled mask (may be null) and the offset from source to mask pixels.
struct TMaskRef {
    const CImageTile16* mask = nullptr;
    int offsetX = 0;
    int offsetY = 0;
};
using TMaskList = std::vector<TMaskRef>;

// ---- Context blits: (context, destination, dstX, dstY, source, srcX, srcY, w, h[, masks]) ----
// Masks may be null or empty.

bool BltRectTile32ToTile32(TBlendContext32* ctx, CImageTile32& dst, int dstX, int dstY, const CImageTile32& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile32ToTile64(TBlendContext64* ctx, CImageTile64& dst, int dstX, int dstY, const CImageTile32& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile32ToTile8(TBlendContext8* ctx, CImageTile8& dst, int dstX, int dstY, const CImageTile32& src,
                          int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile32ToTile1(TBlendContextBits* ctx, CImageTile1& dst, int dstX, int dstY, const CImageTile32& src,
                          int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile32ToImage32(TBlendContext32* ctx, CImage32& dst, int dstX, int dstY, const CImageTile32& src,
                            int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile64ToTile64(TBlendContext64* ctx, CImageTile64& dst, int dstX, int dstY, const CImageTile64& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile64ToTile32(TBlendContext32* ctx, CImageTile32& dst, int dstX, int dstY, const CImageTile64& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks);
// A 64-bit colour image onto a 16-bit mask: the exclusion masks lower the source alpha.
bool BltRectTile64ToTile16(TBlendContext16* ctx, CImageTile16& dst, int dstX, int dstY, const CImageTile64& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile64ToImage64(TBlendContext64* ctx, CImage64& dst, int dstX, int dstY, const CImageTile64& src,
                            int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile16ToTile16(TBlendContext16* ctx, CImageTile16& dst, int dstX, int dstY, const CImageTile16& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile16ToTile8(TBlendContext8* ctx, CImageTile8& dst, int dstX, int dstY, const CImageTile16& src,
                          int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile8ToImage32(TBlendContext32* ctx, CImage32& dst, int dstX, int dstY, const CImageTile8& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile8ToImage8(TBlendContext8* ctx, CImage8& dst, int dstX, int dstY, const CImageTile8& src, int srcX,
                          int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile1ToTile1(TBlendContextBits* ctx, CImageTile1& dst, int dstX, int dstY, const CImageTile1& src,
                         int srcX, int srcY, int w, int h, const TMaskList* masks);
// Masked paint: the context's op applied through the coverage rectangle (srcX, srcY, w, h) at (dstX, dstY),
// onto 16-bit masks, 32-, 64- and 1-bit images; the row loop above (rows without coverage skipped when
// OpSkipsEmptySource allows it, slot ctx->RowSlot(), curX and curY set, the dirty rectangle grown by
// (dstX, y) and (dstX + w + 1, y)). False when clipping leaves nothing (nothing touched). An index with no
// buffer paints nothing and returns true; one outside -1 .. 15 also fails an assertion in debug builds.
// 8-bit destinations take CImageTile8::BltRect.
bool PaintMasked16(TBlendContext16* ctx, CImageTile16& dst, int dstX, int dstY, const CImageTile8& src, int srcX,
                   int srcY, int w, int h, const TMaskList* masks = nullptr);
bool PaintMasked32(TBlendContext32* ctx, CImageTile32& dst, int dstX, int dstY, const CImageTile8& src, int srcX,
                   int srcY, int w, int h, const TMaskList* masks = nullptr);
bool PaintMasked64(TBlendContext64* ctx, CImageTile64& dst, int dstX, int dstY, const CImageTile8& src, int srcX,
                   int srcY, int w, int h, const TMaskList* masks = nullptr);
bool PaintMasked1(TBlendContextBits* ctx, CImageTile1& dst, int dstX, int dstY, const CImageTile8& src, int srcX,
                  int srcY, int w, int h, const TMaskList* masks = nullptr);
// Tiled layers onto a plain 32-bit band (the compositor and previews).
bool BltRectTile64ToImage32(TBlendContext32* ctx, CImage32& dst, int dstX, int dstY, const CImageTile64& src,
                            int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile1ToImage32(TBlendContext32* ctx, CImage32& dst, int dstX, int dstY, const CImageTile1& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks);
// And onto a plain 64-bit band.
bool BltRectTile32ToImage64(TBlendContext64* ctx, CImage64& dst, int dstX, int dstY, const CImageTile32& src,
                            int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile8ToImage64(TBlendContext64* ctx, CImage64& dst, int dstX, int dstY, const CImageTile8& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile1ToImage64(TBlendContext64* ctx, CImage64& dst, int dstX, int dstY, const CImageTile1& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks);

// The blit of a tiled source onto a plain image chosen by the two types (the names above, for code that is
// written once over the formats).
#define KORU_TILE_TO_IMAGE(Name, TCtx, TDst, TSrc)                                                              \
    inline bool BltRectTileToImage(TCtx* c, TDst& d, int x, int y, const TSrc& s, int sx, int sy, int w, int h, \
                                   const TMaskList* m = nullptr)                                               \
    {                                                                                                          \
        return Name(c, d, x, y, s, sx, sy, w, h, m);                                                           \
    }
KORU_TILE_TO_IMAGE(BltRectTile32ToImage32, TBlendContext32, CImage32, CImageTile32)
KORU_TILE_TO_IMAGE(BltRectTile64ToImage32, TBlendContext32, CImage32, CImageTile64)
KORU_TILE_TO_IMAGE(BltRectTile8ToImage32, TBlendContext32, CImage32, CImageTile8)
KORU_TILE_TO_IMAGE(BltRectTile1ToImage32, TBlendContext32, CImage32, CImageTile1)
KORU_TILE_TO_IMAGE(BltRectTile32ToImage64, TBlendContext64, CImage64, CImageTile32)
KORU_TILE_TO_IMAGE(BltRectTile64ToImage64, TBlendContext64, CImage64, CImageTile64)
KORU_TILE_TO_IMAGE(BltRectTile8ToImage64, TBlendContext64, CImage64, CImageTile8)
KORU_TILE_TO_IMAGE(BltRectTile1ToImage64, TBlendContext64, CImage64, CImageTile1)
#undef KORU_TILE_TO_IMAGE
bool BltRectTile1ToTile32(TBlendContext32* ctx, CImageTile32& dst, int dstX, int dstY, const CImageTile1& src,
                          int srcX, int srcY, int w, int h, const TMaskList* masks);

// Plain sources: no masks, no row is skipped.
bool BltRectImage32ToTile32(TBlendContext32* ctx, CImageTile32& dst, int dstX, int dstY, const CImage32& src,
                            int srcX, int srcY, int w, int h);
bool BltRectImage8ToTile8(TBlendContext8* ctx, CImageTile8& dst, int dstX, int dstY, const CImage8& src, int srcX,
                          int srcY, int w, int h);
bool BltRectImage1ToTile1(TBlendContextBits* ctx, CImageTile1& dst, int dstX, int dstY, const CImage1& src,
                          int srcX, int srcY, int w, int h);
bool BltRectImage16ToTile16(TBlendContext16* ctx, CImageTile16& dst, int dstX, int dstY, const CImage16& src,
                            int srcX, int srcY, int w, int h);
bool BltRectImage64ToTile64(TBlendContext64* ctx, CImageTile64& dst, int dstX, int dstY, const CImage64& src,
                            int srcX, int srcY, int w, int h);
bool BltRectImage32ToTile8(TBlendContext8* ctx, CImageTile8& dst, int dstX, int dstY, const CImage32& src, int srcX,
                           int srcY, int w, int h);
// Plain onto plain; the same-format pairs are the plain images' BltRect (one image in both roles allowed).
bool BltRectImage32ToImage32(TBlendContext32* ctx, CImage32& dst, int dstX, int dstY, const CImage32& src,
                             int srcX, int srcY, int w, int h);
bool BltRectImage64ToImage32(TBlendContext32* ctx, CImage32& dst, int dstX, int dstY, const CImage64& src,
                             int srcX, int srcY, int w, int h);
bool BltRectImage64ToImage64(TBlendContext64* ctx, CImage64& dst, int dstX, int dstY, const CImage64& src,
                             int srcX, int srcY, int w, int h);
bool BltRectImage1ToImage32(TBlendContext32* ctx, CImage32& dst, int dstX, int dstY, const CImage1& src, int srcX,
                            int srcY, int w, int h);
bool BltRectImage8ToImage32(TBlendContext32* ctx, CImage32& dst, int dstX, int dstY, const CImage8& src, int srcX,
                            int srcY, int w, int h);
bool BltRectImage8ToImage8(TBlendContext8* ctx, CImage8& dst, int dstX, int dstY, const CImage8& src, int srcX,
                           int srcY, int w, int h);
// 32-bit colour into 8-bit values through the 32-to-8 spans of BltRectImage32ToTile8: op 0 makes each pixel
// its ink, R8(alpha x (255 - GetLuma32)), so opaque black gives 255 and white or transparent 0.
bool BltRectImage32ToImage8(TBlendContext8* ctx, CImage8& dst, int dstX, int dstY, const CImage32& src, int srcX,
                            int srcY, int w, int h);

// ---- Copies: an op 0 context at full opacity, slot -1; the whole source unless a rectangle is given ----

// Op 0 from 1-bit onto 32-bit rows with colour as the context colour.
bool CopyImage1ToImage32(CImage32& dst, int x, int y, const CImage1& src, uint32_t colour);
bool CopyTile64ToTile32(CImageTile32& dst, int x, int y, const CImageTile64& src, const TMaskList* masks);
bool CopyTile16ToTile8(CImageTile8& dst, int x, int y, const CImageTile16& src, const TMaskList* masks);
// The same without masks: each value's high byte.
inline bool CopyTile16IntoTile8(CImageTile8& dst, int x, int y, const CImageTile16& src)
{
    return CopyTile16ToTile8(dst, x, y, src, nullptr);
}
// The whole 16-bit tiled image (a mask) into the 8-bit one of the same size at the origin.
inline bool BlitTile16To8(CImageTile8& dst, const CImageTile16& src)
{
    return CopyTile16IntoTile8(dst, 0, 0, src);
}
// The whole 1-bit image at the origin: set bits opaque black.
inline bool BlitImage1To32(CImage32& dst, const CImage1& src)
{
    return CopyImage1ToImage32(dst, 0, 0, src, 0xFF000000u);
}
// rect of src to (x, y).
bool CopyRectTile64ToTile32(CImageTile32& dst, int x, int y, const CImageTile64& src, const TRect& rect,
                            const TMaskList* masks);
bool CopyRectTile64ToTile64(CImageTile64& dst, int x, int y, const CImageTile64& src, int srcX, int srcY, int w,
                            int h, const TMaskList* masks);
bool CopyRectTile64ToTile64(CImageTile64& dst, int x, int y, const CImageTile64& src, const TRect& rect,
                            const TMaskList* masks);
bool CopyRectTile32ToTile64(CImageTile64& dst, int x, int y, const CImageTile32& src, int srcX, int srcY, int w,
                            int h, const TMaskList* masks);
bool CopyRectTile32ToTile64(CImageTile64& dst, int x, int y, const CImageTile32& src, const TRect& rect,
                            const TMaskList* masks);
// Through PaintMasked16 (op 0: the widening copy).
bool CopyRectTile8ToTile16(CImageTile16& dst, int x, int y, const CImageTile8& src, int srcX, int srcY, int w,
                           int h, const TMaskList* masks);
// Widening copies of a rectangle of src to (x, y), clipped to both images: 8-bit values and 8-bit
// channels become 16-bit ones (each x 257, so 255 gives 65535); 64 to 64 is CopyRectTile64ToTile64. False when nothing is
// left after clipping (tiled_widen.cpp).
bool ConvertCopy8To16(CImageTile16& dst, int x, int y, const CImageTile8& src, int srcX, int srcY, int w, int h);
bool ConvertCopy32To64(CImageTile64& dst, int x, int y, const CImageTile32& src, int srcX, int srcY, int w, int h);
bool ConvertCopy64To64(CImageTile64& dst, int x, int y, const CImageTile64& src, int srcX, int srcY, int w, int h);

// For tests: true sends every blit between two tiled images of one format through the row buffers, the
// path masked blits take; false (the default) lets unmasked ones work on the tiles' memory.
void ForceRowBufferBlitsForTest(bool on);

// ---- The row loop, for every pair of source and destination kinds ----

namespace blit_rows {

bool RowBufferBlitsForced();

// Rows of a tiled image: its row buffers, indexed by image x.
template <class TTiled>
struct TTiledRows {
    using Image = TTiled;
    using Elem = typename TTiled::Value;
    static constexpr bool kTiled = true;

    // Whether the run touches a tile that is not empty (byte-valued images through HasDataInRow).
    static bool HasContent(const Image& img, int x, int y, int w)
    {
        using TImage = typename TTiled::Image;
        if constexpr (std::is_same_v<TImage, CImage1> || std::is_same_v<TImage, CImage8>)
            return img.HasDataInRow(x, y, w);
        else
            return img.RowHasContent(x, y, w);
    }
};

// Rows of a plain image, used in place.
template <class TPlain>
struct TPlainRows {
    using Image = TPlain;
    using Elem = std::remove_pointer_t<decltype(std::declval<TPlain&>().RowAddress(0))>;
    static constexpr bool kTiled = false;
};

using TRows1 = TTiledRows<CImageTile1>;
using TRows8 = TTiledRows<CImageTile8>;
using TRows16 = TTiledRows<CImageTile16>;
using TRows32 = TTiledRows<CImageTile32>;
using TRows64 = TTiledRows<CImageTile64>;
using TPlain1 = TPlainRows<CImage1>;
using TPlain8 = TPlainRows<CImage8>;
using TPlain16 = TPlainRows<CImage16>;
using TPlain32 = TPlainRows<CImage32>;
using TPlain64 = TPlainRows<CImage64>;

// The copy context of a destination format: op 0 at full opacity with its opaque colour, slot -1.
template <class TCtx>
TCtx CopyContext()
{
    TCtx ctx;
    ctx.Init(kOpCopy);
    return ctx;
}

// How a mask value m (1..65535) lowers source element k of a row.
struct TNoMask {};

struct TMaskAlpha {  // 32-bit colour: its 8-bit alpha
    static void Lower(uint32_t* row, int k, uint32_t m)
    {
        const uint32_t a = row[k] >> 24;
        const uint32_t t = (m >> 8) * a + 1;
        row[k] = (row[k] & 0x00FFFFFFu) | ((a - (((t >> 8) + t) >> 8)) << 24);
    }
};

struct TMaskAlpha16 {  // 64-bit colour: its 16-bit alpha
    static void Lower(uint64_t* row, int k, uint32_t m)
    {
        const uint64_t a = row[k] >> 48;
        const uint64_t t = a * m + 1;
        row[k] = (row[k] & 0x0000FFFFFFFFFFFFull) | ((a - (((t >> 16) + t) >> 16)) << 48);
    }
};

struct TMaskValue {  // 8-bit value
    static void Lower(uint8_t* row, int k, uint32_t m)
    {
        const uint32_t v = row[k];
        const uint32_t t = (m >> 8) * v + 1;
        row[k] = uint8_t(v - (((t >> 8) + t) >> 8));
    }
};

struct TMaskValue16 {  // 16-bit value
    static void Lower(uint16_t* row, int k, uint32_t m)
    {
        const uint64_t v = row[k];
        const uint64_t t = v * m + 1;
        row[k] = uint16_t(v - (((t >> 16) + t) >> 16));
    }
};

struct TMaskBit {  // 1-bit: cleared by a value of 0x8000 or more
    static void Lower(uint8_t* row, int k, uint32_t m)
    {
        if (m >= 0x8000)
            row[k >> 3] = uint8_t(row[k >> 3] & ~(1u << (k & 7)));
    }
};

// Lowers elements srcX .. srcX + w - 1 of source row sy (held in row, indexed by image x) by every entry.
// Each entry is walked one mask tile at a time: a tile row, or the tile's uniform value for the whole
// stretch.
template <class TMask, class TElem>
void ApplyMasks(const TMaskList& masks, TElem* row, int srcX, int sy, int w)
{
    for (const TMaskRef& e : masks) {
        const CImageTile16* mask = e.mask;
        if (!mask)
            continue;
        const int64_t my = int64_t(sy) + e.offsetY;
        if (my < 0 || my >= mask->Height())
            continue;
        const int tileRow = int(my >> CImageTile16::kShift);
        const int inRow = int(my & (CImageTile16::kSide - 1));
        // Source columns whose mask column lies inside the mask.
        const int64_t k0 = std::max<int64_t>(srcX, -int64_t(e.offsetX));
        const int64_t k1 = std::min<int64_t>(int64_t(srcX) + w, int64_t(mask->Width()) - e.offsetX);
        for (int64_t k = k0; k < k1;) {
            const int64_t mx = k + e.offsetX;
            const int col = int(mx >> CImageTile16::kShift);
            const int inCol = int(mx & (CImageTile16::kSide - 1));
            const int n = int(std::min<int64_t>(k1 - k, CImageTile16::kSide - inCol));
            const int first = int(k);
            if (const CImage16* tile = mask->GetTile(col, tileRow)) {
                const uint16_t* m = tile->PixelAtUnchecked(inCol, inRow);
                for (int j = 0; j < n; ++j)
                    if (m[j])
                        TMask::Lower(row, first + j, m[j]);
            } else if (const uint32_t m = mask->UniformValue(col, tileRow)) {
                for (int j = 0; j < n; ++j)
                    TMask::Lower(row, first + j, m);
            }
            k += n;
        }
    }
}

// Bit rows onto bit rows; the span layer has no wrapper for the pair.
inline void CallBitsToBits(const TBlendContextBits* ctx, TSpanFuncBitsToBits span, const uint8_t* srcRow, int srcBit,
                           uint8_t* dstRow, int dstBit, int count)
{
    if (srcRow && dstRow)
        span(ctx, dstRow, dstBit, srcRow, srcBit, count);
}

// One pair of row kinds with its span getter, its CallSpan wrapper and the mask effect on its source.
template <class TSrc, class TDst, class TSpan, class TMask, TSpan (*kGet)(const TBlendContext<typename TDst::Elem>*),
          void (*kCall)(const TBlendContext<typename TDst::Elem>*, TSpan, const typename TSrc::Elem*, int,
                        typename TDst::Elem*, int, int)>
struct TBlitPair {
    using Src = TSrc;
    using Dst = TDst;
    using Span = TSpan;
    using Mask = TMask;
    using Ctx = TBlendContext<typename TDst::Elem>;

    static Span Get(const Ctx* ctx) { return kGet(ctx); }
    static void Call(const Ctx* ctx, Span span, const typename TSrc::Elem* srcRow, int srcX,
                     typename TDst::Elem* dstRow, int dstX, int w)
    {
        kCall(ctx, span, srcRow, srcX, dstRow, dstX, w);
    }
};

// A row buffer of one tiled image's width, taken by one blit when it needs one.
template <class TTiled>
class CPrivateRow {
public:
    CPrivateRow(const TTiled& img, bool take)
        : m_row(take ? static_cast<typename TTiled::Value*>(AllocPixels(size_t(img.TilesX()) * TTiled::kChunkBytes))
                     : nullptr)
    {
    }
    ~CPrivateRow() { FreePixels(m_row); }
    CPrivateRow(const CPrivateRow&) = delete;
    CPrivateRow& operator=(const CPrivateRow&) = delete;
    typename TTiled::Value* Get() const { return m_row; }

private:
    typename TTiled::Value* m_row;
};

struct TNoPrivateRow {
    template <class TImage>
    TNoPrivateRow(const TImage&, bool)
    {
    }
};

// The rows of an unmasked blit between two tiled images of one format (not one image), worked on the tiles'
// memory: each row is cut where a source or a destination tile ends and the span runs on the tile rows
// themselves. A source tile that is not allocated is read through its chunk of srcBuffer (GetRow); a
// destination tile that is not allocated is built in its chunk of dstBuffer and written back by SetRow,
// which creates it or drops an all-zero chunk, as on the row path. So is the chunk just past a run that
// ends on a tile edge, which the row path moves too. Same-format spans read no position, so curX and
// curY are set as the row path sets them.
// 32-bit pixels by the normal, alpha-locked and copy ops, whose spans work pixel by pixel: a destination
// tile that the run covers whole, with an allocated source tile of the same grid position, is blended in
// one span over its contiguous rows when its tile row starts; the rows then pass over it.
template <class TElem>
inline bool BlitsWholeTiles(int op)
{
    return std::is_same_v<TElem, uint32_t> && (op == kOpNormal || op == kOpNormalLocked || op == kOpCopy);
}

template <class TPair, bool kContext, class TCtxPtr>
void RunRowsInPlace(TCtxPtr ctx, typename TPair::Span span, typename TPair::Dst::Image& dst,
                    const typename TPair::Src::Image& src, const TBlitRect& r, typename TPair::Dst::Elem* dstBuffer,
                    typename TPair::Dst::Elem* srcBuffer, bool skipEmpty)
{
    using Tiled = typename TPair::Dst::Image;
    using Elem = typename TPair::Dst::Elem;
    constexpr int kSide = Tiled::kSide;
    constexpr int kShift = Tiled::kShift;
    const int lastCol = (r.dstX + r.w - 1) >> kShift;
    const int extraCol = std::min((r.dstX + r.w) >> kShift, dst.TilesX() - 1);
    int testedTileRow = -1;
    bool tileRowHasContent = false;
    int firstY = -1, lastY = -1;  // the first and the last row blitted
    // Both images' tiles on one grid: then the runs of a row are cut at the same tile edges in every row.
    const bool wholeTiles = BlitsWholeTiles<Elem>(ctx->op) && ((r.srcX ^ r.dstX) & (kSide - 1)) == 0 &&
                            ((r.srcY ^ r.dstY) & (kSide - 1)) == 0;
    std::vector<uint8_t> wholeDone;  // per run of the rows of this tile row: blended whole already
    for (int i = 0; i < r.h; ++i) {
        const int sy = r.srcY + i, y = r.dstY + i;
        const bool tileRowStart = wholeTiles && (y & (kSide - 1)) == 0;
        if (tileRowStart)
            wholeDone.clear();
        if (skipEmpty) {
            const int tileRow = sy >> kShift;
            if (tileRow != testedTileRow) {
                testedTileRow = tileRow;
                tileRowHasContent = TPair::Src::HasContent(src, r.srcX, sy, r.w);
            }
            if (!tileRowHasContent) {
                i += kSide - 1 - (sy & (kSide - 1));  // on to the source's next tile row
                continue;
            }
        }
        const int srcTileRow = sy >> kShift, dstTileRow = y >> kShift;
        if (tileRowStart && r.h - i >= kSide) {
            for (int k = 0; k < r.w;) {
                const int n = std::min(r.w - k, kSide - ((r.dstX + k) & (kSide - 1)));
                const auto* from = n == kSide ? src.GetTile((r.srcX + k) >> kShift, srcTileRow) : nullptr;
                auto* onto = from ? dst.GetTile((r.dstX + k) >> kShift, dstTileRow) : nullptr;
                if (onto)
                    TPair::Call(ctx, span, reinterpret_cast<const Elem*>(from->Pixels()), 0,
                                reinterpret_cast<Elem*>(onto->Pixels()), 0, kSide * kSide);
                wholeDone.push_back(onto != nullptr);
                k += n;
            }
            // Every run blended: the rows of the tile row have nothing left but the chunk past the run.
            if (std::find(wholeDone.begin(), wholeDone.end(), uint8_t(0)) == wholeDone.end() &&
                (extraCol <= lastCol || dst.GetTile(extraCol, dstTileRow))) {
                if (firstY < 0)
                    firstY = y;
                lastY = y + kSide - 1;
                i += kSide - 1;
                continue;
            }
        }
        const size_t srcOffset = size_t(sy & (kSide - 1)) * Tiled::kChunkBytes;
        const size_t dstOffset = size_t(y & (kSide - 1)) * Tiled::kChunkBytes;
        int srcFilled = -1;   // the source column whose uniform chunk srcBuffer holds
        int pendingCol = -1;  // the destination column being built in dstBuffer
        for (int k = 0, run = 0; k < r.w; ++run) {
            const int sx = r.srcX + k, dx = r.dstX + k;
            const int n = std::min({r.w - k, kSide - (sx & (kSide - 1)), kSide - (dx & (kSide - 1))});
            const int srcCol = sx >> kShift, dstCol = dx >> kShift;
            if (size_t(run) < wholeDone.size() && wholeDone[size_t(run)]) {
                if (pendingCol >= 0 && pendingCol != dstCol) {
                    dst.SetRow(dstBuffer, pendingCol << kShift, y, 1);
                    pendingCol = -1;
                }
                k += n;
                continue;
            }
            const Elem* srcRow;
            int srcAt;
            if (const auto* tile = src.GetTile(srcCol, srcTileRow)) {
                srcRow = reinterpret_cast<const Elem*>(tile->Pixels() + srcOffset);
                srcAt = sx & (kSide - 1);
            } else {
                if (srcFilled != srcCol) {
                    src.GetRow(srcBuffer, srcCol << kShift, sy, 1);
                    srcFilled = srcCol;
                }
                srcRow = srcBuffer;
                srcAt = sx;
            }
            if (pendingCol >= 0 && pendingCol != dstCol) {
                dst.SetRow(dstBuffer, pendingCol << kShift, y, 1);
                pendingCol = -1;
            }
            Elem* dstRow;
            int dstAt;
            if (auto* tile = dst.GetTile(dstCol, dstTileRow)) {
                dstRow = reinterpret_cast<Elem*>(tile->Pixels() + dstOffset);
                dstAt = dx & (kSide - 1);
            } else {
                if (pendingCol != dstCol) {
                    dst.GetRow(dstBuffer, dstCol << kShift, y, 1);
                    pendingCol = dstCol;
                }
                dstRow = dstBuffer;
                dstAt = dx;
            }
            TPair::Call(ctx, span, srcRow, srcAt, dstRow, dstAt, n);
            k += n;
        }
        if (pendingCol >= 0)
            dst.SetRow(dstBuffer, pendingCol << kShift, y, 1);
        if (extraCol > lastCol && !dst.GetTile(extraCol, dstTileRow)) {
            dst.GetRow(dstBuffer, extraCol << kShift, y, 1);
            dst.SetRow(dstBuffer, extraCol << kShift, y, 1);
        }
        if (firstY < 0)
            firstY = y;
        lastY = y;
    }
    // The rows' dirty boxes span the same columns, so the first and the last row give their union.
    if constexpr (kContext) {
        if (firstY >= 0) {
            ctx->curX = r.dstX;
            ctx->curY = lastY;
            ctx->GrowDirty(r.dstX, firstY, r.w);
            ctx->GrowDirty(r.dstX, lastY, r.w);
        }
    } else {
        (void)firstY;
        (void)lastY;
    }
}

// The row loop. kContext: the context blit (slot of ctx, curX, curY and dirty written, masks applied);
// otherwise the plain blit (slot 0, ctx only read, no masks).
template <class TPair, bool kContext>
bool RunBlit(std::conditional_t<kContext, typename TPair::Ctx*, const typename TPair::Ctx*> ctx,
             typename TPair::Dst::Image& dst, int dstX, int dstY, const typename TPair::Src::Image& src, int srcX,
             int srcY, int w, int h, const TMaskList* masks)
{
    using Src = typename TPair::Src;
    using Dst = typename TPair::Dst;
    using SrcElem = typename Src::Elem;
    using DstElem = typename Dst::Elem;
    constexpr bool kMayAlias = std::is_same_v<typename Src::Image, typename Dst::Image>;
    constexpr bool kMasked = kContext && Src::kTiled && !std::is_same_v<typename TPair::Mask, TNoMask>;
    static_assert(Src::kTiled || Dst::kTiled || !kMayAlias, "plain blits within one format are the image's BltRect");

    TBlitRect r;
    if (!ClipBlit(r, src.Size(), dst.Size(), srcX, srcY, w, h, dstX, dstY))
        return false;
    const typename TPair::Span span = TPair::Get(ctx);
    const int slot = kContext ? ctx->RowSlot() : 0;
    bool sameImage = false;
    if constexpr (kMayAlias)
        sameImage = static_cast<const void*>(&src) == static_cast<const void*>(&dst);

    DstElem* dstBuffer = nullptr;
    if constexpr (Dst::kTiled) {
        dstBuffer = dst.RowBuffer(slot);
        if (!dstBuffer)
            return true;
    }
    SrcElem* srcBuffer = nullptr;
    bool skipEmpty = false;
    // One image in both roles: its source rows go through a buffer of their own.
    std::conditional_t<Src::kTiled, CPrivateRow<typename Src::Image>, TNoPrivateRow> privateRow(src, sameImage);
    if constexpr (Src::kTiled) {
        if constexpr (kMayAlias)
            srcBuffer = sameImage ? privateRow.Get() : src.RowBuffer(slot);
        else
            srcBuffer = src.RowBuffer(slot);
        if (!srcBuffer)
            return true;
        skipEmpty = OpSkipsEmptySource(ctx->op);
    }
    bool useMasks = false;
    if constexpr (kMasked)
        useMasks = masks && !masks->empty();
    else
        (void)masks;

    if constexpr (Src::kTiled && Dst::kTiled && kMayAlias) {
        if (!sameImage && !useMasks && !RowBufferBlitsForced()) {
            RunRowsInPlace<TPair, kContext>(ctx, span, dst, src, r, dstBuffer, srcBuffer, skipEmpty);
            return true;
        }
    }

    // Whether a source run has content depends only on its tile row.
    int testedTileRow = -1;
    bool tileRowHasContent = false;
    // Rows bottom-up when one image's content moves down, so that no source row is written before it is read.
    const bool upward = sameImage && r.dstY > r.srcY;
    for (int k = 0; k < r.h; ++k) {
        const int i = upward ? r.h - 1 - k : k;
        const int sy = r.srcY + i, y = r.dstY + i;
        const SrcElem* srcRow;
        if constexpr (Src::kTiled) {
            if (skipEmpty) {
                const int tileRow = sy >> Src::Image::kShift;
                if (tileRow != testedTileRow) {
                    testedTileRow = tileRow;
                    tileRowHasContent = Src::HasContent(src, r.srcX, sy, r.w);
                }
                if (!tileRowHasContent)
                    continue;
            }
            srcRow = nullptr;
            int srcAt = r.srcX;
            // An unmasked run inside one allocated tile is read where it lies, without the copy.
            if constexpr (!Dst::kTiled && !std::is_same_v<typename Src::Image, CImageTile1>) {
                constexpr int kShift = Src::Image::kShift;
                const int col = r.srcX >> kShift;
                if (!useMasks && ((r.srcX + r.w - 1) >> kShift) == col) {
                    if (const auto* tile = src.GetTile(col, sy >> kShift)) {
                        srcRow = reinterpret_cast<const SrcElem*>(
                            tile->Pixels() + size_t(sy & (Src::Image::kSide - 1)) * Src::Image::kChunkBytes);
                        srcAt = r.srcX & (Src::Image::kSide - 1);
                    }
                }
            }
            if (!srcRow)
                srcRow = src.GetRow(srcBuffer, r.srcX, sy, r.w);
            if (!srcRow)
                continue;
            if constexpr (!Dst::kTiled) {
                DstElem* dstRow = dst.RowAddress(y);
                if (!dstRow)
                    continue;
                if constexpr (kContext) {
                    ctx->curX = r.dstX;
                    ctx->curY = y;
                }
                if constexpr (kMasked) {
                    if (useMasks)
                        ApplyMasks<typename TPair::Mask>(*masks, srcBuffer, r.srcX, sy, r.w);
                }
                TPair::Call(ctx, span, srcRow, srcAt, dstRow, r.dstX, r.w);
                if constexpr (kContext)
                    ctx->GrowDirty(r.dstX, y, r.w);
                continue;
            }
        } else {
            srcRow = src.RowAddress(sy);
        }
        DstElem* dstRow;
        if constexpr (Dst::kTiled)
            dstRow = dst.GetRow(dstBuffer, r.dstX, y, r.w);
        else
            dstRow = dst.RowAddress(y);
        if (!srcRow || !dstRow)
            continue;
        if constexpr (kContext) {
            ctx->curX = r.dstX;
            ctx->curY = y;
        }
        if constexpr (kMasked) {
            if (useMasks)
                ApplyMasks<typename TPair::Mask>(*masks, srcBuffer, r.srcX, sy, r.w);
        }
        TPair::Call(ctx, span, srcRow, r.srcX, dstRow, r.dstX, r.w);
        if constexpr (Dst::kTiled)
            dst.SetRow(dstBuffer, r.dstX, y, r.w);
        if constexpr (kContext)
            ctx->GrowDirty(r.dstX, y, r.w);
    }
    return true;
}

}  // namespace blit_rows
}  // namespace koru

// ==== Layer image blits and copies (tiled_layer_blit.cpp) ====
// Further members of the context family above, on the same row loop: 16-bit masks lower 16-bit sources by
// v - R16(v x m) and clear a 1-bit source's bit where m >= 0x8000.

namespace koru {

bool BltRectTile16ToTile1(TBlendContextBits* ctx, CImageTile1& dst, int dstX, int dstY, const CImageTile16& src,
                          int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile16ToTile32(TBlendContext32* ctx, CImageTile32& dst, int dstX, int dstY, const CImageTile16& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile16ToTile64(TBlendContext64* ctx, CImageTile64& dst, int dstX, int dstY, const CImageTile16& src,
                           int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile16ToImage16(TBlendContext16* ctx, CImage16& dst, int dstX, int dstY, const CImageTile16& src,
                            int srcX, int srcY, int w, int h, const TMaskList* masks);
bool BltRectTile1ToImage1(TBlendContextBits* ctx, CImage1& dst, int dstX, int dstY, const CImageTile1& src,
                          int srcX, int srcY, int w, int h, const TMaskList* masks);
// Plain source: no masks, no row is skipped.
bool BltRectImage16ToImage32(TBlendContext32* ctx, CImage32& dst, int dstX, int dstY, const CImage16& src,
                             int srcX, int srcY, int w, int h);

// The whole source at (x, y) by op 0 at full opacity with an opaque colour (value 0xFFFF, bit 1, colour
// 0xFFFF000000000000), slot -1. False when nothing is left after clipping.
bool CopyTile16ToImage16(CImage16& dst, int x, int y, const CImageTile16& src, const TMaskList* masks);
bool CopyTile1ToImage1(CImage1& dst, int x, int y, const CImageTile1& src, const TMaskList* masks);
bool CopyTile64ToImage64(CImage64& dst, int x, int y, const CImageTile64& src, const TMaskList* masks);
bool CopyTile32ToImage32(CImage32& dst, int x, int y, const CImageTile32& src, const TMaskList* masks);
bool CopyTile8ToImage8(CImage8& dst, int x, int y, const CImageTile8& src, const TMaskList* masks);
// The names the file readers use for the whole-image copies.
inline bool CopyTileImage(CImage32& dst, int x, int y, const CImageTile32& src, const TMaskList* masks = nullptr)
{
    return CopyTile32ToImage32(dst, x, y, src, masks);
}
inline bool CopyTileImage(CImage8& dst, int x, int y, const CImageTile8& src, const TMaskList* masks = nullptr)
{
    return CopyTile8ToImage8(dst, x, y, src, masks);
}
// The 8-bit values as the alpha of black: v becomes 0xVV000000.
bool CopyImage8ToImage32(CImage32& dst, int x, int y, const CImage8& src);
// The whole 8-bit ink image at the origin: value v becomes 0xVV000000.
inline bool BlitImage8To32(CImage32& dst, const CImage8& src)
{
    return CopyImage8ToImage32(dst, 0, 0, src);
}

// A 32-bit tiled image into a plain one of its size (CopyToImage).
bool CopyTilesToImage32(const CImageTile32& src, CImage32& out);
// The coverage 0..255 of output pixel (outX, outY) of a 1-bit image shrunk by 16.16 steps
// (SampleAreaCoverage, core/tile/tiled_sample.cpp).
uint8_t SampleArea1(const CImageTile1& src, int stepX, int stepY, int outX, int outY);

}  // namespace koru
