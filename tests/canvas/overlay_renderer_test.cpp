#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "canvas/overlay_images.h"
#include "canvas/overlay_renderer.h"
#include "objects/base/comic_frame_list.h"
#include "objects/base/pen_strokes.h"
#include "tools/base/symmetry.h"

using koru::CImage32;

namespace {

constexpr uint32_t kOverlayRendererBlack = 0xFF000000u;
constexpr uint32_t kLight = 0xFFF0F0F0u;

uint32_t At(const CImage32& image, int x, int y) { return *image.PixelAt(x, y); }

TOverlayView Shifted(double dx, double dy, int w = 400, int h = 400)
{
    TOverlayView v;
    v.canvasToWindow = [dx, dy](const TPointD& p) { return TPointD(p.x + dx, p.y + dy); };
    v.canvasWidth = w;
    v.canvasHeight = h;
    return v;
}

}  // namespace

// Handle 7 gives an 8-pixel square with a 4-pixel centre, top-left at the point minus half; a highlighted
// one swaps the colours. The point is converted to the window first.
TEST(OverlayRenderer, SquareHandleGeometry)
{
    for (bool highlighted : {false, true}) {
        COverlayRenderer renderer(Shifted(4, -3));
        CImage32 image(24, 24);
        image.Fill(0);
        renderer.DrawSquareHandle(image, 6.9, 13.5, highlighted);  // window (10.9, 10.5) truncates to (10, 10)
        const uint32_t outer = highlighted ? kLight : kOverlayRendererBlack, inner = highlighted ? kOverlayRendererBlack : kLight;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const bool inSquare = x >= 6 && x <= 13 && y >= 6 && y <= 13;
                const bool inCentre = x >= 8 && x <= 11 && y >= 8 && y <= 11;
                const uint32_t want = inCentre ? inner : inSquare ? outer : 0u;
                ASSERT_EQ(At(image, x, y), want) << x << "," << y << " highlighted " << highlighted;
            }
    }
}

// The toolbar sits 5 pixels under the lowest corner, centred 60 pixels left of the mean x, 150 x 30, white;
// its icons are 30 pixels apart and shown faint when disabled.
TEST(OverlayRenderer, FrameToolbarGeometryAndIconStates)
{
    const uint32_t colours[5] = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u, 0xFFC0D0E0u};
    COverlayRenderer renderer(Shifted(10, 20));
    for (int i = 0; i < 5; ++i) {
        CImage32 icon(30, 30);
        icon.Fill(colours[i]);
        renderer.SetToolbarIcon(i, icon);
    }
    CImage32 stray(30, 30);
    stray.Fill(0xFFFF00FFu);
    renderer.SetToolbarIcon(5, stray);  // no slot 5: nothing changes
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(At(renderer.ToolbarIcon(i), 0, 0), colours[i]);

    CComicFrameList frames;
    TComicFrameDesc first, second;
    first.x0 = 20, first.y0 = 20, first.x1 = 60, first.y1 = 60;
    second.x0 = 160, second.y0 = 100, second.x1 = 220, second.y1 = 280;  // anchor (190, 280): window (200, 300)
    ASSERT_TRUE(frames.AddFrame(first, true, false));
    ASSERT_TRUE(frames.AddFrame(second, true, false));

    CImage32 image(400, 400);
    image.Fill(0xFF000000u);
    renderer.DrawFrameBorders(image, &frames, false);
    EXPECT_TRUE(renderer.toolbarRect.IsEmpty()) << "only with the path tool";
    renderer.DrawFrameBorders(image, &frames, true);
    EXPECT_EQ(renderer.toolbarRect, TRect(140, 305, 150, 30));

    // The second frame is current and last: rotate (not a bitmap) and up (nothing follows) are disabled,
    // down, delete and properties enabled.
    const bool enabled[5] = {false, false, true, true, true};
    for (int i = 0; i < 5; ++i) {
        const uint32_t p = At(image, 140 + 30 * i + 15, 320);
        if (enabled[i])
            EXPECT_EQ(p, colours[i]) << i;
        else
            EXPECT_NE(p, colours[i]) << i;
        EXPECT_NE(p, 0xFFFFFFFFu) << i;
    }
    EXPECT_EQ(At(image, 140 + 149, 305 + 29), colours[4]);
    EXPECT_EQ(At(image, 139, 320), 0xFF000000u);

    // With the first frame current, up is enabled and down is not.
    ASSERT_TRUE(frames.SetCurrentIndex(0));
    renderer.DrawFrameBorders(image, &frames, true);
    const TPointD anchor(40 + 10, 60 + 20);
    EXPECT_EQ(renderer.toolbarRect, TRect(int(anchor.x - 60), int(anchor.y + 5), 150, 30));
    EXPECT_EQ(At(image, renderer.toolbarRect.x + 30 + 15, renderer.toolbarRect.y + 15), colours[1]);
    EXPECT_NE(At(image, renderer.toolbarRect.x + 60 + 15, renderer.toolbarRect.y + 15), colours[2]);
}

