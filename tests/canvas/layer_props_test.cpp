/*
 * Runs the commands that change layer opacity, flags, colour and mask state, and checks the undo
 * record they leave, the resulting layer values and, in some tests, the document as a whole. A
 * test builds a stack of layers, may select more layers beside the current one, then calls the
 * controller; the newest record tells the kind, caption and targets. Build must come before Select
 * and the command, because it empties the history that step counts are read from. The last test
 * runs the same commands through undo and redo on layers that hold pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "command_round_trip.h"
#include "doc_compare.h"
#include "document/layer_mask.h"

namespace {

using V = std::vector<int>;

// Build hides the fixture's method of the same name to end with an empty history and an unmodified
// document, so a step count or a modified flag comes from what the test did afterwards.
struct LayerPropsTest : CanvasFixture {
    void Build(const std::vector<TCanvasLayerSpec>& stack, int current)
    {
        CanvasFixture::Build(stack, current);
        undo.Clear();
        doc.ClearModified();
    }
    // The newest record sits one below the history's position. An empty history would give index
    // -1, so a test needs a recorded step before it calls this.
    const TUndoRecord& Last() const { return undo.UndoSide(undo.GetPosition() - 1); }
    // Adds to the selection and clears nothing. The current layer belongs to it without being
    // listed: with layer 2 current, Select({0}) yields the targets 0 and 2.
    void Select(const V& indices)
    {
        for (int i : indices)
            doc.GetLayers().SetSelected(i, true);
        doc.GetLayers().SyncSelection();
    }
};

// One command on the current layer alone, then on it and a second selected layer.
TEST_F(LayerPropsTest, OneAndSeveralLayerForms)
{
    struct Case {
        const char* single;
        const char* several;
        void (*run)(CToolController&);
        int (*value)(const CLayer&);
        int want;  // the value every changed layer ends with
    };
    const Case cases[] = {
        {"Opacity", "Opacity2", [](CToolController& c) { c.SetOpacity(77); },
         [](const CLayer& l) { return l.GetOpacity(); }, 77},
        {"Clipping", "Clipping2", [](CToolController& c) { c.SetClipping(); },
         [](const CLayer& l) { return int(l.IsClipping()); }, 1},
        {"Draft", "Draft2", [](CToolController& c) { c.SetDraft(); }, [](const CLayer& l) { return int(l.IsDraft()); },
         1},
        {"Locked", "Locked2", [](CToolController& c) { c.SetLocked(); },
         [](const CLayer& l) { return int(l.IsLocked()); }, 1},
        {"ProtectAlpha", "ProtectAlpha2", [](CToolController& c) { c.SetProtectAlpha(); },
         [](const CLayer& l) { return int(l.IsProtectAlpha()); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.single);
        Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer32bpp}}, 1);
        const int before0 = c.value(*Layer(0));
        c.run(controller);
        ASSERT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(Last().kind, kUndoLayerProps);
        EXPECT_EQ(Last().caption, c.single);
        EXPECT_EQ(Last().index, 1);
        EXPECT_EQ(c.value(*Layer(1)), c.want);
        EXPECT_EQ(c.value(*Layer(0)), before0);

        // Without a new stack, layer 1 would still hold the wanted value from the first run and
        // fail the last check, and the step count would be 2.
        Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer32bpp}}, 2);
        Select({0});
        c.run(controller);
        ASSERT_EQ(undo.GetStepCount(), 1);
        EXPECT_EQ(Last().kind, kUndoLayersProps);
        EXPECT_EQ(Last().caption, c.several);
        // Targets are listed by index from the bottom, not with the current layer first: current 2
        // plus selected 0 gives 0, 2.
        EXPECT_EQ(Last().intList, (V{0, 2}));
        EXPECT_EQ(c.value(*Layer(0)), c.want);
        EXPECT_EQ(c.value(*Layer(2)), c.want);
        EXPECT_NE(c.value(*Layer(1)), c.want);
    }
}

// A toggle takes the opposite of the current layer's flag for every layer; clipping only changes the open
// part of the list, refreshes the composite and marks the document modified.
TEST_F(LayerPropsTest, TogglesFollowTheCurrentLayer)
{
    // 0 clipping, 1 plain (current), 2 plain inside the closed folder 3, 4 clipping.
    Build({{kLayer32bpp, 1, -1, "k"}, {kLayer32bpp}, {kLayer32bpp, 3, 4, ""}, {kLayerFolder, 4, -1, "c"},
           {kLayer32bpp, 5, -1, "k"}},
          1);
    Select({0, 2, 4});
    // Layer 1 is current and does not clip, so the new value is on for all targets. Layers 0 and 4
    // clip already and stay so; inverting them one by one would turn them off.
    controller.SetClipping();
    EXPECT_EQ(Last().caption, "Clipping2");
    // Layer 2 is in the record although its flag stays as it was: the list holds the selected
    // layers, not the changed ones.
    EXPECT_EQ(Last().intList, (V{0, 1, 2, 4}));
    EXPECT_TRUE(Layer(0)->IsClipping());
    EXPECT_TRUE(Layer(1)->IsClipping());
    EXPECT_FALSE(Layer(2)->IsClipping()) << "in a closed folder";
    EXPECT_TRUE(Layer(4)->IsClipping());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_GT(view.renderCacheInvalidations, 0);

    // Now the current layer clips: every listed layer in the open part loses the flag.
    controller.SetClipping();
    EXPECT_FALSE(Layer(0)->IsClipping());
    EXPECT_FALSE(Layer(1)->IsClipping());
    EXPECT_FALSE(Layer(4)->IsClipping());
    Layer(3)->SetFolderOpen(true);
    ASSERT_FALSE(Layer(2)->IsClipping());
    controller.SetClipping();
    EXPECT_TRUE(Layer(2)->IsClipping()) << "now in an open folder";

    // The other toggles neither refresh nor mark the document.
    Build({{kLayer32bpp, 1, -1, "d"}, {kLayer32bpp}}, 1);
    Select({0});
    controller.SetDraft();
    EXPECT_TRUE(Layer(0)->IsDraft());
    EXPECT_TRUE(Layer(1)->IsDraft());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view.renderCacheInvalidations, 0);
}

TEST_F(LayerPropsTest, LayerColourGoesOnlyIntoMonoLayers)
{
    // The alpha of 0x80 must not reach the layers: 0x80123456 arrives as 0xFF123456.
    context.paintContext.SetForeColor(0x80123456u);
    Build({{kLayer32bpp}, {kLayer8bpp}, {kLayer1bpp, 0, -1, "h"}, {kLayer1bpp}}, 0);
    Select({1, 2, 3});
    controller.SetLayerColorToForeground();
    ASSERT_EQ(undo.GetStepCount(), 1);
    EXPECT_EQ(Last().kind, kUndoLayersProps);
    EXPECT_EQ(Last().caption, "LayerColor");
    // Layer 0 is recorded as the current layer though a 32-bit layer takes no colour, which is why
    // it keeps 0xFF000000 below.
    EXPECT_EQ(Last().intList, (V{0, 1, 3})) << "the hidden layer is no target";
    EXPECT_EQ(Layer(0)->GetColor(), 0xFF000000u);
    EXPECT_EQ(Layer(1)->GetColor(), 0xFF123456u);
    EXPECT_EQ(Layer(2)->GetColor(), 0xFF000000u);
    EXPECT_EQ(Layer(3)->GetColor(), 0xFF123456u);

    // No target layer: nothing.
    Build({{kLayer8bpp, 0, -1, "l"}}, 0);
    // The one layer here is mono but locked, which leaves the command without a target and without
    // a record.
    controller.SetLayerColorToForeground();
    EXPECT_EQ(undo.GetStepCount(), 0);
}

TEST_F(LayerPropsTest, EnableMask)
{
    Build({{kLayer32bpp}, {kLayer32bpp, 0, -1, "M"}}, 0);
    controller.EnableLayerMask();
    EXPECT_EQ(undo.GetStepCount(), 0) << "no mask";

    doc.SetCurrentLayer(1);
    Layer(1)->SetMaskEditTarget(1);
    ASSERT_TRUE(Layer(1)->IsEditingMask());
    controller.EnableLayerMask();
    ASSERT_EQ(undo.GetStepCount(), 1);
    EXPECT_EQ(Last().kind, kUndoLayerMaskEnable);
    EXPECT_EQ(Last().caption, "Enable LM");
    EXPECT_FALSE(Layer(1)->GetMask()->IsEnabled());
    EXPECT_TRUE(Layer(1)->IsEditingPixels());
    controller.EnableLayerMask();
    EXPECT_TRUE(Layer(1)->GetMask()->IsEnabled());
    EXPECT_TRUE(Layer(1)->IsEditingPixels()) << "enabling does not make the mask the target again";
    EXPECT_EQ(undo.GetStepCount(), 2);
}

TEST_F(LayerPropsTest, MaskLinkAndEditTarget)
{
    Build({{kLayer32bpp}, {kLayer32bpp, 0, -1, "M"}}, 0);
    // Layer 0 has no mask and index 5 lies beyond the two layers; both are ignored. The passed
    // index counts, not the current layer, which is 0 while layer 1 is switched.
    controller.ToggleMaskLink(0, "LayerMask Link Changed");
    controller.ToggleMaskLink(5, "LayerMask Link Changed");
    EXPECT_EQ(undo.GetStepCount(), 0);
    controller.ToggleMaskLink(1, "LayerMask Link Changed");
    ASSERT_EQ(undo.GetStepCount(), 1);
    EXPECT_EQ(Last().kind, kUndoLayerProps);
    EXPECT_EQ(Last().caption, "LayerMask Link Changed");
    EXPECT_EQ(Last().index, 1);
    EXPECT_EQ(Layer(1)->GetProps().maskLink, 0);

    struct Case {
        const char* name;
        bool hasMask, enabled;
        int targetBefore, asked;
        // A request for target 0 or 1 is recorded when it differs from the present target,
        // whatever comes of it: with a disabled mask, going from 0 to 1 is recorded and the target
        // is still 0 afterwards.
        bool recorded;
        int targetAfter;
    };
    const Case cases[] = {
        {"mask asked", true, true, 0, 1, true, 1},
        {"pixels asked", true, true, 1, 0, true, 0},
        {"already the mask", true, true, 1, 1, false, 1},
        {"already the pixels", true, true, 0, 0, false, 0},
        {"disabled mask: recorded, pixels stay", true, false, 0, 1, true, 0},
        {"no mask: recorded, pixels stay", false, false, 0, 1, true, 0},
        {"other target", true, true, 0, 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({{kLayer32bpp}, {kLayer32bpp, 0, -1, c.hasMask ? "M" : ""}}, 0);
        Layer(1)->SetMaskEditTarget(c.targetBefore);
        if (c.hasMask)
            Layer(1)->GetMask()->SetEnabled(c.enabled);
        controller.SetMaskEditTarget(1, c.asked, "Mask Activated");
        EXPECT_EQ(undo.GetStepCount(), c.recorded ? 1 : 0);
        if (c.recorded) {
            EXPECT_EQ(Last().caption, "Mask Activated");
        }
        EXPECT_EQ(Layer(1)->GetProps().maskTarget, c.targetAfter);
    }
    // The last row recorded nothing either, so a count of 0 shows that the negative index was
    // refused.
    controller.SetMaskEditTarget(-1, 1, "Mask Activated");
    EXPECT_EQ(undo.GetStepCount(), 0);
}

TEST_F(LayerPropsTest, VisibilityRecordChangesNothing)
{
    Build({{kLayer32bpp}, {kLayer32bpp, 0, -1, "h"}}, 0);
    const TDocState before = Capture(doc);
    doc.SetLiquifyPending(true);
    RecordLayerVisibility(&doc, &undo);
    ASSERT_EQ(undo.GetStepCount(), 1);
    EXPECT_EQ(Last().kind, kUndoLayerVisible);
    EXPECT_EQ(Last().caption, "Layer Visible");
    EXPECT_TRUE(doc.IsLiquifyPending()) << "no liquify commit";
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
}

TEST_F(LayerPropsTest, RefusedWithoutLayerOrWhileBusy)
{
    const std::vector<void (*)(CToolController&)> commands = {
        [](CToolController& c) { c.SetOpacity(3); },   [](CToolController& c) { c.SetClipping(); },
        [](CToolController& c) { c.SetDraft(); },      [](CToolController& c) { c.SetLocked(); },
        [](CToolController& c) { c.SetProtectAlpha(); }, [](CToolController& c) { c.SetLayerColorToForeground(); },
        [](CToolController& c) { c.EnableLayerMask(); }, [](CToolController& c) { c.ToggleMaskLink(0, "x"); },
        [](CToolController& c) { c.SetMaskEditTarget(0, 1, "x"); },
    };
    for (size_t i = 0; i < commands.size(); ++i) {
        Build({}, 0);
        commands[i](controller);
        EXPECT_EQ(undo.GetStepCount(), 0) << "no layer, command " << i;
        // One mono layer with a mask offers a target to all nine commands, so the busy flag is
        // what stops them and not a missing mask or a wrong layer kind.
        Build({{kLayer8bpp, 0, -1, "M"}}, 0);
        doc.SetBusy(true);
        const TDocState before = Capture(doc);
        commands[i](controller);
        EXPECT_EQ(undo.GetStepCount(), 0) << "busy, command " << i;
        EXPECT_TRUE(SameDocument(before, Capture(doc)));
        // Cleared so that the first check of the next command tests the missing layer and not a
        // flag left over from this one.
        doc.SetBusy(false);
    }
}

}  // namespace

namespace {

TEST_F(LayerPropsTest, UndoThenRedoRestoresTheDocument)
{
    struct Case {
        const char* name;
        int current;
        V alsoSelected;
        void (*run)(CToolController&);
    };
    const Case cases[] = {
        {"opacity", 1, {}, [](CToolController& c) { c.SetOpacity(40); }},
        {"opacity of three", 0, {1, 2}, [](CToolController& c) { c.SetOpacity(40); }},
        {"clipping", 1, {}, [](CToolController& c) { c.SetClipping(); }},
        {"clipping of two", 1, {2}, [](CToolController& c) { c.SetClipping(); }},
        {"draft", 2, {0}, [](CToolController& c) { c.SetDraft(); }},
        {"locked", 0, {}, [](CToolController& c) { c.SetLocked(); }},
        {"protect alpha", 0, {1}, [](CToolController& c) { c.SetProtectAlpha(); }},
        {"layer colour", 0, {1, 2}, [](CToolController& c) { c.SetLayerColorToForeground(); }},
        {"enable mask", 2, {}, [](CToolController& c) { c.EnableLayerMask(); }},
        {"mask link", 0, {}, [](CToolController& c) { c.ToggleMaskLink(2, "LayerMask Link Changed"); }},
        {"edit target", 0, {}, [](CToolController& c) { c.SetMaskEditTarget(2, 1, "Mask Activated"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.paintContext.SetForeColor(0xFF336699u);
        Build({{kLayer8bpp}, {kLayer32bpp}, {kLayer8bpp, 0, -1, "M"}}, c.current);
        // Pixels and mask hold data before the command runs, so an undo or redo that touched
        // either would show in the comparison.
        FillPattern(*Layer(1), 2, TRect(0, 0, 50, 40));
        FillMaskPattern(*Layer(2), 3, TRect(5, 5, 20, 20));
        Select(c.alsoSelected);
        ExpectUndoRedoRoundTrip(controller, doc, [&] { c.run(controller); });
    }
}

}  // namespace
