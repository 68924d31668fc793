#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas/base/app_services.h"
#include "canvas_fixture.h"
#include "doc_compare.h"
#include "document/undo/undo_record.h"
#include "tools/base/selection.h"

namespace {

struct UndoApplyTest : CanvasFixture {
    // Runs push, then change; undo must give the state before, redo the state after, both with mask.
    void RoundTrip(const std::function<void()>& push, const std::function<void()>& change, int mask)
    {
        const TDocState before = Capture(doc);
        push();
        change();
        const TDocState after = Capture(doc);
        EXPECT_EQ(controller.Undo(), mask);
        EXPECT_TRUE(SameDocument(before, Capture(doc))) << "after undo";
        EXPECT_EQ(controller.Redo(), mask);
        EXPECT_TRUE(SameDocument(after, Capture(doc))) << "after redo";
        EXPECT_EQ(controller.Undo(), mask);
        EXPECT_TRUE(SameDocument(before, Capture(doc))) << "after the second undo";
    }
};

TEST_F(UndoApplyTest, PixelStepsOfEveryFormatRestoreTheirRectangle)
{
    Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer1bpp}, {kLayer64bpp}}, 0);
    for (int i = 0; i < 4; ++i)
        FillPattern(*Layer(i), i + 1);
    const TRect rect(100, 50, 90, 70);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        CLayer& layer = *Layer(i);
        RoundTrip(
            [&] {
                switch (layer.GetKind()) {
                case kLayer32bpp:
                    undo.PushRect32bpp(layer.GetTiles32(), rect, i, "Pen");
                    break;
                case kLayer8bpp:
                    undo.PushRect8bpp(layer.GetTiles8(), rect, i, "Pen");
                    break;
                case kLayer1bpp:
                    undo.PushRect1bpp(layer.GetTiles1(), rect, i, "Pen");
                    break;
                default:
                    undo.PushRect64bpp(layer.GetTiles64(), rect, i, "Pen");
                    break;
                }
            },
            [&] { FillPattern(layer, 40 + i, rect); }, 0x0011);
        // Only the aligned rectangle is repainted, at the layer offset, without a whole-view refresh.
        view.Reset();
        controller.Redo();
        EXPECT_EQ(view.renderCacheInvalidations, 0);
        ASSERT_FALSE(view.repaints.empty());
        EXPECT_EQ(view.repaints.back().x, 0);
        EXPECT_EQ(view.repaints.back().w, 256);
        controller.Undo();
    }
}

// One step of a kind: the stack it starts from, the push, then the change the command makes.
struct TStepCase {
    const char* name;
    std::vector<TCanvasLayerSpec> stack;
    int current;
    std::function<void(UndoApplyTest&)> prepare;  // may be null
    std::function<void(UndoApplyTest&)> push;
    std::function<void(UndoApplyTest&)> change;
    int mask;
};

