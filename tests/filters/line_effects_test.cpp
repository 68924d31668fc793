// Line effects: stroke placement by the seed whatever the clip, the figures' geometry, the drawing of the
// placed strokes, and the antialiased and one-pixel lines of the lines-only mode.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/raster/line_effect.h"
#include "core/raster/poly_fill.h"
#include "core/tile/tiled_image.h"
#include "core/util/random.h"
#include "filters/line_effects.h"
#include "tools/base/polygon_geometry.h"

using koru::CImageTile1;
using koru::CImageTile8;

namespace {

constexpr double kLinePi = 3.14159265358979323846;

// The return type follows the image's own Value, so one helper reads both the 8-bit and the 1-bit
// targets.
template <class TTiles>
typename TTiles::Value LinePx(const TTiles& img, int x, int y)
{
    typename TTiles::Value p = 0;
    img.GetPixel(&p, x, y);
    return p;
}

// Each effect placed from seed 7 with the clip rect and offset given.
std::vector<TLineStroke> PlaceEffect(int effect, const TRect& clip, int offsetX = 0, int offsetY = 0)
{
    std::vector<TLineStroke> out;
    // A fresh rectangle for each call, because the placing functions take it by reference and can
    // shrink it to the selection.
    TRect area(0, 0, 400, 300);
    // Reseeding here makes every call draw the same random sequence. Without it a second call
    // would go on from where the first stopped, and strokes could not be compared by index.
    SeedRandom(7);
    switch (effect) {
    case 0: {
        TLineConcentParams p;
        InitLineConcentParams(&p);
        p.area = clip;
        p.offsetX = offsetX;
        p.offsetY = offsetY;
        // Non-zero randomness matters here: with it, a skipped stroke that failed to use up its
        // random values would shift the strokes after it.
        p.positionRandom = 0.5;
        p.widthRandom = 0.3;
        PlaceLineConcent(p, area, 150, 120, out);
        break;
    }
    case 1: {
        TLineRyusenParams p;
        InitLineRyusenParams(&p);
        p.area = clip;
        p.offsetX = offsetX;
        p.offsetY = offsetY;
        p.angle = 0.6;
        p.widthRandom = 0.3;
        PlaceLineRyusen(p, area, out);
        break;
    }
    // Effect 2 lands here, as would any number other than 0 and 1.
    default: {
        TLineUrchinParams p;
        InitLineUrchinParams(&p);
        p.area = clip;
        p.offsetX = offsetX;
        p.offsetY = offsetY;
        p.innerRadiusRandom = 0.2;
        p.waveCount = 3;
        PlaceLineUrchin(p, area, 200, 150, out);
        break;
    }
    }
    return out;
}

// Places each effect three times from one seed: unclipped, clipped and offset. It then compares
// the strokes index by index, so clipping may only set a flag and must not remove or reorder
// strokes.
TEST(LineEffects, TheSeedGivesTheSameStrokesWhateverTheClip)
{
    for (int effect = 0; effect < 3; ++effect) {
        SCOPED_TRACE(effect);
        // A default rectangle means no clip, which the check on all[i].clipped below confirms.
        const std::vector<TLineStroke> all = PlaceEffect(effect, TRect());
        const TRect clip(250, 40, 100, 80);
        const std::vector<TLineStroke> clipped = PlaceEffect(effect, clip);
        // More than ten strokes also keeps the index 3 used on this list further down in range;
        // the equal sizes do the same for clipped[i].
        ASSERT_GT(all.size(), 10u);
        ASSERT_EQ(clipped.size(), all.size());
        int skipped = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_FALSE(all[i].clipped);
            // Skipped strokes consumed their random values: every later stroke is where it was.
            EXPECT_EQ(clipped[i].first.x, all[i].first.x);
            EXPECT_EQ(clipped[i].second.y, all[i].second.y);
            EXPECT_EQ(clipped[i].widthFactor, all[i].widthFactor);
            // The flow lines test against the clip widened by twice their spacing.
            if (effect != 1) {
                const TPointD& a = all[i].first;
                const TPointD& b = all[i].second;
                // A stroke counts as beyond only when both ends lie past the same side of the
                // clip, whose right and bottom are 250 + 100 = 350 and 40 + 80 = 120. A stroke
                // from (200, 50) to (260, 10) misses the rectangle across its corner, yet shares
                // no side, so it must stay unclipped. An end exactly on a side is not beyond it.
                const bool beyond = (a.x < 250 && b.x < 250) || (a.x > 350 && b.x > 350) ||
                                    (a.y < 40 && b.y < 40) || (a.y > 120 && b.y > 120);
                EXPECT_EQ(clipped[i].clipped, beyond) << i;
            }
            skipped += clipped[i].clipped;
        }
        // Both kinds of stroke must occur, or the comparison above would have tested only one
        // outcome.
        EXPECT_GT(skipped, 0);
        EXPECT_LT(skipped, int(all.size()));
        // The offset moves the figure (and the clip rect) by minus itself.
        const std::vector<TLineStroke> moved = PlaceEffect(effect, TRect(), 10, -4);
        EXPECT_NEAR(moved[3].first.x, all[3].first.x - 10, 1e-9);
        EXPECT_NEAR(moved[3].second.y, all[3].second.y + 4, 1e-9);
    }
}

