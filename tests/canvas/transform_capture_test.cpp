#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "core/tile/tile_alloc_test.h"
#include "core/tile/tiled_image.h"
#include "core/util/memory.h"
#include "doc_compare.h"
#include "render/base/mipmap.h"
#include "render/transform_preview.h"
#include "tools/transform_tool.h"

namespace {

struct TransformCapture : CanvasFixture {
    const TRect content{20, 30, 50, 40};
    const TRect selected{30, 40, 20, 10};
    CTransformTool tool;

    void SetUp() override
    {
        CanvasFixture::SetUp();
        controller.SetTransformTool(&tool);
    }

    const TUndoRecord& Newest() const { return undo.UndoSide(undo.GetPosition() - 1); }

    static uint32_t At32(const koru::CImageTile32& image, int x, int y)
    {
        uint32_t v = 0;
        image.GetPixel(&v, x, y);
        return v;
    }

    // A folder (index 2, id 3) of a 32-bit and an 8-bit member, both filled; the folder is current and the
    // 32-bit member is selected too.
    void BuildFolder()
    {
        Build({{kLayer32bpp, 1, 3}, {kLayer8bpp, 2, 3}, {kLayerFolder, 3}}, 2);
        doc.SelectLayers({0});
        FillPattern(*Layer(0), 1, content);
        FillPattern(*Layer(1), 2, content);
    }
};

}  // namespace

// The capture keeps an exact copy and cuts what moves; the restore gives every byte back.
TEST_F(TransformCapture, CaptureThenRestoreIsByteExact)
{
    struct Case {
        const char* name;
        bool selection, cut;
    };
    const Case cases[] = {{"selection, cut", true, true}, {"no selection, cut", false, true},
                          {"selection, copy", true, false}, {"no selection, copy", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{kLayer8bpp}, {kLayer32bpp}}, 1);
        FillPattern(*Layer(0), 1, content);
        FillPattern(*Layer(1), 2, content);
        if (c.selection)
            FillSelection(selected, 255);
        const TDocState before = Capture(doc);
        ASSERT_TRUE(tool.BeginMove(&doc, c.cut));
        ASSERT_EQ(tool.GetLayerCount(), 1);
        const TTransformLayer& entry = tool.GetEntry(0);
        ASSERT_TRUE(entry.saved32 && entry.moving32 && entry.pyramid32);
        const TRect s = tool.GetSourceRect();
        EXPECT_EQ(s, c.selection ? TRect(29, 39, 22, 12) : TRect(19, 29, 52, 42));
        // The saved copy is the rectangle as it was (a cut's holds only what its restore copies back); the
        // moving one only the selected part.
        const koru::CImageTile32& layer = Layer(1)->GetTiles32();
        int wrong = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const uint32_t was = uint32_t(content.Contains(s.x + x, s.y + y) ? PatternValue(kLayer32bpp, s.x + x, s.y + y, 2) : 0);
                const bool moves = !c.selection || selected.Contains(s.x + x, s.y + y);
                wrong += !c.cut && At32(*entry.saved32, x, y) != was;
                wrong += (At32(*entry.moving32, x, y) >> 24) != (moves ? was >> 24 : 0);
                const bool cut = c.cut && moves;
                wrong += (At32(layer, s.x + x, s.y + y) >> 24) != (cut ? 0 : was >> 24);
            }
        EXPECT_EQ(wrong, 0);
        if (!c.cut) {
            EXPECT_TRUE(SameDocument(before, Capture(doc))) << "a copy leaves the layers alone";
        }
        tool.RestoreSaved();
        tool.End();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
    }
}

namespace {

// Levels 1..10 of two pyramids read the same over their sizes.
int TransformCaptureLevelDiffs(const CMipmap32& a, const CMipmap32& b)
{
    int wrong = 0;
    for (int i = 1; i <= CMipmap32::kLevelCount; ++i) {
        const auto* la = a.GetLevel(i);
        const auto* lb = b.GetLevel(i);
        if (!la || !lb || la->Width() != lb->Width() || la->Height() != lb->Height()) {
            ++wrong;
            continue;
        }
        for (int y = 0; y < la->Height(); ++y)
            for (int x = 0; x < la->Width(); ++x) {
                uint32_t va = 0, vb = 0;
                la->GetPixel(&va, x, y);
                lb->GetPixel(&vb, x, y);
                wrong += va != vb;
            }
    }
    return wrong;
}

// The pyramid a full rebuild gives the layer's 32-bit image.
int TransformCaptureDiffsFromRebuild(const CLayer& layer)
{
    koru::CImageTile32 copy;
    copy.CopyFrom(layer.GetTiles32());
    CMipmap32 rebuilt;
    rebuilt.SetSourceAndResize(&copy);
    rebuilt.Rebuild();
    return TransformCaptureLevelDiffs(layer.GetPyramid32(), rebuilt);
}

}  // namespace

