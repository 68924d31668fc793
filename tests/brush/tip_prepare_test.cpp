/*
 * Checks how a dab sample gets its size, angle, tip and position before drawing, and the helpers
 * that choose tips, pyramid levels, bounds and scatter counts. Random results are tested by
 * replay: the thread generator is seeded, the sample is prepared, and a second generator with the
 * same seed repeats the draws in the expected order. Comparing the next value of both generators
 * afterwards shows that no draw was added or left out. Changing the order or number of draws in
 * the preparation therefore breaks these tests even if the formulas stay the same.
 */
#include <gtest/gtest.h>
#include "core/util/numeric.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "brush/base/brush_info.h"
#include "brush/base/brush_kind.h"
#include "brush/base/unified_params.h"
#include "brush/dab_routines.h"
#include "brush/tip_prepare.h"
#include "core/util/random.h"

namespace {


// The values the thread generator gives after SeedRandom(seed), as integers and as Random01.
struct TDraws {
    explicit TDraws(uint32_t seed) : state(seed) {}
    int Int() { return RandomIntFrom(state); }
    // Takes one Int draw, so an Int and a Unit each move the state by a single step.
    double Unit() { return Int() / 32767.0; }
    uint32_t state;
};

// The step from the last point is (3, 4), so the direction is not zero and a missing or swapped
// axis shows in the angle. The serial of 5 drives the tip choices that take no draw.
TDabSample MovingSample()
{
    TDabSample s;
    s.x = 40.0;
    s.y = 30.0;
    s.lastX = 37.0;
    s.lastY = 26.0;  // direction atan2(4, 3)
    s.radius = 10.0;
    s.serial = 5;
    return s;
}

CBrushInfo BrushOfKind(int kind)
{
    CBrushInfo brush;
    brush.SetKind(kind);
    // Written after SetKind so that the field holds exactly the asked number.
    brush.kind = kind;
    return brush;
}

}  // namespace

// The expected order is one draw for the size, two for the rotation, one for the tip and two for
// the move.
TEST(TipPrepare, ScatterDrawOrderSizeAngleTipMove)
{
    CBrushInfo brush = BrushOfKind(kBrushScatter);
    int* opt = brush.options.value;
    opt[1] = 50;  // size, % of the diameter
    opt[2] = 40;  // size randomness
    opt[3] = 1;   // rotate along
    opt[4] = 75;  // fixed angle
    opt[5] = 30;  // random rotation
    const uint32_t seed = 4242;
    SeedRandom(seed);
    TDabSample s = MovingSample();
    // Seven is the number of tips to choose from. The 0.3 has no part in any value expected for
    // this kind.
    PrepareDabSample(brush, 7, 0.3, 0, s);

    TDraws d(seed);
    const double dir = std::atan2(4.0, 3.0);
    // Half of the diameter of 20 is 10, and the randomness takes off up to 40 %, leaving 6 to 10.
    const double size = 2 * 10.0 * 50 / 100.0 * (1.0 - d.Unit() * 40 / 100.0);
    // Drawn in statements of their own, since C++ does not fix the order in which operands of one
    // expression are evaluated.
    const int r0 = d.Int();
    const double u = d.Unit();
    // A fixed angle of 50 means no turn, so 75 gives (75 - 50) / 50 = half of pi, subtracted. The
    // parity of the first draw sets the sign of the random part, which reaches 30 % of pi.
    const double angle = -dir - (75 - 50) / 50.0 * kPi + u * ((r0 & 1) ? 30 : -30) / 100.0 * kPi;
    const int tip = d.Int() % 7;
    const double dist = d.Unit() * 10.0;
    const double a = d.Unit() * 2 * kPi;
    EXPECT_DOUBLE_EQ(s.size, size);
    EXPECT_DOUBLE_EQ(s.angle, angle);
    EXPECT_EQ(s.tipIndex, tip);
    EXPECT_DOUBLE_EQ(s.x, 40.0 + dist * std::cos(a));
    EXPECT_DOUBLE_EQ(s.y, 30.0 + dist * std::sin(a));
    // Exactly those draws were taken.
    EXPECT_EQ(RandomInt(), d.Int());

    // Without size randomness the size takes no draw: the angle then uses the first draws.
    opt[2] = 0;
    // Both the generator and the sample must be renewed, because the first call advanced the one
    // and moved the other.
    SeedRandom(seed);
    s = MovingSample();
    PrepareDabSample(brush, 7, 0.3, 0, s);
    TDraws e(seed);
    const int q0 = e.Int();
    const double v = e.Unit();
    EXPECT_DOUBLE_EQ(s.size, 10.0);
    EXPECT_DOUBLE_EQ(s.angle, -dir - 0.5 * kPi + v * ((q0 & 1) ? 30 : -30) / 100.0 * kPi);
}