TEST(LineEffects, ConcentrationFigure)
{
    // Length 1 without randomness: every stroke reaches the centre. Aspect 0.75: fy 0.625, radius 1.375 D.
    TLineConcentParams p;
    InitLineConcentParams(&p);
    p.length = 1.0;
    p.lengthRandom = 0.0;
    p.positionRandom = 0.0;
    p.spread = 0.75;
    p.spacing = 10.0;
    p.density = 0.5;
    TRect area(0, 0, 200, 100);
    std::vector<TLineStroke> out;
    SeedRandom(1);
    PlaceLineConcent(p, area, 50, 50, out);
    // The distance from the centre (50, 50) to the farthest corners, (200, 0) and (200, 100):
    // about 158.11.
    const double d = std::hypot(150.0, 50.0);
    // The circumference over the spacing, times the density: 158.11 * 2 pi / 10 * 0.5 = 49.67,
    // truncated to 49 strokes.
    ASSERT_EQ(int(out.size()), int(std::trunc(d * 2 * kLinePi / 10.0 * 0.5)));
    // The largest distances from the centre along each axis, which give the proportions of the
    // outer ellipse.
    double maxX = 0, maxY = 0;
    for (const TLineStroke& s : out) {
        EXPECT_NEAR(s.second.x, 50, 1e-9);
        EXPECT_NEAR(s.second.y, 50, 1e-9);
        maxX = std::max(maxX, std::fabs(s.first.x - 50));
        maxY = std::max(maxY, std::fabs(s.first.y - 50));
    }
    // The first stroke starts at angle 0, straight right of the centre: 50 + 158.11 * 1.375 is
    // about 267.4.
    EXPECT_NEAR(out[0].first.x, 50 + d * 1.375, 1e-9);
    // The tolerance is wider than above because none of the strokes need start exactly at the top
    // or bottom of the ellipse, where y is greatest.
    EXPECT_NEAR(maxY / maxX, 0.625, 1e-3);

    // With a selection the figure is fitted to its content rectangle, which the caller sees.
    CImageTile8 mask;
    ASSERT_TRUE(mask.Resize(400, 300));
    for (int y = 100; y < 140; ++y)
        for (int x = 60; x < 160; ++x)
            mask.SetPixel(x, y, 255);
    TLineUrchinParams u;
    InitLineUrchinParams(&u);
    u.selection = &mask;
    TRect whole(0, 0, 400, 300);
    // The selected block covers x 60 to 159 and y 100 to 139, so its centre is (110, 120). The
    // list still holds the concentration strokes, and the call has to replace them: the first one,
    // at x = 267, would fail the ellipse check below.
    PlaceLineUrchin(u, whole, 110, 120, out);
    EXPECT_EQ(whole, TRect(60, 100, 100, 40));
    // Spikes sit inside the ellipse of radii 50 and 20.
    for (const TLineStroke& s : out) {
        const double ex = (s.first.x - 110) / 50, ey = (s.first.y - 120) / 20;
        EXPECT_LE(ex * ex + ey * ey, 1 + 1e-9);
    }
}

