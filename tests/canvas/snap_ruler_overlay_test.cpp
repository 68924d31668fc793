#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "canvas/base/grid_settings.h"
#include "canvas/overlay_images.h"
#include "canvas/overlay_renderer.h"
#include "tools/base/snap.h"

using koru::CImage32;

namespace {

// An 800 x 600 canvas shown 1:1 in a work image of the same size.
struct SnapFixture {
    explicit SnapFixture(int w = 800, int h = 600, double zoom = 1.0) : image(w, h)
    {
        TOverlayView ov;
        ov.canvasWidth = w;
        ov.canvasHeight = h;
        renderer.SetView(ov);
        renderer.SetLineLog(&log);
        view.zoom = zoom;
        view.screenWidth = w;
        view.screenHeight = h;
        view.viewCentre = TPointD(w / 2.0, h / 2.0);
        image.Fill(0);
    }
    size_t Draw()
    {
        log.clear();
        renderer.DrawSnapRulerOverlay(image, TRect(0, 0, image.Width(), image.Height()), ruler, view);
        return log.size();
    }
    CImage32 image;
    COverlayRenderer renderer;
    std::vector<TOverlayLogLine> log;
    CSnapRuler ruler;
    TSnapOverlayView view;
};

}  // namespace

// Lines per ruler kind, and only with the draw tools and the select pen.
TEST(SnapRulerOverlay, LineCountsPerKindAndTool)
{
    struct Case {
        int kind;
        size_t lines;
    } kinds[] = {
        {CSnapRuler::kOff, 0},      {CSnapRuler::kParallel, 12}, {CSnapRuler::kXY, 6 + 8},
        {CSnapRuler::kRadial, 32 + 2}, {CSnapRuler::kCurve, 0}, {CSnapRuler::k3D, 0},
    };
    for (const Case& c : kinds) {
        SnapFixture f;
        f.ruler.kind = c.kind;
        f.ruler.angle = 0.0;
        f.ruler.centreX = 400, f.ruler.centreY = 300;
        EXPECT_EQ(f.Draw(), c.lines) << "kind " << c.kind;
    }
    struct Tool {
        int kind, select, draw;
        bool lines;
    } tools[] = {
        {TToolState::kDraw, 0, 0, true}, {TToolState::kDraw, 0, 1, true},   {TToolState::kSelect, 5, 0, true},
        {TToolState::kFill, 0, 0, false}, {TToolState::kSelect, 0, 0, false}, {TToolState::kMove, 0, 0, false},
    };
    for (const Tool& t : tools) {
        SnapFixture f;
        f.ruler.kind = CSnapRuler::kRadial;
        f.view.tool.kind = t.kind;
        f.view.tool.selectSubKind = t.select;
        f.view.tool.drawSubKind = t.draw;
        EXPECT_EQ(f.Draw() > 0, t.lines) << "tool " << t.kind << "/" << t.select << "/" << t.draw;
        EXPECT_EQ(f.image.IsAll(0), !t.lines);
    }
}

// The parallel ruler: at angle 0 horizontal lines 50 pixels apart, at 90 degrees vertical ones.
TEST(SnapRulerOverlay, ParallelSpacing)
{
    for (double angle : {0.0, M_PI / 2}) {
        SnapFixture f;
        f.ruler.kind = CSnapRuler::kParallel;
        f.ruler.angle = angle;
        f.Draw();
        const bool horizontal = angle == 0.0;
        ASSERT_EQ(f.log.size(), horizontal ? 12u : 16u);
        std::set<long> at;
        for (const TOverlayLogLine& l : f.log) {
            const double across0 = horizontal ? l.y0 : l.x0, across1 = horizontal ? l.y1 : l.x1;
            EXPECT_NEAR(across0, across1, 1e-6);
            at.insert(std::lround(across0));
            EXPECT_EQ(l.opacity, 64);
        }
        long expected = 0;
        for (long p : at) {
            EXPECT_EQ(p, expected);
            expected += 50;
        }
        // The line on the image edge runs its whole length.
        for (int along : {2, 300, 590}) {
            const int x = horizontal ? along : 0, y = horizontal ? 0 : along;
            EXPECT_NE(*f.image.PixelAt(x, y), 0u) << x << "," << y;
        }
    }
}

