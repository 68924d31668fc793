/*
 * Exercises the document model through its public calls and checks the state each call leaves
 * behind. Most cases run on a fixture that pairs a fresh document with its own context, size it
 * through Reset or one of the Init calls, append layers, and then read back sizes, ids, caches and
 * pixels. Reset is the usual first step because a newly built document is 10 by 10 and has no
 * selection. The key-state provider and the composite hooks are reached through free functions, so
 * they are shared with whatever else runs in the process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "core/util/progress.h"
#include "document/animation.h"
#include "document/document.h"
#include "fileio/base/color_manager.h"
#include "render/base/composite_cache.h"
#include "render/base/composite_hooks.h"
#include "render/base/overlay_list.h"
#include "tools/base/selection.h"

using namespace koru;

namespace {

// The order matters to the tests that append the whole list: on an empty document a kind's place
// here is its layer index, so index 3 is the 32-bit layer. The layer counts of 10 and 12 expected
// further down also follow from these ten entries.
constexpr int kAllKinds[] = {kLayer1bpp,  kLayer8bpp,   kLayer16bpp, kLayer32bpp, kLayer64bpp,
                             kLayerFolder, kLayerVector, kLayerText,  kLayerPen,   kLayerAdjust};

// The context is declared before the document because members are built in order and destroyed in
// reverse. The document keeps pointers into the context, so it has to be the first of the two to
// go.
struct DocumentTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};

    // A layer of the kind appended on top, as the readers append them.
    CLayer* Append(int kind)
    {
        // The index is an output of AppendNewLayer and is not used here. Create runs before SetId,
        // and the id is the highest one present plus 1; an empty document reports 0, so the first
        // three layers get ids 1, 2 and 3. A failed append comes back as null for the caller to
        // check.
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        if (layer) {
            layer->Create(kind, doc.GetWidth(), doc.GetHeight(), &doc);
            layer->SetId(doc.GetMaxLayerId() + 1);
        }
        return layer;
    }
};

}  // namespace

// Pins the state straight after construction, with no Reset. The selection count of 0 is
// particular to this state, since Reset leaves one selection behind.
TEST_F(DocumentTest, FreshDocument)
{
    EXPECT_EQ(doc.GetWidth(), 10);
    EXPECT_EQ(doc.GetHeight(), 10);
    EXPECT_EQ(doc.GetDpi(), 600);
    EXPECT_EQ(doc.GetName(), QStringLiteral("Untitled"));
    EXPECT_EQ(doc.GetLayerCount(), 0);
    EXPECT_EQ(doc.GetCurrentLayer(), nullptr);
    EXPECT_EQ(doc.GetSelectionCount(), 0);
    EXPECT_EQ(doc.GetCurrentSelection(), nullptr);
    EXPECT_EQ(doc.GetBgColor(), 0xFFFFFFFFu);
    EXPECT_TRUE(doc.IsCheckerBg());
    EXPECT_FALSE(doc.IsCheckerDark());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetEditCounter(), 0);
    EXPECT_EQ(doc.GetBackupLayerId(), -1);
    EXPECT_DOUBLE_EQ(doc.GetPreviewScale(), 0.25);
    EXPECT_FALSE(doc.IsBusy());
    EXPECT_FALSE(doc.IsDeepColor());
    EXPECT_FALSE(doc.IsObjectEditActive());
    EXPECT_EQ(doc.GetObjectEditIndex(), -1);
    ASSERT_NE(doc.GetAnimation(), nullptr);
    EXPECT_EQ(doc.GetAnimation()->GetDocument(), &doc);
    EXPECT_FALSE(doc.GetAnimation()->IsEnabled());
    EXPECT_EQ(doc.GetCompositeCache()->GetDocument(), &doc);
    EXPECT_TRUE(doc.GetCompositeCache()->Dirty().IsEmpty());
    EXPECT_EQ(doc.GetCompositor()->document, &doc);
    EXPECT_EQ(doc.GetOverlays()->GetCount(), 0);
    EXPECT_FALSE(doc.GetColorManager()->IsEnabled());
    EXPECT_FALSE(doc.GetColorManager()->IsCmykView());
    EXPECT_TRUE(doc.GetColorManager()->IsBlackPointCompensation());
    const TComicGuide& g = doc.GetComicGuide();
    EXPECT_FALSE(g.visible);
    EXPECT_DOUBLE_EQ(g.nuritashi, 0.3);
    EXPECT_DOUBLE_EQ(g.innerWidth, 5.0);
    EXPECT_DOUBLE_EQ(g.outerHeight, 10.0);
    EXPECT_EQ(g.outerWidthUnit, TComicGuide::kUnitCm);
}

// The document can be given four separate objects or one context that bundles them, and either way
// hands back the very same addresses. In the first half the document dies in the inner block while
// the four stack objects live on, so it must not delete them.
TEST(Document, ContextObjectsAreStoredNotOwned)
{
    TToolState tool;
    CPaintContext paint;
    CSnapRuler snap;
    CViewOptions view;
    {
        CDocument doc(&tool, &paint, &snap, &view);
        EXPECT_EQ(doc.GetToolState(), &tool);
        EXPECT_EQ(doc.GetPaintContext(), &paint);
        EXPECT_EQ(doc.GetSnapRuler(), &snap);
        EXPECT_EQ(doc.GetViewOptions(), &view);
    }
    TDocumentContext context;
    CDocument priv(context);
    EXPECT_EQ(priv.GetToolState(), &context.toolState);
    EXPECT_EQ(priv.GetPaintContext(), &context.paintContext);
    EXPECT_EQ(priv.GetSnapRuler(), &context.snapRuler);
    EXPECT_EQ(priv.GetViewOptions(), &context.viewOptions);
}

TEST_F(DocumentTest, Accessors)
{
    // Zero and negative resolutions fall back to 600, while 1 is the smallest value tried that is
    // kept as given.
    const int dpis[][2] = {{0, 600}, {-5, 600}, {1, 1}, {350, 350}};
    for (const auto& d : dpis) {
        doc.SetDpi(d[0]);
        EXPECT_EQ(doc.GetDpi(), d[1]);
    }
    doc.SetName(QStringLiteral("page"));
    EXPECT_EQ(doc.GetName(), QStringLiteral("page"));
    doc.SetModified();
    EXPECT_TRUE(doc.IsModified());
    doc.ClearModified();
    EXPECT_FALSE(doc.IsModified());
    // Two steps up and one down leave 1, which shows a counter and not a flag.
    doc.IncEditCounter();
    doc.IncEditCounter();
    doc.DecEditCounter();
    EXPECT_EQ(doc.GetEditCounter(), 1);
    doc.SetRevision(4);
    doc.IncRevision();
    EXPECT_EQ(doc.GetRevision(), 5);
    doc.SetCreateTime(1234567890123);
    EXPECT_EQ(doc.GetCreateTime(), 1234567890123);
    doc.SetObjectEdit(true, 3);
    EXPECT_TRUE(doc.IsObjectEditActive());
    EXPECT_EQ(doc.GetObjectEditIndex(), 3);
    // The active anchor is the vertex-edit state.
    doc.SetActiveAnchor(true, 7);
    EXPECT_TRUE(doc.IsObjectEditActive());
    EXPECT_EQ(doc.GetObjectEditIndex(), 7);
    doc.SetActiveAnchor(false, -1);
    EXPECT_FALSE(doc.IsObjectEditActive());
    EXPECT_EQ(doc.GetObjectEditIndex(), -1);
    doc.SetObjectShift(true);
    EXPECT_TRUE(doc.IsObjectShift());
    doc.SetShowActiveOnly(true);
    EXPECT_TRUE(doc.IsShowActiveOnly());

    // Of the kinds 1 to 6 only 3 and 5 switch deep colour on. The sequence alternates so that 4
    // and 6 must also switch it off again: the flag is assigned on each call, not latched.
    const std::pair<int, bool> deep[] = {{1, false}, {2, false}, {3, true}, {4, false}, {5, true}, {6, false}};
    for (const auto& d : deep) {
        doc.SetDeepColorFromKind(d.first);
        EXPECT_EQ(doc.IsDeepColor(), d.second) << d.first;
    }
}

TEST_F(DocumentTest, SampleModifierKeysReadsTheKeyState)
{
    // Static storage lets the lambda read both flags without capturing them, so changing a flag
    // later changes what the installed provider reports.
    static bool shift = false, ctrl = false;
    SetKeyStateProvider([](int32_t key) { return key == kKeyShift ? shift : key == kKeyControl ? ctrl : false; });
    shift = true;
    doc.SampleModifierKeys();
    EXPECT_TRUE(doc.IsShiftAtPress());
    EXPECT_TRUE(doc.IsAxisLocked());
    EXPECT_FALSE(doc.IsCtrlAtPress());
    shift = false;
    ctrl = true;
    // The second sample has to overwrite the first one: Shift drops out, Ctrl comes in, and the
    // axis lock goes along with Shift both times.
    doc.SampleModifierKeys();
    EXPECT_FALSE(doc.IsShiftAtPress());
    EXPECT_FALSE(doc.IsAxisLocked());
    EXPECT_TRUE(doc.IsCtrlAtPress());
    // The object-tool flags follow the live keys too.
    doc.UpdateModifierKeys();
    EXPECT_FALSE(doc.IsObjectShift());
    EXPECT_TRUE(doc.IsObjectCtrl());
    shift = true;
    ctrl = false;
    doc.UpdateModifierKeys();
    EXPECT_TRUE(doc.IsObjectShift());
    EXPECT_FALSE(doc.IsObjectCtrl());
    // The provider does not belong to the document, so it is taken out again here; otherwise later
    // tests would keep reading these two flags.
    SetKeyStateProvider(nullptr);
}

TEST(Document, HalfPower)
{
    // Positive exponents give 0.5 to that power, so 3 gives 0.125. Zero and negative ones give
    // 1.0, meaning -3 does not turn into 8. Powers of two are exact in a double, which is why
    // plain equality is enough.
    const std::pair<int, double> cases[] = {{-3, 1.0}, {0, 1.0}, {1, 0.5}, {3, 0.125}, {10, 1.0 / 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(HalfPower(c.first), c.second) << c.first;
}

TEST_F(DocumentTest, ResetClampsAndMakesOneSelection)
{
    // Requested width and height, followed by the size expected after clamping.
    struct Case {
        int w, h, ew, eh;
    };
    // Each side is clamped on its own to 1..32760: 0 by 40000 becomes 1 by 32760, and 32761 loses
    // a single pixel.
    const Case cases[] = {{0, 40000, 1, 32760}, {-7, 5, 1, 5}, {800, 600, 800, 600}, {32761, 32760, 32760, 32760}};
    for (const Case& c : cases) {
        doc.Reset(c.w, c.h);
        EXPECT_EQ(doc.GetWidth(), c.ew);
        EXPECT_EQ(doc.GetHeight(), c.eh);
        EXPECT_EQ(doc.GetLayerCount(), 0);
        // The loop resets the same document four times, so a count of 1 also shows that the
        // earlier selection is replaced and not added to.
        ASSERT_EQ(doc.GetSelectionCount(), 1);
        CSelection* s = doc.GetCurrentSelection();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetOwner(), &doc);
        EXPECT_EQ(s->GetMask().Width(), c.ew);
        EXPECT_EQ(s->GetMask().Height(), c.eh);
        // The new mask has the canvas size but holds no tiles, so nothing is selected yet.
        EXPECT_FALSE(s->GetMask().HasTiles());
        EXPECT_EQ(doc.GetMergedCache().Width(), c.ew);
        EXPECT_EQ(doc.GetStrokeBuffers().coverage8.Height(), c.eh);
        EXPECT_EQ(doc.GetBackup16().Width(), c.ew);
        // The preview source is a quarter of the canvas, 800 giving 200. Integer division turns a
        // width of 1 into 0, hence the floor of 1.
        EXPECT_EQ(doc.GetPreviewSource().Width(), std::max(1, c.ew / 4));
        EXPECT_EQ(doc.GetCompositeCache()->Width(), c.ew);
    }
}

// Reset is selective. Resolution, name, background, snaps, guides and the guide's spread and
// nuritashi values survive; the guide's visibility is switched off and the overlays are dropped.
TEST_F(DocumentTest, ResetKeepsSettingsAndEmptiesOverlays)
{
    doc.SetDpi(300);
    doc.SetName(QStringLiteral("kept"));
    doc.SetBgColor(0xFF123456);
    doc.GetSnaps().emplace_back();
    doc.GetGuides().push_back(TGuide{1, 20.5});
    doc.GetComicGuide().visible = true;
    doc.GetComicGuide().spread = true;
    doc.GetComicGuide().nuritashi = 0.5;
    doc.GetOverlays()->Add();
    doc.Reset(100, 100);
    EXPECT_EQ(doc.GetDpi(), 300);
    EXPECT_EQ(doc.GetName(), QStringLiteral("kept"));
    EXPECT_EQ(doc.GetBgColor(), 0xFF123456u);
    EXPECT_EQ(doc.GetSnaps().size(), 1u);
    EXPECT_EQ(doc.GetGuides().size(), 1u);
    EXPECT_FALSE(doc.GetComicGuide().visible);
    EXPECT_TRUE(doc.GetComicGuide().spread);
    EXPECT_DOUBLE_EQ(doc.GetComicGuide().nuritashi, 0.5);
    EXPECT_EQ(doc.GetOverlays()->GetCount(), 0);
}

TEST_F(DocumentTest, ComicGuideFollowsTheCanvas)
{
    // 254 dpi is exactly 100 pixels per centimetre, so 1000 by 1400 pixels become an outer frame
    // of 10 by 14 cm. The inner frame is 3 cm smaller each way, 7 by 11. The resolution is set
    // first because Reset works these lengths out from it.
    doc.SetDpi(254);
    doc.Reset(1000, 1400);
    const TComicGuide& g = doc.GetComicGuide();
    EXPECT_NEAR(g.outerWidth, 10.0, 1e-12);
    EXPECT_NEAR(g.outerHeight, 14.0, 1e-12);
    EXPECT_NEAR(g.innerWidth, 7.0, 1e-12);
    EXPECT_NEAR(g.innerHeight, 11.0, 1e-12);
    EXPECT_EQ(g.innerWidthUnit, TComicGuide::kUnitCm);
    EXPECT_EQ(g.outerHeightUnit, TComicGuide::kUnitCm);
    EXPECT_FALSE(g.visible);
    EXPECT_NEAR(g.GetOuterWidthPixels(254), 1000.0, 1e-9);
    // 300 pixels at 254 dpi is 3.0 cm: narrower than 3.1 cm gives the 0.1 cm floor.
    doc.Reset(300, 1400);
    EXPECT_DOUBLE_EQ(doc.GetComicGuide().innerWidth, 0.1);
}

TEST(ComicGuide, LengthUnits)
{
    // At 600 dpi, 2.54 cm is one inch and gives 600 pixels, and 1.5 inches give 900. Units 0 and 9
    // are neither centimetres nor inches, and their value passes through as pixels.
    const struct {
        double value;
        int unit;
        double pixels;
    } cases[] = {{2.54, TComicGuide::kUnitCm, 600}, {1.5, TComicGuide::kUnitInch, 900}, {17, 0, 17}, {17, 9, 17}};
    for (const auto& c : cases)
        EXPECT_NEAR(ComicGuideLengthToPixels(c.value, c.unit, 600), c.pixels, 1e-9);
}

TEST_F(DocumentTest, InitSingleLayer)
{
    doc.InitSingleLayer(800, 600, kLayer32bpp);
    ASSERT_EQ(doc.GetLayerCount(), 1);
    CLayer* layer = doc.GetLayer(0);
    EXPECT_EQ(layer->GetKind(), kLayer32bpp);
    EXPECT_EQ(layer->GetNameRef(), QStringLiteral("Layer1"));
    // The single layer gets id 0, whereas layers added through the fixture's Append start at 1.
    EXPECT_EQ(layer->GetId(), 0);
    EXPECT_EQ(layer->GetParentId(), -1);
    EXPECT_EQ(layer->GetWidth(), 800);
    EXPECT_EQ(layer->GetOwner(), &doc);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
    EXPECT_TRUE(doc.GetLayers().IsSelected(0));
    EXPECT_FALSE(layer->IsHistogramStale());
    // The current-layer change backed the layer up and sized the layer-sized stroke pair.
    EXPECT_EQ(doc.GetBackupLayerId(), 0);
    EXPECT_EQ(doc.GetBackup32().Width(), 800);
    EXPECT_EQ(doc.GetStrokeBuffers().blur32.Width(), 800);
    EXPECT_EQ(doc.GetSelectionCount(), 1);

    // A second call starts over.
    doc.InitSingleLayer(20, 30, kLayer8bpp);
    ASSERT_EQ(doc.GetLayerCount(), 1);
    EXPECT_EQ(doc.GetLayer(0)->GetKind(), kLayer8bpp);
    EXPECT_EQ(doc.GetLayer(0)->GetNameRef(), QStringLiteral("Layer1"));
}

TEST_F(DocumentTest, InitFromImagesAndTiles)
{
    CImageTile1 tiles1;
    tiles1.Resize(130, 7);
    // A width of 130 puts two pixels into a second column of 128-pixel tiles. Writing at x = 129
    // therefore tests the narrow edge tile, where a mistake in the tile arithmetic would show.
    tiles1.SetPixel(129, 6, 1);
    CImageTile8 tiles8;
    tiles8.Resize(130, 7);
    tiles8.SetPixel(129, 6, 77);
    CImageTile32 tiles32;
    tiles32.Resize(130, 7);
    // This fills the whole second tile instead of one pixel; the reader below still finds its
    // colour at (129, 6).
    tiles32.SetTileValue(1, 0, 0xFF00FF00);
    CImageTile64 tiles64;
    tiles64.Resize(130, 7);
    tiles64.SetPixel(129, 6, 0xFFFF000100020003ull);
    CImage1 image1(130, 7);
    image1.Fill(0);
    image1.SetPixel(129, 6, 1);
    CImage8 image8(130, 7);
    image8.Fill(0);
    image8.SetPixel(129, 6, 77);
    CImage32 image32(130, 7);
    image32.Fill(0);
    image32.SetPixel(129, 6, 0xFF00FF00);

    // Shared by all seven sources. Each Init call must replace the previous document, so there is
    // exactly one layer every time, whatever came before.
    auto check = [&](int kind, auto read) {
        ASSERT_EQ(doc.GetLayerCount(), 1);
        const CLayer* layer = doc.GetLayer(0);
        EXPECT_EQ(layer->GetKind(), kind);
        EXPECT_EQ(doc.GetWidth(), 130);
        EXPECT_EQ(doc.GetHeight(), 7);
        EXPECT_EQ(layer->GetWidth(), 130);
        EXPECT_TRUE(read(*layer)) << kind;
        EXPECT_TRUE(doc.GetLayers().IsSelected(0));
        // The bounds are as coarse as the tiles. One set pixel at (129, 6) yields the whole edge
        // tile cut to the canvas: x from 128, 2 wide and 7 high.
        EXPECT_EQ(layer->GetBoundsCache(), TRect(128, 0, 2, 7));
    };
    auto bit = [](const CLayer& l) {
        uint8_t v = 0;
        l.GetTiles1().GetPixel(&v, 129, 6);
        // Starts at 1 so that the 0 must really be read from the image; a call that wrote nothing
        // would fail the check.
        uint8_t w = 1;
        l.GetTiles1().GetPixel(&w, 128, 6);
        return v == 1 && w == 0;
    };
    auto byte = [](const CLayer& l) {
        uint8_t v = 0;
        l.GetTiles8().GetPixel(&v, 129, 6);
        return v == 77;
    };
    auto colour = [](const CLayer& l) {
        uint32_t v = 0;
        l.GetTiles32().GetPixel(&v, 129, 6);
        return v == 0xFF00FF00;
    };
    auto deep = [](const CLayer& l) {
        uint64_t v = 0;
        l.GetTiles64().GetPixel(&v, 129, 6);
        return v == 0xFFFF000100020003ull;
    };
    doc.InitFromTiles1(tiles1);
    check(kLayer1bpp, bit);
    doc.InitFromTiles8(tiles8);
    check(kLayer8bpp, byte);
    doc.InitFromTiles32(tiles32);
    check(kLayer32bpp, colour);
    doc.InitFromTiles64(tiles64);
    check(kLayer64bpp, deep);
    doc.InitFromImage1(image1);
    check(kLayer1bpp, bit);
    doc.InitFromImage8(image8);
    check(kLayer8bpp, byte);
    doc.InitFromImage32(image32);
    check(kLayer32bpp, colour);
}

// The lowest free number is taken, not the highest plus one: with Layer1 and Layer3 present the
// answer is Layer2. The lower-case layer2 does not block it, so the comparison is case-sensitive.
// Once Layer2 exists too, the next free one is Layer4.
TEST_F(DocumentTest, MakeUniqueLayerName)
{
    doc.Reset(50, 50);
    EXPECT_EQ(doc.MakeUniqueLayerName(QStringLiteral("Layer")), QStringLiteral("Layer1"));
    Append(kLayer32bpp)->SetName(QStringLiteral("Layer1"));
    Append(kLayer32bpp)->SetName(QStringLiteral("Layer3"));
    Append(kLayer32bpp)->SetName(QStringLiteral("layer2"));
    EXPECT_EQ(doc.MakeUniqueLayerName(QStringLiteral("Layer")), QStringLiteral("Layer2"));
    Append(kLayer32bpp)->SetName(QStringLiteral("Layer2"));
    EXPECT_EQ(doc.MakeUniqueLayerName(QStringLiteral("Layer")), QStringLiteral("Layer4"));
    EXPECT_EQ(doc.MakeUniqueLayerName(QStringLiteral("Mask")), QStringLiteral("Mask1"));
}

TEST_F(DocumentTest, LayerLookupAndCurrentLayer)
{
    doc.Reset(50, 50);
    EXPECT_EQ(doc.GetMaxLayerId(), 0);
    CLayer* folder = Append(kLayerFolder);
    CLayer* inner = Append(kLayerFolder);
    CLayer* member = Append(kLayer32bpp);
    // Parents are recorded by id, not by index. This builds folder 1 holding folder 2 holding
    // layer 3.
    inner->SetParentId(folder->GetId());
    member->SetParentId(inner->GetId());
    EXPECT_EQ(doc.GetMaxLayerId(), 3);
    EXPECT_EQ(doc.FindLayerById(2), inner);
    EXPECT_EQ(doc.FindLayerById(-1), nullptr);
    EXPECT_EQ(doc.FindLayerById(9), nullptr);
    EXPECT_EQ(doc.GetLayer(3), nullptr);
    EXPECT_EQ(doc.GetLayer(-1), nullptr);

    // Indices outside the list are clamped to its ends, -3 to 0 and 5000 to 2. Each change also
    // reduces the selection to the one current layer.
    const std::pair<int, int> clamps[] = {{-3, 0}, {5000, 2}, {1, 1}};
    for (const auto& c : clamps) {
        doc.SetCurrentLayer(c.first);
        EXPECT_EQ(doc.GetCurrentLayerIndex(), c.second);
        EXPECT_EQ(doc.GetLayers().GetSelectedIndices(), std::vector<int>{c.second});
    }
    doc.SetCurrentLayer(2);
    // Making a pixel layer current writes its id into every folder above it, not just the direct
    // parent, so both folders now remember the member.
    EXPECT_EQ(folder->GetLastActiveId(), member->GetId());
    EXPECT_EQ(inner->GetLastActiveId(), member->GetId());
    // A current folder writes nothing.
    doc.SetCurrentLayer(1);
    EXPECT_EQ(folder->GetLastActiveId(), member->GetId());
    // A parent cycle does not hang the walk.
    folder->SetParentId(inner->GetId());
    doc.SetCurrentLayer(2);
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 2);
}

TEST_F(DocumentTest, AddSelectionStopsAtSixteen)
{
    doc.Reset(40, 30);
    // Reset has already made one selection, so fifteen more fit and the remaining five calls add
    // nothing. The last one that fitted, index 15, stays current.
    for (int i = 0; i < 20; ++i)
        doc.AddSelection(40, 30);
    EXPECT_EQ(doc.GetSelectionCount(), CDocument::kMaxSelections);
    EXPECT_EQ(doc.GetCurrentSelectionIndex(), CDocument::kMaxSelections - 1);
    const CSelection* s = doc.GetCurrentSelection();
    // The thumbnail is 50 wide and keeps the proportions, enlarging if necessary: 30 * 50 / 40 is
    // 37.5, cut to 37.
    EXPECT_EQ(s->GetThumbnail().Width(), 50);
    EXPECT_EQ(s->GetThumbnail().Height(), 37);
    EXPECT_EQ(doc.GetSelection(16), nullptr);
}

TEST_F(DocumentTest, CopySettings)
{
    TDocumentContext otherContext;
    CDocument other(otherContext);
    other.Reset(321, 123);
    other.SetModified();
    other.IncEditCounter();
    other.SetName(QStringLiteral("src"));
    other.GetComicGuide().spread = true;
    other.GetSnaps().emplace_back();
    other.GetGuides().push_back(TGuide{0, 3.0});
    other.SetCreateTime(99);
    other.SetRevision(7);
    other.SetDpi(72);
    other.SetCheckerBg(false);
    other.SetCheckerDark(true);
    other.SetBgColor(0xFF00FF00);
    doc.CopySettings(other);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetEditCounter(), 1);
    EXPECT_EQ(doc.GetName(), QStringLiteral("src"));
    EXPECT_TRUE(doc.GetComicGuide().spread);
    EXPECT_EQ(doc.GetSnaps().size(), 1u);
    EXPECT_EQ(doc.GetGuides().size(), 1u);
    EXPECT_EQ(doc.GetCreateTime(), 99);
    EXPECT_EQ(doc.GetRevision(), 7);
    // The canvas size is copied along with the settings, although this document was never reset to
    // it.
    EXPECT_EQ(doc.GetWidth(), 321);
    EXPECT_EQ(doc.GetHeight(), 123);
    EXPECT_EQ(doc.GetDpi(), 72);
    EXPECT_FALSE(doc.IsCheckerBg());
    // The dark checker flag was set on the source but does not come across, unlike the other
    // values set above.
    EXPECT_FALSE(doc.IsCheckerDark());
    EXPECT_EQ(doc.GetBgColor(), 0xFF00FF00u);
}

TEST_F(DocumentTest, RestorePreviewState)
{
    // The two images differ in size and fill so that a swap of the arguments would be noticed.
    CImage32 image(3, 2), source(5, 4);
    image.Fill(1);
    source.Fill(2);
    doc.RestorePreviewState(image, source, 0.125);
    EXPECT_EQ(doc.GetPreviewImage().Width(), 3);
    EXPECT_EQ(doc.GetPreviewSource().Height(), 4);
    EXPECT_DOUBLE_EQ(doc.GetPreviewScale(), 0.125);
}

TEST_F(DocumentTest, HousekeepingOverAllLayers)
{
    doc.Reset(300, 200);
    CLayer* a = Append(kLayer32bpp);
    CLayer* b = Append(kLayer64bpp);
    Append(kLayerFolder);
    // A canvas of 300 by 200 needs 3 by 2 tiles of 128 pixels a side. At 8 bytes a pixel a tile
    // takes 131072 bytes, so the 64-bit layer decides the maximum.
    EXPECT_EQ(doc.GetMaxLayerImageBytes(), 6 * 131072);
    EXPECT_FALSE(doc.AnyLayerHasDirtyCells());
    b->GetDirtyGrid().MarkRect(0, 0, 4, 4);
    EXPECT_TRUE(doc.AnyLayerHasDirtyCells());
    doc.ClearLayerWorkImages();
    EXPECT_FALSE(doc.AnyLayerHasDirtyCells());

    // Restoring puts the pre-edit tiles back into every layer.
    a->GetWork32();
    a->GetTiles32().SetTileValue(0, 0, 0xFFFFFFFF);
    // The tile was written directly, so its area is marked by hand; the restore goes by these
    // marks.
    a->GetDirtyGrid().MarkRect(1, 1, 1, 1);
    doc.RestoreAllDirtyTiles();
    EXPECT_EQ(a->GetTiles32().UniformValue(0, 0), 0u);

    a->Touch();
    b->Touch();
    doc.ClearLayerChangeMarks();
    EXPECT_FALSE(a->IsChanged());
    EXPECT_FALSE(b->IsChanged());

    doc.GetStrokeBuffers().coverage8.SetPixel(1, 1, 9);
    doc.GetStrokeBuffers().edgeFore8.SetPixel(1, 1, 9);
    doc.GetStrokeBuffers().work64a.SetPixel(1, 1, 9);
    doc.GetStrokeBuffers().blur32.SetPixel(1, 1, 9);
    b->GetDirtyGrid().MarkRect(0, 0, 4, 4);
    // This clears the coverage, edge and blur buffers but leaves the 64-bit work image and the
    // layers' dirty marks alone. ClearLiquifyWork below clears those two, so neither call stands
    // in for the other.
    doc.ClearStrokeWork(false);
    EXPECT_FALSE(doc.GetStrokeBuffers().coverage8.HasTiles());
    EXPECT_FALSE(doc.GetStrokeBuffers().edgeFore8.HasTiles());
    EXPECT_FALSE(doc.GetStrokeBuffers().blur32.HasTiles());
    EXPECT_TRUE(doc.GetStrokeBuffers().work64a.HasTiles());
    EXPECT_TRUE(doc.AnyLayerHasDirtyCells());
    doc.ClearLiquifyWork();
    EXPECT_FALSE(doc.GetStrokeBuffers().work64a.HasTiles());
    EXPECT_FALSE(doc.AnyLayerHasDirtyCells());
}

TEST_F(DocumentTest, ResolutionDependentsFollowTheDpi)
{
    doc.Reset(300, 200);
    CLayer* mono = Append(kLayer8bpp);
    mono->SetHalftone(1, 60, true);
    // A mid-grey tile gives the halftone something to screen. The result is looked for in the
    // layer's 1-bit image, which must have the canvas width and some content after the refresh.
    mono->GetTiles8().SetTileValue(0, 0, 128);
    doc.SetDpi(300);
    doc.RefreshResolutionDependents();
    EXPECT_EQ(mono->GetTiles1().Width(), 300);
    EXPECT_TRUE(mono->GetTiles1().HasTiles());
}

TEST_F(DocumentTest, MergedRowWithoutACompositorIsEmpty)
{
    doc.Reset(100, 100);
    // The test only means something while no compositor is registered, so that is asserted first.
    // Row 5 lies inside the canvas, and its null result therefore comes from the missing hook and
    // not from the range.
    ASSERT_EQ(GetCompositeHooks().compositeLayersSerial.load(), nullptr);
    EXPECT_EQ(doc.GetMergedRow(5, false), nullptr);
    EXPECT_EQ(doc.GetMergedRow(-1, false), nullptr);
}

TEST_F(DocumentTest, EveryLayerKindIsBuiltResetAndDestroyed)
{
    doc.Reset(300, 200);
    for (int kind : kAllKinds) {
        CLayer* layer = Append(kind);
        ASSERT_NE(layer, nullptr);
        // Every kind gets a mask, an edge effect, a material, a frame, a folder buffer and a work
        // image, whether or not it would normally carry them. Reset then has to tear all of that
        // down while one of the layers is current.
        layer->GetOrCreateMask(1);
        layer->GetEdgeEffect().SetKind(1);
        layer->GetObjectList().InsertNewMaterial(0);
        layer->GetFrameList().AddFrame(TComicFrameDesc(), true, true);
        layer->GetFolderBuffer(3)->Resize(20, 20);
        layer->GetWork64().SetPixel(1, 1, 1);
        layer->RefreshAll();
    }
    doc.SetCurrentLayer(3);
    EXPECT_EQ(doc.GetLayerCount(), 10);
    doc.Reset(100, 100);
    EXPECT_EQ(doc.GetLayerCount(), 0);
    // Appending the full set again shows that the layer list is still usable after being emptied.
    for (int kind : kAllKinds)
        Append(kind);
    EXPECT_EQ(doc.GetLayerCount(), 10);
}

TEST_F(DocumentTest, MaximumSizeDocumentHoldsOneLayerOfEachKind)
{
    doc.InitSingleLayer(CDocument::kMaxSide, CDocument::kMaxSide, kLayer32bpp);
    for (int kind : kAllKinds) {
        CLayer* layer = Append(kind);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetWidth(), CDocument::kMaxSide) << kind;
        // Writes the far corner pixel, the largest coordinate a document allows. A flat 8-bit
        // image of this size would need over 1 GB per layer, so the test depends on tiles being
        // stored just where something was written.
        layer->GetTiles8().SetPixel(CDocument::kMaxSide - 1, CDocument::kMaxSide - 1, 1);
    }
    CLayer* mask = Append(kLayer16bpp);
    ASSERT_NE(mask->GetOrCreateMask(1), nullptr);
    EXPECT_EQ(mask->GetMask()->GetWidth(), CDocument::kMaxSide);
    doc.SetCurrentLayer(doc.GetLayerCount() - 1);
    // One layer from InitSingleLayer, ten from the list and the masked one on top.
    EXPECT_EQ(doc.GetLayerCount(), 12);
    // 32760 pixels need 256 tiles a side. The product is 2 to the power 33, too large for 32 bits,
    // which is why the first factor is widened before multiplying.
    EXPECT_EQ(doc.GetMaxLayerImageBytes(), int64_t(256) * 256 * 131072);
}

TEST_F(DocumentTest, PastedLayersAreRenumberedFromTheBaseId)
{
    TDocumentContext clipContext;
    CDocument clip(clipContext);
    clip.Reset(50, 40);
    struct TIds {
        int id, parent;
    };
    // The first layer names parent 7 before layer 7 has been pasted, so the new parent id cannot
    // depend on what is already in the target. An id missing from the clipboard document becomes
    // -1, the same as no parent.
    const TIds layers[] = {{5, 7}, {6, 99}, {7, -1}, {8, 7}};  // 99 is not in the clipboard document
    for (const TIds& s : layers) {
        int index = -1;
        CLayer* layer = clip.GetLayers().AppendNewLayer(index);
        ASSERT_NE(layer, nullptr);
        layer->Create(kLayer32bpp, 50, 40, &clip);
        layer->SetId(s.id);
        layer->SetParentId(s.parent);
    }
    struct Expect {
        int id, parent;
    };
    const Expect expected[] = {{21, 23}, {22, -1}, {23, -1}, {24, 23}};  // base 20: id - 5 + 21
    for (int i = 0; i < 4; ++i) {
        CLayer* pasted = Append(kLayer32bpp);
        ASSERT_NE(pasted, nullptr);
        // The id given by Append is temporary and is overwritten here. The lookup of parents uses
        // the clipboard document, which must still be intact at this point.
        pasted->RenumberForPaste(clip, *clip.GetLayer(i), 20);
        EXPECT_EQ(pasted->GetId(), expected[i].id) << i;
        EXPECT_EQ(pasted->GetParentId(), expected[i].parent) << i;
    }
}

TEST_F(DocumentTest, LargestLayerAndLayerCopy)
{
    doc.Reset(300, 200);
    EXPECT_EQ(doc.GetLargestLayerBytes(), 0u);
    CLayer* small = Append(kLayer8bpp);
    CLayer* big = Append(kLayer32bpp);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    // The two pixels fall into different tiles, so the 32-bit layer holds two tiles against one
    // 8-bit tile in the small layer. The largest-layer figure counts memory in use, unlike the
    // size-based maximum tested earlier.
    big->GetTiles32().SetPixel(150, 150, 0xff102030u);
    big->GetTiles32().SetPixel(10, 10, 0xff102030u);
    small->GetTiles8().SetPixel(10, 10, 200);
    EXPECT_EQ(doc.GetLargestLayerBytes(), uint64_t(big->GetMemorySize()));
    EXPECT_GT(big->GetMemorySize(), small->GetMemorySize());

    EXPECT_EQ(doc.InsertLayerCopy(0, nullptr), nullptr);
    // The copy goes directly above the given index, so 1 puts it at 2. A null source, tried just
    // before, yields null.
    CLayer* copy = doc.InsertLayerCopy(1, big);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(doc.GetLayer(2), copy);
    uint32_t p = 0;
    copy->GetTiles32().GetPixel(&p, 150, 150);
    EXPECT_EQ(p, 0xff102030u);

    doc.SetHighDepthFlag(kLayer16bpp);
    EXPECT_TRUE(doc.IsDeepColor());
    doc.SetHighDepthFlag(kLayer32bpp);
    EXPECT_FALSE(doc.IsDeepColor());
}

TEST_F(DocumentTest, TransformableKindsAndTheFlattenState)
{
    doc.Reset(64, 48);
    for (int kind : kAllKinds) {
        const CLayer* layer = Append(kind);
        // The range leans on the numeric order of the kind constants: a kind inserted between
        // these two would be expected to be transformable as well.
        const bool expected = (kind >= kLayer1bpp && kind <= kLayerFolder) || kind == kLayerPen;
        EXPECT_EQ(layer->IsTransformable(), expected) << kind;
    }

    // The work images and scale come back as they were saved, whatever happened between.
    ASSERT_GT(doc.GetPreviewImage().Width(), 0);
    doc.GetPreviewImage().Fill(0xFF102030u);
    CDocument::TFlattenState saved;
    // The saved state needs pixels of its own. The preview is overwritten with 0 right afterwards,
    // and a shared buffer would bring that 0 back instead of the colour.
    doc.SaveFlattenState(saved);
    const double scale = doc.GetPreviewScale();
    doc.GetPreviewImage().Fill(0u);
    doc.GetPreviewSource().Resize(3, 3);
    // The document's own images are passed back in, so in effect this call just doubles the scale.
    doc.RestorePreviewState(doc.GetPreviewImage(), doc.GetPreviewSource(), scale * 2);
    doc.RestoreFlattenState(saved);
    EXPECT_EQ(doc.GetPreviewScale(), scale);
    uint32_t pixel = 0;
    doc.GetPreviewImage().GetPixel(&pixel, 0, 0);
    EXPECT_EQ(pixel, 0xFF102030u);
    // The saved state is read after the restore, so restoring must leave its images in place and
    // not move them out.
    EXPECT_EQ(doc.GetPreviewSource().Width(), saved.source.Width());
}

TEST(Document, MonoColorIsBlackBelowLuma128)
{
    // Green and blue have the same channel value but end up on opposite sides of the threshold, so
    // the channels are weighted; a plain average would give 85 for both. The result is opaque even
    // where the input alpha is 0.
    const struct {
        uint32_t colour;
        uint32_t expected;
    } cases[] = {
        {0xFF000000u, 0xFF000000u}, {0x00FFFFFFu, 0xFFFFFFFFu},  // alpha is not looked at
        {0xFF7F7F7Fu, 0xFF000000u}, {0xFF808080u, 0xFFFFFFFFu},  // grey 127 and 128
        {0xFF00FF00u, 0xFFFFFFFFu}, {0xFF0000FFu, 0xFF000000u},  // green is light, blue dark
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDocument::MonoColor(c.colour), c.expected) << std::hex << c.colour;
}
