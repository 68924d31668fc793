/*
 * Checks the halftone cell patterns, the tone modes built on them and a disc drawn into a 1-bit
 * image by sub-samples. A tone set is built from a kind, a line count and a resolution; it then
 * holds a cell pattern for each level, and DotAt picks between the first and next pattern of a
 * run, cell by cell, with an 8 x 8 Bayer matrix. The tests count ink in single patterns and in
 * whole cells and compare it with the levels and blend positions the set reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render/base/halftone_patterns.h"

using namespace koru;

namespace {

int CountSet(const CImage1& img)
{
    int n = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            uint8_t b;
            img.GetPixel(&b, x, y);
            n += b;
        }
    return n;
}

// Ink pixels of one cell at cell coordinates (cx, cy).
int InkInCell(const CToneSet& set, int cx, int cy, int level)
{
    // Cell coordinates are turned into pixel coordinates, because the dither choice depends on
    // where the cell lies.
    int n = 0;
    for (int y = 0; y < set.GetCellHeight(); ++y)
        for (int x = 0; x < set.GetCellWidth(); ++x)
            n += set.DotAt(cx * set.GetCellWidth() + x, cy * set.GetCellHeight() + y, level);
    return n;
}

TDabParams8 Params(uint8_t bit, int n, int stepX, int stepY)
{
    TDabParams8 p;
    p.colour = bit;
    p.gridSize = n;
    p.stepX = stepX;
    p.stepY = stepY;
    return p;
}

}  // namespace

TEST(ToneSet, BayerMatrixAndEmptySet)
{
    CToneSet set;
    // Rows 0, 1 and 7 of the matrix, which is indexed by x + 8 * y.
    const int first[8] = {0, 32, 8, 40, 2, 34, 10, 42};
    const int second[8] = {48, 16, 56, 24, 50, 18, 58, 26};
    const int last[8] = {63, 31, 55, 23, 61, 29, 53, 21};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(set.GetBayer(x), first[x]);
        EXPECT_EQ(set.GetBayer(8 + x), second[x]);
        EXPECT_EQ(set.GetBayer(56 + x), last[x]);
    }
    EXPECT_EQ(set.GetKind(), 0);
    EXPECT_EQ(set.GetCellWidth(), 1);
    EXPECT_FALSE(set.IsBuilt());
    EXPECT_EQ(set.GetPattern(3), nullptr);

    // Bad screens build nothing.
    EXPECT_FALSE(set.Build(1, 0.0, 600));
    EXPECT_FALSE(set.Build(2, 60.0, 0));
    EXPECT_FALSE(set.Build(4, 60.0, 600));
    EXPECT_FALSE(set.Build(1, 0.001, 600)) << "a cell of 424,000 pixels is refused";
    EXPECT_FALSE(set.IsBuilt());
}

TEST(ToneSet, CellSizesAndLevelEnds)
{
    struct Case {
        int kind;
        double lines;
        int dpi;
        int cell;
    };
    // Kinds 2 and 3 take dpi / lines, so 600 / 60 = 10; kind 1 also divides by the square root of
    // 2, so 7.07 gives 7 and 1200 / 20 gives 42. One dot per line, 300 / 300, is raised to a cell
    // of 2.
    const Case cases[] = {
        {1, 60, 600, 7}, {2, 60, 600, 10}, {3, 60, 600, 10}, {1, 5, 72, 10},
        {2, 300, 300, 2}, {1, 20, 1200, 42},  // 42 x 42: the disc series
    };
    for (const Case& c : cases) {
        CToneSet set;
        ASSERT_TRUE(set.Build(c.kind, c.lines, c.dpi)) << c.kind << " " << c.lines;
        EXPECT_EQ(set.GetKind(), c.kind);
        EXPECT_EQ(set.GetCellWidth(), c.cell) << c.kind << " " << c.lines << " " << c.dpi;
        EXPECT_EQ(set.GetCellHeight(), c.cell);
        for (int y = 0; y < 3 * c.cell; y += 2)
            for (int x = 0; x < 3 * c.cell; x += 3) {
                EXPECT_EQ(set.DotAt(x, y, 0), 0);
                EXPECT_EQ(set.DotAt(x, y, 255), 1);
            }
        // Ink grows with the level.
        int previous = 0;
        // Four cells are summed because neighbours take ink at different levels: below 128 the odd
        // cells of round dots stay blank. The steps of 15 reach both 0 and 255.
        for (int level = 0; level <= 255; level += 15) {
            const int ink = InkInCell(set, 0, 0, level) + InkInCell(set, 1, 0, level) + InkInCell(set, 0, 1, level) +
                            InkInCell(set, 1, 1, level);
            EXPECT_GE(ink, previous) << "kind " << c.kind << " level " << level;
            previous = ink;
        }
    }
}

TEST(ToneSet, RoundDotsMakeACheckerboardAtHalfTone)
{
    for (int dpi : {600, 1200}) {
        CToneSet set;
        // Cells of 7 and of 42 pixels, so both ways of making round dots are covered.
        ASSERT_TRUE(set.Build(1, dpi == 600 ? 60 : 20, dpi));
        const int n = set.GetCellWidth();
        const int area = n * n;
        for (int cy = 0; cy < 4; ++cy)
            for (int cx = 0; cx < 4; ++cx)
                EXPECT_EQ(InkInCell(set, cx, cy, 128), (cx + cy) % 2 == 0 ? area : 0) << cx << "," << cy;
    }
}

TEST(ToneSet, RoundDotPatternsGrowFromTheCentre)
{
    CToneSet set;
    ASSERT_TRUE(set.Build(1, 60, 600));
    const CImage1* p = set.GetPattern(20);  // trunc(20 / 128 x 49) = 7 pixels
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(CountSet(*p), 7);
    uint8_t centre, corner;
    p->GetPixel(&centre, 3, 3);
    p->GetPixel(&corner, 0, 0);
    EXPECT_EQ(centre, 1);
    EXPECT_EQ(corner, 0);
    // The second series fills from the corners.
    const CImage1* q = set.GetPattern(128 + 20);
    q->GetPixel(&centre, 3, 3);
    q->GetPixel(&corner, 0, 0);
    EXPECT_EQ(CountSet(*q), 7);
    EXPECT_EQ(centre, 0);
    EXPECT_EQ(corner, 1);

    // Disc series: the upper half is the inverse of the lower one.
    CToneSet big;
    ASSERT_TRUE(big.Build(1, 20, 1200));
    const int area = 42 * 42;
    EXPECT_EQ(CountSet(*big.GetPattern(0)), 0);
    // Pattern k pairs with 255 - k: 128 with 127 and 200 with 55.
    EXPECT_EQ(CountSet(*big.GetPattern(128)), area - CountSet(*big.GetPattern(127)));
    EXPECT_EQ(CountSet(*big.GetPattern(200)), area - CountSet(*big.GetPattern(55)));
    // In the disc series the share of ink follows level / 127; 64 gives about 0.504.
    EXPECT_NEAR(CountSet(*big.GetPattern(64)) / double(area), 64 / 127.0, 0.02);
    EXPECT_GT(CountSet(*big.GetPattern(127)), area * 97 / 100);
}

TEST(ToneSet, LinesFillRowsOrColumnsFromTheFirst)
{
    CToneSet h, v;
    ASSERT_TRUE(h.Build(2, 60, 600));
    ASSERT_TRUE(v.Build(3, 60, 600));
    for (int cy = 0; cy < 3; ++cy)
        for (int cx = 0; cx < 3; ++cx)
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x) {
                    const int px = cx * 10 + x, py = cy * 10 + y;
                    // With the last set pixel at trunc(level x 100 / 256), level 1 gives pixel 0
                    // alone, and level 254 gives 99, the whole cell.
                    EXPECT_EQ(h.DotAt(px, py, 1), x == 0 && y == 0);
                    EXPECT_EQ(v.DotAt(px, py, 1), x == 0 && y == 0);
                    EXPECT_EQ(h.DotAt(px, py, 254), 1);
                }
    // Level 30: trunc(3000 / 256) = 11, so pixels 0..11 are set: the first row and two of the second
    // (the first column and two of the second for vertical lines).
    const CImage1* hp = h.GetPattern(30);
    const CImage1* vp = v.GetPattern(30);
    EXPECT_EQ(CountSet(*hp), 12);
    uint8_t b;
    hp->GetPixel(&b, 9, 0);
    EXPECT_EQ(b, 1);
    // Pixel (1, 1) has index 11, the last one set; (2, 1) is index 12.
    hp->GetPixel(&b, 1, 1);
    EXPECT_EQ(b, 1);
    hp->GetPixel(&b, 2, 1);
    EXPECT_EQ(b, 0);
    vp->GetPixel(&b, 0, 9);
    EXPECT_EQ(b, 1);
    vp->GetPixel(&b, 1, 1);
    EXPECT_EQ(b, 1);
    vp->GetPixel(&b, 1, 2);
    EXPECT_EQ(b, 0);
}

TEST(ToneSet, LevelsInsideARunSwitchCellsInBayerOrder)
{
    CToneSet set;
    ASSERT_TRUE(set.Build(2, 60, 600));
    // Find a level whose blend position is 32.
    int level = -1;
    // The loop ends at the first match. A position of 32 is half way through a run, as the second
    // level of a two-level run has: 1 x 64 / 2.
    for (int k = 1; k < 255 && level < 0; ++k)
        if (set.GetLevelBlend(k) == 32)
            level = k;
    ASSERT_GE(level, 0);
    const int first = set.GetLevelFirst(level), next = set.GetLevelNext(level);
    const int lowInk = CountSet(*set.GetPattern(first)), highInk = CountSet(*set.GetPattern(next));
    ASSERT_LT(lowInk, highInk);
    for (int cy = 0; cy < 8; ++cy)
        for (int cx = 0; cx < 8; ++cx) {
            // The matrix is laid over cells, not pixels. Values 0 to 32 take the next pattern, 33
            // cells of 64.
            const int q = set.GetBayer(cx + 8 * cy);
            EXPECT_EQ(InkInCell(set, cx, cy, level), q <= 32 ? highInk : lowInk) << cx << "," << cy;
        }
    // Run bookkeeping: every level of a run shares its first and next level.
    for (int k = first; k < next; ++k) {
        EXPECT_EQ(set.GetLevelFirst(k), first);
        EXPECT_EQ(set.GetLevelNext(k), next);
        EXPECT_EQ(set.GetLevelBlend(k), (k - first) * 64 / (next - first));
    }
}

// Round dots: inside a run the even cells switch in Bayer order along the 45-degree grid; the row index
// cy - l is mostly negative and is taken as its low 3 bits.
TEST(ToneSet, RoundDotRunsDitherAlongTheDiagonalGrid)
{
    CToneSet set;
    ASSERT_TRUE(set.Build(1, 60, 600));
    int level = -1;
    // The run that ends at 128 is left out because its cells switch to full ones, which is checked
    // at the end.
    for (int k = 1; k < 128 && level < 0; ++k)
        if (set.GetLevelBlend(k) > 0 && set.GetLevelNext(k) != 128)
            level = k;
    ASSERT_GE(level, 0);
    const int b = set.GetLevelBlend(level);
    const int low = CountSet(*set.GetPattern(set.GetLevelFirst(level)));
    const int high = CountSet(*set.GetPattern(set.GetLevelNext(level)));
    ASSERT_LT(low, high);
    int lows = 0, highs = 0;
    for (int cy = 0; cy < 16; ++cy)
        for (int cx = 0; cx < 16; ++cx) {
            const int ink = InkInCell(set, cx, cy, level);
            // Below half tone the odd cells of the checkerboard carry no ink.
            if ((cx + cy) % 2) {
                EXPECT_EQ(ink, 0);
                continue;
            }
            // For cell (2, 0), l = 2 + 1 = 3 and the row is (0 - 3) & 7 = 5, so the matrix index
            // is 3 + 40 = 43.
            const int l = cx + (cx + cy) / 2;
            const int q = set.GetBayer((l & 7) + 8 * ((cy - l) & 7));
            EXPECT_EQ(ink, b < q ? low : high) << cx << "," << cy;
            (b < q ? lows : highs)++;
        }
    // Both kinds of cell must turn up, or the loop would have proved nothing about switching.
    EXPECT_GT(lows, 0);
    EXPECT_GT(highs, 0);

    // The last run below half tone fills whole cells where b >= q.
    const int last = 127;
    if (set.GetLevelBlend(last) > 0 && set.GetLevelNext(last) == 128) {
        const int cx = 2, cy = 0, l = 3;
        const int q = set.GetBayer((l & 7) + 8 * ((cy - l) & 7));
        EXPECT_EQ(InkInCell(set, cx, cy, last) == 49, set.GetLevelBlend(last) >= q);
    }
}

TEST(TonePattern, ModesAndThresholds)
{
    CTonePattern p;
    EXPECT_EQ(p.GetMode(), 0);
    EXPECT_EQ(p.GetToneSet().GetKind(), 1);
    EXPECT_EQ(p.GetToneSet().GetCellWidth(), 7);
    // At level 128 the cell at (0, 0) is full and its neighbour, from column 7 on, is blank.
    EXPECT_EQ(p.ToneDotAt(0, 0, 128), true);
    EXPECT_EQ(p.ToneDotAt(7, 0, 128), false);

    p.SetToneMode(1);
    EXPECT_FALSE(p.ToneDotAt(3, 3, 127));
    EXPECT_TRUE(p.ToneDotAt(3, 3, 128));

    p.SetToneMode(2);
    int inked = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            inked += p.ToneDotAt(x, y, 1);
            EXPECT_TRUE(p.ToneDotAt(x, y, 241));
            EXPECT_FALSE(p.ToneDotAt(x, y, 0));
        }
    EXPECT_EQ(inked, 4) << "one pixel in 16";
    EXPECT_TRUE(p.ToneDotAt(4, 4, 1));

    struct Case {
        int mode, x, y, level;
        bool ink;
    };
    // A matrix value m gives the threshold 16 x m, and ink needs a level above it: 15 gives 240,
    // so 240 stays clear and 241 inks.
    const Case cases[] = {
        {3, 1, 0, 16, false}, {3, 1, 0, 17, true},   // matrix 1: threshold 16
        {3, 0, 1, 64, false}, {3, 0, 1, 65, true},   // matrix 4
        {4, 1, 0, 64, false}, {4, 1, 0, 65, true},   // matrix 4 x 1 + 0
        {4, 3, 3, 240, false}, {4, 3, 3, 241, true}, // matrix 15
    };
    for (const Case& c : cases) {
        p.SetToneMode(c.mode);
        EXPECT_EQ(p.ToneDotAt(c.x, c.y, c.level), c.ink) << c.mode << " " << c.x << "," << c.y << " " << c.level;
    }

    CTonePattern lines;
    lines.SetScreen(30, 600);
    lines.SetToneMode(0);
    // 600 / 30 / sqrt(2) is about 14.1.
    EXPECT_EQ(lines.GetToneSet().GetCellWidth(), 14);
}

TEST(DiscAA1, EdgesBySubSamplesAndRefusals)
{
    CImage1 img(8, 8);
    img.Fill(0);
    // No radius, a negative one and a disc wholly left of the image are refused, and the image
    // stays blank.
    EXPECT_FALSE(DrawDiscAA1(Params(1, 5, 1, 1), img, {4, 4, 0}));
    EXPECT_FALSE(DrawDiscAA1(Params(1, 5, 1, 1), img, {4, 4, -1}));
    EXPECT_FALSE(DrawDiscAA1(Params(1, 5, 1, 1), img, {-20, 4, 3}));
    EXPECT_EQ(CountSet(img), 0);

    // Two samples per pixel (grid 2, every second row): one hit is 127/255 and stays clear.
    ASSERT_TRUE(DrawDiscAA1(Params(1, 2, 1, 2), img, {0, 0, 1.5}));
    struct Case {
        int x, y;
        uint8_t bit;
    };
    // The two samples lie side by side in one row, so the edge differs by direction: (0, 1) takes
    // both hits and is set, (1, 0) takes one and stays clear.
    const Case cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 1}, {1, 1, 0}, {2, 0, 0}};
    for (const Case& c : cases) {
        uint8_t b;
        img.GetPixel(&b, c.x, c.y);
        EXPECT_EQ(b, c.bit) << c.x << "," << c.y;
    }

    // Colour 0 clears.
    img.Fill(1);
    ASSERT_TRUE(DrawDiscAA1(Params(0, 5, 1, 1), img, {4, 4, 3}));
    uint8_t b;
    img.GetPixel(&b, 4, 4);
    EXPECT_EQ(b, 0);
    // (0, 0) is about 5.7 from the centre, outside radius 3, and keeps its 1.
    img.GetPixel(&b, 0, 0);
    EXPECT_EQ(b, 1);

    // A large disc covers about pi r^2 and is symmetric about its diagonal.
    CImage1 big(64, 64);
    big.Fill(0);
    ASSERT_TRUE(DrawDiscAA1(Params(1, 5, 1, 1), big, {32, 32, 20}));
    EXPECT_NEAR(CountSet(big), 3.14159265 * 400, 30);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t p, m;
            big.GetPixel(&p, x, y);
            // The centre lies on the diagonal, so swapping x and y must give the same pixel.
            big.GetPixel(&m, y, x);
            EXPECT_EQ(p, m) << x << "," << y;
        }
    big.GetPixel(&b, 32, 32);
    EXPECT_EQ(b, 1);
    // 21 rows below the centre, one past the radius.
    big.GetPixel(&b, 32, 53);
    EXPECT_EQ(b, 0);
}
