#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "canvas/grid_overlay.h"
#include "core/util/parallel_for.h"

using koru::CImage32;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// The pixel one white pixel becomes after blending the colour at each opacity in turn.
uint32_t Blended(uint32_t colour, std::vector<int> opacities)
{
    CImage32 one(1, 1);
    one.Fill(kWhite);
    for (int op : opacities)
        one.DrawVLine(0, 0, 0, colour, uint8_t(op));
    return *one.PixelAt(0, 0);
}

// What each marked pixel along a row (or column) shows: "64" for a line at opacity 64, "32+64" for two
// lines blended at one place, "?" for anything else.
std::vector<std::pair<int, std::string>> Scan(const CImage32& image, int at, bool row, uint32_t colour)
{
    const std::map<uint32_t, std::string> names = {
        {Blended(colour, {32}), "32"},       {Blended(colour, {48}), "48"}, {Blended(colour, {64}), "64"},
        {Blended(colour, {112}), "112"},     {Blended(colour, {32, 64}), "32+64"},
        {Blended(colour, {48, 64}), "48+64"}};
    std::vector<std::pair<int, std::string>> marks;
    const int n = row ? image.Width() : image.Height();
    for (int i = 0; i < n; ++i) {
        const uint32_t p = row ? *image.PixelAt(i, at) : *image.PixelAt(at, i);
        if (p == kWhite)
            continue;
        auto it = names.find(p);
        marks.emplace_back(i, it == names.end() ? "?" : it->second);
    }
    return marks;
}

CImage32 WhiteImage(int w, int h)
{
    CImage32 image(w, h);
    image.Fill(kWhite);
    return image;
}

TGridView GridOverlayView(int w, int h, int dpi, double k, double ox = 0.0, double oy = 0.0)
{
    TGridView v;
    v.width = w;
    v.height = h;
    v.dpi = dpi;
    v.scale = k;
    v.zoom = k;
    v.originX = ox;
    v.originY = oy;
    return v;
}

std::vector<std::pair<int, std::string>> Steps(int first, int step, int count, int strongEvery)
{
    std::vector<std::pair<int, std::string>> out;
    for (int i = 1; i <= count; ++i)
        out.emplace_back(first + step * i, strongEvery && i % strongEvery == 0 ? "64" : "32");
    return out;
}

} // namespace

