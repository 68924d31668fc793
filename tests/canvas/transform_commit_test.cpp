/*
 * Checks what committing a transform does to pixels, masks, pen strokes, level pyramids and the
 * undo history. The tests build a layer stack, fill it with known content, begin the tool on the
 * document, set its parameters directly and then commit through the controller. Beginning already
 * cuts the moving pixels out of the layers, so a state to compare with later has to be captured
 * before it. Expected pixels come from the pattern read at shifted coordinates, from the transform
 * engine run on a separate copy, or from strokes drawn again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "brush/pen_replay.h"
#include "canvas_fixture.h"
#include "doc_compare.h"
#include "core/util/parallel_for.h"
#include "render/base/mipmap.h"
#include "tools/transform_kernels.h"
#include "tools/transform_tool.h"

namespace {

// A 32-bit pixel of alpha 0 counts as 0, whatever its colour bits hold.
uint64_t Normalized(int kind, uint64_t v)
{
    // Alpha sits in the top 8 bits of a 32-bit value and the top 16 of a 64-bit one, so 0x00FF1234
    // of a 32-bit layer becomes 0 while 0x01FF1234 stays. Values of the other kinds pass
    // unchanged.
    return (kind == kLayer32bpp && (v >> 24) == 0) || (kind == kLayer64bpp && (v >> 48) == 0) ? 0 : v;
}

// Holds the tool that the tests begin and adjust themselves. The controller gets its address once
// per test, which is how CommitTransform reaches a tool it takes no argument for.
struct TransformCommit : CanvasFixture {
    // The content every test moves, and the source rectangle it gives (its bounds grown by 1).
    const TRect content{20, 30, 50, 40};
    // One pixel more on each side: x runs from 19 to 70 where the content runs from 20 to 69,
    // hence a width of 50 + 2.
    const TRect source{19, 29, 52, 42};
    CTransformTool tool;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        controller.SetTransformTool(&tool);
    }

    // Needs at least one step before the current position, as it reads the slot just below it:
    // position 1 gives slot 0. Callers assert the step count first.
    const TUndoRecord& Newest() const { return undo.UndoSide(undo.GetPosition() - 1); }

    // Where the stroke points land: the free transform t, or with corners the source rectangle r mapped
    // bilinearly onto them.
    static std::vector<TPointD> ExpectedPositions(const std::vector<TPointD>& points, const TRect& r,
                                                  const TStrokeTransform& t, const TPointD* corners)
    {
        std::vector<TPointD> expected;
        for (const TPointD& p : points) {
            // The corners go round from top left to top right, bottom right and bottom left, and t
            // is ignored when they are given. With r = {19, 29, 52, 42} and corners (10,10),
            // (140,25), (120,110), (5,90), the point (45,50) has u = v = 0.5; the top edge gives
            // (75, 17.5), the bottom edge (62.5, 100), and the result is (68.75, 58.75).
            if (corners) {
                const double u = (p.x - r.x) / r.w, v = (p.y - r.y) / r.h;
                const TPointD top(corners[0].x + u * (corners[1].x - corners[0].x),
                                  corners[0].y + u * (corners[1].y - corners[0].y));
                const TPointD bottom(corners[3].x + u * (corners[2].x - corners[3].x),
                                     corners[3].y + u * (corners[2].y - corners[3].y));
                expected.push_back(TPointD(top.x + v * (bottom.x - top.x), top.y + v * (bottom.y - top.y)));
            } else {
                // Uses the strokes' own point function, so the free cases test that the commit
                // passes the right centre, scale, angle and offset, not the arithmetic inside that
                // function.
                expected.push_back(CPenStrokes::TransformPoint(p, t));
            }
        }
        return expected;
    }

    // Runs the pen layer's re-render to its end.
    void FinishPenRender(CLayer& pen)
    {
        TRect changed;
        bool done = false;
        // The pass limit turns a render that never finishes into a failed expectation instead of a
        // hang. The layer's own state ends the loop; changed and done are only outputs the call
        // requires.
        for (int pass = 0; pass < 100 && pen.IsPenRendering(); ++pass)
            pen.ContinuePenRender(doc.GetBackup32(), 1000, changed, done);
        EXPECT_FALSE(pen.IsPenRendering());
    }

    // Every pixel of the layer's kind image against expected(x, y).
    template <class F>
    void ExpectImage(int index, const F& expected) const
    {
        const CLayer& layer = *Layer(index);
        const TImageState image = CaptureLayer(layer).image;
        ExpectPixels(layer.GetKind(), image, expected);
    }
    // Takes the kind apart from the image so that a mask can be checked too, as a 16-bit image.
    // Both sides are normalized first, so colour left under zero alpha is no mismatch.
    template <class F>
    static void ExpectPixels(int kind, const TImageState& image, const F& expected)
    {
        int mismatches = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint64_t got = Normalized(kind, image.pixels[size_t(y) * image.width + x]);
                const uint64_t want = Normalized(kind, expected(x, y));
                // The counter rises only on a difference, and only the first three are printed;
                // the total is still reported by the final expectation.
                if (got != want && ++mismatches <= 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") 0x" << std::hex << got << " vs 0x" << want;
            }
        EXPECT_EQ(mismatches, 0);
    }

    // What the engine draws on an empty canvas-sized image from the layer's pattern over the content,
    // reading pyramid level `level` (0: the copy itself), for a free transform of the source rectangle.
    template <class TTiled>
    TImageState Reference(int kind, int seed, int filter, double scale, double offsetX, double offsetY, int level)
    {
        TTiled copy, target;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. The copy has the size of the source rectangle, so its outer ring of one
        // pixel stays empty and content pixel (20, 30) lands at (1, 1).
        EXPECT_TRUE(copy.Resize(source.w, source.h));
        EXPECT_TRUE(target.Resize(kWidth, kHeight));
        for (int y = content.y; y < content.Bottom(); ++y)
            for (int x = content.x; x < content.Right(); ++x)
                copy.SetPixel(x - source.x, y - source.y, typename TTiled::Value(PatternValue(kind, x, y, seed)));
        const TTiled* from = &copy;
        // Declared outside the branch because from may point into one of its levels, which has to
        // live until TransformFree has read it.
        CMipmap32 pyramid;
        // Only the 32-bit image gets a pyramid here. For another tile type pass level 0, since the
        // scale below is adapted to the level whether or not a smaller image was chosen.
        if constexpr (std::is_same_v<TTiled, koru::CImageTile32>) {
            if (level > 0) {
                pyramid.SetSourceAndResize(&copy);
                pyramid.Rebuild();
                from = pyramid.GetLevel(level);
            }
        }
        TWarpParams params;
        params.filter = filter;
        // A level is half the size of the one before it, so the scale doubles per level to give
        // the same result size: 0.3 on level 1 becomes 0.6, and 0.1 on level 3 becomes 0.8.
        const double s = scale * (1 << level);
        // The centre of the source rectangle plus the offset is where the image's centre lands: 19
        // + 26 = 45 and 29 + 21 = 50 when the offset is 0.
        TransformFree(params, target, *from, source.x + source.w / 2.0 + offsetX, source.y + source.h / 2.0 + offsetY,
                      0.0, s, s, false, nullptr);
        return doc_compare_detail::CaptureImage(target);
    }
};

}  // namespace

TEST_F(TransformCommit, WholePixelTranslateMovesEveryKindAsOneCaptionedStep)
{
    struct Case {
        int kind;
        const char* caption;
    };
    const Case cases[] = {{kLayer1bpp, "Transform 1"},
                          {kLayer8bpp, "Transform 8"},
                          {kLayer16bpp, "Transform 16"},
                          {kLayer32bpp, "Transform 32"},
                          {kLayer64bpp, "Transform 64"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Build({{c.kind}}, 0);
        // The history is emptied in each round, so the count of 1 asserted below can only come
        // from this commit.
        undo.Clear();
        FillPattern(*Layer(0), 4, content);
        ASSERT_TRUE(tool.BeginFree(&doc));
        tool.SetOffsetX(13.0);
        tool.SetOffsetY(-7.0);
        // In these tests a commit that changes the document returns 291 and one without effect
        // returns 0. Either way the tool is no longer active afterwards, so the next round has to
        // begin it again.
        EXPECT_EQ(controller.CommitTransform(1, false, nullptr), 291);
        EXPECT_FALSE(tool.IsActive());
        ASSERT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(Newest().caption, c.caption);
        // Works backwards from the target: pixel (x, y) must hold what was at (x - 13, y + 7). The
        // content at x 20 to 69, y 30 to 69 therefore ends at x 33 to 82, y 23 to 62, and all
        // other pixels are empty.
        ExpectImage(0, [&](int x, int y) {
            return content.Contains(x - 13, y + 7) ? PatternValue(c.kind, x - 13, y + 7, 4) : 0;
        });
    }
}

TEST_F(TransformCommit, ScaleReadsThePyramidLevelOfTheRule)
{
    // The levels listed are the deepest ones at which scale times 2^level doesn't exceed 1. For
    // 0.1, level 3 gives 0.8 and level 4 would give 1.6; for 0.51, level 1 would already give
    // 1.02, so the copy itself is read.
    struct Case {
        double scale;
        int level;
    };
    // 0.3 reads level 1 at 0.6, 0.5 level 1 at 1.0, 0.51 and 2 the copy itself.
    const Case cases[] = {{0.3, 1}, {0.5, 1}, {0.51, 0}, {2.0, 0}, {0.1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Build({{kLayer32bpp}}, 0);
        FillPattern(*Layer(0), 2, content);
        ASSERT_TRUE(tool.BeginFree(&doc));
        tool.SetScaleX(c.scale);
        tool.SetScaleY(c.scale);
        tool.SetOffsetX(30.0);
        EXPECT_EQ(controller.CommitTransform(1, false, nullptr), 291);
        // The reference is placed by the tool's snapped offset, not by the 30.0 set above, so both
        // images use the position the tool settled on.
        const double offset = tool.GetOffsetXSnapped();
        const TImageState want = Reference<koru::CImageTile32>(kLayer32bpp, 2, 1, c.scale, offset, 0.0, c.level);
        ExpectImage(0, [&](int x, int y) { return want.pixels[size_t(y) * want.width + x]; });
    }
}

TEST_F(TransformCommit, OneBitEntryIsNearestWhileALaterEntryKeepsTheFilter)
{
    Build({{kLayer1bpp}, {kLayer32bpp}}, 1);
    // Layer 1 is current from Build and takes part without being listed here; the entry count of 2
    // below confirms that both are captured.
    doc.SelectLayers({0});
    FillPattern(*Layer(0), 5, content);
    FillPattern(*Layer(1), 6, content);
    ASSERT_TRUE(tool.BeginFree(&doc));
    ASSERT_EQ(tool.GetLayerCount(), 2);
    tool.SetScaleX(1.5);
    tool.SetScaleY(1.5);
    EXPECT_EQ(controller.CommitTransform(1, false, nullptr), 291);
    ASSERT_EQ(undo.GetStepCount(), 1);
    EXPECT_EQ(Newest().caption, "Transform M");
    // One commit with filter 1 has to match a reference of filter 0 for the 1-bit layer and of
    // filter 1 for the 32-bit layer. If the 1-bit entry switched the filter for the whole commit,
    // the colour layer would differ from its reference.
    const TImageState bits = Reference<koru::CImageTile1>(kLayer1bpp, 5, 0, 1.5, 0.0, 0.0, 0);
    const TImageState colour = Reference<koru::CImageTile32>(kLayer32bpp, 6, 1, 1.5, 0.0, 0.0, 0);
    ExpectImage(0, [&](int x, int y) { return bits.pixels[size_t(y) * bits.width + x]; });
    ExpectImage(1, [&](int x, int y) { return colour.pixels[size_t(y) * colour.width + x]; });
}

TEST_F(TransformCommit, SelectionLimitsWhatMovesAndWhatIsErased)
{
    // Lies wholly inside the content, and the move by (100, 50) takes it clear of its old place,
    // so erased and newly drawn pixels can't hide each other.
    const TRect selected(30, 40, 20, 10);
    struct Case {
        bool floating, cut;
        const char* caption;
        bool erased, selectionMoves;
    };
    const Case cases[] = {
        {false, true, "Transform 32", true, false},  // a transform command
        {true, true, "Transform M", true, true},     // a drag of the selection's contents
        {true, false, "Transform 32", false, false}, // the same with the copy modifier
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + std::string(c.floating ? " floating" : "") + (c.cut ? " cut" : " copy"));
        Build({{kLayer32bpp}}, 0);
        undo.Clear();
        FillPattern(*Layer(0), 8, content);
        FillSelection(selected, 255);
        // The cut flag reaches the tool only for a floating move. BeginFree takes none, yet the
        // table expects it to erase the selected source as well.
        ASSERT_TRUE(c.floating ? tool.BeginMove(&doc, c.cut) : tool.BeginFree(&doc));
        tool.SetOffsetX(100.0);
        tool.SetOffsetY(50.0);
        EXPECT_EQ(controller.CommitTransform(0, false, nullptr), 291);
        ASSERT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(Newest().caption, c.caption);
        // The order matters: moved pixels win at the target, then the erased source is empty, then
        // the untouched content remains. Pixel (130, 90) must show the pattern of (30, 40), and
        // (30, 40) itself is 0 after a cut but unchanged after a copy.
        ExpectImage(0, [&](int x, int y) -> uint64_t {
            if (selected.Contains(x - 100, y - 50))
                return PatternValue(kLayer32bpp, x - 100, y - 50, 8);
            if (c.erased && selected.Contains(x, y))
                return 0;
            return content.Contains(x, y) ? PatternValue(kLayer32bpp, x, y, 8) : 0;
        });
        // One sample inside the old selection and the same point moved by (100, 50) tell where the
        // mask is. It follows the pixels only in a cutting drag; the other two cases leave it in
        // place.
        const koru::CImageTile8& sel = doc.GetCurrentSelection()->GetMask();
        uint8_t atOld = 0, atNew = 0;
        sel.GetPixel(&atOld, 35, 45);
        sel.GetPixel(&atNew, 135, 95);
        EXPECT_EQ(atOld, c.selectionMoves ? 0 : 255);
        EXPECT_EQ(atNew, c.selectionMoves ? 255 : 0);
    }
}

TEST_F(TransformCommit, HiddenLayersOnlyWhenAskedAndLockedLayersNever)
{
    for (bool includeHidden : {false, true}) {
        SCOPED_TRACE(includeHidden);
        Build({{kLayer32bpp, 0, -1, "h"}, {kLayer32bpp, 0, -1, "l"}, {kLayer32bpp}}, 2);
        doc.SelectLayers({0, 1});
        // Each layer gets its own seed, so pixels that ended up in the wrong layer would show as
        // mismatches.
        for (int i = 0; i < 3; ++i)
            FillPattern(*Layer(i), i, content);
        ASSERT_TRUE(tool.BeginFree(&doc));
        tool.SetOffsetX(60.0);
        EXPECT_EQ(controller.CommitTransform(0, includeHidden, nullptr), 291);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // All three layers are selected or current. Whether the hidden one moves is decided by
            // the commit's argument, not when the tool begins; layer 1 stays put in both rounds. A
            // layer that doesn't move must show its pattern in its old place, not a hole.
            const bool moves = i == 2 || (i == 0 && includeHidden);
            const int dx = moves ? 60 : 0;
            ExpectImage(i, [&](int x, int y) {
                return content.Contains(x - dx, y) ? PatternValue(kLayer32bpp, x - dx, y, i) : 0;
            });
        }
    }
}

TEST_F(TransformCommit, MaskTargetMovesTheMaskAndTheLinkDecidesThePixels)
{
    for (int link : {0, 1}) {
        SCOPED_TRACE(link);
        Build({{kLayer32bpp, 0, -1, "M"}}, 0);
        undo.Clear();
        CLayer& layer = *Layer(0);
        layer.Props().maskTarget = 1;
        layer.Props().maskLink = uint8_t(link);
        FillPattern(layer, 1, content);
        FillMaskPattern(layer, 2, content);
        ASSERT_TRUE(tool.BeginFree(&doc));
        tool.SetOffsetX(-10.0);
        tool.SetOffsetY(25.0);
        EXPECT_EQ(controller.CommitTransform(1, false, nullptr), 291);
        ASSERT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(Newest().caption, "Transform M");
        // The pixels move only when the link is on, while the mask moves by (-10, 25) in both
        // rounds. The caption is the same for both, even when the mask alone has moved.
        const int dx = link ? -10 : 0, dy = link ? 25 : 0;
        ExpectImage(0, [&](int x, int y) {
            return content.Contains(x - dx, y - dy) ? PatternValue(kLayer32bpp, x - dx, y - dy, 1) : 0;
        });
        // The mask has its own seed, 2 against 1 for the pixels, so one can't pass for the other.
        // Its pixel (10, 55) must hold the pattern of (20, 30).
        ExpectPixels(kLayer16bpp, CaptureLayer(layer).mask, [&](int x, int y) {
            return content.Contains(x + 10, y - 25) ? PatternValue(kLayer16bpp, x + 10, y - 25, 2) : 0;
        });
    }
}

TEST_F(TransformCommit, NoEffectPutsThePixelsBackRecordsNothingAndEnds)
{
    Build({{kLayer8bpp}, {kLayer32bpp}}, 1);
    doc.SelectLayers({0});
    FillPattern(*Layer(0), 1, content);
    FillPattern(*Layer(1), 2, content);
    const TDocState before = Capture(doc);
    ASSERT_TRUE(tool.BeginFree(&doc));
    EXPECT_FALSE(SameDocument(before, Capture(doc)));  // the capture cut the content out
    // No parameter was touched since the tool began, so the commit has nothing to apply. It still
    // has to put the cut pixels back, or the document would keep the hole shown by the check
    // above.
    EXPECT_EQ(controller.CommitTransform(1, false, nullptr), 0);
    EXPECT_EQ(undo.GetStepCount(), 0);
    EXPECT_FALSE(tool.IsActive());
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
}

TEST_F(TransformCommit, UndoThenRedoGiveBothStatesBackByteForByte)
{
    struct Case {
        const char* name;
        std::vector<TCanvasLayerSpec> stack;
        bool selectBoth, floating;
    };
    const Case cases[] = {
        {"one 32-bit layer", {{kLayer8bpp}, {kLayer32bpp}}, false, false},
        {"1-bit and 64-bit layers", {{kLayer1bpp}, {kLayer64bpp}}, true, false},
        {"floating move of a selection", {{kLayer8bpp}, {kLayer32bpp, 0, -1, "M"}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.stack, 1);
        undo.Clear();
        if (c.selectBoth)
            doc.SelectLayers({0});
        FillPattern(*Layer(0), 1, content);
        FillPattern(*Layer(1), 2, content);
        if (Layer(1)->HasMask())
            FillMaskPattern(*Layer(1), 3, content);
        if (c.floating)
            FillSelection(TRect(25, 35, 30, 20), 255);
        const TDocState before = Capture(doc);
        ASSERT_TRUE(c.floating ? tool.BeginMove(&doc, true) : tool.BeginFree(&doc));
        // The unfloated cases use a fractional offset and uneven scales, so their pixels are
        // resampled and couldn't be regained by moving them back; undo has to restore stored
        // content.
        tool.SetOffsetX(c.floating ? 40.0 : 17.4);
        tool.SetOffsetY(12.0);
        if (!c.floating) {
            tool.SetScaleX(1.7);
            tool.SetScaleY(0.4);
        }
        ASSERT_EQ(controller.CommitTransform(1, false, nullptr), 291);
        const TDocState after = Capture(doc);
        // Without a real change the undo and redo comparisons below would pass even if both did
        // nothing.
        ASSERT_FALSE(SameDocument(before, after));
        ASSERT_EQ(undo.GetStepCount(), 1);
        controller.Undo();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        controller.Redo();
        EXPECT_TRUE(SameDocument(after, Capture(doc)));
    }
}

// The refresh after a commit reduces level 1 only where the apply engine's tasks did not: the pyramid
// ends as a fresh compacting rebuild of the committed pixels, for each mode and raster format (the canvas
// cuts its last tile column and row), and for a move back into the canvas, which refits the layer smaller.
// On the tile jobs' threads, which compact and reduce as they draw.
using TransformCommitThreaded = TransformCommit;

namespace {

// Every tile of the pyramid's levels as a fresh compacting rebuild of the image gives it.
template <class TImage, class TPyramid>
void CheckFreshPyramid(const TImage& image, const TPyramid& pyramid)
{
    // The comparison pyramid is built from a copy, so the layer's tiles and levels stay as the
    // commit left them. An ASSERT that fails in here leaves only this function; the calling test
    // goes on.
    typename TPyramid::Source copy;
    ASSERT_TRUE(copy.CopyFrom(image));
    TPyramid fresh;
    fresh.SetSourceAndResize(&copy);
    fresh.RebuildAllParallel(true);
    // Starts at 1 because level 0 is the image itself.
    for (int i = 1; i <= 10; ++i) {
        const auto &a = *pyramid.GetLevel(i), &b = *fresh.GetLevel(i);
        ASSERT_EQ(a.TilesX(), b.TilesX());
        ASSERT_EQ(a.TilesY(), b.TilesY());
        for (int row = 0; row < a.TilesY(); ++row)
            for (int col = 0; col < a.TilesX(); ++col) {
                const auto *ta = a.GetTile(col, row), *tb = b.GetTile(col, row);
                // Both pyramids must also agree on which tiles are stored and which are kept as a
                // single value. A stored tile full of one colour fails against a uniform one,
                // although they show the same pixels.
                ASSERT_EQ(ta != nullptr, tb != nullptr) << "level " << i << " tile " << col << "," << row;
                if (ta)
                    EXPECT_EQ(0, std::memcmp(ta->Data(), tb->Data(), a.kTileBytes)) << "level " << i;
                else
                    EXPECT_EQ(a.UniformValue(col, row), b.UniformValue(col, row)) << "level " << i;
            }
    }
}

}  // namespace

TEST_F(TransformCommitThreaded, PyramidAfterTheCommitEqualsAFreshRebuild)
{
    const int kinds[] = {kLayer8bpp, kLayer16bpp, kLayer32bpp, kLayer64bpp};
    const bool was = IsMultiThreadEnabled();
    SetMultiThreadEnabled(true);
    for (const int kind : kinds)
        for (int mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " mode " << mode);
            Build({{kind}}, 0);
            undo.Clear();
            FillPattern(*Layer(0), 5, TRect(6, 4, 288, 190));
            // The move's layer reaches past the canvas first; the commit brings it back, refitted smaller.
            if (mode == 3)
                Layer(0)->MoveBy(-150, -90);
            Layer(0)->RefreshAll();
            // Mode 0 is a turned and scaled free transform, 1 four corners, 2 a mesh, and 3 a
            // plain move that also uses the free tool.
            ASSERT_TRUE(mode == 1 ? tool.BeginDistort(&doc) : mode == 2 ? tool.BeginMesh(&doc) : tool.BeginFree(&doc));
            if (mode == 0) {
                tool.SetAngle(0.35);
                tool.SetScaleX(0.9);
                tool.SetScaleY(1.1);
                tool.SetOffsetX(7.5);
            } else if (mode == 1) {
                const TPointD corners[4] = {{12, 3}, {290, 20}, {250, 196}, {2, 170}};
                for (int i = 0; i < 4; ++i)
                    *tool.GetCorner(i) = corners[i];
            } else if (mode == 2) {
                // An inner point of the mesh, so the outline keeps its place and only the cells
                // around the point bend.
                tool.GetMeshPoint(1, 1)->x += 23.0;
                tool.GetMeshPoint(1, 1)->y -= 11.0;
            } else {
                // Exactly undoes the MoveBy above: the pattern's left edge went from 6 to -144 and
                // returns to 6, its top from 4 to -86 and back to 4.
                tool.SetOffsetX(150.0);
                tool.SetOffsetY(90.0);
            }
            ASSERT_EQ(controller.CommitTransform(1, false, nullptr), 291);
            CLayer& layer = *Layer(0);
            const auto check = [](auto& image, auto& pyramid) { CheckFreshPyramid(image, pyramid); };
            // Each kind keeps its image and pyramid in members of different types, hence the
            // generic lambda. The default branch is the 64-bit kind, the only one of the list
            // left.
            switch (kind) {
            case kLayer8bpp: check(layer.GetTiles8(), layer.GetPyramid8()); break;
            case kLayer16bpp: check(layer.GetTiles16(), layer.GetPyramid16()); break;
            case kLayer32bpp: check(layer.GetTiles32(), layer.GetPyramid32()); break;
            default: check(layer.GetTiles64(), layer.GetPyramid64()); break;
            }
        }
    // Three layers in one commit, two of one format.
    {
        SCOPED_TRACE("three layers");
        Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer32bpp}}, 2);
        undo.Clear();
        doc.SelectLayers({0, 1});
        for (int i = 0; i < 3; ++i) {
            // The left edges are 6, 15 and 24 while the right edge stays at 294, so the three
            // layers differ in extent as well as in seed.
            FillPattern(*Layer(i), i + 5, TRect(6 + 9 * i, 4, 288 - 9 * i, 190));
            Layer(i)->RefreshAll();
        }
        ASSERT_TRUE(tool.BeginFree(&doc));
        ASSERT_EQ(tool.GetLayerCount(), 3);
        tool.SetAngle(-0.6);
        tool.SetScaleX(0.7);
        ASSERT_EQ(controller.CommitTransform(1, false, nullptr), 291);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            CLayer& layer = *Layer(i);
            if (layer.Has32bppImage())
                CheckFreshPyramid(layer.GetTiles32(), layer.GetPyramid32());
            else
                CheckFreshPyramid(layer.GetTiles8(), layer.GetPyramid8());
        }
    }
    SetMultiThreadEnabled(was);
}

TEST_F(TransformCommit, PenMembersFollowByTheirStrokesAndUndoByteForByte)
{
    struct Case {
        const char* name;
        std::vector<TCanvasLayerSpec> stack;
        int current, pen;
        bool distort;
    };
    // Only the folder is current, and the pen layer has to take part as its member.
    const Case cases[] = {
        {"pen member of a folder, flipped free transform", {{kLayerPen, 1, 3}, {kLayer32bpp, 2, 3}, {kLayerFolder, 3}}, 2, 0, false},
        {"pen member of a folder, four corners", {{kLayerPen, 1, 3}, {kLayer32bpp, 2, 3}, {kLayerFolder, 3}}, 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.stack, c.current);
        undo.Clear();
        CLayer& pen = *Layer(c.pen);
        // The pixels are written directly and aren't what the stroke would draw. x * 7 + y is at
        // most 69 * 7 + 69 = 552, so it never reaches the alpha bits.
        for (int y = content.y; y < content.Bottom(); ++y)
            for (int x = content.x; x < content.Right(); ++x)
                pen.GetTiles32().SetPixel(x, y, 0xFF000000u | uint32_t(x * 7 + y));
        pen.GetPenStrokes().Strokes().push_back(TPenStroke::FromPoints({{20, 30}, {69, 69}, {45, 50}}, 4.0));
        const std::vector<TPointD> points = pen.GetPenStrokes().At(0).Positions();
        const TDocState before = Capture(doc);
        ASSERT_TRUE(c.distort ? tool.BeginDistort(&doc) : tool.BeginFree(&doc));
        const TRect r = tool.GetSourceRect();
        TStrokeTransform t;
        t.cx = r.x + r.w / 2.0;
        t.cy = r.y + r.h / 2.0;
        // The stroke transform carries the flip as a negative x scale, whereas the tool below gets
        // a positive 1.5 and a separate flag; the commit has to combine the two.
        t.sx = -1.5;  // flipped
        t.sy = 0.5;
        t.tx = 17.0;
        t.ty = 12.0;
        tool.SetOffsetX(t.tx);
        tool.SetOffsetY(t.ty);
        tool.SetScaleX(1.5);
        tool.SetScaleY(0.5);
        tool.SetFlipped(true);
        const TPointD corners[4] = {{10, 10}, {120, 20}, {110, 90}, {5, 80}};
        // Offset, scale and flip stay set in the four-corner case too, but the expected positions
        // then depend on the corners alone.
        if (c.distort) {
            for (int i = 0; i < 4; ++i)
                *tool.GetCorner(i) = corners[i];
        }
        ASSERT_GT(tool.GetLayerCount(), 0);
        ASSERT_TRUE(tool.IsChanged());
        ASSERT_EQ(controller.CommitTransform(1, false, nullptr), 291);
        ASSERT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(pen.GetPenStrokes().At(0).Positions(), ExpectedPositions(points, r, t, c.distort ? corners : nullptr));
        // The stroke points are already moved when the commit returns, but the drawing is still
        // pending. The state captured next is therefore one with an unfinished render, and redo
        // has to match it.
        EXPECT_TRUE(pen.IsPenRendering()) << "drawn again from the strokes";
        const std::vector<TPointD> moved = pen.GetPenStrokes().At(0).Positions();
        const TDocState after = Capture(doc);
        controller.Undo();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        EXPECT_EQ(Layer(c.pen)->GetPenStrokes().At(0).Positions(), points);
        controller.Redo();
        EXPECT_TRUE(SameDocument(after, Capture(doc)));
        EXPECT_EQ(Layer(c.pen)->GetPenStrokes().At(0).Positions(), moved);
    }
}

// A selected top-level pen layer takes part by its strokes: they are transformed, the layer is drawn again
// from them (not warped), in one step with its caption that undo and redo give back byte for byte.
TEST_F(TransformCommit, TopLevelPenLayerFollowsByItsStrokes)
{
    struct Case {
        const char* name;
        int mode;  // 0 move, 1 scale and turn, 2 four corners
    };
    const Case cases[] = {{"move", 0}, {"scale and turn", 1}, {"four corners", 2}};
    // Installed before the first redraw so that FinishPenRender can draw the strokes; the step is
    // cleared again after the last case.
    InstallPenStrokeReplay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pen layer and an unselected pen layer that renders the expected strokes.
        Build({{kLayer32bpp}, {kLayerPen}, {kLayerPen}}, 1);
        undo.Clear();
        CLayer& pen = *Layer(1);
        pen.GetPenStrokes().Strokes().push_back(TPenStroke::FromPoints({{20, 30}, {69, 69}, {45, 50}}, 4.0));
        pen.RedrawAllPenStrokes();
        // The render must be complete before the capture: the tool floats the drawn pixels, and
        // undo is later compared with this finished state.
        FinishPenRender(pen);
        const std::vector<TPointD> points = pen.GetPenStrokes().At(0).Positions();
        const TDocState before = Capture(doc);
        ASSERT_TRUE(c.mode == 2 ? tool.BeginDistort(&doc) : tool.BeginFree(&doc));
        // Neither the 32-bit layer nor the second pen layer may join in; that second one serves as
        // an independent drawing surface below.
        ASSERT_EQ(tool.GetLayerCount(), 1);
        ASSERT_TRUE(tool.GetEntry(0).moving32) << "the pen layer's pixels float";
        EXPECT_TRUE(pen.GetTiles32().GetContentRect().IsEmpty()) << "and are cut";
        const TRect r = tool.GetSourceRect();
        // For the plain move the scale and angle keep their defaults, matching a tool whose scale
        // and angle weren't touched.
        TStrokeTransform t;
        t.cx = r.x + r.w / 2.0;
        t.cy = r.y + r.h / 2.0;
        t.tx = 31.0;
        t.ty = -9.0;
        tool.SetOffsetX(t.tx);
        tool.SetOffsetY(t.ty);
        if (c.mode == 1) {
            t.sx = 1.8;
            t.sy = 0.7;
            t.angle = 0.4;
            tool.SetScaleX(t.sx);
            tool.SetScaleY(t.sy);
            tool.SetAngle(t.angle);
        }
        const TPointD corners[4] = {{10, 10}, {140, 25}, {120, 110}, {5, 90}};
        if (c.mode == 2)
            for (int i = 0; i < 4; ++i)
                *tool.GetCorner(i) = corners[i];
        ASSERT_EQ(controller.CommitTransform(1, false, nullptr), 291);
        ASSERT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(Newest().caption, "Transform Pen");
        EXPECT_EQ(pen.GetPenStrokes().At(0).Positions(), ExpectedPositions(points, r, t, c.mode == 2 ? corners : nullptr));
        FinishPenRender(pen);
        CLayer& reference = *Layer(2);
        // Draws the already moved strokes on an empty layer. Pixels that had been warped along
        // with the transform would differ from this drawing, for example in line width after
        // uneven scaling.
        reference.GetPenStrokes().AssignStrokes(pen.GetPenStrokes());
        reference.RedrawAllPenStrokes();
        FinishPenRender(reference);
        // Rules out that the comparison below passes merely because both images are empty.
        EXPECT_FALSE(pen.GetTiles32().GetContentRect().IsEmpty());
        EXPECT_EQ(doc_compare_detail::CompareImages(CaptureLayer(reference).image, CaptureLayer(pen).image), "")
            << "the pixels are the transformed strokes drawn anew";
        // The second pen layer belongs to the document but the test changed it outside the undo
        // history. It must be empty again before the capture, or the state after undo couldn't
        // equal the one from before.
        reference.GetPenStrokes().Strokes().clear();
        reference.GetTiles32().Clear();
        const TDocState after = Capture(doc);
        controller.Undo();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        // Runs whatever render the undo left pending; if it still worked from the transformed
        // strokes, the next comparison would fail.
        FinishPenRender(*Layer(1));
        EXPECT_TRUE(SameDocument(before, Capture(doc))) << "a re-render after undo draws the old strokes";
        controller.Redo();
        EXPECT_TRUE(SameDocument(after, Capture(doc)));
    }
    SetPenReplayStep(nullptr);
}