// The resource icons are our own drawings, found under the names the overlays use.
TEST(OverlayRenderer, ResourceIconsLoad)
{
    COverlayRenderer renderer;
    LoadToolbarIcons(renderer);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(renderer.ToolbarIcon(i).Width(), 30) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetCurveRulerIcon(i).Width(), 20) << i;
    EXPECT_EQ(GetCurveRulerIcon(4).Width(), 0);
    CImage32 untouched(3, 3);
    EXPECT_FALSE(LoadOverlayImage(":/images/no_such_image.png", untouched));
    EXPECT_EQ(untouched.Width(), 3);
}

// Which material kinds show their sides, and where their handles go.
TEST(OverlayRenderer, MaterialOutlineSidesByKind)
{
    const TPolygon square = {{40, 40}, {140, 40}, {140, 140}, {40, 140}};
    struct Case {
        int kind;
        bool round;
        TPolygon points;
        size_t sides;
        bool midHandles;
    } cases[] = {
        {1, false, square, 0, false},  {6, false, square, 0, false}, {2, false, square, 0, false},
        {2, true, square, 3, false},   {10, false, square, 3, false}, {10, false, {{40, 40}}, 0, false},
        {5, false, square, 0, true},
    };
    for (const Case& c : cases) {
        COverlayRenderer renderer(Shifted(0, 0));
        std::vector<TOverlayLogLine> log;
        renderer.SetLineLog(&log);
        CImage32 image(200, 200);
        image.Fill(0);
        TMaterialOverlay m;
        m.kind = c.kind, m.round = c.round, m.points = c.points;
        renderer.DrawMaterialOutlines(image, {m});
        EXPECT_EQ(log.size(), c.sides) << "kind " << c.kind;
        for (const TPointD& p : c.points)
            EXPECT_EQ(At(image, int(p.x), int(p.y)), kLight) << "kind " << c.kind;
        // The midpoint of the closing side (40, 90) carries a handle only for comic frames.
        EXPECT_EQ(At(image, 40, 90) == kLight, c.midHandles) << "kind " << c.kind;
    }
    // Several selected materials are drawn highlighted.
    COverlayRenderer renderer(Shifted(0, 0));
    CImage32 image(200, 200);
    image.Fill(0);
    TMaterialOverlay a, b;
    a.kind = b.kind = 1;
    a.points = {{20, 20}};
    b.points = {{100, 100}};
    renderer.DrawMaterialOutlines(image, {a, b});
    EXPECT_EQ(At(image, 20, 20), kOverlayRendererBlack);
    EXPECT_EQ(At(image, 16, 16), kLight);
}