// While the parallel ruler is placed, its lines show brighter with a guide from the view's centre to the
// pointer's handle, which follows the view's zoom; placed, the guide is gone.
TEST(SnapRulerOverlay, ParallelGuideWhilePlaced)
{
    for (const double zoom : {1.0, 0.5}) {
        for (const bool editing : {true, false}) {
            SCOPED_TRACE(testing::Message() << zoom << editing);
            SnapFixture f;
            f.view.scale = zoom;
            f.ruler.kind = CSnapRuler::kParallel;
            f.ruler.angle = M_PI / 4;
            f.ruler.editing = editing;
            f.ruler.handleX = 600;
            f.ruler.handleY = 500;
            f.Draw();
            int guides = 0;
            for (const TOverlayLogLine& l : f.log) {
                EXPECT_EQ(l.opacity, editing ? 196 : 64);
                if (l.x0 == 400 * zoom && l.y0 == 300 * zoom && l.x1 == 600 * zoom && l.y1 == 500 * zoom)
                    ++guides;
            }
            EXPECT_EQ(guides, editing ? 1 : 0);
        }
    }
}

// The radial ruler: 32 rays from 25 work pixels out, then the small cross at the centre.
TEST(SnapRulerOverlay, RadialRaysStartAwayFromCentre)
{
    SnapFixture f;
    f.ruler.kind = CSnapRuler::kRadial;
    f.ruler.centreX = 300, f.ruler.centreY = 250;
    f.view.scale = 0.5;
    f.view.originX = 100, f.view.originY = 50;  // the centre lies at (250, 175) in the work image
    ASSERT_EQ(f.Draw(), 34u);
    for (int i = 0; i < 32; ++i) {
        const TOverlayLogLine& l = f.log[size_t(i)];
        EXPECT_NEAR(std::hypot(l.x0 - 250, l.y0 - 175), 25.0, 1e-9) << i;
        EXPECT_GT(std::hypot(l.x1 - 250, l.y1 - 175), 25.0) << i;
    }
    EXPECT_NEAR(f.log[32].x0, 245, 1e-9);
    EXPECT_NEAR(f.log[32].x1, 255, 1e-9);
}

// Ring spacing: z x s(30) work pixels below 1000 pixels of width plus height, z x 100 otherwise.
TEST(SnapRulerOverlay, CircleRingSpacing)
{
    struct Case {
        int w, h;
        double zoom, spacing;
    } cases[] = {{600, 300, 1.0, 30.0}, {800, 600, 1.0, 100.0}, {800, 600, 0.5, 50.0}};
    for (const Case& c : cases) {
        SnapFixture f(c.w, c.h, c.zoom);
        f.ruler.kind = CSnapRuler::kCircle;
        f.ruler.centreX = c.w / 2, f.ruler.centreY = c.h / 2;
        ASSERT_GT(f.Draw(), 0u);
        std::set<long> rings;
        for (const TOverlayLogLine& l : f.log) {
            auto onEdge = [&](double x, double y) {
                return x < -0.5 + 1e-6 || y < -0.5 + 1e-6 || x > c.w - 0.5 - 1e-6 || y > c.h - 0.5 - 1e-6;
            };
            if (onEdge(l.x0, l.y0) || onEdge(l.x1, l.y1))  // a dash cut by the image edge
                continue;
            const double r = std::hypot((l.x0 + l.x1) / 2 - c.w / 2, (l.y0 + l.y1) / 2 - c.h / 2);
            const double steps = r / c.spacing;
            EXPECT_NEAR(steps, std::round(steps), 1e-6) << c.w << "x" << c.h << " r " << r;
            rings.insert(std::lround(steps));
        }
        EXPECT_TRUE(rings.count(0) && rings.count(1) && rings.count(2)) << c.w << "x" << c.h;
    }
}

