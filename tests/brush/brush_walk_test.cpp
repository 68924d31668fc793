/*
 * Drives the stroke walker, which turns the points of a stroke list into dab samples, and checks
 * spacing, step size, scatter, symmetry and restarts. BeginStroke prepares a range of points and
 * WalkStroke then emits its samples, both to the caller's vector and to a history the engine keeps
 * per block. The engine carries that history, the last dab and the end of the last range from call
 * to call, so the order of ranges matters within a test. Expected values are worked out from
 * straight segments and simple radii, and random draws are replayed from a fixed seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/stroke_list.h"
#include "brush/brush_engine.h"
#include "core/image/image.h"
#include "core/util/random.h"

namespace {

// A brush, a straight-line stroke list over the given points and an engine of that kind.
struct WalkFixture {
    CBrushInfo brush;
    CStrokeList list;
    TStrokeStyle style;
    CBrush engine;
    CDirtyGrid grid{256, 256, 128};

    explicit WalkFixture(int kind)
    {
        brush.SetKind(kind);
        // The list keeps a plain pointer to the brush member beside it, so a copied fixture would
        // have a list that still points into the original.
        list.brush = &brush;
        list.curveInterp = false;
        style.radius = 10.0;  // dab radius 5
        // The engine holds a dab kind of its own, separate from the brush's, and the two have to
        // be set alike.
        engine.SetDabKind(kind);
    }
    void Points(const std::vector<TPointD>& points)
    {
        for (const TPointD& p : points)
            list.Add(TStrokePoint(p.x, p.y, 1.0));
    }
    // Returns the samples of this call alone, while the engine's history goes on growing over
    // continued ranges. The checks use EXPECT because the ASSERT macros return without a value and
    // so cannot be used in a function that returns one.
    std::vector<TDabSample> Walk(int a, int b, int block = 0)
    {
        std::vector<TDabSample> out;
        EXPECT_TRUE(engine.BeginStroke(list, style, a, b, grid));
        EXPECT_TRUE(engine.WalkStroke(list, style, a, b, out, block));
        return out;
    }
};


}  // namespace

TEST(DabSpacing, FactorPerDabKind)
{
    struct Case {
        int kind;
        std::function<void(CBrushInfo&)> setup;
        double expected;
    };
    // Factors are in units of the dab radius, so settings given against the diameter double: an
    // interval of 0.5 becomes 1.0, and a bitmap option of 30 percent becomes 0.6. Scatter replaces
    // the interval with a fixed 0.02.
    const Case cases[] = {
        {kBrushPen, nullptr, 0.1},
        {kBrushEdge2, nullptr, 0.1},
        {kBrushAir, nullptr, 0.15},
        {kBrushRoller, nullptr, 0.15},
        {kBrushEraser, nullptr, 0.1},
        {kBrushEraser, [](CBrushInfo& b) { b.FirstTip().uSoftEdge = true; }, 0.15},
        {kBrushBlur, nullptr, 0.2},
        {kBrushFinger, nullptr, 0.05},
        {kBrushLiquify, nullptr, 0.05},
        {kBrushScript, nullptr, 0.01},
        {kBrushBitmap, [](CBrushInfo& b) { b.options.value[0] = 30; }, 0.6},
        {kBrushScatterWc, nullptr, 0.02},
        {kBrushScatterMix, nullptr, 0.1},
        {kBrushUnified, [](CBrushInfo& b) { b.blocks[0].uInterval = 0.5; }, 1.0},
        {kBrushUnified, [](CBrushInfo& b) { b.blocks[0].uInterval = 0.5; b.blocks[0].uScatterEnabled = true; }, 0.02},
        {kBrushUnified,
         [](CBrushInfo& b) {
             b.blocks[0].uScatterEnabled = true;
             // Roller drawing turns scatter off, so the 0.02 of the row above must not appear
             // although the switch is on.
             b.blocks[0].uDraw = kDrawRoller;
         },
         0.1},
        {77, nullptr, 0.1},
    };
    for (const Case& c : cases) {
        CBrushInfo brush;
        // 77 is not a brush kind: the brush is set up as a pen and only the engine sees the
        // number, which leads it to the fallback factor 0.1.
        brush.SetKind(c.kind == 77 ? kBrushPen : c.kind);
        if (c.setup)
            c.setup(brush);
        CBrush engine;
        engine.SetDabKind(c.kind);
        EXPECT_DOUBLE_EQ(engine.DabSpacingFactor(brush, 0), c.expected) << "kind " << c.kind;
    }
}

TEST(DabSpacing, StepSizePerKindAndRadius)
{
    struct Case {
        int kind;
        double r, L, s;
        bool scatter;
        double expected;
    };
    // Results are fractions of a segment of length L, not pixels: the first row steps 0.1 x 5 =
    // 0.5 pixel, which is 0.005 of 100. The dot row steps 0.0025 x 2 = 0.005 pixel, a hundredth of
    // the 0.5 pixel its factor and radius would give.
    const Case cases[] = {
        {kBrushPen, 5, 100, 0.1, false, 0.1 * 5 / 100},      // pct min(20, 10)
        {kBrushPen, 20, 100, 0.1, false, 0.02 * 20 / 100},   // radius 15 and more: 2 %
        {kBrushAir, 5, 100, 0.15, false, 0.02 * 5 / 100},    // soft-bodied: 2 %
        {kBrushBitmap, 5, 100, 1.0, false, 0.2 * 5 / 100 / 5},  // tip bitmaps take a fifth
        {kBrushPen, 1, 100, 0.1, false, 0.1 / 100},          // at least 0.1 pixel below a radius of 1.5
        {kBrushScatter, 1, 100, 0.02, true, 0.01 / 100},     // scatter: at least 0.01 pixel
        {kBrushPen, 14, 1, 10.0, false, 0.2},                // never more than a fifth of a segment
        {kBrushDot, 5, 2, 0.1, false, 0.0025},
    };
    for (const Case& c : cases) {
        CBrushInfo brush;
        brush.SetKind(c.kind);
        CBrush engine;
        engine.SetDabKind(c.kind);
        EXPECT_NEAR(engine.StepSize(brush, c.r, c.L, c.s, c.scatter), c.expected, 1e-12) << "kind " << c.kind;
    }
}

TEST(DabSpacing, SubSampleCountsFollowTheMotionAndTheSize)
{
    struct Case {
        double styleRadius, dx, dy;
        int n, nx, ny;
    };
    // The axis with clearly more motion gets the extra samples and the total is that count
    // squared: 5 gives 25, and the large dab's 4 gives 16. Equal motion or none gives 11 with 1 on
    // both axes.
    const Case cases[] = {
        {10, 8, 2, 25, 5, 1},
        {10, 2, 8, 25, 1, 5},
        {10, 3, 3, 11, 1, 1},
        {600, 8, 2, 16, 4, 1},  // dab diameter 300
        {600, 0, 0, 11, 1, 1},
    };
    for (const Case& c : cases) {
        WalkFixture f(kBrushPen);
        f.style.radius = c.styleRadius;
        f.Points({{50, 50}, {60, 50}});
        // The last position counts only once the stroke has its first dab, so the flag is cleared
        // before that position is planted. Placing it at (50 - dx, 50 - dy) makes the motion to
        // the sampled point (50, 50) exactly (dx, dy).
        f.engine.SetFirstDab(false);
        f.engine.lastDabPos[0] = TPointD(50 - c.dx, 50 - c.dy);
        TDabSample s;
        s.strokeList = &f.list;
        s.style = &f.style;
        double L = 0, ratio = 0;
        ASSERT_TRUE(f.engine.SampleAt(s, 0, 0.0, L, ratio, 0));
        EXPECT_EQ(s.subSamples, c.n);
        EXPECT_EQ(s.subSamplesX, c.nx);
        EXPECT_EQ(s.subSamplesY, c.ny);
        EXPECT_DOUBLE_EQ(L, 10.0);
        EXPECT_DOUBLE_EQ(s.radius, c.styleRadius * 0.5);
    }
}

TEST(StrokeWalker, DabsFollowTheSpacingOfTheMeanRadius)
{
    WalkFixture f(kBrushPen);
    f.Points({{0, 0}, {100, 0}});
    const std::vector<TDabSample> out = f.Walk(0, 1);
    // Gaps lie between 0.5 and 1.0 pixel, so 100 pixels could hold roughly 100 to 200 dabs. Asking
    // for more than 150 means that most gaps may not take the extra step.
    ASSERT_GT(out.size(), 150u);
    EXPECT_EQ(out[0].x, 0.0);
    EXPECT_EQ(out[0].firstDab, 1);
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_GE(out[i].distance, 0.5 - 1e-9);  // 0.1 of the radius 5
        EXPECT_LE(out[i].distance, 1.0 + 1e-9);  // plus at most one step of 0.5 pixel
        EXPECT_EQ(out[i].serial, int(i));
        EXPECT_EQ(out[i].firstDab, 0);
    }
    EXPECT_EQ(f.engine.BlockSamples(0).size(), out.size());
}

TEST(StrokeWalker, SuddenPressureRiseSpacesByTheMeanOfBothRadii)
{
    WalkFixture f(kBrushPen);
    f.brush.blocks[0].uSizeControl.enabled[kInputPressure] = true;
    f.list.Add(TStrokePoint(0, 0, 0.1));
    f.list.Add(TStrokePoint(100, 0, 0.1));
    // The pressure jumps within 0.001 pixel, leaving practically no room for a dab of in-between
    // size, so a radius of 0.5 is followed directly by one of 5. The smallest gap allowed is then
    // 0.1 x 5.5 / 2 = 0.275.
    f.list.Add(TStrokePoint(100.001, 0, 1.0));
    f.list.Add(TStrokePoint(200, 0, 1.0));
    std::vector<TDabSample> out = f.Walk(0, 3);
    // The first dab at full pressure after the small ones: at least 0.1 x (0.5 + 5) / 2 from the last.
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i].radius > 4.0 && out[i - 1].radius < 1.0) {
            EXPECT_GE(out[i].distance, 0.1 * (out[i].radius + out[i - 1].radius) / 2 - 1e-9);
            return;
        }
    }
    // Reached when no such pair of dabs was found; without it the test would pass having checked
    // nothing.
    ADD_FAILURE() << "no jump in radius";
}

// Points written past the list's clamp (pressure, speed and altitude not numbers or infinite) still
// give dabs all along the stroke, every field in its range.
TEST(StrokeWalker, PointsPastTheListClampGiveDabsInRange)
{
    for (bool curve : {false, true}) {
        SCOPED_TRACE(curve ? "curve" : "line");
        WalkFixture f(kBrushPen);
        f.list.curveInterp = curve;
        f.brush.blocks[0].uSizeControl.enabled[kInputPressure] = true;
        f.brush.blocks[0].uOpacityControl.enabled[kInputPressure] = true;
        for (int k = 0; k < 6; ++k)
            f.list.Add(TStrokePoint(20.0 * k, 0, 0.8));
        TStrokePoint& bad = f.list.Points()[2];
        bad.pressure = std::nan("");
        bad.speed = INFINITY;
        bad.altitude = std::nan("");
        f.list.Points()[4].pressure = INFINITY;
        const std::vector<TDabSample> out = f.Walk(0, 5);
        ASSERT_FALSE(out.empty());
        double reach = 0.0;
        // Comparisons with NaN are false, so these range checks also catch a NaN that got through.
        for (const TDabSample& d : out) {
            ASSERT_GE(d.pressure, 0.0);
            ASSERT_LE(d.pressure, 1.0);
            ASSERT_GE(d.speed, 0.0);
            ASSERT_LE(d.speed, 1.0);
            ASSERT_GE(d.altitude, -1.0);
            ASSERT_LE(d.altitude, 1.0);
            ASSERT_TRUE(d.radius > 0.0 && std::isfinite(d.radius));
            ASSERT_TRUE(d.opacity >= 0.0 && d.opacity <= 1.0);
            reach = std::max(reach, d.x);
        }
        EXPECT_GT(reach, 95.0);  // the walk goes on past the bad points
    }
}

TEST(StrokeWalker, OnePointStrokeWithAndWithoutTheDirectionRule)
{
    {
        WalkFixture f(kBrushPen);
        f.Points({{7, 9}});
        const std::vector<TDabSample> out = f.Walk(0, 1);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].x, 7.0);
        EXPECT_EQ(out[0].y, 9.0);
    }
    {
        WalkFixture f(kBrushBitmap);  // rotates along the stroke by default
        f.Points({{7, 9}});
        // A single point gives no direction to rotate by, so no dab appears and the first-dab flag
        // stays set.
        EXPECT_TRUE(f.Walk(0, 1).empty());
        EXPECT_EQ(f.engine.firstDab[0], 1);
    }
}

TEST(StrokeWalker, DirectionRuleWaitsForTheFirstMove)
{
    WalkFixture f(kBrushBitmap);
    f.brush.curR = 50.0;  // threshold max(50 / 10, 2) = 5
    f.Points({{0, 0}, {20, 0}});
    const std::vector<TDabSample> out = f.Walk(0, 1);
    ASSERT_FALSE(out.empty());
    // The first dab falls on the first step beyond the threshold, so it lies past 5 by no more
    // than one step of 20 x 0.01 = 0.2 pixel.
    EXPECT_GT(out[0].x, 5.0);
    EXPECT_LE(out[0].x, 5.0 + 0.2 + 1e-9);  // one step of 0.01 of the segment
    EXPECT_EQ(f.engine.directionSkip[0], 1);

    WalkFixture g(kBrushBitmap);  // curR 10: the threshold is at least 2
    g.Points({{0, 0}, {20, 0}});
    const std::vector<TDabSample> small = g.Walk(0, 1);
    ASSERT_FALSE(small.empty());
    EXPECT_GT(small[0].x, 2.0);
    EXPECT_LE(small[0].x, 2.2 + 1e-9);
}

TEST(StrokeWalker, ScatterCountsBelowOneAreNotCarried)
{
    WalkFixture f(kBrushScatter);
    f.brush.options.value[0] = 1;  // 1.21 particles per diameter travelled
    f.Points({{0, 0}, {100, 0}});
    const std::vector<TDabSample> out = f.Walk(0, 1);
    // One particle is due after 10 / 1.21, about 8.26 pixels, so 100 pixels give about twelve
    // samples.
    ASSERT_GE(out.size(), 10u);
    double total = 0.0;
    for (const TDabSample& s : out) {
        // The distance grows until one particle is due: 1.21 x d / 10 >= 1.
        EXPECT_GE(s.distance, 10.0 / 1.21 - 0.02 - 1e-9);
        EXPECT_LE(s.distance, 10.0 / 1.21 + 0.02 + 1e-9);
        total += 1.21 * s.distance / 10.0;
    }
    // Walk state lives in the brush's block: entry 1 adds up the counts of the emitted samples,
    // and entry 0 stays a fraction below 1.
    const double* walk = f.brush.blocks[0].walkState;
    EXPECT_NEAR(walk[1], total, 1e-9);
    EXPECT_GE(walk[0], 0.0);
    EXPECT_LT(walk[0], 1.0);

    // A walk from a negative index emits no particles.
    WalkFixture g(kBrushScatter);
    g.Points({{0, 0}, {100, 0}});
    EXPECT_TRUE(g.Walk(-1, 1).empty());
}

TEST(StrokeWalker, SymmetryCopiesAreGroupedByCopy)
{
    WalkFixture f(kBrushPen);
    CSymmetry mirror;
    mirror.mode = CSymmetry::kMirror;
    f.engine.SetSymmetry(mirror);
    f.engine.SetCanvasInfo(200, 100, 350, 0.0, 1.0);
    f.engine.SetLayerOffset(10, 0);
    f.Points({{20, 30}, {40, 30}, {40, 50}});
    const std::vector<TDabSample> out = f.Walk(0, 2);
    ASSERT_EQ(out.size() % 2, 0u);
    // All samples of copy 0 come first, then those of copy 1 in the same order, so j and m + j are
    // the same dab.
    const size_t m = out.size() / 2;
    ASSERT_GT(m, 10u);
    for (size_t j = 0; j < m; ++j) {
        const TDabSample& a = out[j];
        const TDabSample& b = out[m + j];
        EXPECT_EQ(a.copy, 0);
        EXPECT_EQ(b.copy, 1);
        EXPECT_EQ(a.serial, b.serial);
        // Mirrored about the canvas's centre line, in layer coordinates.
        EXPECT_DOUBLE_EQ(b.x, 200 - (a.x + 10) - 10);
        EXPECT_DOUBLE_EQ(b.lastX, 200 - (a.lastX + 10) - 10);
        EXPECT_DOUBLE_EQ(b.y, a.y);
    }
    EXPECT_EQ(f.engine.BlockSamples(0).size(), out.size());
    EXPECT_EQ(f.engine.ScriptSlotCount(), 2);
}

TEST(StrokeWalker, StrokeStartDrawsItsRandomNumbersInOrder)
{
    WalkFixture f(kBrushPen);
    f.style.color = 0xFF336699u;
    f.style.backColor = 0xFF102030u;
    TUnifiedBrushParams* b = f.brush.blocks;
    b[0].uColorJitterHue = 20;
    b[0].uColorJitterLight = 50;
    koru::CImage8 texture(7, 5);
    b[0].uTextureRandomOfs = true;  // without a prepared texture: no offset, no draw
    b[1].uStrokeColor = kColorBack;
    b[1].uTextureRandomOfs = true;
    b[1].texturePrepared = &texture;
    b[2].uStrokeColor = kColorSpec;
    f.Points({{0, 0}, {10, 0}});

    SeedRandom(1234);
    ASSERT_TRUE(f.engine.BeginStroke(f.list, f.style, 0, 1, f.grid));

    // Seeding again with the same number replays the sequence, so the draws below must match
    // BeginStroke's in number and order. Adding, dropping or moving one there shifts all later
    // expectations.
    SeedRandom(1234);
    // Widens each 8-bit channel to 16 bits by multiplying by 257, so 0x33 becomes 0x3333 and 0xFF
    // becomes 0xFFFF.
    auto wide = [](uint32_t c) {
        uint64_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= uint64_t((c >> (8 * k)) & 0xFF) * 257u << (16 * k);
        return v;
    };
    // The draws are separate statements because C++ leaves the evaluation order of function
    // arguments open. The second number is passed before the first.
    double r1 = Random01(), r2 = Random01();
    EXPECT_EQ(f.engine.blockColor[0], ApplyHueLightJitter(20, 50, wide(0xFF336699u), r2, r1));
    EXPECT_DOUBLE_EQ(f.engine.blockRandom[0], Random01());
    EXPECT_EQ(f.engine.texOffset[0].x, 0);
    // Block 1 has no jitter, yet its two numbers are drawn all the same, which keeps the sequence
    // independent of that setting.
    r1 = Random01();
    r2 = Random01();
    EXPECT_EQ(f.engine.blockColor[1], wide(0xFF102030u));
    EXPECT_DOUBLE_EQ(f.engine.blockRandom[1], Random01());
    // The offset is taken modulo the prepared texture's size, 7 by 5, with x drawn before y.
    EXPECT_EQ(f.engine.texOffset[1].x, RandomInt() % 7);
    EXPECT_EQ(f.engine.texOffset[1].y, RandomInt() % 5);
    Random01();
    Random01();
    EXPECT_EQ(f.engine.blockColor[2], wide(kDefaultSpecColor));
    EXPECT_DOUBLE_EQ(f.engine.blockRandom[2], Random01());
    EXPECT_DOUBLE_EQ(f.engine.StrokeRandom(), Random01());
}

TEST(StrokeWalker, RangesBeforeTheLastEndRestartTheStroke)
{
    WalkFixture f(kBrushPen);
    EXPECT_EQ(f.engine.walkEnd, CBrush::kNoWalkEnd);
    f.Points({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    const size_t first = f.Walk(0, 1).size();
    ASSERT_GT(first, 0u);
    // Continuing from the previous end keeps the history and the last dab.
    const std::vector<TDabSample> more = f.Walk(1, 2);
    ASSERT_FALSE(more.empty());
    // Serials run on over continued ranges, so the first new dab is numbered by how many came
    // before it.
    EXPECT_EQ(more[0].serial, int(first));
    EXPECT_EQ(more[0].firstDab, 0);
    EXPECT_EQ(f.engine.BlockSamples(0).size(), first + more.size());
    // An empty range emits nothing and keeps the history.
    EXPECT_TRUE(f.Walk(2, 2).empty());
    EXPECT_EQ(f.engine.BlockSamples(0).size(), first + more.size());
    // A range that starts earlier starts the stroke over.
    const std::vector<TDabSample> again = f.Walk(0, 1);
    EXPECT_EQ(again.size(), first);
    EXPECT_EQ(f.engine.BlockSamples(0).size(), first);

    std::vector<TDabSample> all;
    // Samples the whole stroke from its start, so the history is replaced and not added to.
    ASSERT_TRUE(f.engine.SampleStroke(all, f.list, f.style, f.grid, 0));
    EXPECT_EQ(all.size(), f.engine.BlockSamples(0).size());
    EXPECT_GT(all.size(), first);
}

TEST(StrokeWalker, EmptyStrokesFail)
{
    WalkFixture f(kBrushPen);
    std::vector<TDabSample> out;
    EXPECT_FALSE(f.engine.BeginStroke(f.list, f.style, 0, 1, f.grid));
    // BeginStroke has just failed, and walking the empty list must also report failure.
    EXPECT_FALSE(f.engine.WalkStroke(f.list, f.style, 0, 1, out, 0));
    EXPECT_FALSE(f.engine.SampleStroke(out, f.list, f.style, f.grid, 0));
}

TEST(SampleStatistics, DistancesAndPathLengthOfABlock)
{
    CBrush engine;
    EXPECT_EQ(engine.SumSampleDistances(0), 0.0);
    auto sample = [](double x, double y, double d) {
        TDabSample s;
        s.x = x;
        s.y = y;
        s.distance = d;
        return s;
    };
    // A lone sample counts as no distance at all, even though its field says 9.
    engine.history[1] = {sample(0, 0, 9)};
    EXPECT_EQ(engine.SumSampleDistances(1), 0.0);
    EXPECT_EQ(engine.SamplePathLength(1), 0.0);
    // The sum takes the stored fields, first one included: 1 + 2 + 3 = 6. The path length ignores
    // them and measures the positions: 5 from (0, 0) to (3, 4), then 6 to (3, 10), giving 11.
    engine.history[1] = {sample(0, 0, 1), sample(3, 4, 2), sample(3, 10, 3)};
    EXPECT_DOUBLE_EQ(engine.SumSampleDistances(1), 6.0);
    EXPECT_DOUBLE_EQ(engine.SamplePathLength(1), 11.0);
}

TEST(SampleStatistics, NearestPointIndexTakesTheFirstOnTies)
{
    // Starting at -1 shows that the distance is written even for an empty list. Index 0 is
    // returned there as well, so callers cannot tell an empty list by the result.
    double d = -1;
    EXPECT_EQ(NearestPointIndex({}, 3, 4, &d), 0);
    EXPECT_EQ(d, 0.0);
    const std::vector<TPointD> points = {{10, 0}, {6, 0}, {0, 6}, {0, 0}};
    // Squared distances from (4, 4) are 52, 20, 20 and 32, so a later point must be strictly
    // nearer to win.
    EXPECT_EQ(NearestPointIndex(points, 4, 4, &d), 1);  // (6, 0) and (0, 6) tie: the first
    EXPECT_DOUBLE_EQ(d, std::sqrt(20.0));
    EXPECT_EQ(NearestPointIndex(points, 0, 0, &d), 3);
    EXPECT_EQ(d, 0.0);
}
