// Rectangle blits and scaled copies of plain images.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/image.h"
#include "core/span/span16.h"
#include "core/span/span32.h"
#include "core/span/span64.h"
#include "core/span/span8.h"

using namespace koru;

namespace {

// What the typed tests need of each plain format: a pattern value per position, a value the pattern never
// takes, and the one-pixel form of the format's span.
struct Fmt8 {
    using Image = CImage8;
    using P = uint8_t;
    using Ctx = TBlendContext8;
    // Stays within 1..250 for the non-negative positions used here, so a painted pixel cannot
    // equal the sentinel 0. At (5, 4) the sum is 5 x 31 + 4 x 17 = 223, which gives 224.
    static P Value(int x, int y) { return P(1 + (x * 31 + y * 17) % 250); }
    static constexpr P kSentinel = 0;
    // This span takes addresses, so d and s are the parameter copies: the blend result comes back
    // as the return value and the caller's pixels stay as they were.
    static P Span(const Ctx* c, P d, P s) { return SpanPixel8To8(c, &d, &s); }
};
struct Fmt16 {
    using Image = CImage16;
    using P = uint16_t;
    using Ctx = TBlendContext16;
    // Runs from 1 to 65000. The products still fit int at x = 9000, about the widest row the tests
    // paint.
    static P Value(int x, int y) { return P(1 + (x * 7919 + y * 104729) % 65000); }
    static constexpr P kSentinel = 0;
    static P Span(const Ctx* c, P d, P s) { return SpanPixel16To16(c, &d, &s); }
};
struct Fmt32 {
    using Image = CImage32;
    using P = uint32_t;
    using Ctx = TBlendContext32;
    // Multiplication and % group from the left, so the product first wraps at 32 bits and is then
    // reduced below 0x3FFFFFFF. Values lie in 0x40000000..0x7FFFFFFE: non-zero, with a top byte of
    // 0x40 to 0x7F, so the normal op meets partial alpha instead of the plain opaque or
    // transparent cases.
    static P Value(int x, int y) { return 0x40000000u + uint32_t(x * 0x010305 + y * 0x070B0D) * 0x9E3779B1u % 0x3FFFFFFFu; }
    static constexpr P kSentinel = 0;
    static P Span(const Ctx* c, P d, P s) { return SpanPixel32To32(c, d, s); }
};
struct Fmt64 {
    using Image = CImage64;
    using P = uint64_t;
    using Ctx = TBlendContext64;
    static P Value(int x, int y)
    {
        // The same scheme in 64 bits. Both coordinates are widened to unsigned before multiplying,
        // which makes the wrap well defined; the result lies in
        // 0x4000000000000000..0x7FFFFFFFFFFFFFFE.
        return 0x4000000000000000ull + (uint64_t(x) * 0x0001000300050007ull + uint64_t(y) * 0x000B000D00110013ull) *
                                           0x9E3779B97F4A7C15ull % 0x3FFFFFFFFFFFFFFFull;
    }
    static constexpr P kSentinel = 0;
    static P Span(const Ctx* c, P d, P s) { return SpanPixel64To64(c, d, s); }
};

template <class F>
void Paint(typename F::Image& img)
{
    // The checks later recompute F::Value for a source position instead of reading the source
    // back, so a blit that damaged its source could not hide the error.
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            *img.PixelAt(x, y) = F::Value(x, y);
}

template <class F>
void Clear(typename F::Image& img)
{
    // Zero is outside the pattern's range, so after a blit each pixel tells whether it was
    // written.
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            *img.PixelAt(x, y) = F::kSentinel;
}

// Source pixel for destination (dx, dy) of a copy of (srcX, srcY, w, h) to (dstX, dstY), in 64 bits.
struct TRefMap {
    // w and h may be zero, negative or huge; Map then simply finds fewer pixels or none.
    int dstX, dstY, srcX, srcY, w, h;
    bool Map(int dx, int dy, int sw, int sh, int& sx, int& sy) const
    {
        // Widened before subtracting, because INT_MIN as dstX would overflow int. For {2, -1, -1,
        // -2, 5, 5}, destination (3, 1) gives x = 3 - 2 - 1 = 0 and y = 1 + 1 - 2 = 0, so it takes
        // source pixel (0, 0).
        const int64_t x = int64_t(dx) - dstX + srcX, y = int64_t(dy) - dstY + srcY;
        // The requested rectangle is half-open, and its far edges are summed in 64 bits too. A
        // width or height of zero or less makes the range empty, so no pixel maps.
        if (x < srcX || x >= int64_t(srcX) + w || y < srcY || y >= int64_t(srcY) + h)
            return false;
        // Being inside the rectangle is not enough when it sticks out of the source. In the
        // example above, destination (2, 1) gives x = -1: inside the rectangle, which starts at
        // -1, but left of the image. On false, sx and sy keep their old values.
        if (x < 0 || x >= sw || y < 0 || y >= sh)
            return false;
        sx = int(x);
        sy = int(y);
        return true;
    }
};

// Partly and wholly outside, empty, negative and far-off rectangles; destination 5 x 4, source 6 x 5.
const TRefMap kClipCases[] = {
    {0, 0, 0, 0, 6, 5},
    {1, 1, 0, 0, 6, 5},
    {-2, 1, 1, 0, 4, 4},
    {2, -1, -1, -2, 5, 5},
    {-3, -3, 0, 0, 10, 10},
    {0, 0, 0, 0, 0, 3},
    {0, 0, 0, 0, -2, 3},
    {0, 0, 0, 0, 3, -1},
    {5, 0, 0, 0, 3, 3},
    {0, 0, 6, 0, 3, 3},
    {-3, 0, 0, 0, 3, 3},
    {0, 0, -3, 0, 3, 3},
    {INT_MAX, 0, 0, 0, INT_MAX, 1},
    {INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX},
    {0, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {1, 1, -2147483000, 0, INT_MAX, 3},
    {-2147483000, 0, 0, 0, INT_MAX, 3},
    {INT_MAX - 1, INT_MAX - 1, INT_MAX - 1, INT_MAX - 1, 5, 5},
    {0, 0, 0, 0, INT_MAX, INT_MAX},
};

template <class F>
class PlainBlit : public ::testing::Test {};
using PlainFormats = ::testing::Types<Fmt8, Fmt16, Fmt32, Fmt64>;
// Instantiates every TYPED_TEST of this suite once per format, with TypeParam set to the Fmt
// struct that supplies the image, context, pattern and span.
TYPED_TEST_SUITE(PlainBlit, PlainFormats);

// Checks the whole destination, not just the copied area, so stray writes outside it fail as well.
// It returns whether any pixel was mapped, which callers compare with the blit's own return value:
// a blit has to report true exactly when something was visible. Both images must have been
// prepared with Paint and Clear.
template <class F>
bool ExpectCopied(const typename F::Image& dst, const typename F::Image& src, const TRefMap& c)
{
    bool any = false;
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x) {
            int sx = 0, sy = 0;
            const bool mapped = c.Map(x, y, src.Width(), src.Height(), sx, sy);
            any |= mapped;
            // sx and sy count only when mapped is true; otherwise the pixel must still hold the
            // sentinel.
            const typename F::P want = mapped ? F::Value(sx, sy) : F::kSentinel;
            EXPECT_EQ(*dst.PixelAt(x, y), want) << "at " << x << "," << y;
        }
    return any;
}

TYPED_TEST(PlainBlit, CopiesExactlyTheClippedArea)
{
    using F = TypeParam;
    typename F::Image src(6, 5), dst(5, 4);
    Paint<F>(src);
    for (const TRefMap& c : kClipCases) {
        SCOPED_TRACE(::testing::Message() << c.dstX << "," << c.dstY << " from " << c.srcX << "," << c.srcY << " "
                                          << c.w << "x" << c.h);
        Clear<F>(dst);
        // A new context for each case keeps the dirty rectangle of an earlier blit out of the
        // check below.
        typename F::Ctx ctx;
        const bool drawn = dst.BltRect(&ctx, c.dstX, c.dstY, src, c.srcX, c.srcY, c.w, c.h);
        EXPECT_EQ(drawn, ExpectCopied<F>(dst, src, c));
        // A blit clipped away entirely must leave no trace in the context either.
        if (!drawn) {
            EXPECT_TRUE(ctx.dirty.IsEmpty());
        }

        // CopyRect copies to the same place; CopyImage the whole source.
        Clear<F>(dst);
        const bool rectDrawn = dst.CopyRect(src, TRect(c.srcX, c.srcY, c.w, c.h));
        // The source origin stands in for the destination origin too, since CopyRect takes one
        // rectangle for both images. For {5, 0, 0, 0, 3, 3} it draws, although the BltRect above
        // misses the 5-wide destination.
        EXPECT_EQ(rectDrawn, ExpectCopied<F>(dst, src, {c.srcX, c.srcY, c.srcX, c.srcY, c.w, c.h}));
        Clear<F>(dst);
        const bool imageDrawn = dst.CopyImage(c.dstX, c.dstY, src);
        // The case's source rectangle is left out here: the full 6 x 5 source goes to (dstX,
        // dstY).
        EXPECT_EQ(imageDrawn, ExpectCopied<F>(dst, src, {c.dstX, c.dstY, 0, 0, 6, 5}));
    }
}

// The context's op reaches the span, run at the right offsets of both rows.
TYPED_TEST(PlainBlit, BlendsThroughTheContextSpan)
{
    using F = TypeParam;
    // The 10 x 10 request from (3, 1) to (1, 2) is cut by the source on the right and by the
    // destination below, leaving columns 1..3 and rows 2..3. Source and destination start at
    // different offsets, so mixing up the two row pointers would change the result.
    typename F::Image src(6, 5), dst(5, 4), before(5, 4);
    Paint<F>(src);
    // Shifting the pattern by (11, 3) gives the destination its own values, so reading the wrong
    // operand is noticed.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            *dst.PixelAt(x, y) = F::Value(x + 11, y + 3);
    // The blend overwrites its own input, so the old values must be kept for the expectation.
    before.Copy(dst);
    typename F::Ctx ctx;
    ctx.op = kOpNormal;
    // At half opacity the outcome depends on both the old and the source value. The cast is needed
    // because the division promotes narrow opacity types to int.
    ctx.opacity = typename F::Ctx::Opacity(ctx.opacity / 2);
    ASSERT_TRUE(dst.BltRect(&ctx, 1, 2, src, 3, 1, 10, 10));
    const TRefMap map{1, 2, 3, 1, 10, 10};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            int sx = 0, sy = 0;
            const typename F::P old = *before.PixelAt(x, y);
            // The expectation runs the one-pixel span with the same context, so the test is about
            // clipping and addressing; the span's arithmetic is taken as given.
            const typename F::P want = map.Map(x, y, 6, 5, sx, sy) ? F::Span(&ctx, old, F::Value(sx, sy)) : old;
            EXPECT_EQ(*dst.PixelAt(x, y), want) << x << "," << y;
        }
}

