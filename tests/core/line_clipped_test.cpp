#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "core/image/line_clipped.h"

namespace {

// The image as rows of '#' (changed) and '.' (still 0).
std::string Picture(const koru::CImage32& img)
{
    std::string s;
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            uint32_t p = 0;
            img.GetPixel(&p, x, y);
            s += p ? '#' : '.';
        }
        s += '\n';
    }
    return s;
}

}  // namespace

TEST(LineClipped, OutlinesAndLines)
{
    struct Case {
        int x, y, w, h;
        const char* picture;
    };
    const Case outlines[] = {
        {1, 1, 5, 3, ".......\n.#####.\n.#...#.\n.#####.\n.......\n"},
        {1, 1, 1, 1, ".......\n.##....\n.##....\n.......\n.......\n"},  // drawn as 2 x 2
        {-2, -1, 4, 3, ".#.....\n##.....\n.......\n.......\n.......\n"},  // clipped at the top left
    };
    for (const Case& c : outlines) {
        koru::CImage32 img(7, 5);
        img.Fill(0);
        DrawRectOutline(img, c.x, c.y, c.w, c.h, 0xFF000000u, 255);
        EXPECT_EQ(Picture(img), c.picture) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }

    // Each pixel is blended once at the opacity: a half-opaque outline is half-opaque at its corners too.
    koru::CImage32 img(7, 5);
    img.Fill(0);
    DrawRectOutline(img, 1, 1, 5, 3, 0xFFFFFFFFu, 128);
    uint32_t corner = 0, side = 0;
    img.GetPixel(&corner, 1, 1);
    img.GetPixel(&side, 1, 2);
    EXPECT_EQ(corner, side);
    EXPECT_EQ(corner >> 24, 128u);

    // A steep line far outside on both ends is clipped along its major axis; one pixel per row.
    koru::CImage32 line(5, 5);
    line.Fill(0);
    EXPECT_TRUE(DrawLineClipped(line, 2.0, -100.0, 2.0, 100.0, 0xFF000000u, 255));
    EXPECT_EQ(Picture(line), "..#..\n..#..\n..#..\n..#..\n..#..\n");
    line.Fill(0);
    EXPECT_TRUE(DrawLineClipped(line, 4.0, 0.0, 0.0, 2.0, 0xFF000000u, 255));  // drawn from the left end
    EXPECT_EQ(Picture(line), "....#\n..##.\n##...\n.....\n.....\n");
    EXPECT_FALSE(DrawLineClipped(line, -5.0, 1.0, -1.0, 3.0, 0xFF000000u, 255));
    EXPECT_FALSE(DrawLineClipped(line, 0.0, std::nan(""), 3.0, 3.0, 0xFF000000u, 255));
    EXPECT_FALSE(DrawLineClipped(line, 0.0, 0.0, INFINITY, 3.0, 0xFF000000u, 255));
}

namespace {

// The image as rows of one letter per pixel: the legend's letter of the first matching colour, '?' else.
struct TLegend {
    uint32_t colour;
    char letter;
};

std::string Letters(const koru::CImage32& img, std::initializer_list<TLegend> legend)
{
    std::string s;
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            uint32_t p = 0;
            img.GetPixel(&p, x, y);
            char c = '?';
            for (const TLegend& l : legend)
                if (l.colour == p) {
                    c = l.letter;
                    break;
                }
            s += c;
        }
        s += '\n';
    }
    return s;
}

// What n blends of white at opacity 128 make of a transparent pixel.
uint32_t WhiteBlended(int n)
{
    koru::CImage32 one(1, 1);
    one.Fill(0);
    for (int i = 0; i < n; ++i)
        one.BlendPixel(0, 0, 0xFFFFFFFFu, 128);
    uint32_t p = 0;
    one.GetPixel(&p, 0, 0);
    return p;
}

}  // namespace

// Rings at opacity 128: '1' a pixel blended once, '2' twice. Distinct rings never blend a pixel twice; rings
// that shrank below 2 pixels are drawn as 2 and then overlap.
TEST(LineClipped, FrameRings)
{
    struct Case {
        int w, h, x, y, rw, rh, n;
        const char* picture;
    };
    const Case cases[] = {
        {6, 5, 0, 0, 6, 5, 0, "......\n......\n......\n......\n......\n"},
        {6, 5, 0, 0, 6, 5, 1, "111111\n1....1\n1....1\n1....1\n111111\n"},
        {6, 5, 0, 0, 6, 5, 2, "111111\n111111\n11..11\n111111\n111111\n"},
        {4, 4, 0, 0, 4, 4, 2, "1111\n1221\n1221\n1111\n"},  // the inner ring is 2 x 2: its sides cover it again
        {5, 4, -1, -1, 4, 9, 1, "..1..\n..1..\n..1..\n..1..\n"},  // clipped: only the right side shows
    };
    const uint32_t once = WhiteBlended(1), twice = WhiteBlended(2);
    for (const Case& c : cases) {
        koru::CImage32 img(c.w, c.h);
        img.Fill(0);
        DrawRectFrame(img, c.x, c.y, c.rw, c.rh, 0xFFFFFFFFu, 128, c.n);
        EXPECT_EQ(Letters(img, {{0, '.'}, {once, '1'}, {twice, '2'}}), c.picture)
            << c.rw << "x" << c.rh << " n " << c.n;
    }
}