// Vanishing points while placing them, and the fan of nine lines once the two lines meet.
TEST(SnapRulerOverlay, VanishingPointLines)
{
    struct Placing {
        int count;
        bool setup;
        size_t lines;
    } placing[] = {{0, true, 2}, {0, false, 0}, {1, false, 1}, {2, true, 3}, {2, false, 1}, {3, false, 2}};
    for (const Placing& p : placing) {
        SnapFixture f;
        f.ruler.kind = CSnapRuler::kVanish;
        f.ruler.editing = p.setup;
        f.ruler.pointer = TPointD(300, 300);
        const TPointD pts[3] = {{100, 100}, {200, 150}, {500, 100}};
        for (int i = 0; i < 3; ++i)
            f.ruler.vanishPoints[i] = pts[i];
        f.ruler.vanishCount = p.count;
        EXPECT_EQ(f.Draw(), p.lines) << p.count << " setup " << p.setup;
    }

    SnapFixture f;
    f.ruler.kind = CSnapRuler::kVanish;
    f.ruler.vanishPoints[0] = {0, 0};
    f.ruler.vanishPoints[1] = {100, 100};
    f.ruler.vanishPoints[2] = {800, 0};
    f.ruler.vanishPoints[3] = {700, 100};
    f.ruler.vanishCount = 4;
    ASSERT_EQ(f.Draw(), 9u);
    EXPECT_EQ(f.ruler.vanishX, 400);
    EXPECT_EQ(f.ruler.vanishY, 400);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(f.log[i].x0, 400, 1e-9);
        EXPECT_NEAR(f.log[i].y0, 400, 1e-9);
        EXPECT_EQ(f.log[i].opacity, (i == 2 || i == 6) ? 128 : 64) << i;
    }
}

// Parallel lines do not meet: the ruler resets and draws nothing. Nearly parallel ones meet far away: the
// stored point saturates and the fan is clipped to the image.
TEST(SnapRulerOverlay, ParallelAndNearParallelVanishingLines)
{
    SnapFixture f;
    f.ruler.kind = CSnapRuler::kVanish;
    f.ruler.vanishPoints[0] = {0, 100};
    f.ruler.vanishPoints[1] = {100, 100};
    f.ruler.vanishPoints[2] = {0, 200};
    f.ruler.vanishPoints[3] = {100, 200};
    f.ruler.vanishCount = 4;
    EXPECT_EQ(f.Draw(), 0u);
    EXPECT_EQ(f.ruler.vanishCount, 0);
    EXPECT_TRUE(f.image.IsAll(0));

    f.ruler.vanishPoints[0] = {0, 100};
    f.ruler.vanishPoints[1] = {100, 100};
    f.ruler.vanishPoints[2] = {0, 200};
    f.ruler.vanishPoints[3] = {100, 200.0000001};
    f.ruler.vanishCount = 4;
    EXPECT_LE(f.Draw(), 9u);
    EXPECT_EQ(f.ruler.vanishCount, 4);
    EXPECT_EQ(f.ruler.vanishX, -(1 << 30));
    EXPECT_NEAR(f.ruler.vanishY, 100, 1);
    for (const TOverlayLogLine& l : f.log) {
        EXPECT_TRUE(l.x0 >= -0.5 && l.x0 <= 799.5 && l.x1 >= -0.5 && l.x1 <= 799.5);
        EXPECT_TRUE(l.y0 >= -0.5 && l.y0 <= 599.5 && l.y1 >= -0.5 && l.y1 <= 599.5);
    }
}

// The base point of a script brush: a cross of two lines and two squares; none at (-1, -1).
TEST(SnapRulerOverlay, ScriptBasePoint)
{
    SnapFixture f;
    f.view.basePointBrush = true;
    f.view.basePoint = TPointD(-1, -1);
    EXPECT_EQ(f.Draw(), 0u);
    f.view.basePoint = TPointD(100, 120);
    ASSERT_EQ(f.Draw(), 2u);
    EXPECT_NEAR(f.log[0].x0, 70, 1e-9);
    EXPECT_NEAR(f.log[0].x1, 130, 1e-9);
    const uint32_t p = *f.image.PixelAt(102, 118);  // inside the white square only
    EXPECT_NE(p, 0u);
}

// The grid ruler draws the grid of the settings in red.
TEST(SnapRulerOverlay, GridKindDrawsRedGrid)
{
    SnapFixture f;
    TGridSettings grid;
    grid.SetPixelGrid(50, 50);
    f.ruler.kind = CSnapRuler::kGrid;
    f.view.grid = &grid;
    f.Draw();
    int red = 0;
    for (int x = 0; x < 800; ++x)
        red += *f.image.PixelAt(x, 10) != 0 ? 1 : 0;
    EXPECT_GE(red, 10);
    EXPECT_EQ((*f.image.PixelAt(50, 10) >> 16) & 0xFF, 0xFFu);
}

