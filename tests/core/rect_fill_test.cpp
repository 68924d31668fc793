// Rectangle fills and horizontal and vertical lines on plain images.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/image.h"
#include "core/span/fill_span32.h"

using namespace koru;

namespace {

struct TRectCase {
    int x, y, w, h;
    // Pixel (px, py) of an image of the given size lies in the clipped rectangle.
    bool Covers(int px, int py) const
    {
        // The sums are formed in 64 bits because x + w overflows an int for cases such as INT_MAX
        // + INT_MAX. A width or height of 0 or less covers no pixel.
        return px >= x && int64_t(px) < int64_t(x) + w && py >= y && int64_t(py) < int64_t(y) + h;
    }
};

// Against a 5 x 4 image: inside, partly and wholly outside, empty, negative and far-off.
const TRectCase kRects[] = {
    {1, 1, 2, 2},          {-2, -1, 4, 3},       {3, 2, 10, 10},         {0, 0, 0, 3},
    {0, 0, 3, -1},         {5, 0, 1, 1},         {-1, 0, 1, 1},          {0, 4, 5, 1},
    {INT_MIN, INT_MIN, INT_MAX, INT_MAX},        {INT_MAX, 0, INT_MAX, 1}, {-5, -5, INT_MAX, INT_MAX},
    {0, 0, INT_MAX, INT_MAX},                    {INT_MIN, 0, -1, 2},
};

// Checks each pixel against Covers, and the fill's return value against whether any pixel was
// covered. Callers pass the fill call itself as the last argument; it has run by the time the body
// starts, and img is a reference, so the loop sees the filled image.
template <class TImage, typename P>
void ExpectFilled(const TImage& img, const TRectCase& c, P inside, P outside, bool drawn)
{
    bool any = false;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const bool in = c.Covers(x, y);
            any |= in;
            EXPECT_EQ(*img.PixelAt(x, y), in ? inside : outside) << x << "," << y;
        }
    EXPECT_EQ(drawn, any);
}

TEST(RectFill, FillRectReplacesExactlyTheClippedRectangle)
{
    // The far-off rectangles test the clipping: the one at INT_MIN with size INT_MAX ends at -1
    // and paints nothing, while the one at -5 with size INT_MAX covers the whole image.
    for (const TRectCase& c : kRects) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        CImage8 i8(5, 4);
        i8.Fill(7);
        ExpectFilled(i8, c, uint8_t(200), uint8_t(7), i8.FillRect(c.x, c.y, c.w, c.h, 200));
        CImage16 i16(5, 4);
        i16.Fill(7);
        ExpectFilled(i16, c, uint16_t(40000), uint16_t(7), i16.FillRect(c.x, c.y, c.w, c.h, 40000));
        CImage32 i32(5, 4);
        i32.Fill(0x80102030u);
        ExpectFilled(i32, c, 0x40FFEEDDu, 0x80102030u, i32.FillRect(c.x, c.y, c.w, c.h, 0x40FFEEDDu));
        i32.Fill(0x80102030u);
        ExpectFilled(i32, c, 0x11223344u, 0x80102030u, i32.FillRect(TRect(c.x, c.y, c.w, c.h), 0x11223344u));
        CImage64 i64(5, 4);
        i64.Fill(0x8000100020003000ull);
        ExpectFilled(i64, c, 0x4000FFFFEEEEDDDDull, 0x8000100020003000ull,
                     i64.FillRect(c.x, c.y, c.w, c.h, 0x4000FFFFEEEEDDDDull));
    }
}

