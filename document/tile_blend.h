#pragma once
// Rectangle blends between tiled and plain images through the span getters, row by row: the source row and
// the destination row are brought into contiguous memory (a plain image's row, or a tiled image's row buffer
// filled by GetRow), the span of the context's op runs once per row, and a tiled destination row is written
// back with SetRow. The rectangle is clipped against both images first. Rows whose source run touches only
// empty tiles are skipped when the op leaves the destination unchanged for an empty source. Source and
// destination must be different images.

#include <cstdint>
#include <type_traits>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/image.h"
#include "core/image/rect_ops.h"
#include "core/span/span32.h"
#include "core/span/span64.h"
#include "core/span/span8.h"
#include "core/span/span_bits.h"
#include "core/tile/tiled_image.h"

namespace koru {
namespace tile_blend_detail {

// Row access of the images: Read() gives the row with its pixel x at index x (bit x for 1-bit rows),
// Store() writes a changed destination row back.
template <class TImage>
struct TPlainRows {
    TImage& image;
    using Value = typename TImage::Pixel;
    bool Valid(int) const { return true; }
    Value* Read(int x, int y, int w)
    {
        (void)x;
        (void)w;
        return image.RowAddress(y);
    }
    void Store(int, int, int) {}
    bool HasContent(int, int, int) const { return true; }
};

template <class TImage>
struct TTiledRows {
    using Tiles = CImageTile<TImage, 128>;
    using Value = typename Tiles::Value;
    Tiles& image;
    Value* buffer;
    bool Valid(int) const { return buffer != nullptr; }
    Value* Read(int x, int y, int w) { return image.GetRow(buffer, x, y, w) ? buffer : nullptr; }
    void Store(int x, int y, int w) { image.SetRow(buffer, x, y, w); }
    bool HasContent(int x, int y, int w) const { return image.RowHasContent(x, y, w); }
};

// The span of a pair of row formats, looked up once and applied to one run.
template <typename D, typename S>
struct TSpanOf;

#define INKTHISTLE_TILE_BLEND_ROW_SPAN(D, S, Getter)                                                   \
    template <>                                                                                        \
    struct TSpanOf<D, S> {                                                                             \
        TRowSpanFunc<D, S> span;                                                                       \
        explicit TSpanOf(const TBlendContext<D>* ctx) : span(Getter(ctx)) {}                           \
        void Run(const TBlendContext<D>* ctx, D* dst, int dstX, const S* src, int srcX, int n) const   \
        {                                                                                              \
            span(ctx, dst + dstX, src + srcX, n);                                                      \
        }                                                                                              \
    };
INKTHISTLE_TILE_BLEND_ROW_SPAN(uint32_t, uint32_t, GetSpanFunc32To32)
INKTHISTLE_TILE_BLEND_ROW_SPAN(uint32_t, uint64_t, GetSpanFunc64To32)
INKTHISTLE_TILE_BLEND_ROW_SPAN(uint64_t, uint64_t, GetSpanFunc64To64)
INKTHISTLE_TILE_BLEND_ROW_SPAN(uint64_t, uint32_t, GetSpanFunc32To64)
#undef INKTHISTLE_TILE_BLEND_ROW_SPAN

// 8-bit sources: the destination row type decides the getter (1-bit and 8-bit rows share uint8_t).
template <typename D, bool kToBits>
struct TSpanFrom8;
template <>
struct TSpanFrom8<uint32_t, false> {
    TSpanFunc8To32 span;
    explicit TSpanFrom8(const TBlendContext32* ctx) : span(GetSpanFunc8To32(ctx)) {}
    void Run(const TBlendContext32* ctx, uint32_t* dst, int dstX, const uint8_t* src, int srcX, int n) const
    {
        span(ctx, dst + dstX, src + srcX, n);
    }
};
template <>
struct TSpanFrom8<uint64_t, false> {
    TSpanFunc8To64 span;
    explicit TSpanFrom8(const TBlendContext64* ctx) : span(GetSpanFunc8To64(ctx)) {}
    void Run(const TBlendContext64* ctx, uint64_t* dst, int dstX, const uint8_t* src, int srcX, int n) const
    {
        span(ctx, dst + dstX, src + srcX, n);
    }
};
template <>
struct TSpanFrom8<uint16_t, false> {
    TSpanFunc8To16 span;
    explicit TSpanFrom8(const TBlendContext16* ctx) : span(GetSpanFunc8To16(ctx)) {}
    void Run(const TBlendContext16* ctx, uint16_t* dst, int dstX, const uint8_t* src, int srcX, int n) const
    {
        span(ctx, dst + dstX, src + srcX, n);
    }
};
template <>
struct TSpanFrom8<uint8_t, false> {
    TSpanFunc8To8 span;
    explicit TSpanFrom8(const TBlendContext8* ctx) : span(GetSpanFunc8To8(ctx)) {}
    void Run(const TBlendContext8* ctx, uint8_t* dst, int dstX, const uint8_t* src, int srcX, int n) const
    {
        span(ctx, dst + dstX, src + srcX, n);
    }
};
template <>
struct TSpanFrom8<uint8_t, true> {
    TSpanFunc8ToBits span;
    explicit TSpanFrom8(const TBlendContextBits* ctx) : span(GetSpanFunc8ToBits(ctx)) {}
    void Run(const TBlendContextBits* ctx, uint8_t* dst, int dstX, const uint8_t* src, int srcX, int n) const
    {
        span(ctx, dst, dstX, src + srcX, n);
    }
};

// 1-bit sources.
template <typename D>
struct TSpanFromBits;
template <>
struct TSpanFromBits<uint32_t> {
    TSpanFuncBitsTo32 span;
    explicit TSpanFromBits(const TBlendContext32* ctx) : span(GetSpanFuncBitsTo32(ctx)) {}
    void Run(const TBlendContext32* ctx, uint32_t* dst, int dstX, const uint8_t* src, int srcX, int n) const
    {
        span(ctx, dst, dstX, src, srcX, n);
    }
};
template <>
struct TSpanFromBits<uint64_t> {
    TSpanFuncBitsTo64 span;
    explicit TSpanFromBits(const TBlendContext64* ctx) : span(GetSpanFuncBitsTo64(ctx)) {}
    void Run(const TBlendContext64* ctx, uint64_t* dst, int dstX, const uint8_t* src, int srcX, int n) const
    {
        span(ctx, dst, dstX, src, srcX, n);
    }
};
template <class TSpan, class TDstRows, class TSrcRows, typename D>
bool RunRows(const TBlendContext<D>* ctx, TDstRows dst, TSrcRows src, const TSize& dstSize, const TSize& srcSize,
             int dstX, int dstY, int srcX, int srcY, int w, int h, bool sourceTiled)
{
    TBlitRect r;
    if (!ClipBlit(r, srcSize, dstSize, srcX, srcY, w, h, dstX, dstY))
        return false;
    if (!dst.Valid(0) || !src.Valid(0))
        return false;
    const TSpan span(ctx);
    const bool skipEmpty = sourceTiled && OpSkipsEmptySource(ctx->op);
    for (int j = 0; j < r.h; ++j) {
        const int sy = r.srcY + j, dy = r.dstY + j;
        if (skipEmpty && !src.HasContent(r.srcX, sy, r.w))
            continue;
        const auto* s = src.Read(r.srcX, sy, r.w);
        D* d = dst.Read(r.dstX, dy, r.w);
        if (!s || !d)
            continue;
        span.Run(ctx, d, r.dstX, s, r.srcX, r.w);
        dst.Store(r.dstX, dy, r.w);
    }
    return true;
}

}  // namespace tile_blend_detail

// The rectangle (srcX, srcY, w, h) of the tiled source at (dstX, dstY) of a plain 32- or 64-bit destination.
// False when nothing is left after clipping or a row buffer is missing.
template <class TSrcImage, class TDstImage>
bool BlendTilesOntoImage(const TBlendContext<typename TDstImage::Pixel>* ctx, TDstImage& dst, int dstX, int dstY,
                         const CImageTile<TSrcImage, 128>& src, int srcX, int srcY, int w, int h)
{
    using namespace tile_blend_detail;
    using D = typename TDstImage::Pixel;
    using Tiles = CImageTile<TSrcImage, 128>;
    TPlainRows<TDstImage> dstRows{dst};
    TTiledRows<TSrcImage> srcRows{const_cast<Tiles&>(src), src.RowBuffer(ctx->RowSlot())};
    if constexpr (std::is_same<TSrcImage, CImage1>::value)
        return RunRows<TSpanFromBits<D>>(ctx, dstRows, srcRows, dst.Size(), src.Size(), dstX, dstY, srcX, srcY, w,
                                         h, true);
    else if constexpr (std::is_same<TSrcImage, CImage8>::value)
        return RunRows<TSpanFrom8<D, false>>(ctx, dstRows, srcRows, dst.Size(), src.Size(), dstX, dstY, srcX, srcY,
                                             w, h, true);
    else
        return RunRows<TSpanOf<D, typename TSrcImage::Pixel>>(ctx, dstRows, srcRows, dst.Size(), src.Size(), dstX,
                                                               dstY, srcX, srcY, w, h, true);
}

// The same onto a tiled destination of any format from an 8-bit tiled source (coverage, selections).
template <class TDstImage>
bool BlendTiles8OntoTiles(const TBlendContext<typename CImageTile<TDstImage, 128>::Value>* ctx,
                          CImageTile<TDstImage, 128>& dst, int dstX, int dstY, const CImageTile8& src, int srcX,
                          int srcY, int w, int h)
{
    using namespace tile_blend_detail;
    using D = typename CImageTile<TDstImage, 128>::Value;
    constexpr bool kToBits = std::is_same<TDstImage, CImage1>::value;
    TTiledRows<TDstImage> dstRows{dst, dst.RowBuffer(ctx->RowSlot())};
    TTiledRows<CImage8> srcRows{const_cast<CImageTile8&>(src), src.RowBuffer(ctx->RowSlot())};
    return RunRows<TSpanFrom8<D, kToBits>>(ctx, dstRows, srcRows, dst.Size(), src.Size(), dstX, dstY, srcX, srcY,
                                           w, h, true);
}

}  // namespace koru
