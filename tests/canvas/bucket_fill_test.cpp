#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brush/base/paint_context.h"
#include "canvas/bucket_drag.h"
#include "canvas_fixture.h"
#include "command_round_trip.h"
#include "document/layer_mask.h"
#include "render/compositor.h"

namespace {

struct BucketFillTest : CanvasFixture {
    koru::CImageTile8 drag;
    CPaintContext& Paint() { return context.paintContext; }

    void SetUp() override
    {
        CanvasFixture::SetUp();
        InstallCompositor();
        Paint().SetBucketAntialias(false);
    }

    // A 32-bit layer, white, with a black ring of 1-pixel wall around (40..99, 30..89) with a 3-pixel gap
    // in its top edge when gap is set.
    void BuildRing(int kind, bool gap)
    {
        Build({{kind}}, 0);
        const uint64_t white = kind == kLayer64bpp ? ~uint64_t(0) : kind == kLayer32bpp ? 0xFFFFFFFFu : 0;
        const uint64_t ink = kind == kLayer64bpp ? uint64_t(0xFFFF) << 48 : kind == kLayer32bpp ? 0xFF000000u
                                                                          : kind == kLayer1bpp ? 1 : 255;
        FillValue(*Layer(0), white);
        FillValue(*Layer(0), ink, TRect(40, 30, 60, 1));
        FillValue(*Layer(0), ink, TRect(40, 89, 60, 1));
        FillValue(*Layer(0), ink, TRect(40, 30, 1, 60));
        FillValue(*Layer(0), ink, TRect(99, 30, 1, 60));
        if (gap)
            FillValue(*Layer(0), white, TRect(60, 30, 3, 1));
        drag.Resize(kWidth, kHeight);
    }

    uint32_t Pixel32(int x, int y) const
    {
        uint32_t v = 0;
        Layer(0)->GetTiles32().GetPixel(&v, x, y);
        return v;
    }
    int Steps() const { return undo.GetStepCount(); }
    const TUndoRecord& Last() const { return undo.UndoSide(undo.GetPosition() - 1); }
};

}  // namespace

TEST_F(BucketFillTest, FillsTheEnclosedAreaAsOneStep)
{
    struct Case {
        const char* name;
        int reference;
        int expand;
        bool erase;
        bool gap;
    };
    const Case cases[] = {
        {"canvas", 0, 0, false, false},   {"layer", 1, 0, false, false},  {"expand +2", 1, 2, false, false},
        {"expand -3", 0, -3, false, false}, {"erase", 1, 0, true, false},  {"canvas gap", 0, 0, false, true},
        {"layer gap", 1, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildRing(kLayer32bpp, c.gap);
        Paint().SetBucketReference(c.reference);
        Paint().SetBucketExpand(c.expand);
        Paint().SetBucketErase(c.erase);
        Paint().SetBucketGapWidth(c.gap ? 4 : 0);
        ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.BucketFill(70, 60, 0xFFFF0000u, drag); });
        EXPECT_EQ(Last().caption, "Fill (Bucket)");
        const uint32_t want = c.erase ? 0u : 0xFFFF0000u;
        EXPECT_EQ(Pixel32(70, 60), want);
        EXPECT_EQ(Pixel32(41, 31), c.expand < 0 ? 0xFFFFFFFFu : want);
        EXPECT_EQ(Pixel32(43, 33), c.expand < -2 ? 0xFFFFFFFFu : want);
        EXPECT_EQ(Pixel32(44, 34), want);
        // The wall is covered only when grown over it, the outside never.
        EXPECT_EQ(Pixel32(40, 60), c.expand > 0 ? want : 0xFF000000u);
        EXPECT_EQ(Pixel32(10, 10), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel32(39, 60), c.expand > 1 ? want : 0xFFFFFFFFu);
        EXPECT_EQ(Pixel32(38, 60), 0xFFFFFFFFu);
    }
}

TEST_F(BucketFillTest, WithoutGapClosingAGapLeaksToTheOutside)
{
    BuildRing(kLayer32bpp, true);
    Paint().SetBucketReference(1);
    controller.BucketFill(70, 60, 0xFFFF0000u, drag);
    EXPECT_EQ(Pixel32(10, 10), 0xFFFF0000u);
    // The drag mask holds the filled region.
    uint8_t v = 0;
    drag.GetPixel(&v, 10, 10);
    EXPECT_EQ(v, 255);
}

TEST_F(BucketFillTest, OtherFormatsAlphaLockSelectionAndMask)
{
    for (int kind : {kLayer64bpp, kLayer8bpp, kLayer1bpp}) {
        SCOPED_TRACE(kind);
        BuildRing(kind, false);
        Paint().SetBucketReference(1);
        ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.BucketFill(70, 60, 0xFF000000u, drag); });
    }
    // Alpha lock: transparent pixels stay transparent.
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0x80FFFFFFu, TRect(0, 0, 100, 200));
    Layer(0)->SetProtectAlpha(true);
    drag.Resize(kWidth, kHeight);
    Paint().SetBucketReference(1);
    ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.BucketFill(5, 5, 0xFF00FF00u, drag); });
    EXPECT_EQ(Pixel32(5, 5) >> 24, 0x80u);
    EXPECT_EQ(Pixel32(5, 5) & 0xFFFFFF, 0x00FF00u);

    // A selection limits the fill; a click outside it changes nothing.
    Build({{kLayer32bpp}}, 0);
    drag.Resize(kWidth, kHeight);
    FillSelection(TRect(10, 10, 50, 40), 255, CSelection::Rect);
    const int steps = Steps();
    controller.BucketFill(200, 150, 0xFFFF0000u, drag);
    EXPECT_EQ(Steps(), steps);
    ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.BucketFill(20, 20, 0xFFFF0000u, drag); });
    EXPECT_EQ(Pixel32(20, 20), 0xFFFF0000u);
    EXPECT_EQ(Pixel32(60, 20), 0u);
    EXPECT_EQ(Pixel32(9, 20), 0u);

    // The mask as the edit target, with its own caption.
    Build({{kLayer32bpp, 0, -1, "M"}}, 0);
    drag.Resize(kWidth, kHeight);
    Layer(0)->SetMaskEditTarget(1);
    ASSERT_TRUE(Layer(0)->IsEditingMask());
    ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.BucketFill(5, 5, 0xFF000000u, drag); });
    EXPECT_EQ(Last().caption, "Fill Mask (Bucket)");
}

