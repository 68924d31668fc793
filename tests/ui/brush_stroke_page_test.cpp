/*
 * Exercises the stroke page of the brush editor through real Qt widgets: how brush fields load
 * into controls, when and how controls are stored back, and which controls are on. The fixture
 * points program-wide hooks at its own canvas, log counter, clock and folders, and undoes this
 * afterwards. A test builds a brush, hands it to Open(), moves controls or calls handlers, then
 * reads both the page and the brush, because the editor writes its applies into that same object.
 * Applies are counted from the debug log. Delayed applies depend on order: a test first moves
 * `now` forward and then calls tick().
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/tool_state.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "ui/brush/brush_edit_pages.h"
#include "ui/brush/brush_edit_widgets.h"
#include "ui/brush/dialog_brush_edit.h"
#include "ui/brush/widget_brush_edit_stroke.h"
#include "ui/brush/widget_brush_input.h"
#include "ui/brush/widget_brush_tip_list.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/panels/widget_color_bg.h"
#include "ui/panels/widget_image32.h"
#include "ui_application.h"

namespace {

using Page = WidgetBrushEditStroke;

// Three enabled layers with values of their own, layer 0 from the colour-mix preset; layer 1 has two tips.
CBrushInfo StrokeThreeLayerBrush()
{
    // The preset runs first and the loop then overwrites single fields, so whatever the loop
    // leaves alone keeps the preset's or the default value.
    CBrushInfo b;
    b.MakeUnifiedColourMix();
    b.uDest = kDestColor;
    for (int i = 0; i < 3; ++i) {
        TUnifiedBrushParams& L = b.blocks[i];
        L.uEnabled = true;
        L.uMerge = i == 2 ? kMergeClipping : kMergeNormal;
        L.blockBlend = i == 1 ? 3 : 1;
        // Values step with the layer index so that a page writing to the wrong layer shows up:
        // intervals are 0.05, 0.15 and 0.25, sizes 0.75, 1.75 and 2.75, tip scales 120, 121 and
        // 122.
        L.SetInterval(0.05 + 0.1 * i);
        L.uSizeMul = 0.75 + i;
        L.uOpacity = 0.5 + 0.1 * i;
        L.uColorJitterHue = 10 * i;
        L.uScatterTimes = 20 + i;
        L.uTextureEffect = 0.3;
        TBrushTip& t = L.TipAt(0);
        t.uMul = 120 + i;
        t.uRotDeg = 15 * i;
        t.uSoftEdgeHardness = 2.5;
    }
    // The new tip lands at index 1, behind the tip set up in the loop. Tests rely on this: layer 1
    // is the one where removing and choosing a tip are possible from the start.
    b.blocks[1].AddTip();
    b.blocks[1].tips[1].uType = kTipPath;
    b.blocks[1].tips[1].SetPath("M 0 0 L 10 0 L 5 8 Z");
    return b;
}

// Every layer and tip field the page shows, for exact comparison.
void ExpectStrokeLayersEqual(const CBrushInfo& a, const CBrushInfo& b)
{
    // Doubles are compared with EXPECT_EQ and no tolerance on purpose. A field that went through a
    // slider and back could come out slightly different, for example 0.333 as 0.33, and that has
    // to count as a failure.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "layer " << i);
        const TUnifiedBrushParams& x = a.blocks[i];
        const TUnifiedBrushParams& y = b.blocks[i];
        EXPECT_EQ(x.uMerge, y.uMerge);
        EXPECT_EQ(x.blockBlend, y.blockBlend);
        EXPECT_EQ(x.uDraw, y.uDraw);
        EXPECT_EQ(x.uAA, y.uAA);
        EXPECT_EQ(x.uAASoftness, y.uAASoftness);
        EXPECT_EQ(x.uPrioritizeAA, y.uPrioritizeAA);
        EXPECT_EQ(x.uInterval, y.uInterval);
        EXPECT_EQ(x.uSizeMul, y.uSizeMul);
        EXPECT_EQ(x.uOpacity, y.uOpacity);
        EXPECT_EQ(x.uOpacityByInterval, y.uOpacityByInterval);
        EXPECT_EQ(x.uTipIndex, y.uTipIndex);
        EXPECT_EQ(x.uTipOrder, y.uTipOrder);
        EXPECT_EQ(x.uStrokeColor, y.uStrokeColor);
        EXPECT_EQ(x.uStrokeColorSpec, y.uStrokeColorSpec);
        EXPECT_EQ(x.uStrokeMix, y.uStrokeMix);
        EXPECT_EQ(x.uWcMix, y.uWcMix);
        EXPECT_EQ(x.uWcWater, y.uWcWater);
        EXPECT_EQ(x.uWcExt, y.uWcExt);
        EXPECT_EQ(x.uColorJitterHue, y.uColorJitterHue);
        EXPECT_EQ(x.uColorJitterLight, y.uColorJitterLight);
        EXPECT_EQ(x.uColorJitterAlpha, y.uColorJitterAlpha);
        EXPECT_EQ(x.uScatterEnabled, y.uScatterEnabled);
        EXPECT_EQ(x.uScatterTimes, y.uScatterTimes);
        EXPECT_EQ(x.uScatterSizePer, y.uScatterSizePer);
        EXPECT_EQ(x.uScatterRandomPer, y.uScatterRandomPer);
        EXPECT_EQ(x.uScatterSpread, y.uScatterSpread);
        EXPECT_EQ(x.uScatterPoint, y.uScatterPoint);
        EXPECT_EQ(x.uScatterPointDensityPer, y.uScatterPointDensityPer);
        EXPECT_EQ(x.uOfsXPer, y.uOfsXPer);
        EXPECT_EQ(x.uOfsYPer, y.uOfsYPer);
        EXPECT_EQ(x.uOfsPressure, y.uOfsPressure);
        EXPECT_EQ(x.uTextureFile, y.uTextureFile);
        EXPECT_EQ(x.uTextureOp, y.uTextureOp);
        EXPECT_EQ(x.uTextureEffect, y.uTextureEffect);
        EXPECT_EQ(x.uTextureSizeMul, y.uTextureSizeMul);
        EXPECT_EQ(x.uTextureBrightness, y.uTextureBrightness);
        EXPECT_EQ(x.uTextureContrast, y.uTextureContrast);
        EXPECT_EQ(x.uTextureInvert, y.uTextureInvert);
        EXPECT_EQ(x.uTextureRandomOfs, y.uTextureRandomOfs);
        // Both arrays list the six controls in the same order, so index c pairs a control with its
        // counterpart. A control added to one list must go to the same place in the other, and the
        // loop bound of 6 must grow with them.
        const TInputControl* cx[] = {&x.uSizeControl, &x.uOpacityControl, &x.uWcMixControl, &x.uWcWaterControl,
                                     &x.uWcExtControl, &x.uTextureEffectControl};
        const TInputControl* cy[] = {&y.uSizeControl, &y.uOpacityControl, &y.uWcMixControl, &y.uWcWaterControl,
                                     &y.uWcExtControl, &y.uTextureEffectControl};
        // Runs over every input source, including altitude, which the page does not edit, so a
        // change to a source without a box is noticed too.
        for (int c = 0; c < 6; ++c)
            for (int s = 0; s < kInputSourceCount; ++s) {
                EXPECT_EQ(cx[c]->enabled[s], cy[c]->enabled[s]);
                EXPECT_TRUE(cx[c]->curves[s] == cy[c]->curves[s]);
            }
        // A fatal check, because the loop below indexes both tip lists with x's count. On a
        // mismatch it leaves this helper only; the calling test carries on.
        ASSERT_EQ(x.TipCount(), y.TipCount());
        for (int t = 0; t < x.TipCount(); ++t) {
            SCOPED_TRACE(testing::Message() << "tip " << t);
            const TBrushTip& p = x.tips[size_t(t)];
            const TBrushTip& q = y.tips[size_t(t)];
            EXPECT_EQ(p.uType, q.uType);
            EXPECT_EQ(p.uFile, q.uFile);
            EXPECT_EQ(p.path.svg, q.path.svg);
            EXPECT_EQ(p.path.rule, q.path.rule);
            EXPECT_EQ(p.uStrokeColor, q.uStrokeColor);
            EXPECT_EQ(p.uColor, q.uColor);
            EXPECT_EQ(p.uColorSpec, q.uColorSpec);
            EXPECT_EQ(p.tipOpacity, q.tipOpacity);
            EXPECT_EQ(p.uMul, q.uMul);
            EXPECT_EQ(p.uWeight, q.uWeight);
            EXPECT_EQ(p.uRotAlong, q.uRotAlong);
            EXPECT_EQ(p.uRotDeg, q.uRotDeg);
            EXPECT_EQ(p.uRotRandomPer, q.uRotRandomPer);
            EXPECT_EQ(p.uSoftEdge, q.uSoftEdge);
            EXPECT_EQ(p.uSoftEdgeHardness, q.uSoftEdgeHardness);
            EXPECT_EQ(p.uColorJitterHue, q.uColorJitterHue);
            EXPECT_EQ(p.uColorJitterLight, q.uColorJitterLight);
            EXPECT_EQ(p.uColorJitterAlpha, q.uColorJitterAlpha);
        }
    }
}

// Reads one 32-bit pixel with alpha in the top byte. There is no range check, so x and y must lie
// inside the rendered image.
uint32_t StrokePixel(const koru::CImage32& image, int x, int y) { return *image.PixelAddress(x, y); }

// A drag that the user makes: press, move to value, release.
void StrokeDragSlider(QSlider* s, int value, bool release = true)
{
    // The order matters to Qt: with the slider marked as down, setSliderPosition() emits
    // sliderMoved, and lifting it emits sliderReleased. A plain setValue() emits neither, which is
    // how tests tell a drag from other moves. With release false the slider stays held, so the
    // state in mid-drag can be checked.
    s->setSliderDown(true);
    s->setSliderPosition(value);
    if (release)
        s->setSliderDown(false);
}

// The editor over private texture and tip folders, the input thread idle unless busy, a test clock and the
// debug log's "ApplyInfo()" lines counted (one per apply of the editor).
struct StrokePageFixture : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so this one exists before the
    // other members and outlives them.
    TestDataHome home;
    QTemporaryDir textures;
    QTemporaryDir tips;
    TCanvasRecord canvas;
    bool busy = false;
    int applies = 0;
    // These initialisers run when the fixture is constructed, before SetUp() replaces the hooks,
    // so they hold the values that TearDown() has to put back.
    std::function<TCanvasRecord*()> savedCanvas = MainWindowHost().currentCanvas;
    std::function<void(const QStringList&)> savedLog = MainWindowHost().addDebugLogLines;
    TCanvasPrompts savedPrompts = CanvasPrompts();
    TToolState savedTool = CAppCore::Get()->GetToolState();
    std::unique_ptr<DialogBrushEdit> editor;
    // Static because the clock source is a lambda without captures, which cannot reach a fixture
    // member. SetUp() points it at this fixture's `now`, so adding to `now` moves the editor's
    // time.
    static int64_t* clock;
    int64_t now = 1000;

    void SetUp() override
    {
        // Pixel positions in the tests, such as cells 40 pixels wide, are written for a display
        // scale of 1.
        SetDisplayScale(1);
        // 16 x 8 is deliberately not square: the texture test checks that the preview keeps the
        // 2:1 shape. If saving fails, the fatal check ends SetUp(); the test body is then skipped
        // but TearDown() still runs.
        QImage tex(16, 8, QImage::Format_ARGB32);
        tex.fill(Qt::black);
        ASSERT_TRUE(tex.save(QDir(textures.path()).filePath("tex.png")));
        QImage tip(8, 8, QImage::Format_ARGB32);
        tip.fill(Qt::black);
        ASSERT_TRUE(tip.save(QDir(tips.path()).filePath("a.png")));
        AppContext().SetBrushTextureFolder(textures.path() + "/");
        AppContext().SetBrushTipFolder(tips.path() + "/");
        // Reads `busy` at the time of the call, so a test can switch the input thread between busy
        // and idle while the editor is open.
        canvas.inputBusy = [this] { return busy; };
        MainWindowHost().currentCanvas = [this] { return &canvas; };
        // Matches the start of the line only, so text after "ApplyInfo()" may vary and other log
        // lines are not counted. If the editor changed this prefix, `applies` would stay 0 and the
        // timing tests would fail.
        MainWindowHost().addDebugLogLines = [this](const QStringList& lines) {
            for (const QString& l : lines)
                if (l.startsWith("ApplyInfo()"))
                    ++applies;
        };
        CAppCore::Get()->GetToolState() = TToolState();
        clock = &now;
        SetClockSourceForTest([] { return *clock; });
        // The last tab is shared by all editors rather than kept in one, so it is set to 0 before
        // and after a test. Otherwise a test that used ShowTab(1) would decide where the next one
        // starts.
        WidgetBrushEditOption2::setLastStrokeTab(0);
    }
    void TearDown() override
    {
        // The editor goes first, while the hooks, clock and canvas it may use are still in place.
        // Restoring the hooks earlier would let its destructor run against other state.
        editor.reset();
        SetClockSourceForTest(nullptr);
        CanvasPrompts() = savedPrompts;
        MainWindowHost().currentCanvas = savedCanvas;
        MainWindowHost().addDebugLogLines = savedLog;
        CAppCore::Get()->GetToolState() = savedTool;
        AppContext().SetBrushTextureFolder(QString());
        AppContext().SetBrushTipFolder(QString());
        WidgetBrushEditOption2::setLastStrokeTab(0);
    }
    // Creates the dialog on the first call and reuses it later, so a second call loads another
    // brush into an editor that already holds state. The editor keeps working on the caller's
    // object, which therefore must stay alive for as long as the test applies or ticks.
    DialogBrushEdit& Open(CBrushInfo& brush)
    {
        if (!editor)
            editor = std::make_unique<DialogBrushEdit>();
        editor->getBrushInfo(&brush, true);
        return *editor;
    }
    // Valid only after Open(), since `editor` is null until then.
    Page& PageOf(int i) { return *editor->unifiedPage()->strokePage(i); }
    void ShowTab(int i) { editor->unifiedPage()->strokeTabs()->setCurrentIndex(i); }
};
int64_t* StrokePageFixture::clock = nullptr;

TEST(StrokePage, LayoutOrderLiteralsAndStateBeforeTheFirstLoad)
{
    // Qt widgets can be built only once an application object exists, so this comes before the
    // page.
    UiTestApplication();
    SetDisplayScale(1);
    Page page;
    // 108 items: headers, rows, spacings and the final stretch.
    EXPECT_EQ(page.pageLayout()->count(), 108);
    // Collects only labels that sit directly in the page layout. For a nested row or a spacing,
    // itemAt(i)->widget() is null and the cast gives null, so the labels inside rows do not get
    // into the list.
    QStringList headers;
    for (int i = 0; i < page.pageLayout()->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(page.pageLayout()->itemAt(i)->widget()))
            headers << label->text();
    EXPECT_EQ(headers, QStringList({"複数ストローク合成", "先端画像の選択 (複数先端時)", "先端管理", "先端画像",
                                    "先端プロパティ", "先端カラー", "先端色ジッター", "ストローク色",
                                    "混色 (レイヤー直接描画時)", "ストローク色ジッター", "散布", "散布点描",
                                    "ストローク　オフセット", "テクスチャ"}));
    // Indented row labels begin with three blanks.
    auto* mergeRow = page.pageLayout()->itemAt(1)->layout();
    ASSERT_NE(mergeRow, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(mergeRow->itemAt(0)->widget())->text(), QString("   マージ方式"));

    // -1 means no layer has been loaded. The checks below pin what the page shows in that state,
    // when no brush has supplied values yet.
    EXPECT_EQ(page.strokeIndex(), -1);
    EXPECT_EQ(page.slider(Page::kSliderWidth)->value(), 1);
    EXPECT_EQ(page.slider(Page::kSliderSpacing)->value(), 0);
    // The label does not follow the slider yet: position 0 would read "1 %" after
    // updateValueLabels(), but before a load the page shows "100 %".
    EXPECT_EQ(page.valueLabel(Page::kSliderSpacing)->text(), QString("100 %"));
    EXPECT_EQ(page.combo(Page::kComboTipList)->count(), 1);
    EXPECT_EQ(page.combo(Page::kComboTipList)->itemText(0), QString());
    EXPECT_FALSE(page.button(Page::kButtonGallery)->isEnabled());
    EXPECT_EQ(page.combo(Page::kComboTexture)->itemText(0), QString("---"));
    EXPECT_EQ(page.combo(Page::kComboMaterial)->itemText(0), QString("-----"));
    EXPECT_EQ(page.combo(Page::kComboBlend)->count(), 20);
    EXPECT_EQ(page.inputControls(Page::kInputTexture)->control(1)->checkBox()->text(),
              QString("テクスチャ影響 (速度影響)"));
    for (int i = 0; i < Page::kCheckCount; ++i)
        EXPECT_FALSE(page.check(i)->isChecked());
}

TEST(StrokePage, ValueLabels)
{
    UiTestApplication();
    SetDisplayScale(1);
    Page page;
    struct Case {
        int slider, value;
        const char* text;
    };
    // Spacing is piecewise linear: 0 to 80 covers 1 to 10 %, 80 to 160 covers 10 to 100 %, and 160
    // to 200 covers 100 to 300 %. So 30 gives 1 + 30 * 9 / 80 = 4.375, cut to "4.3 %", while 81
    // gives 11.125, shown from 10 % upwards without a decimal as "11 %". Brightness gets a plus
    // sign, but zero has none.
    const Case cases[] = {
        {Page::kSliderSpacing, 0, "1 %"},       {Page::kSliderSpacing, 30, "4.3 %"},
        {Page::kSliderSpacing, 80, "10 %"},     {Page::kSliderSpacing, 81, "11 %"},
        {Page::kSliderSpacing, 160, "100 %"},   {Page::kSliderSpacing, 200, "300 %"},
        {Page::kSliderTextureBrightness, 25, "+25"}, {Page::kSliderTextureBrightness, 0, "0"},
        {Page::kSliderTextureContrast, -25, "-25"},  {Page::kSliderAngle, -45, "-45 deg"},
        {Page::kSliderScatterTimes, 7, "7 times"},   {Page::kSliderTipHueJitter, 30, "30"},
        {Page::kSliderOffsetX, -300, "-300 %"},
    };
    for (const Case& c : cases) {
        page.slider(c.slider)->setValue(c.value);
        // Refreshed by hand, because setValue() is not a drag and the page updates labels on its
        // own only for certain user actions.
        page.updateValueLabels();
        EXPECT_EQ(page.valueLabel(c.slider)->text(), QString(c.text)) << c.slider << " at " << c.value;
    }
}

TEST_F(StrokePageFixture, LoadNeverAppliesAndAnUnrelatedApplyKeepsEveryField)
{
    CBrushInfo brush = StrokeThreeLayerBrush();
    // Values no control can show: beyond a slider, between its steps, a texture file not in the folder.
    brush.blocks[0].SetInterval(5.0);
    // 0.001 is 0.1 %, below the width slider's lowest position of 1. Below, 0.333 falls between
    // opacity positions 33 and 34, offset 450 lies beyond the slider's 300, and hardness 1.01
    // falls between positions 0 (1.00) and 1 (1.03).
    brush.blocks[0].uSizeMul = 0.001;
    brush.blocks[1].uOfsXPer = 450;
    brush.blocks[1].uOpacity = 0.333;
    brush.blocks[2].uWcMix = 150;
    brush.blocks[2].uTextureFile = "missing.kvp";
    brush.blocks[2].tips[0].uSoftEdgeHardness = 1.01;
    brush.blocks[2].tips[0].uMul = 700;
    // Copied before the load, so a load that altered the brush would also show up in the
    // comparison.
    const CBrushInfo before = brush;
    DialogBrushEdit& e = Open(brush);
    EXPECT_EQ(applies, 0);
    // A texture name missing from the folder selects row 0, the "---" row. The apply that follows
    // must not take that row for the user's choice and empty the name.
    EXPECT_EQ(PageOf(2).combo(Page::kComboTexture)->currentIndex(), 0);

    e.setBrushInfo();
    EXPECT_EQ(applies, 1);
    ExpectStrokeLayersEqual(brush, before);
    // A control the user changed converts; the others still keep their fields.
    PageOf(0).slider(Page::kSliderOpacity)->setValue(40);
    // Only the opacity control moved since the load, so only it may be converted: 40 becomes 0.4.
    // The interval stays 5.0 although its slider can show no more than 300 %.
    e.setBrushInfo();
    EXPECT_DOUBLE_EQ(brush.blocks[0].uOpacity, 0.4);
    EXPECT_DOUBLE_EQ(brush.blocks[0].uInterval, 5.0);
    EXPECT_DOUBLE_EQ(brush.blocks[0].uSizeMul, 0.001);
    EXPECT_EQ(brush.blocks[2].uTextureFile, QString("missing.kvp"));
}

TEST_F(StrokePageFixture, LoadAndStoreConversions)
{
    // One conversion, checked in both directions. The position in `moveTo` differs from `loads` in
    // every row; were they equal, the control would count as untouched and the apply would keep
    // the old field.
    struct Case {
        const char* name;
        std::function<void(CBrushInfo&)> set;  // the field before the load
        int slider, loads;                     // the slider shows this
        int moveTo;                            // then the user sets it here
        std::function<double(const CBrushInfo&)> field;
        double stored;                         // and the apply stores this
    };
    auto layer0 = [](const CBrushInfo& b) -> const TUnifiedBrushParams& { return b.blocks[0]; };
    // Loading cuts towards zero and clamps. Spacing 0.05 is (5 - 1) / 0.1125 = 35.5, so 35;
    // storing 34 gives 1 + 34 * 0.1125 = 4.825 %, so 0.04825. Hardness is 1 + 3 * position / 100,
    // so 33 stores 1.99. An angle of -45.7 loads as -45. Width 0.29 must load as 29, although 0.29
    // * 100 in doubles is slightly below 29, so a bare cast to int would give 28.
    const Case cases[] = {
        {"spacing 0.05", [](CBrushInfo& b) { b.blocks[0].SetInterval(0.05); }, Page::kSliderSpacing, 35, 34,
         [&](const CBrushInfo& b) { return layer0(b).uInterval; }, 0.04825},
        {"spacing 0.1", [](CBrushInfo& b) { b.blocks[0].SetInterval(0.1); }, Page::kSliderSpacing, 80, 81,
         [&](const CBrushInfo& b) { return layer0(b).uInterval; }, 0.11125},
        {"spacing 1", [](CBrushInfo& b) { b.blocks[0].SetInterval(1); }, Page::kSliderSpacing, 160, 200,
         [&](const CBrushInfo& b) { return layer0(b).uInterval; }, 3},
        {"spacing 10", [](CBrushInfo& b) { b.blocks[0].SetInterval(10); }, Page::kSliderSpacing, 200, 0,
         [&](const CBrushInfo& b) { return layer0(b).uInterval; }, 0.01},
        {"width 1.234", [](CBrushInfo& b) { b.blocks[0].uSizeMul = 1.234; }, Page::kSliderWidth, 123, 124,
         [&](const CBrushInfo& b) { return layer0(b).uSizeMul; }, 1.24},
        {"width 0.001", [](CBrushInfo& b) { b.blocks[0].uSizeMul = 0.001; }, Page::kSliderWidth, 1, 2,
         [&](const CBrushInfo& b) { return layer0(b).uSizeMul; }, 0.02},
        {"width 0.29", [](CBrushInfo& b) { b.blocks[0].uSizeMul = 0.29; }, Page::kSliderWidth, 29, 30,
         [&](const CBrushInfo& b) { return layer0(b).uSizeMul; }, 0.3},
        {"offset 450", [](CBrushInfo& b) { b.blocks[0].uOfsXPer = 450; }, Page::kSliderOffsetX, 300, -20,
         [&](const CBrushInfo& b) { return layer0(b).uOfsXPer; }, -20},
        {"hardness 2.5", [](CBrushInfo& b) { b.blocks[0].tips[0].uSoftEdgeHardness = 2.5; }, Page::kSliderHardness,
         50, 100, [&](const CBrushInfo& b) { return layer0(b).tips[0].uSoftEdgeHardness; }, 4},
        {"hardness 1.01", [](CBrushInfo& b) { b.blocks[0].tips[0].uSoftEdgeHardness = 1.01; },
         Page::kSliderHardness, 0, 33, [&](const CBrushInfo& b) { return layer0(b).tips[0].uSoftEdgeHardness; },
         1.99},
        {"scatter range", [](CBrushInfo& b) { b.blocks[0].uScatterSpread = 1.5; }, Page::kSliderScatterRange, 150,
         20, [&](const CBrushInfo& b) { return layer0(b).uScatterSpread; }, 0.2},
        {"texture scale", [](CBrushInfo& b) { b.blocks[0].uTextureSizeMul = 2.5; }, Page::kSliderTextureScale,
         250, 10, [&](const CBrushInfo& b) { return layer0(b).uTextureSizeMul; }, 0.1},
        {"angle", [](CBrushInfo& b) { b.blocks[0].tips[0].uRotDeg = -45.7; }, Page::kSliderAngle, -45, 90,
         [&](const CBrushInfo& b) { return layer0(b).tips[0].uRotDeg; }, 90},
        {"tip opacity", [](CBrushInfo& b) { b.blocks[0].tips[0].tipOpacity = 70; }, Page::kSliderTipOpacity, 70, 3,
         [&](const CBrushInfo& b) { return layer0(b).tips[0].tipOpacity; }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBrushInfo brush = StrokeThreeLayerBrush();
        c.set(brush);
        DialogBrushEdit& e = Open(brush);
        QSlider* s = PageOf(0).slider(c.slider);
        EXPECT_EQ(s->value(), c.loads);
        s->setValue(c.moveTo);
        e.setBrushInfo();
        // The tolerance allows for rounding in the last bits of the conversion only; it is far
        // smaller than one step of a slider.
        EXPECT_NEAR(c.field(brush), c.stored, 1e-12);
        // Stored from the control, the value loads back as the same control value.
        e.getBrushInfo(&brush, false);
        EXPECT_EQ(PageOf(0).slider(c.slider)->value(), c.moveTo);
    }

    // The blend combo stores the mode of its row; the merge combo its index.
    CBrushInfo brush = StrokeThreeLayerBrush();
    DialogBrushEdit& e = Open(brush);
    // Blend modes and combo rows are numbered differently, so the row must be looked up from the
    // mode. The merge combo has no such table, which means that its rows have to stay in the order
    // of the merge constants.
    EXPECT_EQ(PageOf(1).combo(Page::kComboBlend)->currentIndex(), BlendComboIndexFromMode(3, false));
    PageOf(1).combo(Page::kComboBlend)->setCurrentIndex(BlendComboIndexFromMode(9, false));
    PageOf(1).combo(Page::kComboMerge)->setCurrentIndex(kMergeStencil);
    e.setBrushInfo();
    EXPECT_EQ(brush.blocks[1].blockBlend, 9);
    EXPECT_EQ(brush.blocks[1].uMerge, kMergeStencil);
}

TEST_F(StrokePageFixture, WithoutACurrentTipNoTipFieldIsStored)
{
    CBrushInfo brush = StrokeThreeLayerBrush();
    DialogBrushEdit& e = Open(brush);
    Page& page = PageOf(0);
    // Index -1 clears the selection, so the page has no tip to write to. The tip scale of 5 is
    // then dropped and uMul keeps the 120 from the brush builder, while the layer's own opacity is
    // still stored as 0.12.
    page.combo(Page::kComboTipList)->setCurrentIndex(-1);
    page.slider(Page::kSliderTipScale)->setValue(5);
    page.slider(Page::kSliderOpacity)->setValue(12);
    e.setBrushInfo();
    EXPECT_EQ(brush.blocks[0].TipCount(), 1);
    EXPECT_EQ(brush.blocks[0].tips[0].uMul, 120);
    EXPECT_DOUBLE_EQ(brush.blocks[0].uOpacity, 0.12);
}

TEST_F(StrokePageFixture, EnablingTable)
{
    struct Case {
        const char* name;
        // `si` is the layer and `ti` the tip handed to enableDisable(); -1 stands for no tip.
        int dest, enabledLayers, si, merge, ti;
        int tipType, tipColour;
        bool inherit;
        // Expected.
        bool merge_, blend, mixCombo, hueJitter, offsets, material, path, rotate, tipSwatch, tipColourCombo;
    };
    // The rows differ in few inputs so that a failure points to one rule. Merging needs a second
    // enabled layer and a target other than the layer itself, and is off for layer 0; blending
    // also needs a normal or clipping merge. The mixing combo is on only when drawing directly on
    // the layer, hue jitter is off for the mono target, and material, path and rotation depend on
    // the type of the current tip.
    const Case cases[] = {
        {"first layer", kDestColor, 3, 0, kMergeNormal, 0, kTipCircle, kColorFore, true,
         false, false, false, true, false, false, false, false, false, false},
        {"second normal", kDestColor, 3, 1, kMergeNormal, 0, kTipBmp, kColorSpec, false,
         true, true, false, true, true, true, false, true, true, true},
        {"second clipping of two", kDestColor, 2, 1, kMergeClipping, 0, kTipPath, kColorFore, true,
         true, true, false, true, true, false, true, true, false, false},
        {"second mask", kDestColor, 2, 1, kMergeMask, 0, kTipCircle, kColorFore, true,
         true, false, false, true, true, false, false, false, false, false},
        {"second stencil", kDestColor, 3, 1, kMergeStencil, 0, kTipCircle, kColorFore, true,
         true, false, false, true, true, false, false, false, false, false},
        {"one layer enabled", kDestColor, 1, 1, kMergeNormal, 0, kTipCircle, kColorFore, true,
         false, false, false, true, true, false, false, false, false, false},
        {"alpha target", kDestMono, 3, 1, kMergeNormal, 0, kTipCircle, kColorFore, true,
         true, true, false, false, true, false, false, false, false, false},
        {"direct on the layer", kDestLayer, 3, 1, kMergeNormal, 0, kTipCircle, kColorFore, true,
         false, false, true, true, true, false, false, false, false, false},
        {"no current tip", kDestColor, 3, 1, kMergeNormal, -1, kTipBmp, kColorSpec, false,
         true, true, false, true, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBrushInfo brush = StrokeThreeLayerBrush();
        brush.uDest = c.dest;
        // Enables layer `si` and fills up from layer 0 until the wanted count is reached. If `si`
        // lies beyond the count, one place is kept for it: with enabledLayers 1 and si 1 the limit
        // is 0, so only layer 1 is on. With 2 and 1 the limit is 2, giving layers 0 and 1.
        for (int i = 0; i < 3; ++i)
            brush.blocks[i].uEnabled = i == c.si || i < c.enabledLayers - (c.si >= c.enabledLayers ? 1 : 0);
        // Checks the table row itself: a wrong count here would make the expectations below test
        // another situation than the one named.
        ASSERT_EQ(brush.EnabledBlockCount(), c.enabledLayers);
        TUnifiedBrushParams& L = brush.blocks[c.si];
        L.uMerge = c.merge;
        L.tips[0].uType = c.tipType;
        L.tips[0].uColor = c.tipColour;
        L.tips[0].uStrokeColor = c.inherit;
        Open(brush);
        Page& page = PageOf(c.si);
        // In Qt a child of a disabled widget reports isEnabled() as false whatever was set on it,
        // so the page must be on for the checks to see enableDisable()'s own choices.
        page.setEnabled(true);  // the option page turns off the page of a layer that cannot draw
        // Called directly rather than through a load, because this is how the test passes a tip
        // index of -1.
        page.enableDisable(brush, c.si, c.ti);
        EXPECT_EQ(page.combo(Page::kComboMerge)->isEnabled(), c.merge_);
        EXPECT_EQ(page.combo(Page::kComboBlend)->isEnabled(), c.blend);
        EXPECT_EQ(page.combo(Page::kComboMix)->isEnabled(), c.mixCombo);
        EXPECT_EQ(page.slider(Page::kSliderHueJitter)->isEnabled(), c.hueJitter);
        // The tip's light jitter shares its expectation with the layer's hue jitter, so it depends
        // on the target's colours and not on the current tip: the "no current tip" row expects it
        // on. The two alpha jitters stay on in all rows, the mono target included.
        EXPECT_EQ(page.slider(Page::kSliderTipLightJitter)->isEnabled(), c.hueJitter);
        EXPECT_TRUE(page.slider(Page::kSliderAlphaJitter)->isEnabled());
        EXPECT_TRUE(page.slider(Page::kSliderTipAlphaJitter)->isEnabled());
        EXPECT_EQ(page.slider(Page::kSliderOffsetX)->isEnabled(), c.offsets);
        EXPECT_EQ(page.check(Page::kCheckOffsetPressure)->isEnabled(), c.offsets);
        EXPECT_EQ(page.combo(Page::kComboMaterial)->isEnabled(), c.material);
        EXPECT_EQ(page.button(Page::kButtonMaterialRefresh)->isEnabled(), c.material);
        EXPECT_EQ(page.button(Page::kButtonPath)->isEnabled(), c.path);
        EXPECT_EQ(page.slider(Page::kSliderAngle)->isEnabled(), c.rotate);
        EXPECT_EQ(page.check(Page::kCheckRotateAlong)->isEnabled(), c.rotate);
        // The swatch is asked through its own `enabled` field, not through isEnabled() as the
        // other controls are.
        EXPECT_EQ(page.tipColourSwatch()->enabled, c.tipSwatch);
        EXPECT_EQ(page.combo(Page::kComboTipColour)->isEnabled(), c.tipColourCombo);
        // One tip on layers 0 and 2: no delete, no index choice; two on layer 1.
        EXPECT_EQ(page.button(Page::kButtonTipRemove)->isEnabled(), c.si == 1);
        EXPECT_EQ(page.combo(Page::kComboTipIndex)->isEnabled(), c.si == 1);
        EXPECT_TRUE(page.button(Page::kButtonTipAdd)->isEnabled());
        // Scatter off: its sliders are off.
        EXPECT_FALSE(page.slider(Page::kSliderScatterTimes)->isEnabled());
        EXPECT_TRUE(page.check(Page::kCheckScatter)->isEnabled());
        // No texture chosen: the texture settings are off.
        EXPECT_FALSE(page.combo(Page::kComboTextureOp)->isEnabled());
        EXPECT_FALSE(page.button(Page::kButtonTextureReset)->isEnabled());
    }

    // Drawing method, mixing and the automatic opacity follow their own fields.
    CBrushInfo brush = StrokeThreeLayerBrush();
    brush.uDest = kDestLayer;
    // Layer 0 is changed through this reference and enableDisable() reads the brush again on the
    // next call, so the later steps need no reload.
    TUnifiedBrushParams& L = brush.blocks[0];
    L.uStrokeMix = kMixWatercolour;
    L.uPrioritizeAA = true;
    L.uScatterEnabled = true;
    L.uTipIndex = kTipIndexRandom;
    Open(brush);
    Page& page = PageOf(0);
    page.enableDisable(brush, 0, 0);
    EXPECT_TRUE(page.slider(Page::kSliderMix)->isEnabled());
    EXPECT_TRUE(page.inputControls(Page::kInputMix)->isEnabled());
    EXPECT_FALSE(page.slider(Page::kSliderWater)->isEnabled());
    EXPECT_FALSE(page.inputControls(Page::kInputWater)->isEnabled());
    EXPECT_FALSE(page.check(Page::kCheckOpacityByInterval)->isEnabled());
    EXPECT_TRUE(page.slider(Page::kSliderStippleDensity)->isEnabled());
    EXPECT_TRUE(page.slider(Page::kSliderRandomRate)->isEnabled());
    // The roller method overrides the scatter setting: uScatterEnabled is still true from above,
    // yet the scatter box and the stipple density slider go off along with spacing.
    L.uDraw = kDrawRoller;
    page.enableDisable(brush, 0, 0);
    EXPECT_FALSE(page.slider(Page::kSliderSpacing)->isEnabled());
    EXPECT_FALSE(page.check(Page::kCheckScatter)->isEnabled());
    EXPECT_FALSE(page.slider(Page::kSliderStippleDensity)->isEnabled());
    // Every tip soft, or no circle: the softness slider is off.
    EXPECT_TRUE(page.slider(Page::kSliderAASoftness)->isEnabled());
    // Layer 0 has a single tip, so making this one soft already makes every tip soft.
    L.tips[0].uSoftEdge = true;
    page.enableDisable(brush, 0, 0);
    EXPECT_FALSE(page.slider(Page::kSliderAASoftness)->isEnabled());
}

TEST_F(StrokePageFixture, TipButtonsListStripAndHeaders)
{
    CBrushInfo brush = StrokeThreeLayerBrush();
    DialogBrushEdit& e = Open(brush);
    ShowTab(1);
    Page& page = PageOf(1);
    QComboBox* list = page.combo(Page::kComboTipList);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), QString("[1] パス"));

    // Adding makes the new tip current and passes the choice on: the list, the dialog's tip index
    // and the numbers in the headers must all read 2.
    page.button(Page::kButtonTipAdd)->click();
    EXPECT_EQ(brush.blocks[1].TipCount(), 3);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(e.currentTipIndex(), 2);
    EXPECT_EQ(page.tipHeader(Page::kHeaderTipImage)->text(), QString("先端画像 [2]"));
    // This header changes its wording as well as its number: before the first load it reads 先端カラー,
    // afterwards 先端色 with the index.
    EXPECT_EQ(page.tipHeader(Page::kHeaderTipColour)->text(), QString("先端色 [2]"));
    EXPECT_GE(applies, 1);

    // The strip: cells of 40 pixels; 3 tips in 100 pixels scroll 0..20.
    WidgetBrushTipList* strip = page.tipStrip();
    // A hidden widget gets no resize or paint event right away, so the scroll range and the
    // picture are brought up to date by hand. Three cells need 120 pixels, of which 100 are
    // visible, leaving a maximum of 20.
    strip->resize(100, 60);
    strip->updateScrollBar();
    EXPECT_EQ(strip->scrollBar()->maximum(), 20);
    strip->render();
    EXPECT_EQ(StrokePixel(strip->image(), 80, 20), WidgetBrushTipList::kCurrentFrameColour);  // tip 2's frame
    // Scrolled by 20, the frame of tip 2 moves from x = 2 * 40 = 80 to x = 60.
    strip->scrollBar()->setValue(20);
    strip->render();
    EXPECT_EQ(StrokePixel(strip->image(), 60, 20), WidgetBrushTipList::kCurrentFrameColour);
    auto press = [&](int x) {
        QMouseEvent ev(QEvent::MouseButtonPress, QPointF(x, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &ev);
    };
    // Hits are computed as (x + scroll) / 40, so the scroll position has to be part of the sum.
    press(5);  // 5 + 20 scrolled: tip 0
    EXPECT_EQ(list->currentIndex(), 0);
    strip->scrollBar()->setValue(0);
    press(99);  // 99 / 40: tip 2
    EXPECT_EQ(list->currentIndex(), 2);

    // Duplicate tip 1 (the path): a copy next to it, the copy current.
    page.selectTip(1);
    page.button(Page::kButtonTipDuplicate)->click();
    ASSERT_EQ(brush.blocks[1].TipCount(), 4);
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(brush.blocks[1].tips[2].path.svg, brush.blocks[1].tips[1].path.svg);

    // Remove down to one tip; the last one stays.
    page.selectTip(0);
    // Copied as a string, not held by reference, because removing tip 0 moves the later tips down
    // and the path is then compared at index 0.
    const std::string secondPath = brush.blocks[1].tips[1].path.svg;
    page.button(Page::kButtonTipRemove)->click();
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(brush.blocks[1].tips[0].path.svg, secondPath);
    while (brush.blocks[1].TipCount() > 1)
        page.onButtonTipRemove(false);
    EXPECT_FALSE(page.button(Page::kButtonTipRemove)->isEnabled());
    // The handler is called directly because click() does nothing on a disabled button. The
    // handler has to keep the last tip by itself and not rely on the button being off.
    page.onButtonTipRemove(false);
    EXPECT_EQ(brush.blocks[1].TipCount(), 1);
    EXPECT_EQ(list->count(), 1);
    strip->updateScrollBar();
    EXPECT_EQ(strip->scrollBar()->maximum(), 0);
    // 60 / 40 gives cell 1, which does not exist with one tip, so the press must leave the
    // selection alone.
    press(60);  // right of the only cell
    EXPECT_EQ(list->currentIndex(), 0);

    // A shape change keeps the tip's file and path; the material entry "-----" empties the file.
    TBrushTip& tip = brush.blocks[1].tips[0];
    tip.uType = kTipBmp;
    tip.uFile = "a.png";
    tip.SetPath("M 0 0 L 4 0 L 2 3 Z");
    // The tip was changed behind the page's back, so it is selected again to refresh the list text
    // and the material combo from the new fields.
    page.selectTip(0);
    EXPECT_EQ(list->itemText(0), QString("[0] ビットマップ (a.png)"));
    // materialFiles() runs parallel to the rows of the combo, so a row number can be turned back
    // into a file name.
    EXPECT_EQ(page.materialFiles().value(page.combo(Page::kComboMaterial)->currentIndex()), QString("a.png"));
    page.onComboTipShape(kTipCircle);
    page.onComboTipShape(kTipPath);
    EXPECT_EQ(tip.uType, kTipPath);
    EXPECT_TRUE(page.button(Page::kButtonPath)->isEnabled());
    page.onComboTipShape(kTipBmp);
    EXPECT_EQ(tip.uFile, QString("a.png"));
    EXPECT_EQ(tip.path.svg, std::string("M 0 0 L 4 0 L 2 3 Z"));
    page.onComboMaterial(99);  // outside the list
    EXPECT_EQ(tip.uFile, QString("a.png"));
    page.onComboMaterial(0);
    EXPECT_TRUE(tip.uFile.isEmpty());
    EXPECT_EQ(list->itemText(0), QString("[0] ビットマップ ()"));

    // A file gone from the folder selects "-----" after a refresh; the tip keeps its name.
    tip.uFile = "a.png";
    QFile::remove(QDir(tips.path()).filePath("a.png"));
    page.onButtonMaterial(false);
    EXPECT_EQ(page.combo(Page::kComboMaterial)->currentIndex(), 0);
    // The combo shows "-----", but through a refresh and not a choice, so the apply must not empty
    // the name. onComboMaterial(0) above is the user's choice and does empty it.
    e.setBrushInfo();
    EXPECT_EQ(tip.uFile, QString("a.png"));
}

TEST_F(StrokePageFixture, ALoadAfterAnotherBrushMakesTipZeroCurrent)
{
    CBrushInfo first = StrokeThreeLayerBrush();
    // Layer 0 now has tips 0 to 3. The second brush has only one tip there, so keeping the old
    // index 3 across the load would point past the end of its list.
    for (int i = 0; i < 3; ++i)
        first.blocks[0].AddTip();
    DialogBrushEdit& e = Open(first);
    PageOf(0).selectTip(3);
    EXPECT_EQ(PageOf(0).tipHeader(Page::kHeaderTipJitter)->text(), QString("先端色ジッター [3]"));
    CBrushInfo second = StrokeThreeLayerBrush();
    Open(second);
    EXPECT_EQ(PageOf(0).currentTipIndex(), 0);
    EXPECT_EQ(PageOf(0).tipHeader(Page::kHeaderTipJitter)->text(), QString("先端色ジッター [0]"));
    PageOf(0).slider(Page::kSliderTipScale)->setValue(333);
    e.setBrushInfo();
    EXPECT_EQ(second.blocks[0].tips[0].uMul, 333);
    // 100 is the scale this added tip started with; had the apply gone to the earlier brush or
    // tip, it would read 333.
    EXPECT_EQ(first.blocks[0].tips[3].uMul, 100);
    // A tip index out of range loads the nearest tip.
    PageOf(1).getBrushUnified(second, 1, 9);
    EXPECT_EQ(PageOf(1).currentTipIndex(), 1);
}

TEST_F(StrokePageFixture, LiveApplyAtOnceOnReleaseAndAfterAPause)
{
    CBrushInfo brush = StrokeThreeLayerBrush();
    Open(brush);
    Page& page = PageOf(0);
    ASSERT_EQ(applies, 0);

    // A drag released at once applies on release, then once more when the timer sees the rest.
    StrokeDragSlider(page.slider(Page::kSliderWidth), 200, false);
    EXPECT_EQ(page.valueLabel(Page::kSliderWidth)->text(), QString("200 %"));
    EXPECT_TRUE(page.applyPending());
    EXPECT_EQ(applies, 0);
    page.slider(Page::kSliderWidth)->setSliderDown(false);
    EXPECT_EQ(applies, 1);
    EXPECT_DOUBLE_EQ(brush.blocks[0].uSizeMul, 2.0);
    // The pause must be longer than 300, not equal to it. The drag happened at 1000, so a tick at
    // 1300 does nothing and one at 1301 applies and clears the pending state.
    now += 300;
    page.tick();
    EXPECT_EQ(applies, 1);
    now += 1;
    page.tick();
    EXPECT_EQ(applies, 2);
    EXPECT_FALSE(page.applyPending());

    // Colour sliders apply on release only; their label waits for it.
    StrokeDragSlider(page.slider(Page::kSliderHueJitter), 40, false);
    EXPECT_FALSE(page.applyPending());
    EXPECT_EQ(page.valueLabel(Page::kSliderHueJitter)->text(), QString("0"));
    page.slider(Page::kSliderHueJitter)->setSliderDown(false);
    EXPECT_EQ(applies, 3);
    EXPECT_EQ(brush.blocks[0].uColorJitterHue, 40);

    // Scatter sliders apply after a pause, never on release.
    StrokeDragSlider(page.slider(Page::kSliderScatterTimes), 99);
    EXPECT_EQ(applies, 3);
    now += 301;
    page.tick();
    EXPECT_EQ(applies, 4);
    EXPECT_DOUBLE_EQ(brush.blocks[0].uScatterTimes, 99);

    // A keyboard move emits nothing; the next apply stores it with the others.
    page.slider(Page::kSliderOpacity)->setValue(7);
    now += 1000;
    page.tick();
    EXPECT_EQ(applies, 4);
    // Setting the index in code does not emit QComboBox's `activated` signal, so the handler is
    // called by hand. The two calls together must give exactly one apply, which also carries the
    // opacity of 7 as 0.07.
    page.combo(Page::kComboMethod)->setCurrentIndex(kDrawRoller);
    page.onCombo(kDrawRoller);
    EXPECT_EQ(applies, 5);
    EXPECT_DOUBLE_EQ(brush.blocks[0].uOpacity, 0.07);
    EXPECT_EQ(brush.blocks[0].uDraw, kDrawRoller);
    EXPECT_FALSE(page.slider(Page::kSliderSpacing)->isEnabled());

    // A box applies at once.
    page.check(Page::kCheckPrioritizeAA)->click();
    EXPECT_EQ(applies, 6);
    EXPECT_TRUE(brush.blocks[0].uPrioritizeAA);
}

TEST_F(StrokePageFixture, TextureChoicePreviewsAndReset)
{
    CBrushInfo brush = StrokeThreeLayerBrush();
    DialogBrushEdit& e = Open(brush);
    Page& page = PageOf(0);
    QComboBox* textures = page.combo(Page::kComboTexture);
    // Row 0 is the empty name behind "---", and files follow it. The fixed list is possible
    // because the fixture's folder holds only this file.
    ASSERT_EQ(page.textureFiles(), QStringList({QString(), "tex.png"}));
    textures->setCurrentIndex(1);
    page.onComboTexture(1);
    EXPECT_EQ(brush.blocks[0].uTextureFile, QString("tex.png"));
    EXPECT_TRUE(page.combo(Page::kComboTextureOp)->isEnabled());
    // The black 16 x 8 picture fitted into the 196-pixel box: 196 x 98, dark.
    const QImage source = page.sourcePreview()->picture();
    EXPECT_EQ(source.size(), QSize(196, 98));
    EXPECT_LT(qGray(source.pixel(98, 49)), 40);

    // Fields are moved away from what the reset gives and then loaded into the page, so the checks
    // below show that the reset changes both the layer and its controls. The file name must
    // survive it.
    TUnifiedBrushParams& L = brush.blocks[0];
    L.uTextureOp = kTextureMul;
    L.uTextureEffect = 0.9;
    L.uTextureSizeMul = 2;
    L.uTextureBrightness = 30;
    L.uTextureInvert = true;
    L.uTextureEffectControl.enabled[kInputPressure] = true;
    page.getBrushUnified(brush, 0, 0);
    const int appliesBefore = applies;
    page.button(Page::kButtonTextureReset)->click();
    EXPECT_EQ(applies, appliesBefore);  // written directly
    EXPECT_EQ(L.uTextureFile, QString("tex.png"));
    EXPECT_EQ(L.uTextureOp, kTextureSub);
    EXPECT_DOUBLE_EQ(L.uTextureEffect, 0.5);
    EXPECT_DOUBLE_EQ(L.uTextureSizeMul, 1);
    EXPECT_EQ(L.uTextureBrightness, 0);
    EXPECT_FALSE(L.uTextureInvert);
    EXPECT_FALSE(L.uTextureEffectControl.enabled[kInputPressure]);
    EXPECT_EQ(page.combo(Page::kComboTextureOp)->currentText(), QString("OP_SUB"));
    EXPECT_EQ(page.slider(Page::kSliderTextureEffect)->value(), 50);
    EXPECT_EQ(page.slider(Page::kSliderTextureScale)->value(), 100);
    EXPECT_EQ(textures->currentIndex(), 1);
    // The reset goes past the apply and so adds no log line, but the editor still has to notice
    // the change and offer to revert it.
    EXPECT_TRUE(e.revertButton()->isEnabled());

    // The file gone: a refresh shows "---", and the layer keeps the name through an apply.
    QFile::remove(QDir(this->textures.path()).filePath("tex.png"));
    page.onButtonTextureReloadList(false);
    EXPECT_EQ(textures->currentIndex(), 0);
    e.setBrushInfo();
    EXPECT_EQ(L.uTextureFile, QString("tex.png"));
    // Choosing "---" empties it.
    page.onComboTexture(0);
    EXPECT_TRUE(L.uTextureFile.isEmpty());
    EXPECT_EQ(page.sourcePreview()->picture().pixel(5, 5), 0xFF808080u);

    // A texture document that cannot be read is listed and chosen; the layer draws without a texture.
    WriteBytes(QDir(this->textures.path()).filePath("bad.kvp"), QByteArray("not a document"));
    page.onButtonTextureReloadList(false);
    ASSERT_EQ(page.textureFiles(), QStringList({QString(), "bad.kvp"}));
    textures->setCurrentIndex(1);
    page.onComboTexture(1);
    EXPECT_EQ(L.uTextureFile, QString("bad.kvp"));
    EXPECT_EQ(L.textureSource, nullptr);
    EXPECT_EQ(page.sourcePreview()->picture().size(), QSize(196, 196));
    EXPECT_EQ(page.processedPreview()->picture().pixel(98, 98), 0xFF808080u);
}

TEST_F(StrokePageFixture, InputBoxesBindClickAndCurveEdits)
{
    CBrushInfo brush = StrokeThreeLayerBrush();
    TInputControl& width = brush.blocks[0].uSizeControl;
    // Pressure starts off and speed on, so one widget shows both states. Altitude is set to prove
    // that edits to the other two leave it as it was.
    width.enabled[kInputPressure] = false;
    width.enabled[kInputSpeed] = true;
    width.enabled[kInputAltitude] = true;
    Open(brush);
    WidgetInputControls* inputs = PageOf(0).inputControls(Page::kInputWidth);
    EXPECT_FALSE(inputs->control(0)->checkBox()->isChecked());
    EXPECT_TRUE(inputs->control(1)->checkBox()->isChecked());
    WidgetBrushInput* pressure = inputs->control(0)->input();
    WidgetBrushInput* speed = inputs->control(1)->input();
    // The boxes are 128 pixels square and drawn by hand, since the editor is not shown; the mouse
    // positions below are pixels in this square.
    pressure->resize(128, 128);
    speed->resize(128, 128);
    pressure->render();
    speed->render();
    EXPECT_EQ(StrokePixel(pressure->image(), 10, 10), 0xFF808080u);  // off: grey
    EXPECT_EQ(StrokePixel(speed->image(), 10, 10), 0xFFFFFFFFu);     // on: the white grid

    // A click on the pressure box writes the flag and applies at once.
    inputs->control(0)->checkBox()->click();
    EXPECT_TRUE(width.enabled[kInputPressure]);
    EXPECT_EQ(applies, 1);
    // The click also has to leave a filled lookup table for the source that was turned on.
    EXPECT_FALSE(width.tables[kInputPressure].empty());
    EXPECT_TRUE(width.enabled[kInputAltitude]);  // not the page's to change

    // A press on the diagonal inserts a point; dragged out of the square it goes; release applies.
    auto mouse = [&](QEvent::Type type, int x, int y) {
        // On release `buttons` is empty, as Qt reports the buttons still held after the event.
        QMouseEvent ev(type, QPointF(x, y), Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                       Qt::NoModifier);
        QApplication::sendEvent(pressure, &ev);
    };
    // Height counts from the bottom: 127 - 63 = 64 matches x = 64, so the press hits the straight
    // line. The curve goes from its two end points to 3.
    mouse(QEvent::MouseButtonPress, 64, 63);
    EXPECT_EQ(width.curves[kInputPressure].Points().size(), 3u);
    mouse(QEvent::MouseMove, 80, 30);
    mouse(QEvent::MouseButtonRelease, 80, 30);
    EXPECT_EQ(applies, 2);
    EXPECT_EQ(width.curves[kInputPressure].Points().size(), 3u);
    // This press lands where the point was left, so it picks that point up instead of inserting
    // another. Dragging to y = 200 leaves the 128-pixel square and takes it out, back to the two
    // ends.
    mouse(QEvent::MouseButtonPress, 80, 30);
    mouse(QEvent::MouseMove, 80, 200);
    mouse(QEvent::MouseButtonRelease, 80, 200);
    EXPECT_EQ(width.curves[kInputPressure].Points().size(), 2u);

    // While the canvas's input thread is busy a click goes back and writes nothing.
    busy = true;
    // click() toggles the box before the handler runs, so the handler has to set it back;
    // otherwise the page would show a state that the brush does not have.
    inputs->control(1)->checkBox()->click();
    EXPECT_TRUE(width.enabled[kInputSpeed]);
    EXPECT_TRUE(inputs->control(1)->checkBox()->isChecked());
    busy = false;

    // Unbound controls do nothing.
    WidgetInputControls loose;
    loose.setCallback(Page::onInputCurveChanged);
    loose.control(0)->checkBox()->click();
    EXPECT_FALSE(loose.control(0)->checkBox()->isChecked());
    EXPECT_EQ(applies, 3);  // the release above only
}

TEST_F(StrokePageFixture, PathDialogSwatchesAndBusyTipButtons)
{
    CBrushInfo brush = StrokeThreeLayerBrush();
    DialogBrushEdit& e = Open(brush);
    // The colour callbacks are called through the class and not through a page, so they find their
    // target from the current tab and its tip. This line and selectTip(1) below are what make it
    // layer 1, tip 1.
    ShowTab(1);
    Page& page = PageOf(1);
    page.selectTip(1);
    QString shown;
    // Stands in for showing the dialog, so no modal loop blocks the test: the lambda reads the
    // text, replaces it and reports acceptance. It captures the local `shown`, which is fine
    // because TearDown() puts the saved prompts back.
    CanvasPrompts().exec = [&](QDialog* d) {
        auto* dialog = dynamic_cast<DialogPathEdit*>(d);
        EXPECT_NE(dialog, nullptr);
        shown = dialog->textEdit()->toPlainText();
        dialog->textEdit()->setPlainText("M 0 0 L 10 0\nL 5 5 Z");
        return int(QDialog::Accepted);
    };
    page.button(Page::kButtonPath)->click();
    EXPECT_EQ(shown, QString("M 0 0 L 10 0 L 5 8 Z"));
    // The line break is dropped, not turned into a space, hence "0L". SVG path syntax needs no
    // separator before a command letter.
    EXPECT_EQ(brush.blocks[1].tips[1].path.svg, std::string("M 0 0 L 10 0L 5 5 Z"));
    // Text that does not parse is kept and draws nothing.
    CanvasPrompts().exec = [](QDialog* d) {
        static_cast<DialogPathEdit*>(d)->textEdit()->setPlainText("not a path");
        return int(QDialog::Accepted);
    };
    page.onButtonPath(false);
    EXPECT_EQ(brush.blocks[1].tips[1].path.svg, std::string("not a path"));
    // Storing and parsing are separate: the text is kept so the user can go on editing it, and
    // `parsed` tells whether there is an outline to draw.
    EXPECT_FALSE(brush.blocks[1].tips[1].path.parsed);

    // The swatches write the current tab's layer and tip directly.
    Page::onStrokeColorPicked(0xFF112233u, 0);
    Page::onTipColorPicked(0xFF445566u, 0);
    EXPECT_EQ(brush.blocks[1].uStrokeColorSpec, 0xFF112233u);
    EXPECT_EQ(brush.blocks[1].tips[1].uColorSpec, 0xFF445566u);
    EXPECT_NE(brush.blocks[0].uStrokeColorSpec, 0xFF112233u);

    // While the canvas's input thread is busy the tip buttons and the swatches write nothing.
    busy = true;
    page.onButtonTipAdd(false);
    page.onButtonTipRemove(false);
    page.onComboTipShape(kTipCircle);
    Page::onStrokeColorPicked(0xFF000000u, 0);
    EXPECT_EQ(brush.blocks[1].TipCount(), 2);
    EXPECT_EQ(brush.blocks[1].tips[1].uType, kTipPath);
    EXPECT_EQ(brush.blocks[1].uStrokeColorSpec, 0xFF112233u);
    // The shape combo's rows are used as tip types directly, so it has to go on showing the type
    // that the tip really has after the refused change.
    EXPECT_EQ(page.combo(Page::kComboShape)->currentIndex(), kTipPath);
    busy = false;
    e.tick();
}

TEST_F(StrokePageFixture, ScreenshotShowsTheJapaneseLabelsAndTheTipStrip)
{
    // Without a Japanese font the ink check would fail or count the wrong shapes, so the test
    // stops with a clear message first.
    ASSERT_FALSE(QFontDatabase().families(QFontDatabase::Japanese).isEmpty()) << "no Japanese font installed";
    CBrushInfo brush = StrokeThreeLayerBrush();
    DialogBrushEdit& e = Open(brush);
    e.resize(1200, 900);
    e.show();
    // Lets Qt finish the pending layout and paint work, so the label positions read below are
    // final.
    QApplication::processEvents();
    Page& page = PageOf(0);
    const QImage shot = page.grab().toImage();
    // Written for a person to look at; the result of saving is not checked and the test does not
    // depend on it.
    shot.save(QDir::temp().filePath("brush_stroke_page_shot.png"));
    // A few label rows carry ink where their text is.
    int checked = 0;
    for (QLabel* label : page.findChildren<QLabel*>()) {
        // Row labels begin with three blanks and headers do not, so both are trimmed before they
        // are compared.
        const QString t = label->text().trimmed();
        if (t != "マージ方式" && t != "描画間隔" && t != "先端管理" && t != "テクスチャ")
            continue;
        // The label's rectangle in page coordinates, which are also pixels of the grabbed picture
        // at scale 1. QRect's bottom() and right() lie inside the rectangle, so the loops use <=.
        const QRect r(label->mapTo(&page, QPoint(0, 0)), label->size());
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 100)
                    ++dark;
        EXPECT_GT(dark, 20) << t.toStdString();
        ++checked;
    }
    // Without this count a missing or renamed label would pass unnoticed, because the loop would
    // simply skip it.
    EXPECT_EQ(checked, 4);
    // The strip: the current tip's frame at the top left of its cell.
    WidgetBrushTipList* strip = page.tipStrip();
    const QPoint at = strip->mapTo(&page, QPoint(0, 20));
    // The alpha byte is forced to opaque, so the comparison depends on the colour alone and not on
    // what the grabbed format keeps in that byte.
    EXPECT_EQ(shot.pixel(at) | 0xFF000000u, WidgetBrushTipList::kCurrentFrameColour);
    e.hide();
}

}  // namespace