// Swatches at UI scales 1, 1.5 and 2: frame thickness k (1, 1, 2) and checker cells of 8k pixels, white at the
// inner corner; the red frame is 2k thick round the whole image.
TEST(LineClipped, Swatches)
{
    const uint32_t kW = 0xFFFFFFFFu, kC = 0xFFE0E0E0u, kG = 0xFF808080u, kR = 0xFFFF0000u;
    struct Case {
        double scale;
        int k;
    };
    for (const Case& c : {Case{1.0, 1}, Case{1.5, 1}, Case{2.0, 2}, Case{2.5, 2}, Case{4.0, 4}}) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
        const int k = c.k, cell = 8 * k;
        // Plain: grey ring of k pixels at the edge, the checkerboard from the corner.
        koru::CImage32 plain(40 * k, 30 * k);
        plain.Fill(0);
        DrawTransparencySwatchPlain(plain, c.scale);
        EXPECT_EQ(*plain.PixelAt(k - 1, k - 1), kG);
        EXPECT_EQ(*plain.PixelAt(plain.Width() - k, plain.Height() / 2), kG);
        EXPECT_EQ(*plain.PixelAt(k, k), kW);
        EXPECT_EQ(*plain.PixelAt(cell - 1, cell - 1), kW);
        EXPECT_EQ(*plain.PixelAt(cell, k), kC);
        EXPECT_EQ(*plain.PixelAt(k, cell), kC);
        EXPECT_EQ(*plain.PixelAt(cell, cell), kW);

        // With a margin of 3k and the red frame: red over the outer 2k pixels, the margin's rest untouched,
        // then the grey ring and the checkerboard starting white at the margin.
        const int m = 3 * k;
        koru::CImage32 img(40 * k, 30 * k);
        img.Fill(0);
        DrawTransparencySwatch(img, m, true, c.scale);
        EXPECT_EQ(*img.PixelAt(0, 0), kR);
        EXPECT_EQ(*img.PixelAt(2 * k - 1, img.Height() / 2), kR);
        EXPECT_EQ(*img.PixelAt(img.Width() / 2, img.Height() - 2 * k), kR);
        EXPECT_EQ(*img.PixelAt(2 * k, 2 * k), 0u);
        EXPECT_EQ(*img.PixelAt(m, m), kG);
        EXPECT_EQ(*img.PixelAt(m + k - 1, img.Height() / 2), kG);
        EXPECT_EQ(*img.PixelAt(m + k, m + k), kW);
        EXPECT_EQ(*img.PixelAt(m + cell - 1, m + k), kW);
        EXPECT_EQ(*img.PixelAt(m + cell, m + k), kC);
        EXPECT_EQ(*img.PixelAt(m + cell, m + cell), kW);

        // Solid: the colour inside a k-pixel black frame at opacity 128 (each pixel blended once).
        koru::CImage32 solid(6 * k, 5 * k);
        DrawSolidSwatch(solid, 0xFF3366CCu, c.scale);
        koru::CImage32 one(1, 1);
        one.Fill(0xFF3366CCu);
        one.BlendPixel(0, 0, 0xFF000000u, 128);
        const uint32_t framed = *one.PixelAt(0, 0);
        for (int i = 0; i < k; ++i) {
            EXPECT_EQ(*solid.PixelAt(i, i), framed);
            EXPECT_EQ(*solid.PixelAt(solid.Width() - 1 - i, solid.Height() / 2), framed);
        }
        EXPECT_EQ(*solid.PixelAt(k, k), 0xFF3366CCu);
    }

    // A margin that leaves nothing inside draws no checkerboard and no grey ring.
    koru::CImage32 tiny(4, 4);
    tiny.Fill(0);
    DrawTransparencySwatch(tiny, 2, false, 1.0);
    EXPECT_EQ(Letters(tiny, {{0, '.'}}), "....\n....\n....\n....\n");
}
