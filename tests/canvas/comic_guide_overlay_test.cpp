#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "canvas/comic_guide_overlay.h"
#include "core/util/numeric.h"

using koru::CImage32;

namespace {

constexpr int kDpi = 254;  // 1 cm = 100 pixels

TComicGuide Guide(bool spread, double ow, double oh, double iw, double ih, double bleed, double spine)
{
    TComicGuide g;
    g.visible = true;
    g.spread = spread;
    g.outerWidth = ow;
    g.outerHeight = oh;
    g.innerWidth = iw;
    g.innerHeight = ih;
    g.nuritashi = bleed;
    g.spineWidth = spine;
    return g;
}

TGuideView View(double z, double angle = 0.0, bool mirror = false)
{
    TGuideView v;
    v.centre = TPointD(1000.5, 800.5);
    v.zoom = z;
    v.angle = angle;
    v.mirror = mirror;
    v.width = 4000;
    v.height = 4000;
    v.dpi = kDpi;
    return v;
}

std::vector<TGuideLine> Lines(const TComicGuide& g, const TGuideView& v, bool marks)
{
    CImage32 image(2000, 1600);
    image.Fill(0xFFFFFFFFu);
    CComicGuideOverlay overlay(image, v);
    if (marks)
        overlay.DrawCropMarks(g);
    else
        overlay.DrawComicGuide(g);
    return overlay.DrawnLines();
}

// The guide's own lines (not the crop marks) from a whole DrawComicGuide.
std::vector<TGuideLine> GuideOnly(const std::vector<TGuideLine>& all)
{
    std::vector<TGuideLine> out;
    for (const TGuideLine& l : all)
        if (!l.doubled)
            out.push_back(l);
    return out;
}

// The horizontal (top and bottom) sides of the upright rectangles among the lines, as (left, top, right).
struct Side {
    double x0, y, x1;
    bool operator==(const Side& o) const { return x0 == o.x0 && y == o.y && x1 == o.x1; }
};

std::vector<Side> Tops(const std::vector<TGuideLine>& lines, double centreY)
{
    std::vector<Side> out;
    for (const TGuideLine& l : lines)
        if (l.y0 == l.y1 && l.y0 < centreY && l.x1 - l.x0 > 200)
            out.push_back({l.x0, l.y0, l.x1});
    return out;
}

} // namespace

// One page of 18.2 x 25.7 cm with 0.3 cm bleed and a 15 x 22 cm inner frame: three nested rectangles and a
// centre cross of +-0.5 cm, ends on ceil(v) - 1.
TEST(ComicGuideOverlay, SinglePageFrames)
{
    const TComicGuide g = Guide(false, 18.2, 25.7, 15, 22, 0.3, 0);
    const auto lines = GuideOnly(Lines(g, View(0.5), false));
    ASSERT_EQ(lines.size(), 14u);
    // Widths at zoom 0.5: 1880, 1820 and 1500 pixels -> half widths 470, 455, 375 around 1000.5.
    const auto tops = Tops(lines, 800);
    ASSERT_EQ(tops.size(), 3u);
    EXPECT_EQ(tops[0].x0, std::ceil(1000.5 - 470) - 1);
    EXPECT_EQ(tops[0].x1, std::ceil(1000.5 + 470) - 1);
    EXPECT_EQ(tops[0].y, std::ceil(800.5 - 1315.0 / 2) - 1);  // (2570 + 60) / 2 x 0.5
    EXPECT_EQ(tops[1].x0, std::ceil(1000.5 - 455) - 1);
    EXPECT_EQ(tops[2].x0, std::ceil(1000.5 - 375) - 1);
    EXPECT_EQ(tops[2].y, std::ceil(800.5 - 550) - 1);
    // The cross: 25 window pixels each way at zoom 0.5.
    const TGuideLine& v = lines[12];
    const TGuideLine& h = lines[13];
    EXPECT_EQ(v.x0, 1000);
    EXPECT_EQ(v.y0, std::ceil(800.5 - 25) - 1);
    EXPECT_EQ(v.y1, std::ceil(800.5 + 25) - 1);
    EXPECT_EQ(h.y0, 800);
    EXPECT_EQ(h.x1, std::ceil(1000.5 + 25) - 1);

    // An inner size of 0 draws no inner frame.
    EXPECT_EQ(GuideOnly(Lines(Guide(false, 18.2, 25.7, 0, 22, 0.3, 0), View(0.5), false)).size(), 10u);
}

