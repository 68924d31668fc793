/*
 * Checks the operations that resize, crop, resample or copy a whole document, mostly by where
 * content ends up on the canvas. PutCanvasPixel and CanvasContent work in canvas coordinates on
 * whichever image the layer's kind uses, so one expected rectangle serves every pixel kind and
 * offset. AddPixelLayers builds such a mixed stack after a Reset, since it takes its sizes from
 * the document. Resampled content is compared with a tolerance through Near, moved content exactly
 * through Str.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "core/image/image.h"
#include "document/document.h"
#include "document/layer.h"
#include "kind_images.h"
#include "render/base/overlay_list.h"
#include "tools/base/selection.h"

using namespace koru;

namespace {

// AddPixelLayers goes by the position in this list: the 8-bit and 32-bit kinds at odd places get
// the overhang, so reordering changes which kinds are tested with an offset.
constexpr int kPixelKinds[] = {kLayer1bpp, kLayer8bpp, kLayer16bpp, kLayer32bpp, kLayer64bpp};

// Writes one full pixel at a canvas position of the layer's kind image.
void PutCanvasPixel(CLayer& layer, int x, int y)
{
    WithKindImage(layer, [&](auto& image) {
        using V = typename std::decay_t<decltype(image)>::Value;
        // Eight and four byte pixels get full alpha over zero colour. For smaller values 0xFFFF is
        // cut to the type, which gives 255 in one byte.
        const V full = sizeof(V) == 8 ? V(0xFFFF000000000000ull) : sizeof(V) == 4 ? V(0xFF000000u) : V(0xFFFF);
        // Canvas to image position: at offset -128 canvas x 40 is image x 168.
        image.SetPixel(x - layer.GetOffsetX(), y - layer.GetOffsetY(), full);
    });
}

// The content rectangle of the kind image on the canvas.
TRect CanvasContent(const CLayer& layer)
{
    TRect r;
    WithKindImage(layer, [&](const auto& image) { r = image.GetContentRect(); });
    // An empty rectangle is returned unmoved, so a layer without content does not report a
    // position made of its offset.
    return r.IsEmpty() ? r : r.Translated(layer.GetOffsetX(), layer.GetOffsetY());
}

void FillRect8(CImageTile8& mask, const TRect& r)
{
    for (int y = r.y; y < r.Bottom(); ++y)
        for (int x = r.x; x < r.Right(); ++x)
            mask.SetPixel(x, y, 255);
}

// Each edge within one pixel (area-averaged edges take some of their neighbours).
bool Near(const TRect& a, const TRect& b)
{
    // Edges are compared, not sizes, so a width may be off by 2: 80 to 84 also accepts 79 to 85.
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1 && std::abs(a.Right() - b.Right()) <= 1 &&
           std::abs(a.Bottom() - b.Bottom()) <= 1;
}

std::string Str(const TRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

struct DocumentSizeTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};

    // One layer of every pixel kind, each with a 2 x 2 block at (x, y) on the canvas; every other layer
    // reaches 128 pixels past the canvas's left and top edges (offset -128, -128).
    void AddPixelLayers(int x, int y)
    {
        for (int i = 0; i < int(std::size(kPixelKinds)); ++i) {
            int index = -1;
            CLayer* layer = doc.GetLayers().AppendNewLayer(index);
            ASSERT_TRUE(layer);
            const int pad = i % 2 ? 128 : 0;
            // The layer grows by the same pad that the offset takes away, so its right and bottom
            // edges still meet those of the canvas: 200 + 128 - 128 = 200.
            layer->Create(kPixelKinds[i], doc.GetWidth() + pad, doc.GetHeight() + pad, &doc);
            layer->SetOffset(-pad, -pad);
            layer->SetId(i + 1);
            for (int j = 0; j < 4; ++j)
                PutCanvasPixel(*layer, x + j % 2, y + j / 2);
        }
        doc.SetCurrentLayer(0);
    }
};

}  // namespace

TEST_F(DocumentSizeTest, SizesAreClamped)
{
    doc.Reset(100, 100);
    // Sizes are held to 1 through 32760 on each side, and the buffers made from them follow; the
    // preview source is a quarter, 8190 rows.
    doc.SetSize(0, 40000);
    EXPECT_EQ(doc.GetWidth(), 1);
    EXPECT_EQ(doc.GetHeight(), 32760);
    EXPECT_EQ(doc.GetMergedCache().Height(), 32760);
    EXPECT_EQ(doc.GetPreviewSource().Height(), 32760 / 4);

    // The resample scales by the clamped size: a guide at 50 of a 100-wide canvas goes to the right edge.
    doc.Reset(100, 100);
    doc.GetGuides() = {{0, 50.0}};
    // The guide is multiplied by 32760 / 100 = 327.6, giving 16380; with the requested 70000 it
    // would land at 35000, outside the canvas.
    EXPECT_TRUE(doc.Resample(70000, 0, nullptr));
    EXPECT_EQ(doc.GetWidth(), 32760);
    EXPECT_EQ(doc.GetHeight(), 1);
    EXPECT_DOUBLE_EQ(doc.GetGuides()[0].pos, 16380.0);

    doc.Reset(100, 100);
    EXPECT_TRUE(doc.CropCanvas(TRect(-5, -5, 0, 50000), true, nullptr));
    EXPECT_EQ(doc.GetWidth(), 1);
    EXPECT_EQ(doc.GetHeight(), 32760);
}

TEST_F(DocumentSizeTest, ResampleEveryLayerSelectionGuideAndSnap)
{
    doc.Reset(200, 100);
    // Width doubles and height halves below, so the 2 x 2 block at (40, 20) becomes 4 x 1 at (80,
    // 10).
    AddPixelLayers(40, 20);
    CSelection* selection = doc.GetCurrentSelection();
    ASSERT_TRUE(selection);
    FillRect8(selection->GetMask(), TRect(10, 10, 20, 10));
    // The first field is the direction: 0 scales with the width, 30 to 60, and 1 with the height,
    // 30 to 15.
    doc.GetGuides() = {{0, 30.0}, {1, 30.0}};
    TSnap snap;
    snap.x = 10;
    snap.y = 10;
    doc.GetSnaps() = {snap};

    EXPECT_TRUE(doc.Resample(400, 50, nullptr));
    EXPECT_EQ(doc.GetWidth(), 400);
    EXPECT_EQ(doc.GetHeight(), 50);
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const CLayer& layer = *doc.GetLayer(i);
        EXPECT_TRUE(Near(CanvasContent(layer), TRect(80, 10, 4, 1))) << "kind " << layer.GetKind() << " "
                                                                      << Str(CanvasContent(layer));
        EXPECT_GE(layer.GetWidth() + layer.GetOffsetX(), 400) << "kind " << layer.GetKind();
    }
    EXPECT_EQ(selection->GetMask().Width(), 400);
    EXPECT_TRUE(Near(selection->GetMask().GetContentRect(), TRect(20, 5, 40, 5)))
        << Str(selection->GetMask().GetContentRect());
    uint8_t inside = 0;
    selection->GetMask().GetPixel(&inside, 30, 7);
    EXPECT_EQ(inside, 255);
    EXPECT_DOUBLE_EQ(doc.GetGuides()[0].pos, 60.0);
    EXPECT_DOUBLE_EQ(doc.GetGuides()[1].pos, 15.0);
    EXPECT_EQ(doc.GetSnaps()[0].x, 20);
    EXPECT_EQ(doc.GetSnaps()[0].y, 5);
    EXPECT_FALSE(doc.IsBusy());
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
    EXPECT_EQ(doc.GetLayers().GetSelectedIndices(), std::vector<int>{0});
}

TEST_F(DocumentSizeTest, AnchorOffsets)
{
    doc.Reset(100, 80);
    struct Case {
        int anchor, x, y;
    };
    // The canvas grows by 200 and 220. Anchors count row by row in a 3 x 3 grid, so anchor 5 is
    // column 2, row 1: all of 200 and half of 220. Numbers outside 0 to 8 give no offset.
    const Case cases[] = {{0, 0, 0},     {1, -100, 0},    {2, -200, 0},     {3, 0, -110},  {4, -100, -110},
                          {5, -200, -110}, {6, 0, -220},  {7, -100, -220},  {8, -200, -220}, {9, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        int x = 1, y = 1;
        doc.GetAnchorOffset(300, 300, c.anchor, x, y);
        EXPECT_EQ(x, c.x) << c.anchor;
        EXPECT_EQ(y, c.y) << c.anchor;
    }
    int x = 0, y = 0;
    // Both sizes are halved before the subtraction: 100 / 2 - 51 / 2 = 50 - 25 = 25, where (100 -
    // 51) / 2 would give 24.
    doc.GetAnchorOffset(51, 41, 4, x, y);  // halves by integer division
    EXPECT_EQ(x, 25);
    EXPECT_EQ(y, 20);
}

TEST_F(DocumentSizeTest, CanvasSizeByAnchorMovesLayersSelectionsAndGuides)
{
    for (const bool clip : {false, true}) {
        doc.Reset(100, 100);
        AddPixelLayers(10, 20);
        FillRect8(doc.GetCurrentSelection()->GetMask(), TRect(0, 0, 5, 5));
        doc.GetGuides() = {{0, 30.0}, {1, 40.0}};
        EXPECT_TRUE(doc.HasUnalignedLayers());
        // Anchor 4 puts 100 new pixels on each side, so content, selection and guides all shift by
        // 100 without scaling.
        EXPECT_TRUE(doc.ResizeCanvasAnchored(300, 300, 4, clip, nullptr));
        EXPECT_EQ(doc.GetWidth(), 300);
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            const CLayer& layer = *doc.GetLayer(i);
            EXPECT_EQ(Str(CanvasContent(layer)), Str(TRect(110, 120, 2, 2))) << "kind " << layer.GetKind() << clip;
            EXPECT_GE(layer.GetWidth() + layer.GetOffsetX(), 300) << "kind " << layer.GetKind() << clip;
            if (clip) {
                EXPECT_TRUE(layer.HasNoOffset());
            }
        }
        EXPECT_EQ(Str(doc.GetCurrentSelection()->GetMask().GetContentRect()), Str(TRect(100, 100, 5, 5)));
        EXPECT_DOUBLE_EQ(doc.GetGuides()[0].pos, 130.0);
        EXPECT_DOUBLE_EQ(doc.GetGuides()[1].pos, 140.0);
        // Cut or moved, every layer is re-made to the new canvas.
        EXPECT_FALSE(doc.HasUnalignedLayers()) << clip;
    }

    // Anchor 8 with a smaller size keeps the bottom-right part.
    doc.Reset(100, 100);
    AddPixelLayers(85, 90);
    // The new origin is at 100 - 20 = 80 both ways, which takes the block from (85, 90) to (5,
    // 10).
    EXPECT_TRUE(doc.ResizeCanvasAnchored(20, 20, 8, true, nullptr));
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        EXPECT_EQ(Str(CanvasContent(*doc.GetLayer(i))), Str(TRect(5, 10, 2, 2))) << i;
    EXPECT_FALSE(doc.HasUnalignedLayers());
}

TEST_F(DocumentSizeTest, ClipboardCopyOfTheTargetLayers)
{
    doc.Reset(100, 100);
    int index = -1;
    CLayer* below = doc.AddLayer32bpp(index, false, false);
    CLayer* folder = doc.AddFolder(index, false);
    CLayer* member = doc.AddLayer8bpp(index, true, 0);
    ASSERT_TRUE(below && folder && member);
    ASSERT_EQ(member->GetParentId(), folder->GetId());
    for (int x = 0; x < 100; ++x) {
        below->GetTiles32().SetPixel(x, 50, 0xFF000000u);
        member->GetTiles8().SetPixel(x, 50, 255);
    }

    // Nothing selected on the canvas: the whole canvas, the selected folder with its member.
    auto& layers = doc.GetLayers();
    layers.ClearSelection();
    layers.SetSelected(doc.FindLayerIndexById(folder->GetId()), true);
    TDocumentContext clipContext;
    CDocument clip{clipContext};
    clip.CopyForClipboard(doc);
    EXPECT_EQ(clip.GetWidth(), 100);
    EXPECT_EQ(clip.GetHeight(), 100);
    ASSERT_EQ(clip.GetLayerCount(), 2);
    EXPECT_TRUE(clip.GetLayer(0)->IsFolder() || clip.GetLayer(1)->IsFolder());
    EXPECT_EQ(clip.GetCurrentLayerIndex(), 1);
    EXPECT_EQ(clip.GetSelectionCount(), 1);

    // The member alone, with the second of two selections current: the canvas becomes its bounds, the
    // pixels outside it are gone, and the member leaves the folder it was copied without.
    FillRect8(doc.GetCurrentSelection()->GetMask(), TRect(0, 0, 100, 100));
    // The new selection becomes the current one, so the next fill goes to it and not to the one
    // covering the canvas.
    doc.AddSelection(100, 100);
    FillRect8(doc.GetCurrentSelection()->GetMask(), TRect(20, 45, 10, 10));
    layers.ClearSelection();
    layers.SetSelected(doc.FindLayerIndexById(member->GetId()), true);
    clip.CopyForClipboard(doc);
    EXPECT_EQ(clip.GetWidth(), 10);
    EXPECT_EQ(clip.GetHeight(), 10);
    // The clip document is reused, so a count of 1 also shows that the two layers of the former
    // copy are gone.
    ASSERT_EQ(clip.GetLayerCount(), 1);
    const CLayer& copy = *clip.GetLayer(0);
    EXPECT_EQ(copy.GetKind(), kLayer8bpp);
    EXPECT_TRUE(copy.IsTopLevel());
    EXPECT_TRUE(copy.HasNoOffset());
    // The crop starts at (20, 45), so the line at y 50 moves to 5 and keeps 10 of its 100 columns.
    EXPECT_EQ(Str(copy.GetTiles8().GetContentRect()), Str(TRect(0, 5, 10, 1)));
    EXPECT_EQ(clip.GetSelectionCount(), 1);
    EXPECT_EQ(clip.GetCurrentSelection()->GetMask().Width(), 10);

    // No target layer: one empty 32-bit layer.
    layers.ClearSelection();
    clip.CopyForClipboard(doc);
    ASSERT_EQ(clip.GetLayerCount(), 1);
    EXPECT_EQ(clip.GetLayer(0)->GetKind(), kLayer32bpp);
}

TEST_F(DocumentSizeTest, SettingsAndShapeCopyAndFullCopy)
{
    doc.Reset(120, 80);
    doc.SetDeepColorFromKind(kLayer64bpp);
    doc.GetGuides() = {{1, 7.0}};
    const int ids[] = {5, 6, 9};
    for (int i = 0; i < 3; ++i) {
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kLayer32bpp, 120, 80, &doc);
        layer->SetId(ids[i]);
        layer->GetTiles32().SetPixel(i, i, 0xFF000000u | uint32_t(i + 1));
    }
    // Members name the folder by id, not index: 9 is the layer at index 2, turned into a folder
    // just below.
    doc.GetLayer(0)->SetParentId(9);
    doc.GetLayer(1)->SetParentId(9);
    doc.GetLayer(2)->SetKind(kLayerFolder);
    doc.AddSelection(120, 80);
    FillRect8(doc.GetCurrentSelection()->GetMask(), TRect(3, 4, 5, 6));
    doc.SetCurrentLayer(1);
    TOverlayItem* overlay = doc.GetOverlays()->Add();
    ASSERT_TRUE(overlay);
    overlay->image.Resize(10, 10);

    TDocumentContext otherContext;
    CDocument shape{otherContext};
    // Copies the structure only: layers and selections exist at full size, owned by the new
    // document, but hold no pixels.
    shape.CopySettingsFrom(doc);
    EXPECT_EQ(shape.GetWidth(), 120);
    EXPECT_EQ(shape.GetHeight(), 80);
    EXPECT_TRUE(shape.IsDeepColor());
    EXPECT_EQ(shape.GetGuides().size(), 1u);
    ASSERT_EQ(shape.GetLayerCount(), 3);
    EXPECT_EQ(shape.GetLayer(2)->GetOwner(), &shape);
    EXPECT_TRUE(shape.GetLayer(0)->GetTiles32().GetUsedRect().IsEmpty());
    EXPECT_EQ(shape.GetSelectionCount(), 2);
    EXPECT_EQ(shape.GetSelection(1)->GetMask().Width(), 120);
    EXPECT_TRUE(shape.GetSelection(1)->GetMask().GetUsedRect().IsEmpty());

    CDocument copy{otherContext};
    copy.CopyFrom(doc);
    ASSERT_EQ(copy.GetLayerCount(), 3);
    // Ids are shifted so that the lowest, 5, becomes 1. The gap between 6 and 9 stays, and parent
    // ids shift by the same 4, or the members would lose their folder.
    const int rebased[] = {1, 2, 5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.GetLayer(i)->GetId(), rebased[i]);
        EXPECT_EQ(copy.GetLayer(i)->GetOwner(), &copy);
    }
    EXPECT_EQ(copy.GetLayer(0)->GetParentId(), 5);
    EXPECT_EQ(copy.GetLayer(1)->GetParentId(), 5);
    uint32_t v = 0;
    copy.GetLayer(1)->GetTiles32().GetPixel(&v, 1, 1);
    EXPECT_EQ(v, 0xFF000002u);
    EXPECT_EQ(Str(copy.GetSelection(1)->GetMask().GetContentRect()), Str(TRect(3, 4, 5, 6)));
    EXPECT_EQ(copy.GetOverlays()->GetCount(), 1);
    EXPECT_EQ(copy.GetCurrentLayerIndex(), 1);
}

TEST_F(DocumentSizeTest, ImagesAsLayers)
{
    doc.AddImagesAsLayers({}, true);
    EXPECT_EQ(doc.GetWidth(), 320);
    EXPECT_EQ(doc.GetHeight(), 240);
    ASSERT_EQ(doc.GetLayerCount(), 1);
    EXPECT_EQ(doc.GetLayer(0)->GetKind(), kLayer32bpp);

    CImage32 a, b, c;
    a.Resize(30, 20);
    a.Fill(0xFF000001u);
    b.Resize(10, 10);
    b.Fill(0xFF000002u);
    c.Resize(30, 20);
    c.Fill(0xFF000003u);
    for (const bool folders : {false, true}) {
        // Each round replaces the layers of the one before, which is why the counts are 3 and 6
        // rather than sums.
        doc.AddImagesAsLayers({&a, &b, &c}, folders);
        EXPECT_EQ(doc.GetWidth(), 30);
        EXPECT_EQ(doc.GetHeight(), 20);
        ASSERT_EQ(doc.GetLayerCount(), folders ? 6 : 3);
        // Bottom to top in image order; with folders each image is the only member of the folder above it.
        const uint32_t expected[] = {0xFF000001u, 0xFF000002u, 0xFF000003u};
        for (int i = 0; i < 3; ++i) {
            // With folders, image i sits at 2 * i and its folder right above at 2 * i + 1.
            const CLayer& layer = *doc.GetLayer(folders ? 2 * i : i);
            uint32_t v = 0;
            layer.GetTiles32().GetPixel(&v, 0, 0);
            EXPECT_EQ(v, expected[i]) << i;
            if (folders) {
                const CLayer& folder = *doc.GetLayer(2 * i + 1);
                EXPECT_TRUE(folder.IsFolder()) << i;
                EXPECT_TRUE(folder.IsTopLevel()) << i;
                EXPECT_EQ(layer.GetParentId(), folder.GetId()) << i;
            } else {
                EXPECT_TRUE(layer.IsTopLevel()) << i;
            }
        }
    }
}

TEST_F(DocumentSizeTest, PreviewSizeIsAPowerOfTwoReduction)
{
    doc.Reset(1000, 1000);
    // 1000 is halved while it still covers 200: 500, 250, but not 125. The source is thus 250 and
    // the scale 1 / 4.
    doc.SetPreviewSize(200, 200);
    EXPECT_EQ(doc.GetPreviewImage().Width(), 200);
    EXPECT_EQ(doc.GetPreviewSource().Width(), 250);
    EXPECT_DOUBLE_EQ(doc.GetPreviewScale(), 0.25);
}
