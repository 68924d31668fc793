#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/brush_tip.h"
#include "brush/base/tip_image.h"
#include "brush/base/brush_kind.h"
#include "brush/brush_engine.h"
#include "brush/pen_replay.h"
#include "core/util/parallel_for.h"
#include "core/util/progress.h"
#include "objects/base/pen_strokes.h"

using namespace koru;

namespace {

constexpr int kPenW = 700, kPenH = 420;

uint32_t PenPx(const CImageTile32& img, int x, int y)
{
    uint32_t v = 0;
    img.GetPixel(&v, x, y);
    return v;
}

std::vector<uint32_t> PenPixels(const CImageTile32& img)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            out.push_back(PenPx(img, x, y));
    return out;
}

struct TPenCase {
    std::vector<TPointD> points;
    double radius = 6.0;
    uint32_t colour = 0xFF000000u;
    double alpha = 1.0;
    bool erase = false;
    bool antialias = true;
    CSymmetry symmetry = CSymmetry();
};

// A layer and its work image with recorded strokes, re-rendered in passes.
struct PenReplayTest : ::testing::Test {
    CImageTile32 layer, work;
    CPenStrokes strokes;

    void SetUp() override
    {
        InstallPenStrokeReplay();
        ASSERT_TRUE(layer.Resize(kPenW, kPenH));
        ASSERT_TRUE(work.Resize(kPenW, kPenH));
    }
    void TearDown() override
    {
        SetPenReplayStep(nullptr);
        SetMultiThreadEnabled(true);
        SetClockSourceForTest(nullptr);
    }

    void Add(const TPenCase& c)
    {
        CBrushInfo brush;
        brush.SetKindPen();
        brush.SetSimple(c.radius, false, false, 0.0);
        brush.alpha = c.alpha;
        CStrokeList list;
        list.brush = &brush;
        for (const TPointD& p : c.points)
            list.Add(TStrokePoint(p.x, p.y, 1.0));
        TStrokeColor colour;
        InitStrokeColor(colour);
        colour.color = c.colour;
        colour.erase = c.erase ? 1 : 0;
        colour.antialias = c.antialias ? 1 : 0;
        strokes.AddStroke(list, kBrushPen, c.symmetry, colour, TRect(), CDirtyGrid());
    }
    // A full rebuild run to its end with the budget; the number of passes.
    // The fake clock, when given, runs the passes only (the walker reads the clock too).
    int Rebuild(unsigned budget = 100000, TClockSourceFunc clock = nullptr)
    {
        strokes.RequestFullRebuild(true);
        strokes.MarkAllDirty();
        strokes.StartRender(layer, work, 350);
        SetClockSourceForTest(clock);
        const int passes = Finish(budget);
        SetClockSourceForTest(nullptr);
        return passes;
    }
    int Finish(unsigned budget)
    {
        bool done = false;
        int passes = 0;
        while (!done && passes < 10000) {
            strokes.RenderPass(layer, work, done, budget);
            ++passes;
        }
        EXPECT_TRUE(done);
        EXPECT_FALSE(strokes.IsRendering());
        return passes;
    }
    void AddScene()
    {
        Add({{{20, 60}, {200, 60}, {380, 70}, {650, 300}}, 5.0, 0xFF2040C0u});
        Add({{{40, 250}, {300, 200}}, 3.0, 0xFFFF0000u, 0.5});
        Add({{{100, 20}, {120, 400}}, 12.0, 0xFF00A000u, 1.0, false, false});
        for (int i = 0; i < 12; ++i)
            Add({{{30.0 + 50 * i, 390.0}, {60.0 + 50 * i, 150.0 - 7 * i}, {10.0 + 55 * i, 30.0}},
                 2.0 + i, 0xFF000000u | uint32_t(i * 0x151515)});
    }
};

int64_t g_penFakeNow = 0;
int64_t PenFakeClock() { return g_penFakeNow += 30; }

}  // namespace

TEST_F(PenReplayTest, RebuildIsTheSameInOnePassInManyAndWithOneThread)
{
    AddScene();
    EXPECT_EQ(Rebuild(), 1);
    const std::vector<uint32_t> once = PenPixels(layer);
    EXPECT_EQ(PenPixels(work), once);
    EXPECT_NE(PenPx(layer, 200, 60), 0u);
    EXPECT_EQ(PenPx(layer, 500, 60), 0u);
    for (TPenStroke& s : strokes.Strokes()) {
        EXPECT_FALSE(s.dirty);
        EXPECT_FALSE(s.samples.empty());
        EXPECT_EQ(s.samples[0].strokeList, &s.points);
    }

    // Sliced into passes by a clock that moves 30 ms a reading, and with multithreading off.
    for (bool threads : {true, false}) {
        SetMultiThreadEnabled(threads);
        layer.Clear();
        work.Clear();
        const int passes = Rebuild(100, &PenFakeClock);
        EXPECT_EQ(PenPixels(layer), once) << threads;
        EXPECT_EQ(PenPixels(work), once) << threads;
        EXPECT_GT(passes, threads ? 0 : 1);
    }
}

