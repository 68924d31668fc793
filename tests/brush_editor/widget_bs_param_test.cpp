/*
 * Checks the brush option panel in both directions: SetBrush loads a brush into labels, sliders
 * and check boxes, while clicks, slider moves and WriteBrush carry control values back into a
 * brush. Writing on input needs a target set through SetTarget; WriteBrush works without one. The
 * tests call EnsureTestApplication before they build a panel, because Qt widgets need an
 * application object.
 */
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include "brush/base/brush_info.h"
#include "brush/editor/widget_bs_param.h"
#include "editor_test_util.h"

namespace {

CBrushInfo Options(std::initializer_list<std::array<int, 3>> rows)  // min, max, value per row
{
    CBrushInfo brush;
    brush.MakeScript();
    int i = 0;
    for (const auto& r : rows) {
        // Captions count from 1 while the arrays count from 0, so row index 1 is captioned P2.
        brush.options.caption[i] = QString("P%1").arg(i + 1);
        brush.options.min[i] = r[0];
        brush.options.max[i] = r[1];
        brush.options.value[i] = r[2];
        ++i;
    }
    brush.options.count = i;
    return brush;
}

}  // namespace

TEST(WidgetBSParam, RowsFollowTheOptions)
{
    EnsureTestApplication();
    WidgetBSParam panel;
    CBrushInfo brush = Options({{0, 100, 40}, {0, 1, 1}, {2, 32, 5}});
    brush.R = 500;  // beyond the slider
    panel.SetBrush(brush);
    EXPECT_EQ(panel.LanguageLabel()->text(), "bs_lang() == \"en\"");
    EXPECT_EQ(panel.WidthSlider()->value(), 200);
    // The label follows the slider's clamped 200, not the 500 held by the brush.
    EXPECT_EQ(panel.WidthValue()->text(), "200");
    for (int i = 0; i < WidgetBSParam::kRows; ++i) {
        SCOPED_TRACE(i);
        // isHidden reads the widget's own flag, so it works on a panel that was never shown, where
        // isVisible would be false for all rows.
        EXPECT_EQ(!panel.Caption(i)->isHidden(), i < 3);
        EXPECT_EQ(!panel.ValueLabel(i)->isHidden(), i < 3);
        // A 0..1 range turns row 1 into a check box; 0..100 and 2..32 stay sliders.
        EXPECT_EQ(!panel.Slider(i)->isHidden(), i == 0 || i == 2);
        EXPECT_EQ(!panel.CheckBox(i)->isHidden(), i == 1);
    }
    EXPECT_EQ(panel.Caption(1)->text(), "P2");
    EXPECT_TRUE(panel.CheckBox(1)->isChecked());
    EXPECT_EQ(panel.ValueLabel(1)->text(), "1");
    // The range is set before the value lands: 5 in 2..32.
    EXPECT_EQ(panel.Slider(2)->minimum(), 2);
    EXPECT_EQ(panel.Slider(2)->value(), 5);
    EXPECT_EQ(panel.ValueLabel(2)->text(), "5");
}

TEST(WidgetBSParam, ClicksAndSliderEndsWriteAndAskForARunDraggingDoesNot)
{
    EnsureTestApplication();
    WidgetBSParam panel;
    CBrushInfo brush = Options({{0, 100, 40}, {0, 1, 1}});
    panel.SetBrush(brush);
    panel.SetTarget(&brush);
    int runs = 0;
    QObject::connect(&panel, &WidgetBSParam::paramsChanged, [&] { ++runs; });

    panel.CheckBox(1)->click();  // unchecked
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(brush.options.value[1], 0);
    EXPECT_EQ(panel.ValueLabel(1)->text(), "0");

    QSlider* slider = panel.Slider(0);
    slider->setSliderDown(true);  // pressed
    // The press itself asks for a run, before the value has moved.
    EXPECT_EQ(runs, 2);
    for (int v = 41; v <= 60; ++v)
        slider->setSliderPosition(v);  // dragged: labels only
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(panel.ValueLabel(0)->text(), "60");
    EXPECT_EQ(brush.options.value[0], 40);
    // The release writes the last dragged position, so the brush jumps from 40 to 60 in one step.
    slider->setSliderDown(false);  // released
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(brush.options.value[0], 60);

    // Without a target nothing is written and no run is asked for.
    panel.SetTarget(nullptr);
    panel.CheckBox(1)->click();
    EXPECT_EQ(runs, 3);
}

TEST(WidgetBSParam, WritesHiddenRowsAndEnablesAllControls)
{
    EnsureTestApplication();
    WidgetBSParam panel;
    CBrushInfo brush = Options({{0, 100, 40}});
    panel.SetBrush(brush);
    panel.WidthSlider()->setValue(33);
    // One option row was loaded, yet the slider of row 4 keeps its 7 and WriteBrush copies it.
    panel.Slider(4)->setValue(7);  // a hidden row
    panel.WriteBrush(brush);
    EXPECT_DOUBLE_EQ(brush.curR, 33.0);
    EXPECT_EQ(brush.options.value[0], 40);
    EXPECT_EQ(brush.options.value[4], 7);

    panel.SetControlsEnabled(false);
    // The casts give the braced list one element type, since the controls belong to different
    // widget classes.
    for (QWidget* w : {static_cast<QWidget*>(panel.WidthSlider()), static_cast<QWidget*>(panel.Caption(9)),
                       static_cast<QWidget*>(panel.CheckBox(3)), static_cast<QWidget*>(panel.ValueLabel(0))})
        EXPECT_FALSE(w->isEnabled());
    panel.SetControlsEnabled(true);
    EXPECT_TRUE(panel.Slider(9)->isEnabled());
}
