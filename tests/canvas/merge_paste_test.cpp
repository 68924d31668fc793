/*
 * Runs merge and paste commands through the tool controller and checks the layer stack, the pixels
 * and the undo records they leave. The merge tests mostly build a small stack, merge it and look
 * at what remains; the first also composites the document before and after, which needs the
 * compositor installed in SetUp. The paste tests put small images into the document and read back
 * single pixels or object fields. The last test sends merges and pastes through an undo and redo
 * round trip. Cases in a loop share one document and one history, so they rebuild the stack for
 * every pass.
 */
#include <gtest/gtest.h>

#include "canvas/base/view_options.h"
#include "canvas_fixture.h"
#include "command_round_trip.h"
#include "doc_compare.h"
#include "render/base/composite_hooks.h"
#include "render/base/composite_options.h"
#include "render/compositor.h"

namespace {

struct MergePasteTest : CanvasFixture {
    void SetUp() override
    {
        CanvasFixture::SetUp();
        InstallCompositor();
    }

    // Needs at least one recorded step, because the index is one below the current undo position.
    const TUndoRecord& Newest() const { return undo.UndoSide(undo.GetPosition() - 1); }

    // The document's composite over a transparent background.
    void Composite(koru::CImageTile32& out) const
    {
        // A fatal assertion in a helper leaves the helper but not the test that called it, so the
        // caller goes on with whatever out holds by then.
        ASSERT_TRUE(out.Resize(doc.GetWidth(), doc.GetHeight()));
        TCompositeOptions options;
        options.background = 0;
        // The method is const and so sees doc as const, while the compositor front takes a pointer
        // to a document it may change; hence the cast.
        ASSERT_TRUE(CompositeDocumentToTiles(TCompositorFront(const_cast<CDocument*>(&doc)), out, options));
    }