// Compares each draw function with an image built by hand: the same strokes are placed again from
// the same seed, turned into polygons, scaled and filled one by one. The two images must agree in
// every pixel.
TEST(LineEffects, DrawFillsThePlacedStrokesAtTheScale)
{
    // For each case, draw and place must use the same seed, area, centre and parameters, or they
    // describe different strokes. The lineWidth value has to equal the width the draw function
    // works with, since the expected polygons are built from it.
    struct Case {
        const char* what;
        std::function<void(CImageTile8&, double)> draw;
        std::function<std::vector<TLineStroke>()> place;
        std::function<void(TPolygon&, const TPointD&, const TPointD&, double)> shape;
        double lineWidth;
    };
    // These setups are shared by the draw and place lambdas, so a parameter changed here changes
    // both sides together.
    const auto concent = [](TLineConcentParams& p) {
        InitLineConcentParams(&p);
        p.widthRandom = 0.5;
        p.highQuality = 1;
    };
    const auto ryusen = [](TLineRyusenParams& p) {
        InitLineRyusenParams(&p);
        p.tapered = 0;
        p.angle = -0.3;
    };
    const auto urchin = [](TLineUrchinParams& p) {
        InitLineUrchinParams(&p);
        p.spacing = 5;
    };
    const Case cases[] = {
        {"concentration wedges",
         [&](CImageTile8& t, double s) {
             TLineConcentParams p;
             concent(p);
             TRect a(0, 0, 300, 200);
             SeedRandom(3);
             // The last argument, 200, is the value the expected image is filled with below; the
             // two have to change together.
             DrawLineConcentTile8(p, &t, a, s, 100, 90, 200);
         },
         [&] {
             TLineConcentParams p;
             concent(p);
             TRect a(0, 0, 300, 200);
             std::vector<TLineStroke> out;
             SeedRandom(3);
             PlaceLineConcent(p, a, 100, 90, out);
             return out;
         },
         [](TPolygon& o, const TPointD& a, const TPointD& b, double w) { MakeWedgePolygon(o, a.x, a.y, b.x, b.y, w); },
         10},
        {"flow bars",
         [&](CImageTile8& t, double s) {
             TLineRyusenParams p;
             ryusen(p);
             TRect a(0, 0, 300, 200);
             SeedRandom(4);
             DrawLineRyusenTile8(p, &t, a, s, 200);
         },
         [&] {
             TLineRyusenParams p;
             ryusen(p);
             TRect a(0, 0, 300, 200);
             std::vector<TLineStroke> out;
             SeedRandom(4);
             PlaceLineRyusen(p, a, out);
             return out;
         },
         [](TPolygon& o, const TPointD& a, const TPointD& b, double w) { MakeBarPolygon(o, a.x, a.y, w, b.x, b.y, w); },
         10},
        {"urchin spindles",
         [&](CImageTile8& t, double s) {
             TLineUrchinParams p;
             urchin(p);
             TRect a(0, 0, 300, 200);
             SeedRandom(5);
             DrawLineUrchinTile8(p, &t, a, s, 150, 100, 200);
         },
         [&] {
             TLineUrchinParams p;
             urchin(p);
             TRect a(0, 0, 300, 200);
             std::vector<TLineStroke> out;
             SeedRandom(5);
             PlaceLineUrchin(p, a, 150, 100, out);
             return out;
         },
         [](TPolygon& o, const TPointD& a, const TPointD& b, double w) {
             MakeSpindlePolygon(o, a.x, a.y, b.x, b.y, w, 0.5, 0.05);
         },
         5},
    };
    for (const Case& c : cases) {
        // Placement knows nothing of the scale, so the loop applies it to ends and widths itself.
        // At 0.5 an end at (100, 90) moves to (50, 45), and a width of 10 with factor 1 becomes 5.
        for (double scale : {1.0, 0.5}) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(scale));
            CImageTile8 got, want;
            ASSERT_TRUE(got.Resize(300, 200));
            ASSERT_TRUE(want.Resize(300, 200));
            c.draw(got, scale);
            const std::vector<TLineStroke> strokes = c.place();
            CPolyFill filler;
            filler.Init(true);
            // Only the concentration setup turns highQuality on, so only its filler gets the
            // raised quality. The case is recognised by the first letter of its name, so renaming
            // a case can change how its expected image is filled.
            if (c.what[0] == 'c')
                filler.SetQuality(4);
            TPolygon polygon;
            for (const TLineStroke& s : strokes) {
                c.shape(polygon, TPointD(s.first.x * scale, s.first.y * scale),
                        TPointD(s.second.x * scale, s.second.y * scale), s.widthFactor * (scale * c.lineWidth));
                filler.FillTile8(want, polygon, 200, 255);
            }
            int inked = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x) {
                    ASSERT_EQ(LinePx(got, x, y), LinePx(want, x, y)) << x << "," << y;
                    inked += LinePx(got, x, y) != 0;
                }
            // Two blank images would also be equal, so some ink is required.
            EXPECT_GT(inked, 100);
        }
    }
}

