/*
 * Checks the transform tool against small documents: how a capture takes the layers' content, how
 * corners, mesh and outline follow from scale, angle and offset, and what is left when a transform
 * ends. A test builds and fills the layers, begins a transform, sets the free state and reads the
 * derived points back. To cancel, RestoreSaved puts the captured content back and End then drops
 * the entries, in that order. One tool serves a whole test, so where a test loops over cases its
 * settings pass from one case to the next unless the capture resets them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "doc_compare.h"
#include "tools/transform_tool.h"

namespace {

// A quarter turn in radians. As a double it is not exact, so its cosine comes out near 6e-17
// instead of 0, and points turned by it need a tolerance.
constexpr double kHalfPi = 1.5707963267948966;

struct TransformState : CanvasFixture {
    // Covers x 20 to 69 and y 30 to 69. Grown by 1 on each side it becomes a 52 x 42 source at
    // (19, 29), with its right and bottom edges at 71 and its centre at (45, 50). The expected
    // numbers below rest on these values.
    const TRect content{20, 30, 50, 40};  // the source rectangle is its bounds grown by 1
    CTransformTool tool;
};

// The entry's copy of the kind's image has its display pyramid built: level 1 of the moving pixels.
template <class TCopy>
void ExpectBuiltPyramid(const TCopy& copy, int w)
{
    // The ASSERTs guard the dereferences that follow them. In a void helper they return from the
    // helper only, so the calling test still goes on to its next layer.
    ASSERT_TRUE(copy.IsPresent());
    ASSERT_TRUE(copy.pyramid);
    EXPECT_EQ(copy.pyramid->GetSource(), copy.moving.get());
    const auto* level1 = copy.pyramid->GetLevel(1);
    ASSERT_NE(level1, nullptr);
    // Level 1 has half the width of the source: 52 gives the 26 that the callers pass.
    EXPECT_EQ(level1->Width(), w);
    EXPECT_TRUE(level1->HasTiles());
}

}  // namespace

TEST_F(TransformState, EntriesHoldThePyramidsOfTheirKind)
{
    Build({{kLayer64bpp}, {kLayer32bpp}, {kLayer8bpp}, {kLayer1bpp, 0, -1, "M"}}, 0);
    for (int i = 0; i < 4; ++i) {
        FillPattern(*Layer(i), i + 1, content);
        // All four layers are selected, and the single BeginFree below must give each of them an
        // entry.
        doc.GetLayers().SetSelected(i, true);
    }
    FillMaskPattern(*Layer(3), 5, content);
    ASSERT_TRUE(tool.BeginFree(&doc));
    EXPECT_TRUE(tool.IsActive());
    EXPECT_EQ(tool.GetSourceRect().w, 52);
    EXPECT_EQ(tool.FindLayerEntry(99), -1);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Entries are looked up by layer index, so the test does not depend on the order in which
        // the capture stored them.
        const int e = tool.FindLayerEntry(i);
        ASSERT_GE(e, 0);
        TTransformLayer& entry = tool.GetEntry(e);
        switch (Layer(i)->GetKind()) {
        case kLayer64bpp: ExpectBuiltPyramid(entry.Image64(), 26); break;
        case kLayer32bpp: ExpectBuiltPyramid(entry.Image32(), 26); break;
        case kLayer8bpp: ExpectBuiltPyramid(entry.Image8(), 26); break;
        default:
            // The 1-bit layer is the one built with a mask, so its entry holds two images to
            // check.
            ExpectBuiltPyramid(entry.Image1(), 26);
            ExpectBuiltPyramid(entry.Mask(), 26);
            EXPECT_EQ(entry.Image1().pyramid->GetLevel(0), nullptr) << "8-bit levels over 1-bit pixels";
            break;
        }
    }
    // The restore has to run while the entries still exist, because after End the tool holds none.
    tool.RestoreSaved();
    tool.End();
}

TEST_F(TransformState, CornersFollowTheFreeStateWithTheUnroundedOffset)
{
    Build({{kLayer32bpp}}, 0);
    FillPattern(*Layer(0), 1, content);
    ASSERT_TRUE(tool.BeginFree(&doc));
    const TRect s = tool.GetSourceRect();
    ASSERT_EQ(s.x, 19);
    ASSERT_EQ(s.h, 42);

    tool.ComputeCorners();
    // With the free state untouched the corners are the source's own edges: x 19 and 19 + 52 = 71,
    // y 29 and 29 + 42 = 71. They run top left, top right, bottom right, bottom left, and the mesh
    // and outline checks rely on that order.
    const double plain[4][2] = {{19, 29}, {71, 29}, {71, 71}, {19, 71}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(tool.GetCorner(i)->x, plain[i][0]) << i;
        EXPECT_DOUBLE_EQ(tool.GetCorner(i)->y, plain[i][1]) << i;
    }

    // Scaled 2 x 0.5 about the centre (45, 50), turned a quarter, moved by (10.4, -3.25) unrounded.
    tool.SetScaleX(2.0);
    tool.SetScaleY(0.5);
    tool.SetAngle(kHalfPi);
    tool.SetOffsetX(10.4);
    tool.SetOffsetY(-3.25);
    tool.ComputeCorners();
    // Corner 0 lies at (-26, -21) from the centre. Scaling gives (-52, -10.5), the quarter turn
    // maps (x, y) to (-y, x) and gives (10.5, -52), and adding centre and offset gives (65.9,
    // -5.25). An offset rounded to 10 would give 65.5 instead.
    const double turned[4][2] = {{65.9, -5.25}, {65.9, 98.75}, {44.9, 98.75}, {44.9, -5.25}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(tool.GetCorner(i)->x, turned[i][0], 1e-9) << i;
        EXPECT_NEAR(tool.GetCorner(i)->y, turned[i][1], 1e-9) << i;
    }

    // The flip mirrors the content only.
    tool.SetFlipped(true);
    // Computed again with the flip on, so that a mirroring of the corners would show: corner 0 has
    // to stay where it was.
    tool.ComputeCorners();
    EXPECT_NEAR(tool.GetCorner(0)->x, 65.9, 1e-9);
    EXPECT_NEAR(tool.GetCorner(0)->y, -5.25, 1e-9);
    tool.RestoreSaved();
    tool.End();
}

namespace {

// Returns a exactly at t = 0, while at t = 1 rounding may leave it a hair off b. It does not clamp
// t.
TPointD Lerp(const TPointD& a, const TPointD& b, double t)
{
    return TPointD(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

// A macro instead of a function, so that a failure names the line and the expression of the check
// itself. The do-while makes it one statement, usable as an unbraced loop body; both arguments are
// evaluated twice.
#define EXPECT_POINT_NEAR(p, q)                  \
    do {                                         \
        EXPECT_NEAR((p).x, (q).x, 1e-9) << #p;   \
        EXPECT_NEAR((p).y, (q).y, 1e-9) << #p;   \
    } while (0)

}  // namespace

// The corners, the mesh, the outline and the distort scale derived from one free state, per source
// rectangle (its content grown by 1) and mesh size.
TEST_F(TransformState, GeometryTable)
{
    struct Case {
        const char* name;
        TRect content;  // empty: nothing drawn, a zero-size source
        int columns, rows;
        double scaleX, scaleY, angle, offsetX, offsetY;
        bool flip;
        double pull;  // corners pulled towards their centroid by this factor
        // The expected values are the corner shape's diagonal over the source diagonal cut to an
        // integer. For 300 x 400 that is 500 / 500 = 1; for 52 x 42 it is 66.84 / 66, about 1.013.
        // The zero-size source has no diagonal to divide by and must give 1.
        double distortScale;
    };
    const Case cases[] = {
        {"300 x 400 untouched", {1, 1, 298, 398}, 5, 5, 1, 1, 0, 0, 0, false, 1.0, 1.0},
        {"300 x 400 pulled to half", {1, 1, 298, 398}, 5, 5, 1, 1, 0, 0, 0, false, 0.5, 0.5},
        {"10 x 10, integer diagonal 14", {1, 1, 8, 8}, 5, 5, 1, 1, 0, 0, 0, false, 1.0, std::sqrt(200.0) / 14.0},
        {"2 x 2 mesh is the corners", {20, 30, 50, 40}, 2, 2, 1, 1, 0, 0, 0, false, 1.0, std::hypot(52.0, 42.0) / 66.0},
        {"13 x 2 mesh, pulled in", {20, 30, 50, 40}, 13, 2, 1, 1, 0, 0, 0, false, 0.25, 0.25 * std::hypot(52.0, 42.0) / 66.0},
        {"scaled, turned and moved unrounded", {20, 30, 50, 40}, 4, 7, 2.0, 0.5, 1.5707963267948966, 10.4, -3.25,
         false, 1.0, std::hypot(104.0, 21.0) / 66.0},
        {"flipped: nothing moves", {20, 30, 50, 40}, 3, 3, 1.5, 1.5, 0.3, -7.6, 2.2, true, 1.0, 1.5 * std::hypot(52.0, 42.0) / 66.0},
        {"zero-size source", {}, 5, 5, 1, 1, 0, 0, 0, false, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{kLayer32bpp}}, 0, 400, 500);
        if (!c.content.IsEmpty())
            FillPattern(*Layer(0), 1, c.content);
        ASSERT_TRUE(tool.BeginFree(&doc));
        const TRect s = tool.GetSourceRect();
        ASSERT_EQ(s.w, c.content.IsEmpty() ? 0 : c.content.w + 2);
        // The free state has to be set after BeginFree, because the capture resets scale, angle
        // and offsets.
        tool.SetScaleX(c.scaleX);
        tool.SetScaleY(c.scaleY);
        tool.SetAngle(c.angle);
        tool.SetOffsetX(c.offsetX);
        tool.SetOffsetY(c.offsetY);
        tool.SetFlipped(c.flip);
        // Comes after the setters: the corners and mesh read below must already follow the new
        // state, with no ComputeCorners call in between.
        tool.SetMeshSize(c.columns, c.rows);
        EXPECT_TRUE(tool.IsMesh());
        ASSERT_EQ(tool.GetMeshColumns(), c.columns);
        ASSERT_EQ(tool.GetMeshRows(), c.rows);

        // The mesh is the regular grid over the corner parallelogram, exactly the corners at its corners.
        const TPointD k[4] = {*tool.GetCorner(0), *tool.GetCorner(1), *tool.GetCorner(2), *tool.GetCorner(3)};
        // Compared with exact equality, as the mesh's end points must match the corners without
        // the rounding of an interpolation.
        EXPECT_EQ(*tool.GetMeshPoint(0, 0), k[0]);
        EXPECT_EQ(*tool.GetMeshPoint(c.columns - 1, 0), k[1]);
        EXPECT_EQ(*tool.GetMeshPoint(c.columns - 1, c.rows - 1), k[2]);
        EXPECT_EQ(*tool.GetMeshPoint(0, c.rows - 1), k[3]);
        // The emptiness test sits in the loop condition, so the loop runs for the zero-size case
        // alone.
        for (int i = 1; i < 4 && c.content.IsEmpty(); ++i)
            EXPECT_EQ(k[i], k[0]) << "a zero-size source has four equal corners";
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col) {
                // Divides by the number of intervals, so a mesh needs at least two columns and two
                // rows. Column 1 of 5 gives u = 0.25.
                const double u = double(col) / (c.columns - 1), v = double(r) / (c.rows - 1);
                const TPointD top = Lerp(k[0], k[1], u), bottom = Lerp(k[3], k[2], u);
                EXPECT_POINT_NEAR(*tool.GetMeshPoint(col, r), Lerp(top, bottom, v));
            }

        // The outline: the corners moved from the unrounded to the snapped offsets, with the side midpoints.
        std::vector<TPointD> outline(3);
        // The vector starts with three entries, so the size of 8 shows that the call replaces the
        // contents; appending would give 11.
        tool.GetFreeOutline(outline);
        ASSERT_EQ(outline.size(), 8u);
        // Only the difference is added, since the corners already contain the unrounded offset.
        const double sx = tool.GetOffsetXSnapped() - c.offsetX, sy = tool.GetOffsetYSnapped() - c.offsetY;
        for (int i = 0; i < 4; ++i) {
            EXPECT_POINT_NEAR(outline[size_t(2 * i)], TPointD(k[i].x + sx, k[i].y + sy));
            // Odd entries are the midpoints between their neighbours. The modulo closes the ring:
            // for i = 3, entry 7 lies between entries 6 and 0.
            EXPECT_POINT_NEAR(outline[size_t(2 * i + 1)],
                              Lerp(outline[size_t(2 * i)], outline[size_t((2 * i + 2) % 8)], 0.5));
        }

        // The distort scale after pulling the corners in; TranslateShape moves corners and mesh alike.
        const TPointD centre = tool.GetCornerCentroid();
        // Reads from the copy in k, since the loop overwrites the tool's corners. Pulling by 0.25
        // shortens the diagonal to a quarter, which is the factor in that case's expected scale.
        for (int i = 0; i < 4; ++i)
            *tool.GetCorner(i) = Lerp(centre, k[i], c.pull);
        EXPECT_NEAR(tool.GetDistortScale(), c.distortScale, 1e-12);
        const TPointD meshCentre = tool.GetMeshCentroid();
        tool.TranslateShape(5.0, -7.0);
        EXPECT_POINT_NEAR(tool.GetCornerCentroid(), TPointD(centre.x + 5.0, centre.y - 7.0));
        EXPECT_POINT_NEAR(tool.GetMeshCentroid(), TPointD(meshCentre.x + 5.0, meshCentre.y - 7.0));
        EXPECT_NEAR(tool.GetDistortScale(), c.distortScale, 1e-12);
        // Stays exactly 1 even where the corners were pulled in: the pull changes the distort
        // scale, not the mesh scale.
        EXPECT_EQ(tool.GetMeshScale(), 1.0);
        tool.RestoreSaved();
        tool.End();
    }
}

// What each entry point starts, what every capture resets and what persists, and what End leaves.
TEST_F(TransformState, EntryPointsCaptureAndSetTheirMode)
{
    struct Case {
        const char* name;
        // Wraps each entry point in one signature, as BeginMove takes an extra flag: true cuts the
        // content out, false leaves it in place.
        std::function<bool(CTransformTool&, CDocument*)> begin;
        // Free and both moves share mode 0 and differ in moveStarted; distort is 1 and mesh is 2.
        int mode;
        bool moveStarted, cut, changed;
    };
    const Case cases[] = {
        {"free", [](CTransformTool& t, CDocument* d) { return t.BeginFree(d); }, 0, false, true, false},
        {"distort", [](CTransformTool& t, CDocument* d) { return t.BeginDistort(d); }, 1, false, true, true},
        {"mesh", [](CTransformTool& t, CDocument* d) { return t.BeginMesh(d); }, 2, false, true, true},
        {"move", [](CTransformTool& t, CDocument* d) { return t.BeginMove(d, true); }, 0, true, true, false},
        {"move a copy", [](CTransformTool& t, CDocument* d) { return t.BeginMove(d, false); }, 0, true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{kLayer32bpp}}, 0);
        FillPattern(*Layer(0), 1, content);
        const TDocState before = Capture(doc);
        // What the last transform left, and the settings of the bars.
        tool.SetMeshSize(7, 4);
        // The values up to the symmetry flags differ from what the capture must reset them to, so
        // a forgotten reset would show.
        tool.SetScaleX(2.0);
        tool.SetAngle(1.0);
        tool.SetOffsetX(3.0);
        tool.SetFlipped(true);
        tool.SetBaseOffsetX(4.0);
        tool.SetBaseOffsetY(-4.0);
        tool.SetSymmetricX(true);
        tool.SetSymmetricY(true);
        tool.SetLockMesh(true);
        tool.SetPerspective(false);
        tool.SetFixCenter(false);
        tool.GetPressOutline().assign(8, TPointD(1, 1));

        ASSERT_TRUE(c.begin(tool, &doc));
        EXPECT_TRUE(tool.IsActive());
        EXPECT_EQ(tool.GetMode(), c.mode);
        EXPECT_EQ(tool.IsMoveStarted(), c.moveStarted);
        EXPECT_EQ(tool.IsCut(), c.cut);
        EXPECT_EQ(tool.IsChanged(), c.changed);
        EXPECT_EQ(tool.GetLayerCount(), 1);
        EXPECT_EQ(tool.GetEntryLayerIndex(0), 0);
        // The document may equal the earlier state only when nothing was cut, which is the case of
        // the moved copy.
        EXPECT_EQ(SameDocument(before, Capture(doc)), !c.cut) << "the cut takes the content out";
        // Reset by the capture.
        EXPECT_EQ(tool.GetScaleX(), 1.0);
        EXPECT_EQ(tool.GetAngle(), 0.0);
        EXPECT_EQ(tool.GetOffsetX(), 0.0);
        EXPECT_FALSE(tool.IsFlipped());
        EXPECT_EQ(tool.GetBaseOffsetX(), 0.0);
        EXPECT_EQ(tool.GetBaseOffsetY(), 0.0);
        EXPECT_FALSE(tool.IsSymmetricX());
        EXPECT_FALSE(tool.IsSymmetricY());
        // Kept.
        EXPECT_TRUE(tool.IsLockMesh());
        EXPECT_FALSE(tool.IsPerspective());
        EXPECT_FALSE(tool.IsFixCenter());
        EXPECT_EQ(tool.GetPressOutline().size(), 8u);
        EXPECT_EQ(tool.GetMeshColumns(), 7);
        EXPECT_EQ(tool.GetMeshRows(), 4);

        const TRect s = tool.GetSourceRect();
        if (c.mode == 1) {  // the corners of the unchanged rectangle
            EXPECT_EQ(*tool.GetCorner(0), TPointD(s.x, s.y));
            EXPECT_EQ(*tool.GetCorner(2), TPointD(s.x + s.w, s.y + s.h));
        }
        if (c.mode == 2) {  // the last mesh size, rebuilt over the new rectangle
            EXPECT_EQ(*tool.GetMeshPoint(0, 0), TPointD(s.x, s.y));
            // A 7 x 4 mesh has 6 intervals across and 3 down, so for the 52 x 42 source point (1,
            // 1) lies 8.67 right of and 14 below the top left corner.
            EXPECT_POINT_NEAR(*tool.GetMeshPoint(1, 1), TPointD(s.x + s.w / 6.0, s.y + s.h / 3.0));
            EXPECT_EQ(*tool.GetMeshPoint(6, 3), TPointD(s.x + s.w, s.y + s.h));
        }

        // Set before the restore to show that RestoreSaved and End bring back the document but
        // leave the tool's own geometry alone.
        tool.SetOffsetX(12.0);
        tool.RestoreSaved();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        tool.End();
        EXPECT_FALSE(tool.IsActive());
        EXPECT_FALSE(tool.IsMoveStarted());
        EXPECT_EQ(tool.GetLayerCount(), 0);
        EXPECT_EQ(tool.GetOffsetX(), 12.0) << "the geometry outlives the transform";
        EXPECT_EQ(tool.GetMode(), c.mode);
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
    }
}

// Nothing to capture: the transform is active without records, and neither the commit nor the cancel
// changes the document or records a step.
TEST_F(TransformState, NothingCapturedCommitsAndCancelsNothing)
{
    struct Case {
        const char* name;
        std::vector<TCanvasLayerSpec> stack;
        int current;
        bool move;
    };
    const Case cases[] = {
        {"an empty layer list", {}, 0, false},
        {"an empty layer list, a move", {}, 0, true},
        {"a vector layer current, a move", {{kLayerVector}}, 0, true},
    };
    for (const Case& c : cases) {
        for (bool commit : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (commit ? ", commit" : ", cancel"));
            Build(c.stack, c.current);
            // CommitTransform is called on the controller, which therefore needs the tool; it is
            // detached again at the end of each round.
            controller.SetTransformTool(&tool);
            undo.Clear();
            for (int i = 0; i < doc.GetLayerCount(); ++i)
                if (Layer(i)->IsPixelLayer())
                    FillPattern(*Layer(i), i + 1, content);
            // Even with a partial selection in place, Begin must succeed and capture no layer.
            FillSelection(TRect(25, 35, 30, 20), 255);
            const TDocState before = Capture(doc);
            ASSERT_TRUE(c.move ? tool.BeginMove(&doc, true) : tool.BeginFree(&doc));
            EXPECT_TRUE(tool.IsActive());
            EXPECT_EQ(tool.GetLayerCount(), 0);
            // A real offset, so that the commit would have something to apply if there were any
            // record.
            tool.SetOffsetX(40.0);
            tool.SetOffsetY(12.0);
            if (commit) {
                // The commit ends the transform itself, so unlike the cancel branch this one needs
                // no End before the tool counts as inactive.
                EXPECT_EQ(controller.CommitTransform(1, false, nullptr), 0);
            } else {
                tool.RestoreSaved();
                tool.End();
            }
            EXPECT_FALSE(tool.IsActive());
            EXPECT_EQ(undo.GetStepCount(), 0);
            EXPECT_TRUE(SameDocument(before, Capture(doc)));
            controller.SetTransformTool(nullptr);
        }
    }
}

#undef EXPECT_POINT_NEAR