    static void ExpectSameImage(const koru::CImageTile32& a, const koru::CImageTile32& b)
    {
        // The comparison gives back a text that describes the difference, and an empty text means
        // the images match. The text is printed on failure.
        const std::string diff = doc_compare_detail::CompareImages(doc_compare_detail::CaptureImage(a), doc_compare_detail::CaptureImage(b));
        EXPECT_TRUE(diff.empty()) << diff;
    }
};

TEST_F(MergePasteTest, MergesKeepTheCompositeAndRecordOneStep)
{
    struct Case {
        const char* caption;
        std::function<void(MergePasteTest&)> build;
        std::function<void(CToolController&)> merge;
    };
    // Stacks are listed from the bottom up. After the kind come id, parent id and flags, where "h"
    // hides a layer, and the last argument of Build picks the current layer, from which Merge Down
    // and Merge Folder start. The caption doubles as the expected name of the undo step.
    const Case cases[] = {
        {"Merge Down",
         [](MergePasteTest& t) {
             t.Build({{kLayer32bpp}, {kLayer32bpp}}, 1);
             t.FillPattern(*t.Layer(0), 1);
             // Alpha 0x80 lets the pattern below show through, so the merge has to blend the two
             // layers; copying the upper one over the lower would change the composite.
             t.FillValue(*t.Layer(1), 0x80FF0000u, TRect(10, 10, 100, 50));
         },
         [](CToolController& c) { c.MergeDown(); }},
        {"Merge Folder",  // folder (id 3) on top of its two members
         [](MergePasteTest& t) {
             t.Build({{kLayer32bpp, 1, 3}, {kLayer32bpp, 2, 3}, {kLayerFolder, 3}}, 2);
             t.FillPattern(*t.Layer(0), 2);
             t.FillValue(*t.Layer(1), 0xC00000FFu, TRect(50, 20, 60, 60));
         },
         [](CToolController& c) { c.MergeFolder(); }},
        {"Merge All",
         [](MergePasteTest& t) {
             t.Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer32bpp, 0, -1, "h"}}, 1);
             t.FillPattern(*t.Layer(0), 3);
             t.FillValue(*t.Layer(1), 200, TRect(0, 0, 80, 80));
             // Opaque green on the hidden layer would show up at once in the second composite if
             // the merge took it in. With these arguments the hidden layer is dropped, which is
             // why one layer is left.
             t.FillValue(*t.Layer(2), 0xFF00FF00u);
         },
         [](CToolController& c) { c.MergeAll(false, false, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The check for exactly one step below holds only when the previous case's step is gone.
        undo.Clear();
        c.build(*this);
        koru::CImageTile32 before, after;
        // Has to be taken before the merge, since the merge replaces the layers it is computed
        // from.
        Composite(before);
        c.merge(controller);
        ASSERT_EQ(doc.GetLayerCount(), 1);
        EXPECT_EQ(Layer(0)->GetKind(), kLayer32bpp);
        EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
        EXPECT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(Newest().caption, c.caption);
        Composite(after);
        ExpectSameImage(before, after);
    }
}

TEST_F(MergePasteTest, MergeDownWithoutLayerBelowDoesNothing)
{
    // Layer 0, the bottom one, is current, so there is nothing to merge into. No empty undo step
    // may appear either.
    Build({{kLayer32bpp}, {kLayer32bpp}}, 0);
    controller.MergeDown();
    EXPECT_EQ(doc.GetLayerCount(), 2);
    EXPECT_EQ(undo.GetStepCount(), 0);
}

TEST_F(MergePasteTest, MergeAllPreservesInvisibleLayersAboveTheMergedOne)
{
    Build({{kLayer32bpp}, {kLayer32bpp, 0, -1, "h"}}, 0);
    FillPattern(*Layer(0), 4);
    FillValue(*Layer(1), 0xFF00FF00u);
    // The first argument keeps hidden layers. With false, as in the Merge All case above, the
    // hidden layer disappears.
    controller.MergeAll(true, false, false);
    ASSERT_EQ(doc.GetLayerCount(), 2);
    EXPECT_FALSE(Layer(1)->IsVisible());
    // The name shows that this is the second layer from Build and not a new one that happens to be
    // hidden too.
    EXPECT_EQ(Layer(1)->GetNameRef(), QStringLiteral("L2"));
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
}

TEST_F(MergePasteTest, MergeAllWithTheBackgroundMakesItTransparent)
{
    Build({{kLayer32bpp}}, 0);
    // Gives the document a plain colour as its background, so that the merge has something to take
    // in. Afterwards the checkerboard must be back and the colour 0, or the colour would count
    // twice.
    doc.SetCheckerBg(false);
    doc.SetBgColor(0xFF336699u);
    controller.MergeAll(false, false, true);
    EXPECT_TRUE(doc.IsCheckerBg());
    EXPECT_EQ(doc.GetBgColor(), 0u);
    // Nothing was drawn on the layer, so the pixel read here can come only from the background
    // colour.
    uint32_t v = 0;
    Layer(0)->GetTiles32().GetPixel(&v, 5, 5);
    EXPECT_EQ(v, 0xFF336699u);
}

TEST_F(MergePasteTest, MergeAllKeepsOnlyTheTextObjectsOfAVectorLayer)
{
    Build({{kLayer32bpp}, {kLayerVector}}, 1);
    CMaterial* text = doc.AddMaterialToLayer(Layer(1), 0);
    CMaterial* shape = doc.AddMaterialToLayer(Layer(1), 1);
    ASSERT_TRUE(text && shape);
    text->Params().kind = CMaterial::kKindText;
    shape->Params().kind = 1;
    // The second argument keeps text: the vector layer stays above the merged one and holds the
    // text object alone, while the object of kind 1 is gone from its list.
    controller.MergeAll(false, true, false);
    ASSERT_EQ(doc.GetLayerCount(), 2);
    ASSERT_TRUE(Layer(1)->IsVector());
    ASSERT_EQ(Layer(1)->GetObjectList().GetCount(), 1);
    EXPECT_EQ(Layer(1)->GetObjectList().GetAt(0)->GetKind(), CMaterial::kKindText);
}

// ---- Paste ----

koru::CImage32 MakeImage32(int w, int h, uint32_t colour)
{
    koru::CImage32 image;
    image.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixel(x, y, colour);
    return image;
}

TEST_F(MergePasteTest, PasteGrowsTheNewLayerToHoldTheImage)
{
    struct Case {
        int x, y, width, height;
    };
    // The new layer covers both the canvas and the image. Pasting 500 pixels at 900 ends at 1400,
    // past the canvas's 1000, so the layer grows to 1400; pasting at 0 ends at 500 and the size
    // stays 1000.
    for (const Case c : {Case{900, 900, 1400, 1400}, Case{0, 0, 1000, 1000}}) {
        Build({{kLayer32bpp}}, 0, 1000, 1000);
        koru::CImage32 image = MakeImage32(500, 500, 0xFF102030u);
        controller.PasteImageAt(image, c.x, c.y, "Paste");
        ASSERT_EQ(doc.GetLayerCount(), 2);
        CLayer* layer = Layer(1);
        EXPECT_EQ(layer->GetTiles32().Width(), c.width);
        EXPECT_EQ(layer->GetTiles32().Height(), c.height);
        EXPECT_EQ(layer->GetWidth(), c.width);
        uint32_t v = 0;
        layer->GetTiles32().GetPixel(&v, c.x + 499, c.y + 499);
        EXPECT_EQ(v, 0xFF102030u);
        // One pixel right of the image. In the first case x is 1400, already outside the layer,
        // and v still holds the colour of the last read, so GetPixel must write 0 there and not
        // leave v as it was. In the second case x is 500, inside the layer but not covered by the
        // image.
        layer->GetTiles32().GetPixel(&v, c.x + 500, c.y);
        EXPECT_EQ(v, 0u);
        EXPECT_EQ(Newest().kind, kUndoLayerAdd);
        EXPECT_EQ(Newest().caption, "Paste");
    }
}

TEST_F(MergePasteTest, PasteUsesTheClipboardOriginOnlyInItsSourceDocument)
{
    Build({{kLayer32bpp}}, 0);
    CViewOptions* options = doc.GetViewOptions();
    options->SetClipboardOrigin(100, 50);
    // The origin counts because the source is the document being pasted into, so the image's first
    // pixel lands on (100, 50) and (99, 50) stays empty.
    options->SetClipboardSource(&doc);
    koru::CImage32 image = MakeImage32(20, 10, 0xFF00FF00u);
    controller.Paste32bpp(image, "Paste (32bpp)");
    uint32_t v = 0;
    Layer(1)->GetTiles32().GetPixel(&v, 100, 50);
    EXPECT_EQ(v, 0xFF00FF00u);
    Layer(1)->GetTiles32().GetPixel(&v, 99, 50);
    EXPECT_EQ(v, 0u);

    TDocumentContext otherContext;
    CDocument other{otherContext};
    // The origin is still (100, 50), but the source is now a different document, so the paste
    // falls back to the corner (0, 0).
    options->SetClipboardSource(&other);
    controller.Paste32bpp(image, "Paste (32bpp)");
    Layer(2)->GetTiles32().GetPixel(&v, 0, 0);
    EXPECT_EQ(v, 0xFF00FF00u);
    EXPECT_EQ(Newest().caption, "Paste (32bpp)");
}

TEST_F(MergePasteTest, PasteMakesALayerOfTheImagesDepthAndJoinsClipping)
{
    // The pasted layer goes between the current layer 0 and the clipping layer above it. It has to
    // become clipping as well, or it would cut the upper layer off from its base.
    Build({{kLayer32bpp}, {kLayer32bpp, 0, -1, "k"}}, 0);
    koru::CImage8 image8;
    ASSERT_TRUE(image8.Resize(4, 4));
    image8.SetPixel(1, 1, 77);
    controller.Paste8bpp(image8, "Paste (8bpp)");
    ASSERT_EQ(doc.GetLayerCount(), 3);
    CLayer* layer = Layer(1);
    EXPECT_EQ(layer->GetKind(), kLayer8bpp);
    EXPECT_TRUE(layer->IsClipping());
    uint8_t v = 0;
    layer->GetTiles8().GetPixel(&v, 1, 1);
    EXPECT_EQ(v, 77);

    koru::CImage1 image1;
    ASSERT_TRUE(image1.Resize(4, 4));
    image1.SetPixel(2, 3, 1);
    controller.Paste1bpp(image1, "Paste (1bpp)");
    // Reached through the current layer, because a paste makes its new layer current.
    EXPECT_EQ(doc.GetCurrentLayer()->GetKind(), kLayer1bpp);
    doc.GetCurrentLayer()->GetTiles1().GetPixel(&v, 2, 3);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(Newest().caption, "Paste (1bpp)");
}

TEST_F(MergePasteTest, PasteOntoAVectorLayerAddsAnImageObject)
{
    Build({{kLayerVector}}, 0);
    // The document's resolution is set first so that the test can see the image object take it
    // over.
    doc.SetDpi(350);
    koru::CImage32 image = MakeImage32(8, 6, 0xFFFFFFFFu);
    controller.PasteImageAt(image, 3, 4, "Paste (32bpp)");
    // On a vector layer the paste adds an object to that layer, so the layer count stays at 1 and
    // the step is of the shape kind instead of a layer add.
    ASSERT_EQ(doc.GetLayerCount(), 1);
    ASSERT_EQ(Layer(0)->GetObjectList().GetCount(), 1);
    const CMaterial* object = Layer(0)->GetObjectList().GetAt(0);
    EXPECT_EQ(object->GetKind(), CMaterial::kKindImage);
    EXPECT_EQ(object->GetImageDepth(), 32);
    EXPECT_EQ(object->GetImageRect().x, 3);
    EXPECT_EQ(object->GetImageRect().y, 4);
    EXPECT_EQ(object->GetImageRect().w, 8);
    EXPECT_EQ(object->GetImageDpi(), 350);
    EXPECT_EQ(Newest().kind, kUndoShape);
}

TEST_F(MergePasteTest, PasteIntoAFullListRecordsNothing)
{
    Build({{kLayer32bpp}}, 0, 16, 16);
    // Fills the list to its limit. A failed add ends the test, so the loop cannot run for ever.
    while (doc.GetLayerCount() < CDocument::kMaxLayers) {
        int index = -1;
        ASSERT_NE(doc.AddLayer1bpp(index, false), nullptr);
    }
    // Comparing with this count instead of 0 keeps the test independent of whether the adds above
    // were recorded.
    const int steps = undo.GetStepCount();
    koru::CImage32 image = MakeImage32(2, 2, 0xFF000000u);
    controller.PasteImageAt(image, 0, 0, "Paste");
    EXPECT_EQ(undo.GetStepCount(), steps);
    EXPECT_EQ(doc.GetLayerCount(), CDocument::kMaxLayers);
}

// ---- Undo and redo ----

TEST_F(MergePasteTest, EveryCommandUndoesAndRedoesByteForByte)
{
    struct Case {
        const char* name;
        std::function<void(MergePasteTest&)> build;
        std::function<void(MergePasteTest&)> command;
    };
    // The upper layer has a mask besides its half-transparent fill, so undoing the merge has to
    // bring back the mask's bytes too.
    const auto twoLayers = [](MergePasteTest& t) {
        t.Build({{kLayer32bpp}, {kLayer32bpp, 0, -1, "M"}}, 1);
        t.FillPattern(*t.Layer(0), 1);
        t.FillValue(*t.Layer(1), 0x80FF0000u, TRect(10, 10, 150, 50));
        t.FillMaskPattern(*t.Layer(1), 2);
    };
    // The folder at index 2 is current and holds the two layers below it. The 1-bit layer on top
    // lies outside the folder, so Merge Folder and Merge All work on different sets of layers.
    const auto folder = [](MergePasteTest& t) {
        t.Build({{kLayer8bpp, 1, 3}, {kLayer32bpp, 2, 3}, {kLayerFolder, 3}, {kLayer1bpp, 4}}, 2);
        t.FillPattern(*t.Layer(0), 3);
        t.FillPattern(*t.Layer(1), 4, TRect(0, 0, 130, 140));
        t.FillPattern(*t.Layer(3), 5);
    };
    const auto paste32 = [](MergePasteTest& t) {
        koru::CImage32 image = MakeImage32(40, 30, 0xFF445566u);
        t.controller.PasteImageAt(image, 280, 190, "Paste");
    };
    const auto paste8 = [](MergePasteTest& t) {
        koru::CImage8 image;
        image.Resize(4, 4);
        image.SetPixel(1, 2, 99);
        t.controller.Paste8bpp(image, "Paste (8bpp)");
    };
    const Case cases[] = {
        {"merge down", twoLayers, [](MergePasteTest& t) { t.controller.MergeDown(); }},
        {"merge folder", folder, [](MergePasteTest& t) { t.controller.MergeFolder(); }},
        {"merge all", folder, [](MergePasteTest& t) { t.controller.MergeAll(false, false, false); }},
        {"merge all with background", folder, [](MergePasteTest& t) { t.controller.MergeAll(true, true, true); }},
        {"paste 32-bit", twoLayers, paste32},
        {"paste 8-bit", folder, paste8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps of the previous case belong to a stack that build is about to replace, so they go
        // first.
        undo.Clear();
        c.build(*this);
        // The command is handed over without being run, so the helper can take the document's
        // state before it.
        ExpectUndoRedoRoundTrip(controller, doc, [&] { c.command(*this); });
    }
}

}  // namespace
