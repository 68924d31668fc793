#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "canvas/ruler_overlay.h"
#include "core/util/display_scale.h"

namespace {

constexpr uint32_t kRulerOverlayWhite = 0xFFFFFFFFu;
constexpr uint32_t kRulerOverlayBlack = 0xFF000000u;

struct Tick {
    int at, length;
    bool operator==(const Tick& o) const { return at == o.at && length == o.length; }
};

// The ticks of the horizontal ruler: per column, how many pixels above the base lines carry the ink.
std::vector<Tick> HorizontalTicks(const CRulers& r, uint32_t ink)
{
    const koru::CImage32& img = r.Horizontal();
    const int t = img.Height();
    std::vector<Tick> out;
    for (int x = 0; x < img.Width(); ++x) {
        int len = 0;
        while (t - 3 - len >= 0 && *img.PixelAt(x, t - 3 - len) == ink)
            ++len;
        if (len > 0)
            out.push_back({x, len + 1});
    }
    return out;
}

std::vector<Tick> VerticalTicks(const CRulers& r)
{
    const koru::CImage32& img = r.Vertical();
    const int t = img.Width();
    std::vector<Tick> out;
    for (int y = t; y < img.Height(); ++y) {
        int len = 0;
        while (t - 3 - len >= 0 && *img.PixelAt(t - 3 - len, y) == kRulerOverlayBlack)
            ++len;
        if (len > 0)
            out.push_back({y, len + 1});
    }
    return out;
}

TRulerView RulerOverlayView(int w, int h, int dpi, double z, double ox, double oy, bool mirror = false)
{
    TRulerView v;
    v.origin = TPointD(ox, oy);
    v.zoom = z;
    v.mirror = mirror;
    v.rotatedOrMirrored = mirror;
    v.width = w;
    v.height = h;
    v.dpi = dpi;
    return v;
}

class RulerOverlay : public ::testing::Test {
protected:
    void SetUp() override { SetDisplayScale(1.0); }
};

} // namespace

