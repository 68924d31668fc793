/*
 * Checks the grid that records which parts of an image changed, and the list that keeps one such
 * grid per source image. A mark is split over the cells it touches, and each cell holds a dirty
 * state plus the union of its exact rectangles. The queries then read this back as full cell
 * squares, clipped rectangles, joined runs or overall bounds. A cell can be dirty with an empty
 * rectangle, so the cell and rectangle queries may disagree. The threaded test drains the list
 * while writers add to it, and compares the result with grids marked on one thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

#include "core/image/dirty_grid.h"
#include "core/image/image.h"

namespace {

using Rects = std::vector<TRect>;

// GetDirtyCells fills a vector passed by the caller; returning it lets the tests compare the cells
// in one expression.
Rects DirtyCells(const CDirtyGrid& g)
{
    Rects out;
    g.GetDirtyCells(out);
    return out;
}

}  // namespace

// One rectangle marked on a clean 300 x 200 grid of 128-pixel cells (3 x 2 cells).
TEST(DirtyGrid, MarkRectTable)
{
    struct Case {
        const char* name;
        TRect mark;
        // These squares aren't cut to the area: column 2 spans 256 to 384 although the area ends
        // at 300. The exact rectangles below do stop at 300 x 200.
        Rects cells;  // full squares of the dirty cells
        Rects rects;  // exact rectangles per cell
        // A run joins the rectangles of neighbouring dirty cells in one row of cells; rows are
        // never joined with each other.
        Rects runs;
        TRect bounds;
        TRect cellBounds;
    };
    // In the first case the mark (250, 150, 100, 100) is clipped to 50 x 50. The column edge at
    // 256 cuts that into widths 6 and 44, which the run joins again. The cell bounds cover columns
    // 1 and 2 of row 1: x from 128 to 384, y from 128 to 256.
    const Case cases[] = {
        {"crosses a column edge", {250, 150, 100, 100},
         {{128, 128, 128, 128}, {256, 128, 128, 128}},
         {{250, 150, 6, 50}, {256, 150, 44, 50}},
         {{250, 150, 50, 50}},
         {250, 150, 50, 50}, {128, 128, 256, 128}},
        {"crosses both edges", {100, 100, 60, 60},
         {{0, 0, 128, 128}, {128, 0, 128, 128}, {0, 128, 128, 128}, {128, 128, 128, 128}},
         {{100, 100, 28, 28}, {128, 100, 32, 28}, {100, 128, 28, 32}, {128, 128, 32, 32}},
         {{100, 100, 60, 28}, {100, 128, 60, 32}},
         {100, 100, 60, 60}, {0, 0, 256, 256}},
        {"whole area", {0, 0, 300, 200},
         {{0, 0, 128, 128}, {128, 0, 128, 128}, {256, 0, 128, 128},
          {0, 128, 128, 128}, {128, 128, 128, 128}, {256, 128, 128, 128}},
         {{0, 0, 128, 128}, {128, 0, 128, 128}, {256, 0, 44, 128},
          {0, 128, 128, 72}, {128, 128, 128, 72}, {256, 128, 44, 72}},
         {{0, 0, 300, 128}, {0, 128, 300, 72}},
         {0, 0, 300, 200}, {0, 0, 384, 256}},
        {"huge, far past every side", {-1000000000, -1000000000, 2000000000, 2000000000},
         {{0, 0, 128, 128}, {128, 0, 128, 128}, {256, 0, 128, 128},
          {0, 128, 128, 128}, {128, 128, 128, 128}, {256, 128, 128, 128}},
         {{0, 0, 128, 128}, {128, 0, 128, 128}, {256, 0, 44, 128},
          {0, 128, 128, 72}, {128, 128, 128, 72}, {256, 128, 44, 72}},
         {{0, 0, 300, 128}, {0, 128, 300, 72}},
         {0, 0, 300, 200}, {0, 0, 384, 256}},
        {"negative corner, clipped to the area", {-10, -10, 20, 20},
         {{0, 0, 128, 128}}, {{0, 0, 10, 10}}, {{0, 0, 10, 10}}, {0, 0, 10, 10}, {0, 0, 128, 128}},
        {"past the bottom-right corner", {290, 190, 50, 50},
         {{256, 128, 128, 128}}, {{290, 190, 10, 10}}, {{290, 190, 10, 10}}, {290, 190, 10, 10},
         {256, 128, 128, 128}},
        // Inside the last cell's square but outside the area: the cell is dirty, its rectangle empty.
        {"right of the area, inside the last cell", {300, 0, 10, 10},
         {{256, 0, 128, 128}}, {}, {}, {}, {256, 0, 128, 128}},
        {"zero width", {5, 5, 0, 10}, {{0, 0, 128, 128}}, {}, {}, {}, {0, 0, 128, 128}},
        // A negative side must not leave a negative rectangle in the cell.
        {"negative width", {10, 0, -5, 10}, {{0, 0, 128, 128}}, {}, {}, {}, {0, 0, 128, 128}},
        {"negative, no cell there", {-50, -50, 10, 10}, {}, {}, {}, {}, {}},
        {"beyond the last cell", {400, 0, 10, 10}, {}, {}, {}, {}, {}},
        {"empty", {}, {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDirtyGrid g(300, 200, 128);
        ASSERT_EQ(g.Cols(), 3);
        ASSERT_EQ(g.Rows(), 2);
        g.MarkRect(c.mark);
        EXPECT_EQ(DirtyCells(g), c.cells);
        EXPECT_EQ(g.GetDirtyRects(), c.rects);
        EXPECT_EQ(g.GetDirtyRuns(), c.runs);
        EXPECT_EQ(g.GetBounds(), c.bounds);
        EXPECT_EQ(g.GetCellBounds(), c.cellBounds);
        // Clean means that no cell is dirty, not that there is nothing to repaint: the zero-width
        // mark has empty bounds, yet the grid isn't clean.
        EXPECT_EQ(g.IsClean(), c.cells.empty());
    }
}

TEST(DirtyGrid, MarksAccumulatePerCell)
{
    CDirtyGrid g(300, 200);
    // The first two marks fall in cell (0, 0), so they merge into one rectangle from (10, 10) to
    // (25, 35), which is 15 x 25. The third starts at x = 130, in the next cell, and stays
    // separate.
    g.MarkRect(10, 10, 5, 5);
    g.MarkRect(20, 30, 5, 5);
    g.MarkRect(130, 10, 5, 5);
    EXPECT_EQ(g.GetDirtyRects(), (Rects{{10, 10, 15, 25}, {130, 10, 5, 5}}));
    EXPECT_EQ(g.CellAt(0, 0)->rect, TRect(10, 10, 15, 25));
    // Indices outside the grid give a null pointer, so a caller must check the result before
    // reading the cell.
    EXPECT_EQ(g.CellAt(3, 0), nullptr);
    EXPECT_EQ(g.CellAt(0, -1), nullptr);

    // A cell marked without a rectangle is dirty but adds no rectangle.
    g.MarkCell(2, 1, nullptr);
    g.MarkCell(3, 1, nullptr);  // outside: ignored
    EXPECT_EQ(DirtyCells(g), (Rects{{0, 0, 128, 128}, {128, 0, 128, 128}, {256, 128, 128, 128}}));
    // The bounds reach from x = 10 to 130 + 5 = 135, hence the width 125. Cell (2, 1) is dirty but
    // has no rectangle to widen them.
    EXPECT_EQ(g.GetBounds(), TRect(10, 10, 125, 25));
}

TEST(DirtyGrid, RunsBreakAtGapsAndEndAtTheLastColumn)
{
    CDirtyGrid g(640, 256);  // 5 x 2 cells
    g.MarkRect(10, 10, 10, 10);     // cell (0, 0)
    g.MarkRect(200, 20, 100, 10);   // cells (1, 0), (2, 0)
    g.MarkCell(3, 0, nullptr);      // dirty without a rectangle: breaks the run
    g.MarkRect(520, 5, 10, 10);     // cell (4, 0), the last column
    g.MarkRect(130, 200, 400, 10);  // cells (1, 1) to (4, 1)
    // The first run is the union of cells 0 to 2, x from 10 to 300 and y from 10 to 30, although
    // nothing between x = 20 and 200 was marked. Adjacent dirty cells are enough for joining. Row
    // 1 forms a single run from 130 to 530.
    EXPECT_EQ(g.GetDirtyRuns(), (Rects{{10, 10, 290, 20}, {520, 5, 10, 10}, {130, 200, 400, 10}}));

    // The vector starts with a stale rectangle, which GetRects must replace and not append to.
    Rects out{{1, 1, 1, 1}};
    g.GetRects(out, false);
    EXPECT_EQ(out, g.GetDirtyRects());
    // Each row gives four rectangles: cells 0, 1, 2 and 4 in the first, cells 1 to 4 in the
    // second. Cell (3, 0) has none.
    EXPECT_EQ(out.size(), 8u);
    g.GetRects(out, true);
    EXPECT_EQ(out, g.GetDirtyRuns());
}

TEST(DirtyGrid, CoveragePercent)
{
    CDirtyGrid g(300, 200);
    // A clean grid reports 100, so this value can't be used to tell whether anything is dirty.
    EXPECT_EQ(g.GetCoveragePercent(), 100);
    g.MarkRect(0, 0, 10, 10);
    g.MarkRect(200, 0, 10, 10);
    // The bounds are 210 x 10 = 2100 pixels and the two rectangles cover 200 of them; 9.52 is cut
    // down to 9.
    EXPECT_EQ(g.GetCoveragePercent(), 9);  // 200 x 100 / 2100
    // This mark fills the gap. The two cells now hold 128 x 10 and 82 x 10, together 2100 pixels,
    // the same as the bounds.
    g.MarkRect(0, 0, 210, 10);
    EXPECT_EQ(g.GetCoveragePercent(), 100);
}

// Besides being dirty, a cell remembers whether it was already handed out. Taking changes that
// memory alone, so repeated calls return just the cells that became dirty since the last one.
TEST(DirtyGrid, TakeNewDirtyCells)
{
    CDirtyGrid g(300, 200);
    Rects out;
    g.MarkRect(250, 150, 100, 100);
    g.TakeNewDirtyCells(out);
    EXPECT_EQ(out, (Rects{{128, 128, 128, 128}, {256, 128, 128, 128}}));
    g.TakeNewDirtyCells(out);
    EXPECT_TRUE(out.empty());

    // Marking a taken cell again does not make it new; a new cell is.
    g.MarkRect(130, 130, 5, 5);
    g.MarkRect(0, 0, 5, 5);
    g.TakeNewDirtyCells(out);
    EXPECT_EQ(out, (Rects{{0, 0, 128, 128}}));
    EXPECT_EQ(DirtyCells(g).size(), 3u);  // taken cells stay dirty

    // Clearing a cell also forgets that it was taken, so the next mark makes it new again. Clear
    // does the same for the whole grid below.
    g.ClearCell(1, 1);
    g.MarkRect(130, 130, 5, 5);
    g.TakeNewDirtyCells(out);
    EXPECT_EQ(out, (Rects{{128, 128, 128, 128}}));

    g.Clear();
    EXPECT_TRUE(g.IsClean());
    g.MarkRect(250, 150, 100, 100);
    g.TakeNewDirtyCells(out);
    EXPECT_EQ(out, (Rects{{128, 128, 128, 128}, {256, 128, 128, 128}}));
}

TEST(DirtyGrid, AssignmentKeepsTheChanges)
{
    CDirtyGrid src(300, 200);
    src.MarkRect(250, 150, 100, 100);

    // Onto a grid of another geometry, onto a cleared grid of the same geometry, and by copy construction.
    CDirtyGrid other(50, 50, 16);
    other.MarkRect(0, 0, 5, 5);
    CDirtyGrid same(300, 200);
    same.MarkRect(0, 0, 5, 5);
    // Clearing leaves a grid with matching geometry but no marks. Assign must still copy the cells
    // here and not stop because the sizes agree.
    same.Clear();
    other = src;
    same.Assign(src);
    const CDirtyGrid copy(src);
    const CDirtyGrid* grids[] = {&other, &same, &copy};
    for (const CDirtyGrid* g : grids) {
        EXPECT_EQ(g->Width(), 300);
        EXPECT_EQ(g->Cols(), 3);
        EXPECT_EQ(g->CellSize(), 128);
        EXPECT_FALSE(g->IsClean());
        EXPECT_EQ(g->GetBounds(), TRect(250, 150, 50, 50));
        EXPECT_EQ(g->GetDirtyRects(), src.GetDirtyRects());
        EXPECT_EQ(DirtyCells(*g), DirtyCells(src));
    }

    // A clean source leaves a clean grid.
    other = CDirtyGrid(300, 200);
    EXPECT_TRUE(other.IsClean());
    EXPECT_TRUE(other.GetDirtyRects().empty());
}

TEST(DirtyGrid, GeometryAndReset)
{
    const CDirtyGrid def;
    EXPECT_EQ(def.Width(), 128);
    EXPECT_EQ(def.Cols() * def.Rows(), 1);
    EXPECT_EQ(def.CellSize(), 128);
    EXPECT_TRUE(def.IsClean());

    // A cell size of 0 gives an empty grid with no columns, while CellSize still reports 128, so
    // nothing divides by zero. Later marks are ignored.
    CDirtyGrid none(300, 200, 0);
    EXPECT_EQ(none.Width(), 0);
    EXPECT_EQ(none.Cols(), 0);
    EXPECT_EQ(none.CellSize(), 128);
    none.MarkRect(0, 0, 10, 10);
    EXPECT_TRUE(none.IsClean());

    // Negative sides cover nothing.
    CDirtyGrid negative(-300, 200);
    EXPECT_EQ(negative.Cols(), 0);
    negative.MarkRect(-200, 0, 100, 100);
    EXPECT_TRUE(negative.IsClean());

    CDirtyGrid g(300, 200);
    g.MarkRect(0, 0, 10, 10);
    // With unchanged geometry the last argument decides: false keeps the marks. A cell size of -1
    // leaves the grid as it was even though the argument is true.
    g.Reset(300, 200, 128, false);
    EXPECT_EQ(g.GetBounds(), TRect(0, 0, 10, 10));
    g.Reset(300, 200, -1, true);
    EXPECT_EQ(g.GetBounds(), TRect(0, 0, 10, 10));
    g.Reset(300, 200, 128, true);
    EXPECT_TRUE(g.IsClean());

    g.MarkRect(0, 0, 10, 10);
    // New geometry drops the marks even with false, because the old cells no longer fit. A width
    // of 257 needs five 64-pixel columns, the last one just a single pixel wide.
    g.Reset(257, 64, 64, false);
    EXPECT_EQ(g.Cols(), 5);
    EXPECT_EQ(g.Rows(), 1);
    EXPECT_TRUE(g.IsClean());
    g.MarkRect(250, 0, 100, 100);
    EXPECT_EQ(DirtyCells(g), (Rects{{192, 0, 64, 64}, {256, 0, 64, 64}}));
    // Clipping at the right edge leaves 257 - 250 = 7 columns. They lie in cells 3 and 4, split at
    // x = 256.
    EXPECT_EQ(g.GetBounds(), TRect(250, 0, 7, 64));
}

// Merging works between grids of different cell sizes because it marks the source's rectangles
// again in the target's own cells.
TEST(DirtyGrid, MergeCarriesExactRectanglesOnly)
{
    CDirtyGrid fine(300, 200, 16);
    fine.MarkRect(100, 100, 60, 60);
    fine.MarkCell(0, 0, nullptr);  // dirty without a rectangle: not carried over
    CDirtyGrid g(300, 200);
    g.MarkRect(290, 190, 5, 5);
    g.Merge(fine);
    EXPECT_EQ(DirtyCells(g), (Rects{{0, 0, 128, 128}, {128, 0, 128, 128}, {0, 128, 128, 128},
                                    {128, 128, 128, 128}, {256, 128, 128, 128}}));
    EXPECT_EQ(g.GetBounds(), TRect(100, 100, 195, 95));
    // Had the fine cell marked without a rectangle been carried over, this rectangle would start
    // at 0. It is just the part of the 60 x 60 mark left of and above 128.
    EXPECT_EQ(g.CellAt(0, 0)->rect, TRect(100, 100, 28, 28));
}

TEST(DirtyRegionList, OneGridPerSource)
{
    koru::CImage32 a(300, 200), b(64, 64);
    CDirtyRegionList list;
    // The rectangle starts out non-empty, so the query has to overwrite it even when the list has
    // no entry.
    TRect r(1, 1, 1, 1);
    list.GetFirstBounds(r);
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_EQ(list.FirstSource(), nullptr);

    // Empty and negative sizes must not create an entry. This differs from the grid itself, where
    // a zero-width mark still makes its cell dirty.
    list.MarkDirty(&a, 10, 10, 0, 5);
    list.MarkDirty(&a, 10, 10, 5, -1);
    EXPECT_EQ(list.Count(), 0);

    list.MarkDirty(&a, 250, 150, 100, 100);
    list.MarkDirty(&b, 60, 60, 10, 10);
    list.MarkDirty(&a, 0, 0, 10, 10);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FirstSource(), &a);
    EXPECT_EQ(list.EntryAt(1).source, &b);
    EXPECT_EQ(list.EntryAt(0).grid.Width(), 300);
    // The first mark on this source crosses a column edge and gives two rectangles; the later one
    // at the origin adds the third to the same grid.
    EXPECT_EQ(list.EntryAt(0).grid.GetDirtyRects().size(), 3u);

    list.GetBounds(r, &a);
    EXPECT_EQ(r, TRect(0, 0, 300, 200));
    list.GetBounds(r, &b);
    EXPECT_EQ(r, TRect(60, 60, 4, 4));  // clipped to the source's size
    list.GetFirstBounds(r);
    EXPECT_EQ(r, TRect(0, 0, 300, 200));
    koru::CImage32 c(8, 8);
    // The rectangle still holds the previous answer, so an unknown source must reset it, not leave
    // it alone.
    list.GetBounds(r, &c);
    EXPECT_TRUE(r.IsEmpty());

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    list.MarkDirty(&b, 0, 0, 1, 1);
    EXPECT_EQ(list.Count(), 1);
}

// Drawing threads add while the repaint drains: every rectangle reaches exactly one drain, and a drained entry
// is never touched again by an add (run under the thread sanitizer build too).
TEST(DirtyRegionListThreaded, AddsWhileDrainedLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kAdds = 2000;
    koru::CImage32 screen(512, 512), overlay(64, 64);
    CDirtyRegionList list;
    std::atomic<int> running{kThreads};
    std::atomic<int> drains{0};
    // Thread t marks 1 x 1 rectangles in column band t of the screen and, every 7th add, one of the overlay.
    auto rectOf = [](int t, int i) { return TRect(t * 128 + i % 128, (i / 128) * 8 % 512, 1, 1); };
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < kAdds; ++i) {
                // Half way, wait for a drain, so one always runs while the writers add.
                if (i == kAdds / 2)
                    while (drains.load() == 0)
                        std::this_thread::yield();
                const TRect r = rectOf(t, i);
                list.AddLocked(&screen, r.x, r.y, r.w, r.h);
                if (i % 7 == 0)
                    list.AddLocked(&overlay, t, i % 64, 1, 1);
            }
            // The count drops after the thread's last add, so zero tells the draining loop that no
            // more rectangles will come.
            running.fetch_sub(1);
        });

    // These grids are touched by the main thread alone, so the merging itself needs no lock.
    CDirtyGrid gotScreen(512, 512), gotOverlay(64, 64);
    std::vector<TDirtyRegion> taken;
    auto drain = [&] {
        list.TakeAll(taken);
        // The entry order depends on which source was added first after a drain, so the target
        // grid is chosen by the source pointer and not by position.
        for (const TDirtyRegion& entry : taken)
            (entry.source == &screen ? gotScreen : gotOverlay).Merge(entry.grid);
        ++drains;
    };
    while (running.load() > 0)
        drain();
    for (std::thread& w : writers)
        w.join();
    // Adds may land after the loop's last drain and before the final count reaches zero; this
    // drain, made after the joins, collects them.
    drain();
    EXPECT_EQ(list.Count(), 0);
    // The writers can't pass half way before one drain has finished, and the drain after the joins
    // makes at least two.
    EXPECT_GT(drains, 1);

    CDirtyGrid wantScreen(512, 512), wantOverlay(64, 64);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kAdds; ++i) {
            // The order of marks doesn't matter, as each cell keeps a union, so one thread can
            // build the expected grids with the same formula.
            wantScreen.MarkRect(rectOf(t, i));
            if (i % 7 == 0)
                wantOverlay.MarkRect(t, i % 64, 1, 1);
        }
    EXPECT_EQ(gotScreen.GetDirtyRects(), wantScreen.GetDirtyRects());
    EXPECT_EQ(gotOverlay.GetDirtyRects(), wantOverlay.GetDirtyRects());
}

TEST(DirtyRegionList, TakeAllAndTheOtherNames)
{
    koru::CImage32 a(300, 200);
    CDirtyRegionList list;
    list.Add(&a, TRect(10, 10, 5, 5));
    list.Add(&a, TRect(200, 150, 10, 10));
    list.Add(&a, TRect(0, 0, 0, 9));  // empty: nothing
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetFirstSource(), &a);
    // The union runs from (10, 10) to (210, 160), hence 200 x 150; the empty rectangle leaves it
    // unchanged.
    EXPECT_EQ(list.GetBounds(), TRect(10, 10, 200, 150));

    // Three old entries show that TakeAll replaces the vector's content: one entry must remain
    // afterwards.
    std::vector<TDirtyRegion> taken(3);
    list.TakeAll(taken);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].grid.GetBounds(), TRect(10, 10, 200, 150));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.GetBounds().IsEmpty());
}