TEST(RectFill, OneBitFillRectAtAnyBitOffset)
{
    for (const TRectCase& c : kRects) {
        for (const int bit : {1, 0, 2, 255}) {
            SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h << " bit " << bit);
            // 21 wide: rows of three bytes, runs that start and end inside bytes.
            CImage1 img(21, 4);
            // The background is the opposite of what the fill writes, so a missed pixel and one
            // painted too many both show.
            img.Fill(bit == 1 ? 0 : 1);
            // Shifting x by 3 makes runs cross byte borders: {3, 2, 10, 10} covers columns 6 to
            // 15. INT_MAX is left alone, since adding 3 to it would overflow.
            const TRectCase moved{c.x > 0 && c.x < 100 ? c.x + 3 : c.x, c.y, c.w, c.h};
            const bool drawn = img.FillRect(moved.x, moved.y, moved.w, moved.h, bit);
            bool any = false;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 21; ++x) {
                    uint8_t v = 0;
                    img.GetPixel(&v, x, y);
                    const bool in = moved.Covers(x, y);
                    any |= in;
                    // Only exactly 1 sets the bits.
                    EXPECT_EQ(v, in ? (bit == 1 ? 1 : 0) : (bit == 1 ? 0 : 1)) << x << "," << y;
                }
            EXPECT_EQ(drawn, any);
        }
    }
}

TEST(RectFill, ContextFillsUseTheContextAndGrowDirty)
{
    CImage64 img(6, 5);
    img.Fill(0xFFFF000000000000ull);
    TBlendContext64 ctx;
    ctx.op = kOpNormal;
    ctx.colour = 0xFFFFFFFFFFFFFFFFull;
    ctx.opacity = 0x8000;
    // The 5 x 5 rectangle at (4, 3) is clipped to 2 x 2 on this 6 x 5 image.
    ASSERT_TRUE(img.FillSpanRect(&ctx, 4, 3, 5, 5));
    // The expected pixel comes from FillSpan64 with the same context, so the test is about which
    // pixels are reached and not about the blend arithmetic. The check that it differs from the
    // background keeps a blend without effect from passing.
    uint64_t want = 0xFFFF000000000000ull;
    FillSpan64(&ctx, &want, 0, 1);
    EXPECT_NE(want, 0xFFFF000000000000ull);
    EXPECT_EQ(*img.PixelAt(5, 4), want);
    EXPECT_EQ(*img.PixelAt(3, 4), 0xFFFF000000000000ull);
    // The dirty rectangle is expected two columns wider than the painted area: 2 + 2 = 4 here, and
    // 3 + 2 = 5 for the 8-bit image below.
    EXPECT_EQ(ctx.dirty, TRect(4, 3, 4, 2));
    // The context is left at the start of the last row painted, column 4 of row 4.
    EXPECT_EQ(ctx.curX, 4);
    EXPECT_EQ(ctx.curY, 4);

    // FillAll covers every pixel; a wholly outside rectangle leaves the dirty rectangle alone.
    TBlendContext8 c8 = InitBlendParams8(kOpCopy);
    c8.colour = 9;
    CImage8 i8(3, 2);
    i8.Fill(0);
    EXPECT_TRUE(i8.FillAll(&c8));
    EXPECT_TRUE(i8.IsAll(9));
    EXPECT_FALSE(i8.FillSpanRect(&c8, 3, 0, 2, 2));
    EXPECT_EQ(c8.dirty, TRect(0, 0, 5, 2));

    TBlendContext16 c16;
    // Only the colour is set; the defaults of the context must then write it at full strength.
    c16.colour = 0x1234;
    CImage16 i16(2, 2);
    i16.Fill(0);
    EXPECT_TRUE(i16.FillAll(&c16));
    uint16_t v = 0;
    EXPECT_TRUE(i16.IsUniform(&v));
    EXPECT_EQ(v, 0x1234);
}