TEST(LineEffects, LinesOnlyDrawsOnePixelLines)
{
    // The antialiased line: the truncated start row takes the full start alpha, the last step reaches the
    // truncated end.
    CImageTile8 img;
    ASSERT_TRUE(img.Resize(20, 10));
    ASSERT_TRUE(img.DrawLineAA(0.7, 0.2, 255, 4.9, 2.9, 255, 200));
    // (0, 0) to (4, 2): slope 0.5, so column 1 splits 127 / 128 between rows 0 and 1.
    EXPECT_EQ(LinePx(img, 0, 0), 200);
    EXPECT_EQ(LinePx(img, 0, 1), 0);
    EXPECT_EQ(LinePx(img, 4, 2), 200);
    // Each half of the value 200 is near 100 (200 * 127 / 255 = 99.6 and 200 * 128 / 255 = 100.4);
    // the bounds leave room for rounding.
    const uint8_t upper = LinePx(img, 1, 0), lower = LinePx(img, 1, 1);
    EXPECT_GT(upper, 90);
    EXPECT_LT(upper, 110);
    EXPECT_GT(lower, 90);
    EXPECT_LT(lower, 110);
    // Both ends lie right of the 20-pixel-wide image, so nothing is drawn and the call reports
    // false.
    EXPECT_FALSE(img.DrawLineAA(30, 1, 255, 40, 2, 255, 200));
    // Ends swapped: the alphas follow them.
    CImageTile8 fade;
    ASSERT_TRUE(fade.Resize(20, 3));
    // Drawn from right to left, alpha 0 at x = 10 rising to 255 at x = 0, so x = 5 lies near the
    // middle, about 127.
    fade.DrawLineAA(10, 1, 0, 0, 1, 255, 255);
    EXPECT_EQ(LinePx(fade, 0, 1), 255);
    EXPECT_EQ(LinePx(fade, 10, 1), 0);
    EXPECT_GT(LinePx(fade, 5, 1), 100);

    // Slopes beyond 32 bits of 16.16 arithmetic: a line across 40,000 x 39,000 pixels of empty tiles.
    CImageTile8 big;
    ASSERT_TRUE(big.Resize(40000, 39001));
    // In 16.16 form 39999 becomes 2,621,374,464, above the signed 32-bit limit of 2,147,483,647.
    big.DrawLineAA(0, 0, 255, 39999, 39000, 255, 255);
    // The two rows are added because the line's ink may be split between them. Halfway, 20000 *
    // 39000 / 39999 = 19500.49, so rows 19500 and 19501 share nearly equal parts of 255.
    EXPECT_GT(LinePx(big, 39999, 38999) + LinePx(big, 39999, 39000), 250);
    EXPECT_GT(LinePx(big, 20000, 19500) + LinePx(big, 20000, 19501), 250);

    // Lines-only flow lines into a 1-bit target: one-pixel lines through the strokes' ends.
    TLineRyusenParams p;
    InitLineRyusenParams(&p);
    p.drawAsLines = 1;
    p.angle = 0;
    p.positionRandom = 0;
    p.lengthRandom = 0;
    CImageTile1 bits;
    ASSERT_TRUE(bits.Resize(100, 60));
    TRect area(0, 0, 100, 60);
    SeedRandom(2);
    DrawLineRyusenTile1(p, &bits, area, 1.0, 1);
    std::vector<TLineStroke> strokes;
    // Placement gets its own rectangle and the same seed again, so it yields the strokes the draw
    // call used.
    TRect again(0, 0, 100, 60);
    SeedRandom(2);
    PlaceLineRyusen(p, again, strokes);
    CImageTile1 want;
    ASSERT_TRUE(want.Resize(100, 60));
    // The stroke's widthFactor is left out, since in this mode every line is one pixel wide.
    for (const TLineStroke& s : strokes)
        want.DrawLine(s.first.x, s.first.y, s.second.x, s.second.y, 1, 255);
    int set = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(LinePx(bits, x, y), LinePx(want, x, y));
            // A set bit reads as 1, so the sum counts the set pixels and shows that the matching
            // images are not both empty.
            set += LinePx(bits, x, y);
        }
    EXPECT_GT(set, 50);
}

}  // namespace
