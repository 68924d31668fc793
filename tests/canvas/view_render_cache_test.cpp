/*
 * Checks a cache of 128 x 128 view tiles: which slot a tile gets, which tiles are listed, what a
 * change makes stale or drops, and whether cached pixels equal a fresh composition. Most tests
 * call BuildTileList, which fills matching lists of canvas squares and work-image places, then
 * RenderTiles, then read the tiles or slots. The composer records its calls, so the tests also see
 * how much was composed and on which job slot. Two tests assign slots by hand and pass the tasks
 * to DispatchRenderTasks instead. The last test covers the view's dirty region list. The thread
 * settings and performance counters outlive a test, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "canvas/base/perf_counters.h"
#include "canvas/view_render_cache.h"
#include "core/image/image.h"
#include "core/util/parallel_for.h"
#include "document/document.h"
#include "document/layer.h"
#include "recording_view.h"
#include "tests/document/kind_images.h"
#include "tests/document/layer_stack.h"
#include "tile_composers.h"

namespace {

bool SameImage(const koru::CImage32& a, const koru::CImage32& b)
{
    // Sizes are compared first so that the row loop below stays inside both images.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.PixelAt(0, y), b.PixelAt(0, y), size_t(a.Width()) * 4) != 0)
            return false;
    return true;
}

// Every listed tile's cached image equals a fresh whole composition of its square.
void ExpectTilesUpToDate(CViewRenderCache& cache, CTileComposer& composer, double scale, int level)
{
    for (const TRect& square : cache.GetTileSquares()) {
        // The hit is required because GetTile composes a missing tile on the spot; without this
        // check a tile that was never rendered would still pass the pixel comparison.
        bool hit = false;
        koru::CImage32* tile = cache.GetTile(&composer, square.x, square.y, level, scale, hit);
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(hit) << square.x << "," << square.y;
        koru::CImage32 fresh(128, 128);
        // The fresh composition goes through the same composer, so it adds to the recorded calls.
        // Tests therefore copy the calls before using this helper and clear them before the next
        // render.
        composer.ComposeTile(fresh, square, level, scale, -1);
        EXPECT_TRUE(SameImage(*tile, fresh)) << square.x << "," << square.y;
    }
}

// Canvas, composer and cache wired together without real layers. The member order matters: the
// view needs the document, the composer needs the canvas and the cache needs the view, and members
// are constructed in the order declared. Painting does not tell the cache anything; a test has to
// call InvalidateRect for the painted area itself.
struct ViewRenderCacheTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};
    CRecordingView view{&doc};
    koru::CImage32 canvas{1024, 1024};
    CSampledComposer composer{canvas};
    CViewRenderCache cache{&view};

    void SetUp() override
    {
        doc.Reset(1024, 1024);
        Paint(TRect(0, 0, 1024, 1024), 1);
        SetMultiThreadEnabled(true);
        cache.SetComposer(&composer);
        cache.Resize(1024, 1024);
    }
    void TearDown() override { SetMultiThreadEnabled(true); }

    // A different colour for every canvas pixel of the rectangle and every seed.
    void Paint(const TRect& r, uint32_t seed)
    {
        // The hash is cut to 24 bits and alpha is forced to 255, so the pixels are opaque and a
        // stale tile shows up as a colour difference.
        for (int y = r.y; y < r.Bottom(); ++y)
            for (int x = r.x; x < r.Right(); ++x)
                *canvas.PixelAt(x, y) = 0xFF000000u | ((uint32_t(x) * 2654435761u + uint32_t(y) * 40503u + seed * 97u) &
                                                       0xFFFFFFu);
    }
    // Lists the whole canvas at the scale and renders it.
    void RenderAll(double scale, int level)
    {
        int ox = 0, oy = 0;
        // The work image is as large as the canvas, so at scale 1.0 this lists 8 x 8 squares of
        // 128, and at 0.5 it lists 4 x 4 squares of 256.
        cache.BuildTileList(1024, 1024, TRect(0, 0, 1024, 1024), scale, 1.0, 1.0, ox, oy);
        cache.RenderTiles(scale, level);
    }
    std::vector<CSampledComposer::TCall> Composes()
    {
        std::vector<CSampledComposer::TCall> out;
        for (const auto& c : composer.Calls())
            if (!c.outside)
                out.push_back(c);
        return out;
    }
};

}  // namespace

// The expected counts fit (w / 128 + 1) * (h / 128 + 1) * 16 in integer division. For 1920 x 1080
// that is 16 * 9 * 16 = 2304, and for 127 x 300 it is 1 * 3 * 16 = 48. A width of -5 divides to 0
// and counts like an empty one, giving 1 * 2 * 16 = 32.
TEST(ViewRenderCacheSlots, TableFollowsTheViewport)
{
    struct Case {
        int w, h, slots;
    };
    for (const Case& c : {Case{128, 128, 64}, Case{1920, 1080, 2304}, Case{0, 0, 16}, Case{127, 300, 48},
                          Case{-5, 200, 32}}) {
        // Each case starts from a new cache, which has 64 slots before any Resize; neither step
        // needs a view.
        CViewRenderCache cache(nullptr);
        EXPECT_EQ(cache.GetSlotCount(), 64);
        cache.Resize(c.w, c.h);
        EXPECT_EQ(cache.GetSlotCount(), c.slots) << c.w << "x" << c.h;
    }
}

TEST_F(ViewRenderCacheTest, FullTableEvictsOneLeastRecentlyUsedTilePerLookup)
{
    cache.Resize(1, 1);  // 16 slots
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(cache.FindOrAssignSlot(i * 128, 0, 1.0), i);
    // With a slot free nothing is evicted; a clean tile is found and used, not rendered.
    EXPECT_EQ(cache.FindOrAssignSlot(0, 0, 1.0), -1);
    bool hit = false;
    // Nothing has been composed yet, but the lookup is a hit: assigning a slot already counts the
    // tile as clean. A caller that receives a slot number must therefore render it, while -1 means
    // there is nothing to do. These two lookups also make tile 0 the most recently used.
    EXPECT_EQ(cache.GetTile(&composer, 0, 0, 0, 1.0, hit), cache.GetSlot(0).image);
    EXPECT_TRUE(hit);
    EXPECT_TRUE(composer.Calls().empty());
    EXPECT_EQ(cache.FindOrAssignSlot(15 * 128, 0, 1.0), 15);

    // Tile 1 is now the oldest: the next lookup drops it, and the new tile takes its slot.
    EXPECT_EQ(cache.FindOrAssignSlot(16 * 128, 0, 1.0), 1);
    EXPECT_EQ(cache.GetSlot(1).square, TRect(16 * 128, 0, 128, 128));
    // A null image marks an empty slot. The evicted slot is refilled in the same lookup, so the
    // full table has no hole that would end a later walk early.
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(cache.GetSlot(i).image, nullptr) << i;
    // Tile 1 again: tile 2 goes; rendering it serially composes it whole on job slot -1.
    koru::CImage32* tile = cache.GetTile(&composer, 128, 0, 0, 1.0, hit);
    EXPECT_FALSE(hit);
    EXPECT_EQ(tile, cache.GetSlot(2).image);
    ASSERT_EQ(Composes().size(), 1u);
    EXPECT_EQ(Composes()[0].rect, TRect(128, 0, 128, 128));
    EXPECT_EQ(Composes()[0].jobSlot, -1);
    // There have been twenty lookups: 15 to fill, two for tile 0, and one each for tiles 15, 16
    // and 1.
    EXPECT_GT(cache.GetUseCounter(), 16u);

    // A hole ends the walk: the tile of slot 5 is not found past the empty slot 3, which takes a second
    // copy of it.
    cache.DropTilesIn(3 * 128, 0, 1.0);
    EXPECT_EQ(cache.GetSlot(3).image, nullptr);
    EXPECT_EQ(cache.FindOrAssignSlot(5 * 128, 0, 1.0), 3);
    EXPECT_EQ(cache.GetSlot(3).square, cache.GetSlot(5).square);
}

TEST_F(ViewRenderCacheTest, PartialChangeAtLevelZero)
{
    // The counters are shared, so they are reset before counting and switched off and cleared at
    // the end.
    CPerfCounters& perf = GetPerfCounters();
    perf.SetEnabled(true);
    perf.ResetView();
    RenderAll(1.0, 0);
    ASSERT_EQ(cache.GetTileSquares().size(), 64u);
    EXPECT_EQ(perf.GetTicks(kPerfViewTiles), 64);
    std::vector<CSampledComposer::TCall> calls = Composes();
    ASSERT_EQ(calls.size(), 64u);
    for (const auto& c : calls) {
        EXPECT_GE(c.jobSlot, 0);  // on the parallel-for
        EXPECT_EQ(c.width, 128);
    }

    // Only the changed part of tile (0, 0) is stale; a parallel render composes just that.
    Paint(TRect(10, 10, 5, 5), 2);
    cache.InvalidateRect(TRect(10, 10, 5, 5), 1.0);
    // Tile (0, 0) heads the list, so it received slot 0 in the first render.
    EXPECT_EQ(cache.GetSlot(0).square, TRect(0, 0, 128, 128));
    EXPECT_EQ(cache.GetSlot(0).dirty, TRect(10, 10, 5, 5));
    composer.ClearCalls();
    perf.ResetView();
    RenderAll(1.0, 0);
    calls = Composes();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rect, TRect(10, 10, 5, 5));
    EXPECT_EQ(calls[0].width, 5);
    EXPECT_EQ(calls[0].height, 5);
    EXPECT_EQ(perf.GetTicks(kPerfViewTiles), 1);
    // Rendering has to clear the stale rectangle, or the tile would be composed again on every
    // later render.
    EXPECT_TRUE(cache.GetSlot(0).dirty.IsEmpty());
    ExpectTilesUpToDate(cache, composer, 1.0, 0);

    // Serially a stale tile composes whole.
    SetMultiThreadEnabled(false);
    Paint(TRect(300, 140, 3, 3), 3);
    cache.InvalidateRect(TRect(300, 140, 3, 3), 1.0);
    composer.ClearCalls();
    RenderAll(1.0, 0);
    calls = Composes();
    ASSERT_EQ(calls.size(), 1u);
    // Pixel (300, 140) lies in the square at (256, 128). All 128 x 128 pixels are composed here,
    // not just the 3 x 3 that changed.
    EXPECT_EQ(calls[0].rect, TRect(256, 128, 128, 128));
    EXPECT_EQ(calls[0].jobSlot, -1);
    ExpectTilesUpToDate(cache, composer, 1.0, 0);
    perf.SetEnabled(false);
    perf.ResetAll();
}

TEST_F(ViewRenderCacheTest, PartialChangeAtLevelOneTakesWholeLevelPixels)
{
    RenderAll(0.5, 1);
    ASSERT_EQ(cache.GetTileSquares().size(), 16u);
    // Squares are listed row by row: entry 5 of 4 columns is row 1, column 1, at 256 canvas pixels
    // per square.
    EXPECT_EQ(cache.GetTileSquares()[5], TRect(256, 256, 256, 256));
    // One level-1 pixel stands for 2 x 2 canvas pixels. The whole block (2, 2) to (3, 3) is
    // painted but only (3, 3) is invalidated, so the render has to widen the stale part to the
    // block.
    Paint(TRect(2, 2, 2, 2), 4);
    cache.InvalidateRect(TRect(3, 3, 1, 1), 0.5);
    // The stale rectangle is kept in canvas units as given; the rounding out to (2, 2, 2, 2) only
    // appears in the composed rectangle below.
    EXPECT_EQ(cache.GetSlot(0).dirty, TRect(3, 3, 1, 1));
    composer.ClearCalls();
    RenderAll(0.5, 1);
    const std::vector<CSampledComposer::TCall> calls = Composes();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rect, TRect(2, 2, 2, 2));
    EXPECT_EQ(calls[0].width, 1);
    EXPECT_EQ(calls[0].height, 1);
    // The composer samples the top left canvas pixel of the block, which lies outside the
    // invalidated pixel. The new colour arrives only because the rectangle was rounded out.
    EXPECT_EQ(*cache.GetSlot(0).image->PixelAt(1, 1), *canvas.PixelAt(2, 2));
    ExpectTilesUpToDate(cache, composer, 0.5, 1);
}

// Tiles of both levels share one table here, 64 + 16 = 80 of them, and the table is large enough
// that none is evicted.
TEST_F(ViewRenderCacheTest, InvalidationDropsCoveredSquaresAndOtherLevels)
{
    RenderAll(1.0, 0);
    RenderAll(0.5, 1);
    auto count = [&](double scale) {
        int n = 0;
        for (int i = 0; i < cache.GetSlotCount(); ++i)
            n += cache.GetSlot(i).image && cache.GetSlot(i).scale == scale;
        return n;
    };
    ASSERT_EQ(count(1.0), 64);
    ASSERT_EQ(count(0.5), 16);
    // Covers level-0 square (128, 0) whole and touches (256, 0): one level-0 tile goes, one goes stale, and
    // the two level-1 tiles under those squares go.
    cache.InvalidateRect(TRect(128, 0, 200, 128), 1.0);
    // The rectangle spans x 128 to 327. It covers square 128..255, which is dropped, and reaches
    // 72 pixels into 256..383, which stays but goes stale. At level 1 the squares at x 0 and 256
    // are dropped, leaving 16 - 2 = 14.
    EXPECT_EQ(count(1.0), 63);
    EXPECT_EQ(count(0.5), 14);
    int stale = 0;
    for (int i = 0; i < cache.GetSlotCount(); ++i) {
        const TRenderTile& t = cache.GetSlot(i);
        if (t.image && !t.dirty.IsEmpty()) {
            ++stale;
            EXPECT_EQ(t.square, TRect(256, 0, 128, 128));
            // The stale part is relative to the tile's own corner: 328 - 256 = 72 columns starting
            // at 0.
            EXPECT_EQ(t.dirty, TRect(0, 0, 72, 128));
        }
    }
    EXPECT_EQ(stale, 1);
    // Empty rectangles change nothing; a square covered at level 1 drops every level's tiles under it.
    cache.InvalidateRect(TRect(5, 5, 0, 9), 1.0);
    cache.InvalidateRect(TRect(), 1.0);
    EXPECT_EQ(count(1.0), 63);
    cache.InvalidateRect(TRect(512, 512, 256, 256), 0.5);
    // The 256 square holds four level-0 tiles, so 63 - 4 = 59, and one level-1 tile, so 14 - 1 =
    // 13.
    EXPECT_EQ(count(1.0), 59);
    EXPECT_EQ(count(0.5), 13);
    Paint(TRect(0, 0, 1024, 1024), 5);
    cache.InvalidateRect(TRect(0, 0, 1024, 1024), 1.0);
    EXPECT_EQ(count(1.0) + count(0.5), 0);
}

TEST(ViewRenderCacheTiles, ListCoversTheRectangleWithinTheWorkImage)
{
    TDocumentContext context;
    CDocument doc(context);
    doc.Reset(1000, 600);
    CRecordingView view(&doc);
    CViewRenderCache cache(&view);
    int ox = 0, oy = 0;
    cache.BuildTileList(512, 512, TRect(0, 0, 1000, 600), 1.0, 1.0, 1.0, ox, oy);
    // The canvas is centred in the work image: 512 / 2 - 1000 / 2 = -244 and 512 / 2 - 600 / 2 =
    // -44. The visible canvas is then x 244 to 755 and y 44 to 555, which gives the columns and
    // rows below.
    EXPECT_EQ(ox, -244);
    EXPECT_EQ(oy, -44);
    ASSERT_EQ(cache.GetTileSquares().size(), 25u);  // columns 1..5, rows 0..4
    EXPECT_EQ(cache.GetTileSquares().front(), TRect(128, 0, 128, 128));
    // A place is the square moved by the origin: 128 - 244 = -116.
    EXPECT_EQ(cache.GetTilePlaces().front(), TRect(-116, -44, 128, 128));
    EXPECT_EQ(cache.GetTileSquares().back(), TRect(640, 512, 128, 128));
    EXPECT_EQ(cache.GetTilePlaces().back(), TRect(396, 468, 128, 128));

    // Level 1 at 1.5 x its pixels, panned: squares of 256, places of 192, the pan divided by the residual.
    view.GetTransform().SetPan(100.0, -40.0);
    cache.BuildTileList(400, 300, TRect(300, 0, 400, 300), 0.5, 1.5, 2.0, ox, oy);
    // The canvas is drawn at 0.5 * 1.5 = 0.75, so its half width of 500 takes 375 pixels and a
    // square of 256 takes 192. The pan of 100 is divided by the last factor, 2.0, giving 50, and
    // the origin is -125.
    EXPECT_EQ(ox, int(200 - 500 * 0.75 + 50));
    EXPECT_EQ(oy, int(150 - 300 * 0.75 - 20));
    // The requested rectangle, x 300 to 699 and y 0 to 299, touches two columns and two rows; the
    // work image alone would also show a third row.
    ASSERT_EQ(cache.GetTileSquares().size(), 4u);
    EXPECT_EQ(cache.GetTileSquares()[0], TRect(256, 0, 256, 256));
    EXPECT_EQ(cache.GetTilePlaces()[0], TRect(ox + 192, oy, 192, 192));
    EXPECT_EQ(cache.GetTileSquares()[3], TRect(512, 256, 256, 256));

    cache.BuildTileList(400, 300, TRect(), 1.0, 1.0, 1.0, ox, oy);
    EXPECT_TRUE(cache.GetTileSquares().empty());
    cache.RenderTiles(1.0, 0);  // nothing listed, no composer: nothing happens
}

// 40 tasks over 8 threads: batch k holds tasks k, k + 8, ..., k + 32, each batch on a job slot of its own.
TEST(ViewRenderCacheTiles, ManyTasksRunInBatchesPerThread)
{
    koru::CImage32 canvas(40 * 128, 128);
    canvas.Fill(0xFF000000u);
    CSampledComposer composer(canvas);
    CViewRenderCache cache(nullptr);
    cache.Resize(40 * 128, 128);
    // More threads are allowed than the 8 passed to the dispatch, so the argument is what sets the
    // number of batches.
    SetThreadCountOverride(16);
    std::vector<TRenderTask> tasks;
    for (int i = 0; i < 40; ++i) {
        TRenderTask t;
        t.x = i * 128;
        // Slots are assigned here, before the dispatch, so the table does not change while the
        // jobs run.
        t.slot = cache.FindOrAssignSlot(t.x, 0, 1.0);
        t.cache = &cache;
        t.composer = &composer;
        ASSERT_EQ(t.slot, i);
        tasks.push_back(t);
    }
    CViewRenderCache::DispatchRenderTasks(tasks, 8);
    SetThreadCountOverride(0);
    std::map<int, int> jobOfTask;
    // Each tile is 128 wide and sits at i * 128, so the composed x gives back the task number.
    for (const auto& c : composer.Calls())
        jobOfTask[c.rect.x / 128] = c.jobSlot;
    ASSERT_EQ(jobOfTask.size(), 40u);
    std::map<int, int> tasksPerJob;
    for (int i = 0; i < 40; ++i) {
        // Task i must share its job slot with task i % 8, the first of its batch; for example 11,
        // 19 and 27 go with 3.
        EXPECT_EQ(jobOfTask[i], jobOfTask[i % 8]) << i;
        ++tasksPerJob[jobOfTask[i]];
    }
    EXPECT_EQ(tasksPerJob.size(), 8u);
    for (const auto& entry : tasksPerJob)
        EXPECT_EQ(entry.second, 5);
}

// A 300 x 300 document of 3 x 3 tiles with a partial last row and column: the serial render and parallel
// renders (one task per tile, and batches) give the same tile pixels.
TEST(ViewRenderCacheTiles, SerialAndParallelRendersAgree)
{
    InstallCompositor();
    TDocumentContext context;
    CDocument doc(context);
    doc.Reset(300, 300);
    CLayer* bottom = AppendStackLayer(doc, kLayer32bpp, 1, -1, "", 300, 300);
    CLayer* top = AppendStackLayer(doc, kLayer32bpp, 2, -1, "", 300, 300);
    CLayer* grey = AppendStackLayer(doc, kLayer8bpp, 3, -1, "", 300, 300);
    ASSERT_TRUE(bottom && top && grey);
    // From row 255 on the product passes 24 bits and spills into the alpha byte, but those bits
    // are already set, so the layer stays opaque. Each row is a single colour, which the neighbour
    // check below relies on.
    for (int y = 0; y < 300; ++y)
        bottom->GetTiles32().FillRect(0, y, 300, 1, 0xFF000000u | uint32_t(y * 0x010203));
    top->GetTiles32().FillRect(50, 60, 200, 180, 0x80FF4020u);
    top->SetOpacity(200);
    top->SetBlendMode(3);
    grey->GetTiles8().FillRect(100, 0, 20, 300, 255);
    CRecordingView view(&doc);
    CDocumentTileComposer composer(doc);

    CViewRenderCache serial(&view);
    serial.SetComposer(&composer);
    int ox = 0, oy = 0;
    serial.BuildTileList(384, 384, TRect(0, 0, 300, 300), 1.0, 1.0, 1.0, ox, oy);
    ASSERT_EQ(serial.GetTileSquares().size(), 9u);
    serial.RenderTiles(1.0, 0);

    for (int maxThreads : {0, 2}) {
        // A new cache per round makes every tile get a slot and a task again. Its initial 64 slots
        // are enough for the 9 tiles.
        CViewRenderCache parallel(&view);
        std::vector<TRenderTask> tasks;
        for (const TRect& square : serial.GetTileSquares()) {
            TRenderTask t;
            t.x = square.x;
            t.y = square.y;
            t.slot = parallel.FindOrAssignSlot(square.x, square.y, 1.0);
            t.cache = &parallel;
            t.composer = &composer;
            tasks.push_back(t);
        }
        CViewRenderCache::DispatchRenderTasks(tasks, maxThreads);
        for (const TRect& square : serial.GetTileSquares()) {
            bool hitSerial = false, hitParallel = false;
            const koru::CImage32* a = serial.GetTile(&composer, square.x, square.y, 0, 1.0, hitSerial);
            const koru::CImage32* b = parallel.GetTile(&composer, square.x, square.y, 0, 1.0, hitParallel);
            // A hit only shows that the slot is taken and clean; the pixel comparison shows that
            // the task really filled it.
            ASSERT_TRUE(a && b && hitSerial && hitParallel);
            EXPECT_TRUE(SameImage(*a, *b)) << maxThreads << ": " << square.x << "," << square.y;
            // The opaque bottom layer shows through everywhere on the canvas, in its colour of the row.
            EXPECT_EQ(*a->PixelAt(0, 0) >> 24, 0xFFu);
            // The two pixels are in the same row, and no edge of the upper layers falls between
            // them: at x 128 and 129 the top layer covers both or neither, and at 0 or 256 it
            // covers neither.
            EXPECT_EQ(*a->PixelAt(1, 0), *a->PixelAt(0, 0));
        }
    }
    bool hit = false;
    const koru::CImage32* corner = serial.GetTile(&composer, 256, 256, 0, 1.0, hit);
    // The canvas ends at 300 - 256 = 44 inside this tile, so 43 is the last row and column with
    // layer content.
    EXPECT_EQ(*corner->PixelAt(44, 44), CDocumentTileComposer::kSurround);  // beyond the canvas
    EXPECT_NE(*corner->PixelAt(43, 43), CDocumentTileComposer::kSurround);
}

TEST(CanvasViewDirtyRegions, AddsGoToTheViewsList)
{
    struct CScreenView : CRecordingView {
        using CRecordingView::CRecordingView;
        // Null until the test sets it, which gives the case of a view that has no screen image.
        koru::CImage32* screen = nullptr;
        const koru::CImage32* GetScreenImage() const override { return screen; }
    };
    TDocumentContext context;
    CDocument doc(context);
    doc.Reset(640, 480);
    CScreenView view(&doc);
    CDirtyRegionList& list = view.GetDirtyRegions();
    view.AddDirtyAll();  // no screen image yet
    view.AddDirtyImage(nullptr);
    EXPECT_EQ(list.GetCount(), 0);

    koru::CImage32 screen(300, 200), overlay(50, 50);
    view.screen = &screen;
    view.AddDirtyRegion(&screen, 10, 10, 0, 20);  // empty: nothing
    EXPECT_EQ(list.GetCount(), 0);
    view.AddDirtyRegion(&screen, 10, 10, 5, 5);
    view.AddDirtyRegion(&screen, 200, 150, 10, 10);
    view.AddDirtyImage(&overlay);
    // The overlay changes neither the count nor the first source; the two entries are the screen
    // regions, whose union runs from (10, 10) to (210, 160).
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetFirstSource(), &screen);
    EXPECT_EQ(list.GetBounds(), TRect(10, 10, 200, 150));
    view.AddDirtyAll();
    // Marking the whole screen widens the bounds to 300 x 200 without raising the count.
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetBounds(), TRect(0, 0, 300, 200));

    // The render cache's names reach the document-side refresh.
    view.InvalidateRect(1, 2, 3, 4);
    view.InvalidateComposite(5, 6, 7, 8);
    // Only InvalidateRect leaves an entry in this list; InvalidateComposite adds none.
    ASSERT_EQ(view.invalidations.size(), 1u);
    EXPECT_EQ(view.invalidations[0], TRect(1, 2, 3, 4));
}