// The curve ruler in setup without points: the pointer cross and, unless the vertices are fixed, the
// rubber point's marker.
TEST(SnapRulerOverlay, CurveRulerSetupWithoutPoints)
{
    for (bool fixed : {false, true}) {
        SnapFixture f;
        f.ruler.kind = CSnapRuler::kCurve;
        f.ruler.editing = true;
        f.ruler.verticesFixed = fixed;
        f.ruler.pointer = TPointD(200, 200);
        f.renderer.DrawCurveRulerOverlay(f.image, TRect(), false, f.ruler, true, false);
        EXPECT_EQ(f.log.size(), 2u);
        EXPECT_EQ(*f.image.PixelAt(197, 197) != 0, !fixed);
        f.log.clear();
        f.renderer.DrawCurveRulerOverlay(f.image, TRect(), true, f.ruler, true, false);
        f.renderer.DrawCurveRulerOverlay(f.image, TRect(), false, f.ruler, false, false);
        EXPECT_TRUE(f.log.empty()) << "quick, or hidden by the view option";
    }
}

// Outside setup the curve gets its editing box; the title bar, buttons and handles are stored.
TEST(SnapRulerOverlay, CurveRulerBoxRectangles)
{
    SnapFixture f;
    f.ruler.kind = CSnapRuler::kCurve;
    f.ruler.points = {{200, 300}, {260, 250}, {300, 300}, {300, 300}};
    f.renderer.DrawCurveRulerOverlay(f.image, TRect(), false, f.ruler, true, false);
    ASSERT_FALSE(f.ruler.curveWindowPoints.empty());
    EXPECT_DOUBLE_EQ(f.ruler.curveWindowPoints.back().x, 300);
    const TRect box = f.ruler.curvePanel;
    EXPECT_EQ(box.w, 150);  // 100 + 2 x 15 widened to 150 about the middle
    EXPECT_EQ(box.x, 175);
    EXPECT_LE(box.y, 250 - 15);
    EXPECT_GE(box.Bottom(), 300 + 15);
    const TRect title = f.ruler.curveTitleBar;
    EXPECT_EQ(title, TRect(box.x, box.y - 24, box.w, 24));
    EXPECT_EQ(f.ruler.panelButtons[3], TRect(title.x + 2, title.y + 2, 20, 20));  // rotate
    EXPECT_EQ(f.ruler.panelButtons[1], TRect(title.x + 24, title.y + 2, 20, 20)); // up-down
    EXPECT_EQ(f.ruler.panelButtons[2], TRect(title.x + 46, title.y + 2, 20, 20)); // mirror
    EXPECT_EQ(f.ruler.panelButtons[0], TRect(title.Right() - 22, title.y + 2, 20, 20));  // close
    EXPECT_EQ(f.ruler.scaleButtons[0], TRect(box.Right(), box.y + box.h / 2 - 8, 16, 16));
    EXPECT_EQ(f.ruler.scaleButtons[1], TRect(box.x + box.w / 2 - 8, box.Bottom(), 16, 16));
    EXPECT_EQ(f.ruler.scaleButtons[2], TRect(box.Right(), box.Bottom(), 16, 16));
    // The close icon is copied as it is.
    const CImage32& close = GetCurveRulerIcon(kCurveIconClose);
    ASSERT_EQ(close.Width(), 20);
    const TRect& c = f.ruler.panelButtons[0];
    EXPECT_EQ(*f.image.PixelAt(c.x + 10, c.y + 10), *close.PixelAt(10, 10));
}

// The work-image stage: the view grid in blue, but in red only once while a drawing tool has the grid ruler;
// nothing in a quick render.
TEST(SnapRulerOverlay, WorkStageGridColours)
{
    TGridSettings grid;
    grid.SetPixelGrid(50, 50);
    TGridView gv;
    gv.width = 800, gv.height = 600, gv.dpi = 350;
    struct Case {
        int tool;
        bool quick;
        uint32_t colour;  // at (50, 10)
    } cases[] = {{TToolState::kDraw, false, 0xFFFF0000u}, {TToolState::kFill, false, 0xFF0000FFu},
                 {TToolState::kDraw, true, 0u}};
    for (const Case& c : cases) {
        SnapFixture f;
        f.ruler.kind = CSnapRuler::kGrid;
        f.view.grid = &grid;
        f.view.tool.kind = c.tool;
        f.renderer.DrawWorkOverlays(f.image, TRect(0, 0, 800, 600), c.quick, grid, gv, f.ruler, f.view);
        EXPECT_EQ(*f.image.PixelAt(50, 10) & 0x00FFFFFFu, c.colour & 0x00FFFFFFu) << c.tool << " quick " << c.quick;
        if (c.quick)
            EXPECT_TRUE(f.image.IsAll(0));
    }
}
