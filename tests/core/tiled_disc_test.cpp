/*
 * Checks growing and shrinking of tiled 8-bit masks by a disc, from the table of disc rows up to
 * the whole operation. Masks come from a fixed seed or a formula, are processed in place and read
 * back into a flat vector, then compared with a per-pixel search on small images or with
 * tiled_disc_reference on large ones. Further tests count the pixels of small shapes, stop runs
 * from the progress callback and slide a window extreme along a row. The threading switch and the
 * clock source are process-wide, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include "core/raster/disc_geometry.h"
#include "core/tile/tiled_disc.h"
#include "core/tile/tiled_image.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"

using namespace koru;

namespace {

// Pixel (x, y) lands at y * width + x, the layout BruteDisc also uses, so two results compare with
// one EXPECT_EQ whatever tiles lie behind them.
std::vector<uint8_t> TiledDiscPixels(const CImageTile8& m)
{
    std::vector<uint8_t> out(size_t(m.Width()) * m.Height());
    for (int y = 0; y < m.Height(); ++y)
        for (int x = 0; x < m.Width(); ++x)
            m.GetPixel(&out[size_t(y) * m.Width() + x], x, y);
    return out;
}

// The maximum (minimum) over dx dx + dy dy <= r r, pixel by pixel; outside reads 0 for the minimum and
// takes no part in the maximum.
std::vector<uint8_t> BruteDisc(const std::vector<uint8_t>& px, int w, int h, int r, bool maximum)
{
    std::vector<uint8_t> out(px.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Both start values are neutral: 0 never beats a maximum and 255 never beats a
            // minimum. For the minimum an outside neighbour counts as 0, so x = 1 with r = 2
            // reaches sx = -1 and comes out 0.
            int best = maximum ? 0 : 255;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    if (dx * dx + dy * dy > r * r)
                        continue;
                    const int sx = x + dx, sy = y + dy;
                    const bool inside = sx >= 0 && sy >= 0 && sx < w && sy < h;
                    const int v = inside ? px[size_t(sy) * w + sx] : 0;
                    if (maximum && inside)
                        best = std::max(best, v);
                    if (!maximum)
                        best = std::min(best, v);
                }
            out[size_t(y) * w + x] = uint8_t(best);
        }
    return out;
}

// Zeros are not written and rely on the image reading 0 after Resize. px must hold w * h values. A
// failed ASSERT_TRUE leaves only this helper, not the test that called it.
void TiledDiscLoad(CImageTile8& m, const std::vector<uint8_t>& px, int w, int h)
{
    ASSERT_TRUE(m.Resize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[size_t(y) * w + x])
                m.SetPixel(x, y, px[size_t(y) * w + x]);
}

}  // namespace

TEST(DiscSpans, TableCoversTheIntegerDisc)
{
    for (int r : {0, 1, 2, 5, 17}) {
        std::vector<TDiscSpan> spans;
        DiscSpanTable(spans, r);
        ASSERT_EQ(spans.size(), size_t(2 * r + 1));
        for (size_t i = 0; i < spans.size(); ++i) {
            // Rows come in ascending dy with the centre row at index r, so r = 0 gives a single
            // row of one pixel.
            const int dy = int(i) - r;
            EXPECT_EQ(spans[i].y0, dy);
            EXPECT_EQ(spans[i].y1, dy);
            EXPECT_EQ(spans[i].x0, -spans[i].x1);
            // x1 is the largest dx inside the disc.
            EXPECT_LE(spans[i].x1 * spans[i].x1 + dy * dy, r * r);
            // Together with the check above this pins x1 exactly: for r = 5 and dy = 3, x1 is 4,
            // because 16 + 9 = 25 still fits and 25 + 9 = 34 does not.
            EXPECT_GT((spans[i].x1 + 1) * (spans[i].x1 + 1) + dy * dy, r * r);
        }
    }
}

TEST(DiscGrow, ExtendAndShrinkMatchTheBruteForceDisc)
{
    struct Case {
        const char* name;
        int w, h, r;
        int fill;  // 0 sparse noise, 1 dense noise, 2 one pixel of 128, 3 full with one hole
    };
    const Case cases[] = {
        {"sparse partial values across tiles", 150, 140, 4, 0},
        {"dense noise", 40, 37, 3, 1},
        {"one partial pixel radius 10", 30, 30, 10, 2},
        {"full with a hole", 20, 18, 2, 3},
        {"radius past the image", 9, 7, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> px(size_t(c.w) * c.h, 0);
        // Seeded anew for each case, so a case gets the same pixels whichever cases run before it.
        std::mt19937 rng(11);
        for (uint8_t& v : px) {
            if (c.fill == 0 && rng() % 97 == 0)
                v = uint8_t(rng() % 256);
            if (c.fill == 1 && rng() % 2)
                v = uint8_t(1 + rng() % 255);
            if (c.fill == 3)
                v = 255;
        }
        // The single pixel and the hole are placed after the loop, which for fill 3 writes 255
        // everywhere and would overwrite the hole.
        if (c.fill == 2)
            px[size_t(15) * c.w + 15] = 128;
        if (c.fill == 3)
            px[size_t(9) * c.w + 10] = 0;
        for (bool maximum : {true, false}) {
            // The operation works in place, so each direction starts from a newly loaded image
            // while px stays the untouched input for BruteDisc.
            CImageTile8 m;
            TiledDiscLoad(m, px, c.w, c.h);
            ASSERT_TRUE(maximum ? m.ExtendDisc(c.r, nullptr) : m.ShrinkDisc(c.r, nullptr));
            EXPECT_EQ(TiledDiscPixels(m), BruteDisc(px, c.w, c.h, c.r, maximum)) << (maximum ? "extend" : "shrink");
        }
    }
}

// A grey mask over several tiles and edge tiles: uniform tiles of 0 and 255, a tile of dense noise, a
// full region with holes, a soft-edged blob and sparse grey dots.
void MixedMask(CImageTile8& m, int w, int h, unsigned seed)
{
    ASSERT_TRUE(m.Resize(w, h));
    // Random numbers are drawn only in some branches, but in scan order, so two calls with equal
    // size and seed give equal masks. Changing a branch shifts all later draws.
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The blob around (60, 200) falls from 255 at its centre to 6 at its rim, where the
            // squared distance 2499 / 10 gives 249.
            uint8_t v = 0;
            if (x < 128 && y < 128)
                v = 255;
            else if (x >= 128 && x < 256 && y >= 128 && y < 256)
                v = uint8_t(rng() % 256);
            else if (x >= 256 && y < 100)
                v = rng() % 53 == 0 ? 0 : 255;
            else if ((x - 60) * (x - 60) + (y - 200) * (y - 200) < 50 * 50)
                v = uint8_t(255 - std::min(255, ((x - 60) * (x - 60) + (y - 200) * (y - 200)) / 10));
            else if (rng() % 211 == 0)
                v = uint8_t(1 + rng() % 255);
            if (v)
                m.SetPixel(x, y, v);
        }
    m.CompactAllTiles();
}

// The fast forms against the pixel-by-pixel reference, over the radii of the interface's typical range
// and past the image, on all threads and serially.
TEST(DiscGrow, MatchesTheReferenceOnGreyMasks)
{
    struct Case {
        int w, h, r;
        bool threads;
    };
    // With tiles of 128 pixels, 301 x 259 leaves a last column 45 wide and a last row 3 high, and
    // 130 x 129 leaves edges of 2 and 1. Radius 300 exceeds the height of 259, so each window is
    // cut at the top and the bottom.
    const Case cases[] = {
        {301, 259, 1, true}, {301, 259, 2, true}, {300, 259, 7, false}, {301, 259, 50, true},
        {301, 300, 100, true}, {260, 140, 100, false}, {301, 259, 300, true}, {130, 129, 7, true},
        // Several chunks across a row, windows inside the image and cut by either edge.
        {1300, 290, 100, true}, {1300, 290, 30, false},
    };
    for (const Case& c : cases) {
        for (bool maximum : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " r " << c.r << (maximum ? " extend" : " shrink")
                                            << (c.threads ? " threads" : " serial"));
            CImageTile8 fast, reference;
            // Both images take the radius as seed and so start out identical; each is then changed
            // in place by its own implementation.
            MixedMask(fast, c.w, c.h, unsigned(c.r));
            MixedMask(reference, c.w, c.h, unsigned(c.r));
            SetMultiThreadEnabled(c.threads);
            const bool ok = maximum ? fast.ExtendDisc(c.r, nullptr) : fast.ShrinkDisc(c.r, nullptr);
            // Switched back before the result is asserted, because a failing ASSERT_TRUE returns
            // at once and would leave later tests running serially. The reference therefore runs
            // with threads enabled in every case.
            SetMultiThreadEnabled(true);
            ASSERT_TRUE(ok);
            ASSERT_TRUE(maximum ? tiled_disc_reference::ExtendDisc(reference, c.r, nullptr)
                                : tiled_disc_reference::ShrinkDisc(reference, c.r, nullptr));
            EXPECT_EQ(TiledDiscPixels(fast), TiledDiscPixels(reference));
        }
    }
}

// A selection-like mask of only 0 and 255 (a large disc with a square hole): most output blocks settle at
// 255 or 0 before their last term, and most rows reuse the terms of the row above.
TEST(DiscGrow, HardEdgedMaskMatchesTheReference)
{
    constexpr int kW = 900, kH = 700;
    for (int r : {37, 100}) {
        for (bool maximum : {true, false}) {
            SCOPED_TRACE(testing::Message() << "r " << r << (maximum ? " extend" : " shrink"));
            CImageTile8 fast, reference;
            for (CImageTile8* m : {&fast, &reference}) {
                ASSERT_TRUE(m->Resize(kW, kH));
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        // The disc spans y 60 to 660, so growing by 100 runs past the top and
                        // bottom edges while growing by 37 stays inside. The hole is 70 wide; its
                        // middle column is 35 from the nearest set column, so both radii close it
                        // when growing.
                        const int dx = x - 430, dy = y - 360;
                        const bool hole = x >= 400 && x < 470 && y >= 300 && y < 420;
                        if (dx * dx + dy * dy <= 300 * 300 && !hole)
                            m->SetPixel(x, y, 255);
                    }
                m->CompactAllTiles();
            }
            ASSERT_TRUE(maximum ? fast.ExtendDisc(r, nullptr) : fast.ShrinkDisc(r, nullptr));
            ASSERT_TRUE(maximum ? tiled_disc_reference::ExtendDisc(reference, r, nullptr)
                                : tiled_disc_reference::ShrinkDisc(reference, r, nullptr));
            EXPECT_EQ(TiledDiscPixels(fast), TiledDiscPixels(reference));
        }
    }
}

TEST(DiscGrow, ShapesAndRadiusZero)
{
    CImageTile8 m;
    m.Resize(20, 20);
    m.SetPixel(10, 10, 255);
    const std::vector<uint8_t> before = TiledDiscPixels(m);
    ASSERT_TRUE(m.ExtendDisc(0, nullptr));
    ASSERT_TRUE(m.ShrinkDisc(0, nullptr));
    EXPECT_EQ(TiledDiscPixels(m), before);
    ASSERT_TRUE(m.ExtendDisc(2, nullptr));
    const std::vector<uint8_t> disc = TiledDiscPixels(m);
    // Radius 2 covers rows of 1, 3, 5, 3 and 1 pixels, 13 in all.
    EXPECT_EQ(std::count(disc.begin(), disc.end(), 255), 13);

    // The plus shape: row and column within r.
    CImageTile8 p;
    p.Resize(20, 20);
    p.SetPixel(10, 10, 77);
    ASSERT_TRUE(p.ExtendCross(3, nullptr));
    const std::vector<uint8_t> cross = TiledDiscPixels(p);
    // Four arms of 3 pixels and the centre make 13. The two reads below take the tip of the right
    // arm and a diagonal neighbour, which a disc of radius 3 would have filled.
    EXPECT_EQ(std::count(cross.begin(), cross.end(), 77), 13);
    uint8_t v = 0;
    p.GetPixel(&v, 13, 10);
    EXPECT_EQ(v, 77);
    p.GetPixel(&v, 11, 11);
    EXPECT_EQ(v, 0);

    // A plain image through the tiled form.
    CImage8 image(9, 9);
    image.Fill(uint8_t(0));
    *image.PixelAt(4, 4) = 200;
    ASSERT_TRUE(ExtendDiscImage8(image, 1));
    // Radius 1 reaches the direct neighbours only: (3, 3) is at squared distance 2 and stays 0.
    EXPECT_EQ(*image.PixelAt(4, 3), 200);
    EXPECT_EQ(*image.PixelAt(3, 3), 0);
}

namespace {
// Time moves by 1000 with each reading, so it depends on the number of readings and not on the
// speed of the machine. Atomic, since worker threads may read it too.
std::atomic<int64_t> g_tiledDiscNow{0};
int64_t TiledDiscSteppingClock()
{
    return g_tiledDiscNow += 1000;
}
std::atomic<int> g_calls{0};
// The number of the report that answers false, counted from 1. With -1 no report matches, because
// g_calls starts at 0 and only rises.
std::atomic<int> g_stopAt{0};
bool CountingProgress(TProgressInfo*)
{
    // Only the one matching report says stop; a later one would answer true again, so the run
    // itself has to remember that it was stopped.
    return ++g_calls != g_stopAt;
}
}  // namespace

// A stop at any report, the last included, leaves the mask byte for byte; serially the bands report one
// by one, so a stop also falls between them.
TEST(DiscGrow, AStoppedRunLeavesTheMaskUnchanged)
{
    SetClockSourceForTest(TiledDiscSteppingClock);
    // Variants 0 and 1 grow and shrink with threads, 2 and 3 do the same serially.
    for (int variant = 0; variant < 4; ++variant) {
        const bool maximum = variant % 2 == 0;
        SetMultiThreadEnabled(variant < 2);
        CImageTile8 m;
        m.Resize(300, 300);
        m.FillUniform8(255);
        // The single zeros make both directions change the mask: growing fills them and shrinking
        // widens them. On a uniform mask a partial write could go unnoticed.
        for (int i = 0; i < 300; i += 7)
            m.SetPixel(i, (i * 13) % 300, 0);
        const std::vector<uint8_t> before = TiledDiscPixels(m);
        auto run = [&](CImageTile8& img) {
            return maximum ? img.ExtendDisc(5, CountingProgress) : img.ShrinkDisc(5, CountingProgress);
        };
        {
            CImageTile8 full;
            // The counting run completes and changes its image, so it works on a copy and m stays
            // as the input for the stopped runs.
            full.CopyFrom(m);
            g_calls = 0;
            g_stopAt = -1;
            ASSERT_TRUE(run(full));
        }
        const int reports = g_calls;
        // Three serial reports guarantee at least one stop strictly between the first and the
        // last.
        ASSERT_GE(reports, variant < 2 ? 1 : 3);
        // m is not rebuilt between stops: each stopped run must hand the next one the same mask.
        for (int stop = 1; stop <= reports; ++stop) {
            g_calls = 0;
            g_stopAt = stop;
            EXPECT_FALSE(run(m)) << stop;
            EXPECT_EQ(TiledDiscPixels(m), before) << stop;
        }
    }
    SetMultiThreadEnabled(true);
    SetClockSourceForTest(nullptr);
}

TEST(RunningExtreme, RingKeepsTheExtremeAsItSlides)
{
    // Against a plain maximum and minimum of the last n values.
    std::mt19937 rng(3);
    for (bool maximum : {true, false}) {
        CImageTile8 m;
        m.Resize(200, 1);
        std::vector<int> row(200);
        for (int x = 0; x < 200; ++x) {
            // Only 0, 60, 120 and 180 occur, so equal values often share a window and the extreme
            // must survive when just one of them leaves.
            row[size_t(x)] = int(rng() % 4) * 60;
            m.SetPixel(x, 0, uint8_t(row[size_t(x)]));
        }
        TRunningExtreme e;
        e.SetMaximum(maximum);
        const int n = 5;
        e.Fill(m, -2, 0, n);  // two values outside read 0
        // x is the left end of the window. The first window holds 0, 0 and row values 0 to 2; the
        // last starts at 195, after which there is no value left to push.
        for (int x = -2; x + n <= 200; ++x) {
            // Both start values lie outside the range of a pixel, so the first value of the window
            // replaces them.
            int want = maximum ? -1 : 256;
            for (int i = x; i < x + n; ++i) {
                const int v = i < 0 ? 0 : row[size_t(i)];
                want = maximum ? std::max(want, v) : std::min(want, v);
            }
            ASSERT_EQ(e.Extreme(), want) << x;
            if (x + n < 200)
                e.Push(row[size_t(x + n)]);
        }
    }
}