// Symmetry guides: a mirror line, n spokes clockwise from up, grid lines per cell; each end moved by -1.
TEST(OverlayRenderer, SymmetryGuideLines)
{
    COverlayRenderer renderer(Shifted(0, 0, 100, 80));
    CImage32 image(120, 120);
    struct Case {
        int mode, axis, count, cols, rows;
        bool stagger;
        size_t lines;
    } cases[] = {
        {CSymmetry::kOff, 0, 2, 2, 2, false, 0},   {CSymmetry::kMirror, 0, 2, 2, 2, false, 1},
        {CSymmetry::kRotation, 0, 4, 2, 2, false, 4}, {CSymmetry::kRotation, 0, 7, 2, 2, false, 7},
        {CSymmetry::kGrid, 0, 2, 3, 2, false, 5},  {CSymmetry::kGrid, 0, 2, 3, 2, true, 3 + 6},
        {CSymmetry::kGrid, 0, 2, 0, 2, false, 0},
    };
    for (const Case& c : cases) {
        CSymmetry s;
        s.mode = c.mode, s.axis = c.axis, s.count = c.count, s.cols = c.cols, s.rows = c.rows, s.stagger = c.stagger;
        std::vector<TOverlayLogLine> log;
        renderer.SetLineLog(&log);
        renderer.DrawSymmetryGuides(image, TRect(), &s);
        EXPECT_EQ(log.size(), c.lines) << "mode " << c.mode << " count " << c.count;
    }
    CSymmetry rotation;
    rotation.mode = CSymmetry::kRotation;
    rotation.count = 4;
    std::vector<TOverlayLogLine> log;
    renderer.SetLineLog(&log);
    renderer.DrawSymmetryGuides(image, TRect(), &rotation);
    ASSERT_EQ(log.size(), 4u);
    const double dirs[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // up, right, down, left
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(log[i].x0, 49);
        EXPECT_DOUBLE_EQ(log[i].y0, 39);
        EXPECT_NEAR(log[i].x1 - log[i].x0, dirs[i][0] * 180, 1e-9) << i;
        EXPECT_NEAR(log[i].y1 - log[i].y0, dirs[i][1] * 180, 1e-9) << i;
        EXPECT_EQ(log[i].colour, kSymmetryColour);
        EXPECT_EQ(log[i].opacity, 160);
    }
}

// Stroke point handles are at least 15 window pixels apart, the first and last always shown.
TEST(OverlayRenderer, StrokePointsSpacing)
{
    COverlayRenderer renderer(Shifted(0, 0));
    std::vector<TPenOverlayStroke> strokes(2);
    strokes[0].points = {{20, 20}, {25, 20}, {30, 20}, {34, 20}};
    strokes[1].points = {{20, 60}, {40, 60}, {60, 60}};
    CImage32 image(100, 100);
    image.Fill(0);
    renderer.DrawStrokePoints(image, strokes, nullptr, 0);
    renderer.DrawStrokePoints(image, strokes, nullptr, 1);
    renderer.DrawStrokePoints(image, strokes, nullptr, 2);  // outside the list: nothing
    EXPECT_EQ(At(image, 20, 20), kLight);
    EXPECT_EQ(At(image, 34, 20), kLight);
    EXPECT_EQ(At(image, 25, 20), 0u);  // the handles of 25 and 30 would make these light
    EXPECT_EQ(At(image, 28, 20), 0u);
    for (int x : {20, 40, 60})
        EXPECT_EQ(At(image, x, 60), kLight) << x;
}