TEST_F(RulerOverlay, MajorSteps)
{
    const int cases[][2] = {{0, 10}, {999, 10}, {1000, 100}, {9999, 100}, {10000, 1000}, {50000, 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(RulerMajorStep(c[0]), c[1]) << c[0];
}

// At 350 dpi and zoom 1 a centimetre is 137.8 window pixels: every millimetre tick, 5 long, 10 at half
// centimetres, 15 at centimetres, the origin doubled; counted both ways from the origin.
TEST_F(RulerOverlay, EveryMillimetreWhenWide)
{
    CRulers r;
    r.ResizeRulers(300, 300);
    ASSERT_EQ(r.Horizontal().Height(), 20);
    ASSERT_EQ(r.Vertical().Width(), 20);
    r.markX = r.markY = -100;  // keep the marks off the ticks
    r.DrawRulers(RulerOverlayView(400, 400, 350, 1.0, 100, 60));
    const double u = 350 / 2.54;
    std::vector<Tick> expect;
    for (int i = -7; i <= 14; ++i) {
        const int x = int(std::floor(i * u / 10 + 100));
        if (x < 0 || x >= 300)
            continue;
        const int a = std::abs(i);
        expect.push_back({x, a % 10 == 0 ? 15 : a % 5 == 0 ? 10 : 5});
        if (i == 0)
            expect.push_back({x + 1, 15});
    }
    EXPECT_EQ(HorizontalTicks(r, kRulerOverlayBlack), expect);
    // The base lines and the white corner square with its grey outline.
    EXPECT_EQ(*r.Horizontal().PixelAt(5, 19), kRulerOverlayBlack);
    EXPECT_EQ(*r.Horizontal().PixelAt(5, 18), kRulerOverlayBlack);
    EXPECT_EQ(*r.Vertical().PixelAt(5, 5), kRulerOverlayWhite);
    EXPECT_NE(*r.Vertical().PixelAt(0, 5), kRulerOverlayWhite);
    // The vertical ruler from y = 60.
    const auto v = VerticalTicks(r);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v[0].at, int(std::floor(-2 * u / 10 + 60)));
}

// Below 50 window pixels per centimetre only centimetre ticks; crowded closer than 5 pixels, only ticks
// more than 4 from the last drawn one and every major step.
TEST_F(RulerOverlay, ThinsOutWhenCrowded)
{
    struct Case {
        int dpi;
        double zoom;
        std::vector<int> expectX;  // first few tick columns from the origin at 0
    };
    const Case cases[] = {
        {254, 0.4, {0, 1, 40, 80, 120}},   // 40 px per cm: cm ticks only (0 doubled)
        {254, 0.03, {0, 1, 6, 12, 18, 24, 30}},  // 3 px per cm: every second cm, and every 10 cm (M = 100)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        CRulers r;
        r.ResizeRulers(200, 50);
        r.markX = r.markY = -100;
        r.DrawRulers(RulerOverlayView(10000, 100, c.dpi, c.zoom, 0, 0));
        const auto ticks = HorizontalTicks(r, kRulerOverlayBlack);
        ASSERT_GE(ticks.size(), c.expectX.size());
        for (size_t i = 0; i < c.expectX.size(); ++i)
            EXPECT_EQ(ticks[i].at, c.expectX[i]) << i;
        for (const Tick& t : ticks)
            EXPECT_EQ(t.length, 15);
    }
}

// Mirrored: the horizontal ruler turns black with white ticks counting leftwards; the vertical one is
// unchanged. A canvas under one millimetre has only the origin ticks. The marks are drawn at their places.
TEST_F(RulerOverlay, MirroredTinyAndMarks)
{
    CRulers r;
    r.ResizeRulers(400, 100);
    r.markX = r.markY = -100;
    r.DrawRulers(RulerOverlayView(100, 100, 254, 1.0, 200, 0, true));
    EXPECT_EQ(*r.Horizontal().PixelAt(3, 3), kRulerOverlayBlack);
    const auto ticks = HorizontalTicks(r, kRulerOverlayWhite);
    ASSERT_FALSE(ticks.empty());
    // Mirror: n = 10 mm x 1.5 = 15. The pass over positive values runs left from the origin at 200.
    EXPECT_EQ(ticks.front().at, 200 - 150);
    EXPECT_EQ(ticks.back().at, 200 + 150);
    EXPECT_EQ(*r.Vertical().PixelAt(3, 50), kRulerOverlayWhite);

    CRulers tiny;
    tiny.ResizeRulers(100, 100);
    tiny.markX = tiny.markY = -100;
    tiny.DrawRulers(RulerOverlayView(5, 5, 254, 10.0, 50, 50));
    EXPECT_EQ(HorizontalTicks(tiny, kRulerOverlayBlack), (std::vector<Tick>{{50, 15}, {51, 15}}));

    CRulers marks;
    marks.ResizeRulers(100, 100);
    marks.markX = 70;
    marks.markY = 80;
    marks.DrawRulers(RulerOverlayView(0, 0, 254, 1.0, 0, 0));
    EXPECT_NE(*marks.Horizontal().PixelAt(70, 2), kRulerOverlayWhite);
    EXPECT_GT((*marks.Horizontal().PixelAt(70, 2) >> 16) & 0xFF, (*marks.Horizontal().PixelAt(70, 2)) & 0xFF);
    EXPECT_NE(*marks.Vertical().PixelAt(2, 80), kRulerOverlayWhite);
}

// dpi 0, a zero size, a huge zoom and a NaN origin draw nothing wrong and end.
TEST_F(RulerOverlay, BadInput)
{
    CRulers r;
    r.ResizeRulers(-5, -5);
    r.DrawRulers(RulerOverlayView(100, 100, 254, 1.0, 0, 0));
    r.ResizeRulers(100, 100);
    for (const TRulerView& v : {RulerOverlayView(100, 100, 0, 1.0, 0, 0), RulerOverlayView(100000, 100000, 254, 1e12, 0, 0),
                                RulerOverlayView(100, 100, 254, 1.0, std::nan(""), std::nan("")),
                                RulerOverlayView(100, 100, 254, 1.0, -1e300, 1e300)})
        r.DrawRulers(v);
    SUCCEED();
}