TEST(TipPrepare, BitmapAngleStrokeTurnAndTipChoice)
{
    struct Case {
        int kind;
        int secondOption, randomTipOption;
    };
    // The two kinds share the formulas but keep these two settings one option index apart.
    for (const Case c : {Case{kBrushBitmap, 7, 8}, Case{kBrushBitmapWc, 6, 7}}) {
        CBrushInfo brush = BrushOfKind(c.kind);
        int* opt = brush.options.value;
        // With 0 here and 50 in the next option, neither the direction of movement nor a fixed
        // angle enters the expected value.
        opt[1] = 0;
        opt[2] = 50;
        opt[3] = 100;
        opt[c.secondOption] = 20;
        opt[c.randomTipOption] = 0;
        const uint32_t seed = 99;
        SeedRandom(seed);
        TDabSample s = MovingSample();
        PrepareDabSample(brush, 3, 0.75, 0, s);
        TDraws d(seed);
        const int r0 = d.Int();
        const double u = d.Unit();
        // The second term depends on the 0.75 passed in and vanishes at 0.5: (0.5 - 0.75) * 2 * 20
        // / 100 turns by -0.1 pi.
        const double angle = u * ((r0 & 1) ? 100 : -100) / 100.0 * kPi + (0.5 - 0.75) * 2 * kPi * 20 / 100.0;
        EXPECT_DOUBLE_EQ(s.angle, angle) << c.kind;
        EXPECT_EQ(s.tipIndex, 5 % 3) << c.kind;  // dab index mod count, no draw
        EXPECT_EQ(RandomInt(), d.Int()) << c.kind;
        EXPECT_DOUBLE_EQ(s.x, 40.0);

        opt[c.randomTipOption] = 1;
        SeedRandom(seed);
        s = MovingSample();
        PrepareDabSample(brush, 3, 0.75, 0, s);
        TDraws e(seed);
        // Skips the two rotation draws, which come before the tip draw.
        e.Int();
        e.Int();
        EXPECT_EQ(s.tipIndex, e.Int() % 3) << c.kind;
    }
}

TEST(TipPrepare, UnifiedSizeRotationRandomsAndSpread)
{
    CBrushInfo brush = BrushOfKind(kBrushUnified);
    TUnifiedBrushParams& block = brush.blocks[1];
    block.tips.resize(2);
    // Serial 5 over two tips repeats to index 1, so the settings of tips[1] below are the ones
    // that apply.
    block.uTipIndex = kTipIndexRepeat;
    block.tips[1].uMul = 150;
    block.tips[1].uRotAlong = false;
    block.tips[1].uRotDeg = 90;
    block.tips[1].uRotRandomPer = 10;
    block.uDraw = kDrawNormal;
    block.uScatterEnabled = true;
    block.uScatterSizePer = 50;
    block.uScatterRandomPer = 20;
    block.uScatterSpread = 2.0;
    const uint32_t seed = 7;
    SeedRandom(seed);
    TDabSample s = MovingSample();
    s.block = 1;
    // The tip count passed is 0, yet tip 1 is expected: this kind counts the tips of the sample's
    // block.
    PrepareDabSample(brush, 0, 0.0, 0, s);
    TDraws d(seed);
    EXPECT_EQ(s.tipIndex, 1);
    const double size = 10.0 * (1.0 - d.Unit() * 0.2);
    // The scatter size lies between 8 and 10, and the tip's 150 % is applied on top, giving 12 to
    // 15.
    EXPECT_DOUBLE_EQ(s.size, size * 1.5);
    const int r = d.Int();
    const double turn = d.Unit() * 0.1 * kPi;
    // 90 degrees turn by -pi / 2. An odd draw adds the random part, up to 10 % of pi, and an even
    // one subtracts it.
    EXPECT_DOUBLE_EQ(s.angle, (r & 1) ? -kPi / 2 + turn : -kPi / 2 - turn);
    // These three are drawn between the rotation and the move, so moving them would shift the
    // offset as well.
    EXPECT_DOUBLE_EQ(s.random1, d.Unit());
    EXPECT_DOUBLE_EQ(s.random2, d.Unit());
    EXPECT_DOUBLE_EQ(s.random3, d.Unit());
    // The spread multiplies the radius, so the dab may land up to 20 pixels away.
    const double dist = d.Unit() * 10.0 * 2.0;
    const double a = d.Unit() * 2 * kPi;
    EXPECT_DOUBLE_EQ(s.x, 40.0 + dist * std::cos(a));
    EXPECT_EQ(RandomInt(), d.Int());

    // A block without tips leaves the sample at twice the radius and draws nothing.
    block.tips.clear();
    SeedRandom(seed);
    s = MovingSample();
    s.block = 1;
    PrepareDabSample(brush, 0, 0.0, 0, s);
    EXPECT_DOUBLE_EQ(s.size, 20.0);
    EXPECT_EQ(RandomInt(), TDraws(seed).Int());
}

