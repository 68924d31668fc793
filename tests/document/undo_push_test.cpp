/*
 * Runs the push methods of the undo manager on a three-layer document and reads back the record
 * each leaves: kind, caption, small values and snapshots. A test sets up state, pushes, then looks
 * at the newest record; the pixel tests also wipe the source and restore it, so that the kept data
 * is judged and not the live image. Two tables cover the recorded kinds, and other tests take
 * empty input, failed allocation, the memory budget and reuse of stream blocks. The allocation
 * switch and the parked blocks live outside the history, so a test that uses them must reset them
 * itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/image/dirty_grid.h"
#include "core/tile/tiled_image.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/undo/doc_snapshot.h"
#include "document/undo/layer_snapshot.h"
#include "document/undo/tile_snapshot.h"
#include "document/undo/undo_manager.h"
#include "objects/base/material.h"

using namespace koru;

namespace {

// Reads through the image's own Value type and widens the result, so one helper serves the 8-, 16-
// and 32-bit images compared here. v starts at zero, which is what comes back should GetPixel
// write nothing.
template <class TImage>
uint64_t Pixel(const TImage& image, int x, int y)
{
    typename TImage::Value v{};
    image.GetPixel(&v, x, y);
    return uint64_t(v);
}

// The member order matters: doc is built from context and history from doc. Destruction runs in
// reverse, so the history goes before the document it points to.
struct UndoPushTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};
    std::unique_ptr<CUndoManager> history = std::make_unique<CUndoManager>(&doc);

    // List positions are 0, 1 and 2 while the ids are 1, 2 and 3, so a push that mixed up index
    // and id shows in the results. The third layer names id 2 as its parent, which gives the
    // parent list {0, 0, 2} expected further down.
    void SetUp() override
    {
        doc.Reset(300, 200);
        AddLayer(kLayer32bpp, 1, 0);
        AddLayer(kLayer8bpp, 2, 0);
        AddLayer(kLayer32bpp, 3, 2);
    }

    // The layer takes its size from the document, so doc.Reset must have run first. The index that
    // the append reports is not used, because the tests reach the layers by their position.
    CLayer* AddLayer(int kind, int id, int parentId)
    {
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kind, doc.GetWidth(), doc.GetHeight(), &doc);
        layer->SetId(id);
        layer->SetParentId(parentId);
        return layer;
    }

    // At least one step must be on the undo side, or the index would be -1. The tests call this
    // again after a further push and do not read an older reference once another step has been
    // added.
    const TUndoRecord& Newest() const { return history->UndoSide(history->GetPosition() - 1); }
};

// One push per recorded kind with a caption its command gives; every push commits exactly one step.
TEST_F(UndoPushTest, EveryPushRecordsItsKindAndCaption)
{
    // The pixel pushes take their image from the caller, so blank images of the needed depths will
    // do. 256 x 256 holds both the 20 x 20 rectangle and the marked 5 x 5 area.
    CImageTile32 image32;
    image32.Resize(256, 256);
    CImageTile8 image8;
    image8.Resize(256, 256);
    CImageTile1 image1;
    image1.Resize(256, 256);
    CImageTile64 image64;
    image64.Resize(256, 256);
    CImageTile16 image16;
    image16.Resize(256, 256);
    CDirtyGrid grid(256, 256);
    grid.MarkRect(10, 10, 5, 5);
    const TRect rect(0, 0, 20, 20);
    CLayer* layer = doc.GetLayer(0);
    CMaterial object;

    // The lambda hides the different argument lists behind one signature. It takes the caption as
    // an argument, so the text that is pushed and the text that is expected come from the same
    // field.
    struct TCase {
        TUndoKind kind;
        std::string caption;
        std::function<void(CUndoManager&, const std::string&)> push;
    };
    // Kinds 4, 5, 6 and 8 stand twice, once pushed by rectangle and once by dirty grid, since both
    // ways must give the same kind. Kinds 0, 10, 12, 13, 14, 15, 17, 19 and 24 have their turn in
    // the snapshot table near the end. With the six gaps tested below, this accounts for the
    // numbers 0 to 45.
    const std::vector<TCase> cases = {
        {1, "", [&](CUndoManager& h, const std::string& c) { h.PushDpi(350, 600, c); }},
        {2, "Change Background Color", [&](CUndoManager& h, const std::string& c) { h.PushBackground(&doc, c); }},
        {3, "Rotate (Mirror)", [&](CUndoManager& h, const std::string& c) { h.PushCanvasRotate(3, c); }},
        {4, "Fill (Bucket)", [&](CUndoManager& h, const std::string& c) { h.PushRect32bpp(image32, rect, 0, c); }},
        {4, "Brush", [&](CUndoManager& h, const std::string& c) { h.PushTiles32bpp(image32, grid, 0, c); }},
        {5, "Fill (Rect)", [&](CUndoManager& h, const std::string& c) { h.PushRect8bpp(image8, rect, 1, c); }},
        {5, "Brush", [&](CUndoManager& h, const std::string& c) { h.PushTiles8bpp(image8, grid, 1, c); }},
        {6, "Cut", [&](CUndoManager& h, const std::string& c) { h.PushRect1bpp(image1, rect, 0, c); }},
        {6, "Brush", [&](CUndoManager& h, const std::string& c) { h.PushTiles1bpp(image1, grid, 0, c); }},
        {7, "Select (+Rect)", [&](CUndoManager& h, const std::string& c) { h.PushSelection(image8, rect, 0, 1, c); }},
        {8, "Gradation", [&](CUndoManager& h, const std::string& c) { h.PushRect64bpp(image64, rect, 0, c); }},
        {8, "Brush", [&](CUndoManager& h, const std::string& c) { h.PushTiles64bpp(image64, grid, 0, c); }},
        {9, "Fill Mask (Rect)", [&](CUndoManager& h, const std::string& c) { h.PushRectMask(image16, rect, 0, c); }},
        {16, "Liquify", [&](CUndoManager& h, const std::string& c) { h.PushLiquify(&doc, {0, 2}, image64, rect, c); }},
        {18, "Layer Add (32bpp)", [&](CUndoManager& h, const std::string& c) { h.PushLayerAdd(3, 1, c); }},
        {20, "Layer (Insert)", [&](CUndoManager& h, const std::string& c) { h.PushLayerInsert(&doc, 0, 2, c); }},
        {21, "Layer (Inserts)", [&](CUndoManager& h, const std::string& c) { h.PushLayerInserts(&doc, c); }},
        {22, "Layer Mask", [&](CUndoManager& h, const std::string& c) { h.PushLayerMask(1, c); }},
        {23, "Remove Mask", [&](CUndoManager& h, const std::string& c) { h.PushRemoveMask(layer, 0, c); }},
        {25, "Opacity", [&](CUndoManager& h, const std::string& c) {
             h.PushLayerProps(0, layer->GetProps(), {1, 2, 3}, c);
         }},
        {26, "Opacity2", [&](CUndoManager& h, const std::string& c) { h.PushLayersProps(&doc, {0, 2}, c); }},
        {27, "Enable LM", [&](CUndoManager& h, const std::string& c) { h.PushLayerMaskEnable(layer, 0, c); }},
        {28, "Layer Visible", [&](CUndoManager& h, const std::string& c) { h.PushLayerVisible(&doc, c); }},
        {29, "Combine In Folder", [&](CUndoManager& h, const std::string& c) { h.PushCombineInFolder(&doc, c); }},
        {30, "Move Layer", [&](CUndoManager& h, const std::string& c) { h.PushLayerMove(layer, 0, 4, -5, c); }},
        {31, "Move Layers", [&](CUndoManager& h, const std::string& c) { h.PushLayersMove({0, 2}, 4, -5, c); }},
        {32, "Anchor (Move)", [&](CUndoManager& h, const std::string& c) { h.PushVector(object, 0, 3, c); }},
        {33, "Add (Rect)", [&](CUndoManager& h, const std::string& c) { h.PushShape(0, 3, c); }},
        {37, "Move Vector", [&](CUndoManager& h, const std::string& c) { h.PushMoveVector(layer, 0, 1.5, 2.5, c); }},
        {39, "Add Material (Koma)", [&](CUndoManager& h, const std::string& c) {
             h.PushAddMaterial(layer, 0, image32, c);
         }},
        {40, "Delete Material", [&](CUndoManager& h, const std::string& c) { h.PushDeleteMaterial(layer, 0, c); }},
        {41, "Move Material", [&](CUndoManager& h, const std::string& c) { h.PushMaterialEdit(layer, 0, c); }},
        {42, "Upper", [&](CUndoManager& h, const std::string& c) { h.PushMaterialOrder(layer, 0, 1, 2, c); }},
        {43, "Brush", [&](CUndoManager& h, const std::string& c) { h.PushPenStroke(image32, rect, 0, c); }},
        {45, "", [&](CUndoManager& h, const std::string& c) { h.PushMaterialState(0, 1.0, 2.0, {1}, c); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(c.caption);
        // All cases share one history, so the counters are compared with their values just before
        // the push and not with fixed numbers.
        const int changes = history->GetChangeCount();
        const int64_t edits = doc.GetEditCounter();
        c.push(*history, c.caption);
        EXPECT_EQ(history->GetChangeCount(), changes + 1);
        // A step also counts as one edit of the document. This holds for pushes that are given no
        // document, such as PushDpi, because the history has the pointer it was built with.
        EXPECT_EQ(doc.GetEditCounter(), edits + 1);
        EXPECT_EQ(Newest().kind, c.kind);
        EXPECT_EQ(Newest().caption, c.caption);
        EXPECT_TRUE(Newest().IsValid());
        EXPECT_TRUE(IsRecordedUndoKind(c.kind));
    }
}

TEST_F(UndoPushTest, KindsWithoutPushAreNeverRecorded)
{
    // Six gaps inside the range, then the two numbers just outside it, -1 and 46.
    for (int kind : {11, 34, 35, 36, 38, 44, -1, 46})
        EXPECT_FALSE(IsRecordedUndoKind(kind)) << kind;
    EXPECT_TRUE(IsRecordedUndoKind(0));
    EXPECT_TRUE(IsRecordedUndoKind(45));
}

// ---- Pixel kinds ----

TEST_F(UndoPushTest, EmptyRectangleOrCleanGridRecordsNothing)
{
    CImageTile32 image;
    image.Resize(256, 256);
    CImageTile16 mask;
    mask.Resize(256, 256);
    // No MarkRect follows, so the grid has no dirty cell and its push has nothing to capture.
    CDirtyGrid grid(256, 256);
    history->PushRect32bpp(image, TRect(), 0, "Fill (Bucket)");
    history->PushRectMask(mask, TRect(), 0, "Fill Mask (Rect)");
    history->PushPenStroke(image, TRect(), 0, "Brush");
    history->PushTiles32bpp(image, grid, 0, "Brush");
    EXPECT_EQ(history->GetStepCount(), 0);
    EXPECT_EQ(history->GetChangeCount(), 0);
    // The serial stands at 1 before the first step, and a push that records nothing must not
    // advance it.
    EXPECT_EQ(history->GetSerial(), 1u);
    EXPECT_EQ(history->GetMemorySize(), 0);
}

TEST_F(UndoPushTest, SelectionWithEmptyRectangleStillRecords)
{
    CImageTile8 mask;
    mask.Resize(256, 256);
    mask.SetPixel(5, 5, 200);
    // The empty rectangle does not stop this push as it stops the pixel pushes above: it still
    // takes an 8-bit snapshot and stores the position 1 and the state 2.
    history->PushSelection(mask, TRect(), 1, 2, "Select (Clear)");
    ASSERT_EQ(history->GetStepCount(), 1);
    const TUndoRecord& r = Newest();
    EXPECT_EQ(r.kind, kUndoSelection);
    EXPECT_EQ(r.caption, "Select (Clear)");
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.selState, 2);
    ASSERT_TRUE(r.snap8);
    EXPECT_TRUE(r.snap8->IsComplete());
}

TEST_F(UndoPushTest, RectanglePushSnapshotsTheRectangleAndRestoresIt)
{
    // Tiles are 128 pixels wide, so the rectangle, x 120 to 139, reaches into tile columns 0 and
    // 1, and (130, 10) lies in column 1. The other pixel is in column 3, row 2 (390 / 128 and 290
    // / 128), which the rectangle does not touch.
    CImageTile32 image;
    image.Resize(400, 300);
    image.SetPixel(130, 10, 0xFF102030);  // inside the rectangle's tiles
    image.SetPixel(390, 290, 0xFF405060); // outside them
    history->PushRect32bpp(image, TRect(120, 5, 20, 20), 2, "Fill (Rect)");
    const TUndoRecord& r = Newest();
    EXPECT_EQ(r.rect.x, 120);
    EXPECT_EQ(r.rect.w, 20);
    EXPECT_EQ(r.index, 2);
    ASSERT_TRUE(r.snap32);
    EXPECT_TRUE(r.snap32->IsComplete());
    EXPECT_EQ(r.snap32->GetMode(), history->GetCompressMode());
    // The other pixel slots stay empty, which is also why the record's size can equal that of
    // snap32 alone in the last check.
    EXPECT_FALSE(r.snap8 || r.snap1 || r.snap64 || r.snapMask);

    // Both pixels are wiped, so the first can come back through Restore alone, and the second
    // staying 0 shows that Restore leaves tiles outside the capture as they are.
    image.SetPixel(130, 10, 0);
    image.SetPixel(390, 290, 0);
    EXPECT_TRUE(r.snap32->Restore(image));
    EXPECT_EQ(Pixel(image, 130, 10), 0xFF102030u);
    EXPECT_EQ(Pixel(image, 390, 290), 0u);
    EXPECT_EQ(history->GetRecordSize(r), r.snap32->GetSize());
}

TEST_F(UndoPushTest, GridPushKeepsTheDirtyBoundsAndTiles)
{
    CImageTile8 image;
    image.Resize(512, 256);
    image.SetPixel(300, 20, 77);
    image.SetPixel(10, 10, 88);
    CDirtyGrid grid(512, 256);
    // The marked area covers x 290 to 309 and y 15 to 24: (300, 20) is in it, while (10, 10) lies
    // far to the left.
    grid.MarkRect(290, 15, 20, 10);
    history->PushTiles8bpp(image, grid, 1, "Brush");
    const TUndoRecord& r = Newest();
    EXPECT_EQ(r.kind, kUndoPixels8);
    // Compared with the grid's own bounds and not with 290 and 20, so the check holds however the
    // grid rounds to its cells.
    EXPECT_EQ(r.rect.x, grid.GetBounds().x);
    EXPECT_EQ(r.rect.w, grid.GetBounds().w);
    ASSERT_TRUE(r.snap8);
    image.SetPixel(300, 20, 0);
    image.SetPixel(10, 10, 0);
    EXPECT_TRUE(r.snap8->Restore(image));
    EXPECT_EQ(Pixel(image, 300, 20), 77);
    EXPECT_EQ(Pixel(image, 10, 10), 0);  // a clean cell is not kept
}

TEST_F(UndoPushTest, LiquifyKeepsListCurrentIndexAndImage)
{
    CImageTile64 image;
    image.Resize(256, 256);
    // PushLiquify gets no current index as an argument. It reads the index from the document, so
    // this must be set before the push.
    doc.GetLayers().SetCurrentIndex(2);
    history->PushLiquify(&doc, {0, 2}, image, TRect(0, 0, 50, 50), "Liquify");
    const TUndoRecord& r = Newest();
    EXPECT_EQ(r.intList, (std::vector<int>{0, 2}));
    EXPECT_EQ(r.index, 2);
    ASSERT_TRUE(r.snap64);
    EXPECT_TRUE(r.snap64->IsComplete());
}

// A capture that runs out of memory still commits the step, marked invalid, with an empty stream.
TEST_F(UndoPushTest, CaptureShortOfMemoryCommitsAnInvalidStep)
{
    CImageTile32 image;
    image.Resize(256, 256);
    image.SetPixel(1, 1, 0xFFFFFFFF);
    FailSnapshotAllocationsForTest(1000);
    history->PushRect32bpp(image, TRect(0, 0, 10, 10), 0, "Fill (Rect)");
    // Switched off before the checks, as the setting lives outside the history and would otherwise
    // carry over into captures made later in the same run.
    FailSnapshotAllocationsForTest(0);
    ASSERT_EQ(history->GetStepCount(), 1);
    const TUndoRecord& r = Newest();
    EXPECT_FALSE(r.IsValid());
    EXPECT_TRUE(r.invalid);
    // Cleared so that a restore which wrote the captured pixel after all would show in the last
    // check.
    image.SetPixel(1, 1, 0);
    // Two outcomes are accepted: no snapshot in the slot, or one whose Restore refuses and leaves
    // the image untouched.
    if (r.snap32) {
        EXPECT_FALSE(r.snap32->Restore(image));
    }
    EXPECT_EQ(Pixel(image, 1, 1), 0u);
}

// ---- Budget ----

TEST_F(UndoPushTest, PushesAreCountedAndOldStepsDropPastTheBudget)
{
    // Noise does not compress: each capture holds about 16 MiB.
    CImageTile32 image;
    image.Resize(2048, 2048);
    // The fixed seed gives the same noise on each run, so the sizes below do not vary from run to
    // run.
    std::mt19937 rng(7);
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x)
            image.SetPixel(x, y, rng());
    const TRect all(0, 0, 2048, 2048);
    history->PushRect32bpp(image, all, 0, "Filter (Noise)");
    const int64_t one = history->GetMemorySize();
    // 2048 * 2048 * 4 is 16,777,216 bytes: noise must be counted with at least its raw size.
    EXPECT_GE(one, int64_t(2048) * 2048 * 4);
    EXPECT_EQ(one, history->GetRecordSize(Newest()));
    int pushes = 1;
    // Fills the history until one more capture of this size would pass the budget. With a budget
    // of 100 and a size of 16, say, it stops at 6 steps, since 7 * 16 = 112. The next push must
    // then drop exactly one step. This rests on equal captures having equal sizes.
    while (int64_t(pushes + 1) * one <= CUndoManager::kMemoryBudget) {
        history->PushRect32bpp(image, all, 0, "Filter (Noise)");
        ++pushes;
    }
    EXPECT_EQ(history->GetStepCount(), pushes);
    history->PushRect32bpp(image, all, 0, "Filter (Noise)");
    EXPECT_EQ(history->GetStepCount(), pushes);  // the oldest went
    EXPECT_LE(history->GetMemorySize(), CUndoManager::kMemoryBudget);
    // The change count goes on rising when old steps are dropped: pushes + 1 calls were made,
    // though the history holds just pushes steps.
    EXPECT_EQ(history->GetChangeCount(), pushes + 1);
}

// A large grid push that finds the stream block of a smaller step that went (a history closed) writes that
// block and grows it: its step restores the tiles and the history counts the same bytes as a push with
// nothing parked.
TEST_F(UndoPushTest, GridPushIntoAParkedSmallerBlockKeepsItsTilesAndSize)
{
    // Noise tiles do not compress: 40 tiles leave about 2.6 MB parked, 160 take about 10.5 MB.
    CImageTile32 image;
    image.Resize(20 * 128, 8 * 128);
    std::mt19937 rng(11);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.SetPixel(x, y, rng());
    // Kept aside because image itself is cleared before the restore and needs something to be
    // compared with.
    CImageTile32 original;
    ASSERT_TRUE(original.CopyFrom(image));
    // 5 columns of 8 tiles make the small grid's 40, and 20 columns of 8 the large grid's 160,
    // which is the whole image.
    CDirtyGrid small(image.Width(), image.Height()), large(image.Width(), image.Height());
    small.MarkRect(0, 0, 5 * 128, 8 * 128);
    large.MarkRect(0, 0, 20 * 128, 8 * 128);
    // Makes a fresh history with one large push and returns its size. The history goes to the
    // caller through kept, so that its snapshot can still be inspected afterwards. Parked blocks
    // are dropped first, so a run starts with none, whatever ran before it.
    auto sizeOfLargePush = [&](bool parkFirst, std::unique_ptr<CUndoManager>& kept) {
        DropParkedStreamBlocksForTest();
        if (parkFirst) {
            // This history dies at the closing brace, which parks its 40-tile block. The large
            // push has to come after that, or it would find no block to take over.
            auto gone = std::make_unique<CUndoManager>(&doc);
            gone->PushTiles32bpp(image, small, 0, "Brush");
        }
        kept = std::make_unique<CUndoManager>(&doc);
        kept->PushTiles32bpp(image, large, 0, "Brush");
        return kept->GetMemorySize();
    };
    std::unique_ptr<CUndoManager> plain, parked;
    const int64_t plainSize = sizeOfLargePush(false, plain);
    // The first history is still alive here and holds on to its large block, so the small block is
    // the one this run can find.
    const int64_t parkedSize = sizeOfLargePush(true, parked);
    const TUndoRecord& a = plain->UndoSide(0);
    const TUndoRecord& b = parked->UndoSide(0);
    ASSERT_TRUE(a.snap32 && b.snap32);
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(parkedSize, plainSize);
    // The size is counted in whole KiB, with one more added even at an exact multiple: a length of
    // 1,500 gives 2,048 bytes and a length of 2,048 gives 3,072.
    EXPECT_EQ(parkedSize, 1024 * (b.snap32->GetLength() / 1024 + 1));
    // The lengths must match before memcmp may read that many bytes from both streams.
    ASSERT_EQ(a.snap32->GetLength(), b.snap32->GetLength());
    EXPECT_EQ(std::memcmp(a.snap32->GetData(), b.snap32->GetData(), size_t(b.snap32->GetLength())), 0);
    image.Clear();
    ASSERT_TRUE(b.snap32->Restore(image));
    // Steps of 37 and 13 are smaller than a tile and share no factor with 128, so each tile is
    // sampled, at places that shift from tile to tile. That makes 28 rows of 197 pixels in place
    // of 2.6 million comparisons.
    for (int y = 0; y < image.Height(); y += 37)
        for (int x = 0; x < image.Width(); x += 13)
            ASSERT_EQ(Pixel(image, x, y), Pixel(original, x, y)) << x << "," << y;
}

// ---- Document values and the layer list ----

TEST_F(UndoPushTest, DocumentValuesAreKept)
{
    doc.SetCheckerBg(true);
    // The colour is split into value1 to value3 as 0x12, 0x34 and 0x56, and the top byte 0xFF is
    // not among them. The checker flag set above arrives as index 1.
    doc.SetBgColor(0xFF123456);
    history->PushBackground(&doc, "Change Background Color");
    const TUndoRecord& bg = Newest();
    EXPECT_EQ(bg.index, 1);
    EXPECT_EQ(bg.value1, 0x12);
    EXPECT_EQ(bg.value2, 0x34);
    EXPECT_EQ(bg.value3, 0x56);

    history->PushDpi(350, 600, "");
    // The fields index and value1 are general ones whose meaning depends on the kind: here they
    // carry the two numbers of the push, elsewhere a layer position or a flag.
    EXPECT_EQ(Newest().index, 350);
    EXPECT_EQ(Newest().value1, 600);

    const char* const captions[] = {"Rotate (Right)", "Rotate (Left)", "Rotate (180deg)", "Rotate (Mirror)",
                                    "Rotate (Upside Down)"};
    // The code is the position in the caption table, so 0 goes with right, 1 with left, 2 with 180
    // degrees, 3 with mirror and 4 with upside down.
    for (int code = 0; code < 5; ++code) {
        history->PushCanvasRotate(code, captions[code]);
        EXPECT_EQ(Newest().rotateCode, code);
        EXPECT_EQ(Newest().caption, captions[code]);
    }
}

TEST_F(UndoPushTest, LayerListKindsReadEveryLayer)
{
    // The layer at position 1 is made to stand out, hidden and current, so that the 0 in the
    // visibility list and the index 1 below can be traced to it.
    doc.GetLayer(1)->SetVisible(false);
    doc.GetLayers().SetCurrentIndex(1);

    history->PushLayerInsert(&doc, 0, 2, "Layer (Insert)");
    EXPECT_EQ(Newest().index, 0);
    EXPECT_EQ(Newest().value1, 2);
    // These are the parent ids of all three layers in list order, read from the document and not
    // passed in.
    EXPECT_EQ(Newest().intList, (std::vector<int>{0, 0, 2}));

    history->PushLayerInserts(&doc, "Layer (Inserts)");
    EXPECT_EQ(Newest().intList, (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(Newest().idList, (std::vector<int>{1, 2, 3}));
    // Here index is the document's current layer, whereas for PushLayerInsert above it was the
    // first argument, 0.
    EXPECT_EQ(Newest().index, 1);

    history->PushLayerVisible(&doc, "Layer Visible");
    EXPECT_EQ(Newest().intList, (std::vector<int>{1, 0, 1}));

    history->PushCombineInFolder(&doc, "Combine In Folder");
    ASSERT_EQ(Newest().propsList.size(), 3u);
    EXPECT_EQ(Newest().propsList[2].id, 3);
    EXPECT_EQ(Newest().propsList[1].visible, 0);
    EXPECT_EQ(Newest().index, 1);
    // A lower bound: the properties sit in the vector's own memory outside the record, and the
    // size has to include them.
    EXPECT_GE(history->GetRecordSize(Newest()), int64_t(3 * sizeof(TLayerProps)));

    history->PushLayerAdd(3, 1, "Layer Add (32bpp)");
    EXPECT_EQ(Newest().index, 3);
    EXPECT_EQ(Newest().value1, 1);
}

TEST_F(UndoPushTest, OneLayerAndSeveralLayerProperties)
{
    doc.GetLayer(0)->SetOpacity(40);
    doc.GetLayer(2)->SetOpacity(90);
    history->PushLayerProps(0, doc.GetLayer(0)->GetProps(), {2, 3, 128}, "Opacity");
    const TUndoRecord& one = Newest();
    EXPECT_EQ(one.kind, kUndoLayerProps);
    ASSERT_TRUE(one.layerProps && one.edgeEffect);
    EXPECT_EQ(one.layerProps->alpha, 40);
    EXPECT_EQ(*one.edgeEffect, (std::array<int, 3>{2, 3, 128}));
    doc.GetLayer(0)->SetOpacity(41);
    EXPECT_EQ(one.layerProps->alpha, 40);  // a copy, not the layer's block

    history->PushLayersProps(&doc, {0, 2}, "Opacity2");
    const TUndoRecord& several = Newest();
    EXPECT_EQ(several.kind, kUndoLayersProps);
    EXPECT_EQ(several.intList, (std::vector<int>{0, 2}));
    ASSERT_EQ(several.propsList.size(), 2u);
    // The properties run parallel to intList: entry 0 belongs to layer 0, by now at 41, and entry
    // 1 to layer 2.
    EXPECT_EQ(several.propsList[0].alpha, 41);
    EXPECT_EQ(several.propsList[1].alpha, 90);

    history->PushLayerMove(doc.GetLayer(0), 0, 4, -5, "Move Layer");
    EXPECT_EQ(Newest().kind, kUndoLayerMove);
    // The move by 4 and -5 lands in value1 and value2. The second is checked here, the first on
    // the step for several layers below.
    EXPECT_EQ(Newest().value2, -5);
    history->PushLayersMove({0, 2}, 4, -5, "Move Layers");
    EXPECT_EQ(Newest().kind, kUndoLayersMove);
    EXPECT_EQ(Newest().intList, (std::vector<int>{0, 2}));
    EXPECT_EQ(Newest().value1, 4);
}

TEST_F(UndoPushTest, RemovingADisabledOffsetMaskKeepsPixelsFlagAndOffset)
{
    CLayer* layer = doc.GetLayer(0);
    history->PushRemoveMask(layer, 0, "Remove Mask");
    EXPECT_FALSE(Newest().snapMask);  // no mask, nothing to keep

    CLayerMask* mask = layer->CreateMask();
    ASSERT_NE(mask, nullptr);
    // The two bytes of this 16-bit value differ, so a snapshot that kept just one of them would
    // fail the comparison after the restore.
    mask->GetImage().SetPixel(20, 30, 0x1234);
    mask->SetEnabled(false);
    mask->SetOffset(7, -3);
    history->PushLayerMaskEnable(layer, 0, "Enable LM");
    EXPECT_EQ(Newest().value1, 0);
    history->PushRemoveMask(layer, 0, "Remove Mask");
    const TUndoRecord& r = Newest();
    // For a removed mask value1 is the enabled flag, and value2 and value3 are the offset. The
    // snapshot holds pixels alone, so undo could not bring back these three without the fields.
    EXPECT_EQ(r.value1, 0);
    EXPECT_EQ(r.value2, 7);
    EXPECT_EQ(r.value3, -3);
    ASSERT_TRUE(r.snapMask);
    EXPECT_TRUE(r.snapMask->IsComplete());
    mask->GetImage().SetPixel(20, 30, 0);
    EXPECT_TRUE(r.snapMask->Restore(mask->GetImage()));
    EXPECT_EQ(Pixel(mask->GetImage(), 20, 30), 0x1234);

    mask->SetEnabled(true);
    // The same call as before, now with the mask enabled: value1 follows the state of the mask at
    // the time of the push.
    history->PushLayerMaskEnable(layer, 0, "Enable LM");
    EXPECT_EQ(Newest().value1, 1);
}

// ---- Objects and comic frames ----

TEST_F(UndoPushTest, ObjectStepsKeepCopiesAndTheMovableSelection)
{
    CLayer* layer = doc.GetLayer(0);
    CMaterial object;
    object.Params().kind = 3;
    object.Params().name = QStringLiteral("oval");
    history->PushVector(object, 0, 4, "Anchor (Move)");
    ASSERT_TRUE(Newest().material);
    // A different address with equal kind and name shows that the step holds its own object and
    // does not point at the caller's, which lives on the stack here.
    EXPECT_NE(Newest().material.get(), &object);
    EXPECT_EQ(Newest().material->GetKind(), 3);
    EXPECT_EQ(Newest().material->Params().name, QStringLiteral("oval"));
    EXPECT_EQ(Newest().value1, 4);

    CSelectableList<CMaterial>& objects = layer->GetObjectList();
    for (int i = 0; i < 3; ++i) {
        int at = -1;
        ASSERT_NE(objects.AppendNewMaterial(at), nullptr);
    }
    objects.GetAt(1)->Params().visible = false;  // selected but not movable
    // Object 0 is selected and visible, 1 is selected but hidden, and 2 is not selected. Just the
    // first meets both conditions, hence the list {0}.
    objects.SetSelected(0, true);
    objects.SetSelected(1, true);
    objects.SetSelected(2, false);
    history->PushMoveVector(layer, 0, 1.5, -2.5, "Move Vector");
    EXPECT_EQ(Newest().intList, (std::vector<int>{0}));
    // 1.5 and -2.5 have exact binary forms, so plain equality will do.
    EXPECT_EQ(Newest().num0, 1.5);
    EXPECT_EQ(Newest().num1, -2.5);
}

TEST_F(UndoPushTest, FrameItemStepsKeepTheCurrentItem)
{
    CLayer* layer = doc.GetLayer(0);
    CComicFrameList& frames = layer->GetFrameList();
    frames.Resize(doc.GetWidth(), doc.GetHeight());
    CImageTile32 image;
    image.Resize(256, 256);
    image.SetPixel(3, 4, 0xFF00FF00);

    history->PushAddMaterial(layer, 0, image, "Add Material (Koma)");
    EXPECT_EQ(Newest().value1, -1);  // empty list
    ASSERT_TRUE(Newest().frameImage);
    EXPECT_EQ(Pixel(*Newest().frameImage, 3, 4), 0xFF00FF00u);

    TComicFrameDesc rect;
    rect.x0 = 10;
    rect.y0 = 20;
    rect.x1 = 110;
    rect.y1 = 220;
    rect.fw = 3;
    ASSERT_TRUE(frames.AddFrame(rect, true, false));
    TComicFrameDesc poly;
    poly.points = {{1, 2}, {30, 4}, {5, 60}};
    poly.fw = 2;
    ASSERT_TRUE(frames.AddFrame(poly, false, false));

    // No index was set, so the step describes the frame added last, at position 1. value2 tells
    // the shapes apart, 2 for this polygon and 1 for the rectangle below, and the num fields
    // change meaning with it: the polygon has fw in num0 and its corners in points.
    history->PushMaterialEdit(layer, 0, "Move Material");
    EXPECT_EQ(Newest().value1, 1);
    EXPECT_EQ(Newest().value2, 2);
    EXPECT_EQ(Newest().num0, 2.0);
    EXPECT_EQ(Newest().points.size(), 3u);

    ASSERT_TRUE(frames.SetCurrentIndex(0));
    history->PushDeleteMaterial(layer, 0, "Delete Material");
    const TUndoRecord& r = Newest();
    EXPECT_EQ(r.value1, 0);
    EXPECT_EQ(r.value2, 1);
    // For a rectangle num0 is x0, num3 is y1 and fw moves to num4, so code that reads these fields
    // must look at value2 first.
    EXPECT_EQ(r.num0, 10.0);
    EXPECT_EQ(r.num3, 220.0);
    EXPECT_EQ(r.num4, 3.0);
    EXPECT_TRUE(r.frameImage);
    EXPECT_TRUE(r.IsValid());
}

}  // namespace

// ---- Layer and document snapshots ----

TEST_F(UndoPushTest, SnapshotPushesRecordTheirKindCaptionAndSnapshots)
{
    CImageTile64 image;
    image.Resize(256, 256);
    doc.GetLayer(0)->GetTiles32().SetPixel(5, 5, 0xFF010203);
    CLayer* layer = doc.GetLayer(0);
    CLayer* lower = doc.GetLayer(2);
    // The three flags say which snapshot slots the kind fills. A slot marked false must be empty,
    // not merely unused.
    struct TCase {
        TUndoKind kind;
        std::string caption;
        std::function<void(CUndoManager&, const std::string&)> push;
        bool layerSnap;
        bool layerSnap2;
        bool docSnap;
    };
    // Merge Down is the one case with two layer snapshots, one for each layer it joins. The pushes
    // given a list of layers, a folder range or the whole document fill docSnap instead.
    const std::vector<TCase> cases = {
        {0, "Merge All", [&](CUndoManager& h, const std::string& c) { h.PushDocument(&doc, c, nullptr); },
         false, false, true},
        {10, "Transform 32", [&](CUndoManager& h, const std::string& c) { h.PushLayer(layer, 0, c); }, true, false,
         false},
        {12, "Layer Mirror", [&](CUndoManager& h, const std::string& c) { h.PushLayerFlip(layer, 0, nullptr, c); },
         true, false, false},
        {13, "Folder Mirror", [&](CUndoManager& h, const std::string& c) { h.PushFolder(&doc, 1, 2, c); }, false,
         false, true},
        {14, "Transform M", [&](CUndoManager& h, const std::string& c) { h.PushLayers(&doc, {0, 2}, true, c); },
         false, false, true},
        {15, "Clear (Many R)", [&](CUndoManager& h, const std::string& c) {
             h.PushLayersTiles(&doc, {0, 2}, TRect(0, 0, 40, 40), false, c);
         },
         false, false, true},
        {17, "Liquify Done", [&](CUndoManager& h, const std::string& c) {
             h.PushLiquifyDone(&doc, {0}, image, TRect(0, 0, 40, 40), c);
         },
         false, false, true},
        {19, "Layer (Delete)", [&](CUndoManager& h, const std::string& c) { h.PushLayerDelete(layer, 0, c); }, true,
         false, false},
        {24, "Merge Down", [&](CUndoManager& h, const std::string& c) {
             h.PushMergeDown(lower, 2, layer, 0, false, c);
         },
         true, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.caption);
        const int changes = history->GetChangeCount();
        c.push(*history, c.caption);
        EXPECT_EQ(history->GetChangeCount(), changes + 1);
        const TUndoRecord& r = Newest();
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.caption, c.caption);
        EXPECT_EQ(bool(r.layerSnap), c.layerSnap);
        EXPECT_EQ(bool(r.layerSnap2), c.layerSnap2);
        EXPECT_EQ(bool(r.docSnap), c.docSnap);
        EXPECT_TRUE(r.IsValid());
        if (r.layerSnap) {
            EXPECT_TRUE(r.layerSnap->IsComplete());
            // The mode is FastLZ here, whereas the rectangle push tested further up follows the
            // history's own compress mode.
            EXPECT_EQ(r.layerSnap->mode, TTileSnapshot::kModeFastLZ);
        }
        if (r.docSnap) {
            EXPECT_EQ(r.docSnap->mode, TTileSnapshot::kModeFastLZ);
        }
        // The budget counts every snapshot the step owns.
        EXPECT_EQ(history->GetRecordSize(r), r.GetMemorySize());
        // A lower bound and not an equality, because a step can own more than these three: Liquify
        // Done also keeps a 64-bit image snapshot.
        EXPECT_GE(history->GetRecordSize(r),
                  GetSnapshotSize(r.layerSnap.get()) + GetSnapshotSize(r.layerSnap2.get()) +
                      GetSnapshotSize(r.docSnap.get()));
        EXPECT_GT(history->GetRecordSize(r), 0);
    }
}

TEST_F(UndoPushTest, SnapshotPushesKeepTheirSmallValues)
{
    // The index is 2, the position passed with the first layer. The snapshots of both layers need
    // such positions beside them to be put back in the right place.
    history->PushMergeDown(doc.GetLayer(2), 2, doc.GetLayer(0), 0, false, "Merge Down");
    EXPECT_EQ(Newest().index, 2);
    EXPECT_EQ(Newest().value1, 0);
    EXPECT_EQ(Newest().value2, 0);
    history->PushLayers(&doc, {0, 2}, false, "Filter (Gauss)");
    EXPECT_EQ(Newest().intList, (std::vector<int>{0, 2}));
    EXPECT_EQ(Newest().index, 0);
    history->PushFolder(&doc, 1, 2, "Folder Mirror");
    EXPECT_EQ(Newest().index, 1);
    EXPECT_EQ(Newest().value1, 2);

    CImageTile64 image;
    image.Resize(256, 256);
    // Position 1 is not in the list {0, 2}, so finding it in index proves that the current layer
    // is stored and not an entry of the list.
    doc.GetLayers().SetCurrentIndex(1);
    history->PushLiquifyDone(&doc, {0, 2}, image, TRect(0, 0, 40, 40), "Liquify Done");
    EXPECT_EQ(Newest().index, 1);
    EXPECT_TRUE(Newest().snap64 && Newest().docSnap);

    CSelection* selection = doc.GetCurrentSelection();
    // The document may have no current selection, and the flip with one is then left out and does
    // not fail the test.
    if (selection) {
        history->PushLayerFlip(doc.GetLayer(0), 0, selection, "Layer Mirror");
        // With a selection the step owns two snapshots, the 8-bit one beside the layer's. The
        // table above passes nullptr and so does not reach this case.
        EXPECT_TRUE(Newest().snap8 && Newest().layerSnap);
    }
}
