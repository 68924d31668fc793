// Rectangle fills and horizontal and vertical lines on plain images, through the constant-colour spans.

#include <algorithm>
#include <cmath>

#include "core/blend/blend_kernels.h"
#include "core/blend/blend_mode.h"
#include "core/image/bit_runs.h"
#include "core/image/image.h"
#include "core/image/rect_ops.h"
#include "core/span/fill_span.h"
#include "core/span/fill_span32.h"

namespace koru {

namespace {

// The constant-colour span of each format, chosen once per fill.
struct TFill8 {
    using Context = TBlendContext8;
    static auto Get(const Context*) { return &FillSpan8; }
};
struct TFill16 {
    using Context = TBlendContext16;
    static auto Get(const Context*) { return &FillSpan16; }
};
struct TFill32 {
    using Context = TBlendContext32;
    // Only this format chooses its span from the context, so the op and the other blend settings
    // must be in place before the fill starts. The other three formats return one fixed function
    // whatever the context holds.
    static auto Get(const Context* c) { return GetFillFunc32(c); }
};
struct TFill64 {
    using Context = TBlendContext64;
    static auto Get(const Context*) { return &FillSpan64; }
};

// Clips the rectangle, fetches the span once and calls it for each remaining row. The context must
// not be null, as it is written without a test. When the clip rejects the rectangle the result is
// false and the context is left as it was.
template <class F, class TImage>
bool FillSpanRectOf(TImage& img, typename F::Context* ctx, int x, int y, int w, int h)
{
    TRect r;
    if (!ClipRect(r, img.Size(), x, y, w, h))
        return false;
    const auto span = F::Get(ctx);
    for (int i = 0; i < r.h; ++i) {
        const int row = r.y + i;
        // The span receives a row pointer, a start and a length but no row number, so the context
        // is what tells it which y it is filling.
        ctx->curX = r.x;
        ctx->curY = row;
        // A row without an address is skipped and the fill goes on with the next one.
        if (auto* p = img.RowAddress(row))
            span(ctx, p, r.x, r.w);
        ctx->GrowDirty(r.x, row, r.w);
    }
    return true;
}

// Columns x0..x1 (either order) of row y clipped to the image, or false when the run misses it.
bool ClipHRun(int width, int height, int& x0, int& x1, int y)
{
    // The cast folds two tests into one: a negative y such as -1 becomes 4294967295 and fails the
    // same comparison as a y past the last row.
    if (unsigned(y) >= unsigned(height))
        return false;
    // The ends must be in order before the tests below, which take x0 as the left end and x1 as
    // the right.
    if (x1 < x0)
        std::swap(x0, x1);
    if (x1 < 0 || x0 >= width)
        return false;
    // Both ends stay inclusive. With width 100, the ends 120 and -5 are swapped to -5 and 120 and
    // then cut to 0 and 99, so callers get the length as x1 - x0 + 1 = 100.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    return true;
}

// The run [min, max] of an antialiased line touches the row (NaN ends never do).
bool HRunTouchesRow(int width, double x0, double x1)
{
    // The row covers 0 up to but not including width. With width 100, the ends 99.5 and 120 touch
    // it, while 100 and 120 do not. The ends are only tested here, not cut.
    const double lo = std::min(x0, x1), hi = std::max(x0, x1);
    return hi >= 0.0 && lo < double(width);
}

}  // namespace

// ---- 1-bit ----

bool CImage1::FillRect(int x, int y, int w, int h, int bit)
{
    TRect r;
    if (!ClipRect(r, Size(), x, y, w, h))
        return false;
    // Only the value 1 selects set bits; 0 and every other number are passed on as false.
    for (int i = 0; i < r.h; ++i)
        FillBitRun(RowAddress(r.y + i), r.x, r.w, bit == 1, kBitRunSet);
    return true;
}

// ---- 8-bit ----

bool CImage8::FillSpanRect(TBlendContext8* ctx, int x, int y, int w, int h)
{
    return FillSpanRectOf<TFill8>(*this, ctx, x, y, w, h);
}
bool CImage8::FillAll(TBlendContext8* ctx) { return FillSpanRect(ctx, 0, 0, m_width, m_height); }
bool CImage8::FillRect(int x, int y, int w, int h, uint8_t value)
{
    // The context lives only for this call, so the dirty area grown in it is dropped on return. A
    // caller that needs that area has to pass its own context to FillSpanRect.
    TBlendContext8 ctx = InitBlendParams8(kOpCopy);
    ctx.colour = value;
    return FillSpanRect(&ctx, x, y, w, h);
}

bool CImage8::DrawHLine(int x0, int x1, int y, uint8_t value, uint8_t opacity)
{
    if (!ClipHRun(m_width, m_height, x0, x1, y))
        return false;
    TBlendContext8 ctx = InitBlendParams8(kOpNormalLocked);
    ctx.colour = value;
    ctx.opacity = opacity;
    // The run is already clipped, and the added 1 counts the right end, which is inclusive: x0 =
    // x1 = 7 fills one pixel.
    FillSpan8(&ctx, RowAddress(y), x0, x1 - x0 + 1);
    return true;
}

bool CImage8::DrawHLineAA(double x0, double x1, int y, uint8_t value, uint8_t opacity)
{
    if (unsigned(y) >= unsigned(m_height) || !HRunTouchesRow(m_width, x0, x1))
        return false;
    TBlendContext8 ctx = InitBlendParams8(kOpNormalLocked);
    ctx.colour = value;
    ctx.opacity = opacity;
    // The ends go in unclipped and unrounded together with the row width, unlike in DrawHLine, so
    // that their fractions still reach the span.
    FillSpanAA8(&ctx, RowAddress(y), m_width, x0, x1);
    return true;
}

// ---- 16-bit ----

bool CImage16::FillSpanRect(TBlendContext16* ctx, int x, int y, int w, int h)
{
    return FillSpanRectOf<TFill16>(*this, ctx, x, y, w, h);
}
bool CImage16::FillAll(TBlendContext16* ctx) { return FillSpanRect(ctx, 0, 0, m_width, m_height); }
bool CImage16::FillRect(int x, int y, int w, int h, uint16_t value)
{
    // Op 4 at full opacity replaces.
    TBlendContext16 ctx;
    ctx.op = kOpNormalLocked;
    ctx.opacity = 0xffff;
    ctx.colour = value;
    return FillSpanRect(&ctx, x, y, w, h);
}

// ---- 32-bit ----

bool CImage32::FillSpanRect(TBlendContext32* ctx, int x, int y, int w, int h)
{
    return FillSpanRectOf<TFill32>(*this, ctx, x, y, w, h);
}
bool CImage32::FillRect(int x, int y, int w, int h, uint32_t colour)
{
    // The op has to be set before FillSpanRect runs, because the 32-bit fill picks its span
    // function from this context.
    TBlendContext32 ctx = InitBlendParams32(kOpCopy);
    ctx.colour = colour;
    return FillSpanRect(&ctx, x, y, w, h);
}
bool CImage32::FillRect(const TRect& rect, uint32_t colour) { return FillRect(rect.x, rect.y, rect.w, rect.h, colour); }

bool CImage32::BlendRect(int x, int y, int w, int h, uint32_t colour, uint8_t opacity)
{
    TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    ctx.colour = colour;
    ctx.opacity = opacity;
    return FillSpanRect(&ctx, x, y, w, h);
}
bool CImage32::BlendRect(const TRect& rect, uint32_t colour, uint8_t opacity)
{
    return BlendRect(rect.x, rect.y, rect.w, rect.h, colour, opacity);
}
bool CImage32::BlendAll(uint32_t colour, uint8_t opacity)
{
    return BlendRect(0, 0, m_width, m_height, colour, opacity);
}

bool CImage32::DrawHLine(int x0, int x1, int y, uint32_t colour, uint8_t opacity)
{
    if (!ClipHRun(m_width, m_height, x0, x1, y))
        return false;
    TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    ctx.colour = colour;
    ctx.opacity = opacity;
    FillSpan32(&ctx, RowAddress(y), x0, x1 - x0 + 1);
    return true;
}

bool CImage32::DrawVLine(int x, int y0, int y1, uint32_t colour, uint8_t opacity)
{
    if (unsigned(x) >= unsigned(m_width))
        return false;
    if (y1 < y0)
        std::swap(y0, y1);
    if (y1 < 0 || y0 >= m_height)
        return false;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, m_height - 1);
    // The choice is made per pixel because one column can mix opaque and translucent pixels.
    // 0xFF102030 >> 24 is 255 and takes the alpha-locked blend; 0x80102030 gives 128 and takes the
    // blend that also handles alpha.
    const auto blend = [&](uint32_t* p) {
        if ((*p >> 24) == 255)
            BlendPixelAlphaLocked32(p, &colour, opacity);
        else
            BlendPixelOver32(p, &colour, opacity);
    };
    // In a contiguous image the pixel one row down is exactly m_width pixels further on, so one
    // address lookup serves the whole column. Otherwise each pixel is looked up by itself, and
    // those without an address are skipped.
    if (IsContiguous()) {
        uint32_t* p = PixelAddress(x, y0);
        for (int y = y0; y <= y1; ++y, p += m_width)
            blend(p);
    } else {
        for (int y = y0; y <= y1; ++y)
            if (uint32_t* p = PixelAddress(x, y))
                blend(p);
    }
    return true;
}

bool CImage32::DrawHLineAA(double x0, double x1, int y, uint32_t colour, uint8_t opacity)
{
    // The row test comes first, so RowAddress below is reached only with a y inside the image.
    if (unsigned(y) >= unsigned(m_height) || !HRunTouchesRow(m_width, x0, x1))
        return false;
    TBlendContext32 ctx = InitBlendParams32(kOpNormal);
    ctx.colour = colour;
    ctx.opacity = opacity;
    FillSpanAA32(&ctx, RowAddress(y), m_width, x0, x1);
    return true;
}

// ---- 64-bit ----

bool CImage64::FillSpanRect(TBlendContext64* ctx, int x, int y, int w, int h)
{
    return FillSpanRectOf<TFill64>(*this, ctx, x, y, w, h);
}
bool CImage64::FillAll(TBlendContext64* ctx) { return FillSpanRect(ctx, 0, 0, m_width, m_height); }
bool CImage64::FillRect(int x, int y, int w, int h, uint64_t colour)
{
    TBlendContext64 ctx;
    ctx.op = kOpCopy;
    ctx.colour = colour;
    return FillSpanRect(&ctx, x, y, w, h);
}

}  // namespace koru