// One image as source and destination gives what a copy from an untouched source gives, for moves in every
// direction and rows longer than the private buffer.
TYPED_TEST(PlainBlit, OverlappingBlitWithinOneImage)
{
    using F = TypeParam;
    struct Move {
        int dx, dy;
    };
    // Rightward and downward moves would overwrite source pixels before they are read if copied in
    // plain order, leftward and upward ones in reverse order. (0, 0) makes both areas the same.
    // The rectangle starts at (1, 1), so moves by -3 or -2 also run into the clipping at the image
    // edge.
    const Move moves[] = {{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, 2}, {-2, -1}, {0, 0}};
    for (const int width : {12, 9000}) {
        typename F::Image img(width, 6), oracle(width, 6), copy(width, 6);
        for (const Move& m : moves) {
            for (const int op : {int(kOpCopy), int(kOpNormal)}) {
                SCOPED_TRACE(::testing::Message() << width << " move " << m.dx << "," << m.dy << " op " << op);
                // All three images start each round equal. copy is then left unwritten and serves
                // as the separate source for oracle, while img reads from itself.
                Paint<F>(img);
                copy.Copy(img);
                oracle.Copy(img);
                // Two contexts, because a blit writes its position and dirty rectangle into the
                // one it is given.
                typename F::Ctx a, b;
                a.op = b.op = op;
                a.opacity = b.opacity = typename F::Ctx::Opacity(a.opacity / 3);
                // With width 12 this is 8 columns, and a move of 3 ends exactly at column 12. With
                // 9000 it is 8996 columns.
                const int sx = 1, sy = 1, w = width - 4, h = 3;
                EXPECT_TRUE(oracle.BltRect(&a, sx + m.dx, sy + m.dy, copy, sx, sy, w, h));
                EXPECT_TRUE(img.BltRect(&b, sx + m.dx, sy + m.dy, img, sx, sy, w, h));
                // One flag, and loops that stop at the first difference, keep a broken long row
                // from printing thousands of failures.
                bool same = true;
                for (int y = 0; y < 6 && same; ++y)
                    for (int x = 0; x < width && same; ++x)
                        same = *img.PixelAt(x, y) == *oracle.PixelAt(x, y);
                EXPECT_TRUE(same);
                EXPECT_EQ(a.dirty, b.dirty);
            }
        }
    }
}