TEST(TipPrepare, SelectTipIndexModes)
{
    TUnifiedBrushParams block;
    block.tips.resize(3);
    struct Case {
        int mode, order;
        std::vector<int> expected;  // for indices 0, 1, 2...
    };
    // Reflecting over three tips has a period of 4 because the end tips are not doubled: index 3
    // gives 1 and index 4 gives 0. Descending counts from the last tip, so index 0 gives 2.
    const Case cases[] = {
        {kTipIndexRepeat, kTipOrderAscend, {0, 1, 2, 0, 1}},
        {kTipIndexPad, kTipOrderAscend, {0, 1, 2, 2, 2}},
        {kTipIndexReflect, kTipOrderAscend, {0, 1, 2, 1, 0, 1, 2}},
        {kTipIndexRepeat, kTipOrderDescend, {2, 1, 0, 2}},
        {4, kTipOrderAscend, {0, 1, 2, 0}},  // an unlisted mode repeats
    };
    for (const Case& c : cases) {
        block.uTipIndex = c.mode;
        block.uTipOrder = c.order;
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(SelectTipIndex(int(k), 1.0, 0.0, 0, block), c.expected[k]) << c.mode << " k=" << k;
    }
}

TEST(TipPrepare, SelectTipIndexRandomByWeight)
{
    TUnifiedBrushParams block;
    block.tips.resize(3);
    block.uTipIndex = kTipIndexRandom;
    block.uTipOrder = kTipOrderAscend;
    // All weights 0, or only negative ones: always tip 0.
    for (int w : {0, -5}) {
        for (TBrushTip& t : block.tips)
            t.uWeight = w;
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(SelectTipIndex(k, 1.0, 0.0, 1234, block), 0);
    }
    // A negative weight never takes a share from the others.
    block.tips[0].uWeight = -1000;
    block.tips[1].uWeight = 0;
    block.tips[2].uWeight = 3;
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(SelectTipIndex(k, 1.0, 0.0, 99, block), 2);
    // The hash of the dab index and seed picks: the same pair repeats, and the choice follows the hash.
    for (TBrushTip& t : block.tips)
        t.uWeight = 1;
    std::vector<int> counts(3, 0);
    for (int k = 0; k < 300; ++k) {
        const int i = SelectTipIndex(k, 1.0, 0.0, 5, block);
        EXPECT_EQ(i, SelectTipIndex(k, 1.0, 0.0, 5, block));
        // With three weights of 1 the remainder is the tip index itself.
        EXPECT_EQ(i, int(HashInt64(k, 5) % 3u));
        ++counts[size_t(i)];
    }
    for (int n : counts)
        EXPECT_GT(n, 50);
    // Weights whose sum passes 32 bits, beside a negative one that must not cut the total.
    const int32_t big = std::numeric_limits<int32_t>::max();
    block.tips[0].uWeight = big;
    block.tips[1].uWeight = -3;
    block.tips[2].uWeight = big;
    for (int k = 0; k < 200; ++k) {
        const uint64_t t = HashInt64(k, 3) % (2 * uint64_t(big));
        EXPECT_EQ(SelectTipIndex(k, 1.0, 0.0, 3, block), t < uint64_t(big) ? 0 : 2) << k;
    }
}

