// Uniform and rectangle fills of tiled images, and the copy of a plain 32-bit image into tiles.

#include <vector>
#include <type_traits>

#include "core/blend/blend_mode.h"
#include "core/span/fill_span.h"
#include "core/span/fill_span32.h"
#include "core/span/span32.h"
#include "core/span/span64.h"
#include "core/tile/tiled_image.h"

namespace koru {
namespace {

// The constant-value span of each format.
template <class TImage>
struct TFillSpanOf;
// Keyed on the image type rather than the pixel value type, because 1-bit and 8-bit images both
// use uint8_t and the value type alone could not tell FillSpanBits from FillSpan8. The primary
// template has no body, so a format without a case here fails to compile in ApplyRect.
template <>
struct TFillSpanOf<CImage1> {
    // x and n count pixels even though a byte holds eight of them here; ApplyRect hands the same
    // rectangle numbers to each format.
    static void Run(const TBlendContextBits* ctx, uint8_t* row, int x, int n) { FillSpanBits(ctx, row, x, n); }
};
template <>
struct TFillSpanOf<CImage8> {
    static void Run(const TBlendContext8* ctx, uint8_t* row, int x, int n) { FillSpan8(ctx, row, x, n); }
};
template <>
struct TFillSpanOf<CImage16> {
    static void Run(const TBlendContext16* ctx, uint16_t* row, int x, int n) { FillSpan16(ctx, row, x, n); }
};
template <>
struct TFillSpanOf<CImage32> {
    static void Run(const TBlendContext32* ctx, uint32_t* row, int x, int n) { FillSpan32(ctx, row, x, n); }
};
template <>
struct TFillSpanOf<CImage64> {
    static void Run(const TBlendContext64* ctx, uint64_t* row, int x, int n) { FillSpan64(ctx, row, x, n); }
};

}  // namespace

// Works per tile, not per pixel: the tiles go and one table entry each records the value. The
// default value takes the Clear path and returns before the tables are asked for.
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::FillUniform(Value value)
{
    if (value == m_defaultValue) {
        Clear();
        return;
    }
    if (!OwnTables())
        return;  // no memory for the tables: the image stays as it was
    for (ptrdiff_t i = 0; i < m_tileCount; ++i) {
        // The entry is written after the delete, so whatever DeleteTile does to the slot, it ends
        // up holding value.
        DeleteTile(i);
        UniformTable()[i] = value;
    }
}

// Clips the rectangle, then reads, blends and stores it one row at a time through a single row
// buffer. False means that nothing of the rectangle lies in the image or that there is no buffer;
// in both cases no pixel has been touched. True does not promise a change, since rows for which
// GetRow returns false are passed over.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::ApplyRect(const TBlendContext<Value>* ctx, int x, int y, int w, int h)
{
    TRect r(x, y, w, h);
    if (!ClipRectToSize(Size(), r))
        return false;
    // The context chooses which row buffer is used, so ctx must be initialised before the call.
    Value* buffer = RowBuffer(ctx->RowSlot());
    if (!buffer)
        return false;
    for (int v = r.y; v < r.y + r.h; ++v) {
        if (!GetRow(buffer, r.x, v, r.w))
            continue;
        // The buffer is indexed by image column, so the span starts at r.x and not at 0, and
        // SetRow takes the pixels back from the same place.
        TFillSpanOf<TImage>::Run(ctx, buffer, r.x, r.w);
        SetRow(buffer, r.x, v, r.w);
    }
    return true;
}

// A fill is ApplyRect with a copy context built on the spot; only the colour is set after Init, so
// the other fields keep what Init gives them.
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::FillRect(int x, int y, int w, int h, Value value)
{
    TBlendContext<Value> ctx;
    ctx.Init(kOpCopy);
    ctx.colour = value;
    return ApplyRect(&ctx, x, y, w, h);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::FillRectAlphaLocked(int x, int y, int w, int h, Value colour, int opacity)
{
    TBlendContext<Value> ctx;
    ctx.Init(kOpNormalLocked);
    ctx.colour = colour;
    // The cast goes to the context's own opacity type, which depends on the pixel format; the
    // caller must pass a number on that format's scale.
    ctx.opacity = typename TBlendContext<Value>::Opacity(opacity);
    return ApplyRect(&ctx, x, y, w, h);
}

namespace {

// Resizes dst to src and ORs every row of src onto the cleared rows (op 2), so a chunk that is all 0 creates
// no tile.
template <class TTiled, class TImage>
bool CopyFromPlain(TTiled& dst, const TImage& src)
{
    using Value = typename TTiled::Value;
    // Resize comes first because the loops below take width and height from dst. A false from the
    // later buffer check therefore leaves dst already in its new size, with the old content gone.
    if (!dst.Resize(src.Width(), src.Height()))
        return false;
    // Rows start from 0 whatever the default value, so ORing the source in copies it.
    dst.FillUniform(0);
    Value* buffer = dst.RowBuffer();
    if (!buffer)
        return false;
    TBlendContext<Value> ctx;
    ctx.Init(kOpOr);
    const int w = dst.Width();
    // The two loops are the same but for the span type. The test has to be resolved at compile
    // time, because the calls take differently sized pixels and the branch not chosen would not
    // compile for this Value.
    if constexpr (sizeof(Value) == 8) {
        const TSpanFunc64To64 span = GetSpanFunc64To64(&ctx);
        for (int y = 0; y < dst.Height(); ++y) {
            if (!dst.GetRow(buffer, 0, y, w))
                continue;
            CallSpan64To64(&ctx, span, src.RowAddress(y), 0, buffer, 0, w);
            dst.SetRow(buffer, 0, y, w);
        }
    } else {
        const TSpanFunc32To32 span = GetSpanFunc32To32(&ctx);
        for (int y = 0; y < dst.Height(); ++y) {
            if (!dst.GetRow(buffer, 0, y, w))
                continue;
            CallSpan32To32(&ctx, span, src.RowAddress(y), 0, buffer, 0, w);
            dst.SetRow(buffer, 0, y, w);
        }
    }
    return true;
}

}  // namespace

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyFromImage32(const TImage& src)
{
    // The assert sits in the body, so it fires only when the member is instantiated for another
    // format; merely naming CImageTile8 or CImageTile16 does not trigger it.
    static_assert(std::is_same_v<TImage, CImage32>, "CopyFromImage32 is for 32-bit images");
    return CopyFromPlain(*this, src);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::CopyFromImage64(const TImage& src)
{
    static_assert(std::is_same_v<TImage, CImage64>, "CopyFromImage64 is for 64-bit images");
    return CopyFromPlain(*this, src);
}

// ---- The per-format names ----

template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::FillUniform8(Value value)
{
    FillUniform(value);
}
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::FillUniform16(Value value)
{
    FillUniform(value);
}
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::FillUniform32(Value value)
{
    FillUniform(value);
}
template <class TImage, int kTileSide>
void CImageTile<TImage, kTileSide>::FillUniform64(Value value)
{
    FillUniform(value);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::ApplyRect1(const TBlendContext<Value>* ctx, int x, int y, int w, int h)
{
    return ApplyRect(ctx, x, y, w, h);
}
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::ApplyRect64(const TBlendContext<Value>* ctx, int x, int y, int w, int h)
{
    return ApplyRect(ctx, x, y, w, h);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::FillRect1(int x, int y, int w, int h, Value bit)
{
    return FillRect(x, y, w, h, bit);
}
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::FillRect8(int x, int y, int w, int h, Value value)
{
    return FillRect(x, y, w, h, value);
}
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::FillRect16(int x, int y, int w, int h, Value value)
{
    return FillRect(x, y, w, h, value);
}
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::FillRect64(int x, int y, int w, int h, Value colour)
{
    return FillRect(x, y, w, h, colour);
}

template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::FillRectAlphaLocked32(int x, int y, int w, int h, Value colour, int opacity)
{
    return FillRectAlphaLocked(x, y, w, h, colour, opacity);
}
template <class TImage, int kTileSide>
bool CImageTile<TImage, kTileSide>::FillRectAlphaLocked64(int x, int y, int w, int h, Value colour, int opacity)
{
    return FillRectAlphaLocked(x, y, w, h, colour, opacity);
}

// The template bodies live in this .cpp, so other sources can link only to the pairs of format and
// member instantiated from here on. A new pair needs its own line, otherwise its callers fail at
// link time.
template void CImageTile1::FillUniform(uint8_t);
template void CImageTile8::FillUniform(uint8_t);
template void CImageTile16::FillUniform(uint16_t);
template void CImageTile32::FillUniform(uint32_t);
template void CImageTile64::FillUniform(uint64_t);
template void CImageTile1::FillUniform8(uint8_t);
template void CImageTile8::FillUniform8(uint8_t);
template void CImageTile16::FillUniform16(uint16_t);
template void CImageTile32::FillUniform32(uint32_t);
template void CImageTile64::FillUniform64(uint64_t);

template bool CImageTile1::ApplyRect(const TBlendContextBits*, int, int, int, int);
template bool CImageTile8::ApplyRect(const TBlendContext8*, int, int, int, int);
template bool CImageTile16::ApplyRect(const TBlendContext16*, int, int, int, int);
template bool CImageTile32::ApplyRect(const TBlendContext32*, int, int, int, int);
template bool CImageTile64::ApplyRect(const TBlendContext64*, int, int, int, int);
template bool CImageTile1::ApplyRect1(const TBlendContextBits*, int, int, int, int);
template bool CImageTile64::ApplyRect64(const TBlendContext64*, int, int, int, int);

template bool CImageTile1::FillRect(int, int, int, int, uint8_t);
template bool CImageTile8::FillRect(int, int, int, int, uint8_t);
template bool CImageTile16::FillRect(int, int, int, int, uint16_t);
template bool CImageTile32::FillRect(int, int, int, int, uint32_t);
template bool CImageTile64::FillRect(int, int, int, int, uint64_t);
template bool CImageTile1::FillRect1(int, int, int, int, uint8_t);
template bool CImageTile8::FillRect8(int, int, int, int, uint8_t);
template bool CImageTile16::FillRect16(int, int, int, int, uint16_t);
template bool CImageTile64::FillRect64(int, int, int, int, uint64_t);

// Alpha-locked fills are instantiated for the 32-bit and 64-bit formats alone.
template bool CImageTile32::FillRectAlphaLocked(int, int, int, int, uint32_t, int);
template bool CImageTile64::FillRectAlphaLocked(int, int, int, int, uint64_t, int);
template bool CImageTile32::FillRectAlphaLocked32(int, int, int, int, uint32_t, int);
template bool CImageTile64::FillRectAlphaLocked64(int, int, int, int, uint64_t, int);

template bool CImageTile32::CopyFromImage32(const CImage32&);
template bool CImageTile64::CopyFromImage64(const CImage64&);

}  // namespace koru

namespace koru {

// Mixes value into the 8-bit pixels by opacity / 255. The result tells whether the rectangle meets
// the image, so opacity 0 returns true for a visible rectangle although nothing is written.
template <>
bool CImageTile8::FillRectOpacity(int x, int y, int w, int h, uint8_t value, uint8_t opacity)
{
    // Full opacity needs no mixing and goes through the plain copy fill.
    if (opacity == 255)
        return FillRect(x, y, w, h, value);
    const TRect r = TRect::Intersected(TRect(x, y, w, h), TRect(0, 0, m_width, m_height));
    if (r.w <= 0 || r.h <= 0 || opacity == 0)
        return r.w > 0 && r.h > 0;
    // One byte per pixel for whole tiles, so the row has room for the last tile column even when
    // the image width ends inside it.
    std::vector<uint8_t> row(size_t(m_tilesX) * kSide);
    for (int j = r.y; j < r.Bottom(); ++j) {
        if (!GetRow(row.data(), r.x, j, r.w))
            continue;
        for (int i = r.x; i < r.Right(); ++i) {
            const int d = row[size_t(i)];
            // t is negative when the pixel has to get darker, and the division truncates towards
            // zero, so the 127 takes the sign of t to round to nearest both ways. With value 200,
            // d 100 and opacity 128, t is 12800 and 12927 / 255 gives 50, so the pixel becomes
            // 150; value 100 over 200 gives -50 and also ends at 150. The result never passes
            // value, so the cast to uint8_t loses nothing.
            const int t = (value - d) * opacity;
            row[size_t(i)] = uint8_t(d + (t + (t >= 0 ? 127 : -127)) / 255);
        }
        SetRow(row.data(), r.x, j, r.w);
    }
    return true;
}

}  // namespace koru