// Typed suites are registered with an index after the name, as in PlainBlit/0, so plain tests can
// share the name.
TEST(PlainBlit, WritesPositionAndGrowsDirtyPerRow)
{
    CImage32 src(4, 3), dst(10, 10);
    TBlendContext32 ctx = InitBlendParams32(kOpCopy);
    // Clipped at the right edge: 3 columns, 3 rows; the dirty rectangle reaches two past the last pixel.
    ASSERT_TRUE(dst.BltRect(&ctx, 7, 2, src, 0, 0, 4, 3));
    // Three visible columns plus two make the width 5, although the image ends at column 10: the
    // dirty rectangle is not cut to the image.
    EXPECT_EQ(ctx.dirty, TRect(7, 2, 5, 3));
    EXPECT_EQ(ctx.curX, 7);
    // The position left behind is the start of the last row drawn, 2 + 3 - 1 = 4.
    EXPECT_EQ(ctx.curY, 4);
    // It only grows.
    ASSERT_TRUE(dst.BltRect(&ctx, 0, 0, src, 0, 0, 1, 1));
    // The one-pixel blit contributes (0, 0, 3, 1). Its union with (7, 2, 5, 3) reaches right to 12
    // and down to 5.
    EXPECT_EQ(ctx.dirty, TRect(0, 0, 12, 5));
    // Column 10 is just past the last one, so nothing is drawn and the dirty rectangle must not
    // move.
    EXPECT_FALSE(dst.BltRect(&ctx, 10, 0, src, 0, 0, 4, 3));
    EXPECT_EQ(ctx.dirty, TRect(0, 0, 12, 5));
}

