/*
 * Tests how a document keeps its layer list: adding and inserting layers, naming and numbering
 * them, walking the folder tree, moving the current layer between animation frames, and drawing
 * halftone tiles. Most tests build a stack bottom-up from a small table, so index 0 is the lowest
 * layer and a folder in an undamaged stack lies above its members. They then call the document and
 * compare list positions, ids and parent ids, which are three different numbers. The fixture gives
 * each test its own 300 x 200 document. Tests that loop over cases changing the stack reset and
 * rebuild it each time, because an add or a change of current layer also alters ids, selection and
 * the member a folder remembers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/tile/tiled_layer.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "i18n/status_texts.h"
#include "layer_stack.h"

using namespace koru;

namespace {

// One layer of a stack built bottom-up. Flags: h hidden, l locked, d draft, c closed folder, p pass-through,
// k clipping, m masking.
struct TLayerListLayerSpec {
    int kind;
    int id;
    // The id of the enclosing folder, not its index; -1 puts the layer at top level.
    int parentId;
    const char* flags;
};

// The context is declared before the document because members are constructed in declaration order
// and the document takes the context in its constructor. Destruction runs the other way round, so
// the context outlives the document.
struct LayerListTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};

    void SetUp() override { doc.Reset(300, 200); }

    // Appends the specs in order, so a spec's position becomes its layer index, and current is
    // such an index. The current layer is set last, once every enclosing folder exists, because
    // setting it also stores the layer's id in those folders as last active. A failed ASSERT here
    // leaves only this helper; the calling test carries on.
    void Build(const std::vector<TLayerListLayerSpec>& stack, int current)
    {
        for (const TLayerListLayerSpec& s : stack)
            ASSERT_NE(AppendStackLayer(doc, s.kind, s.id, s.parentId, s.flags, doc.GetWidth(), doc.GetHeight()),
                      nullptr);
        doc.SetCurrentLayer(current);
    }

    // Ids from the bottom layer to the top, so entry i belongs to layer index i.
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            ids.push_back(doc.GetLayer(i)->GetId());
        return ids;
    }
    // Parallel to Ids(): entry i is the parent id of the layer at index i.
    std::vector<int> ParentIds() const
    {
        std::vector<int> ids;
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            ids.push_back(doc.GetLayer(i)->GetParentId());
        return ids;
    }
};

// 0 A; 1 B in F; 2 F open; 3 D in C; 4 C closed; 5 E open and empty.
const std::vector<TLayerListLayerSpec> kPlacementStack = {
    {kLayer32bpp, 1, -1, ""}, {kLayer32bpp, 2, 3, ""}, {kLayerFolder, 3, -1, ""},
    {kLayer8bpp, 4, 5, ""},   {kLayerFolder, 5, -1, "c"}, {kLayerFolder, 6, -1, ""},
};

// The order matters: KindOf uses the value as an array index, and the full-document test runs from
// kAdd1 to kAddAdjust. A new entry needs a case in Add and a kind at the same position in KindOf.
enum EAdd { kAdd1, kAdd8, kAdd16, kAdd32, kAdd32Below, kAdd64Below, kAddFolder, kAddVector, kAddText, kAddPen,
            kAddAdjust };

// Turns a table entry into the matching document call. The index is an output: the call writes the
// new layer's position there, or -1 when it refuses. The last bool of the 32 and 64 bit calls asks
// for a place below the current layer, and the 0 for 8 and 16 bit asks for an ordinary layer
// rather than a mask.
CLayer* Add(CDocument& doc, EAdd add, int& index, bool intoFolder)
{
    switch (add) {
    case kAdd1: return doc.AddLayer1bpp(index, intoFolder);
    case kAdd8: return doc.AddLayer8bpp(index, intoFolder, 0);
    case kAdd16: return doc.AddLayer16bpp(index, intoFolder, 0);
    case kAdd32: return doc.AddLayer32bpp(index, intoFolder, false);
    case kAdd32Below: return doc.AddLayer32bpp(index, intoFolder, true);
    case kAdd64Below: return doc.AddLayer64bpp(index, intoFolder, true);
    case kAddFolder: return doc.AddFolder(index, intoFolder);
    case kAddVector: return doc.AddVectorLayer(index, intoFolder);
    case kAddText: return doc.AddTextLayer(index, intoFolder);
    case kAddPen: return doc.AddPenLayer(index, intoFolder);
    case kAddAdjust: return doc.AddAdjustLayer(index, intoFolder);
    }
    return nullptr;
}

int KindOf(EAdd add)
{
    // One kind per EAdd value, in the same order. The 32 bit kind stands twice because adding
    // above and adding below are separate entries.
    const int kinds[] = {kLayer1bpp,   kLayer8bpp,  kLayer16bpp, kLayer32bpp, kLayer32bpp, kLayer64bpp,
                         kLayerFolder, kLayerVector, kLayerText, kLayerPen,   kLayerAdjust};
    return kinds[add];
}

}  // namespace

// ---- Adding layers ----

TEST_F(LayerListTest, AddsGoAboveTheCurrentLayerOrIntoItsFolder)
{
    // Here current and index are list positions, while parentId is a layer id or -1.
    struct Case {
        int current;
        EAdd add;
        bool intoFolder;
        int index;
        int parentId;
    };
    // Example for the first row: the current layer is folder 3 at index 2. Its new top member
    // takes index 2 and pushes the folder up to index 3, so the result is index 2 with parent id
    // 3.
    const Case cases[] = {
        {2, kAdd1, true, 2, 3},         // open folder: its new top member
        {2, kAdd32, true, 2, 3},
        {2, kAddFolder, true, 2, 3},    // a folder with members is open for folders too
        {4, kAdd1, true, 5, -1},        // closed folder: above it, in its own parent
        {4, kAdd32, true, 5, -1},
        {5, kAddFolder, true, 6, -1},   // open but empty: a folder goes beside it
        {5, kAdd32, true, 5, 6},        // ... a layer into it
        {5, kAdd8, true, 5, 6},
        {1, kAdd1, true, 2, 3},         // above a member, in its folder
        {1, kAdd1, false, 2, -1},       // without intoFolder never in a folder
        {1, kAdd32, false, 2, -1},
        {1, kAdd32Below, true, 1, 3},   // below the current layer
        {0, kAdd64Below, true, 0, -1},
        {1, kAdd16, true, 2, 3},
        {1, kAddVector, true, 2, 3},
        {1, kAddText, true, 2, 3},
        {1, kAddPen, true, 2, 3},
        {1, kAddAdjust, true, 2, 3},
        {5, kAddAdjust, true, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "current " << c.current << " add " << c.add);
        // Each add changes the stack, so every case starts again from the same six layers with ids
        // 1 to 6.
        doc.Reset(300, 200);
        Build(kPlacementStack, c.current);
        // A value no add produces, so an index left unwritten shows up as a failure.
        int index = -9;
        CLayer* layer = Add(doc, c.add, index, c.intoFolder);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(doc.GetLayerCount(), 7);
        EXPECT_EQ(doc.GetLayer(index), layer);
        EXPECT_EQ(doc.GetCurrentLayerIndex(), index);
        // The new layer replaces the earlier selection instead of joining it.
        EXPECT_EQ(doc.GetLayers().GetSelectedIndices(), std::vector<int>{index});
        EXPECT_EQ(layer->GetParentId(), c.parentId);
        EXPECT_EQ(layer->GetKind(), KindOf(c.add));
        // The highest id in the stack is 6, and a new layer gets the highest id plus one.
        EXPECT_EQ(layer->GetId(), 7);
        EXPECT_EQ(layer->GetOwner(), &doc);
        // Whatever folder the layer was put into must be open, or the new current layer would sit
        // inside a closed folder.
        EXPECT_TRUE(doc.AreEnclosingFoldersOpen(index));
    }
}

TEST_F(LayerListTest, AddsIntoAnEmptyDocumentAndIntoAFullOne)
{
    // With nothing in the list there is no folder to enter, so intoFolder has no effect: the layer
    // lands at index 0, at top level, with id 1.
    for (EAdd add : {kAdd1, kAdd32, kAddFolder, kAddPen}) {
        doc.Reset(300, 200);
        int index = -9;
        CLayer* layer = Add(doc, add, index, true);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(doc.GetCurrentLayer(), layer);
        EXPECT_EQ(layer->GetId(), 1);
        EXPECT_TRUE(layer->IsTopLevel());
    }

    doc.Reset(8, 8);
    for (int i = 0; i < CDocument::kMaxLayers; ++i) {
        int index = -1;
        ASSERT_NE(doc.AddLayer1bpp(index, false), nullptr);
    }
    // The ids were handed out as 1, 2, 3 and so on without gaps, so the highest one equals the
    // number of layers.
    EXPECT_EQ(doc.GetMaxLayerId(), CDocument::kMaxLayers);
    for (int a = kAdd1; a <= kAddAdjust; ++a) {
        // Starts at a plausible position so that the -1 checked below must have been written by
        // the refused add.
        int index = 5;
        EXPECT_EQ(Add(doc, EAdd(a), index, true), nullptr) << a;
        EXPECT_EQ(index, -1);
    }
    EXPECT_EQ(doc.GetLayerCount(), CDocument::kMaxLayers);
    // Background and copy insertion obey the same limit as the ordinary adds.
    EXPECT_EQ(doc.AddBackgroundLayer(0xFF000000), nullptr);
    EXPECT_EQ(doc.InsertLayerCopyAbove(0, *doc.GetLayer(0)), nullptr);
    EXPECT_EQ(doc.GetLayerCount(), CDocument::kMaxLayers);
}

TEST_F(LayerListTest, NamesOfNewLayers)
{
    int index = -1;
    doc.AddLayer32bpp(index, true, false)->SetName(QStringLiteral("Layer1"));
    doc.AddLayer32bpp(index, true, false)->SetName(QStringLiteral("Layer3"));
    doc.AddLayer32bpp(index, true, false)->SetName(QStringLiteral("layer2"));
    // The lowest free number is taken, and the comparison is case-sensitive: "layer2" does not
    // occupy 2, so this layer becomes Layer2. The next one skips the used 3 and becomes Layer4.
    EXPECT_EQ(doc.AddLayer1bpp(index, true)->GetNameRef(), QStringLiteral("Layer2"));
    EXPECT_EQ(doc.AddLayer64bpp(index, true, false)->GetNameRef(), QStringLiteral("Layer4"));
    EXPECT_EQ(doc.AddTextLayer(index, true)->GetNameRef(), QStringLiteral("Layer5"));

    // The third argument picks the role of an 8 bit layer: 0 is ordinary, 1 a mask with masking
    // type 0, 2 a stencil with masking type 1. Each role has its own name prefix and its own
    // numbering.
    CLayer* mask = doc.AddLayer8bpp(index, true, 1);
    EXPECT_EQ(mask->GetNameRef(), QStringLiteral("Mask1"));
    EXPECT_TRUE(mask->IsMasking());
    EXPECT_EQ(mask->GetMaskingType(), 0);
    CLayer* stencil = doc.AddLayer8bpp(index, true, 2);
    EXPECT_EQ(stencil->GetNameRef(), QStringLiteral("Stencil1"));
    EXPECT_TRUE(stencil->IsMasking());
    EXPECT_EQ(stencil->GetMaskingType(), 1);
    CLayer* plain = doc.AddLayer8bpp(index, true, 0);
    // The mask and the stencil used up no Layer number, so the count goes on from Layer5 to
    // Layer6.
    EXPECT_EQ(plain->GetNameRef(), QStringLiteral("Layer6"));
    EXPECT_FALSE(plain->IsMasking());

    CLayer* folder = doc.AddFolder(index, true);
    EXPECT_EQ(folder->GetNameRef(), QStringLiteral("Folder1"));
    EXPECT_EQ(folder->GetBlendMode(), 0);
    EXPECT_EQ(doc.AddFolder(index, false)->GetNameRef(), QStringLiteral("Folder2"));
    // Adjustment layers start without a name, and so leave the Layer numbering alone as well.
    EXPECT_TRUE(doc.AddAdjustLayer(index, true)->GetNameRef().isEmpty());

    // A new 16-bit layer starts empty.
    CLayer* deep = doc.AddLayer16bpp(index, true, 1);
    EXPECT_EQ(deep->GetNameRef(), QStringLiteral("Layer7"));
    EXPECT_FALSE(deep->GetTiles16().HasTiles());
    EXPECT_TRUE(deep->GetTiles16().GetUsedRect().IsEmpty());
    // The argument 1 that makes an 8 bit layer a mask has no such effect on a 16 bit one.
    EXPECT_FALSE(deep->IsMasking());
}

TEST_F(LayerListTest, FolderInAnimationModeIsAFrame)
{
    // Three top-level layers, a top-level folder current.
    Build({{kLayer32bpp, 1, -1, ""}, {kLayer32bpp, 2, 3, ""}, {kLayerFolder, 3, -1, ""}, {kLayerFolder, 4, -1, ""}},
          3);
    // With the mode on, adding a folder while a top-level folder is current makes a new frame
    // beside it rather than a folder with an ordinary name.
    doc.GetAnimation()->SetEnabled(true);
    int index = -1;
    CLayer* frame = doc.AddFolder(index, true);
    // Indices 0, 2 and 3 are top level, which makes three frames, so the new one is number 4. It
    // goes directly above the current index 3.
    EXPECT_EQ(frame->GetNameRef(), textStatusW(kStatusFrame) + QStringLiteral(" 4"));
    EXPECT_EQ(index, 4);
    EXPECT_TRUE(frame->IsTopLevel());
    // Not a frame: the current layer is not a top-level folder.
    doc.SetCurrentLayer(1);
    // The frame made above took no Folder number, so numbering starts at 1.
    EXPECT_EQ(doc.AddFolder(index, true)->GetNameRef(), QStringLiteral("Folder1"));
}

TEST_F(LayerListTest, VectorAddSizesThePreview)
{
    doc.Reset(1000, 1000);
    doc.GetPreviewImage().Resize(200, 200);
    int index = -1;
    ASSERT_NE(doc.AddVectorLayer(index, true), nullptr);
    // Adding a vector layer sets up the preview source at a quarter of the document here: 1000 *
    // 0.25 = 250, although the preview image was sized to 200.
    EXPECT_EQ(doc.GetPreviewSource().Width(), 250);
    EXPECT_EQ(doc.GetPreviewSource().Height(), 250);
    EXPECT_DOUBLE_EQ(doc.GetPreviewScale(), 0.25);
}

TEST_F(LayerListTest, BackgroundCopyAndImageInsertions)
{
    // The ids are out of order on purpose for the checks below: the highest, 9, is in the middle,
    // so the next new layer must get 10 and not the top layer's id plus one.
    Build({{kLayer32bpp, 4, -1, ""}, {kLayer8bpp, 9, -1, ""}, {kLayer1bpp, 2, -1, ""}}, 1);

    CLayer* bg = doc.AddBackgroundLayer(0xFF336699);
    ASSERT_EQ(doc.GetLayer(0), bg);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
    EXPECT_EQ(doc.GetLayers().GetSelectedIndices(), std::vector<int>{0});
    EXPECT_EQ(bg->GetKind(), kLayer1bpp);
    EXPECT_EQ(bg->GetNameRef(), QStringLiteral("BG"));
    EXPECT_EQ(bg->GetColor(), 0xFF336699u);
    EXPECT_EQ(bg->GetId(), 10);
    // The fill is held without any allocated tile, yet each pixel read below, the last corner
    // (299, 199) included, comes back as 1.
    EXPECT_FALSE(bg->GetTiles1().HasTiles());
    for (const auto& p : {std::pair<int, int>{0, 0}, {299, 199}, {150, 130}}) {
        uint8_t bit = 0;
        bg->GetTiles1().GetPixel(&bit, p.first, p.second);
        EXPECT_EQ(bit, 1);
    }

    // The background now takes index 0, so the 32 bit layer with id 4 has moved to index 1.
    CLayer* source = doc.GetLayer(1);
    source->GetTiles32().SetPixel(5, 6, 0xFF102030);
    CLayer* copy = doc.InsertLayerCopyAbove(1, *source);
    ASSERT_EQ(doc.GetLayer(2), copy);
    uint32_t pixel = 0;
    copy->GetTiles32().GetPixel(&pixel, 5, 6);
    EXPECT_EQ(pixel, 0xFF102030u);
    // The copy keeps its source's id, so the list now holds id 4 twice. Whoever needs unique ids
    // has to assign a new one afterwards.
    EXPECT_EQ(copy->GetId(), source->GetId());

    // An image becomes a layer; the current layer and the selection stay.
    doc.SetCurrentLayer(3);
    // Selects a second layer beside the current one, so that indices 1 and 3 are selected before
    // the insertion.
    doc.GetLayers().SetSelected(1, true);
    CLayer* current = doc.GetCurrentLayer();
    CImageTile8 image8;
    ASSERT_TRUE(image8.Resize(140, 130));
    image8.SetPixel(139, 129, 77);
    // The image that is not null decides the kind of the layer. The layer takes the size of the
    // image, 140 x 130, not that of the document.
    CLayer* fromImage = doc.InsertLayerFromImages(0, nullptr, &image8, nullptr);
    ASSERT_EQ(doc.GetLayer(0), fromImage);
    EXPECT_EQ(fromImage->GetKind(), kLayer8bpp);
    EXPECT_EQ(fromImage->GetWidth(), 140);
    // The highest id is the background's 10, so this layer gets 11.
    EXPECT_EQ(fromImage->GetId(), 11);
    EXPECT_EQ(fromImage->GetNameRef(), QStringLiteral("Layer1"));
    EXPECT_EQ(fromImage->GetOwner(), &doc);
    uint8_t v = 0;
    fromImage->GetTiles8().GetPixel(&v, 139, 129);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(doc.GetCurrentLayer(), current);
    // Inserting at index 0 moves everything up by one, so the selected 1 and 3 become 2 and 4 and
    // still mean the same layers.
    EXPECT_EQ(doc.GetLayers().GetSelectedIndices(), (std::vector<int>{2, 4}));
    // Without any image there is nothing to build from: the call returns null and the list keeps
    // its six layers.
    EXPECT_EQ(doc.InsertLayerFromImages(0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(doc.GetLayerCount(), 6);
}

TEST_F(LayerListTest, MasksMaterialsAndClipping)
{
    Build({{kLayer32bpp, 1, -1, ""}, {kLayerVector, 2, -1, "k"}, {kLayerFolder, 3, -1, "k"},
           {kLayer32bpp, 4, -1, "k"}},
          0);

    // Join: the layer above is clipping and neither is a folder.
    const std::pair<int, bool> joins[] = {{0, true}, {1, false}, {2, false}, {3, false}};
    for (const auto& j : joins) {
        doc.SetCurrentLayer(j.first);
        // Starts as the opposite of the expected answer, so the test also proves that the call
        // writes its output.
        bool join = !j.second;
        // Only index 0 joins: the clipping vector layer is above it. Above index 1 is a folder,
        // index 2 is a folder itself, and index 3 has nothing above it.
        EXPECT_EQ(doc.ShouldJoinClipping(join), j.second) << j.first;
        EXPECT_EQ(join, j.second) << j.first;
    }
    CLayer* free = doc.GetLayer(0);
    // Hands back the layer it was given, null included, so it can be wrapped around an add that
    // may fail.
    EXPECT_EQ(CDocument::SetClippingIf(free, false), free);
    EXPECT_FALSE(free->IsClipping());
    CDocument::SetClippingIf(free, true);
    EXPECT_TRUE(free->IsClipping());
    EXPECT_EQ(CDocument::SetClippingIf(nullptr, true), nullptr);

    // A 32 bit layer takes no material, and neither does null; the vector layer below does and
    // keeps it in its object list.
    EXPECT_EQ(doc.AddMaterialToLayer(doc.GetLayer(0), 0), nullptr);
    EXPECT_EQ(doc.AddMaterialToLayer(nullptr, 0), nullptr);
    CMaterial* material = doc.AddMaterialToLayer(doc.GetLayer(1), 0);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetOwner(), &doc);
    EXPECT_EQ(doc.GetLayer(1)->GetObjectList().GetCount(), 1);

    // A mask applied to a 32-bit layer erases where it is full, then goes.
    doc.SetCurrentLayer(0);
    CLayer* layer = doc.GetLayer(0);
    layer->GetTiles32().SetPixel(10, 10, 0xFF00FF00);
    layer->GetTiles32().SetPixel(20, 10, 0xFF00FF00);
    EXPECT_FALSE(doc.ApplyCurrentMask());
    doc.AddCurrentMask();
    ASSERT_TRUE(layer->HasMask());
    CLayerMask* mask = layer->GetMask();
    // Adding a mask where one exists keeps the old object, so pointers to it and its contents stay
    // valid.
    doc.AddCurrentMask();
    EXPECT_EQ(layer->GetMask(), mask);
    // Only this pixel of the mask is full. The pixel at (20, 10) keeps the mask's initial value
    // and must come through unchanged.
    mask->GetImage().SetPixel(10, 10, 0xFFFF);
    EXPECT_TRUE(doc.ApplyCurrentMask());
    EXPECT_FALSE(layer->HasMask());
    uint32_t p = 0;
    layer->GetTiles32().GetPixel(&p, 10, 10);
    // Only the alpha byte is compared; the colour left under zero alpha is not part of the check.
    EXPECT_EQ(p >> 24, 0u);
    layer->GetTiles32().GetPixel(&p, 20, 10);
    EXPECT_EQ(p, 0xFF00FF00u);

    // A folder's mask reaches no pixels: it stays.
    doc.SetCurrentLayer(2);
    doc.AddCurrentMask();
    EXPECT_FALSE(doc.ApplyCurrentMask());
    EXPECT_TRUE(doc.GetLayer(2)->HasMask());
}

// ---- Ids ----

TEST_F(LayerListTest, IdsAndLookup)
{
    EXPECT_EQ(doc.GetMaxLayerId(), 0);
    // The value an empty list gives for the lowest id, so callers must not take it for an existing
    // layer's id.
    EXPECT_EQ(doc.GetMinLayerId(), 9999999);
    EXPECT_EQ(doc.GetNextLayerId(), 1);
    Build({{kLayer32bpp, 12, -1, ""}, {kLayer32bpp, 5, -1, ""}, {kLayer32bpp, 5, -1, ""}, {kLayer32bpp, 40, -1, ""}},
          0);
    EXPECT_EQ(doc.GetMaxLayerId(), 40);
    EXPECT_EQ(doc.GetMinLayerId(), 5);
    EXPECT_EQ(doc.GetNextLayerId(), 41);
    // Two layers share id 5, at indices 1 and 2, and the lookup returns the lower one.
    EXPECT_EQ(doc.FindLayerIndexById(5), 1);
    EXPECT_EQ(doc.FindLayerById(5), doc.GetLayer(1));
    EXPECT_EQ(doc.FindLayerIndexById(6), -1);
    EXPECT_EQ(doc.FindLayerById(-1), nullptr);
    // Even when a layer really carries -1 it is not found, because -1 means no layer.
    doc.GetLayer(0)->SetId(-1);
    EXPECT_EQ(doc.FindLayerIndexById(-1), -1);

    const std::vector<int> rowMap = {3, 1, 0};
    // A row inside the map gives its entry, so row 0 gives layer 3. A negative row gives 0, and a
    // row past the end gives the layer count, here 4, which is one past the top layer.
    const std::pair<int, int> rows[] = {{-5, 0}, {0, 3}, {2, 0}, {3, 4}, {100, 4}};
    for (const auto& r : rows)
        EXPECT_EQ(doc.MapRowToLayer(rowMap, r.first), r.second) << r.first;

    // Negative ids only: the highest id is 0.
    doc.Reset(10, 10);
    Build({{kLayer32bpp, -4, -1, ""}, {kLayer32bpp, -9, -1, ""}}, 0);
    EXPECT_EQ(doc.GetMaxLayerId(), 0);
    EXPECT_EQ(doc.GetMinLayerId(), -9);
}

TEST_F(LayerListTest, RebaseIdKeepsRelativeIdsAndFolders)
{
    Build({{kLayer32bpp, 5, 7, ""}, {kLayer32bpp, 6, 99, ""}, {kLayerFolder, 7, -1, ""}}, 0);
    TDocumentContext otherContext;
    CDocument other{otherContext};
    other.Reset(300, 200);
    struct Case {
        int index;
        int base;
        int id;
        int parentId;
    };
    // The lowest source id is 5, so the new id is base + id - 5 + 1. With base 20, ids 5, 6 and 7
    // become 21, 22 and 23, and parent 7 becomes 23 too, which keeps the copied layer in its
    // copied folder.
    const Case cases[] = {
        {0, 20, 21, 23},  // id - lowest + 1 = 1 above the base; the parent moves alike
        {1, 20, 22, -1},  // a parent the source lacks goes
        {2, 20, 23, -1},
        {0, 0, 1, 3},
    };
    for (const Case& c : cases) {
        int index = -1;
        CLayer* copy = other.GetLayers().AppendNewLayer(index);
        copy->CopyPropertiesFrom(*doc.GetLayer(c.index), &other);
        // The copy must already carry the source's properties. The source document is needed as
        // well, for its lowest id and to see whether the parent exists in it.
        copy->RebaseId(&doc, doc.GetLayer(c.index), c.base);
        EXPECT_EQ(copy->GetId(), c.id) << c.index;
        EXPECT_EQ(copy->GetParentId(), c.parentId) << c.index;
    }
}

TEST_F(LayerListTest, DuplicateIdsAreRepairedAndMembersFollowTheirFolder)
{
    // Two folders 7, each with members below it, two layers 3 and a third 7.
    Build(
        {
            {kLayer32bpp, 1, 7, ""},    // 0 in the lower 7
            {kLayer32bpp, 2, 7, ""},    // 1 in the lower 7
            {kLayerFolder, 7, -1, ""},  // 2 lower 7
            {kLayer32bpp, 10, 8, ""},   // 3 in folder 8
            {kLayerFolder, 8, 7, ""},   // 4 folder 8, a direct member of the upper 7
            {kLayer32bpp, 3, 7, ""},    // 5 direct member of the upper 7
            {kLayerFolder, 7, -1, ""},  // 6 upper 7
            {kLayer32bpp, 3, -1, ""},   // 7 twin of 5
            {kLayer32bpp, 7, -1, ""},   // 8 a third 7
        },
        0);
    doc.FixDuplicateIds();
    // The lowest holder of an id keeps it, and later ones get new ids above the highest, 10, going
    // upwards: the upper folder 7 becomes 11, the second 3 becomes 12 and the third 7 becomes 13.
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 7, 10, 8, 3, 11, 12, 13}));
    // The members below the lower folder still point to 7, while the direct members of the upper
    // one, indices 4 and 5, follow it to 11. Index 3 stays in folder 8, whose id did not change.
    EXPECT_EQ(ParentIds(), (std::vector<int>{7, 7, -1, 8, 11, 11, -1, -1, -1}));

    // A folder nested in its twin keeps the id and its own members; the twin takes its direct members.
    doc.Reset(300, 200);
    Build(
        {
            {kLayer32bpp, 1, 4, ""},    // 0 in the nested 4
            {kLayerFolder, 4, 4, ""},   // 1 the nested 4, a direct member of the upper one
            {kLayer32bpp, 2, 4, ""},    // 2 a direct member of the upper 4
            {kLayerFolder, 4, -1, ""},  // 3 the upper 4
        },
        0);
    doc.FixDuplicateIds();
    EXPECT_EQ(Ids(), (std::vector<int>{1, 4, 2, 5}));
    // Index 0 stays with the nested folder 4. The nested folder itself and index 2 belong to the
    // upper one, so both follow it to the new id 5.
    EXPECT_EQ(ParentIds(), (std::vector<int>{4, 5, 5, -1}));
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        for (int j = i + 1; j < doc.GetLayerCount(); ++j)
            EXPECT_NE(doc.GetLayer(i)->GetId(), doc.GetLayer(j)->GetId());
}

// ---- Folder tree ----

TEST_F(LayerListTest, FolderNestingAndInheritedFlags)
{
    // 0 a, 1 b in D, 2 D (draft) in N, 3 c in N, 4 N (locked, closed, pass-through) in H, 5 H hidden, 6 t top,
    // 7 x whose parent is missing, 8 y in P, 9 P a pass-through top folder.
    Build(
        {
            {kLayer32bpp, 1, -1, ""},
            {kLayer8bpp, 2, 30, "k"},
            {kLayerFolder, 30, 40, "d"},
            {kLayer1bpp, 3, 40, "m"},
            {kLayerFolder, 40, 50, "lcp"},
            {kLayerFolder, 50, -1, "hp"},
            {kLayer32bpp, 6, -1, ""},
            {kLayer32bpp, 7, 77, ""},
            {kLayer32bpp, 9, 80, ""},
            {kLayerFolder, 80, -1, "p"},
        },
        0);
    struct Case {
        int index;
        int depth;
        bool visible;
        bool locked;
        bool draft;
        // Whether all enclosing folders are open; a folder's own state does not count, so the
        // closed folder at index 4 is still true.
        bool open;
        // Index of the top-level layer at the end of the parent chain, or -1 when the chain never
        // reaches one.
        int frame;
        bool clipOrMask;
        std::vector<int> passThrough;  // ids, innermost first
    };
    // Example for index 1: its folders are 30, 40 and 50, so the depth is 3. It is hidden through
    // 50, locked through 40, a draft through 30, and not open because 40 is closed. Its chain is
    // 40 and 50, as 30 is not pass-through. Index 7 names a missing folder: depth 0, not visible,
    // no frame. The last two rows are outside the list.
    const Case cases[] = {
        {0, 0, true, false, false, true, 0, false, {}},
        {1, 3, false, true, true, false, 5, true, {40, 50}},
        {2, 2, false, true, true, false, 5, false, {}},
        {3, 2, false, true, false, false, 5, true, {40, 50}},
        {4, 1, false, true, false, true, 5, false, {}},
        {5, 0, false, false, false, true, 5, false, {}},
        {6, 0, true, false, false, true, 6, false, {}},
        {7, 0, false, false, false, true, -1, false, {}},
        {8, 1, true, false, false, true, 9, false, {80}},
        {9, 0, true, false, false, true, 9, false, {}},
        {10, 0, false, false, false, false, -1, false, {}},
        {-1, 0, false, false, false, false, -1, false, {}},
    };
    // Fills the chain stored in each layer. It has to run before the loop, which compares the
    // stored chain with a freshly computed one.
    doc.UpdatePassThroughChains(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(doc.GetLayerDepth(c.index), c.depth);
        EXPECT_EQ(doc.IsLayerVisible(c.index), c.visible);
        EXPECT_EQ(doc.IsLayerLocked(c.index), c.locked);
        EXPECT_EQ(doc.IsLayerOrAncestorDraft(c.index), c.draft);
        EXPECT_EQ(doc.AreEnclosingFoldersOpen(c.index), c.open);
        EXPECT_EQ(doc.GetFrameLayerIndex(c.index), c.frame);
        // Starts true, so a valid layer must write its own value, while an index outside the list
        // leaves the variable as it was.
        bool clip = true;
        EXPECT_EQ(doc.GetLayerDepthAndClip(c.index, clip), c.depth);
        EXPECT_EQ(clip, doc.GetLayer(c.index) ? c.clipOrMask : true);
        std::vector<int> chain;
        for (const CLayer* f : doc.GetPassThroughAncestors(c.index, false))
            chain.push_back(f->GetId());
        EXPECT_EQ(chain, c.passThrough);
        if (CLayer* layer = doc.GetLayer(c.index)) {
            std::vector<int> stored;
            for (const CLayer* f : layer->GetPassThroughChain())
                stored.push_back(f->GetId());
            EXPECT_EQ(stored, c.passThrough);
        }
    }
    // Only the direct parent: b's parent D is not pass-through.
    EXPECT_TRUE(doc.GetPassThroughAncestors(1, true).empty());
    // Folder 50 is pass-through too, but the walk stops after the direct parent, folder 40.
    EXPECT_EQ(doc.GetPassThroughAncestors(3, true).size(), 1u);

    EXPECT_TRUE(doc.IsInFolder(1, 30));
    EXPECT_TRUE(doc.IsInFolder(1, 50));
    EXPECT_FALSE(doc.IsInFolder(1, 80));
    // A folder does not count as being inside itself.
    EXPECT_FALSE(doc.IsInFolder(5, 50));
    EXPECT_TRUE(doc.IsInFolder(7, 77));  // its parent id, though no layer has it
    // Top-level layers have parent id -1, but that names no folder.
    EXPECT_FALSE(doc.IsInFolder(0, -1));
    // Members of nested folders are included, in ascending index order, and the folder itself is
    // left out.
    EXPECT_EQ(doc.GetFolderContents(5), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(doc.GetFolderContents(2), std::vector<int>{1});
    EXPECT_TRUE(doc.GetFolderContents(0).empty());
    EXPECT_TRUE(doc.GetFolderContents(10).empty());
    // Indices 0, 5, 6 and 9. Index 7 is not counted, although its folder does not exist.
    EXPECT_EQ(doc.CountTopLevelLayers(), 4);

    doc.OpenEnclosingFolders(1);
    EXPECT_TRUE(doc.GetLayer(4)->IsFolderOpen());
    EXPECT_TRUE(doc.AreEnclosingFoldersOpen(1));

    // Clears the marks first, so that the ones found afterwards come from the single touch below.
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        doc.GetLayer(i)->SetChanged(false);
    doc.TouchLayerAndParents(doc.GetLayer(1));
    std::vector<int> touched;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        if (doc.GetLayer(i)->IsChanged())
            touched.push_back(i);
    // The layer and its three folders, but not index 3, which merely shares a folder with it.
    EXPECT_EQ(touched, (std::vector<int>{1, 2, 4, 5}));
}

TEST_F(LayerListTest, DamagedParentChainsEndEveryWalk)
{
    // 0 x in A; 1 A in B; 2 B in A (a loop); 3 S its own parent; 4 y in S.
    Build({{kLayer32bpp, 1, 10, ""},
           {kLayerFolder, 10, 20, "l"},
           {kLayerFolder, 20, 10, ""},
           {kLayerFolder, 30, 30, ""},
           {kLayer32bpp, 2, 30, ""}},
          0);
    // The walk goes through A and B and stops when it would meet A again, so each folder counts
    // once. From A itself only B counts, which gives 1.
    EXPECT_EQ(doc.GetLayerDepth(0), 2);
    EXPECT_EQ(doc.GetLayerDepth(1), 1);
    EXPECT_EQ(doc.GetLayerDepth(3), 0);
    EXPECT_EQ(doc.GetLayerDepth(4), 1);
    EXPECT_TRUE(doc.IsLayerVisible(0));
    EXPECT_TRUE(doc.IsLayerLocked(0));
    EXPECT_TRUE(doc.IsLayerLocked(2));
    EXPECT_FALSE(doc.IsLayerLocked(4));
    EXPECT_FALSE(doc.IsLayerOrAncestorDraft(0));
    EXPECT_TRUE(doc.AreEnclosingFoldersOpen(0));
    // No layer in the loop is top level, so there is no frame, unlike a sound chain, which ends at
    // one.
    EXPECT_EQ(doc.GetFrameLayerIndex(0), -1);
    EXPECT_EQ(doc.GetFrameLayerIndex(4), -1);
    EXPECT_TRUE(doc.IsInFolder(0, 20));
    EXPECT_FALSE(doc.IsInFolder(0, 99));
    // B is in A and A is in B, yet A is not listed among its own contents.
    EXPECT_EQ(doc.GetFolderContents(1), (std::vector<int>{0, 2}));
    EXPECT_EQ(doc.GetFolderContents(3), std::vector<int>{4});
    EXPECT_TRUE(doc.GetPassThroughAncestors(0, false).empty());
    doc.UpdatePassThroughChains(false);
    doc.OpenEnclosingFolders(0);
    doc.TouchLayerAndParents(doc.GetLayer(0));
    doc.SetCurrentLayer(0);
    // Making a layer current stores its id in each folder on the way up; in a loop both folders
    // get it, and then the walk ends.
    EXPECT_EQ(doc.GetLayer(1)->GetLastActiveId(), 1);
    EXPECT_EQ(doc.GetLayer(2)->GetLastActiveId(), 1);
    doc.SetCurrentLayer(4);
    EXPECT_EQ(doc.GetLayer(3)->GetLastActiveId(), 2);

    // Adds next to a looping folder end too.
    doc.SetCurrentLayer(1);
    int index = -1;
    ASSERT_NE(doc.AddLayer32bpp(index, true, false), nullptr);
    // The current layer is folder A at index 1, so the new layer takes that place as its top
    // member. The folder's lock does not prevent the add.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(doc.GetLayer(1)->GetParentId(), 10);
}

// ---- Current layer and frames ----

TEST_F(LayerListTest, CurrentLayerFramesAndLastActiveMembers)
{
    // Frames: 0 A; 1 b, 2 c in F (3); 4 G empty folder.
    Build({{kLayer32bpp, 1, -1, ""},
           {kLayer32bpp, 2, 5, ""},
           {kLayer32bpp, 3, 5, ""},
           {kLayerFolder, 5, -1, ""},
           {kLayerFolder, 6, -1, ""}},
          2);
    CLayer* folder = doc.GetLayer(3);
    // Build made the layer at index 2 current, so its folder already remembers id 3.
    EXPECT_EQ(folder->GetLastActiveId(), 3);
    folder->SetLastActiveId(-1);
    doc.ActivateFrame(3);  // no member remembered: the lowest member
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 1);
    doc.SetCurrentLayer(2);
    doc.ActivateFrame(0);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
    doc.ActivateFrame(3);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 2);
    doc.ActivateFrame(4);  // an empty folder: the folder itself
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 4);
    folder->SetLastActiveId(77);  // the remembered member is gone: the lowest member
    doc.SetCurrentLayer(0);
    doc.ActivateFrame(3);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 1);
    // There is no layer at index 9, so the current layer stays.
    doc.ActivateFrame(9);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 1);

    doc.SelectLayerById(3);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 2);
    doc.SelectLayerById(42);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 2);

    // Frame steps wrap; the animation frame follows the current layer while the mode is on.
    CAnimation& animation = *doc.GetAnimation();
    animation.SetEnabled(true);
    // Brings the animation's current frame in line with the current layer after the mode has been
    // switched on.
    doc.RefreshCurrentLayer();
    // This is a position in the frame list {0, 3, 4}, not a layer index: the current layer 2 is in
    // the folder at index 3, which is entry 1. The next and previous frames below are layer
    // indices.
    EXPECT_EQ(animation.GetCurrentFrame(), 1);
    std::vector<int> frames;
    animation.GetFrames(frames);
    EXPECT_EQ(frames, (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(animation.GetNextFrame(), 4);
    EXPECT_EQ(animation.GetPrevFrame(), 0);
    doc.StepFrame(true);  // into G, which has no member: G itself
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 4);
    doc.StepFrame(false);
    // Stepping back enters the folder at the member it remembers, index 2, not at its lowest one.
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 2);
    doc.StepFrame(false);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
    EXPECT_EQ(animation.GetCurrentFrame(), 0);
    doc.StepFrame(false);  // wraps to the last frame, and on past it
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 4);
    // Id 2 is the layer at index 1, so the step down from the last frame has to land there.
    folder->SetLastActiveId(2);
    doc.StepFrame(false);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 1);
    EXPECT_EQ(animation.GetCurrentFrame(), 1);

    // One frame: nothing moves.
    doc.Reset(300, 200);
    Build({{kLayer32bpp, 2, 5, ""}, {kLayerFolder, 5, -1, ""}}, 0);
    doc.StepFrame(true);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
}

TEST_F(LayerListTest, FrameStepsAndFrameSelectionEnterTheSameLayer)
{
    // Frames: 0 A; 1 x in S (2), 3 b in F (4); 5 G an empty folder; 6 B.
    const std::vector<TLayerListLayerSpec> stack = {
        {kLayer32bpp, 1, -1, ""}, {kLayer32bpp, 2, 3, ""},  {kLayerFolder, 3, 5, ""}, {kLayer32bpp, 4, 5, ""},
        {kLayerFolder, 5, -1, ""}, {kLayerFolder, 6, -1, ""}, {kLayer32bpp, 7, -1, ""}};
    struct Case {
        const char* what;
        int remembered;  // F's remembered id; -2 keeps what the build left
        int from;
        bool up;
        int entered;
    };
    // In the second row the lowest member is x at index 1, although it lies one folder deeper, in
    // S. The fourth row remembers id 1, which exists but is outside F, so it is ignored just like
    // a deleted layer.
    const Case cases[] = {
        {"remembered member", 4, 0, true, 3},
        {"nothing remembered: lowest member that is no folder", -1, 0, true, 1},
        {"remembered layer deleted", 77, 0, true, 1},
        {"remembered layer now in another frame", 1, 0, true, 1},
        {"remembered id is a folder", 3, 0, true, 1},
        {"empty folder: the folder itself", -2, 3, true, 5},
        {"down from the first frame wraps to the last", -2, 0, false, 6},
        {"down into the empty folder", 4, 6, false, 5},
    };
    for (const Case& c : cases) {
        // Runs every case through both functions, stepping and selecting, since they have to enter
        // the same layer.
        for (int road = 0; road < 2; ++road) {
            doc.Reset(300, 200);
            Build(stack, c.from);
            // Has to come after Build, which itself makes a layer current and may overwrite what
            // the folder remembers.
            if (c.remembered != -2)
                doc.GetLayer(4)->SetLastActiveId(c.remembered);
            if (road == 0)
                doc.StepFrame(c.up);
            else
                doc.SelectAnimationFrame(c.up);
            EXPECT_EQ(doc.GetCurrentLayerIndex(), c.entered) << c.what << (road == 0 ? " (step)" : " (select)");
        }
    }
    // The empty folder current, both roads leave it.
    doc.Reset(300, 200);
    Build(stack, 5);
    doc.StepFrame(true);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 6);
    // The step above moved to index 6, so the start is restored before the second function is
    // tried.
    doc.SetCurrentLayer(5);
    doc.SelectAnimationFrame(true);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 6);
}

// ---- Halftone tiles ----

TEST_F(LayerListTest, HalftoneTilesFollowThePatternAndTheOffset)
{
    int index = -1;
    CLayer* layer = doc.AddLayer8bpp(index, true, 0);
    // Turning the halftone on is what gives the layer its patterns; the reference below relies on
    // them.
    layer->SetHalftone(1, 60, true);
    ASSERT_NE(layer->GetHalftonePatterns(), nullptr);
    const CHalftonePatterns& patterns = *layer->GetHalftonePatterns();
    CImageTile8& tone = layer->GetTiles8();
    // Fills the middle tile with varied tones, while the tiles on either side get one value each.
    // This way the renderer is tested both on tiles with pixels and on uniform ones.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            tone.SetPixel(128 + x, y, uint8_t((x * 7 + y * 3) & 255));
    tone.SetTileValue(0, 0, 100);
    tone.SetTileValue(2, 0, 255);
    CImageTile1& bits = layer->GetTiles1();

    for (const auto& offset : {std::pair<int, int>{0, 0}, {-130, -7}, {-256, 0}}) {
        SCOPED_TRACE(::testing::Message() << offset.first << "," << offset.second);
        layer->SetOffset(offset.first, offset.second);
        const int cx = patterns.GetCellWidth() * 2, cy = patterns.GetCellHeight() * 2;
        // Turns a negative offset into the matching positive shift within the repeat of two cells.
        // The % operator keeps the sign: with cx 48, for example, -130 % 48 is -34, giving 14. An
        // exact multiple gives 0, not cx, and offsets of zero or more need no shift here.
        const int phaseX = offset.first < 0 && offset.first % cx ? cx + offset.first % cx : 0;
        const int phaseY = offset.second < 0 && offset.second % cy ? cy + offset.second % cy : 0;
        // Removes the dots drawn for the previous offset, so that only this pass is compared.
        bits.Clear();
        // The area covers three whole tiles of 128 pixels, though the layer is only 300 wide; the
        // comparison below stops at that width.
        RenderHalftoneTiles(patterns, bits, tone, TRect(0, 0, 384, 128), offset.first, offset.second);
        int mismatches = 0, inkedInUniformTile = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 300; ++x) {
                uint8_t v = 0, bit = 0;
                tone.GetPixel(&v, x, y);
                bits.GetPixel(&bit, x, y);
                // Counts the differences instead of checking each pixel, so a wrong pattern gives
                // one failure and not thousands.
                mismatches += bit != patterns.DotAt(x + phaseX, y + phaseY, v);
                inkedInUniformTile += x < 128 ? bit : 0;
            }
        EXPECT_EQ(mismatches, 0);
        // The first tile has the single tone 100, so it must come out partly inked. This rules out
        // a blank or solid result that would merely agree with an equally blank or solid
        // reference.
        EXPECT_GT(inkedInUniformTile, 0);
        EXPECT_LT(inkedInUniformTile, 128 * 128);
    }
}