// A selection that holds whole tiles, with the source rectangle over the whole layer or a part of it: the
// cut layer's pyramid is its pixels' pyramid, and the restore gives back every pixel and the pyramid.
TEST_F(TransformCapture, SelectionOverWholeTilesRestoresPixelsAndPyramid)
{
    for (const TRect& area : {TRect(0, 0, kWidth, kHeight), TRect(0, 0, 256, 168), TRect(2, 0, 254, 128)}) {
        SCOPED_TRACE(area.w);
        Build({{kLayer32bpp}}, 0);
        FillPattern(*Layer(0), 5);
        Layer(0)->RefreshAll();
        FillSelection(area, 255);
        const TDocState before = Capture(doc);
        ASSERT_TRUE(tool.BeginFree(&doc));
        EXPECT_EQ(TransformCaptureDiffsFromRebuild(*Layer(0)), 0) << "after the cut";
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                wrong += area.Contains(x, y) && At32(Layer(0)->GetTiles32(), x, y) != 0;
        EXPECT_EQ(wrong, 0) << "the selected part is cut";
        tool.RestoreSaved();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        EXPECT_EQ(TransformCaptureDiffsFromRebuild(*Layer(0)), 0) << "after the restore";
        // A second restore still gives the same.
        tool.RestoreSaved();
        tool.End();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        EXPECT_EQ(TransformCaptureDiffsFromRebuild(*Layer(0)), 0) << "after a second restore";
    }
}

// A layer off the canvas's grid: the tiles its cut clears whole are the layer's own, wherever the selection
// lies on the canvas, and the restore gives every pixel back.
TEST_F(TransformCapture, OffsetLayerCutRestoresEveryPixel)
{
    for (const TRect& area : {TRect(0, 0, kWidth, kHeight), TRect(91, 21, 128, 128)}) {
        SCOPED_TRACE(area.x);
        Build({{kLayer32bpp}}, 0);
        FillPattern(*Layer(0), 5);
        Layer(0)->SetOffset(-37, 21);
        Layer(0)->RefreshAll();
        FillSelection(area, 255);
        const TDocState before = Capture(doc);
        ASSERT_TRUE(tool.BeginFree(&doc));
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                wrong += area.Contains(x, y) && x + 37 < kWidth && y - 21 >= 0 &&
                         At32(Layer(0)->GetTiles32(), x + 37, y - 21) != 0;
        EXPECT_EQ(wrong, 0) << "the selected part is cut";
        tool.RestoreSaved();
        tool.End();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
    }
}

// The cut moves the tiles it clears whole aside, and the saved copy leaves them out: a layer that holds a
// tile there again by the restore (something drew into the hole) still gets every pixel back.
TEST_F(TransformCapture, RestoreOverATileDrawnIntoTheHole)
{
    Build({{kLayer32bpp}}, 0);
    FillPattern(*Layer(0), 5);
    Layer(0)->RefreshAll();
    FillSelection(TRect(0, 0, 256, 128), 255);
    const TDocState before = Capture(doc);
    ASSERT_TRUE(tool.BeginFree(&doc));
    ASSERT_EQ(At32(Layer(0)->GetTiles32(), 10, 10), 0u);
    Layer(0)->GetTiles32().SetPixel(10, 10, 0xFF0000FFu);
    tool.RestoreSaved();
    tool.End();
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
}

// The cut of an 8-bit layer shows in its thumbnail; after the restore the thumbnail, rendered at its read,
// is the one from before.
TEST_F(TransformCapture, RestoreGivesTheThumbnailBack)
{
    Build({{kLayer8bpp}}, 0);
    FillPattern(*Layer(0), 5, content);
    Layer(0)->RefreshAll();
    FillSelection(selected, 255);
    const auto thumbnail = [&] {
        std::vector<uint8_t> out;
        const koru::CImage8& t = Layer(0)->GetThumb8();
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) {
                uint8_t v = 0;
                t.GetPixel(&v, x, y);
                out.push_back(v);
            }
        return out;
    };
    const std::vector<uint8_t> before = thumbnail();
    ASSERT_TRUE(tool.BeginFree(&doc));
    EXPECT_NE(thumbnail(), before) << "the cut shows";
    tool.RestoreSaved();
    EXPECT_EQ(thumbnail(), before);
    tool.End();
}