// Spans that sample a texture see the destination position of every row.
TEST(PlainBlit, TexturedSpanSeesDestinationPosition)
{
    CImage8 texture(4, 4), src(3, 2), dst(6, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture.SetPixel(x, y, (x + y) % 2 ? 255 : 0);
    src.Fill(255);
    dst.Fill(0);
    TBlendContext8 ctx = InitBlendParams8(kOpNormal);
    ctx.colour = 200;
    ctx.texture = &texture;
    ctx.textureMode = 2;  // multiply by the texel
    // The blit starts at (2, 1), whose coordinate sum is odd, while the source starts at the even
    // (0, 0). Sampling by source position would therefore invert the pattern, and keeping the
    // first row's y would invert the second row.
    ASSERT_TRUE(dst.BltRect(&ctx, 2, 1, src, 0, 0, 3, 2));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            uint8_t v = 0;
            dst.GetPixel(&v, x, y);
            // Column 4 lies past the 4-wide texture and expects the texel of column 0, so the
            // texture has to repeat.
            const bool inside = x >= 2 && x < 5 && y >= 1;
            EXPECT_EQ(v, inside && (x + y) % 2 ? 200 : 0) << x << "," << y;
        }
}

TEST(PlainBlit, ThirtyTwoBitWrappers)
{
    CImage32 src(3, 3), dst(6, 6);
    Paint<Fmt32>(src);
    Clear<Fmt32>(dst);
    TBlendContext32 ctx = InitBlendParams32(kOpCopy);
    // Only 2 x 2 of the 3 x 3 source fits at (4, 4), so destination (5, 5) holds source (1, 1).
    EXPECT_TRUE(dst.Blt(&ctx, 4, 4, src));
    EXPECT_EQ(*dst.PixelAt(5, 5), Fmt32::Value(1, 1));
    // The rectangle is used in both images, so (2, 0) receives source (2, 0) and (0, 0) stays
    // clear.
    EXPECT_TRUE(dst.BltSameRect(&ctx, src, TRect(1, 0, 2, 1)));
    EXPECT_EQ(*dst.PixelAt(2, 0), Fmt32::Value(2, 0));
    EXPECT_EQ(*dst.PixelAt(0, 0), 0u);
    // Fills columns 0..1 and rows 3..4. (1, 4) comes from (1 + 1, 1 + 1), and (2, 3) is the first
    // column beyond the copy.
    EXPECT_TRUE(dst.CopyRectTo(0, 3, src, 1, 1, 2, 2));
    EXPECT_EQ(*dst.PixelAt(1, 4), Fmt32::Value(2, 2));
    EXPECT_EQ(*dst.PixelAt(2, 3), 0u);

    CImage64 src64(2, 2), dst64(3, 3);
    Paint<Fmt64>(src64);
    Clear<Fmt64>(dst64);
    TBlendContext64 ctx64;
    EXPECT_TRUE(dst64.Blt(&ctx64, 1, 1, src64));
    EXPECT_EQ(*dst64.PixelAt(2, 2), Fmt64::Value(1, 1));
    EXPECT_EQ(*dst64.PixelAt(0, 0), 0u);
}