TEST_F(PenReplayTest, PassStopsAtTheBudgetAndTheNextFinishes)
{
    // Twelve pending tiles, one at a time: readings at the start and after each tile, 30 ms apart, so the
    // fourth tile crosses 100 ms.
    Add({{{20, 20}, {680, 20}}, 8.0});
    Add({{{20, 400}, {680, 400}}, 8.0});
    SetMultiThreadEnabled(false);
    strokes.StartRender(layer, work, 350);
    SetClockSourceForTest(&PenFakeClock);
    std::vector<TRect> pending;
    strokes.PendingTiles().GetDirtyCells(pending);
    ASSERT_EQ(pending.size(), 12u);
    bool done = true;
    strokes.RenderPass(layer, work, done, 100);
    EXPECT_FALSE(done);
    EXPECT_TRUE(strokes.IsRendering());
    strokes.PendingTiles().GetDirtyCells(pending);
    EXPECT_EQ(pending.size(), 8u);
    std::vector<TRect> rendered;
    strokes.RenderedTiles().GetDirtyCells(rendered);
    EXPECT_EQ(rendered.size(), 4u);
    strokes.RenderPass(layer, work, done, 1000);
    EXPECT_TRUE(done);
    EXPECT_FALSE(strokes.IsRendering());
    // Nothing pending: the next pass is done at once and copies nothing.
    strokes.StartRender(layer, work, 350);
    strokes.RenderPass(layer, work, done, 100);
    EXPECT_TRUE(done);
    EXPECT_TRUE(strokes.RenderedTiles().IsClean());
}

TEST_F(PenReplayTest, OverlappingDabsCoverOnceAndStrokesStackInOrder)
{
    // Half-opaque black: the dabs of one stroke overlap everywhere, yet the centre line is half covered.
    Add({{{50, 100}, {300, 100}}, 10.0, 0xFF000000u, 0.5});
    Add({{{100, 60}, {100, 140}}, 10.0, 0xFFFF0000u});
    Add({{{200, 60}, {200, 140}}, 10.0, 0xFF00FF00u, 1.0, false, false});
    Rebuild();
    const uint32_t half = PenPx(layer, 150, 100);
    EXPECT_NEAR(int(half >> 24), 127, 2);
    // The later red stroke lies over the grey one.
    EXPECT_EQ(PenPx(layer, 100, 100), 0xFFFF0000u);
    // Without antialias every pixel is covered fully or not at all.
    for (int x = 185; x < 216; ++x) {
        const uint32_t a = PenPx(layer, x, 70) >> 24;
        EXPECT_TRUE(a == 0 || a == 255) << x << " " << a;
    }
}

TEST_F(PenReplayTest, EraserStrokesEraseAndSymmetricCopiesComeBack)
{
    // A red stroke, then an eraser stroke across it: the crossing is cleared, as the live eraser did.
    Add({{{50, 200}, {650, 200}}, 20.0, 0xFFFF0000u});
    Add({{{350, 100}, {350, 300}}, 10.0, 0xFF0000FFu, 1.0, true});
    // A mirrored stroke: its copy at W - x comes back too.
    TPenCase mirrored{{{40, 40}, {140, 60}}, 5.0, 0xFF00A000u};
    mirrored.symmetry.mode = CSymmetry::kMirror;
    Add(mirrored);
    Rebuild();
    EXPECT_EQ(PenPx(layer, 200, 200), 0xFFFF0000u);
    EXPECT_EQ(PenPx(layer, 350, 200) >> 24, 0u);
    EXPECT_EQ(PenPx(layer, 350, 150), 0u);
    EXPECT_EQ(PenPx(layer, 90, 50), 0xFF00A000u);
    EXPECT_EQ(PenPx(layer, kPenW - 90, 50), 0xFF00A000u);
}

TEST_F(PenReplayTest, UpdatedStrokeRedrawsItsFormerPlace)
{
    Add({{{40, 40}, {100, 60}}, 6.0});
    Add({{{500, 300}, {600, 350}}, 6.0, 0xFF0000FFu});
    Rebuild();
    ASSERT_NE(PenPx(layer, 70, 50), 0u);
    // The first stroke moves far away; only its tiles are updated.
    for (TStrokePoint& p : strokes.Strokes()[0].points.Points())
        p.y += 300;
    strokes.Strokes()[0].dirty = true;
    strokes.StartRender(layer, work, 350);
    strokes.UpdateStroke(0);
    strokes.UpdateStroke(-1);
    strokes.UpdateStroke(5);
    Finish(100000);
    EXPECT_EQ(PenPx(layer, 70, 50), 0u);
    EXPECT_NE(PenPx(layer, 70, 350), 0u);
    EXPECT_NE(PenPx(layer, 550, 325), 0u);
    EXPECT_EQ(PenPixels(work), PenPixels(layer));
}