// Turning the view turns every line about the canvas centre (the other way when mirrored); lengths keep.
TEST(ComicGuideOverlay, TurnsWithTheView)
{
    const TComicGuide g = Guide(false, 18.2, 25.7, 15, 22, 0.3, 0);
    const auto upright = GuideOnly(Lines(g, View(0.5), false));
    for (bool mirror : {false, true}) {
        const double a = 0.5;
        const auto turned = GuideOnly(Lines(g, View(0.5, a, mirror), false));
        ASSERT_EQ(turned.size(), upright.size());
        const double theta = mirror ? a : -a;
        for (size_t i = 0; i < turned.size(); ++i) {
            // Undo the ceil - 1 on the upright line to its centre-relative vector, turn it, compare.
            const double ux = upright[i].x0 + 1 - 1000.5, uy = upright[i].y0 + 1 - 800.5;
            const double ex = 1000.5 + ux * std::cos(theta) - uy * std::sin(theta);
            const double ey = 800.5 + ux * std::sin(theta) + uy * std::cos(theta);
            EXPECT_NEAR(turned[i].x0, ex, 2.0) << i << " mirror " << mirror;
            EXPECT_NEAR(turned[i].y0, ey, 2.0) << i << " mirror " << mirror;
        }
    }
}

// A spread: each page framed with its bleed only on the outer side, a spine rectangle and cross only when
// the spine has a width.
TEST(ComicGuideOverlay, SpreadFrames)
{
    struct Case {
        double spine;
        size_t lines;
    };
    for (const Case& c : {Case{0.0, 28u}, Case{1.0, 34u}}) {
        SCOPED_TRACE(c.spine);
        const TComicGuide g = Guide(true, 10, 20, 8, 18, 0.5, c.spine);
        const auto lines = GuideOnly(Lines(g, View(0.5), false));
        ASSERT_EQ(lines.size(), c.lines);
        const size_t page = c.spine > 0 ? 6 : 0;  // the spine rectangle and its cross come first
        // Left page centre: 1000.5 - (spine + 1000) x 0.5 / 2; its bleed frame shifted 12.5 outward, 525 wide.
        const double lx = 1000.5 - (c.spine * 100 + 1000) * 0.25;
        EXPECT_EQ(lines[page].x0, std::ceil(lx - 12.5 - 262.5) - 1);
        EXPECT_EQ(lines[page].x1, std::ceil(lx - 12.5 + 262.5) - 1);
        EXPECT_EQ(lines[page + 4].x0, std::ceil(lx - 250) - 1);  // finished size, 500 wide
        // Right page: the bleed frame shifted the other way.
        const double rx = lx + (c.spine * 100 + 1000) * 0.5;
        EXPECT_EQ(lines[page + 14].x0, std::ceil(rx + 12.5 - 262.5) - 1);
        EXPECT_EQ(lines[page + 14].x1, std::ceil(rx + 12.5 + 262.5) - 1);
        if (c.spine > 0) {
            EXPECT_EQ(lines[0].x0, std::ceil(1000.5 - 25) - 1);
            EXPECT_EQ(lines[0].x1, std::ceil(1000.5 + 25) - 1);
        }
    }
}