// ---- 1-bit ----

uint8_t Bit(const CImage1& img, int x, int y)
{
    uint8_t b = 0;
    img.GetPixel(&b, x, y);
    return b;
}

// Sets three of every seven positions along a row. Seven does not divide eight, so a copy that is
// off by whole bytes changes the bits as well. At (3, 0), 15 % 7 = 1 gives a set bit; at (1, 0), 5
// gives a clear one.
uint8_t Pattern1(int x, int y) { return uint8_t((x * 5 + y * 3) % 7 < 3); }

void Paint1(CImage1& img)
{
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.SetPixel(x, y, Pattern1(x, y));
}

TEST(PlainBlitBits, CopiesAndCombinesAtAnyBitOffset)
{
    // Neither width is a multiple of eight, so rows end inside a byte. The images are larger than
    // those the cases were laid out for, so some that miss there draw here; Map decides with the
    // sizes 21 x 5.
    CImage1 src(21, 5), dst(19, 4);
    Paint1(src);
    for (const TRefMap& c : kClipCases) {
        // The same rectangles at other bit offsets, where the shift cannot overflow.
        std::vector<TRefMap> maps{c};
        // Adding 3 and 5 also changes the distance between source and destination bits by two,
        // which gives another shift within the byte. Extreme origins are left out, as the
        // additions could exceed int.
        if (c.dstX > -1000 && c.dstX < 1000 && c.srcX > -1000 && c.srcX < 1000)
            maps.push_back({c.dstX + 3, c.dstY, c.srcX + 5, c.srcY, c.w, c.h});
        for (const TRefMap& m : maps) {
            SCOPED_TRACE(::testing::Message() << m.dstX << "," << m.dstY << " from " << m.srcX << "," << m.srcY
                                              << " " << m.w << "x" << m.h);
            for (const int op : {int(kOpCopy), int(kOpOr)}) {
                // An alternating background holds both bit values around the area, so damaged
                // neighbours in a partly covered byte show up, and OR gives other results than
                // copy.
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 19; ++x)
                        dst.SetPixel(x, y, (x + y) % 2);
                TBlendContextBits ctx;
                ctx.Init(op);
                const bool drawn = dst.BltRect(&ctx, m.dstX, m.dstY, src, m.srcX, m.srcY, m.w, m.h);
                bool any = false;
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 19; ++x) {
                        int sx = 0, sy = 0;
                        const uint8_t old = uint8_t((x + y) % 2);
                        uint8_t want = old;
                        if (m.Map(x, y, 21, 5, sx, sy)) {
                            any = true;
                            // OR may set bits but has to keep those already set; copy ignores the
                            // old bit.
                            want = op == kOpCopy ? Pattern1(sx, sy) : uint8_t(old | Pattern1(sx, sy));
                        }
                        EXPECT_EQ(Bit(dst, x, y), want) << x << "," << y << " op " << op;
                    }
                EXPECT_EQ(drawn, any);
            }
        }
    }
}

