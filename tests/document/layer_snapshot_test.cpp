/*
 * Checks that undo snapshots of a single layer or a whole document bring back what was captured
 * once the live objects have changed. The restore tests share one path: paint a layer or a stack,
 * keep a CopyOf reference, capture, damage the layer or document, restore, then compare pixel by
 * pixel with the reference. The reference must be taken before the damage, because it is the
 * expected state. Other tests cover the rectangle form, which works in whole 128-pixel tiles, the
 * reported snapshot sizes, and captures that run out of memory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/tile/tiled_image.h"
#include "document/document.h"
#include "document/undo/doc_snapshot.h"
#include "document/undo/layer_snapshot.h"
#include "document/undo/tile_snapshot.h"
#include "document/undo/undo_record.h"
#include "tools/base/selection.h"

using namespace koru;

namespace {

// The value starts zeroed, so a GetPixel that wrote nothing would compare as 0 and not as leftover
// stack memory.
template <class TTiles>
typename TTiles::Value Px(const TTiles& image, int x, int y)
{
    typename TTiles::Value v{};
    image.GetPixel(&v, x, y);
    return v;
}

template <class TTiles>
void ExpectSameImage(const TTiles& a, const TTiles& b)
{
    // Sizes come first and are fatal: the loops run over a's size, so a smaller b would be read
    // past its edge. ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    // Differences are summed and checked once, so a wrong restore gives one failure with a count
    // instead of up to 78000 messages for a 300 by 260 image.
    int diffs = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            diffs += Px(a, x, y) != Px(b, x, y);
    EXPECT_EQ(diffs, 0);
}

// Every pixel image, the mask and the properties that a snapshot keeps.
void ExpectSameLayer(const CLayer& a, const CLayer& b)
{
    EXPECT_EQ(a.GetKind(), b.GetKind());
    EXPECT_EQ(a.GetId(), b.GetId());
    EXPECT_EQ(a.GetParentId(), b.GetParentId());
    EXPECT_EQ(a.GetNameRef(), b.GetNameRef());
    EXPECT_EQ(a.GetOffsetX(), b.GetOffsetX());
    EXPECT_EQ(a.GetOffsetY(), b.GetOffsetY());
    EXPECT_EQ(a.GetOpacity(), b.GetOpacity());
    if (!a.IsPixelOrPen())
        return;  // folders keep no pixels
    // All five depths are compared, not just the one the kind uses, so pixels that a restore left
    // behind in an image of another depth are noticed too.
    ExpectSameImage(a.GetTiles1(), b.GetTiles1());
    ExpectSameImage(a.GetTiles8(), b.GetTiles8());
    ExpectSameImage(a.GetTiles16(), b.GetTiles16());
    ExpectSameImage(a.GetTiles32(), b.GetTiles32());
    ExpectSameImage(a.GetTiles64(), b.GetTiles64());
    // Fatal, because the block below dereferences both masks once a has one.
    ASSERT_EQ(a.HasMask(), b.HasMask());
    if (a.HasMask()) {
        EXPECT_EQ(a.GetMask()->GetOffsetX(), b.GetMask()->GetOffsetX());
        EXPECT_EQ(a.GetMask()->GetOffsetY(), b.GetMask()->GetOffsetY());
        EXPECT_EQ(a.GetMask()->IsEnabled(), b.GetMask()->IsEnabled());
        EXPECT_EQ(a.GetProps().maskTarget, b.GetProps().maskTarget);
        ExpectSameImage(a.GetMask()->GetImage(), b.GetMask()->GetImage());
    }
}

// A scattered pattern, a uniform tile and a pixel past the first tile row in the kind's image.
template <class TTiles>
void Paint(TTiles& image, int seed)
{
    using V = typename TTiles::Value;
    // The steps 37 and 53 wrap around the image and spread the 40 pixels over its tiles: with seed
    // 1 in a 300 by 260 image, i = 1 gives (38, 54) and i = 9 gives (334 % 300, 478 % 260) = (34,
    // 218). The value is cut to the pixel type, so an 8-bit image gets 0x5A + i.
    for (int i = 0; i < 40; ++i)
        image.SetPixel((i * 37 + seed) % image.Width(), (i * 53 + seed) % image.Height(), V(0x5A5A5A5A5A5A5A5Aull + i));
    image.SetTileValue(1, 1, V(0x3C3C3C3C3C3C3C3Cull));
}

// Paints just the image that belongs to the layer's kind. The default branch serves 32-bit layers
// and also pen layers, whose pixels the tests keep in the 32-bit image.
void PaintKind(CLayer& layer, int seed)
{
    switch (layer.GetKind()) {
    case kLayer1bpp: Paint(layer.GetTiles1(), seed); break;
    case kLayer8bpp: Paint(layer.GetTiles8(), seed); break;
    case kLayer16bpp: Paint(layer.GetTiles16(), seed); break;
    case kLayer64bpp: Paint(layer.GetTiles64(), seed); break;
    default: Paint(layer.GetTiles32(), seed); break;
    }
}

// Tiles (1, 0) from inside, every other pixel from outside.
template <class TTiles>
void ExpectSplit(const TTiles& got, const TTiles& inside, const TTiles& outside)
{
    // The tile is fixed at x 128 to 255 and y 0 to 127, so callers must choose a rectangle and
    // offsets that land on it. Inside is read at the same coordinates as got and needs to reach
    // that far.
    ASSERT_EQ(got.Width(), outside.Width());
    int diffs = 0;
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x)
            diffs += Px(got, x, y) != Px(x >= 128 && x < 256 && y < 128 ? inside : outside, x, y);
    EXPECT_EQ(diffs, 0);
}

// Got's kind selects the image for all three layers, so the three must be of the same kind for the
// comparison to mean anything.
void ExpectSplitLayer(const CLayer& got, const CLayer& inside, const CLayer& outside)
{
    switch (got.GetKind()) {
    case kLayer1bpp: ExpectSplit(got.GetTiles1(), inside.GetTiles1(), outside.GetTiles1()); break;
    case kLayer8bpp: ExpectSplit(got.GetTiles8(), inside.GetTiles8(), outside.GetTiles8()); break;
    case kLayer16bpp: ExpectSplit(got.GetTiles16(), inside.GetTiles16(), outside.GetTiles16()); break;
    case kLayer64bpp: ExpectSplit(got.GetTiles64(), inside.GetTiles64(), outside.GetTiles64()); break;
    default: ExpectSplit(got.GetTiles32(), inside.GetTiles32(), outside.GetTiles32()); break;
    }
}

// The context is declared before the document that is built from it, so it is constructed first
// and destroyed last. The canvas of 300 by 260 needs three tile columns and three rows, the last
// ones only partly used: 300 is 2 * 128 + 44 and 260 is 2 * 128 + 4.
struct LayerSnapshotTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};

    void SetUp() override { doc.Reset(300, 260); }

    CLayer* Add(int kind)
    {
        // The Add calls take the index as a variable, and -1 names no existing position. Kinds
        // without a case of their own become 32-bit layers.
        int index = -1;
        switch (kind) {
        case kLayer1bpp: return doc.AddLayer1bpp(index, false);
        case kLayer8bpp: return doc.AddLayer8bpp(index, false, 0);
        case kLayer16bpp: return doc.AddLayer16bpp(index, false, 0);
        case kLayer64bpp: return doc.AddLayer64bpp(index, false, false);
        case kLayerFolder: return doc.AddFolder(index, false);
        case kLayerPen: return doc.AddPenLayer(index, false);
        case kLayerText: return doc.AddTextLayer(index, false);
        default: return doc.AddLayer32bpp(index, false, false);
        }
    }

    // A painted layer of the kind with a disabled mask at its own offset, edited as the mask.
    CLayer* AddPainted(int kind, int seed)
    {
        // The mask is painted with seed + 1 so that its pattern differs from the layer's and a
        // mix-up of the two images would show. The mask has to exist before it is made the edit
        // target. Its offset of -128 is exactly one tile, which the rectangle test relies on.
        CLayer* layer = Add(kind);
        PaintKind(*layer, seed);
        CLayerMask* mask = layer->CreateMask();
        Paint(mask->GetImage(), seed + 1);
        mask->SetOffset(-128, 0);
        layer->SetMaskEditTarget(1);
        mask->SetEnabled(false);
        layer->SetOpacity(77);
        layer->SetName(QStringLiteral("painted %1").arg(seed));
        return layer;
    }

    // The copy is made with CLayer::CopyFrom and not through a snapshot, so it can serve as the
    // expected state for Capture and Restore. The caller owns it, and it is not added to the
    // document's layer list.
    std::unique_ptr<CLayer> CopyOf(const CLayer& layer)
    {
        auto copy = std::make_unique<CLayer>();
        copy->CopyFrom(layer, &doc);
        return copy;
    }
};

TEST_F(LayerSnapshotTest, FullRestoreOfEveryPixelKindAfterTheLayerChanged)
{
    for (int kind : {kLayer1bpp, kLayer8bpp, kLayer16bpp, kLayer32bpp, kLayer64bpp}) {
        SCOPED_TRACE(kind);
        CLayer* layer = AddPainted(kind, kind * 7);
        const std::unique_ptr<CLayer> before = CopyOf(*layer);
        TLayerSnapshot snap;
        EXPECT_TRUE(snap.Capture(*layer, &doc));
        EXPECT_TRUE(snap.IsComplete());

        // The damage touches size, pixels, mask offset, mask state and opacity. The smaller size
        // matters: Restore has to bring back 300 by 260 before the old pixels fit again, and
        // ExpectSameImage checks the size first.
        layer->Resize(140, 90);
        PaintKind(*layer, 3);
        layer->GetMask()->SetOffset(5, 5);
        layer->GetMask()->SetEnabled(true);
        layer->SetOpacity(255);

        EXPECT_TRUE(snap.Restore(*layer, &doc));
        ExpectSameLayer(*layer, *before);
        EXPECT_TRUE(layer->IsChanged());
        // Restoring leaves the snapshot as it was.
        layer->Resize(10, 10);
        EXPECT_TRUE(snap.Restore(*layer, &doc));
        ExpectSameLayer(*layer, *before);
    }
}

TEST_F(LayerSnapshotTest, MaskAddedAfterCaptureIsRemovedAndMaskSizeComesBack)
{
    CLayer* layer = Add(kLayer32bpp);
    PaintKind(*layer, 1);
    // This snapshot is taken while the layer has no mask, so restoring it has to remove a mask
    // created since and not merely leave it alone.
    TLayerSnapshot plain;
    plain.Capture(*layer, &doc);
    layer->CreateMask();
    plain.Restore(*layer, &doc);
    EXPECT_FALSE(layer->HasMask());

    CLayer* masked = AddPainted(kLayer8bpp, 2);
    // The mask is made larger than the canvas. At 400 pixels it has a fourth tile column, and
    // pixel (399, 299) lies in tile (3, 2), which a mask of canvas size would not have. Removing
    // and recreating the mask then forces Restore to bring back its size as well as its pixels,
    // offset and state.
    masked->GetMask()->GetImage().Resize(400, 300);
    Paint(masked->GetMask()->GetImage(), 5);
    masked->GetMask()->GetImage().SetPixel(399, 299, 0x1234);
    const std::unique_ptr<CLayer> before = CopyOf(*masked);
    TLayerSnapshot snap;
    snap.Capture(*masked, &doc);
    masked->RemoveMask();
    masked->CreateMask();
    snap.Restore(*masked, &doc);
    ExpectSameLayer(*masked, *before);
}

TEST_F(LayerSnapshotTest, PenStrokesFramesAndTextComeBack)
{
    CLayer* pen = Add(kLayerPen);
    PaintKind(*pen, 4);
    // The 3.5 passed here is the value expected back in brushInfo.curR, and the two points are
    // expected back as a count of 2, so the check goes into the stroke and not only the list
    // length.
    TPenStroke stroke = TPenStroke::FromPoints({{1, 2}, {30, 40}}, 3.5);
    pen->GetPenStrokes().Strokes().push_back(stroke);
    TComicFrameDesc desc;
    pen->GetFrameList().AddFrame(desc, true, false);
    TLayerSnapshot snap;
    snap.Capture(*pen, &doc);
    pen->GetPenStrokes().Strokes().clear();
    pen->GetFrameList().Clear();
    PaintKind(*pen, 9);
    snap.Restore(*pen, &doc);
    ASSERT_EQ(pen->GetPenStrokes().Strokes().size(), 1u);
    EXPECT_EQ(pen->GetPenStrokes().Strokes()[0].points.Count(), 2);
    EXPECT_EQ(pen->GetPenStrokes().Strokes()[0].brushInfo.curR, 3.5);
    EXPECT_EQ(pen->GetFrameList().GetCount(), 1);

    // Without frames at capture, frames added later go.
    CLayer* text = Add(kLayerText);
    text->GetText().tofsx = 17;
    TLayerSnapshot textSnap;
    textSnap.Capture(*text, &doc);
    text->GetText().tofsx = 99;
    text->GetFrameList().AddFrame(desc, true, false);
    textSnap.Restore(*text, &doc);
    EXPECT_EQ(text->GetText().tofsx, 17);
    EXPECT_FALSE(text->GetFrameList().HasFrames());
}

TEST_F(LayerSnapshotTest, RectangleRestoreChangesOnlyTheRectangle)
{
    for (int kind : {kLayer1bpp, kLayer8bpp, kLayer16bpp, kLayer32bpp, kLayer64bpp}) {
        SCOPED_TRACE(kind);
        CLayer* layer = AddPainted(kind, kind);
        // The offset moves the layer one tile left, so canvas x 0 to 99 is layer x 128 to 227.
        // That is tile column 1, row 0, the tile ExpectSplit looks at. AddPainted has given the
        // mask the same offset.
        layer->SetOffset(-128, 0);
        const std::unique_ptr<CLayer> before = CopyOf(*layer);
        // Canvas (0, 0, 100, 100) is layer tiles (1, 0) and mask tiles (1, 0).
        const TRect rect(0, 0, 100, 100);
        TLayerSnapshot snap;
        EXPECT_TRUE(snap.CaptureRect(*layer, &doc, rect, false));

        // The tiles are restored into a second layer with other seeds, so each pixel shows where
        // it came from. It needs the same kind, size and offset, and a mask of its own to receive
        // the mask tiles.
        CLayer* scratch = Add(kind);
        PaintKind(*scratch, 11);
        scratch->SetOffset(-128, 0);
        CLayerMask* mask = scratch->CreateMask();
        Paint(mask->GetImage(), 12);
        mask->SetOffset(-128, 0);
        const std::unique_ptr<CLayer> scratchBefore = CopyOf(*scratch);
        // The whole 128 by 128 tile is replaced, although the rectangle covers only 100 by 100 of
        // it. Size, mask offset and mask state are not part of this form: the captured mask is
        // disabled, yet the scratch mask stays enabled.
        EXPECT_TRUE(snap.RestoreTiles(*scratch, &doc));

        // Inside the rectangle's tiles the captured layer, elsewhere the scratch layer as it was.
        ExpectSplitLayer(*scratch, *before, *scratchBefore);
        EXPECT_EQ(scratch->GetNominalWidth(), scratchBefore->GetNominalWidth());
        EXPECT_EQ(scratch->GetNominalHeight(), scratchBefore->GetNominalHeight());
        EXPECT_EQ(scratch->GetMask()->GetOffsetX(), -128);
        EXPECT_TRUE(scratch->GetMask()->IsEnabled());
        ExpectSplit(scratch->GetMask()->GetImage(), before->GetMask()->GetImage(),
                    scratchBefore->GetMask()->GetImage());
    }
}

TEST_F(LayerSnapshotTest, RectangleFormKeepsWorkImagesOnlyWhenAskedAndFilled)
{
    CLayer* layer = Add(kLayer32bpp);
    TLayerSnapshot snap;
    // One snapshot object is captured three times: asked for with an empty work image, filled but
    // not asked for, then both. Only the last keeps work32, and each capture replaces the result
    // of the one before.
    snap.CaptureRect(*layer, &doc, TRect(0, 0, 50, 50), true);
    EXPECT_EQ(snap.work32, nullptr);
    layer->GetWork32().SetPixel(5, 5, 0xFF00FF00);
    snap.CaptureRect(*layer, &doc, TRect(0, 0, 50, 50), false);
    EXPECT_EQ(snap.work32, nullptr);
    snap.CaptureRect(*layer, &doc, TRect(0, 0, 50, 50), true);
    ASSERT_NE(snap.work32, nullptr);
    layer->GetWork32().SetPixel(5, 5, 0);
    snap.RestoreTiles(*layer, &doc);
    EXPECT_EQ(Px(layer->GetWork32(), 5, 5), 0xFF00FF00u);
}

TEST_F(LayerSnapshotTest, NeverCapturedRestoresNothing)
{
    CLayer* layer = AddPainted(kLayer32bpp, 1);
    const std::unique_ptr<CLayer> before = CopyOf(*layer);
    TLayerSnapshot snap;
    // Restoring without a capture has to report false and leave the target alone, not clear it to
    // an empty state.
    EXPECT_FALSE(snap.Restore(*layer, &doc));
    EXPECT_FALSE(snap.RestoreTiles(*layer, &doc));
    ExpectSameLayer(*layer, *before);
    EXPECT_FALSE(snap.IsComplete());
    EXPECT_EQ(snap.GetSize(), 0);

    TDocSnapshot docSnap;
    EXPECT_FALSE(docSnap.Restore(doc, nullptr));
    EXPECT_EQ(doc.GetLayerCount(), 1);
}

TEST_F(LayerSnapshotTest, SizesCountEveryOwnedBuffer)
{
    CLayer* layer = Add(kLayer32bpp);
    TLayerSnapshot empty;
    empty.Capture(*layer, &doc);
    const int64_t emptySize = empty.GetSize();

    PaintKind(*layer, 1);
    // Each snapshot is taken right after one more thing was added to the same layer, so the order
    // of these blocks is what makes the sizes comparable.
    TLayerSnapshot painted;
    painted.Capture(*layer, &doc);
    EXPECT_GT(painted.GetSize(), emptySize);
    EXPECT_EQ(GetSnapshotSize(&painted), painted.GetSize());

    // The mask's stream counts too.
    Paint(layer->CreateMask()->GetImage(), 2);
    TLayerSnapshot masked;
    masked.Capture(*layer, &doc);
    EXPECT_GE(masked.GetSize(), painted.GetSize() + masked.snapMask->GetSize());

    // So do the work images of the rectangle form.
    layer->GetWork32().SetPixel(1, 1, 0xFFFFFFFF);
    TLayerSnapshot withWork, withoutWork;
    withWork.CaptureRect(*layer, &doc, TRect(0, 0, 64, 64), true);
    withoutWork.CaptureRect(*layer, &doc, TRect(0, 0, 64, 64), false);
    // Both captures see the same layer and rectangle and differ only in the flag, so the sizes may
    // differ by exactly the work image. The mask check above allows more, as a layer with a mask
    // may keep further data.
    EXPECT_EQ(withWork.GetSize(), withoutWork.GetSize() + withWork.work32->GetSize());

    // A document snapshot without its selection still counts what it holds.
    TDocSnapshot range;
    range.CaptureRange(doc, 0, 0);
    EXPECT_GT(range.GetSize(), masked.GetSize());
    EXPECT_EQ(GetSnapshotSize(&range), range.GetSize());
}

TEST_F(LayerSnapshotTest, OutOfMemoryDuringCaptureMarksTheSnapshotIncomplete)
{
    CLayer* layer = AddPainted(kLayer32bpp, 3);
    for (int after : {0, 1, 2}) {
        SCOPED_TRACE(after);
        TLayerSnapshot snap;
        // The failures are switched on just before the capture and off again before the checks.
        // Left on, they would also hit the record's first capture below, which has to succeed. The
        // varying start makes the capture break at different stages.
        FailSnapshotAllocationsForTest(100, after);
        EXPECT_FALSE(snap.Capture(*layer, &doc));
        FailSnapshotAllocationsForTest(0);
        EXPECT_FALSE(snap.IsComplete());
        // A failed image snapshot holds no entry it could not write.
        for (const TTileSnapshot* s : {snap.snap32.get(), snap.snapMask.get()}) {
            if (s && s->IsFailed()) {
                EXPECT_LE(s->GetLength(), 4);
            }
        }

        TUndoRecord record;
        record.layerSnap.reset(new TLayerSnapshot());
        record.layerSnap->Capture(*layer, &doc);
        EXPECT_TRUE(record.IsValid());
        FailSnapshotAllocationsForTest(100, after);
        // The same snapshot was complete a moment ago. A failed second capture must make the
        // record invalid and not let the earlier success stand.
        record.layerSnap->Capture(*layer, &doc);
        FailSnapshotAllocationsForTest(0);
        EXPECT_FALSE(record.IsValid());
    }

    TDocSnapshot docSnap;
    FailSnapshotAllocationsForTest(100, 3);
    docSnap.Capture(doc, nullptr);
    FailSnapshotAllocationsForTest(0);
    EXPECT_FALSE(docSnap.IsComplete());
    TUndoRecord record;
    record.docSnap.reset(new TDocSnapshot());
    EXPECT_FALSE(record.IsValid());  // never captured
    record.docSnap->Capture(doc, nullptr);
    EXPECT_TRUE(record.IsValid());
}

struct DocSnapshotTest : LayerSnapshotTest {
    // Bottom up: a 1-bit layer, a folder holding an 8-bit and a 16-bit layer, a 64-bit and a 32-bit layer.
    void Build()
    {
        AddPainted(kLayer1bpp, 1);
        CLayer* folder = Add(kLayerFolder);
        // The parent is set by the folder's id, not by its list position. This layer has no mask
        // while the painted ones do, so the document tests cover both cases.
        const int folderId = folder->GetId();
        int index = -1;
        CLayer* inner8 = doc.AddLayer8bpp(index, true, 0);
        PaintKind(*inner8, 2);
        inner8->SetParentId(folderId);
        CLayer* inner16 = AddPainted(kLayer16bpp, 3);
        inner16->SetParentId(folderId);
        AddPainted(kLayer64bpp, 4);
        AddPainted(kLayer32bpp, 5);
        doc.SetCurrentLayer(2);
        CSelection* selection = doc.GetCurrentSelection();
        selection->GetMask().SetPixel(10, 20, 200);
        selection->GetMask().SetTileValue(2, 1, 255);
        selection->SetState(CSelection::Shape);
    }

    std::vector<std::unique_ptr<CLayer>> CopyLayers()
    {
        std::vector<std::unique_ptr<CLayer>> out;
        // Element i is the copy of layer i, which lets the tests compare by list index after a
        // restore.
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            out.push_back(CopyOf(*doc.GetLayer(i)));
        return out;
    }
};

TEST_F(DocSnapshotTest, WholeDocumentRestoredAfterLayersAndSizeChanged)
{
    Build();
    const auto before = CopyLayers();
    CImageTile8 selectionBefore;
    selectionBefore.CopyFrom(doc.GetCurrentSelection()->GetMask());
    doc.SetName(QStringLiteral("kept"));
    TDocSnapshot snap;
    std::vector<int> progress;
    EXPECT_TRUE(snap.Capture(doc, nullptr));
    EXPECT_EQ(snap.layerCount, 6);
    EXPECT_EQ(snap.currentIndex, 2);

    doc.SetName(QStringLiteral("changed"));
    // The document is left with another size and a single 8-bit layer, so Restore has to rebuild
    // the canvas, the layer list and the layers themselves. The owner check below makes sure that
    // rebuilt layers belong to this document.
    doc.Reset(90, 70);
    doc.InitSingleLayer(90, 70, kLayer8bpp);

    EXPECT_TRUE(snap.Restore(doc, nullptr));
    EXPECT_EQ(doc.GetWidth(), 300);
    EXPECT_EQ(doc.GetHeight(), 260);
    EXPECT_EQ(doc.GetName(), QStringLiteral("kept"));
    ASSERT_EQ(doc.GetLayerCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ExpectSameLayer(*doc.GetLayer(i), *before[size_t(i)]);
        EXPECT_EQ(doc.GetLayer(i)->GetOwner(), &doc);
    }
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 2);
    ASSERT_NE(doc.GetCurrentSelection(), nullptr);
    EXPECT_EQ(doc.GetCurrentSelection()->GetState(), CSelection::Shape);
    ExpectSameImage(doc.GetCurrentSelection()->GetMask(), selectionBefore);
}

TEST_F(DocSnapshotTest, EmptyDocumentRestoresNoLayer)
{
    TDocSnapshot snap;
    // A capture of a document without layers is still a valid capture: Restore returns true and
    // removes the layer added since, unlike a snapshot that was never captured.
    snap.Capture(doc, nullptr);
    EXPECT_EQ(snap.currentIndex, -1);
    Add(kLayer32bpp);
    EXPECT_TRUE(snap.Restore(doc, nullptr));
    EXPECT_EQ(doc.GetLayerCount(), 0);
}

TEST_F(DocSnapshotTest, ListsAndRunsOfLayers)
{
    Build();
    const auto before = CopyLayers();
    CImageTile8 selectionBefore;
    selectionBefore.CopyFrom(doc.GetCurrentSelection()->GetMask());

    TDocSnapshot list;
    // The list is deliberately out of order. RestoreLayers gets the same list, so the first entry
    // goes back to index 4 and the second to 0. The true flag keeps the selection, which a range
    // leaves out. Ranges include both ends: 1 to 3 is three layers, and 3 to 2 is none.
    list.CaptureLayers(doc, {4, 0}, true);
    TDocSnapshot run;
    run.CaptureRange(doc, 1, 3);
    EXPECT_EQ(run.layerCount, 3);
    EXPECT_EQ(run.selection, nullptr);
    TDocSnapshot none;
    none.CaptureRange(doc, 3, 2);
    EXPECT_EQ(none.layerCount, 0);
    EXPECT_TRUE(none.layers.empty());

    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        doc.GetLayer(i)->Resize(20, 20);
        doc.GetLayer(i)->RemoveMask();
    }
    doc.GetCurrentSelection()->Clear();

    EXPECT_TRUE(list.RestoreLayers(doc, {4, 0}));
    ExpectSameLayer(*doc.GetLayer(4), *before[4]);
    ExpectSameLayer(*doc.GetLayer(0), *before[0]);
    ExpectSameImage(doc.GetCurrentSelection()->GetMask(), selectionBefore);
    EXPECT_EQ(doc.GetLayer(5)->GetWidth(), 20);

    EXPECT_TRUE(run.RestoreRange(doc, 1));
    for (int i = 1; i <= 3; ++i)
        ExpectSameLayer(*doc.GetLayer(i), *before[size_t(i)]);
    EXPECT_EQ(doc.GetLayer(5)->GetWidth(), 20);

    // The rectangle form over a list.
    TDocSnapshot tiles;
    tiles.CaptureLayerTiles(doc, {1, 4}, TRect(0, 0, 10, 10), false);
    EXPECT_EQ(tiles.layerCount, 2);
    EXPECT_TRUE(tiles.RestoreLayerTiles(doc, {1, 4}));
    ExpectSameLayer(*doc.GetLayer(4), *before[4]);
}

TEST_F(DocSnapshotTest, ReinsertLayerBringsBackADeletedLayer)
{
    Build();
    const std::unique_ptr<CLayer> before = CopyOf(*doc.GetLayer(4));
    TUndoRecord record;
    // A record without a layer snapshot gives null, and the count of 5 after the later removal
    // shows that nothing was inserted.
    EXPECT_EQ(doc.ReinsertLayer(record, 4), nullptr);
    record.layerSnap.reset(new TLayerSnapshot());
    record.layerSnap->Capture(*doc.GetLayer(4), &doc);
    doc.GetLayers().RemoveAndReselect(4);
    ASSERT_EQ(doc.GetLayerCount(), 5);
    CLayer* back = doc.ReinsertLayer(record, 4);
    ASSERT_EQ(back, doc.GetLayer(4));
    EXPECT_EQ(doc.GetLayerCount(), 6);
    ExpectSameLayer(*back, *before);
    EXPECT_EQ(back->GetOwner(), &doc);
}

TEST_F(DocSnapshotTest, SelectionGoesBackIntoItsIndexAndTheOthersStay)
{
    Build();
    // The helpers use row 5, and selection i is marked at x = i, so the selections can be told
    // apart. The value is returned as int because gtest would print a uint8_t as a character.
    const auto mark = [&](int index, int x, uint8_t v) { doc.GetSelection(index)->GetMask().SetPixel(x, 5, v); };
    const auto at = [&](int index, int x) {
        uint8_t v = 0;
        doc.GetSelection(index)->GetMask().GetPixel(&v, x, 5);
        return int(v);
    };
    doc.AddSelection(doc.GetWidth(), doc.GetHeight());
    doc.AddSelection(doc.GetWidth(), doc.GetHeight());
    ASSERT_EQ(doc.GetSelectionCount(), 3);
    for (int i = 0; i < 3; ++i)
        mark(i, i, 10);
    ASSERT_TRUE(doc.SetCurrentSelectionIndex(1));
    // The snapshot holds only the current selection, index 1. After the restore that one reads 10
    // again, while selection 2 keeps its later value 77, and index 1 is current once more.
    TDocSnapshot snap;
    ASSERT_TRUE(snap.Capture(doc, nullptr));

    // Later edits: the kept selection and another one change, the current one moves.
    mark(1, 1, 99);
    mark(2, 2, 77);
    ASSERT_TRUE(doc.SetCurrentSelectionIndex(0));
    EXPECT_TRUE(snap.Restore(doc, nullptr));
    ASSERT_EQ(doc.GetSelectionCount(), 3);
    EXPECT_EQ(doc.GetCurrentSelectionIndex(), 1);
    EXPECT_EQ(at(1, 1), 10);  // from the snapshot
    EXPECT_EQ(at(0, 0), 10);  // left as they were
    EXPECT_EQ(at(2, 2), 77);
    EXPECT_FALSE(doc.SetCurrentSelectionIndex(3));
    EXPECT_FALSE(doc.SetCurrentSelectionIndex(-1));

    // A canvas of another size cannot keep the others' masks: they come back empty at the restored size.
    doc.Reset(90, 70);
    doc.AddSelection(90, 70);
    doc.AddSelection(90, 70);
    mark(2, 2, 55);
    EXPECT_TRUE(snap.Restore(doc, nullptr));
    EXPECT_EQ(doc.GetSelection(2)->GetMask().Width(), 300);
    EXPECT_EQ(at(2, 2), 0);
    EXPECT_EQ(at(1, 1), 10);
}

}  // namespace
