#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brush/textured_quad.h"

using namespace koru;

namespace {

TQuad Rect(double x0, double y0, double x1, double y1, double u0, double v0, double u1, double v1)
{
    TQuad q;
    q.AddVertex(x0, y0, u0, v0);
    q.AddVertex(x1, y0, u1, v0);
    q.AddVertex(x1, y1, u1, v1);
    q.AddVertex(x0, y1, u0, v1);
    return q;
}

// A one-row texture whose column i holds 10 x (i + 1).
CImage8 Ramp(int w, int h = 1)
{
    CImage8 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixel(x, y, uint8_t(10 * (x + 1)));
    return img;
}

uint8_t TexturedQuadAt(const CImageTile8& img, int x, int y)
{
    uint8_t v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

// The pixels of row y that were written (non-zero), as [first, end).
std::pair<int, int> Written(const CImageTile8& img, int y)
{
    int first = -1, end = -1;
    for (int x = 0; x < img.Width(); ++x)
        if (TexturedQuadAt(img, x, y) != 0) {
            if (first < 0)
                first = x;
            end = x + 1;
        }
    return {first, end};
}

}  // namespace

TEST(TexturedQuad, RowsAreThoseWhoseCentreLineCrossesTheQuad)
{
    CImage8 tex(4, 4);
    tex.Fill(255);
    CImageTile8 dst;
    ASSERT_TRUE(dst.Resize(32, 32));
    TQuadPixelWriter w;
    // y from 10.6 to 12.4: only row 11 has its centre inside.
    ASSERT_TRUE(DrawTexturedQuad8To8(w, dst, tex, nullptr, Rect(2, 10.6, 6, 12.4, 0, 0, 3, 3)));
    EXPECT_EQ(Written(dst, 10).first, -1);
    EXPECT_EQ(Written(dst, 11), std::make_pair(2, 6));
    EXPECT_EQ(Written(dst, 12).first, -1);

    // A diamond whose top vertex lies on the centre line of row 11: one crossing there, so row 11 is
    // skipped, the rows below are drawn.
    CImageTile8 d2;
    ASSERT_TRUE(d2.Resize(32, 32));
    TQuad diamond;
    diamond.AddVertex(5, 11.5, 0, 0);
    diamond.AddVertex(8, 14, 3, 0);
    diamond.AddVertex(5, 16.5, 3, 3);
    diamond.AddVertex(2, 14, 0, 3);
    ASSERT_TRUE(DrawTexturedQuad8To8(w, d2, tex, nullptr, diamond));
    EXPECT_EQ(Written(d2, 11).first, -1);
    EXPECT_NE(Written(d2, 12).first, -1);
    // Crossings at 2.6 and 7.4: pixels 3 to 6.
    EXPECT_EQ(Written(d2, 14), std::make_pair(3, 7));
}

TEST(TexturedQuad, SpanEndsAndFirstSampleAtPixelCentre)
{
    // Texture u runs one source pixel per canvas pixel (du = 1) from uL at xL; nearest sampling of the ramp
    // shows which u each pixel was sampled at (value 10 x (floor(u) + 1)).
    const CImage8 tex = Ramp(40);
    const struct Case {
        double xL, xR;
        int first, end;
        double uAtFirst;  // the u sampled at the first pixel
    } cases[] = {
        {3.5, 7.5, 3, 7, 0.0},   // fraction 0.5: pixel 3 at uL exactly
        {3.2, 7.7, 3, 8, 0.3},   // moved to the centre of pixel 3
        {3.6, 7.4, 4, 7, 0.9},   // past half: the next pixel's centre
        {-4.0, 4.0, 0, 4, 4.5},  // clipped on the left: pixel 0 at uL + 4.5 du
        {20.0, 60.0, 20, 32, 0.5},  // clipped on the right at the width
    };
    for (const Case& c : cases) {
        CImageTile8 dst;
        ASSERT_TRUE(dst.Resize(32, 4));
        TQuadPixelWriter w;
        ASSERT_TRUE(DrawTexturedQuad8To8(w, dst, tex, nullptr, Rect(c.xL, 0, c.xR, 4, 0, 0, c.xR - c.xL, 1)));
        EXPECT_EQ(Written(dst, 1), std::make_pair(c.first, c.end)) << c.xL << " " << c.xR;
        EXPECT_EQ(TexturedQuadAt(dst, c.first, 1), 10 * (int(std::floor(c.uAtFirst)) + 1)) << c.xL;
        // Every later pixel one source pixel further.
        for (int x = c.first; x < c.end; ++x)
            EXPECT_EQ(TexturedQuadAt(dst, x, 1), 10 * (int(std::floor(c.uAtFirst + (x - c.first))) + 1)) << c.xL << " x " << x;
    }
}

TEST(TexturedQuad, StepsDoNotOverflowOnLongSpans)
{
    // 600 source pixels per canvas pixel over 100 pixels: U passes 2^31 in 16.16; with wrap the nearest
    // column must still be floor(u) mod width.
    const CImage8 tex = Ramp(7);
    CImageTile8 dst;
    ASSERT_TRUE(dst.Resize(128, 2));
    TQuadPixelWriter w;
    w.wrap = 1;
    ASSERT_TRUE(DrawTexturedQuad8To8(w, dst, tex, nullptr, Rect(0, 0, 100, 2, 0, 0, 60000, 1)));
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(TexturedQuadAt(dst, x, 0), 10 * (int64_t(std::floor(600.0 * (x + 0.5))) % 7 + 1)) << x;
    EXPECT_EQ(TexturedQuadAt(dst, 100, 0), 0);

    // A step above 1000 source pixels per canvas pixel skips the row.
    CImageTile8 d2;
    ASSERT_TRUE(d2.Resize(16, 2));
    ASSERT_TRUE(DrawTexturedQuad8To8(w, d2, tex, nullptr, Rect(0, 0, 10, 2, 0, 0, 10010, 1)));
    EXPECT_EQ(d2.GetUsedRect().w > 0, false);
}

TEST(TexturedQuad, BadQuadsDrawNothing)
{
    CImage8 tex(4, 4);
    tex.Fill(255);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    TQuadPixelWriter w;
    w.wrap = 1;
    CImageTile8 dst;
    ASSERT_TRUE(dst.Resize(64, 64));

    TQuad two;
    two.AddVertex(0, 0, 0, 0);
    two.AddVertex(10, 10, 1, 1);
    EXPECT_FALSE(DrawTexturedQuad8To8(w, dst, tex, nullptr, two));
    EXPECT_TRUE(DrawTexturedQuad8To8(w, dst, tex, nullptr, Rect(0, 0, nan, 10, 0, 0, 4, 4)));
    EXPECT_TRUE(DrawTexturedQuad8To8(w, dst, tex, nullptr, Rect(0, 0, 10, 10, 0, 0, inf, 4)));
    EXPECT_TRUE(DrawTexturedQuad8To8(w, dst, tex, nullptr, Rect(70, 0, 90, 10, 0, 0, 4, 4)));
    EXPECT_EQ(dst.GetUsedRect().w > 0, false);
    // A huge but finite quad covers the whole buffer.
    EXPECT_TRUE(DrawTexturedQuad8To8(w, dst, tex, nullptr, Rect(-1e300, -1e300, 1e300, 1e300, 0, 0, 4, 4)));
    EXPECT_EQ(TexturedQuadAt(dst, 63, 63), 255);
    dst.Clear();

    // Huge texture coordinates sample far off the texture: 0 without wrap, the wrapped pixel with it.
    EXPECT_TRUE(DrawTexturedQuad8To8(w, dst, tex, nullptr, Rect(0, 0, 8, 8, 1e15, 1e15, 1e15 + 8, 1e15 + 8)));
    EXPECT_EQ(TexturedQuadAt(dst, 3, 3), 255);
    w.wrap = 0;
    CImageTile8 d2;
    ASSERT_TRUE(d2.Resize(64, 64));
    for (int mode : {0, 1, 2}) {
        w.sampleMode = mode;
        EXPECT_TRUE(DrawTexturedQuad8To8(w, d2, tex, nullptr, Rect(0, 0, 8, 8, -1e15, 1e15, -1e15 + 8, 1e15 + 8)));
    }
    EXPECT_EQ(d2.GetUsedRect().w > 0, false);
}

TEST(TexturedQuad, SamplersByMode)
{
    // A uniform 8 x 8 texture mapped one to one, half a pixel off: the inside of the quad reads the texture's value in every
    // mode; without wrap the filtered modes fade at the texture's edge, with wrap they do not.
    CImage8 tex(8, 8);
    tex.Fill(200);
    const struct {
        int mode;
        bool wrap;
        bool edgeFades;
    } cases[] = {{0, false, false}, {0, true, false}, {1, false, true}, {1, true, false}, {2, false, true}};
    for (const auto& c : cases) {
        CImageTile8 dst;
        ASSERT_TRUE(dst.Resize(16, 16));
        TQuadPixelWriter w;
        w.sampleMode = c.mode;
        w.wrap = c.wrap;
        ASSERT_TRUE(DrawTexturedQuad8To8(w, dst, tex, nullptr, Rect(0, 0, 8, 8, -0.5, -0.5, 7.5, 7.5)));
        EXPECT_EQ(TexturedQuadAt(dst, 4, 4), 200) << c.mode << c.wrap;
        EXPECT_EQ(TexturedQuadAt(dst, 0, 4) < 200, c.edgeFades) << c.mode << c.wrap;
    }
}

TEST(TexturedQuad, SampleBilinearWrap8WrapsEveryNeighbour)
{
    const CImage8 tex = Ramp(4, 3);
    // Half a pixel left of column 0 mixes columns 3 and 0 half and half, as at column 3 plus a half.
    uint8_t left = 0, right = 0;
    SampleBilinearWrap8(tex, -32768, 0, &left);
    SampleBilinearWrap8(tex, 3 * 65536 + 32768, 0, &right);
    EXPECT_EQ(left, right);
    EXPECT_GT(left, 10);
    EXPECT_LT(left, 40);
    // Whole turns of the texture change nothing, in both directions.
    const int turns[][2] = {{4, 0}, {-8, 3}, {400, -300}};
    for (const auto& t : turns) {
        uint8_t a = 0, b = 0;
        SampleBilinearWrap8(tex, 65536 + 12345, 65536 + 999, &a);
        SampleBilinearWrap8(tex, (1 + t[0]) * 65536 + 12345, (1 + t[1]) * 65536 + 999, &b);
        EXPECT_EQ(a, b);
    }
    // The weights sum to 255 with the rounding of the sum: a uniform image comes back unchanged.
    CImage8 flat(3, 3);
    flat.Fill(255);
    uint8_t v = 0;
    SampleBilinearWrap8(flat, 77777, 12345, &v);
    EXPECT_EQ(v, 255);
    CImage8 empty(0, 0);
    SampleBilinearWrap8(empty, 0, 0, &v);
    EXPECT_EQ(v, 0);
}

TEST(TexturedQuad, MaskWeightsAndZeroMaskCreatesNoTile)
{
    CImage8 tex(4, 4);
    tex.Fill(255);
    // Mask: tile column 0 allocated with 0 on the left half and 128 on the right; tile column 1 unallocated
    // at 0; everything past the mask's width reads 0.
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(200, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 64; x < 128; ++x)
            mask.SetPixel(x, y, 128);
    CImageTile8 dst;
    ASSERT_TRUE(dst.Resize(300, 8));
    TQuadPixelWriter w;
    ASSERT_TRUE(DrawTexturedQuad8To8(w, dst, tex, &mask, Rect(0, 0, 300, 8, 0, 0, 4, 4)));
    EXPECT_EQ(TexturedQuadAt(dst, 10, 4), 0);
    EXPECT_EQ(TexturedQuadAt(dst, 100, 4), 128);
    EXPECT_EQ(dst.GetTile(1, 0), nullptr);
    EXPECT_EQ(dst.GetTile(2, 0), nullptr);

    // An unallocated mask tile of a non-zero uniform value weights its whole run.
    mask.SetTileUniform(1, 0, 255);
    ASSERT_TRUE(DrawTexturedQuad8To8(w, dst, tex, &mask, Rect(0, 0, 300, 8, 0, 0, 4, 4)));
    EXPECT_EQ(TexturedQuadAt(dst, 150, 4), 255);
    EXPECT_EQ(TexturedQuadAt(dst, 199, 4), 255);
    EXPECT_EQ(TexturedQuadAt(dst, 200, 4), 0);
}

TEST(TexturedQuad, WritersOfTheOtherForms)
{
    // 16 bits: max mode never lowers a pixel; otherwise a lerp toward s x 256.
    CImage8 tex(4, 4);
    tex.Fill(100);
    CImageTile16 d16;
    ASSERT_TRUE(d16.Resize(16, 16));
    d16.FillUniform(40000);
    TQuadPixelWriter w;
    w.maxMode = 1;
    ASSERT_TRUE(DrawTexturedQuad8To16(w, d16, tex, nullptr, Rect(0, 0, 8, 8, 0, 0, 4, 4)));
    uint16_t v16 = 0;
    d16.GetPixel(&v16, 3, 3);
    EXPECT_EQ(v16, 40000);
    tex.Fill(255);
    ASSERT_TRUE(DrawTexturedQuad8To16(w, d16, tex, nullptr, Rect(0, 0, 8, 8, 0, 0, 4, 4)));
    d16.GetPixel(&v16, 3, 3);
    EXPECT_EQ(v16, 65025);
    w.maxMode = 0;
    ASSERT_TRUE(DrawTexturedQuad8To16(w, d16, tex, nullptr, Rect(0, 0, 8, 8, 0, 0, 4, 4)));
    d16.GetPixel(&v16, 3, 3);
    EXPECT_EQ(v16, 255 * 256);

    // 32 to 64 bits: an opaque sample at full strength ends fully opaque; 32 to 32 source-over.
    CImage32 tex32(4, 4);
    tex32.Fill(0xFF336699u);
    CImageTile64 d64;
    ASSERT_TRUE(d64.Resize(16, 16));
    w = TQuadPixelWriter();
    w.sampleMode = 1;
    w.wrap = 1;
    ASSERT_TRUE(DrawTexturedQuad32To64(w, d64, tex32, nullptr, Rect(0, 0, 8, 8, 0, 0, 4, 4)));
    uint64_t v64 = 0;
    d64.GetPixel(&v64, 5, 5);
    EXPECT_EQ(v64, 0xFFFF333366669999ull);
    CImageTile32 d32;
    ASSERT_TRUE(d32.Resize(16, 16));
    ASSERT_TRUE(DrawTexturedQuad32To32(w, d32, tex32, nullptr, Rect(0, 0, 8, 8, 0, 0, 4, 4)));
    uint32_t v32 = 0;
    d32.GetPixel(&v32, 5, 5);
    EXPECT_EQ(v32, 0xFF336699u);
}

TEST(TexturedQuad, WrappedSamplingFarFromTheTextureMatchesTheSampler)
{
    // u starts a thousand texture widths out and steps 0.75 per pixel: every pixel must read what the
    // wrapped sampler gives at its own 16.16 position.
    const CImage8 tex = Ramp(7, 3);
    for (int mode : {0, 1}) {
        CImageTile8 dst;
        ASSERT_TRUE(dst.Resize(64, 4));
        TQuadPixelWriter w;
        w.sampleMode = mode;
        w.wrap = 1;
        ASSERT_TRUE(DrawTexturedQuad8To8(w, dst, tex, nullptr, Rect(0, 0, 48, 4, 7000.25, 0, 7000.25 + 36, 4)));
        const int64_t half = mode ? 32768 : 0;
        const int64_t u0 = int64_t((7000.25 + 0.5 * 0.75) * 65536) - half, du = 49152;
        const int v = int(1.5 * 65536 - half);
        for (int x = 0; x < 48; ++x) {
            const int u = int(u0 + x * du);
            uint8_t want = 0;
            if (mode)
                SampleBilinearWrap8(tex, u, v, &want);
            else
                want = uint8_t(10 * ((u >> 16) % 7 + 1));
            ASSERT_EQ(TexturedQuadAt(dst, x, 1), want) << mode << " x " << x;
        }
    }
}