TEST(PlainBlitBits, OverlappingBlitWithinOneImage)
{
    // Wider than the private buffer of 65536 bits.
    for (const int width : {40, 70001}) {
        for (const int dx : {5, -5, 0, 13}) {
            for (const int dy : {0, 1, -1}) {
                SCOPED_TRACE(::testing::Message() << width << " move " << dx << "," << dy);
                CImage1 img(width, 4), copy(width, 4), oracle(width, 4);
                Paint1(img);
                copy.Copy(img);
                oracle.Copy(img);
                TBlendContextBits a, b;
                a.InitCopy();
                b.InitCopy();
                // Nothing is clipped here: the largest shift starts at 20 and is width - 20 long,
                // ending exactly at the edge, and rows 1..2 stay within 0..3 after a move by one.
                // Both blits must therefore report true, even for the move by (0, 0).
                ASSERT_TRUE(oracle.BltRect(&a, 7 + dx, 1 + dy, copy, 7, 1, width - 20, 2));
                ASSERT_TRUE(img.BltRect(&b, 7 + dx, 1 + dy, img, 7, 1, width - 20, 2));
                bool same = true;
                for (int y = 0; y < 4 && same; ++y)
                    for (int x = 0; x < width && same; ++x)
                        same = Bit(img, x, y) == Bit(oracle, x, y);
                EXPECT_TRUE(same);
            }
        }
    }
}

// Copy takes whole rows, padding bits included, so a copy is uniform exactly when its source is.
TEST(PlainBlitBits, CopyKeepsUniformity)
{
    // Three pixels do not fill a byte, so each row carries padding bits.
    CImage1 src(3, 2), dst(3, 2);
    src.Fill(1);
    dst.Fill(0);
    dst.Copy(src);
    uint8_t bit = 0;
    EXPECT_TRUE(dst.IsUniform(&bit));
    EXPECT_EQ(bit, 1);
}

// ---- Scaled copies ----

CImage32 Numbered(int w, int h)
{
    CImage32 img(w, h);
    // Each pixel names its own position: x in the low byte, y in the next, under full alpha. (2,
    // 1) becomes 0xFF000102. This holds for coordinates up to 255.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *img.PixelAt(x, y) = 0xFF000000u | uint32_t(y << 8 | x);
    return img;
}

TEST(StretchBlt, NearestNeighbourWithoutHalfPixelOffset)
{
    const CImage32 src = Numbered(4, 4);
    CImage32 big(8, 8);
    ASSERT_TRUE(big.StretchCopyAll(src));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(*big.PixelAt(x, y), *src.PixelAt(x / 2, y / 2)) << x << "," << y;

    // Halving reads columns and rows 0 and 2. Sampling at pixel centres would pick 1 and 3
    // instead.
    CImage32 small(2, 2);
    ASSERT_TRUE(small.StretchCopy(0, 0, 2, 2, src));
    EXPECT_EQ(*small.PixelAt(0, 0), *src.PixelAt(0, 0));
    EXPECT_EQ(*small.PixelAt(1, 0), *src.PixelAt(2, 0));
    EXPECT_EQ(*small.PixelAt(0, 1), *src.PixelAt(0, 2));
    EXPECT_EQ(*small.PixelAt(1, 1), *src.PixelAt(2, 2));

    // An uneven ratio: pixel k reads source column (k x step) >> 16 with step = trunc(7 / 5 x 65536).
    const CImage32 wide = Numbered(7, 4);
    CImage32 dst(8, 6);
    dst.Fill(0);
    ASSERT_TRUE(dst.StretchCopy(1, 1, 5, 3, wide));
    // stepX is 91750 and stepY 87381, both rounded down. The five columns read 0, 1, 2, 4 and 5,
    // skipping 3, and the three rows read 0, 1 and 2.
    const int64_t stepX = int64_t(7.0 / 5.0 * 65536.0), stepY = int64_t(4.0 / 3.0 * 65536.0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 6 && y >= 1 && y < 4;
            const uint32_t want =
                inside ? *wide.PixelAt(int(((x - 1) * stepX) >> 16), int(((y - 1) * stepY) >> 16)) : 0u;
            EXPECT_EQ(*dst.PixelAt(x, y), want) << x << "," << y;
        }
}

