#include <gtest/gtest.h>
#include "core/util/numeric.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/blend/blend_context.h"
#include "core/blend/channel_math.h"
#include "core/image/image.h"
#include "core/raster/poly_fill.h"
#include "core/span/falloff.h"
#include "core/span/fill_span.h"
#include "core/span/fill_span32.h"
#include "core/tile/tiled_image.h"

using namespace koru;

namespace {


// Clockwise on screen (y down) unless reversed.
TPolygon Box(double x0, double y0, double x1, double y1, bool reversed = false)
{
    TPolygon p{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (reversed)
        return TPolygon(p.rbegin(), p.rend());
    return p;
}

TPolygon Circle(double cx, double cy, double r, int n)
{
    TPolygon p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(cx + r * std::cos(2 * kPi * i / n), cy + r * std::sin(2 * kPi * i / n));
    return p;
}

// A star of n spikes drawn through every second of its points: one self-intersecting outline.
TPolygon Pentagram(double cx, double cy, double r)
{
    TPolygon p;
    for (int i = 0; i < 5; ++i) {
        const double a = -kPi / 2 + 2 * kPi * (2 * i % 5) / 5;
        p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return p;
}

double Area(const TPolygon& p)
{
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const TPointD& a = p[i];
        const TPointD& b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return std::fabs(s) / 2;
}

CImage8 Blank8(int w, int h, uint8_t v = 0)
{
    CImage8 img(w, h);
    img.Fill(v);
    return img;
}

uint8_t PolyFillAt(const CImage8& img, int x, int y)
{
    uint8_t v;
    img.GetPixel(&v, x, y);
    return v;
}

template <class TT>
typename TT::Value PolyFillAt(const TT& img, int x, int y)
{
    typename TT::Value v;
    img.GetPixel(&v, x, y);
    return v;
}

double CoveredPixels(const CImage8& img)
{
    double s = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            s += PolyFillAt(img, x, y);
    return s / 255.0;
}

// The coverage a filler leaves on an empty 8-bit image with value 255 at full opacity: the pixel is the
// coverage itself.
CImage8 CoverageOf(CPolyFill f, const TPolygonList& polys, int w, int h)
{
    f.maximumWrite = f.alternateWrite = false;
    CImage8 img = Blank8(w, h);
    EXPECT_TRUE(f.FillPolygonsImage8(img, polys, 255, 255));
    return img;
}

// Rows (top to bottom) holding any non-zero pixel.
std::vector<int> PaintedRows(const CImage8& img)
{
    std::vector<int> rows;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (PolyFillAt(img, x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// ---- Settings ----

TEST(PolyFillSettings, DefaultsInitQualityAndPlainTest)
{
    CPolyFill f;
    EXPECT_EQ(f.quality, 1);
    EXPECT_TRUE(f.fill);
    EXPECT_EQ(f.windingRule, 0);
    EXPECT_FALSE(f.horizontalAntialias || f.verticalAntialias || f.threshold || f.maximumWrite || f.alternateWrite);
    EXPECT_EQ(f.textureMode, 0);
    EXPECT_EQ(f.textureStrength, 255);
    EXPECT_TRUE(f.IsPlain());

    f.SetNonZeroWinding();
    f.texture = reinterpret_cast<const CImage8*>(&f);
    f.Init(true);
    EXPECT_EQ(f.windingRule, 0);
    EXPECT_EQ(f.texture, nullptr);
    EXPECT_TRUE(f.horizontalAntialias && f.verticalAntialias);
    EXPECT_FALSE(f.IsPlain());

    const struct {
        int q, expected;
    } quality[] = {{-3, 1}, {0, 1}, {1, 1}, {3, 3}, {4, 4}, {9, 4}};
    for (const auto& c : quality) {
        f.SetQuality(c.q);
        EXPECT_EQ(f.quality, c.expected) << c.q;
    }

    // Only vertical antialias, the two special writes and the three modifiers leave the plain path.
    CPolyFill g;
    g.threshold = true;
    g.horizontalAntialias = true;
    g.fill = false;
    EXPECT_TRUE(g.IsPlain());
    const TFalloff falloff;
    TPolyEdgeList none;
    for (int k = 0; k < 6; ++k) {
        CPolyFill h;
        switch (k) {
        case 0: h.verticalAntialias = true; break;
        case 1: h.maximumWrite = true; break;
        case 2: h.alternateWrite = true; break;
        case 3: h.falloff = &falloff; break;
        case 4: h.mask = reinterpret_cast<const CImageTile8*>(&none); break;
        case 5: h.texture = reinterpret_cast<const CImage8*>(&none); break;
        }
        EXPECT_FALSE(h.IsPlain()) << k;
    }
}

// ---- Edge lists ----

TEST(PolyEdgeList, CollectPrepareAndCrossing)
{
    const TPolygon p{{0, 0}, {10, 20}, {30, 20}, {20, 40}};
    TPolyEdgeList edges, active;
    for (size_t i = 0; i < p.size(); ++i)
        PolyEdgeListAdd(edges, &p[i], &p[(i + 1) % p.size()]);
    EXPECT_EQ(PolyEdgeListSize(edges), 4u);
    EXPECT_EQ(edges[0].slope, 0.0);

    // Rows 20..36 meet every edge; the band ends count.
    PolyEdgeListCollect(edges, active, 20, 16);
    EXPECT_EQ(PolyEdgeListSize(active), 4u);
    PolyEdgeListClear(active);
    PolyEdgeListCollect(edges, active, 21, 16);
    ASSERT_EQ(PolyEdgeListSize(active), 2u);  // (10,20)-(30,20) is horizontal and ends above
    EXPECT_EQ(active[0].p0, &p[2]);
    EXPECT_EQ(active[1].p0, &p[3]);

    PolyEdgeListPrepare(active);
    EXPECT_DOUBLE_EQ(active[0].slope, -0.5);
    EXPECT_TRUE(PolyEdgeListIsDown(active, 0));
    EXPECT_FALSE(PolyEdgeListIsDown(active, 1));
    double x = 0;
    ASSERT_TRUE(PolyEdgeListCrossing(active, 0, 30, &x));
    EXPECT_NEAR(x, 25 - 0.5 * kPolySampleBias, 1e-12);
    // The vertex at y = 20 belongs to the edge below it only; the horizontal edge never crosses.
    PolyEdgeListClear(active);
    PolyEdgeListCollect(edges, active, 0, 40);
    PolyEdgeListPrepare(active);
    int crossings = 0;
    for (size_t k = 0; k < active.size(); ++k)
        crossings += PolyEdgeListCrossing(active, k, 20, &x);
    EXPECT_EQ(crossings, 2);

    std::vector<int> v(10);
    VectorInit(v);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), 0u);
}

// ---- Areas ----

TEST(PolyFillArea, SimpleShapesMatchTheirArea)
{
    const struct {
        const char* name;
        TPolygon polygon;
        double aliased, antialiased;  // tolerances in pixels
    } cases[] = {
        {"square", Box(10, 10, 30, 25), 0.0, 0.0},
        {"triangle", {{10.3, 5.7}, {50.2, 12.1}, {20.9, 44.6}}, 4.0, 0.5},
        {"circle", Circle(40.5, 33.25, 27.3, 64), 10.0, 0.75},
    };
    for (const auto& c : cases) {
        for (const bool aa : {false, true}) {
            CPolyFill f;
            f.Init(aa);
            f.SetQuality(4);
            const CImage8 img = CoverageOf(f, {c.polygon}, 80, 70);
            EXPECT_NEAR(CoveredPixels(img), Area(c.polygon), aa ? c.antialiased : c.aliased)
                << c.name << " aa " << aa;
        }
    }
    // An aligned square covers exactly its pixels on every path.
    for (const bool vertical : {false, true}) {
        CPolyFill f;
        f.verticalAntialias = vertical;
        f.horizontalAntialias = true;
        const CImage8 img = CoverageOf(f, {Box(2, 3, 6, 5)}, 8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(PolyFillAt(img, x, y), (x >= 2 && x < 6 && y >= 3 && y < 5) ? 255 : 0) << x << "," << y;
    }
}

// ---- Winding rules ----

TEST(PolyFillWinding, EvenOddAndNonZeroTables)
{
    const struct {
        const char* name;
        TPolygonList polys;
        int px, py;  // a point inside the overlap
        bool evenOdd, nonZero;
    } cases[] = {
        {"pentagram", {Pentagram(32, 32, 28)}, 32, 33, false, true},
        {"nested same", {Box(4, 4, 60, 60), Box(20, 20, 44, 44)}, 32, 32, false, true},
        {"nested opposite", {Box(4, 4, 60, 60), Box(20, 20, 44, 44, true)}, 32, 32, false, false},
    };
    for (const auto& c : cases) {
        for (const bool coverage : {false, true}) {
            for (const int rule : {0, 1}) {
                CPolyFill f;
                f.windingRule = rule;
                f.verticalAntialias = coverage;
                const CImage8 img = CoverageOf(f, c.polys, 64, 64);
                EXPECT_EQ(PolyFillAt(img, c.px, c.py) == 255, rule ? c.nonZero : c.evenOdd)
                    << c.name << " rule " << rule << " coverage " << coverage;
                EXPECT_EQ(PolyFillAt(img, 8, 8) == 255 || PolyFillAt(img, 32, 7) == 255, true) << c.name;  // the outer part
            }
        }
    }
}

TEST(PolyFillWinding, NonZeroSeamsAreCoveredByTheLaterSpan)
{
    // Windings 1, 2, 1, 0 along the rows: three spans meeting at 6.3 and 10.5. The later span starts at the
    // seam truncated, so the seam pixel is covered fully instead of by two partial ends.
    CPolyFill f;
    f.horizontalAntialias = true;
    f.SetNonZeroWinding();
    const CImage8 img = CoverageOf(f, {Box(2.5, 2, 10.5, 6), Box(6.3, 2, 14.7, 6)}, 16, 8);
    EXPECT_EQ(PolyFillAt(img, 6, 3), 255);
    EXPECT_EQ(PolyFillAt(img, 10, 3), 255);
    EXPECT_EQ(PolyFillAt(img, 2, 3), 128);
    EXPECT_EQ(PolyFillAt(img, 14, 3), 178);
    // Even-odd: the overlap is a hole with partial ends on both sides of each seam.
    f.windingRule = 0;
    const CImage8 eo = CoverageOf(f, {Box(2.5, 2, 10.5, 6), Box(6.3, 2, 14.7, 6)}, 16, 8);
    EXPECT_EQ(PolyFillAt(eo, 8, 3), 0);
    EXPECT_LT(PolyFillAt(eo, 6, 3), 255);
}

TEST(PolyFillWinding, ShapesLeftOfTheImageDoNotUpsetTheWindingNumber)
{
    // Two shapes, the first wholly left of the image: the gap between them stays empty.
    for (const bool coverage : {false, true}) {
        CPolyFill f;
        f.SetNonZeroWinding();
        f.verticalAntialias = coverage;
        const CImage8 img = CoverageOf(f, {Box(-20, 2, -5, 6), Box(4, 2, 9, 6)}, 12, 8);
        EXPECT_EQ(PolyFillAt(img, 0, 3), 0) << coverage;
        EXPECT_EQ(PolyFillAt(img, 2, 3), 0) << coverage;
        EXPECT_EQ(PolyFillAt(img, 5, 3), 255) << coverage;
    }
}

// ---- Sample lines and rounding ----

TEST(PolyFillScan, SampleLinesAndSpanRounding)
{
    // Plain path: row tops; coverage path with one sub-scanline: row centres.
    CPolyFill plain;
    EXPECT_EQ(PaintedRows(CoverageOf(plain, {Box(1, 0.2, 5, 3.2)}, 8, 8)), (std::vector<int>{1, 2, 3}));
    CPolyFill one;
    one.maximumWrite = true;  // leaves the plain path without sub-scanlines
    CImage8 img = Blank8(8, 8);
    ASSERT_TRUE(one.FillPolygonsImage8(img, {Box(1, 0.2, 5, 3.2)}, 255, 255));
    EXPECT_EQ(PaintedRows(img), (std::vector<int>{0, 1, 2}));

    // Aliased spans: (2.6, 2.9) paints pixel 3 only, (2.2, 5.7) pixels 2..5.
    const struct {
        double x0, x1;
        int first, last;
    } spans[] = {{2.6, 2.9, 3, 3}, {2.2, 5.7, 2, 5}, {-3.0, 1.2, 0, 0}, {6.6, 30.0, 7, 9}};
    for (const auto& s : spans) {
        CImage8 row = Blank8(10, 3);
        ASSERT_TRUE(plain.FillPolygonsImage8(row, {Box(s.x0, 1, s.x1, 2)}, 9, 255));
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(PolyFillAt(row, x, 1), (x >= s.first && x <= s.last) ? 9 : 0) << s.x0 << " " << x;
    }
}

TEST(PolyFillScan, CoverageRowsMatchTheAntialiasedRuns)
{
    // With one sub-scanline and a texture that changes nothing, a row's coverage is the antialiased run
    // of its span.
    CImage8 white = Blank8(2, 2, 255);
    CPolyFill f;
    f.horizontalAntialias = true;
    f.texture = &white;
    f.textureMode = 2;
    const double spans[][2] = {{2.25, 7.5},  {2.25, 3.75}, {2.25, 4.0}, {2.0, 4.5},   {3.1, 3.9},
                               {-4.5, 3.3},  {-0.5, 0.25}, {5.5, 30.0}, {-9.0, 99.0}, {9.5, 10.0},
                               {0.0, 1.0},   {1.0, 9.0},   {6.7, 8.2},  {9.99, 12.0}, {-1.0, 0.0}};
    for (const auto& sp : spans) {
        CImage8 expected = Blank8(10, 3);
        expected.DrawHLineAA(sp[0], sp[1], 1, 255, 255);
        CImage8 img = Blank8(10, 3);
        ASSERT_TRUE(f.FillPolygonsImage8(img, {Box(sp[0], 1, sp[1], 2)}, 255, 255));
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(PolyFillAt(img, x, 1), PolyFillAt(expected, x, 1)) << sp[0] << " " << sp[1] << " x " << x;
    }
}

// Vertical edges at x = 1 and 2 over rows 0..19, and n more at x = 10, 11, ... over rows 10..19.
TPolyEdgeList Comb(const std::vector<TPointD>& pts) {
    TPolyEdgeList edges;
    for (size_t i = 0; i + 1 < pts.size(); i += 2)
        PolyEdgeListAdd(edges, &pts[i], &pts[i + 1]);
    return edges;
}

std::vector<TPointD> CombPoints(int n)
{
    std::vector<TPointD> pts{{1, 0}, {1, 20}, {2, 0}, {2, 20}};
    for (int i = 0; i < n; ++i) {
        pts.emplace_back(10 + i, 10);
        pts.emplace_back(10 + i, 20);
    }
    return pts;
}

TEST(PolyFillScan, CrossingLimitAndOddCounts)
{
    CPolyFill f;
    // 255 crossings on rows 10..19: an odd count, which the plain path leaves alone.
    {
        const auto pts = CombPoints(253);
        CImage8 img = Blank8(300, 24);
        EXPECT_TRUE(f.ScanEvenOdd(img, Comb(pts), uint8_t(255), 255, -1, 21));
        EXPECT_EQ(PolyFillAt(img, 1, 5), 255);
        EXPECT_EQ(PolyFillAt(img, 1, 12), 0);
        // The coverage path draws the pairs and ignores the last crossing.
        CImage8 cov = Blank8(300, 24);
        EXPECT_TRUE(f.ScanEvenOddCoverage(cov, Comb(pts), uint8_t(255), 255, -1, 21));
        EXPECT_EQ(PolyFillAt(cov, 1, 12), 255);
        EXPECT_EQ(PolyFillAt(cov, 10, 12), 255);
        EXPECT_EQ(PolyFillAt(cov, 11, 12), 0);
        EXPECT_EQ(PolyFillAt(cov, 261, 12), 0);
    }
    // The 256th crossing fails the fill; the rows above keep their pixels, the row itself gets none.
    for (const bool coverage : {false, true}) {
        const auto pts = CombPoints(254);
        CImage8 img = Blank8(300, 24);
        CPolyFill g;
        g.verticalAntialias = coverage;
        EXPECT_FALSE(coverage ? g.ScanNonZeroCoverage(img, Comb(pts), uint8_t(255), 255, -1, 21)
                              : g.ScanNonZero(img, Comb(pts), uint8_t(255), 255, -1, 21));
        EXPECT_EQ(PolyFillAt(img, 1, 8), 255) << coverage;
        EXPECT_EQ(PolyFillAt(img, 1, 10), 0) << coverage;
        EXPECT_EQ(PolyFillAt(img, 1, 15), 0) << coverage;
    }
}

TEST(PolyFillScan, QualitySetsTheSubScanlines)
{
    // A top edge at y = 10.4: of row 10's sub-scanlines 2 of 4 lie below it, 5 of 8, 7 of 12, 10 of 16.
    const struct {
        int quality;
        uint8_t expected;
    } cases[] = {{0, 127}, {1, 127}, {2, 159}, {3, 148}, {4, 159}, {9, 159}};
    for (const auto& c : cases) {
        CPolyFill f;
        f.verticalAntialias = true;
        f.SetQuality(c.quality);
        const CImage8 img = CoverageOf(f, {Box(2, 10.4, 6, 14)}, 8, 16);
        EXPECT_EQ(PolyFillAt(img, 3, 10), c.expected) << c.quality;
        EXPECT_EQ(PolyFillAt(img, 3, 11), 255);
    }
}

TEST(PolyFillScan, FillOffDrawsNothing)
{
    for (const bool coverage : {false, true}) {
        CPolyFill f;
        f.fill = false;
        f.verticalAntialias = coverage;
        CImage8 img = Blank8(16, 16, 7);
        EXPECT_TRUE(f.FillPolygonsImage8(img, {Circle(8, 8, 6, 12)}, 200, 255));
        EXPECT_TRUE(img.IsAll(7));
        CImageTile8 tiled;
        ASSERT_TRUE(tiled.Resize(16, 16));
        EXPECT_TRUE(f.FillTile8(tiled, Circle(8, 8, 6, 12), 200, 255));
        EXPECT_FALSE(tiled.HasTiles());
    }
}

// ---- Bad input ----

TEST(PolyFillInput, DegenerateAndHostilePolygons)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        TPolygon polygon;
        bool result;
    } cases[] = {
        {"two points", {{1, 1}, {9, 9}}, false},
        {"empty", {}, false},
        {"above", {{1, -5}, {9, -1}, {5, -3}}, false},
        {"below", {{1, 16}, {9, 30}, {5, 16}}, false},
        {"just above", {{1, -5}, {9, -0.5}, {5, -3}}, true},
        {"collinear", {{0, 0}, {10, 10}, {5, 5}, {2, 2}}, false},
        {"one point", {{3, 3}, {3, 3}, {3, 3}}, false},
        {"nan", {{1, 1}, {nan, 9}, {9, 1}}, false},
        {"infinite", {{1, 1}, {5, inf}, {9, 1}}, false},
    };
    for (const auto& c : cases) {
        for (const bool coverage : {false, true}) {
            CPolyFill f;
            f.Init(coverage);
            CImageTile8 img;
            ASSERT_TRUE(img.Resize(16, 16));
            EXPECT_EQ(f.FillTile8(img, c.polygon, 255, 255), c.result) << c.name;
            EXPECT_FALSE(img.HasTiles()) << c.name;
            CImage8 plain = Blank8(16, 16);
            EXPECT_TRUE(f.FillPolygonsImage8(plain, {c.polygon}, 255, 255)) << c.name;
            EXPECT_TRUE(plain.IsAll(0)) << c.name;
        }
    }
}

TEST(PolyFillInput, HugeCoordinatesAndEmptyTargets)
{
    // A huge triangle around the image fills all of it, fast.
    for (const bool coverage : {false, true}) {
        CPolyFill f;
        f.Init(coverage);
        CImage8 img = Blank8(20, 20);
        EXPECT_TRUE(f.FillPolygonsImage8(img, {{{-1e300, -1e300}, {1e300, -1e300}, {0, 1e300}}}, 255, 255));
        EXPECT_TRUE(img.IsAll(255)) << coverage;
        // Extreme slopes and differences that overflow: anything, but no crash and no endless loop.
        const TPolygon wild{{-1.7e308, 0}, {1.7e308, 1e-300}, {1.7e308, 1e308}, {-1e308, 5}};
        img.Fill(0);
        f.FillPolygonsImage8(img, {wild}, 255, 255);
        CImageTile32 tiled;
        ASSERT_TRUE(tiled.Resize(20, 20));
        f.FillTile32(tiled, wild, 0xFF00FF00u, 255);
    }
    // Zero-size targets draw nothing.
    CPolyFill f;
    CImageTile8 empty;
    EXPECT_FALSE(f.FillTile8(empty, Box(0, 0, 5, 5), 255, 255));
    EXPECT_TRUE(f.FillPolygonsTile8(empty, {Box(0, 0, 5, 5)}, 255, 255));
    CImageTile64 empty64;
    f.verticalAntialias = true;
    EXPECT_TRUE(f.FillPolygonsTile64(empty64, {Box(0, 0, 5, 5)}, 0xFFFF000000000000ull, 65535));
    // A scan given a row range far beyond the image only visits the image's rows.
    TPolygon box = Box(1, 1, 4, 4);
    TPolyEdgeList edges;
    for (size_t i = 0; i < box.size(); ++i)
        PolyEdgeListAdd(edges, &box[i], &box[(i + 1) % box.size()]);
    CImage8 img = Blank8(6, 6);
    EXPECT_TRUE(f.ScanEvenOddCoverage(img, edges, uint8_t(255), 255, INT32_MIN, INT32_MAX));
    EXPECT_EQ(PolyFillAt(img, 2, 2), 255);
}

TEST(PolyFillInput, PolygonListsSkipWhatCannotDraw)
{
    CPolyFill f;
    CImage8 img = Blank8(16, 16);
    EXPECT_TRUE(f.FillPolygonsImage8(img, {}, 255, 255));
    EXPECT_TRUE(img.IsAll(0));
    // A short polygon first, one wholly below, then one that draws.
    EXPECT_TRUE(f.FillPolygonsImage8(img, {{{1, 1}, {2, 2}}, Box(2, 20, 6, 30), Box(3, 3, 6, 6)}, 255, 255));
    EXPECT_EQ(PolyFillAt(img, 4, 4), 255);
    EXPECT_EQ(PolyFillAt(img, 1, 1), 0);
    EXPECT_EQ(CoveredPixels(img), 9.0);
}

// ---- Modifiers of the coverage path (8-bit plain target, value 255: the pixel is the coverage) ----

TEST(PolyFillModifiers, FalloffWeighsByDistance)
{
    uint64_t table[64];
    for (int i = 0; i < 64; ++i)
        table[i] = uint64_t(255 - 4 * i);
    TFalloff falloff;
    falloff.centreX = 10;
    falloff.centreY = 10;
    falloff.divisor = 4;
    falloff.bound = 49;
    falloff.table = table;
    CPolyFill f;
    f.falloff = &falloff;
    const CImage8 img = CoverageOf(f, {Box(0, 0, 20, 20)}, 20, 20);
    EXPECT_EQ(PolyFillAt(img, 10, 10), 255);
    EXPECT_EQ(PolyFillAt(img, 13, 10), 255 - 4 * 9);    // d2 = 9: index 4 x 9 / 4
    EXPECT_EQ(PolyFillAt(img, 12, 13), 255 - 4 * 13);
    EXPECT_EQ(PolyFillAt(img, 17, 10), 0);              // d2 = 49 is the bound
    EXPECT_EQ(PolyFillAt(img, 0, 0), 0);
}

TEST(PolyFillModifiers, ThresholdOnlyOnTheCoveragePath)
{
    // The threshold alone keeps the plain path: antialiased ends stay partial.
    CPolyFill f;
    f.horizontalAntialias = true;
    f.threshold = true;
    EXPECT_EQ(PolyFillAt(CoverageOf(f, {Box(1.25, 1, 5.75, 3)}, 8, 4), 1, 1), 192);
    // With a texture that changes nothing the coverage path thresholds: 0 or 255 everywhere.
    CImage8 white = Blank8(4, 4, 255);
    f.texture = &white;
    f.textureMode = 2;
    const CImage8 img = CoverageOf(f, {Circle(10, 10, 7.3, 40)}, 20, 20);
    int partial = 0, full = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            partial += PolyFillAt(img, x, y) != 0 && PolyFillAt(img, x, y) != 255;
            full += PolyFillAt(img, x, y) == 255;
        }
    EXPECT_EQ(partial, 0);
    EXPECT_GT(full, 100);
}

TEST(PolyFillModifiers, OpacityTextureAndMaskTable)
{
    // One full pixel at (1, 1); texel 100 there (texture offset 1 reads texel (2, 1) of a 4 x 4 texture).
    CImage8 tex = Blank8(4, 4, 30);
    tex.SetPixel(2, 1, 100);
    const struct {
        int mode, strength, opacity;
        uint8_t expected;
    } cases[] = {
        {0, 255, 255, uint8_t(R8(100 * 255))},
        {0, 128, 255, uint8_t(R8(128 * 100 + 127 * 255))},
        {1, 255, 255, 100},                                    // 255 - (255 - 100)
        {1, 128, 255, uint8_t(255 - R8(128 * 155))},
        {2, 255, 200, uint8_t(R8(100 * R8(200 * 255)))},
        {2, 128, 255, uint8_t(R8(128 * 100))},
        {7, 128, 255, 255},                                    // unknown mode: unchanged
    };
    for (const auto& c : cases) {
        CPolyFill f;
        f.texture = &tex;
        f.textureOffsetX = 1;
        f.textureMode = c.mode;
        f.textureStrength = c.strength;
        CImage8 img = Blank8(3, 3);
        ASSERT_TRUE(f.FillPolygonsImage8(img, {Box(1, 1, 2, 2)}, 255, c.opacity));
        EXPECT_EQ(PolyFillAt(img, 1, 1), c.expected) << c.mode << " " << c.strength;
    }

    // Mask: value 128 in one tile, 255 elsewhere; the offset moves part of the target outside it.
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(200, 10));
    mask.SetTileValue(0, 0, 255);
    mask.SetTileValue(1, 0, 128);
    CPolyFill f;
    f.mask = &mask;
    f.maskOffsetX = 120;
    f.maskOffsetY = 2;
    const CImage8 img = CoverageOf(f, {Box(0, 0, 100, 10)}, 100, 10);
    EXPECT_EQ(PolyFillAt(img, 5, 3), 255);    // mask (125, 5)
    EXPECT_EQ(PolyFillAt(img, 10, 3), 128);   // mask (130, 5)
    EXPECT_EQ(PolyFillAt(img, 79, 3), 128);   // mask (199, 5)
    EXPECT_EQ(PolyFillAt(img, 80, 3), 0);     // past the mask's right edge
    EXPECT_EQ(PolyFillAt(img, 5, 8), 0);      // past its bottom
}

// ---- Targets ----

// A polygon over a 129 x 129 image that crosses the tile edges at 128 and leaves the image.
const TPolygonList kAcrossTiles = {{{2.3, 3.1}, {140.5, 60.2}, {127.6, 128.7}, {64.4, 120.5}, {-3.0, 131.0}}};

struct TTargetCase {
    const char* name;
    bool vertical, horizontal;
    int write;  // 0 normal, 1 maximum, 2 alternate
};
const TTargetCase kTargetCases[] = {
    {"plain", false, false, 0},  {"plain aa", false, true, 0}, {"coverage", true, true, 0},
    {"coverage aliased", true, false, 0}, {"maximum", true, true, 1}, {"alternate", true, true, 2},
};

CPolyFill FillerFor(const TTargetCase& c)
{
    CPolyFill f;
    f.verticalAntialias = c.vertical;
    f.horizontalAntialias = c.horizontal;
    f.maximumWrite = c.write == 1;
    f.alternateWrite = c.write == 2;
    return f;
}

// The 1 x 1 result of a plain image's pixel operation on background bg with coverage c.
template <class TImage, class V, class TOp>
V PixelOp(V bg, TOp op)
{
    TImage one(1, 1);
    one.SetPixel(0, 0, bg);
    op(one);
    V out;
    one.GetPixel(&out, 0, 0);
    return out;
}

template <class TTiled>
void SetAllTiles(TTiled& t, typename TTiled::Value v)
{
    for (int r = 0; r < t.TilesY(); ++r)
        for (int c = 0; c < t.TilesX(); ++c)
            t.SetTileValue(c, r, v);
}

TEST(PolyFillTargets, Tiled8And32MatchTheirPlainImages)
{
    for (const auto& c : kTargetCases) {
        for (const int rule : {0, 1}) {
            CPolyFill f = FillerFor(c);
            f.windingRule = rule;
            const uint8_t bg8 = 40;
            CImage8 plain8 = Blank8(129, 129, bg8);
            CImageTile8 tiled8;
            ASSERT_TRUE(tiled8.Resize(129, 129));
            SetAllTiles(tiled8, bg8);
            ASSERT_TRUE(f.FillPolygonsImage8(plain8, kAcrossTiles, 200, 180));
            ASSERT_TRUE(f.FillPolygonsTile8(tiled8, kAcrossTiles, 200, 180));
            CImageTile8 single8;
            ASSERT_TRUE(single8.Resize(129, 129));
            SetAllTiles(single8, bg8);
            ASSERT_TRUE(f.FillTile8(single8, kAcrossTiles[0], 200, 180));

            const uint32_t bg32 = 0x80336699u, colour = 0xC0F08010u;
            CImage32 plain32(129, 129);
            plain32.Fill(bg32);
            CImageTile32 tiled32;
            ASSERT_TRUE(tiled32.Resize(129, 129));
            SetAllTiles(tiled32, bg32);
            ASSERT_TRUE(f.FillImage32(plain32, kAcrossTiles[0], colour, 180));
            ASSERT_TRUE(f.FillTile32(tiled32, kAcrossTiles[0], colour, 180));

            int changed = 0;
            for (int y = 0; y < 129; ++y)
                for (int x = 0; x < 129; ++x) {
                    ASSERT_EQ(PolyFillAt(tiled8, x, y), PolyFillAt(plain8, x, y)) << c.name << " " << x << "," << y;
                    ASSERT_EQ(PolyFillAt(single8, x, y), PolyFillAt(plain8, x, y)) << c.name << " " << x << "," << y;
                    uint32_t p;
                    plain32.GetPixel(&p, x, y);
                    ASSERT_EQ(PolyFillAt(tiled32, x, y), p) << c.name << " " << x << "," << y;
                    changed += PolyFillAt(plain8, x, y) != bg8;
                }
            EXPECT_EQ(changed > 5000, c.write != 2) << c.name;
            // The last column and row belong to the second tile column and row, which the fill reached.
            if (c.write != 2) {
                EXPECT_NE(PolyFillAt(tiled8, 128, 110), bg8) << c.name;
            } else {
                EXPECT_FALSE(tiled8.HasTiles() || tiled32.HasTiles()) << c.name;
            }
        }
    }
}

TEST(PolyFillTargets, EveryWriteOfEveryFormat)
{
    for (const auto& c : kTargetCases) {
        const CPolyFill f = FillerFor(c);
        // The coverage of each pixel, and for the plain path where whole pixels were painted.
        const CImage8 cov = CoverageOf(f, kAcrossTiles, 129, 129);

        const uint8_t bit = 1;
        CImageTile1 t1;
        ASSERT_TRUE(t1.Resize(129, 129));
        const uint16_t v16 = 50000, bg16 = 20000;
        const int o16 = 40000;
        CImageTile16 t16;
        ASSERT_TRUE(t16.Resize(129, 129));
        SetAllTiles(t16, bg16);
        const uint64_t colour64 = 0xF000'1234'8000'FFFFull, bg64 = 0x8000'4000'2000'1000ull;
        CImageTile64 t64;
        ASSERT_TRUE(t64.Resize(129, 129));
        SetAllTiles(t64, bg64);
        const uint8_t v8 = 200, bg8 = 90;
        CImage8 p8 = Blank8(129, 129, bg8);
        const uint32_t colour32 = 0xC0F08010u, bg32 = 0x80336699u;
        CImage32 p32(129, 129);
        p32.Fill(bg32);
        const int o8 = 180;
        ASSERT_TRUE(f.FillPolygonsImage8(p8, kAcrossTiles, v8, o8));
        ASSERT_TRUE(f.FillImage32(p32, kAcrossTiles[0], colour32, o8));
        ASSERT_TRUE(f.FillTile1(t1, kAcrossTiles[0], bit, 255));
        ASSERT_TRUE(f.FillPolygonsTile16(t16, kAcrossTiles, v16, o16));
        ASSERT_TRUE(f.FillPolygonsTile64(t64, kAcrossTiles, colour64, o16));

        TBlendContext16 ctx16;
        ctx16.op = 27;
        ctx16.colour = v16;
        ctx16.opacity = uint16_t(o16);
        TBlendContext64 ctx64;
        ctx64.op = 27;
        ctx64.colour = colour64;
        ctx64.opacity = uint16_t(o16);
        for (int y = 0; y < 129; ++y)
            for (int x = 0; x < 129; ++x) {
                const uint8_t m = PolyFillAt(cov, x, y);
                const uint16_t w = uint16_t(R8(uint32_t(o16) * m));  // 16-bit coverage of the write
                const uint8_t w8 = uint8_t(R8(uint32_t(o8) * m));
                uint8_t eb = 0, e8 = bg8;
                uint16_t e16 = bg16;
                uint32_t e32 = bg32;
                uint64_t e64 = bg64;
                if (!c.vertical) {
                    // Plain path: the targets' own runs. Bits are set where pixels were painted whole.
                    if (!c.horizontal && m == 255) {
                        eb = 1;
                        e8 = PixelOp<CImage8>(bg8, [&](CImage8& i) { i.DrawHLine(0, 0, 0, v8, o8); });
                        e32 = PixelOp<CImage32>(bg32, [&](CImage32& i) { i.DrawHLine(0, 0, 0, colour32, o8); });
                        FillSpan16(&ctx16, &e16, 0, 1);
                        FillSpan64(&ctx64, &e64, 0, 1);
                    }
                } else if (c.write == 0) {
                    eb = m >= 128;
                    e8 = PixelOp<CImage8>(bg8, [&](CImage8& i) { i.LerpPixel(0, 0, v8, w8); });
                    e16 = PixelOp<CImage16>(bg16, [&](CImage16& i) { i.LerpPixel(0, 0, v16, w); });
                    e32 = PixelOp<CImage32>(bg32, [&](CImage32& i) { i.BlendPixel(0, 0, colour32, w8); });
                    e64 = PixelOp<CImage64>(bg64, [&](CImage64& i) { i.BlendPixel(0, 0, colour64, w); });
                } else if (c.write == 1) {
                    e8 = PixelOp<CImage8>(bg8, [&](CImage8& i) { i.MaxPixelScaled(0, 0, v8, w8); });
                    e16 = PixelOp<CImage16>(bg16, [&](CImage16& i) { i.MaxPixelScaled(0, 0, v16, w); });
                    e32 = PixelOp<CImage32>(bg32, [&](CImage32& i) { i.MaxAlphaPixel(0, 0, colour32, w8); });
                    e64 = PixelOp<CImage64>(bg64, [&](CImage64& i) { i.MaxAlphaBlendPixel(0, 0, colour64, w); });
                } else {
                    e64 = PixelOp<CImage64>(bg64, [&](CImage64& i) { i.BlendPixelCoverage(0, 0, colour64, w); });
                }
                if (c.vertical || !c.horizontal) {
                    ASSERT_EQ(PolyFillAt(p8, x, y), e8) << c.name << " " << x << "," << y;
                    uint32_t p;
                    p32.GetPixel(&p, x, y);
                    ASSERT_EQ(p, e32) << c.name << " " << x << "," << y;
                    ASSERT_EQ(PolyFillAt(t1, x, y), eb) << c.name << " " << x << "," << y;
                    ASSERT_EQ(PolyFillAt(t16, x, y), e16) << c.name << " " << x << "," << y;
                    ASSERT_EQ(PolyFillAt(t64, x, y), e64) << c.name << " " << x << "," << y;
                }
            }
        if (c.write != 0) {
            EXPECT_FALSE(t1.HasTiles()) << c.name;
        }
        if (c.write == 2) {
            EXPECT_FALSE(t16.HasTiles()) << c.name;
        }
    }
}

TEST(PolyFillTargets, AntialiasedRunsOf16And64BitTargets)
{
    // Plain path with horizontal antialias: the targets' antialiased runs, row by row.
    CPolyFill f;
    f.horizontalAntialias = true;
    const TPolygonList tri = {{{1.3, 0.5}, {120.7, 6.2}, {20.4, 11.9}}};
    CImageTile16 t16;
    ASSERT_TRUE(t16.Resize(129, 12));
    CImageTile64 t64;
    ASSERT_TRUE(t64.Resize(129, 12));
    ASSERT_TRUE(f.FillPolygonsTile16(t16, tri, 60000, 65535));
    ASSERT_TRUE(f.FillPolygonsTile64(t64, tri, 0xFFFF'0000'8000'FFFFull, 65535));
    const CImage8 cov = CoverageOf(f, tri, 129, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 129; ++x) {
            const uint8_t m = PolyFillAt(cov, x, y);
            EXPECT_EQ(PolyFillAt(t16, x, y) != 0, m != 0) << x << "," << y;
            EXPECT_EQ((PolyFillAt(t64, x, y) >> 48) != 0, m != 0) << x << "," << y;
            if (m == 255) {
                EXPECT_EQ(PolyFillAt(t16, x, y), 60000);
                EXPECT_EQ(PolyFillAt(t64, x, y), 0xFFFF'0000'8000'FFFFull);
            }
        }
}

TEST(PolyFillTargets, TileRules)
{
    CPolyFill f;
    f.verticalAntialias = true;
    // The normal write of the uniform value creates nothing.
    CImageTile8 t;
    ASSERT_TRUE(t.Resize(129, 129));
    SetAllTiles(t, 200);
    ASSERT_TRUE(f.FillPolygonsTile8(t, kAcrossTiles, 200, 255));
    EXPECT_FALSE(t.HasTiles());
    // The maximum write below the uniform value creates nothing.
    f.maximumWrite = true;
    SetAllTiles(t, 150);
    ASSERT_TRUE(f.FillPolygonsTile8(t, kAcrossTiles, 100, 255));
    EXPECT_FALSE(t.HasTiles());
    // Above it, the tiles under the polygon are created and each pixel is raised to R8(100 x c).
    SetAllTiles(t, 50);
    ASSERT_TRUE(f.FillPolygonsTile8(t, {Circle(64, 64, 40, 32)}, 100, 255));
    CPolyFill g = f;
    const CImage8 cov = CoverageOf(g, {Circle(64, 64, 40, 32)}, 129, 129);
    for (int y = 0; y < 129; ++y)
        for (int x = 0; x < 129; ++x)
            ASSERT_EQ(PolyFillAt(t, x, y), std::max<uint32_t>(50, R8(100 * PolyFillAt(cov, x, y)))) << x << "," << y;
    EXPECT_NE(t.GetTile(0, 0), nullptr);
    EXPECT_EQ(t.GetTile(1, 1), nullptr);  // the circle ends before column and row 128

    // A translucent colour onto a uniform tile of that colour does change it.
    CImageTile32 t32;
    ASSERT_TRUE(t32.Resize(64, 64));
    SetAllTiles(t32, 0x80FF0000u);
    CPolyFill n;
    n.verticalAntialias = true;
    ASSERT_TRUE(n.FillTile32(t32, Box(4, 4, 20, 20), 0x80FF0000u, 255));
    EXPECT_EQ(PolyFillAt(t32, 10, 10) >> 24, 0xBFu);

    // A tile that cannot be created drops its pixels; the fill still succeeds.
    CImageTile8 fail;
    ASSERT_TRUE(fail.Resize(129, 129));
    FailTileAllocationsForTest(1);
    EXPECT_TRUE(n.FillTile8(fail, Box(100, 100, 129, 129), 255, 255));
    FailTileAllocationsForTest(0);
    EXPECT_EQ(PolyFillAt(fail, 110, 100), 0);  // the first row's part in tile (0, 0)
    EXPECT_EQ(PolyFillAt(fail, 128, 100), 255);
    EXPECT_EQ(PolyFillAt(fail, 110, 110), 255);
}

TEST(PolyFillTargets, SixteenBitCoverageScale)
{
    // An opaque colour at full opacity and full coverage hands 65534 to the write.
    CPolyFill f;
    f.verticalAntialias = true;
    CImageTile64 t;
    ASSERT_TRUE(t.Resize(8, 8));
    ASSERT_TRUE(f.FillPolygonsTile64(t, {Box(1, 1, 5, 5)}, 0xFFFF'1000'2000'3000ull, 65535));
    EXPECT_EQ(PolyFillAt(t, 2, 2) >> 48, 65534u);
    // Texture subtraction works on the same scale: a black texel removes all of it.
    CImage8 black = Blank8(2, 2, 0);
    f.texture = &black;
    f.textureMode = 1;
    CImageTile16 t16;
    ASSERT_TRUE(t16.Resize(8, 8));
    ASSERT_TRUE(f.FillPolygonsTile16(t16, {Box(1, 1, 5, 5)}, 60000, 65535));
    EXPECT_FALSE(t16.HasTiles());
    CImage8 grey = Blank8(2, 2, 155);
    f.texture = &grey;
    ASSERT_TRUE(f.FillPolygonsTile16(t16, {Box(1, 1, 5, 5)}, 65535, 65535));
    EXPECT_EQ(PolyFillAt(t16, 2, 2), uint16_t((65534 - 100 * 257) * uint64_t(65535) >> 16));
}

TEST(PolyFillTargets, AlternateWriteOnPlain32ChangesNothing)
{
    CPolyFill f;
    f.alternateWrite = true;
    CImage32 img(16, 16);
    img.Fill(0x11223344u);
    EXPECT_TRUE(f.FillImage32(img, Circle(8, 8, 6, 16), 0xFFFFFFFFu, 255));
    EXPECT_TRUE(img.IsAll(0x11223344u));
}

}  // namespace