// A commit without a selection whose source covers the whole layer (filled edge to edge, one tile left
// at a uniform value) empties the layer before drawing: what the shrunk content leaves free reads 0.
TEST_F(TransformCapture, WholeLayerCommitClearsTheRest)
{
    for (const int kind : {kLayer32bpp, kLayer8bpp, kLayer1bpp}) {
        SCOPED_TRACE(kind);
        Build({{kind}}, 0);
        FillPattern(*Layer(0), 4);
        FillValue(*Layer(0), kind == kLayer32bpp ? 0x80112233u : 1u, TRect(0, 0, 128, 128));
        ForLayerImage(*Layer(0), [](auto& image) { image.Optimize(); });
        undo.Clear();
        const TDocState before = Capture(doc);
        ASSERT_TRUE(tool.BeginFree(&doc));
        tool.SetScaleX(0.25);
        tool.SetScaleY(0.25);
        ASSERT_EQ(controller.CommitTransform(0, false, nullptr), 291);
        int wrong = 0;
        ForLayerImage(*Layer(0), [&](const auto& image) {
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const bool free = x < kWidth / 2 - kWidth / 8 - 2 || x > kWidth / 2 + kWidth / 8 + 2 ||
                                      y < kHeight / 2 - kHeight / 8 - 2 || y > kHeight / 2 + kHeight / 8 + 2;
                    wrong += free && TilePixel(image, x, y) != 0;
                }
        });
        EXPECT_EQ(wrong, 0);
        const TDocState after = Capture(doc);
        controller.Undo();
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        controller.Redo();
        EXPECT_TRUE(SameDocument(after, Capture(doc)));
    }
}

// A selected folder brings its selected child along: one record for the folder, its composite moves, its
// members are cut and come back tile for tile.
TEST_F(TransformCapture, SelectedFolderWithASelectedChild)
{
    BuildFolder();
    const TDocState before = Capture(doc);
    ASSERT_TRUE(tool.BeginFree(&doc));
    ASSERT_EQ(tool.GetLayerCount(), 1);
    const TTransformLayer& entry = tool.GetEntry(0);
    EXPECT_EQ(entry.layerIndex, 2);
    ASSERT_EQ(entry.children.size(), 3u);
    EXPECT_EQ(entry.children[0]->GetId(), 1);
    EXPECT_EQ(entry.children[2]->GetId(), 3);
    ASSERT_TRUE(entry.moving32 && entry.pyramid32 && entry.saved32);
    EXPECT_EQ(entry.saved32->Width(), 0) << "the folder is saved as its members";
    const TRect s = tool.GetSourceRect();
    EXPECT_EQ(s, TRect(19, 29, 52, 42));
    // The composite holds the members' content.
    EXPECT_NE(At32(*entry.moving32, 25 - s.x, 35 - s.y) >> 24, 0u);
    EXPECT_EQ(At32(*entry.moving32, 0, 0) >> 24, 0u);
    EXPECT_TRUE(Layer(0)->GetTiles32().GetContentRect().IsEmpty());
    EXPECT_TRUE(Layer(1)->GetTiles8().GetContentRect().IsEmpty());
    tool.RestoreSaved();
    tool.End();
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
}

// With the mask as edit target the mask content moves, limited to the selection, and the pixels stay.
TEST_F(TransformCapture, MaskAsEditTarget)
{
    Build({{kLayer32bpp, 0, -1, "M"}}, 0);
    CLayer& layer = *Layer(0);
    layer.Props().maskTarget = 1;
    layer.Props().maskLink = 0;
    FillPattern(layer, 1, content);
    FillMaskPattern(layer, 2, content);
    FillSelection(selected, 255);
    const TDocState before = Capture(doc);
    ASSERT_TRUE(tool.BeginFree(&doc));
    ASSERT_EQ(tool.GetLayerCount(), 1);
    const TTransformLayer& entry = tool.GetEntry(0);
    EXPECT_FALSE(entry.saved32) << "the pixels are no edit target";
    ASSERT_TRUE(entry.savedMask && entry.movingMask && entry.pyramidMask);
    const TRect s = tool.GetSourceRect();
    int wrong = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const int cx = s.x + x, cy = s.y + y;
            const uint16_t was = uint16_t(content.Contains(cx, cy) ? PatternValue(kLayer16bpp, cx, cy, 2) : 0);
            uint16_t saved = 0, moving = 0;
            entry.savedMask->GetPixel(&saved, x, y);
            entry.movingMask->GetPixel(&moving, x, y);
            wrong += saved != was;
            wrong += (moving != 0) != (selected.Contains(cx, cy) && was != 0);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(SameDocument(before, Capture(doc))) << "the capture never erases a mask";
    tool.RestoreSaved();
    tool.End();
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
}

