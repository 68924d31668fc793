/*
 * Drives the layer properties dialog and the layer opacity dialog without a user and checks what
 * they leave on the layers. For the properties dialog, a test hands a callback to the fixture's
 * Open, which installs it as the shared CanvasPrompts().exec hook and then asks the main window to
 * open the dialog. The callback edits the controls, checks live previews on the layer, and returns
 * true for OK or false for Cancel. The test then compares the layer and the undo step count. The
 * opacity dialog is built directly, with no hook or document.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <string>

#include "canvas/base/main_window_host.h"
#include "core/util/display_scale.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/layer/dialog_layer_opacity.h"
#include "ui/dialogs/layer/dialog_layer_prop.h"
#include "ui/panels/widget_color_bg.h"
#include "ui/panels/widget_trackbar.h"
#include "command_window.h"

namespace {

// Layers of the kinds 32-bit, 8-bit, folder, 1-bit and 16-bit.
struct LayerPropFixture : ::testing::Test {
    CommandWindow w;
    // Taken while the fixture is constructed, before Open can replace the hook. The hook outlives
    // a single test, so the destructor has to put this copy back or the next user would run a
    // stale callback.
    std::function<int(QDialog*)> saved = CanvasPrompts().exec;
    LayerPropFixture()
    {
        SetDisplayScale(1);
        w.Tools()->AddLayer(CToolController::kAdd1bpp);
        w.Tools()->AddLayer(CToolController::kAdd16bpp);
        // Adding layers must not count towards the history, because the tests compare Steps() with
        // absolute values such as 0 and 1.
        w.Undo().Clear();
    }
    ~LayerPropFixture() override { CanvasPrompts().exec = saved; }
    CLayer* Layer(int i) const { return w.Doc()->GetLayer(i); }
    // The index of the first layer of the kind.
    int Of(int kind) const
    {
        for (int i = 0; i < w.Doc()->GetLayerCount(); ++i)
            if (Layer(i)->GetKind() == kind)
                return i;
        return -1;
    }
    // Opens the dialog on layer i (made current); body runs inside it and answers.
    void Open(int i, std::function<bool(DialogLayerProp&)> body)
    {
        w.MakeCurrent(i);
        // The hook holds its own copy of body, since it stays installed after Open returns, until
        // the next Open or the destructor replaces it.
        CanvasPrompts().exec = [body](QDialog* dialog) {
            auto* props = dynamic_cast<DialogLayerProp*>(dialog);
            EXPECT_NE(props, nullptr);
            // A dialog of another type fails the expectation above and is then rejected without
            // calling body, so the null pointer is never dereferenced.
            return int(props && body(*props) ? QDialog::Accepted : QDialog::Rejected);
        };
        MainWindowHost().OpenLayerProperties(i);
    }
};

bool SameLayerProps(const TLayerProps& a, const TLayerProps& b)
{
    return a.color == b.color && a.name == b.name && a.draft == b.draft && a.halftoneType == b.halftoneType &&
           a.halftoneLine == b.halftoneLine && a.frameNum == b.frameNum;
}

}  // namespace

TEST_F(LayerPropFixture, SectionsFollowTheLayerKind)
{
    const struct {
        int kind;
        bool colour, halftone, effect;
    } cases[] = {{kLayer32bpp, false, false, true}, {kLayer8bpp, true, true, false}, {kLayerFolder, false, false, false},
                 {kLayer1bpp, true, false, false},  {kLayer16bpp, false, false, false}};
    for (const auto& c : cases) {
        const int layer = Of(c.kind);
        ASSERT_GE(layer, 0) << c.kind;
        Open(layer, [&](DialogLayerProp& d) {
            EXPECT_EQ(d.swatchGrid() != nullptr, c.colour) << c.kind;
            EXPECT_EQ(d.colourEdit(0) != nullptr, c.colour) << c.kind;
            EXPECT_EQ(d.halftoneBox() != nullptr, c.halftone) << c.kind;
            EXPECT_EQ(d.effectBox() != nullptr, c.effect) << c.kind;
            EXPECT_EQ(d.framesBox(), nullptr);  // no animation
            EXPECT_EQ(d.nameEdit()->text(), Layer(layer)->GetNameRef());
            // With no colour section there are no edits to read, and color() falls back to opaque
            // black.
            if (!c.colour)
                EXPECT_EQ(d.color(), 0xFF000000u);
            return false;
        });
    }
}

// The colour edits preview on the layer at once (an empty edit is 0); Cancel gives the old colour back,
// OK records one step. A layer without the colour section keeps its colour on OK.
TEST_F(LayerPropFixture, ColourPreviewRestoredOnCancelAndCommittedOnAccept)
{
    Layer(Of(kLayer8bpp))->SetColor(0xFF406080u);
    const TLayerProps before = Layer(Of(kLayer8bpp))->GetProps();
    // Cancel has to run first: it restores 0xFF406080, so the second pass again finds 64 (0x40) in
    // the red edit. OK would leave red at 0.
    for (bool accept : {false, true}) {
        Open(Of(kLayer8bpp), [&](DialogLayerProp& d) {
            EXPECT_EQ(d.colourEdit(0)->text(), QStringLiteral("64"));
            d.colourEdit(0)->clear();
            EXPECT_EQ(Layer(Of(kLayer8bpp))->GetColor(), 0xFF006080u);
            d.colourEdit(2)->setText(QStringLiteral("255"));
            EXPECT_EQ(Layer(Of(kLayer8bpp))->GetColor(), 0xFF0060FFu);
            EXPECT_EQ(d.color(), 0xFF0060FFu);
            return accept;
        });
        if (!accept) {
            EXPECT_TRUE(SameLayerProps(Layer(Of(kLayer8bpp))->GetProps(), before));
            EXPECT_EQ(w.Steps(), 0);
        }
    }
    EXPECT_EQ(Layer(Of(kLayer8bpp))->GetColor(), 0xFF0060FFu);
    // Two edits were previewed, yet they make one step, so a single undo goes back to 0xFF406080
    // and not to the intermediate 0xFF006080.
    ASSERT_EQ(w.Steps(), 1);
    w.Tools()->Undo();
    EXPECT_EQ(Layer(Of(kLayer8bpp))->GetColor(), 0xFF406080u);

    Layer(Of(kLayer32bpp))->SetColor(0xFF123456u);
    Open(Of(kLayer32bpp), [](DialogLayerProp&) { return true; });
    EXPECT_EQ(Layer(Of(kLayer32bpp))->GetColor(), 0xFF123456u);
    EXPECT_EQ(w.LastCaption(), "");
}

TEST_F(LayerPropFixture, HalftoneDensityIsHeldInRange)
{
    // Numbers are clamped to 10..100, so 5 gives 10 and 150 gives 100, while empty or non-numeric
    // text gives 60. The 45 case must stay last, because the reopened dialog below expects that
    // value.
    const struct {
        const char* text;
        int lines;
    } cases[] = {{"5", 10}, {"150", 100}, {"", 60}, {"abc", 60}, {"45", 45}};
    for (const auto& c : cases) {
        Open(Of(kLayer8bpp), [&](DialogLayerProp& d) {
            d.halftoneBox()->setChecked(true);
            d.onCheckHalftone(true);
            EXPECT_TRUE(d.densityBox()->isEnabled());
            // Rows count from 0 and types from 1, so row 2 is type 3. Type 0 is left to mean that
            // halftone is off, as the unchecked case below shows.
            d.halftoneTypeBox()->setCurrentIndex(2);
            d.densityBox()->setEditText(QString::fromLatin1(c.text));
            EXPECT_EQ(d.halftoneLines(), c.lines) << c.text;
            EXPECT_EQ(d.halftoneType(), 3);
            return true;
        });
        EXPECT_EQ(Layer(Of(kLayer8bpp))->GetHalftoneType(), 3);
        EXPECT_EQ(Layer(Of(kLayer8bpp))->GetHalftoneLines(), c.lines) << c.text;
    }
    // Loaded back: "Enable" checked, the type's row, the lines.
    Open(Of(kLayer8bpp), [](DialogLayerProp& d) {
        EXPECT_TRUE(d.halftoneBox()->isChecked());
        EXPECT_EQ(d.halftoneTypeBox()->currentIndex(), 2);
        EXPECT_EQ(d.densityBox()->currentText(), QStringLiteral("45"));
        d.halftoneBox()->setChecked(false);
        d.onCheckHalftone(false);
        EXPECT_FALSE(d.linesLabel()->isEnabled());
        EXPECT_EQ(d.halftoneType(), 0);
        return false;
    });
}

TEST_F(LayerPropFixture, EdgeEffectPreviewAndRestore)
{
    // A reference to the layer's own effect, so the checks inside the callback see the preview as
    // it is written, and those after it see the restored or committed state.
    CLayerEdgeEffect& edge = Layer(Of(kLayer32bpp))->GetEdgeEffect();
    edge.SetKind(0);
    edge.SetWidth(4);
    Open(Of(kLayer32bpp), [&](DialogLayerProp& d) {
        EXPECT_EQ(d.widthLabel()->text(), QStringLiteral("---"));
        EXPECT_FALSE(d.widthLabel()->isEnabled());
        EXPECT_FALSE(d.widthBar()->model().isEnabled());
        d.effectBox()->setCurrentIndex(1);
        d.onComboEffect();
        EXPECT_EQ(edge.GetKind(), 1);
        EXPECT_EQ(d.widthLabel()->text(), QStringLiteral("4 px"));
        EXPECT_TRUE(d.widthBar()->model().isEnabled());
        d.widthBar()->model().setValue(7);
        // Puts the bar's value on the layer as a preview. The second dialog skips this call, which
        // shows that OK stores the bar's value (9) by itself.
        d.onWidthReleased();
        EXPECT_EQ(edge.GetWidth(), 7);
        return false;
    });
    // Cancel has to undo both previews, the kind and the width, without recording a step.
    EXPECT_EQ(edge.GetKind(), 0);
    EXPECT_EQ(edge.GetWidth(), 4);
    EXPECT_EQ(w.Steps(), 0);
    Open(Of(kLayer32bpp), [&](DialogLayerProp& d) {
        d.effectBox()->setCurrentIndex(2);
        d.onComboEffect();
        d.widthBar()->model().setValue(9);
        return true;
    });
    EXPECT_EQ(edge.GetKind(), 2);
    EXPECT_EQ(edge.GetWidth(), 9);
    EXPECT_EQ(w.Steps(), 1);
}

TEST_F(LayerPropFixture, NameDraftAndFramesOnAccept)
{
    Open(Of(kLayer1bpp), [](DialogLayerProp& d) {
        d.nameEdit()->clear();
        d.draftBox()->setChecked(true);
        return true;
    });
    // Accepting a cleared name edit must not leave the layer nameless, and the draft change made
    // with it still counts as one step.
    EXPECT_FALSE(Layer(Of(kLayer1bpp))->GetNameRef().isEmpty());
    EXPECT_TRUE(Layer(Of(kLayer1bpp))->IsDraft());
    EXPECT_EQ(w.Steps(), 1);
}

TEST(LayerOpacityDialog, PercentTextsToOpacity)
{
    // Qt needs an application object before any widget is constructed, and this test has no
    // fixture, so the call comes ahead of the first dialog.
    UiTestApplication();
    // The percent is clamped to 0..100, with unreadable text as 0, then scaled to 0..255 and
    // rounded to nearest: 50 gives 127.5 and so 128, 66 gives 168.3 and so 168, 1 gives 2.55 and
    // so 3.
    const struct {
        const char* text;
        int percent, opacity;
    } cases[] = {{"50", 50, 128}, {"100", 100, 255}, {"150", 100, 255}, {"-5", 0, 0},
                 {"abc", 0, 0},   {"66", 66, 168},   {"", 0, 0},        {"1", 1, 3}};
    for (const auto& c : cases) {
        DialogLayerOpacity d(66);
        EXPECT_EQ(d.edit()->text(), QStringLiteral("66"));
        d.edit()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(d.percent(), c.percent) << c.text;
        EXPECT_EQ(d.opacity(), c.opacity) << c.text;
    }
}