// Crop marks: four corner marks of four doubled lines and four centre marks for a page; a spread marks
// only the outer corners, with centre marks at the spine (and its edges when it has a width).
TEST(ComicGuideOverlay, CropMarkGeometry)
{
    const TComicGuide single = Guide(false, 10, 20, 8, 18, 0.5, 0);
    const auto marks = Lines(single, View(1.0), true);
    ASSERT_EQ(marks.size(), 20u);
    for (const TGuideLine& l : marks)
        EXPECT_TRUE(l.doubled);
    // Lm = min(2 cm x z, (W + H) z / 20) = min(200, 400); b = 50; hw = 550, hh = 1050.
    const double X = 1000.5 - 550, Y = 800.5 - 1050;
    auto at = [](double v) { return std::ceil(v) - 1; };
    EXPECT_EQ(marks[0].x0, at(X));
    EXPECT_EQ(marks[0].y0, at(Y));
    EXPECT_EQ(marks[0].y1, at(Y - 200));
    EXPECT_EQ(marks[1].x0, at(X + 50));  // the trim line inside the bleed
    EXPECT_EQ(marks[2].x1, at(X - 200));
    EXPECT_EQ(marks[3].y0, at(Y + 50));
    EXPECT_EQ(marks[16].y1, at(Y - 200));          // centre mark up
    EXPECT_EQ(marks[19].x1, at(1000.5 + 750));     // centre mark right

    // Short canvas: the marks shrink to a tenth of the mean side.
    TGuideView small = View(1.0);
    small.width = small.height = 500;
    EXPECT_EQ(Lines(single, small, true)[0].y1, at(Y - 50));

    struct Case {
        double spine;
        size_t lines;
    };
    for (const Case& c : {Case{0.0, 2u + 8 + 2 + 1 + 8 + 2 + 1}, Case{1.0, 6u + 8 + 2 + 1 + 8 + 2 + 1}}) {
        SCOPED_TRACE(c.spine);
        const auto spread = Lines(Guide(true, 10, 20, 8, 18, 0.5, c.spine), View(1.0), true);
        ASSERT_EQ(spread.size(), c.lines);
        EXPECT_EQ(spread[0].x0, 1000);  // up from the spine's middle
        const size_t first = c.spine > 0 ? 6 : 2;
        // Left page's outer corner: page centre 1000.5 - spine / 2 - 500, minus hw = 550.
        EXPECT_EQ(spread[first].x0, at(1000.5 - c.spine * 50 - 500 - 550));
    }
}

// Guide lines wholly beyond one side of the clip rectangle are skipped; the rest are drawn, in the guide
// colour.
TEST(ComicGuideOverlay, ClipSkipsAndPixels)
{
    CImage32 image(2000, 1600);
    image.Fill(0xFFFFFFFFu);
    CComicGuideOverlay overlay(image, View(1.0));
    overlay.SetClipRect(TRect(0, 0, 600, 1600));
    overlay.DrawGuideLine(700, 10, 900, 10, kGuideColour, kGuideOpacity, false);  // right of the clip
    overlay.DrawGuideLine(100, 10, 900, 10, kGuideColour, kGuideOpacity, false);
    overlay.DrawGuideLine(100.2, 100.2, 100.2, 200.2, kCropMarkColour, 255, true);
    ASSERT_EQ(overlay.DrawnLines().size(), 2u);
    EXPECT_NE(*image.PixelAt(800, 9), 0xFFFFFFFFu);
    EXPECT_EQ(*image.PixelAt(800, 8), 0xFFFFFFFFu);
    EXPECT_EQ(*image.PixelAt(100, 150), kCropMarkColour);
    EXPECT_EQ(*image.PixelAt(101, 150), kCropMarkColour);  // the twin one pixel right
    EXPECT_EQ(*image.PixelAt(102, 150), 0xFFFFFFFFu);
}

// Zero and non-finite sizes, dpi 0 and a huge zoom draw nothing wrong.
TEST(ComicGuideOverlay, BadSizes)
{
    const double nan = std::nan("");
    for (const TComicGuide& g : {Guide(false, 0, 0, 0, 0, 0, 0), Guide(true, nan, 1, nan, 1, nan, nan),
                                 Guide(true, 1e300, 1e300, 1, 1, 1e300, 1e300)}) {
        for (double z : {1.0, 1e9}) {
            TGuideView v = View(z);
            CImage32 image(64, 64);
            CComicGuideOverlay overlay(image, v);
            overlay.DrawComicGuide(g);
            v.dpi = 0;
            CComicGuideOverlay zero(image, v);
            zero.DrawComicGuide(g);
        }
    }
    SUCCEED();
}