// Vertical line positions and opacities of the pixel, centimetre and millimetre grids over canvas sizes
// and scales, read along one row between the horizontal lines.
TEST(GridOverlay, LinePositionsAndOpacitiesPerUnit)
{
    struct Case {
        const char* name;
        int unit;
        int canvasW, canvasH, dpi;
        double k, ox;
        int imageW, row;
        std::vector<std::pair<int, std::string>> expected;
    };
    TGridSettings g;
    g.pixelGrid = false;
    std::vector<Case> cases = {
        {"pixel 100 at 1", 0, 1000, 1000, 72, 1.0, 0.0, 1001, 50, Steps(0, 100, 10, 10)},
        {"pixel 100 at 0.5 offset", 0, 1000, 1000, 72, 0.5, 10.0, 600, 30, Steps(10, 50, 10, 10)},
        {"pixel, canvas below one cell", 0, 99, 99, 72, 1.0, 0.0, 200, 50, {}},
        {"pixel past the image edge", 0, 1000, 1000, 72, 1.0, 0.0, 350, 50, Steps(0, 100, 3, 10)},
        // 254 dpi: 1 mm is 10 canvas pixels; 10 mm steps every 100.
        {"mm 10 at 1", 2, 1000, 50, 254, 1.0, 0.0, 1001, 25,
         {{100, "64"}, {200, "64"}, {300, "64"}, {400, "64"}, {500, "64"},
          {600, "64"}, {700, "64"}, {800, "64"}, {900, "64"}, {1000, "64"}}},
        {"mm 10 at 2, offset", 2, 250, 50, 254, 2.0, 5.0, 600, 25, {{205, "64"}, {405, "64"}}},
        // 1 cm at 254 dpi is 100 pixels; at scale 0.9 it spans 90 work pixels, short of tenths.
        {"cm no tenths", 1, 300, 10, 254, 0.9, 0.0, 400, 5, {{90, "64"}, {180, "64"}, {270, "64"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.unit = c.unit;
        CImage32 image = WhiteImage(c.imageW, c.canvasH * 3 + 10);
        const TGridView v = GridOverlayView(c.canvasW, c.canvasH, c.dpi, c.k, c.ox);
        DrawGrid(image, TRect(image.Width(), image.Height()), g, v, false);
        EXPECT_EQ(Scan(image, c.row, true, kGridBlue), c.expected);
    }
}

// At 350 dpi one centimetre is 137.8 canvas pixels: tenths from a scale of 100 / 137.8 on, every fifth
// stronger, the main lines blended over the tenths at the same places.
TEST(GridOverlay, CentimetreTenths)
{
    TGridSettings g;
    g.unit = TGridSettings::kUnitCm;
    g.pixelGrid = false;
    {
        CImage32 image = WhiteImage(301, 20);
        DrawGrid(image, TRect(301, 20), g, GridOverlayView(300, 10, 350, 1.0), false);
        const auto marks = Scan(image, 5, true, kGridBlue);
        ASSERT_EQ(marks.size(), 21u);  // tenths up to 21 x 13.78 = 289 inside the image
        EXPECT_EQ(marks[0], std::make_pair(13, std::string("32")));
        EXPECT_EQ(marks[4], std::make_pair(68, std::string("48")));
        EXPECT_EQ(marks[9], std::make_pair(137, std::string("32+64")));
        EXPECT_EQ(marks[19], std::make_pair(275, std::string("32+64")));
    }
    for (double k : {0.72, 0.73}) {
        CImage32 image = WhiteImage(400, 20);
        DrawGrid(image, TRect(400, 20), g, GridOverlayView(500, 10, 350, k), false);
        EXPECT_EQ(Scan(image, 5, true, kGridBlue).size(), k < 0.725 ? 3u : 39u) << k;
    }
}

// From zoom 6 with the switch on: black lines after every canvas pixel with a white twin one work pixel
// right (the white twin is invisible on white, so the image starts grey), stronger every 8th and 64th.
TEST(GridOverlay, AutomaticPixelGrid)
{
    TGridSettings g;
    g.visible = false;
    g.unit = TGridSettings::kUnitCm;
    CImage32 image(16 * 6 + 4, 30);
    image.Fill(0xFF808080u);
    DrawGrid(image, TRect(image.Width(), image.Height()), g, GridOverlayView(16, 4, 350, 6.0), false);
    for (int i = 1; i <= 16; ++i) {
        const int op = i % 8 == 0 ? 64 : 32;
        CImage32 ref(2, 1);
        ref.Fill(0xFF808080u);
        ref.DrawVLine(0, 0, 0, kBlack, uint8_t(op));
        ref.DrawVLine(1, 0, 0, kWhite, uint8_t(op));
        EXPECT_EQ(*image.PixelAt(6 * i, 3), *ref.PixelAt(0, 0)) << i;
        EXPECT_EQ(*image.PixelAt(6 * i + 1, 3), *ref.PixelAt(1, 0)) << i;
        EXPECT_EQ(*image.PixelAt(6 * i + 2, 3), 0xFF808080u) << i;
    }
    // The 64th line is the first at 112.
    CImage32 wide = WhiteImage(70 * 6, 10);
    DrawPixelGrid(wide, TRect(wide.Width(), wide.Height()), g, GridOverlayView(70, 1, 350, 6.0), true);
    EXPECT_EQ(*wide.PixelAt(64 * 6, 3), Blended(kBlack, {112}));
    EXPECT_EQ(*wide.PixelAt(56 * 6, 3), Blended(kBlack, {64}));
}

// Which grids DrawGrid draws: hidden below the threshold nothing, the snap ruler's own grid suppresses the
// blue one, the automatic grid replaces cm and mm grids but not the division grid.
TEST(GridOverlay, DrawGridDecisions)
{
    struct Case {
        const char* name;
        bool visible, pixelGrid, snap;
        int unit;
        double zoom;
        bool black, blue;
    };
    const Case cases[] = {
        {"hidden, zoom 4", false, true, false, 1, 4.0, false, false},
        {"hidden, zoom 6", false, true, false, 1, 6.0, true, false},
        {"visible cm, zoom 6", true, true, false, 1, 6.0, true, false},
        {"visible cm, zoom 6, switch off", true, false, false, 1, 6.0, false, true},
        {"visible mm, zoom 6", true, true, false, 2, 6.0, true, false},
        {"visible divisions, zoom 6", true, true, false, 3, 6.0, true, true},
        {"hidden divisions, zoom 6", false, true, false, 3, 6.0, true, false},
        {"snap grid", true, true, true, 0, 8.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGridSettings g;
        g.visible = c.visible;
        g.pixelGrid = c.pixelGrid;
        g.unit = c.unit;
        g.SetMmX(1.0);
        g.SetMmY(1.0);
        CImage32 image = WhiteImage(400, 400);
        TGridView v = GridOverlayView(60, 60, 254, c.zoom);
        DrawGrid(image, TRect(400, 400), g, v, c.snap);
        bool black = false, blue = false;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) {
                const uint32_t p = *image.PixelAt(x, y);
                black |= p != kWhite && (p & 0xFF) == ((p >> 16) & 0xFF);
                blue |= (p & 0xFF) > ((p >> 16) & 0xFF);
            }
        EXPECT_EQ(black, c.black);
        EXPECT_EQ(blue, c.blue);
    }
}

// Divisions round halves away from zero and run the canvas height whatever the clip; other grids keep to
// the clip along both axes; red for the snap ruler.
TEST(GridOverlay, DivisionsClipAndColour)
{
    TGridSettings g;
    g.SetDivisionGrid(3, 2);
    g.pixelGrid = false;
    CImage32 image = WhiteImage(1001, 601);
    DrawDivisionGrid(image, TRect(1001, 601), g, GridOverlayView(1000, 600, 72, 1.0), false);
    EXPECT_EQ(Scan(image, 100, true, kGridRed), (std::vector<std::pair<int, std::string>>{{333, "64"}, {667, "64"}}));
    EXPECT_EQ(Scan(image, 100, false, kGridRed), (std::vector<std::pair<int, std::string>>{{300, "64"}}));

    CImage32 clipped = WhiteImage(1001, 601);
    DrawDivisionGrid(clipped, TRect(300, 0, 100, 50), g, GridOverlayView(1000, 600, 72, 1.0), true);
    EXPECT_EQ(*clipped.PixelAt(333, 500), Blended(kGridBlue, {64}));
    EXPECT_EQ(*clipped.PixelAt(667, 20), kWhite);
    EXPECT_EQ(*clipped.PixelAt(100, 300), kWhite);

    g.SetPixelGrid(100, 100);
    CImage32 pixel = WhiteImage(1001, 1001);
    DrawGrid(pixel, TRect(150, 150, 200, 100), g, GridOverlayView(1000, 1000, 72, 1.0), false);
    EXPECT_EQ(*pixel.PixelAt(200, 200), Blended(kGridBlue, {32, 32}));
    EXPECT_EQ(*pixel.PixelAt(200, 260), kWhite);  // below the clip
    EXPECT_EQ(*pixel.PixelAt(100, 200), kWhite);  // left of it
    EXPECT_EQ(Scan(pixel, 160, true, kGridBlue).size(), 2u);  // x = 200, 300
}

// Bad steps, resolutions, scales and far-out zooms draw nothing wrong and end.
TEST(GridOverlay, BadInputDrawsNothingWrong)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int unit;
        int px;
        double cm, mm;
        int div;
        TGridView view;
    };
    const Case cases[] = {
        {"zero pixel step", 0, 0, 1, 10, 2, GridOverlayView(100, 100, 72, 1.0)},
        {"negative pixel step", 0, -5, 1, 10, 2, GridOverlayView(100, 100, 72, 1.0)},
        {"zero cm step", 1, 100, 0.0, 10, 2, GridOverlayView(100, 100, 72, 1.0)},
        {"NaN cm step", 1, 100, nan, 10, 2, GridOverlayView(100, 100, 72, 1.0)},
        {"zero mm step", 2, 100, 1, 0.0, 2, GridOverlayView(100, 100, 72, 1.0)},
        {"dpi 0", 1, 100, 1, 10, 2, GridOverlayView(100, 100, 0, 1.0)},
        {"dpi 0 mm", 2, 100, 1, 10, 2, GridOverlayView(100, 100, 0, 1.0)},
        {"zero divisions", 3, 100, 1, 10, 0, GridOverlayView(100, 100, 72, 1.0)},
        {"scale 0", 0, 5, 1, 10, 2, GridOverlayView(100, 100, 72, 0.0)},
        {"scale NaN", 0, 5, 1, 10, 2, GridOverlayView(100, 100, 72, nan)},
        {"origin NaN", 1, 5, 1, 10, 2, GridOverlayView(100, 100, 72, 1.0, nan, nan)},
        {"zoom 1e12", 0, 5, 1, 10, 2, GridOverlayView(100000, 100000, 72, 1e12)},
        {"origin far left", 0, 5, 1, 10, 2, GridOverlayView(1000, 1000, 72, 1.0, -1e15, -1e15)},
        {"empty canvas", 0, 5, 1, 10, 2, GridOverlayView(0, 0, 72, 1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGridSettings g;
        g.pixelGrid = false;
        g.unit = c.unit;
        g.pixelX = g.pixelY = c.px;
        g.cmX = g.cmY = c.cm;
        g.mmX = g.mmY = c.mm;
        g.divX = g.divY = c.div;
        CImage32 image = WhiteImage(64, 64);
        DrawGrid(image, TRect(64, 64), g, c.view, false);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(*image.PixelAt(x, y), kWhite) << x << "," << y;
    }
    // The automatic grid at a huge zoom stops at the image edge rather than walking the whole canvas.
    TGridSettings g;
    CImage32 image = WhiteImage(64, 64);
    DrawGrid(image, TRect(64, 64), g, GridOverlayView(2000000000, 2000000000, 72, 50.0), false);
    EXPECT_NE(*image.PixelAt(50, 10), kWhite);
}

// A canvas reaching far left of the work image only pays for the lines that show: the automatic grid of a
// huge canvas panned far out still draws its visible lines at the right places.
TEST(GridOverlay, CanvasFarLeftOfImage)
{
    TGridSettings g;
    g.visible = false;
    CImage32 image = WhiteImage(64, 8);
    DrawPixelGrid(image, TRect(64, 8), g, GridOverlayView(2000000000, 1, 72, 8.0, -8.0 * 1999999990.0, 0.0), true);
    // Canvas pixel 1999999990 sits at work x 0: lines at 0, 8, .. 56.
    const auto marks = Scan(image, 4, true, kBlack);
    ASSERT_EQ(marks.size(), 8u);
    EXPECT_EQ(marks[0].first, 0);
    EXPECT_EQ(marks[7].first, 56);
}

// A work image big enough to split the vertical lines over the parallel runner matches line-by-line
// drawing, over opaque and transparent pixels alike, with or without threads.
TEST(GridOverlay, RowWiseBlendMatchesLineByLine)
{
    const int w = 1200, h = 700, k = 6, cw = 150, ch = 100;
    CImage32 background(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *background.PixelAt(x, y) = (x + y) % 3 == 0 ? 0x40102030u : 0xFF708090u;
    CImage32 expected = background;
    auto op = [](int i) { return uint8_t(i % 64 == 0 ? 112 : i % 8 == 0 ? 64 : 32); };
    for (int i = 1; i <= cw; ++i) {
        expected.DrawVLine(i * k, 0, ch * k, kBlack, op(i));
        expected.DrawVLine(i * k + 1, 0, ch * k, kWhite, op(i));
    }
    for (int i = 1; i <= ch; ++i) {
        expected.DrawHLine(0, cw * k, i * k, kBlack, op(i));
        expected.DrawHLine(0, cw * k, i * k + 1, kWhite, op(i));
    }
    TGridSettings g;
    for (bool threads : {true, false}) {
        SCOPED_TRACE(threads);
        SetMultiThreadEnabled(threads);
        CImage32 image = background;
        DrawGrid(image, TRect(w, h), g, GridOverlayView(cw, ch, 72, k), false);
        SetMultiThreadEnabled(true);
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing += *image.PixelAt(x, y) != *expected.PixelAt(x, y);
        EXPECT_EQ(differing, 0);
    }
}