TEST(StretchBlt, OpsTheScaledSpanDoesNotKnowAndSelfCopies)
{
    const CImage32 src = Numbered(4, 4);
    CImage32 dst(8, 8);
    dst.Fill(0x80112233u);
    TBlendContext32 ctx = InitBlendParams32(kOpErase);
    // The call reports true, yet an op the scaled span does not handle leaves every pixel as it
    // was.
    EXPECT_TRUE(dst.StretchBlt(&ctx, 0, 0, 8, 8, src));
    EXPECT_TRUE(dst.IsAll(0x80112233u));

    // Refused: a scaled copy onto itself would read rows it has already written.
    CImage32 img = Numbered(4, 4);
    TBlendContext32 copy = InitBlendParams32(kOpCopy);
    EXPECT_FALSE(img.StretchBltRect(&copy, 0, 0, 8, 8, img, 0, 0, 4, 4));
    EXPECT_TRUE(img.Equals(Numbered(4, 4)));
}

// Extreme positions and factors: every destination pixel is either untouched or some source pixel (and the
// sanitizer build sees no access outside either image).
TEST(StretchBlt, ExtremeFactorsStayInsideBothImages)
{
    struct Case {
        int dstX, dstY, dstW, dstH, srcX, srcY, srcW, srcH;
    };
    const Case cases[] = {
        {0, 0, INT_MAX, INT_MAX, 0, 0, 3, 3},
        {0, 0, 5, 5, 0, 0, INT_MAX, INT_MAX},
        {-2, -2, 1000000, 3, 0, 0, 3, 3},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 3, 3},
        {1, 1, 3, 3, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {0, 0, 5, 5, -1, -1, 1, 1},
        {0, 0, 5, 5, 2, 2, 1000, 1000},
        {3, 3, 1, 1, 0, 0, 3, 3},
        {0, 0, 0, 5, 0, 0, 3, 3},
        {0, 0, -5, 5, 0, 0, 3, 3},
        {0, 0, 5, 5, 0, 0, -3, 3},
        {0, 0, 5, 5, 0, 0, 0, 0},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0, 3, 3},
    };
    const CImage32 src = Numbered(3, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dstX << "," << c.dstY << " " << c.dstW << "x" << c.dstH << " from "
                                          << c.srcX << "," << c.srcY << " " << c.srcW << "x" << c.srcH);
        CImage32 dst(5, 5);
        // The top byte 0x12 differs from the source's 0xFF, so background and copied pixels cannot
        // be confused.
        dst.Fill(0x12345678u);
        TBlendContext32 ctx = InitBlendParams32(kOpCopy);
        // The return value is ignored on purpose, because the cases mix drawable and empty areas
        // and the claim is about the pixels alone.
        dst.StretchBltRect(&ctx, c.dstX, c.dstY, c.dstW, c.dstH, src, c.srcX, c.srcY, c.srcW, c.srcH);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                const uint32_t v = *dst.PixelAt(x, y);
                // Decodes the position stored by Numbered: a value with x or y of 3 or more could
                // not have come from the 3 x 3 source.
                const bool fromSource = (v >> 24) == 0xFF && (v & 0xFF) < 3 && ((v >> 8) & 0xFF) < 3;
                EXPECT_TRUE(v == 0x12345678u || fromSource) << x << "," << y;
            }
    }
}

}  // namespace
