/*
 * Runs the fill commands on pixel layers, masks and vector layers and checks chosen points of the
 * result. A table of shapes drives the broad tests: each entry can run its command and names
 * points that must be painted and points that must not. The same table is used for pixels, for
 * masks, for layers that refuse, and for vector layers, where a fill becomes an object. Further
 * tests cover symmetry, a turned view, round corners, the selection limit, closed-area lasso fills
 * and texture fills. Paint settings are shared state in the context, so a test sets them before it
 * calls the command.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas_fixture.h"
#include "command_round_trip.h"
#include "document/layer_mask.h"
#include "render/compositor.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;

// Pixel and MaskAt take layer coordinates, which differ from canvas coordinates once a layer has
// an offset. Both start from 0, so a read that writes nothing counts as empty.
struct ShapeFillTest : CanvasFixture {
    CPaintContext& Paint() { return context.paintContext; }
    int Steps() const { return undo.GetStepCount(); }
    const TUndoRecord& Last() const { return undo.UndoSide(undo.GetPosition() - 1); }
    uint32_t Pixel(int x, int y, int index = 0) const
    {
        uint32_t v = 0;
        Layer(index)->GetTiles32().GetPixel(&v, x, y);
        return v;
    }
    uint16_t MaskAt(int x, int y) const
    {
        uint16_t v = 0;
        Layer(0)->GetMask()->GetImage().GetPixel(&v, x, y);
        return v;
    }
    // Without antialiasing a painted pixel is exactly the fill colour, so tests can compare for
    // equality. The value 10 is the line width of the frame and line shapes; the vector test finds
    // it again in the objects.
    void SetUp() override
    {
        CanvasFixture::SetUp();
        InstallCompositor();
        Paint().fillAA = false;
        Paint().shapeValueA = 10.0;
    }
};

using TShapeRun = std::function<void(CToolController&, uint32_t, uint8_t)>;
// One table entry. The word appears in undo captions and looks up the object kind, and the points
// are whole pixels well clear of doubtful edges.
struct TShape {
    const char* word;
    TShapeRun run;
    std::vector<TPointD> inside, outside;
};

// Returns fresh entries whose functions can be run many times. The second ellipse is the first one
// dragged from the opposite corner, 150 - 100 = 50 and 100 - 60 = 40. The rectangle at (50.6,
// 40.2) loses its fractions and covers x 50..149 and y 40..99. The band of RectFrame runs inwards
// from the box: with width 10, x 52 is painted, while 45 and 62 are not.
std::vector<TShape> Shapes()
{
    // The frame entries capture this list by value, because their functions outlive the call to
    // Shapes.
    const std::vector<TPointD> box = {{50, 40}, {150, 40}, {150, 100}, {50, 100}};
    return {
        {"Ellipse", [](CToolController& c, uint32_t k, uint8_t v) { c.FillEllipse(50, 40, 100, 60, 100, 60, k, v); },
         {{100, 70}, {52, 70}}, {{52, 42}, {100, 30}}},
        {"Ellipse", [](CToolController& c, uint32_t k, uint8_t v) { c.FillEllipse(150, 100, -100, -60, 100, 60, k, v); },
         {{100, 70}, {52, 70}}, {{52, 42}, {100, 30}}},
        {"Rect", [](CToolController& c, uint32_t k, uint8_t v) { c.FillRect(50.6, 40.2, 100, 60, 100, 60, k, v); },
         {{50, 40}, {149, 99}}, {{150, 70}, {100, 100}}},
        {"RectFrame",
         [](CToolController& c, uint32_t k, uint8_t v) { c.FillRectFrame(50, 40, 100, 60, 100, 60, k, v); },
         {{52, 70}, {100, 42}, {147, 97}}, {{100, 70}, {45, 70}, {62, 70}}},
        {"Frame",
         [box](CToolController& c, uint32_t k, uint8_t v) {
             // The command empties the list it is given, so each run works on its own copy.
             std::vector<TPointD> p = box;
             c.FillFrame(p, k, v);
         },
         {{52, 70}, {100, 42}}, {{100, 70}, {45, 70}}},
        {"Frame",
         [box](CToolController& c, uint32_t k, uint8_t v) {
             std::vector<TPointD> p = box;
             p.push_back(box.front());  // the closing point changes nothing
             c.FillFrame(p, k, v);
         },
         {{52, 70}, {100, 42}}, {{100, 70}, {45, 70}}},
        {"Line",
         [](CToolController& c, uint32_t k, uint8_t v) {
             std::vector<TPointD> p = {{20, 20}, {200, 20}, {200, 150}};
             c.FillLine(p, k, v);
         },
         {{100, 22}, {20, 18}, {198, 100}}, {{100, 30}, {15, 20}, {100, 100}}},
        {"Polygon",
         [](CToolController& c, uint32_t k, uint8_t v) {
             std::vector<TPointD> p = {{50, 40}, {150, 40}, {100, 140}};
             c.FillPolygonTool(p, k, v);
         },
         {{100, 50}, {100, 130}}, {{60, 130}, {100, 150}}},
    };
}

}  // namespace

// Uses the same shape entries for pixels and for masks. Only the caption and the place where the
// paint arrives should differ.
TEST_F(ShapeFillTest, EveryShapeOnPixelsAndOnAMask)
{
    for (const TShape& s : Shapes()) {
        SCOPED_TRACE(s.word);
        // Pixels of a 32-bit layer: exactly the colour or untouched, with the antialias setting off.
        Build({{kLayer32bpp}}, 0);
        ExpectUndoRedoRoundTrip(controller, doc, [&] { s.run(controller, kRed, 255); });
        EXPECT_EQ(Last().caption, std::string("Fill (") + s.word + ")");
        for (const TPointD& p : s.inside)
            EXPECT_EQ(Pixel(int(p.x), int(p.y)), kRed) << p.x << "," << p.y;
        for (const TPointD& p : s.outside)
            EXPECT_EQ(Pixel(int(p.x), int(p.y)), 0u) << p.x << "," << p.y;
        int other = 0;
        // The probe points alone would miss stray or blended pixels, so the whole canvas is
        // searched for a value that is neither empty nor the fill colour.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                other += Pixel(x, y) != 0 && Pixel(x, y) != kRed;
        EXPECT_EQ(other, 0) << "hard edges";

        // The mask of a layer while it is edited, and of a folder.
        for (int kind : {kLayer32bpp, kLayerFolder}) {
            // A folder takes no fill on pixels, as the next test shows, but with its mask as the
            // target the same command is accepted.
            Build({{kind, 0, -1, "M"}}, 0);
            Layer(0)->Props().maskTarget = 1;
            const int steps = Steps();
            s.run(controller, 0xFF000000u, 255);
            ASSERT_EQ(Steps(), steps + 1);
            EXPECT_EQ(Last().caption, std::string("Fill Mask (") + s.word + ")");
            EXPECT_NE(MaskAt(int(s.inside[0].x), int(s.inside[0].y)), 0);
            if (kind == kLayer32bpp) {
                // Only the 32-bit layer is checked for this, because a folder has no 32-bit pixels
                // of its own to compare.
                EXPECT_EQ(Pixel(int(s.inside[0].x), int(s.inside[0].y)), 0u) << "the pixels stay";
            }
        }
    }
}

// A refused command must leave no undo step behind, or the user would have to undo something that
// changed nothing.
TEST_F(ShapeFillTest, RefusedLayersRecordNothing)
{
    const std::vector<TShape> shapes = Shapes();
    struct Case {
        const char* name;
        TCanvasLayerSpec layer;
    };
    const Case cases[] = {
        {"vector", {kLayerVector}}, {"text", {kLayerText}}, {"pen", {kLayerPen}},
        {"hidden", {kLayer32bpp, 0, -1, "h"}}, {"locked", {kLayer32bpp, 0, -1, "l"}}, {"folder", {kLayerFolder}},
        {"16-bit", {kLayer16bpp}},
    };
    for (const Case& c : cases)
        for (const TShape& s : shapes) {
            SCOPED_TRACE(testing::Message() << c.name << " " << s.word);
            // A vector layer takes every shape as an object (EveryShapeAsAnObjectOnAVectorLayer); hidden or
            // locked it takes none.
            if (c.layer.kind == kLayerVector) {
                // The object count is checked along with the step count, so an object added
                // without a step would be noticed as well.
                for (const char* flags : {"l", "h"}) {
                    Build({{kLayerVector, 0, -1, flags}}, 0);
                    const int steps = Steps();
                    s.run(controller, kRed, 255);
                    EXPECT_EQ(Steps(), steps);
                    EXPECT_EQ(Layer(0)->GetObjectList().GetCount(), 0);
                }
                continue;
            }
            Build({c.layer}, 0);
            const int steps = Steps();
            s.run(controller, kRed, 255);
            EXPECT_EQ(Steps(), steps);
        }
    // Too few points empty the list and fill nothing; a filled list is emptied too.
    Build({{kLayer32bpp}}, 0);
    std::vector<TPointD> frame = {{50, 40}, {150, 40}, {150, 100}};
    // Three points are enough for a frame, so this call records one step, and the list is emptied
    // all the same.
    controller.FillFrame(frame, kRed, 255);
    EXPECT_TRUE(frame.empty());
    EXPECT_EQ(Steps(), 1);
    Build({{kLayer32bpp}}, 0);
    // Two points enclose no area and one point makes no line. The caller still gets its list back
    // empty and can start the next shape with it.
    std::vector<TPointD> two = {{1, 1}, {50, 50}};
    controller.FillPolygonTool(two, kRed, 255);
    EXPECT_TRUE(two.empty());
    std::vector<TPointD> one = {{1, 1}};
    controller.FillLine(one, kRed, 255);
    EXPECT_TRUE(one.empty());
    EXPECT_EQ(Steps(), 1);
}

// On a vector layer the fill adds an object and the layer's pixels are drawn from it. The points
// (15, 25) and (41, 25) lie on either side of the right edge at x = 40.
TEST_F(ShapeFillTest, RectAndEllipseObjectsOnAVectorLayer)
{
    Build({{kLayerVector}}, 0);
    CMaterialList& objects = Layer(0)->GetObjectList();
    ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.FillRect(10, 20, 30, 40, 30, 40, kRed, 255); });
    EXPECT_EQ(Last().caption, "Add (Rect)");
    ASSERT_EQ(objects.GetCount(), 1);
    EXPECT_EQ(objects.GetAt(0)->GetKind(), CMaterial::kKindRect);
    EXPECT_EQ(objects.GetAt(0)->Params().name, QStringLiteral("1 Rect"));
    EXPECT_EQ(Pixel(15, 25), kRed);
    EXPECT_EQ(Pixel(41, 25), 0u);

    // After the current object; undo does not lower the number.
    objects.SetCurrentIndex(0);
    controller.FillEllipse(100, 100, 40, 40, 40, 40, kRed, 255);
    ASSERT_EQ(objects.GetCount(), 2);
    EXPECT_EQ(objects.GetAt(1)->Params().name, QStringLiteral("2 Ellipse"));
    controller.Undo();
    ASSERT_EQ(objects.GetCount(), 1);
    // The undone ellipse had number 2. The next one gets 3, so a number is not used twice even
    // though the list is back to one object.
    controller.FillEllipse(100, 100, 40, 40, 40, 40, kRed, 255);
    EXPECT_EQ(objects.GetAt(1)->Params().name, QStringLiteral("3 Ellipse"));
    EXPECT_EQ(Last().caption, "Add (Ellipse)");
}

// Each shape tool on a vector layer adds one object of its kind, named by its number and kind word, drawn
// where the fill would paint, and undone as one step.
TEST_F(ShapeFillTest, EveryShapeAsAnObjectOnAVectorLayer)
{
    // Maps the caption word to the object kind. A new word in Shapes needs an entry here, since
    // at() throws for an unknown key.
    const std::map<std::string, int> kinds = {
        {"Ellipse", CMaterial::kKindEllipse}, {"Rect", CMaterial::kKindRect}, {"RectFrame", CMaterial::kKindFrameRect},
        {"Frame", CMaterial::kKindFrame},     {"Line", CMaterial::kKindLine}, {"Polygon", CMaterial::kKindPolygon},
    };
    for (const TShape& s : Shapes()) {
        SCOPED_TRACE(s.word);
        Build({{kLayerVector}}, 0);
        CMaterialList& objects = Layer(0)->GetObjectList();
        ExpectUndoRedoRoundTrip(controller, doc, [&] { s.run(controller, kRed, 255); });
        EXPECT_EQ(Last().caption, std::string("Add (") + s.word + ")");
        ASSERT_EQ(objects.GetCount(), 1);
        const CMaterial& m = *objects.GetAt(0);
        EXPECT_EQ(m.GetKind(), kinds.at(s.word));
        const std::string word = s.word;
        // The framed rectangle is the exception: its name is the number and a space, with no kind
        // word, although its caption does have one.
        EXPECT_EQ(m.Params().name, word == "RectFrame" ? QStringLiteral("1 ") : "1 " + QString::fromUtf8(s.word));
        // Shapes has one frame with 4 points and one with the first point repeated at the end, and
        // both must be stored with 4.
        if (word == "Frame")
            EXPECT_EQ(m.GetPoints().size(), 4u) << "no closing point";
        // The width comes from shapeValueA, set to 10 in SetUp. Filled shapes have no width to
        // check.
        if (word == "Frame" || word == "Line" || word == "RectFrame")
            EXPECT_EQ(m.Params().width, 10);
        for (const TPointD& p : s.inside)
            EXPECT_EQ(Pixel(int(p.x), int(p.y)), kRed) << p.x << "," << p.y;
        for (const TPointD& p : s.outside)
            EXPECT_EQ(Pixel(int(p.x), int(p.y)), 0u) << p.x << "," << p.y;
    }
    // Round corners go to the object, which rounds them itself; a box of no size adds nothing.
    Build({{kLayerVector}}, 0);
    // Counted after Build, so the final check of steps + 1 means that the triangle was recorded
    // and the two boxes without width or height were not.
    const int steps = Steps();
    Paint().fillRoundCorner = true;
    Paint().fillCornerRatio = 0.5;
    std::vector<TPointD> triangle = {{50, 40}, {150, 40}, {100, 140}};
    controller.FillPolygonTool(triangle, kRed, 255);
    EXPECT_TRUE(triangle.empty());
    controller.FillRectFrame(10, 10, 0, 40, 0, 40, kRed, 255);
    controller.FillRect(10, 10, 30, 0, 30, 0, kRed, 255);
    CMaterialList& objects = Layer(0)->GetObjectList();
    ASSERT_EQ(objects.GetCount(), 1);
    EXPECT_TRUE(objects.GetAt(0)->IsRound());
    EXPECT_EQ(objects.GetAt(0)->Params().roundRate, 0.5);
    // The object keeps the three original corners and the rate of 0.5. Had the rounding been
    // worked into the points, there would be more of them.
    EXPECT_EQ(objects.GetAt(0)->GetPoints().size(), 3u);
    EXPECT_EQ(Steps(), steps + 1);
}

// Copies made by symmetry belong to the same command, so the mirrored ellipse still counts as one
// undo step.
TEST_F(ShapeFillTest, SymmetryCopiesTheWholeShape)
{
    // Mirror: the ellipse and its copy across the vertical centre line.
    Build({{kLayer32bpp}}, 0);
    Paint().shapeSymmetry.mode = CSymmetry::kMirror;
    controller.FillEllipse(20, 40, 60, 40, 60, 40, kRed, 255);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(Pixel(50, 60), kRed);
    // The ellipse is centred on x = 50, so its copy is centred on 300 - 50 = 250. The middle of
    // the canvas stays empty.
    EXPECT_EQ(Pixel(kWidth - 50, 60), kRed);
    EXPECT_EQ(Pixel(150, 60), 0u);

    // Grid 3 x 2 on 300 x 200: every copy is the whole rectangle moved by whole cells of 100 x 100, also for
    // a shape that crosses a cell border.
    Build({{kLayer32bpp}}, 0);
    Paint().shapeSymmetry.mode = CSymmetry::kGrid;
    Paint().shapeSymmetry.SetGrid(3, 2);
    // The rectangle covers x 90..109 and so crosses the cell border at 100. Moved by whole cells
    // it starts at -10, 90, 190 and 290, in both rows.
    controller.FillRect(90, 20, 20, 10, 20, 10, kRed, 255);
    for (int cx : {-10, 90, 190, 290})
        for (int cy : {20, 120}) {
            // Tests the left half of a copy. For -10 the point is x = -5, off the canvas, so red
            // is expected only from 90 onwards.
            EXPECT_EQ(Pixel(cx + 5, cy + 5) == kRed, cx + 5 >= 0 && cx + 5 < kWidth) << cx << "," << cy;
            // Tests the right half. The copy at -10 shows here at x = 5, while 305 for the last
            // copy lies off the canvas and is skipped.
            if (cx + 15 < kWidth) {
                EXPECT_EQ(Pixel(cx + 15, cy + 5), kRed) << "the copy is not cut at the cell border";
            }
        }
    EXPECT_EQ(Pixel(60, 70), 0u);

    // The polygon repeats only with the polygon fill tool; the fill lasso draws one copy.
    for (bool polygonTool : {true, false}) {
        Build({{kLayer32bpp}}, 0);
        // Clears the grid settings left by the part above before the mirror is switched on.
        Paint().shapeSymmetry = CSymmetry();
        Paint().shapeSymmetry.mode = CSymmetry::kMirror;
        context.toolState.kind = TToolState::kFill;
        // The sub-kind has to match the command that is called, because the symmetry of a polygon
        // depends on the active tool.
        context.toolState.fillSubKind = polygonTool ? 2 : 7;
        std::vector<TPointD> p = {{20, 20}, {80, 20}, {50, 80}};
        if (polygonTool)
            controller.FillPolygonTool(p, kRed, 255);
        else
            controller.FillLasso(p, kRed, 255);
        EXPECT_EQ(Pixel(50, 30), kRed);
        EXPECT_EQ(Pixel(kWidth - 50, 30) == kRed, polygonTool);
    }
}

// Checks two changes to a plain rectangle: turning it with the view, and rounding its corners up
// to a full circle.
TEST_F(ShapeFillTest, RotatedViewAndRoundCorners)
{
    // On a view turned by 30 degrees the rectangle turns about its box centre, even without symmetry.
    Build({{kLayer32bpp}}, 0);
    view.GetTransform().SetAngle(30.0 * 3.14159265358979 / 180.0);
    controller.FillRect(100, 50, 100, 40, 100, 40, kRed, 255);
    EXPECT_EQ(Pixel(150, 70), kRed);
    EXPECT_EQ(Pixel(100, 51), 0u) << "near a corner of the unturned box";
    // The box has half sizes 50 and 20 around (150, 70). Turned by 30 degrees it reaches 50 *
    // 0.866 + 20 * 0.5 = 53.3 sideways and 50 * 0.5 + 20 * 0.866 = 42.3 up and down. That is x
    // 96.7..203.3 and y 27.7..112.3, which gives the 106 x 84 pixels expected here.
    EXPECT_EQ(Layer(0)->GetTiles32().GetContentRect(), TRect(97, 28, 106, 84)) << "the turned box";
    view.GetTransform().SetAngle(0.0);

    // Round corners with a typed ratio above 1 round as 1: a square becomes its inscribed circle.
    for (double ratio : {1.0, 5.0}) {
        Build({{kLayer32bpp}}, 0);
        Paint().fillRoundCorner = true;
        Paint().fillCornerRatio = ratio;
        controller.FillRect(100, 50, 100, 100, 100, 100, kRed, 255);
        EXPECT_EQ(Pixel(150, 100), kRed) << ratio;
        // The circle has its centre at (150, 100) and radius 50. The point (104, 54) is about 65
        // away and stays empty, while (101, 100) is 49 away and is painted.
        EXPECT_EQ(Pixel(104, 54), 0u) << ratio;
        EXPECT_EQ(Pixel(101, 100), kRed) << ratio;
    }
}

TEST_F(ShapeFillTest, SelectionLimitsTheFill)
{
    Build({{kLayer32bpp}}, 0);
    // The selection ends at x = 99, in the middle of a rectangle that would cover 50..149.
    FillSelection(TRect(0, 0, 100, kHeight), 255, CSelection::Rect);
    controller.FillRect(50, 40, 100, 60, 100, 60, kRed, 255);
    EXPECT_EQ(Pixel(60, 50), kRed);
    EXPECT_EQ(Pixel(120, 50), 0u);
}

namespace {

// Line art on white: two closed cells (20..59 and 70..109 by 20..59, walls 1 pixel), a cell of 1 x 3 pixels
// at (130, 30), a cell with a 2-pixel gap in its top wall (150..189 by 20..59).
struct LassoClosedTest : ShapeFillTest {
    // Draws the line art and resets the closed-area settings, so a test must change settings after
    // this call and not before it.
    void Draw(int kind)
    {
        Build({{kind}}, 0);
        // On 8- and 1-bit layers the paper is 0 and the ink is the highest value, the reverse of
        // the dark-on-light values of a 32-bit layer.
        const uint64_t white = kind == kLayer32bpp ? 0xFFFFFFFFu : 0;
        const uint64_t ink = kind == kLayer32bpp ? 0xFF000000u : kind == kLayer1bpp ? 1 : 255;
        FillValue(*Layer(0), white);
        for (int x0 : {20, 70, 150}) {
            FillValue(*Layer(0), ink, TRect(x0, 20, 40, 1));
            FillValue(*Layer(0), ink, TRect(x0, 59, 40, 1));
            FillValue(*Layer(0), ink, TRect(x0, 20, 1, 40));
            FillValue(*Layer(0), ink, TRect(x0 + 39, 20, 1, 40));
        }
        // Order matters from here on: the gap at x 165..166 is cut into a finished wall, and the
        // small cell is a block of ink, 3 x 5, with its middle then cleared.
        FillValue(*Layer(0), white, TRect(165, 20, 2, 1));
        FillValue(*Layer(0), ink, TRect(129, 29, 3, 5));
        FillValue(*Layer(0), white, TRect(130, 30, 1, 3));
        Paint().fillLassoClosedArea = true;
        Paint().fillLassoAA = false;
        Paint().fillLassoLeak = 0;
        Paint().fillLassoExtend = 0;
        Paint().fillLassoClosedMode = 0;
    }
    // A lasso around everything drawn, inside the canvas.
    void Lasso(uint32_t colour)
    {
        std::vector<TPointD> p = {{10, 10}, {200, 10}, {200, 70}, {10, 70}};
        controller.FillLasso(p, colour, 255);
        EXPECT_TRUE(p.empty());
    }
    // Compares for the exact colour, so white paper, black lines and blended pixels all count as
    // not filled.
    bool Filled(int x, int y, uint32_t colour = kRed) const { return Pixel(x, y) == colour; }
};

}  // namespace

// Changes one setting at a time and watches the cell or line that should react to it. The two
// large cells must be filled in each case.
TEST_F(LassoClosedTest, FillsTheClosedCellsInsideTheLasso)
{
    struct Case {
        const char* name;
        int reference;
        int mode;
        // When on, areas as thin as the 1 x 3 cell are left out; the case with it off expects that
        // cell to be filled.
        bool narrow;
        int gap;
        bool small, gapCell, lines;
    };
    // Mode 3 also paints the lines themselves, tested on the wall pixel (20, 40). A leak width of
    // 3 closes the 2-pixel gap, so the third large cell then counts as closed.
    const Case cases[] = {
        {"canvas", 0, 0, true, 0, false, false, false},
        {"layer", 1, 0, true, 0, false, false, false},
        {"narrow off", 1, 0, false, 0, true, false, false},
        {"lines too", 0, 3, true, 0, false, false, true},
        {"gap closed", 1, 0, true, 3, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Draw(kLayer32bpp);
        Paint().fillLassoReference = c.reference;
        Paint().fillLassoClosedMode = c.mode;
        Paint().fillLassoNarrow = c.narrow;
        Paint().fillLassoLeak = c.gap;
        ExpectUndoRedoRoundTrip(controller, doc, [&] { Lasso(kRed); });
        EXPECT_EQ(Last().caption, "FillLasso (Closed)");
        EXPECT_TRUE(Filled(40, 40));
        EXPECT_TRUE(Filled(90, 30));
        EXPECT_FALSE(Filled(15, 15)) << "the white around the cells reaches the lasso";
        // The strip between the first two cells, x 60..69, is open above and below, so it belongs
        // to the outside area.
        EXPECT_FALSE(Filled(65, 40));
        EXPECT_EQ(Filled(130, 31), c.small);
        EXPECT_EQ(Filled(170, 40), c.gapCell);
        EXPECT_EQ(Filled(20, 40), c.lines);
        EXPECT_FALSE(Filled(5, 40)) << "outside the lasso";
    }
}

TEST_F(LassoClosedTest, FormatsMaskExtendAndRefusals)
{
    // 8- and 1-bit line art as the layer reference.
    for (int kind : {kLayer8bpp, kLayer1bpp}) {
        SCOPED_TRACE(kind);
        Draw(kind);
        Paint().fillLassoReference = 1;
        const int steps = Steps();
        // Opaque black becomes full ink in these formats: 255 on the 8-bit layer and 1 on the
        // 1-bit layer.
        Lasso(0xFF000000u);
        ASSERT_EQ(Steps(), steps + 1);
        uint8_t v = 0;
        if (kind == kLayer8bpp) {
            Layer(0)->GetTiles8().GetPixel(&v, 40, 40);
            EXPECT_EQ(v, 255);
            Layer(0)->GetTiles8().GetPixel(&v, 15, 15);
        } else {
            Layer(0)->GetTiles1().GetPixel(&v, 40, 40);
            EXPECT_EQ(v, 1);
            Layer(0)->GetTiles1().GetPixel(&v, 15, 15);
        }
        EXPECT_EQ(v, 0);
    }
    // While the mask is edited, the closed areas go into the mask and the pixels stay.
    Draw(kLayer32bpp);
    ASSERT_NE(Layer(0)->GetOrCreateMask(1), nullptr);
    Layer(0)->Props().maskTarget = 1;
    Lasso(0xFF000000u);
    EXPECT_EQ(Last().caption, "FillLasso (Closed)");
    EXPECT_NE(MaskAt(40, 40), 0);
    EXPECT_EQ(MaskAt(15, 15), 0);
    // The lasso still finds the cells from the drawn lines, but the white inside them must not
    // change.
    EXPECT_EQ(Pixel(40, 40), 0xFFFFFFFFu);

    // Extend grows every filled area by a pixel before the fill; -1 shrinks it.
    for (int extend : {1, -1}) {
        Draw(kLayer32bpp);
        Paint().fillLassoReference = 1;
        Paint().fillLassoExtend = extend;
        Lasso(kRed);
        // The inside of the first cell is x 21..58. Growing by 1 also paints the wall at 20, and
        // shrinking by 1 leaves 21 unpainted as well.
        EXPECT_EQ(Filled(20, 40), extend > 0) << extend;
        EXPECT_EQ(Filled(21, 40), extend > 0) << extend;
        EXPECT_TRUE(Filled(40, 40));
    }
    // A hidden layer, or an unknown reference, records nothing.
    Draw(kLayer32bpp);
    Layer(0)->Props().visible = 0;
    const int steps = Steps();
    Lasso(kRed);
    // Made visible again, so that the second refusal can only come from the unknown reference.
    Layer(0)->Props().visible = 1;
    Paint().fillLassoReference = 2;
    Lasso(kRed);
    EXPECT_EQ(Steps(), steps);
}

// Stamps a 2 x 2 pattern over layers of several formats. The four pattern pixels differ, so a
// shift by a single pixel in either direction would show.
TEST_F(ShapeFillTest, TextureIsFixedToTheLayerGridInsideTheSelection)
{
    // 2 x 2: red, blue / green, transparent. Layer pixel (x, y) takes pattern pixel ((x + 1) mod 2, (y + 1) mod 2):
    // the pattern's centre lies on layer pixel (0, 0).
    koru::CImageTile32 pattern;
    pattern.Resize(2, 2);
    pattern.SetPixel(0, 0, 0xFFFF0000u);
    pattern.SetPixel(1, 0, 0xFF0000FFu);
    pattern.SetPixel(0, 1, 0xFF00FF00u);
    pattern.SetPixel(1, 1, 0u);
    TTextureFillParams params;
    Build({{kLayer32bpp}}, 0);
    // The white block lies under transparent pattern pixels too. Pixel (0, 0) takes pattern pixel
    // (1, 1) and must stay white, not be erased.
    FillValue(*Layer(0), 0xFFFFFFFFu, TRect(0, 0, 10, 10));
    ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.FillTexture(&pattern, nullptr, nullptr, params); });
    EXPECT_EQ(Last().caption, "Fill (Texture)");
    // Layer pixel (11, 21) takes pattern pixel (12 mod 2, 22 mod 2) = (0, 0), which is red. One
    // step left gives blue and one step up gives green.
    EXPECT_EQ(Pixel(11, 21), 0xFFFF0000u);
    EXPECT_EQ(Pixel(10, 21), 0xFF0000FFu);
    EXPECT_EQ(Pixel(11, 20), 0xFF00FF00u);
    EXPECT_EQ(Pixel(10, 20), 0u) << "a transparent pattern pixel leaves the layer";
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu);

    // An offset layer keeps the pattern on its own grid; the selection (canvas pixels) limits the stamp.
    Build({{kLayer32bpp}}, 0);
    Layer(0)->SetOffset(1, 0);
    FillSelection(TRect(0, 0, 50, 50), 255, CSelection::Rect);
    controller.FillTexture(&pattern, nullptr, nullptr, params);
    // The call writes the layer's offset into the params it was given, so they are output as well
    // as input.
    EXPECT_EQ(params.maskOffsetX, 1);
    EXPECT_EQ(Pixel(11, 21), 0xFFFF0000u);
    // Layer x 48 is canvas x 49, the last selected column. Pattern pixel (49 mod 2, 22 mod 2) =
    // (1, 0) is blue, which shows that the offset did not move the pattern on the layer.
    EXPECT_EQ(Pixel(48, 21), 0xFF0000FFu) << "canvas x 49";
    EXPECT_EQ(Pixel(49, 21), 0u) << "canvas x 50, outside the selection";

    // 8-bit layers take the ink; 64-bit layers take nothing.
    Build({{kLayer8bpp}}, 0);
    controller.FillTexture(&pattern, nullptr, nullptr, params);
    uint8_t v = 0;
    Layer(0)->GetTiles8().GetPixel(&v, 11, 21);
    // Red has a luma of 0.299 * 255, about 76. Ink is the opposite of brightness, so the layer
    // gets 255 - 76 = 179.
    EXPECT_EQ(v, 255 - 76) << "red's ink density";
    Build({{kLayer64bpp}}, 0);
    const int steps = Steps();
    controller.FillTexture(&pattern, nullptr, nullptr, params);
    // With no pattern in any of the three places there is nothing to stamp, and no step may be
    // recorded.
    controller.FillTexture(nullptr, nullptr, nullptr, params);
    EXPECT_EQ(Steps(), steps);

    // 8- and 1-bit patterns stamp ink where they are set: opaque black into 32 bits, 255 into 8 bits.
    koru::CImageTile8 pattern8;
    pattern8.Resize(2, 2);
    // Only (0, 0) is set here, and only (1, 1) in the 1-bit pattern below. The points read
    // afterwards, (11, 21) and (10, 20), are the layer pixels that take these two.
    pattern8.SetPixel(0, 0, 255);
    koru::CImageTile1 pattern1;
    pattern1.Resize(2, 2);
    pattern1.SetPixel(1, 1, 1);
    Build({{kLayer32bpp}}, 0);
    ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.FillTexture(nullptr, &pattern8, nullptr, params); });
    EXPECT_EQ(Pixel(11, 21), 0xFF000000u);
    EXPECT_EQ(Pixel(10, 21), 0u);
    Build({{kLayer8bpp}}, 0);
    controller.FillTexture(nullptr, nullptr, &pattern1, params);
    Layer(0)->GetTiles8().GetPixel(&v, 10, 20);
    EXPECT_EQ(v, 255);
    // The variable still holds 255 from the read above, so the 0 expected next must really come
    // from the layer.
    Layer(0)->GetTiles8().GetPixel(&v, 11, 21);
    EXPECT_EQ(v, 0);
}