TEST_F(UndoApplyTest, EveryStepKindUndoesToTheStateBeforeAndRedoesToTheStateAfter)
{
    const std::vector<TCanvasLayerSpec> three = {{kLayer32bpp}, {kLayer8bpp}, {kLayer32bpp}};
    const TRect rect(20, 30, 140, 90);
    const std::vector<TStepCase> cases = {
        {"dpi", three, 0, nullptr,
 [](UndoApplyTest& t) { t.undo.PushDpi(600, 350, "Resolution"); },
         [](UndoApplyTest& t) { t.doc.SetDpi(350); }, 0x0200},
        {"background", three, 0, nullptr,
 [](UndoApplyTest& t) { t.undo.PushBackground(&t.doc, "Change Background Color"); },
         [](UndoApplyTest& t) {
             t.doc.SetBgColor(0xFF102030);
             t.doc.SetCheckerBg(false);
         },
         0x0220},
        {"mask pixels", {{kLayer32bpp, 0, -1, "M"}}, 0, nullptr,
         [&](UndoApplyTest& t) { t.undo.PushRectMask(t.Layer(0)->GetMask()->GetImage(), rect, 0, "Mask"); },
         [&](UndoApplyTest& t) { FillMaskPattern(*t.Layer(0), 9, rect); }, 0x0011},
        {"one layer", three, 1, nullptr,
 [](UndoApplyTest& t) { t.undo.PushLayer(t.Layer(1), 1, "Text"); },
         [](UndoApplyTest& t) {
             FillPattern(*t.Layer(1), 17);
             t.Layer(1)->SetOpacity(40);
             t.Layer(1)->GetOrCreateMask(1);
         },
         0x08A0},
        {"layer flip", three, 2, nullptr,
         [](UndoApplyTest& t) { t.undo.PushLayerFlip(t.Layer(2), 2, t.doc.GetCurrentSelection(), "Flip"); },
         [](UndoApplyTest& t) {
             FillPattern(*t.Layer(2), 18);
             t.FillSelection(TRect(5, 5, 30, 30), 255, t.doc.GetCurrentSelection()->GetState());
         },
         0x08A0},
        {"folder", {{kLayer32bpp, 1, 3}, {kLayer8bpp, 2, 3}, {kLayerFolder, 3}, {kLayer32bpp, 4}}, 2, nullptr,
         [](UndoApplyTest& t) { t.undo.PushFolder(&t.doc, 0, 2, "Folder"); },
         [](UndoApplyTest& t) {
             FillPattern(*t.Layer(0), 5);
             FillPattern(*t.Layer(1), 6);
             t.Layer(2)->SetName(QStringLiteral("renamed"));
         },
         0x0AA0},
        {"layers with the selection", three, 0, nullptr,
         [](UndoApplyTest& t) { t.undo.PushLayers(&t.doc, {0, 2}, true, "Clear (Many)"); },
         [](UndoApplyTest& t) {
             FillValue(*t.Layer(0), 0);
             FillPattern(*t.Layer(2), 3);
             t.FillSelection(TRect(0, 0, 50, 50), 128);
         },
         0x0AA0},
        {"layer tiles", three, 0, nullptr,
         [&](UndoApplyTest& t) { t.undo.PushLayersTiles(&t.doc, {0, 1}, rect, false, "Clear (Many R)"); },
         [&](UndoApplyTest& t) {
             FillValue(*t.Layer(0), 0, rect);
             FillPattern(*t.Layer(1), 8, rect);
         },
         0x0AA0},
        {"layer moved in the list", {{kLayer32bpp, 1}, {kLayer8bpp, 2, 3}, {kLayerFolder, 3}}, 0, nullptr,
         [](UndoApplyTest& t) { t.undo.PushLayerInsert(&t.doc, 1, 0, "Layer (Insert)"); },
         [](UndoApplyTest& t) {
             t.doc.GetLayers().GetItems().Move(1, 0);
             t.doc.GetLayers().GetFlags().Move(1, 0);
             t.Layer(1)->SetParentId(3);
         },
         0x0820},
        {"layers reordered", {{kLayer32bpp, 1}, {kLayer8bpp, 2}, {kLayer1bpp, 3}, {kLayerFolder, 4}}, 1, nullptr,
         [](UndoApplyTest& t) { t.undo.PushLayerInserts(&t.doc, "Layer (Inserts)"); },
         [](UndoApplyTest& t) {
             t.doc.GetLayers().GetItems().MoveIndicesTo(4, {0, 1});
             t.Layer(2)->SetParentId(4);
             t.Layer(3)->SetParentId(4);
             t.doc.SetCurrentLayer(2);
         },
         0x0820},
        {"mask added", three, 0, nullptr,
 [](UndoApplyTest& t) { t.undo.PushLayerMask(0, "Layer Mask"); },
         [](UndoApplyTest& t) { t.doc.AddCurrentMask(); }, 0x08A0},
        {"mask removed", {{kLayer32bpp, 0, -1, "M"}}, 0,
         [](UndoApplyTest& t) {
             t.Layer(0)->Props().maskTarget = 1;
             FillMaskPattern(*t.Layer(0), 4);
         },
         [](UndoApplyTest& t) { t.undo.PushRemoveMask(t.Layer(0), 0, "Remove Mask"); },
         [](UndoApplyTest& t) { t.Layer(0)->RemoveMask(); }, 0x08A0},
        {"merge down", three, 2, nullptr,
         [](UndoApplyTest& t) { t.undo.PushMergeDown(t.Layer(2), 2, t.Layer(1), 1, false, "Merge Down"); },
         [](UndoApplyTest& t) { ASSERT_TRUE(t.doc.MergeDown(2)); }, 0x0820},
        {"properties", three, 1, nullptr,
         [](UndoApplyTest& t) {
             const CLayerEdgeEffect& e = t.Layer(1)->GetEdgeEffect();
             t.undo.PushLayerProps(1, t.Layer(1)->GetProps(), {e.GetKind(), e.GetWidth(), e.GetStrength()},
                                   "Opacity");
         },
         [](UndoApplyTest& t) {
             t.Layer(1)->SetOpacity(30);
             t.Layer(1)->SetClipping(true);
             t.Layer(1)->SetName(QStringLiteral("n"));
         },
         0x0AA0},
        {"properties of several layers", three, 0, nullptr,
         [](UndoApplyTest& t) { t.undo.PushLayersProps(&t.doc, {0, 2}, "Opacity2"); },
         [](UndoApplyTest& t) {
             t.Layer(0)->SetOpacity(1);
             t.Layer(2)->SetLocked(true);
         },
         0x0AA0},
        {"mask enable", {{kLayer32bpp, 0, -1, "M"}}, 0, nullptr,
         [](UndoApplyTest& t) { t.undo.PushLayerMaskEnable(t.Layer(0), 0, "Enable LM"); },
         [](UndoApplyTest& t) { t.Layer(0)->GetMask()->SetEnabled(false); }, 0x0AA0},
        {"visibility", three, 0, nullptr,
 [](UndoApplyTest& t) { t.undo.PushLayerVisible(&t.doc, "Layer Visible"); },
         [](UndoApplyTest& t) {
             t.Layer(0)->SetVisible(false);
             t.Layer(2)->SetVisible(false);
         },
         0x0AA0},
        {"layer deleted", three, 2, nullptr,
 [](UndoApplyTest& t) { t.undo.PushLayerDelete(t.Layer(2), 2, "Layer (Delete)"); },
         [](UndoApplyTest& t) { ASSERT_TRUE(t.doc.DeleteLayer(2)); }, 0x08A0},
        {"pen strokes moved", {{kLayerPen}}, 0,
         [](UndoApplyTest& t) {
             t.Layer(0)->GetPenStrokes().Strokes().push_back(TPenStroke{{{1, 2}, {3, 4}}, 2.0});
             t.Layer(0)->GetPenStrokes().Strokes().push_back(TPenStroke{{{5, 6}}, 1.0});
         },
         [](UndoApplyTest& t) { t.undo.PushMaterialState(0, 10, -4, {1}, "Move"); },
         [](UndoApplyTest& t) {
             TPointD& p = t.Layer(0)->GetPenStrokes().Strokes()[1].points[0];
             p.x += 10;
             p.y -= 4;
         },
         0x0011},
    };
    for (const TStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        undo.Clear();
        Build(c.stack, c.current);
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            if (Layer(i)->IsPixelLayer())
                FillPattern(*Layer(i), i + 1);
        if (c.prepare)
            c.prepare(*this);
        RoundTrip([&] { c.push(*this); }, [&] { c.change(*this); }, c.mask);
    }
}

}  // namespace