// All or nothing: wherever memory runs out, the capture fails with the document as it was, no record and no
// active transform.
TEST_F(TransformCapture, OutOfMemoryLeavesTheDocumentAsItWas)
{
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "two layers");
        bool succeeded = false;
        for (int n = 1; n <= 200 && !succeeded; ++n) {
            SCOPED_TRACE(n);
            if (folder) {
                BuildFolder();
            } else {
                Build({{kLayer8bpp}, {kLayer32bpp, 0, -1, "M"}}, 1);
                doc.SelectLayers({0});
                FillPattern(*Layer(0), 1, content);
                FillPattern(*Layer(1), 2, content);
                FillMaskPattern(*Layer(1), 3, content);
            }
            const TDocState before = Capture(doc);
            koru::SetOutOfMemory(false);
            // The n-th tile creation from here fails.
            koru::FailTileAllocationsAfterForTest(n - 1, 1);
            succeeded = tool.BeginFree(&doc);
            koru::FailTileAllocationsForTest(0);
            koru::SetOutOfMemory(false);
            if (succeeded) {
                // A capture that went through is whole: its saved copies give everything back.
                EXPECT_GT(n, 1) << "the first tile cannot be had";
                tool.RestoreSaved();
            } else {
                EXPECT_FALSE(tool.IsActive());
                EXPECT_EQ(tool.GetLayerCount(), 0);
            }
            EXPECT_TRUE(SameDocument(before, Capture(doc)));
            tool.End();
        }
        EXPECT_TRUE(succeeded) << "enough memory captures";
    }
}

// The commit of every mode, for one layer, two layers and a folder: one step with its caption, undone and
// redone byte for byte.
TEST_F(TransformCapture, CommitOfEachModeUndoneAndRedone)
{
    struct Case {
        const char* name;
        int stack;  // 0 one 32-bit layer, 1 two layers, 2 a folder
        const char* caption;
    };
    const Case cases[] = {{"one layer", 0, "Transform 32"}, {"two layers", 1, "Transform M"},
                          {"a folder", 2, "Transform F"}};
    for (int mode = 0; mode <= 2; ++mode) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            if (c.stack == 2) {
                BuildFolder();
            } else {
                Build({{kLayer8bpp}, {kLayer32bpp}}, 1);
                if (c.stack == 1)
                    doc.SelectLayers({0});
                FillPattern(*Layer(0), 1, content);
                FillPattern(*Layer(1), 2, content);
            }
            undo.Clear();
            const TDocState before = Capture(doc);
            const bool begun = mode == 0 ? tool.BeginFree(&doc) : mode == 1 ? tool.BeginDistort(&doc) : tool.BeginMesh(&doc);
            ASSERT_TRUE(begun);
            if (mode == 0) {
                tool.SetOffsetX(17.0);
                tool.SetScaleX(0.8);
                tool.SetAngle(0.3);
            } else if (mode == 1) {
                tool.GetCorner(2)->x += 30.0;
                tool.GetCorner(3)->y += 12.0;
            } else {
                tool.GetMeshPoint(2, 2)->x += 9.0;
                tool.GetMeshPoint(1, 3)->y -= 7.0;
            }
            ASSERT_EQ(controller.CommitTransform(1, false, nullptr), 291);
            EXPECT_FALSE(tool.IsActive());
            const TDocState after = Capture(doc);
            EXPECT_FALSE(SameDocument(before, after));
            ASSERT_EQ(undo.GetStepCount(), 1);
            EXPECT_EQ(Newest().caption, c.caption);
            controller.Undo();
            EXPECT_TRUE(SameDocument(before, Capture(doc)));
            controller.Redo();
            EXPECT_TRUE(SameDocument(after, Capture(doc)));
        }
    }
}