// A brush drawing with tips replays each dab as a disc of half its tip size, at the tip's share of the
// opacity: a tip of twice the size at half opacity covers twice the radius, half strong. A plain pen of
// the same radius replays at its own radius.
TEST_F(PenReplayTest, TipStrokesReplayAsDiscsOfTheirTipSize)
{
    struct Case {
        const char* name;
        bool unified;
        int tipType;
    };
    const Case cases[] = {{"pen", false, kTipCircle}, {"unified circle tip", true, kTipCircle},
                          {"unified bitmap tip", true, kTipBmp}};
    TTipImageSet images;
    CImage32 square(32, 32);
    square.Fill(0xFF000000u);
    images.LoadSlot(square, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strokes.Strokes().clear();
        CBrushInfo brush;
        if (c.unified)
            brush.SetKindUnified();
        else
            brush.SetKindPen();
        brush.SetSimple(10.0, false, false, 0.0);  // radius 5
        brush.alpha = 1.0;
        if (c.unified) {
            TBrushTip tip;
            tip.uType = c.tipType;
            tip.uMul = 200;
            tip.tipOpacity = 50;
            tip.uRotAlong = false;  // a turning tip waits for a direction before its first dab
            brush.blocks[0].tips = {tip};
            brush.blocks[0].tipImages = &images;
        }
        CStrokeList list;
        list.brush = &brush;
        list.Add(TStrokePoint(100.0, 100.0, 1.0));
        list.Add(TStrokePoint(100.5, 100.0, 1.0));
        TStrokeColor colour;
        InitStrokeColor(colour);
        strokes.AddStroke(list, brush.kind, CSymmetry(), colour, TRect(), CDirtyGrid());
        layer.Clear();
        work.Clear();
        Rebuild();
        ASSERT_FALSE(strokes.At(0).samples.empty());
        const uint32_t centre = PenPx(layer, 100, 100) >> 24, ring = PenPx(layer, 100, 108) >> 24;
        if (c.unified) {
            EXPECT_NEAR(int(centre), 128, 2);
            EXPECT_NEAR(int(ring), 128, 2);
        } else {
            EXPECT_EQ(centre, 255u);
            EXPECT_EQ(ring, 0u);
        }
        EXPECT_EQ(PenPx(layer, 100, 113), 0u);
        for (const TDabSample& d : strokes.At(0).samples)
            EXPECT_TRUE(CBrush::GetDabRect(d).Contains(int(d.x), int(d.y) + int(d.radius))) << "the rectangle holds the disc";
    }
}

TEST(PenReplayDab, RectangleAndCopyByGrid)
{
    TDabSample s;
    s.x = 10.7;
    s.y = 20.2;
    s.radius = 2.5;
    EXPECT_EQ(CBrush::GetDabRect(s), TRect(6, 16, 9, 9));

    CImageTile32 a, b, c;
    ASSERT_TRUE(a.Resize(300, 200));
    ASSERT_TRUE(b.Resize(300, 200));
    ASSERT_TRUE(c.Resize(200, 200));
    a.SetPixel(5, 5, 7);
    a.SetPixel(200, 150, 9);
    CDirtyGrid cells(300, 200, 128);
    cells.MarkRect(TRect(150, 130, 1, 1));
    EXPECT_TRUE(b.CopyTilesFrom(a, cells));
    EXPECT_EQ(PenPx(b, 200, 150), 9u);
    EXPECT_EQ(PenPx(b, 5, 5), 0u);
    EXPECT_FALSE(c.CopyTilesFrom(a, cells));
    CDirtyGrid coarse(300, 200, 64);
    coarse.MarkRect(TRect(0, 0, 10, 10));
    EXPECT_FALSE(b.CopyTilesFrom(a, coarse));
    EXPECT_EQ(PenPx(b, 5, 5), 0u);
}

TEST_F(PenReplayTest, PointsFromDamagedFilesRenderWithoutHarm)
{
    const double nan = std::nan("");
    Add({{{nan, 5}, {1e300, -1e300}, {50, 50}, {60, 60}}, 4.0});
    Add({{{1e12, 1e12}}, 4.0});
    Rebuild();
    for (const TPenStroke& s : strokes.Strokes())
        for (const TDabSample& d : s.samples)
            EXPECT_TRUE(std::fabs(d.x) < 1e8 && std::fabs(d.y) < 1e8) << d.x << " " << d.y;
}
