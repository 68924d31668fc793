/*
 * Checks the application's own clipboard: layers or a selection are copied from one canvas and
 * pasted into another, also at the layer limit, with nothing to paste and when no document can be
 * made. The copy is kept in a document holder of the core and not in the source canvas, so it can
 * be pasted after that canvas has closed. Copying also fills the system clipboard, which the
 * fixture replaces with one in memory. Canvases must be closed before their core goes, because
 * they give their slots back to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "canvas/app_core.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/system_clipboard.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/undo_manager.h"
#include "recording_view.h"
#include "tests/document/kind_images.h"
#include "tests/document/layer_stack.h"
#include "tools/base/selection.h"

namespace {

// A core whose documents can be made to fail, as when memory runs out.
class OwnClipboardCFailingCore : public CAppCore {
public:
    // Read at every call, so a test can open its canvas and make a first copy normally, then
    // switch the failure on.
    bool fail = false;
    CDocument* NewDocument() override { return fail ? nullptr : CAppCore::NewDocument(); }
};

// One open canvas of a core: a holder in a slot, a recording view and a tool controller on it.
struct TCanvas {
    CAppCore& core;
    // Borrowed from the core and given back in the destructor; the view and the tools use the
    // document and undo manager inside it.
    TDocumentHolder* holder;
    std::unique_ptr<CRecordingView> view;
    std::unique_ptr<CToolController> tools;

    TCanvas(CAppCore& c, int width, int height) : core(c), holder(c.NewDocumentHolder())
    {
        holder->document->Reset(width, height);
        view = std::make_unique<CRecordingView>(holder->document);
        tools = std::make_unique<CToolController>(view.get(), holder->undo, &c.GetPaintContext());
    }
    ~TCanvas()
    {
        // The tools use the view, and the view uses the holder's document, so they go in that
        // order and before the holder. Left to the members' own destructors, both would be
        // destroyed after the holder had been released.
        tools.reset();
        view.reset();
        core.ReleaseDocumentHolder(holder);
    }
    CDocument& Doc() const { return *holder->document; }
    CUndoManager& Undo() const { return *holder->undo; }
    CLayer* Add(int kind, int id, int parentId = -1)
    {
        return AppendStackLayer(Doc(), kind, id, parentId, "", Doc().GetWidth(), Doc().GetHeight());
    }
    void SelectOnly(const std::vector<int>& indices)
    {
        // Flags left from earlier steps are cleared first, or those layers would join the next
        // copy.
        for (int i = 0; i < Doc().GetLayerCount(); ++i)
            Doc().GetLayers().SetSelected(i, false);
        for (int i : indices)
            Doc().GetLayers().SetSelected(i, true);
    }
    void Select(const TRect& r)
    {
        // The mask is written directly, pixel by pixel, so the selection's state has to be set
        // separately at the end.
        CSelection* selection = Doc().GetCurrentSelection();
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                selection->GetMask().SetPixel(x, y, 255);
        selection->SetState(1);
    }
};

struct OwnClipboard : ::testing::Test {
    CMemoryClipboard system;
    void SetUp() override { SetSystemClipboard(&system); }
    // The clipboard object dies with the fixture, so the global pointer to it must not stay
    // behind.
    void TearDown() override { SetSystemClipboard(nullptr); }
};

// Takes canvas coordinates and subtracts the layer's offset, since a pasted layer need not start
// at the canvas corner. For a layer at offset (100, 50), canvas point (110, 55) is its own pixel
// (10, 5).
uint32_t Pixel(const CLayer& layer, int canvasX, int canvasY)
{
    uint32_t value = 0;
    layer.GetTiles32().GetPixel(&value, canvasX - layer.GetOffsetX(), canvasY - layer.GetOffsetY());
    return value;
}

}  // namespace

TEST_F(OwnClipboard, SelectionPastesBackAtItsPlaceInAnotherCanvasAfterTheSourceCloses)
{
    CAppCore core;
    EXPECT_FALSE(core.HasOwnClipboard());
    EXPECT_FALSE(core.CanPaste());
    {
        TCanvas source(core, 300, 200);
        CLayer* layer = source.Add(kLayer32bpp, 1);
        // Every pixel carries its own position, so a paste that is off by one pixel shows. For
        // (110, 55) the value is 0xFF006E37: 0x6E is 110 and 0x37 is 55.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                layer->GetTiles32().SetPixel(x, y, 0xFF000000u | uint32_t(x << 8 | y));
        source.Doc().SetCurrentLayer(0);
        source.Select(TRect(100, 50, 20, 10));
        ASSERT_TRUE(core.CopyToOwnClipboard(*source.tools));
        EXPECT_EQ(core.GetOwnClipboard().rect, TRect(100, 50, 20, 10));
        EXPECT_EQ(system.GetDepth(), 32);  // the system copy ran first
    }
    ASSERT_TRUE(core.HasOwnClipboard());
    EXPECT_TRUE(core.HasBothClipboards());
    EXPECT_TRUE(core.IsOwnClipboardSingleLayer());

    // Opened after the block above has closed the source, so the pixels can come only from the
    // clipboard.
    TCanvas target(core, 300, 200);
    target.Add(kLayer32bpp, 4);
    target.Add(kLayer32bpp, 9, 4);
    target.Add(kLayer32bpp, 2);
    target.Doc().SetCurrentLayer(1);
    // True takes the own clipboard, false the system one. The layer goes directly above the
    // current layer 1, which puts it at index 2.
    EXPECT_EQ(core.PasteOwnClipboard(*target.tools, true), 0xAA0);

    ASSERT_EQ(target.Doc().GetLayerCount(), 4);
    const CLayer* pasted = target.Doc().GetLayer(2);
    // The highest id in the target is 9, so the new layer gets 10.
    EXPECT_EQ(pasted->GetId(), 10);
    EXPECT_EQ(pasted->GetParentId(), 4);  // the folder of the layer it went above
    const int inside[][2] = {{100, 50}, {119, 59}, {110, 55}};
    for (const auto& p : inside)
        EXPECT_EQ(Pixel(*pasted, p[0], p[1]), 0xFF000000u | uint32_t(p[0] << 8 | p[1])) << p[0] << "," << p[1];
    // The selection covers x 100 to 119 and y 50 to 59. These two points lie just left of it and
    // just past its lower right corner, and must be transparent.
    EXPECT_EQ(Pixel(*pasted, 99, 50) >> 24, 0u);
    EXPECT_EQ(Pixel(*pasted, 120, 60) >> 24, 0u);
    ASSERT_EQ(target.Undo().GetStepCount(), 1);
    EXPECT_EQ(target.Undo().UndoSide(target.Undo().GetPosition() - 1).caption, "Paste Own Clipboard");
    target.Undo().Undo(&target.Doc(), target.view.get());
    EXPECT_EQ(target.Doc().GetLayerCount(), 3);
}

TEST_F(OwnClipboard, FolderWithItsMembersIsRenumberedAboveTheTargetsIds)
{
    CAppCore core;
    {
        TCanvas source(core, 64, 64);
        source.Add(kLayer32bpp, 3);      // not copied
        source.Add(kLayerFolder, 5);     // copied folder
        source.Add(kLayer32bpp, 6, 5);   // its members
        source.Add(kLayer8bpp, 8, 5);
        source.Add(kLayer32bpp, 12, 3);  // member of a folder left behind
        source.Doc().SetCurrentLayer(1);
        source.SelectOnly({1, 2, 3, 4});
        ASSERT_TRUE(core.CopyToOwnClipboard(*source.tools));
    }
    EXPECT_FALSE(core.IsOwnClipboardSingleLayer());

    TCanvas target(core, 64, 64);
    target.Add(kLayer32bpp, 20);
    target.Add(kLayer32bpp, 7);
    // The bottom layer is current, yet the pasted group ends up on top of the whole stack, unlike
    // the single layer in the test before.
    target.Doc().SetCurrentLayer(0);
    EXPECT_EQ(core.PasteOwnClipboard(*target.tools, true), 0xAA0);

    // The lowest clipboard id (5) becomes 21: every id and parent moves by 16.
    struct Expect {
        int id, parent, kind;
    };
    // Ids are shifted and not packed, so the gap between 6 and 8 survives as 22 and 24. Layer 12
    // becomes 28 and loses its parent, because folder 3 was not copied.
    const Expect expected[] = {{20, -1, kLayer32bpp}, {7, -1, kLayer32bpp},  {21, -1, kLayerFolder},
                               {22, 21, kLayer32bpp}, {24, 21, kLayer8bpp}, {28, -1, kLayer32bpp}};
    ASSERT_EQ(target.Doc().GetLayerCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const CLayer* layer = target.Doc().GetLayer(i);
        EXPECT_EQ(layer->GetId(), expected[i].id) << i;
        EXPECT_EQ(layer->GetParentId(), expected[i].parent) << i;
        EXPECT_EQ(layer->GetKind(), expected[i].kind) << i;
    }
    // One document step: undo gives the two layers back.
    ASSERT_EQ(target.Undo().GetStepCount(), 1);
    // A single undo has to take out all four pasted layers.
    target.Undo().Undo(&target.Doc(), target.view.get());
    ASSERT_EQ(target.Doc().GetLayerCount(), 2);
    EXPECT_EQ(target.Doc().GetLayer(1)->GetId(), 7);
}

TEST_F(OwnClipboard, PasteThatWouldPassTheLayerLimitChangesNothing)
{
    CAppCore core;
    TCanvas source(core, 16, 16);
    source.Add(kLayer32bpp, 1);
    source.Add(kLayer32bpp, 2);
    source.Doc().SetCurrentLayer(1);

    TCanvas target(core, 16, 16);
    // Small 1-bit layers keep a nearly full list cheap; one place is left free.
    for (int i = 0; i < CDocument::kMaxLayers - 1; ++i)
        ASSERT_NE(target.Add(kLayer1bpp, i + 1), nullptr);
    target.Doc().SetCurrentLayer(0);

    struct Case {
        std::vector<int> selected;
        int countAfter;
    };
    // Two layers into 1,023 would pass 1,024: refused whole. One fits; then the full list refuses one.
    const Case cases[] = {{{0, 1}, CDocument::kMaxLayers - 1},
                          {{1}, CDocument::kMaxLayers},
                          {{1}, CDocument::kMaxLayers}};
    // Follows the expected history: a refused paste must add no step, so the count after the three
    // cases is 0, 1 and 1.
    int steps = 0;
    for (const Case& c : cases) {
        source.SelectOnly(c.selected);
        // Replaces the content of the previous pass, so the clipboard holds just the layers
        // selected for this case.
        ASSERT_TRUE(core.CopyToOwnClipboard(*source.tools));
        const int before = target.Doc().GetLayerCount();
        EXPECT_EQ(core.PasteOwnClipboard(*target.tools, true), 0xAA0);
        EXPECT_EQ(target.Doc().GetLayerCount(), c.countAfter);
        if (c.countAfter != before)
            ++steps;
        EXPECT_EQ(target.Undo().GetStepCount(), steps);
    }
}

TEST_F(OwnClipboard, EmptyClipboardsPasteNothingAndStillReturnTheRefreshBits)
{
    CAppCore core;
    TCanvas target(core, 32, 32);
    target.Add(kLayer32bpp, 1);
    target.Doc().SetCurrentLayer(0);
    // With both sources empty neither call adds a layer or a step, and the caller still gets the
    // same refresh bits as after a real paste.
    EXPECT_EQ(core.PasteOwnClipboard(*target.tools, true), 0xAA0);
    EXPECT_EQ(core.PasteOwnClipboard(*target.tools, false), 0xAA0);
    EXPECT_EQ(target.Doc().GetLayerCount(), 1);
    EXPECT_EQ(target.Undo().GetStepCount(), 0);

    // With an image on the system clipboard the second source pastes it as a layer of its own.
    koru::CImageTile32 image;
    ASSERT_TRUE(image.Resize(8, 8));
    image.SetPixel(1, 1, 0xFF112233u);
    ASSERT_TRUE(SetClipboardImage32(image));
    EXPECT_TRUE(core.HasSystemClipboardImage());
    EXPECT_TRUE(core.CanPaste());
    // The own clipboard is still empty, so one image on the system side is enough for CanPaste but
    // not for this test.
    EXPECT_FALSE(core.HasBothClipboards());
    EXPECT_EQ(core.PasteOwnClipboard(*target.tools, false), 0xAA0);
    EXPECT_EQ(target.Doc().GetLayerCount(), 2);
}

TEST_F(OwnClipboard, SingleLayerTestNamesOnlyPlainPixelLayers)
{
    struct Case {
        int kind;
        bool mask;
        bool single;
    };
    const Case cases[] = {{kLayer32bpp, false, true}, {kLayer8bpp, false, true}, {kLayer1bpp, false, true},
                          {kLayer32bpp, true, false}, {kLayerVector, false, false}, {kLayerFolder, false, false}};
    CAppCore core;
    TCanvas source(core, 32, 32);
    for (const Case& c : cases) {
        // Drops the previous case's layer, so that the copy sees one layer of the kind under test.
        source.Doc().Reset(32, 32);
        CLayer* layer = source.Add(c.kind, 1);
        ASSERT_NE(layer, nullptr);
        // Same kind as the first case, but the mask alone is enough to make the answer false.
        if (c.mask) {
            ASSERT_NE(layer->GetOrCreateMask(0), nullptr);
        }
        source.Doc().SetCurrentLayer(0);
        source.SelectOnly({0});
        ASSERT_TRUE(core.CopyToOwnClipboard(*source.tools));
        EXPECT_EQ(core.IsOwnClipboardSingleLayer(), c.single) << c.kind << " mask " << c.mask;
    }
}

TEST_F(OwnClipboard, CopyWithoutMemoryKeepsThePreviousContent)
{
    OwnClipboardCFailingCore core;
    TCanvas source(core, 32, 32);
    source.Add(kLayer32bpp, 1);
    source.Doc().SetCurrentLayer(0);
    ASSERT_TRUE(core.CopyToOwnClipboard(*source.tools));
    TDocumentHolder* kept = core.GetOwnClipboard().holder;
    // Tells the two copies apart: the first took the full canvas, while a second one that went
    // through would leave the rectangle (4, 4, 8, 8).
    source.Select(TRect(4, 4, 8, 8));

    core.fail = true;
    EXPECT_FALSE(core.CopyToOwnClipboard(*source.tools));
    // A failed copy must leave the old holder in place and not free it first. Reading the
    // document's width through the saved pointer checks that it is still usable.
    EXPECT_EQ(core.GetOwnClipboard().holder, kept);
    EXPECT_EQ(core.GetOwnClipboard().rect, TRect(0, 0, 32, 32));
    EXPECT_EQ(kept->document->GetWidth(), 32);
}

TEST_F(OwnClipboard, ControllersCopyAndPasteAndTheClipboardOutlivesItsCanvas)
{
    CAppCore core;
    {
        std::unique_ptr<CCanvasController> source = CCanvasController::Create(&core);
        ASSERT_NE(source, nullptr);
        source->ResetCanvas(64, 48, kLayer32bpp, 350);
        source->GetDocument()->GetLayer(0)->GetTiles32().SetPixel(10, 20, 0xFF123456u);
        // Nothing is selected, so the copy takes in the whole layer, with the pixel at (10, 20) in
        // it.
        ASSERT_TRUE(core.CopyToOwnClipboard(*source));
    }
    EXPECT_EQ(core.GetHolder(0), nullptr);  // the source's slot is free again
    std::unique_ptr<CCanvasController> target = CCanvasController::Create(&core);
    ASSERT_NE(target, nullptr);
    target->ResetCanvas(64, 48, kLayer32bpp, 350);
    EXPECT_EQ(core.PasteOwnClipboard(*target, true), 0xAA0);
    // One layer comes from ResetCanvas and one from the paste.
    ASSERT_EQ(target->GetDocument()->GetLayerCount(), 2);
    EXPECT_EQ(Pixel(*target->GetDocument()->GetLayer(1), 10, 20), 0xFF123456u);
}