// A whole-pixel move lands alike in every mode: the distort corners and the mesh moved by the same step draw
// what the free transform draws, for a plain layer and for a folder's members.
TEST_F(TransformCapture, ModesAgreeOnAWholePixelMove)
{
    for (bool folder : {false, true}) {
        std::vector<TDocState> results;
        for (int mode = 0; mode <= 2; ++mode) {
            SCOPED_TRACE(std::string(folder ? "folder" : "layer") + " mode " + std::to_string(mode));
            if (folder) {
                BuildFolder();
            } else {
                Build({{kLayer32bpp}}, 0);
                FillPattern(*Layer(0), 2, content);
            }
            const bool begun = mode == 0 ? tool.BeginFree(&doc) : mode == 1 ? tool.BeginDistort(&doc) : tool.BeginMesh(&doc);
            ASSERT_TRUE(begun);
            if (mode == 0) {
                tool.SetOffsetX(13.0);
                tool.SetOffsetY(-7.0);
            } else {
                tool.TranslateShape(13.0, -7.0);
                tool.SetPerspective(false);
            }
            ASSERT_EQ(controller.CommitTransform(0, false, nullptr), 291);
            results.push_back(Capture(doc));
        }
        EXPECT_TRUE(SameDocument(results[0], results[1])) << "distort";
        EXPECT_TRUE(SameDocument(results[0], results[2])) << "mesh";
        // The free move itself: every member's content moved by the step.
        const int members = folder ? 2 : 1;
        for (int i = 0; i < members; ++i) {
            SCOPED_TRACE(i);
            const CLayer& layer = *Layer(i);
            const TImageState image = CaptureLayer(layer).image;
            int wrong = 0;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    const uint64_t got = image.pixels[size_t(y) * image.width + x];
                    const int seed = folder ? i + 1 : 2;
                    const uint64_t want = content.Contains(x - 13, y + 7) ? PatternValue(layer.GetKind(), x - 13, y + 7, seed) : 0;
                    wrong += layer.GetKind() == kLayer32bpp ? (got >> 24 == 0) != (want >> 24 == 0) || (want >> 24 && got != want) : got != want;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// A pen layer moves its whole part of the source rectangle whatever the selection's shape, and a cancel
// puts every pixel and stroke back.
TEST_F(TransformCapture, PenLayerMovesItsWholeRectangleAndCancelRestoresIt)
{
    Build({{kLayer8bpp}, {kLayerPen}}, 1);
    CLayer& pen = *Layer(1);
    FillPattern(pen, 2, content);
    pen.GetPenStrokes().Strokes().push_back(TPenStroke::FromPoints({{22, 33}, {60, 60}}, 3.0));
    // A round selection over part of the content; its corners stay unselected.
    const int cx = 40, cy = 45, radius = 12;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                FillSelection(TRect(x, y, 1, 1), 255);
    const TDocState before = Capture(doc);
    ASSERT_TRUE(tool.BeginFree(&doc));
    ASSERT_EQ(tool.GetLayerCount(), 1);
    const TTransformLayer& entry = tool.GetEntry(0);
    EXPECT_EQ(entry.layerIndex, 1);
    ASSERT_TRUE(entry.saved32 && entry.moving32 && entry.pyramid32);
    const TRect s = tool.GetSourceRect();
    EXPECT_EQ(s, TRect(cx - radius - 1, cy - radius - 1, 2 * radius + 3, 2 * radius + 3));
    int wrong = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const uint32_t was = uint32_t(PatternValue(kLayerPen, s.x + x, s.y + y, 2));
            wrong += At32(*entry.saved32, x, y) != was;
            wrong += At32(*entry.moving32, x, y) != was;  // the corners outside the circle move too
            wrong += (At32(pen.GetTiles32(), s.x + x, s.y + y) >> 24) != 0;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(At32(pen.GetTiles32(), s.x - 1, s.y), uint32_t(PatternValue(kLayerPen, s.x - 1, s.y, 2)))
        << "only the rectangle is cut";
    // The preview shows the whole rectangle at its new place.
    tool.SetOffsetX(25.0);
    TPreviewQuadLists lists;
    PrepareTransformPreview(doc, tool, 0, lists);
    koru::CImageTile32 scratch;
    ASSERT_TRUE(scratch.Resize(128, 128));
    ASSERT_TRUE(RenderPreviewPixels(tool, entry, pen, 0, 0, TRect(0, 0, 128, 128), lists, scratch));
    wrong = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            wrong += At32(scratch, s.x + 25 + x, s.y + y) != uint32_t(PatternValue(kLayerPen, s.x + x, s.y + y, 2));
    EXPECT_EQ(wrong, 0);
    tool.RestoreSaved();
    tool.End();
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
}
