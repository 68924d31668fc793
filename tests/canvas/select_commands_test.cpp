/*
 * Runs the controller's selection commands on a small canvas and compares the resulting mask,
 * pixel by pixel, with a plain model worked out in the test. A test builds its layers, often fills
 * a prior selection, and sends most commands through ExpectUndoRedoRoundTrip. Afterwards it reads
 * what the command left behind: the mask, the newest undo record and the newest notice to the
 * view. Those reads must come directly after the command, because a later step would take the
 * newest place. The last test uses the same approach for layer flips, where layer pixels and
 * selection are checked together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas_fixture.h"
#include "command_round_trip.h"
#include "document/layer_mask.h"
#include "render/compositor.h"

namespace {

// x * y / 255 rounded as the 8-bit kernels do.
int Mul255(int x, int y)
{
    // Adding 1 and folding the high byte back in divides by 255 without a division and drops the
    // fraction: 200 * 155 gives t = 31001, then (121 + 31001) >> 8 = 121, where the exact quotient
    // is 121.57. 255 * 255 still gives 255.
    const int t = x * y + 1;
    return ((t >> 8) + t) >> 8;
}

// The mask value after merging shape value s into d by the mode (wand: saturating add).
int Combined(int d, int s, int mode, bool wand)
{
    // Modes are 0 replace, 1 add, 2 subtract and 3 intersect. The two kinds of add differ only on
    // partial values: d = 128 and s = 128 give 128 + 63 = 191 for a shape, but 255 for the wand,
    // whose sum of 256 is capped.
    switch (mode) {
    case 0: return s;
    case 1: return wand ? std::min(255, d + s) : d + Mul255(255 - d, s);
    case 2: return std::max(0, d - s);
    default: return Mul255(d, s);
    }
}

// Copies the mask into a row-major array, so that pixel (x, y) sits at y * width + x. The copy
// stays unchanged when later commands alter the selection, which lets a test keep before and after
// side by side.
std::vector<uint8_t> Pixels(const koru::CImageTile8& mask)
{
    std::vector<uint8_t> out(size_t(mask.Width()) * mask.Height());
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            mask.GetPixel(&out[size_t(y) * mask.Width() + x], x, y);
    return out;
}

// Shared access for the selection tests. The accessors fetch the selection, undo record or notice
// anew on each call, so a reference from them should not be kept across a command.
struct SelectCommandsTest : CanvasFixture {
    CPaintContext& Paint() { return context.paintContext; }
    CSelection& Sel() { return *doc.GetCurrentSelection(); }
    uint8_t At(int x, int y)
    {
        uint8_t v = 0;
        Sel().GetMask().GetPixel(&v, x, y);
        return v;
    }
    int Steps() const { return undo.GetStepCount(); }
    // The record just below the undo position, which is the latest applied step. At least one step
    // must have been recorded, or the index is -1.
    const TUndoRecord& Last() const { return undo.UndoSide(undo.GetPosition() - 1); }
    // The view must have received at least one selection notice, since back() on an empty vector
    // is undefined.
    const CRecordingView::TSelectionNotice& Notice() const { return view.selectionNotices.back(); }

    // The compositor goes in after the base set-up. Antialiasing is off by default here, and the
    // test that needs soft edges turns it on itself.
    void SetUp() override
    {
        CanvasFixture::SetUp();
        InstallCompositor();
        Paint().selectAA = false;
    }

    // A white 32-bit layer with a red block at (150, 50, 80, 60) for the wand.
    void BuildCanvas()
    {
        // The white ground matters as much as the red block: a wand click inside the block has to
        // stop at a colour edge on all four sides.
        Build({{kLayer32bpp}}, 0);
        FillValue(*Layer(0), 0xFFFFFFFFu);
        FillValue(*Layer(0), 0xFFFF0000u, TRect(150, 50, 80, 60));
    }
    // The selection before a combine: 255 over (60, 40, 120, 90), a strip of 128 below it.
    void FillPrior()
    {
        // The strip of 128 brings partial values into the combine, where rounding and capping
        // show. The second call sets the state to Shape, which the undo record is later expected
        // to hold as the state before the command.
        FillSelection(TRect(60, 40, 120, 90), 255, CSelection::Rect);
        FillSelection(TRect(60, 130, 120, 5), 128, CSelection::Shape);
    }
};

}  // namespace

// Takes the mask of each shape on its own first, then replays the command in all four modes over
// the same prior selection. The expected result is Combined of the two masks, so the test needs no
// geometry of its own for the shapes.
TEST_F(SelectCommandsTest, ShapesAndWandCombineByMode)
{
    // The wand reads the layer here, so its result comes from the red block painted by
    // BuildCanvas.
    Paint().wandReference = 1;
    const std::vector<TPointD> triangle = {{90, 60}, {200, 150}, {70, 160}};
    struct Case {
        const char* word;
        std::function<void(CToolController&, int)> run;
        TRect area;  // the area the shape can touch; empty: not checked
        bool wand;
        // The state after mode 0. Only a replacing rectangle remains a Rect; adding, subtracting
        // or intersecting leaves Shape, whatever the tool was.
        int replaceState;
    };
    // The first rectangle shows that position and size lose their fractions: 80.7 becomes 80 and
    // 100.9 becomes 100. The second is the same box dragged up and left, as 181.6 - 100.9 = 80.7,
    // with the sizes passed once signed and once positive. The ellipse area has a margin of 2
    // pixels on each side. The wand area is the whole 128-pixel tile that holds the red block, x
    // 150..229 and y 50..109.
    const Case cases[] = {
        {"Rect", [](CToolController& c, int m) { c.SelectRect(80.7, 70.2, 100.9, 80.5, 100.9, 80.5, m); },
         TRect(80, 70, 100, 80), false, CSelection::Rect},
        {"Rect", [](CToolController& c, int m) { c.SelectRect(181.6, 150.7, -100.9, -80.5, 100.9, 80.5, m); },
         TRect(80, 70, 100, 80), false, CSelection::Rect},
        {"Ellipse", [](CToolController& c, int m) { c.SelectEllipse(80, 70, 100, 80, 100, 80, m); },
         TRect(78, 68, 104, 84), false, CSelection::Shape},
        {"Polygon", [&](CToolController& c, int m) { c.SelectPolygon(triangle, m, true); }, TRect(69, 59, 133, 103),
         false, CSelection::Shape},
        {"Polygon", [&](CToolController& c, int m) { c.SelectLasso(triangle, m); }, TRect(), false,
         CSelection::Shape},
        {"Auto", [](CToolController& c, int m) { c.SelectAuto(170, 60, m, 0, nullptr); }, TRect(128, 0, 128, 128),
         true, CSelection::Shape},
    };
    // Indexed by mode, and placed in the caption before the tool word, as in "Select (+Rect)".
    // Replace has no mark.
    static const char* const kMarks[4] = {"", "+", "-", "&"};
    for (const Case& c : cases) {
        // The shape alone, from an empty selection.
        BuildCanvas();
        const int steps = Steps();
        c.run(controller, 0);
        ASSERT_EQ(Steps(), steps + 1) << c.word;
        const std::vector<uint8_t> shape = Pixels(Sel().GetMask());
        // Without this check a command that selects nothing would give an all-zero shape, and the
        // comparisons below could pass without testing anything.
        ASSERT_NE(std::count(shape.begin(), shape.end(), 255), 0) << c.word;
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(testing::Message() << c.word << " mode " << mode);
            BuildCanvas();
            FillPrior();
            const std::vector<uint8_t> prior = Pixels(Sel().GetMask());
            // Taken before the command runs, because the command itself changes the used
            // rectangle.
            const TRect usedBefore = Sel().GetMask().GetUsedRect();
            ExpectUndoRedoRoundTrip(controller, doc, [&] { c.run(controller, mode); });
            EXPECT_EQ(Last().caption, std::string("Select (") + kMarks[mode] + c.word + ")");
            EXPECT_EQ(Last().kind, 7);
            EXPECT_EQ(Last().selState, CSelection::Shape) << "the state before the command";
            EXPECT_EQ(Sel().GetState(), mode == 0 ? c.replaceState : CSelection::Shape);
            const TRect canvas(0, 0, kWidth, kHeight);
            if (!c.area.IsEmpty()) {
                TRect united = c.area;
                united.Unite(usedBefore);
                // The area the undo record must cover. Replace and a wand intersect can change
                // pixels anywhere, so they take the whole canvas. A shape intersect also clears
                // the prior selection outside the shape, so it needs both areas. Add and subtract
                // change nothing beyond the shape.
                const TRect want = mode == 0 || (c.wand && mode == 3) ? canvas : mode == 3 ? united : c.area;
                EXPECT_EQ(Last().rect, TRect::Intersected(want, canvas));
                // The notice to the view follows another rule than the record: a shape reports its
                // area joined with the old selection in all modes, while the wand reports its
                // tile, or the canvas on intersect. It is compared without clipping to the canvas.
                const TRect notice = c.wand ? (mode == 3 ? canvas : c.area) : united;
                EXPECT_EQ(Notice().kind, mode == 0 ? 'R' : 'U');
                EXPECT_EQ(Notice().rect, notice);
            }
            const std::vector<uint8_t> got = Pixels(Sel().GetMask());
            int wrong = 0;
            // Mismatches are counted instead of asserted one by one, so a broken mode gives one
            // failure and not one for each pixel.
            for (size_t i = 0; i < got.size(); ++i)
                wrong += got[i] != Combined(prior[i], shape[i], mode, c.wand);
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Draws two overlapping soft ellipses separately and then together with add. The separate masks
// supply d and s for the formula, so the test does not depend on how the edge coverage is
// computed.
TEST_F(SelectCommandsTest, AntialiasedEllipsesAddTowardsFull)
{
    Paint().selectAA = true;
    BuildCanvas();
    controller.SelectEllipse(50, 50, 100, 80, 100, 80, 0);
    const std::vector<uint8_t> first = Pixels(Sel().GetMask());
    // Building again gives an empty selection, so the second mask holds the second ellipse alone.
    Build({{kLayer32bpp}}, 0);
    controller.SelectEllipse(100, 60, 100, 80, 100, 80, 0);
    const std::vector<uint8_t> second = Pixels(Sel().GetMask());
    Build({{kLayer32bpp}}, 0);
    controller.SelectEllipse(50, 50, 100, 80, 100, 80, 0);
    controller.SelectEllipse(100, 60, 100, 80, 100, 80, 1);
    const std::vector<uint8_t> got = Pixels(Sel().GetMask());
    int partial = 0, wrong = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        // Counts pixels where both edges are partial. Only there does the soft add differ from a
        // maximum or a plain sum: 100 and 100 give 100 + 60 = 160.
        partial += first[i] > 0 && first[i] < 255 && second[i] > 0 && second[i] < 255;
        wrong += got[i] != first[i] + Mul255(255 - first[i], second[i]);
    }
    EXPECT_GT(partial, 0) << "the edges cross";
    EXPECT_EQ(wrong, 0);
    // The point lies well inside both ellipses, and adding full to full must stay at 255 without
    // wrapping.
    EXPECT_EQ(At(125, 100), 255);
}

// Commands that act on the whole mask are checked against a small function of the prior selection.
// They all record the full canvas as their rectangle, but differ in the state they leave and in
// the kind of notice.
TEST_F(SelectCommandsTest, WholeMaskCommands)
{
    struct Case {
        const char* caption;
        std::function<void(CToolController&)> run;
        int state;
        // Gives the expected value at a canvas position. It may ask the prior selection about
        // positions off the canvas.
        std::function<int(int x, int y)> want;  // the mask after, from the prior selection
        char notice;
    };
    // Prior: 255 over (60, 40, 120, 90) and 128 over (60, 130, 120, 5).
    const auto prior = [](int x, int y) {
        // Returns 0 for coordinates outside the two blocks, negative ones included, so the windows
        // and shifts below need no bounds checks.
        return x >= 60 && x < 180 ? (y >= 40 && y < 130 ? 255 : y >= 130 && y < 135 ? 128 : 0) : 0;
    };
    // Inverse turns the strip of 128 into 127. Move by (-100, 7) looks the source up at (x + 100,
    // y - 7): columns 60..179 land on -40..79, so the first 40 fall off the canvas.
    const Case cases[] = {
        {"Select (All)", [](CToolController& c) { c.SelectAll(); }, CSelection::All, [](int, int) { return 255; }, 'F'},
        {"Select (Clear)", [](CToolController& c) { c.SelectClear(); }, CSelection::None, [](int, int) { return 0; },
         'C'},
        {"Select (Inverse)", [](CToolController& c) { c.SelectInverse(); }, CSelection::Shape,
         [&](int x, int y) { return 255 - prior(x, y); }, 'U'},
        {"Select (Extend)", [](CToolController& c) { c.SelectExtend(3, false, nullptr); }, CSelection::Shape,
         [&](int x, int y) {
             // The square form takes the largest value in a 7 x 7 window. The corner pixel (57,
             // 37) becomes 255, because (60, 40) is still within reach.
             int v = 0;
             for (int dy = -3; dy <= 3; ++dy)
                 for (int dx = -3; dx <= 3; ++dx)
                     v = std::max(v, prior(x + dx, y + dy));
             return v;
         },
         'U'},
        {"Select (Extend)", [](CToolController& c) { c.SelectExtend(3, true, nullptr); }, CSelection::Shape,
         [&](int x, int y) {
             // The round form keeps only offsets within distance 3. Pixel (57, 37) now stays 0, as
             // the offset (3, 3) gives 18, which is more than 9, while (57, 40) is still reached
             // by (3, 0).
             int v = 0;
             for (int dy = -3; dy <= 3; ++dy)
                 for (int dx = -3; dx <= 3; ++dx)
                     if (dx * dx + dy * dy <= 9)
                         v = std::max(v, prior(x + dx, y + dy));
             return v;
         },
         'U'},
        {"Select (Shrink)", [](CToolController& c) { c.SelectShrink(2, false, nullptr); }, CSelection::Shape,
         [&](int x, int y) {
             // Shrink takes the smallest value in a 5 x 5 window. At (100, 128) the window reaches
             // row 130, so the result is 128 and not 255; at (61, 80) it reaches column 59 and
             // gives 0.
             int v = 255;
             for (int dy = -2; dy <= 2; ++dy)
                 for (int dx = -2; dx <= 2; ++dx)
                     v = std::min(v, prior(x + dx, y + dy));
             return v;
         },
         'U'},
        {"Select (Move)", [](CToolController& c) { c.SelectMove(-100, 7); }, CSelection::Shape,
         [&](int x, int y) { return prior(x + 100, y - 7); }, 'R'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Build({{kLayer32bpp}}, 0);
        // Both fills set the state Rect, so the record below has to hold Rect as the state before
        // the command even though the command leaves another one.
        FillSelection(TRect(60, 40, 120, 90), 255, CSelection::Rect);
        FillSelection(TRect(60, 130, 120, 5), 128, CSelection::Rect);
        ExpectUndoRedoRoundTrip(controller, doc, [&] { c.run(controller); });
        EXPECT_EQ(Last().caption, c.caption);
        EXPECT_EQ(Last().rect, TRect(0, 0, kWidth, kHeight));
        EXPECT_EQ(Last().selState, CSelection::Rect);
        EXPECT_EQ(Sel().GetState(), c.state);
        EXPECT_EQ(Notice().kind, c.notice);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                wrong += At(x, y) != c.want(x, y);
        EXPECT_EQ(wrong, 0);
    }
    // Select all and inverse of nothing work on uniform tiles.
    Build({{kLayer32bpp}}, 0);
    // A full mask can be stored as one value without tiles. The test reads the last canvas pixel,
    // (299, 199), to show that the value still counts everywhere.
    controller.SelectInverse();
    EXPECT_FALSE(Sel().GetMask().HasTiles());
    EXPECT_EQ(At(299, 199), 255);
    controller.SelectAll();
    EXPECT_FALSE(Sel().GetMask().HasTiles());
    // Undoing a wand selection after select all gives back the full mask and the state All.
    BuildCanvas();
    Paint().wandReference = 1;
    controller.SelectAll();
    // The click in the red block replaces the full selection, so the white pixel (10, 10) drops to
    // 0. Undo must then restore both the mask and the state.
    controller.SelectAuto(170, 60, 0, 0, nullptr);
    EXPECT_EQ(At(10, 10), 0);
    controller.Undo();
    EXPECT_EQ(Sel().GetState(), CSelection::All);
    EXPECT_EQ(At(10, 10), 255);
}

// The match must be exact in colour and alpha. Two pixels inside the block miss it by one step
// each: (150, 100) has blue 31 and not 30, and (151, 100) has alpha 254.
TEST_F(SelectCommandsTest, ForeColorSelectsOpaqueExactColour)
{
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0xFF0A141Eu, TRect(10, 10, 200, 150));  // (10, 20, 30)
    Layer(0)->GetTiles32().SetPixel(150, 100, 0xFF0A141Fu);
    Layer(0)->GetTiles32().SetPixel(151, 100, 0xFE0A141Eu);
    Paint().SetForeColor(0xFF0A141Eu);
    FillSelection(TRect(250, 180, 5, 5), 255, CSelection::Rect);
    ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.SelectForeColor(); });
    EXPECT_EQ(Last().caption, "Select (ForeColor)");
    EXPECT_EQ(Sel().GetState(), CSelection::Shape);
    // The content rectangle is the bounding box, so the two holes inside the block do not change
    // it.
    EXPECT_EQ(Sel().GetMask().GetContentRect(), TRect(10, 10, 200, 150));
    EXPECT_EQ(At(150, 100), 0);
    EXPECT_EQ(At(151, 100), 0);
    EXPECT_EQ(At(149, 100), 255);
    EXPECT_EQ(At(252, 182), 0) << "the old selection is gone";
}

// Writes one pixel into each kind of layer and checks what mask value it becomes, first replacing
// the selection and then adding to it.
TEST_F(SelectCommandsTest, PixelsFromEveryLayerKind)
{
    struct Case {
        const char* name;
        int kind;
        uint64_t value;
        bool brightness;
        bool mask;
        int want;
        int wantAdded;  // over 250
    };
    // Values of 16 bits keep their high byte: alpha 0x80FF gives 0x80 and mask 0xABCD gives 0xAB.
    // A set 1-bit pixel gives 255. With brightness and add, the maximum of 250 and 200 is taken
    // first and then scaled: 250 * 155 / 255 = 151.
    const Case cases[] = {
        {"64-bit alpha", kLayer64bpp, uint64_t(0x80FF) << 48, false, false, 0x80, 250},
        // luma of (100, 100, 100) is 100: 200 x 155 / 255; the darkness applies after the maximum too.
        {"32-bit brightness", kLayer32bpp, 0xC8646464u, true, false, 121, 250 * 155 / 255},
        {"32-bit alpha", kLayer32bpp, 0xC8646464u, false, false, 200, 250},
        {"8-bit", kLayer8bpp, 77, false, false, 77, 250},
        {"1-bit", kLayer1bpp, 1, false, false, 255, 255},
        {"16-bit mask", kLayer32bpp, 0xABCD, false, true, 0xAB, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{kLayer32bpp}, {c.kind, 0, -1, c.mask ? "M" : ""}}, 0);
        if (c.mask) {
            Layer(1)->GetMask()->GetImage().SetPixel(40, 30, uint16_t(c.value));
            // With the mask as the target, the command reads the layer's mask and not its pixels.
            Layer(1)->Props().maskTarget = 1;
        } else {
            WithKindImage(*Layer(1), [&](auto& image) {
                using V = typename std::decay_t<decltype(image)>::Value;
                image.SetPixel(40, 30, V(c.value));
            });
        }
        // A selection far from the test pixel, which must be gone after the replacing call.
        FillSelection(TRect(200, 150, 4, 4), 50, CSelection::Rect);
        ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.SelectPixels(1, c.brightness, false); });
        EXPECT_EQ(Last().caption, "Select Pixels");
        EXPECT_EQ(Sel().GetState(), CSelection::Shape);
        EXPECT_EQ(At(40, 30), c.want);
        EXPECT_EQ(At(41, 30), 0);
        EXPECT_EQ(At(201, 151), 0) << "replaced";
        // With add the larger value stays.
        FillSelection(TRect(40, 30, 2, 1), 250, CSelection::Shape);
        // The prior 250 covers two pixels. One meets the layer's pixel and the other an empty one,
        // where 250 has to stay.
        controller.SelectPixels(1, c.brightness, true);
        EXPECT_EQ(At(40, 30), c.wantAdded);
        EXPECT_EQ(At(41, 30), 250);
    }
    // A layer offset by whole tiles is read at its offset; a bad index records nothing.
    Build({{kLayer8bpp}}, 0);
    // Layer pixel (5, 6) appears at canvas position (5 + 128, 6).
    Layer(0)->SetOffset(128, 0);
    Layer(0)->GetTiles8().SetPixel(5, 6, 90);
    controller.SelectPixels(0, false, false);
    EXPECT_EQ(At(133, 6), 90);
    const int steps = Steps();
    controller.SelectPixels(5, false, false);
    controller.SelectPixels(-1, false, false);
    EXPECT_EQ(Steps(), steps);
}

// Separates three outcomes that look alike on the canvas: no step at all, a step recorded as a
// clear, and a normal step that happens to select nothing.
TEST_F(SelectCommandsTest, RefusalsAndEmptyShapes)
{
    BuildCanvas();
    // A zero-size rectangle or ellipse on an empty selection records nothing.
    controller.SelectRect(10, 10, 0, 30, 0, 30, 0);
    controller.SelectEllipse(10, 10, 40, 0, 40, 0, 1);
    EXPECT_EQ(Steps(), 0);
    // Outside the canvas, a rectangle clears a selection as "Select (Clear)".
    FillSelection(TRect(5, 5, 10, 10), 255, CSelection::Rect);
    // The mode is add, yet a rectangle wholly off the canvas still clears the selection.
    controller.SelectRect(400, 300, 50, 50, 50, 50, 1);
    ASSERT_EQ(Steps(), 1);
    EXPECT_EQ(Last().caption, "Select (Clear)");
    EXPECT_FALSE(Sel().IsNotEmpty());
    // A polygon of two points records its step and leaves an empty selection in replace mode.
    FillSelection(TRect(5, 5, 10, 10), 255, CSelection::Rect);
    controller.SelectPolygon({{1, 1}, {50, 50}}, 0, false);
    EXPECT_EQ(Steps(), 2);
    EXPECT_EQ(Last().caption, "Select (Polygon)");
    EXPECT_FALSE(Sel().IsNotEmpty());
    // The wand finds nothing outside the canvas (with extend too), nor with an unknown reference.
    Paint().wandReference = 0;
    controller.SelectAuto(-5, 10, 0, 2, nullptr);
    controller.SelectAuto(120, 600, 1, 0, nullptr);
    Paint().wandReference = 2;
    // The point (120, 60) is on the canvas, so the unknown reference is the only reason for
    // refusing.
    controller.SelectAuto(120, 60, 0, 0, nullptr);
    EXPECT_EQ(Steps(), 2);
    // A refused wand call must not leave the controller marked as busy.
    EXPECT_FALSE(controller.IsBusy());
}

TEST_F(SelectCommandsTest, WandReferencesWithAndWithoutGapClosing)
{
    // A black ring (1-pixel wall) around (40..99, 30..89) on white, with a 3-pixel gap in its top edge.
    struct Case {
        const char* name;
        int reference;
        int gap;
        bool fillsInside;  // inside only, the gap closed; else the flood leaks out
    };
    // A gap width of 4 is enough to bridge the 3-pixel opening. With 0 the flood passes through it
    // and reaches the white outside the ring.
    const Case cases[] = {
        {"canvas", 0, 0, false},
        {"canvas gap", 0, 4, true},
        {"layer", 1, 0, false},
        {"layer gap", 1, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{kLayer32bpp}}, 0);
        FillValue(*Layer(0), 0xFFFFFFFFu);
        for (const TRect& r : {TRect(40, 30, 60, 1), TRect(40, 89, 60, 1), TRect(40, 30, 1, 60), TRect(99, 30, 1, 60)})
            FillValue(*Layer(0), 0xFF000000u, r);
        // Opens the top wall at x 60..62, and must come after the walls are drawn.
        FillValue(*Layer(0), 0xFFFFFFFFu, TRect(60, 30, 3, 1));
        Paint().wandReference = c.reference;
        Paint().SetWandGapWidth(c.gap);
        ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.SelectAuto(70, 60, 0, 0, nullptr); });
        EXPECT_EQ(Last().caption, "Select (Auto)");
        EXPECT_EQ(At(70, 60), 255);
        EXPECT_EQ(At(40, 60), 0) << "the wall";
        // The point (10, 10) is outside the ring, so it is selected exactly when the flood has
        // leaked.
        EXPECT_EQ(At(10, 10) != 0, !c.fillsInside);
    }
    // The wand on a layer offset by (30, 20) selects at the canvas position.
    Build({{kLayer8bpp}}, 0);
    Paint().wandReference = 1;
    Paint().SetWandGapWidth(0);
    Layer(0)->SetOffset(30, 20);
    FillValue(*Layer(0), 200, TRect(0, 0, 10, 10));
    // The block covers canvas x 30..39 and y 20..29. Extending by 1 adds a column on the right and
    // a row at the bottom, while the other two sides stay at the layer's first column and row.
    controller.SelectAuto(35, 25, 0, 1, nullptr);
    EXPECT_EQ(Sel().GetMask().GetContentRect(), TRect(30, 20, 11, 11));
}

TEST_F(SelectCommandsTest, LayerFlipsFollowTheSelectionState)
{
    // A lasso-shaped selection turns only its pixels, and itself with them; a rectangle turns its whole
    // area, pixels and selection alike, as one rectangle step.
    struct Case {
        const char* name;
        bool lasso;
        bool horizontal;
        int undoKind;
    };
    const Case cases[] = {
        {"lasso mirror", true, true, 12},
        {"lasso upside down", true, false, 12},
        {"rectangle mirror", false, true, 4},
        {"rectangle upside down", false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{kLayer32bpp}}, 0);
        // A pattern is needed because a flat colour would look the same after the flip.
        FillPattern(*Layer(0), 5);
        if (c.lasso) {
            controller.SelectLasso({{40, 30}, {160, 40}, {70, 140}}, 0);
            ASSERT_EQ(Sel().GetState(), CSelection::Shape);
        } else {
            controller.SelectRect(40, 30, 120, 110, 120, 110, 0);
            ASSERT_EQ(Sel().GetState(), CSelection::Rect);
        }
        const std::vector<uint8_t> mask = Pixels(Sel().GetMask());
        // The flip axis is the middle of the selection's bounding box, not of the layer.
        const TRect r = Sel().GetMask().GetContentRect();
        std::vector<uint32_t> before(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                Layer(0)->GetTiles32().GetPixel(&before[size_t(y) * kWidth + x], x, y);
        // Index of the pixel that lands on (x, y). For the rectangle, x 40..159, the source of
        // column 40 is 40 + 160 - 1 - 40 = 159. Call it only inside r, as other positions may give
        // an index outside the array.
        const auto mirror = [&](int x, int y) {
            return c.horizontal ? size_t(y) * kWidth + size_t(r.x + r.Right() - 1 - x)
                                : size_t(r.y + r.Bottom() - 1 - y) * kWidth + size_t(x);
        };
        ExpectUndoRedoRoundTrip(controller, doc, [&] {
            c.horizontal ? controller.MirrorLayer() : controller.FlipLayerVertical();
        });
        EXPECT_EQ(Last().kind, c.undoKind);
        int wrongPixels = 0, wrongMask = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = size_t(y) * kWidth + x;
                const bool inRect = r.Contains(x, y);
                // The rectangle's mask is the same after a flip, so only the lasso needs the
                // mirrored lookup.
                const uint8_t wantMask = c.lasso && inRect ? mask[mirror(x, y)] : mask[i];
                wrongMask += At(x, y) != wantMask;
                uint32_t want = before[i];
                // The arriving pixel has priority: if its source was selected, it is written even
                // where the target was selected too. Only a selected pixel that receives nothing
                // becomes empty.
                if (inRect && (!c.lasso || mask[mirror(x, y)]))
                    want = before[mirror(x, y)];
                else if (inRect && mask[i])
                    want = 0;  // a selected pixel that moved away
                uint32_t got = 0;
                Layer(0)->GetTiles32().GetPixel(&got, x, y);
                wrongPixels += got != want;
            }
        EXPECT_EQ(wrongPixels, 0);
        EXPECT_EQ(wrongMask, 0);
    }
}