// Pen strokes through copy 0 of a mirror symmetry are drawn where they are; the selection box has its
// outline and eight round handles.
TEST(OverlayRenderer, PenSelectionBoxAndDirtyCells)
{
    COverlayRenderer renderer(Shifted(0, 0, 256, 256));
    // The overlay reads the layer's records: the rubber band catches the first stroke only.
    CPenStrokes records;
    records.Strokes().push_back(TPenStroke::FromPoints({{20, 30}, {80, 90}}, 2.0));
    records.Strokes().push_back(TPenStroke::FromPoints({{150, 150}, {160, 160}}, 2.0));
    records.SelectInRect(10, 20, 20, 20, 0);
    std::vector<TPenOverlayStroke> strokes = PenOverlayStrokes(records);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_TRUE(strokes[0].selected);
    EXPECT_FALSE(strokes[1].selected);
    EXPECT_EQ(strokes[1].points, (TPolygon{{150, 150}, {160, 160}}));
    CSymmetry mirror;
    mirror.mode = CSymmetry::kMirror;
    CImage32 image(256, 256);
    image.Fill(0);
    renderer.DrawPenSelectionBox(image, strokes, &mirror);
    EXPECT_EQ(At(image, 35, 30), kOverlayRendererBlack);   // top side of the box
    EXPECT_EQ(At(image, 20, 60), kLight);   // centre of the middle-left round handle
    EXPECT_EQ(At(image, 155, 155), 0u);     // not selected, not boxed
    strokes[0].selected = false;
    CImage32 clean(256, 256);
    clean.Fill(0);
    renderer.DrawPenSelectionBox(clean, strokes, &mirror);
    EXPECT_TRUE(clean.IsAll(0));

    CDirtyGrid cells(256, 256, 128);
    cells.MarkRect(TRect(130, 10, 4, 4));
    renderer.DrawPenDirtyCells(clean, cells);
    EXPECT_EQ(At(clean, 128, 0), 0u);      // cells are inset by one pixel
    EXPECT_NE(At(clean, 129, 1), 0u);
    EXPECT_NE(At(clean, 254, 126), 0u);
    EXPECT_EQ(At(clean, 255, 127), 0u);
    EXPECT_EQ(At(clean, 10, 10), 0u);
}

// The window-space stage in its fixed order: a quick render keeps only frame borders and symmetry guides.
TEST(OverlayRenderer, QuickRenderKeepsFramesAndSymmetry)
{
    COverlayRenderer renderer(Shifted(0, 0, 100, 100));
    CSymmetry mirror;
    mirror.mode = CSymmetry::kMirror;
    std::vector<TGuide> guides = {{0, 30.0}};
    TOverlayScene scene;
    scene.symmetry = &mirror;
    scene.guides = &guides;
    scene.materialsShown = true;
    TMaterialOverlay m;
    m.kind = 10;
    m.points = {{10, 10}, {60, 10}};
    scene.selectedMaterials = {m};
    for (bool quick : {false, true}) {
        scene.quick = quick;
        std::vector<TOverlayLogLine> log;
        renderer.SetLineLog(&log);
        CImage32 image(120, 120);
        renderer.DrawOverlays(image, TRect(0, 0, 120, 120), scene);
        ASSERT_EQ(log.size(), quick ? 1u : 3u);
        if (!quick) {
            EXPECT_EQ(log[0].colour, kOverlayRendererBlack);            // material side first
            EXPECT_EQ(log[1].colour, kSymmetryColour);   // then the symmetry guide
            EXPECT_EQ(log[2].colour, kGuideLineColour);  // guides last
        }
    }
}

// The transform tool's frames: the free box joins its eight points, the distort frame its four corners and
// also marks the side midpoints; a short point list draws nothing.
TEST(OverlayRenderer, TransformHandleFrames)
{
    struct Case {
        int kind;
        TPolygon points;
        size_t lines;
        int hx, hy;  // a pixel that shows a handle's light centre
    } cases[] = {
        {TTransformHandles::kFree,
         {{20, 20}, {60, 20}, {100, 20}, {100, 60}, {100, 100}, {60, 100}, {20, 100}, {20, 60}}, 8, 60, 20},
        {TTransformHandles::kDistort, {{20, 20}, {100, 20}, {100, 100}, {20, 100}}, 4, 60, 100},
        {TTransformHandles::kFree, {{20, 20}, {100, 20}}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        COverlayRenderer renderer(Shifted(0, 0));
        std::vector<TOverlayLogLine> log;
        renderer.SetLineLog(&log);
        CImage32 image(128, 128);
        image.Fill(0);
        TTransformHandles t;
        t.kind = c.kind;
        t.points = c.points;
        renderer.DrawTransformHandles(image, t);
        EXPECT_EQ(log.size(), c.lines) << c.kind;
        if (c.lines)
            EXPECT_EQ(At(image, c.hx, c.hy), kLight) << c.kind;
        else
            EXPECT_TRUE(image.IsAll(0));
    }
}