TEST(RectFill, BlendRectIsANormalBlend)
{
    CImage32 img(4, 3);
    img.Fill(0);
    // Onto empty pixels: the colour with alpha R8(255 x 128) = 128.
    EXPECT_TRUE(img.BlendRect(1, 1, 10, 10, 0xFF102030u, 128));
    // The colour channels are stored as given, not multiplied by alpha; only the alpha byte drops
    // from 0xFF to 0x80.
    EXPECT_EQ(*img.PixelAt(3, 2), 0x80102030u);
    EXPECT_EQ(*img.PixelAt(0, 1), 0u);
    EXPECT_EQ(*img.PixelAt(1, 0), 0u);
    EXPECT_FALSE(img.BlendRect(TRect(4, 0, 1, 1), 0xFF102030u, 255));
    EXPECT_TRUE(img.BlendRect(TRect(0, 0, 1, 1), 0xFF102030u, 255));
    EXPECT_EQ(*img.PixelAt(0, 0), 0xFF102030u);
    // A transparent colour changes nothing; an opaque one at full opacity covers everything.
    EXPECT_TRUE(img.BlendAll(0x00FFFFFFu, 255));
    // BlendAll returned true although no pixel changed, so its result says that there was an area
    // to blend, not that the image is different.
    EXPECT_EQ(*img.PixelAt(3, 2), 0x80102030u);
    EXPECT_TRUE(img.BlendAll(0xFF445566u, 255));
    EXPECT_TRUE(img.IsAll(0xFF445566u));
}

// ---- Lines ----

struct THLineCase {
    // The ends may come in either order and both are painted: {5, -3} becomes -3..5 and is clipped
    // to columns 0..3, while {2, 2} paints a single pixel.
    int x0, x1, y;
    bool drawn;
    int first, last;  // columns painted when drawn
};
// On a 4 x 3 image.
const THLineCase kHLines[] = {
    {5, -3, 0, true, 0, 3}, {7, 9, 0, false, 0, -1},  {-5, -1, 1, false, 0, -1}, {1, 2, 3, false, 0, -1},
    {2, 2, 1, true, 2, 2},  {-1, 1, -1, false, 0, -1}, {3, 1, 2, true, 1, 3},     {INT_MIN, INT_MAX, 2, true, 0, 3},
};

TEST(RectLines, HorizontalLinesClipAndSwapTheirEnds)
{
    for (const THLineCase& c : kHLines) {
        SCOPED_TRACE(::testing::Message() << c.x0 << ".." << c.x1 << " row " << c.y);
        CImage32 i32(4, 3);
        i32.Fill(0xFFFFFFFFu);
        EXPECT_EQ(i32.DrawHLine(c.x0, c.x1, c.y, 0xFF000000u, 255), c.drawn);
        CImage8 i8(4, 3);
        i8.Fill(10);
        EXPECT_EQ(i8.DrawHLine(c.x0, c.x1, c.y, 250, 255), c.drawn);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool on = c.drawn && y == c.y && x >= c.first && x <= c.last;
                EXPECT_EQ(*i32.PixelAt(x, y), on ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
                EXPECT_EQ(*i8.PixelAt(x, y), on ? 250 : 10) << x << "," << y;
            }
    }
    // Below full opacity the 8-bit line moves toward the value: R8(250 x 128 + 10 x 127).
    CImage8 i8(4, 1);
    i8.Fill(10);
    EXPECT_TRUE(i8.DrawHLine(0, 0, 0, 250, 128));
    // (250 * 128 + 10 * 127) / 255 = 33270 / 255 = 130.47, which rounds to 130.
    EXPECT_EQ(*i8.PixelAt(0, 0), 130);
    // The 32-bit line is a normal blend: a translucent black over opaque white gives grey.
    CImage32 i32(4, 1);
    i32.Fill(0xFFFFFFFFu);
    EXPECT_TRUE(i32.DrawHLine(0, 0, 0, 0xFF000000u, 128));
    // Each channel keeps 255 * 127 / 255 = 127 of the white, which is 0x7F, and the alpha stays at
    // 0xFF.
    EXPECT_EQ(*i32.PixelAt(0, 0), 0xFF7F7F7Fu);
}