TEST_F(BucketFillTest, RefusalsRecordNoStep)
{
    struct Case {
        const char* name;
        TCanvasLayerSpec layer;
        int reference;
        int x, y;
    };
    const Case cases[] = {
        {"hidden", {kLayer32bpp, 0, -1, "h"}, 0, 5, 5},  {"locked", {kLayer32bpp, 0, -1, "l"}, 0, 5, 5},
        {"folder", {kLayerFolder}, 0, 5, 5},             {"vector", {kLayerVector}, 0, 5, 5},
        {"16-bit, layer reference", {kLayer16bpp}, 1, 5, 5}, {"seed outside", {kLayer32bpp}, 1, -1, 5},
        {"seed outside canvas ref", {kLayer32bpp}, 0, 5, kHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({c.layer}, 0);
        drag.Resize(kWidth, kHeight);
        Paint().SetBucketReference(c.reference);
        const int steps = Steps();
        controller.BucketFill(c.x, c.y, 0xFFFF0000u, drag);
        EXPECT_EQ(Steps(), steps);
    }
}

TEST_F(BucketFillTest, AntialiasGradesTheEdge)
{
    // Black left of a stair step, white right of it; the red fill of the white area gets graded pixels
    // beside the step only with antialiasing on.
    for (bool antialias : {false, true}) {
        Build({{kLayer32bpp}}, 0);
        FillValue(*Layer(0), 0xFFFFFFFFu);
        FillValue(*Layer(0), 0xFF000000u, TRect(0, 0, 100, kHeight));
        FillValue(*Layer(0), 0xFF000000u, TRect(100, 0, 50, 100));
        drag.Resize(kWidth, kHeight);
        Paint().SetBucketReference(1);
        Paint().SetBucketAntialias(antialias);
        ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.BucketFill(250, 150, 0xFFFF0000u, drag); });
        int graded = 0;
        for (int y = 90; y < 110; ++y)
            for (int x = 90; x < 160; ++x) {
                const uint32_t v = Pixel32(x, y);
                graded += v != 0xFF000000u && v != 0xFFFF0000u;
            }
        EXPECT_EQ(graded > 0, antialias);
    }
}

TEST_F(BucketFillTest, DragFillsEachCrossedAreaOnce)
{
    // Three white boxes between black walls: a press in the first and a drag across all fills all three
    // with one step each; the same drag again records nothing more over filled areas.
    Build({{kLayer32bpp}}, 0);
    FillValue(*Layer(0), 0xFFFFFFFFu);
    for (int x : {50, 100, 150})
        FillValue(*Layer(0), 0xFF000000u, TRect(x, 0, 1, kHeight));
    Paint().SetBucketReference(0);
    CBucketDrag dragFill;
    dragFill.Press(controller, 20, 20);
    const int steps = Steps();
    dragFill.Move(controller, 25, 20, 0xFFFF0000u);  // below the threshold: nothing yet
    EXPECT_EQ(Steps(), steps);
    for (int x = 30; x < 140; x += 3)
        dragFill.Move(controller, x, 20, 0xFFFF0000u);
    dragFill.Release(controller, 0xFFFF0000u);
    EXPECT_EQ(Steps(), steps + 3);
    EXPECT_EQ(Pixel32(20, 20), 0xFFFF0000u);
    EXPECT_EQ(Pixel32(75, 150), 0xFFFF0000u);
    EXPECT_EQ(Pixel32(125, 150), 0xFFFF0000u);
    EXPECT_EQ(Pixel32(200, 150), 0xFFFFFFFFu);

    // A click without drag fills at the press point on release, as BucketFill does.
    Build({{kLayer32bpp}}, 0);
    dragFill.Press(controller, 5, 5);
    dragFill.Release(controller, 0xFF0000FFu);
    EXPECT_EQ(Pixel32(250, 150), 0xFF0000FFu);
}

TEST_F(BucketFillTest, LayerOffsetsMoveTheFill)
{
    // The empty canvas is one area: the fill covers the layer where it lies on the canvas (layer pixel =
    // canvas pixel - offset), whole uniform tiles included.
    for (int offset : {0, 128, 5}) {
        SCOPED_TRACE(offset);
        Build({{kLayer32bpp}}, 0);
        Layer(0)->SetOffset(offset, 0);
        drag.Resize(kWidth, kHeight);
        Paint().SetBucketReference(0);
        ExpectUndoRedoRoundTrip(controller, doc, [&] { controller.BucketFill(200, 100, 0xFF00FF00u, drag); });
        EXPECT_EQ(Pixel32(0, 0), 0xFF00FF00u);
        EXPECT_EQ(Pixel32(kWidth - 1 - offset, kHeight - 1), 0xFF00FF00u);
        EXPECT_EQ(Pixel32(kWidth - 1, 0), offset == 0 ? 0xFF00FF00u : 0u);
    }
}