TEST(TipPrepare, PyramidLevels)
{
    struct Case {
        double scale;
        bool usePyramid;
        int level;
        double levelScale;
    };
    // Level k serves scales up to 0.5^k, and the remaining scale is the asked one times 2^k: 100 /
    // 256 is above 0.25 but not above 0.5, so level 1 is drawn at 0.390625 * 2. In the last row
    // that leaves about 0.001.
    const Case cases[] = {
        {64.0 / 256, true, 2, 1.0},         // not above 0.25: level 2 at full size
        {100.0 / 256, true, 1, 0.78125},
        {0.5, true, 1, 1.0},
        {0.51, true, 0, 0.51},
        {3.0, true, 0, 3.0},
        {0.1, false, 0, 0.1},
        {1e-6, true, 10, 1e-6 / (2 * std::ldexp(0.5, -10))},  // held at the last level
    };
    for (const Case& c : cases) {
        double rel = -1;
        EXPECT_EQ(TipPyramidLevel(c.scale, c.usePyramid, rel), c.level) << c.scale;
        EXPECT_DOUBLE_EQ(rel, c.levelScale) << c.scale;
    }
    double rel = 0;
    // Comparisons with NaN are false, so no smaller level may be chosen.
    EXPECT_EQ(TipPyramidLevel(std::nan(""), true, rel), 0);
}

TEST(TipPrepare, RotatedSizeAndDabBounds)
{
    struct Case {
        int w, h;
        double scale, angle;
        int ow, oh;
    };
    // Sizes are those of the box around the turned tip, rounded up: 10 * 0.55 = 5.5 gives 6.
    // Values that are not finite or do not fit an int must give 0 x 0 instead of reaching the
    // conversion.
    const Case cases[] = {
        {10, 20, 1.0, 0.0, 10, 20},
        {10, 20, 0.55, 0.0, 6, 11},
        {10, 10, 1.0, kPi / 4, 15, 15},  // 14.14 rounded up
        {10, 10, std::nan(""), 0.0, 0, 0},
        {10, 10, 1.0, std::numeric_limits<double>::infinity(), 0, 0},
        {1000, 1000, 1e12, 0.0, 0, 0},
        {0, 10, 1.0, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the zeros are really written.
        int ow = -1, oh = -1;
        GetRotatedTipSize(c.w, c.h, c.scale, c.angle, ow, oh);
        EXPECT_EQ(ow, c.ow) << c.w << "x" << c.h << " " << c.scale << " " << c.angle;
        EXPECT_EQ(oh, c.oh) << c.w << "x" << c.h << " " << c.scale << " " << c.angle;
    }

    TDabSample s;
    s.x = 10.7;
    s.y = 20.2;
    s.radius = 3.0;
    const TRect r = DabSquareBounds(s);
    // The dab covers 7.7 to 13.7 across and the square 5 to 15, so a margin remains on each side.
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.y, 15);
    EXPECT_EQ(r.w, 10);
    EXPECT_EQ(r.h, 10);
    s.radius = std::nan("");
    EXPECT_EQ(DabSquareBounds(s).w, 0);
}

TEST(TipPrepare, ScatterCounts)
{
    CBrushInfo brush = BrushOfKind(kBrushScatter);
    brush.options.value[0] = 50;
    EXPECT_DOUBLE_EQ(ScatterDensity(brush.options, 0), 60.5);
    TDabSample s;
    s.radius = 4.0;
    s.distance = 2.0;
    // The distance travelled is measured in diameters, 2 / 8, times the density. The result,
    // 15.125, keeps its fraction.
    EXPECT_DOUBLE_EQ(ScatterCountForStep(s, 60.5), 2.0 / 8.0 * 60.5);
    s.radius = 0.0;
    // A radius of 0 would divide by zero, so the count is 0 instead.
    EXPECT_EQ(ScatterCountForStep(s, 60.5), 0.0);
}