TEST(RectLines, VerticalLine)
{
    CImage32 img(3, 4);
    img.Fill(0xFFFFFFFFu);
    *img.PixelAt(1, 1) = 0;
    // The ends 5 and -3 are swapped and clipped to rows 0..3, so the whole of column 1 is painted.
    EXPECT_TRUE(img.DrawVLine(1, 5, -3, 0xFF000000u, 128));
    // Opaque pixels keep their alpha; an empty one takes the colour with alpha R8(255 x 128).
    EXPECT_EQ(*img.PixelAt(1, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(*img.PixelAt(1, 1), 0x80000000u);
    EXPECT_EQ(*img.PixelAt(1, 3), 0xFF7F7F7Fu);
    EXPECT_EQ(*img.PixelAt(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(*img.PixelAt(2, 3), 0xFFFFFFFFu);

    EXPECT_TRUE(img.DrawVLine(2, 3, 3, 0xFF000000u, 255));
    EXPECT_EQ(*img.PixelAt(2, 3), 0xFF000000u);
    EXPECT_EQ(*img.PixelAt(2, 2), 0xFFFFFFFFu);
    EXPECT_FALSE(img.DrawVLine(3, 0, 3, 0xFF000000u, 255));
    EXPECT_FALSE(img.DrawVLine(-1, 0, 3, 0xFF000000u, 255));
    EXPECT_FALSE(img.DrawVLine(0, 4, 7, 0xFF000000u, 255));
    EXPECT_FALSE(img.DrawVLine(0, -1, -9, 0xFF000000u, 255));
    EXPECT_FALSE(img.DrawVLine(0, INT_MAX, INT_MAX, 0xFF000000u, 255));
    // The distance from INT_MIN to INT_MAX does not fit an int, so the ends have to be clipped
    // before a length is formed.
    EXPECT_TRUE(img.DrawVLine(0, INT_MIN, INT_MAX, 0xFF000000u, 255));
    EXPECT_EQ(*img.PixelAt(0, 3), 0xFF000000u);
}

TEST(RectLines, AntialiasedHorizontalLines)
{
    // Black onto white, 6 wide: [1.5, 3.25] gives pixel 1 the weight 128, pixel 2 all, pixel 3 the weight 63.
    struct Case {
        double x0, x1;
        int y;
        bool drawn;
    };
    // Pixel i spans i to i + 1, so a line ending at -0.5 or starting at 6.0 touches none of the
    // six pixels, and a NaN end draws nothing. The ends at 1e300 are far beyond the range of int,
    // so they must be clamped before any conversion to a column.
    const Case cases[] = {
        {1.5, 3.25, 0, true}, {3.25, 1.5, 0, true}, {1.5, 3.25, 1, false}, {1.5, 3.25, -1, false},
        {-3.0, -0.5, 0, false}, {6.0, 9.0, 0, false}, {NAN, 2.0, 0, false}, {-1e300, 1e300, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x0 << ".." << c.x1 << " row " << c.y);
        CImage32 i32(6, 1);
        i32.Fill(0xFFFFFFFFu);
        CImage8 i8(6, 1);
        i8.Fill(255);
        EXPECT_EQ(i32.DrawHLineAA(c.x0, c.x1, c.y, 0xFF000000u, 255), c.drawn);
        EXPECT_EQ(i8.DrawHLineAA(c.x0, c.x1, c.y, 0, 255), c.drawn);
        if (c.drawn && (c.x0 == 1.5 || c.x0 == 3.25)) {
            // Black over white leaves 255 minus the weight: 255 - 128 = 127 for pixel 1, 0 for
            // pixel 2 and 255 - 63 = 192 for pixel 3.
            const uint8_t want[6] = {255, 127, 0, 192, 255, 255};
            for (int x = 0; x < 6; ++x) {
                EXPECT_EQ(*i8.PixelAt(x, 0), want[x]) << x;
                // Multiplying by 0x010101 copies the grey into all three colour bytes, so 127
                // becomes 0x7F7F7F.
                EXPECT_EQ(*i32.PixelAt(x, 0), 0xFF000000u | want[x] * 0x010101u) << x;
            }
        } else if (!c.drawn) {
            EXPECT_TRUE(i32.IsAll(0xFFFFFFFFu));
            EXPECT_TRUE(i8.IsAll(255));
        } else {
            // Only the line from -1e300 to 1e300 gets here, and it covers every pixel in full.
            EXPECT_TRUE(i32.IsAll(0xFF000000u));
            EXPECT_TRUE(i8.IsAll(0));
        }
    }
}

}  // namespace
