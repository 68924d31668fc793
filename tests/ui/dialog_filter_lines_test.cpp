/*
 * Tests the concentrated, parallel and urchin line dialogs through their shared base, with a short
 * run of the motion blur and wagara dialogs where there is no canvas. The line dialogs keep
 * sliders, point and seed in static values that outlive them, so LineTestWindow resets these and
 * has to be built before the dialog. From there the sliders feed fillParams, preview draws into
 * the copy held by the view's filter preview, and apply draws into the layer and records an undo
 * step. Drawn lines are mostly judged as masks of non-white pixels. The last test runs on a clock
 * moved by hand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brush/disc_plain.h"
#include "core/util/progress.h"
#include "tests/ui/filter_dialog_canvas.h"
#include "tools/base/selection.h"
#include "ui/dialogs/filter/dialog_filter_lines.h"
#include "ui/dialogs/filter/dialog_filter_motion_blur.h"
#include "ui/dialogs/filter/dialog_filter_wagara.h"

namespace {

// Every remembered value back to its start, as at program start.
void LineTestResetStatics()
{
    for (TLineDialogValues* v : {&DialogFilterLineConcent::values(), &DialogFilterLineRyusen::values(),
                                 &DialogFilterLineUrchin::values()}) {
        v->pointX = v->pointY = 0.5;
        v->seed = 0;
        v->sliders.clear();
    }
    DialogFilterLineConcent::values().sliders = {70, 20, 10, 50, 0, 0};
    DialogFilterLineRyusen::values().sliders = {70, 20, 10, 50, 0};
    DialogFilterLineUrchin::values().sliders = {50, 20, 5, 30, 0, 0, 50};
}

std::vector<int> LineTestSliders(const DialogFilterLineBase& d)
{
    std::vector<int> out;
    for (int i = 0; i < d.rowCount(); ++i)
        out.push_back(d.slider(i)->value());
    return out;
}

// The pixels of the rectangle that differ from white, as a row-major mask.
std::vector<bool> LineTestInk(const koru::CImageTile32& image, const TRect& r, int dx = 0, int dy = 0)
{
    // dx and dy move the picture, not the rectangle: the mask entry for (x, y) is read at (x - dx,
    // y - dy). Masks can be compared entry by entry only when their rectangles have the same size;
    // LineTestMismatch stops at the shorter mask and does not count the rest.
    std::vector<bool> ink;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            ink.push_back(FilterDialogCanvas::Pixel(image, x - dx, y - dy) != 0xFFFFFFFFu);
    return ink;
}

// A picture's pixel with its alpha byte set (the display images ignore it).
uint32_t LineTestRgb(const koru::CImage32& image, int x, int y)
{
    uint32_t v = 0;
    image.GetPixel(&v, x, y);
    return v | 0xFF000000u;
}

int LineTestCount(const std::vector<bool>& mask) { return int(std::count(mask.begin(), mask.end(), true)); }

int LineTestMismatch(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

struct LineTestWindow : FilterDialogCanvas {
    LineTestWindow(int w = 160, int h = 120) : FilterDialogCanvas(w, h)
    {
        LineTestResetStatics();
        // Black lines on the white background picture are what LineTestInk can see; a white fore
        // colour would leave the masks empty.
        Tools()->GetPaintContext()->SetForeColor(0xFF000000u);
    }
};

}  // namespace

TEST(LineDialogs, RowsStartAtTheirResetValuesWithTheirTexts)
{
    LineTestWindow w;
    struct Case {
        std::function<DialogFilterLineBase*()> make;
        const char* title;
        // resets, ranges and names are parallel lists: entry i of each belongs to row i.
        std::vector<int> resets;
        std::vector<std::pair<int, int>> ranges;
        std::vector<const char*> names;
        const char* reset;
    };
    const Case cases[] = {
        {[] { return new DialogFilterLineConcent; }, "Concentrated Line", {70, 20, 10, 50, 0, 0},
         {{1, 100}, {0, 100}, {1, 100}, {3, 100}, {0, 100}, {-100, 100}},
         {"Length", "Length (Random)", "Line Width", "Density", "Density (Random)", "Aspect Ratio"}, "Reset"},
        {[] { return new DialogFilterLineRyusen; }, "Parallel Lines", {70, 20, 10, 50, 0},
         {{1, 100}, {0, 100}, {1, 100}, {3, 100}, {0, 100}},
         {"Length", "Length (Random)", "Line Width", "Density", "Density (Random)"}, "Reset"},
        {[] { return new DialogFilterLineUrchin; }, "Sea Urchin Flash", {50, 20, 5, 30, 0, 0, 50},
         {{1, 100}, {0, 100}, {1, 100}, {3, 100}, {0, 100}, {0, 100}, {0, 100}},
         {"Length", "Length (Random)", "Line Width", "Density", "Density (Random)", "Offset (Random)",
          "Fade In/Out Pos"},
         "Reset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<DialogFilterLineBase> d(c.make());
        EXPECT_EQ(d->windowTitle().toStdString(), c.title);
        ASSERT_EQ(d->rowCount(), int(c.resets.size()));
        EXPECT_EQ(LineTestSliders(*d), c.resets);
        for (int i = 0; i < d->rowCount(); ++i) {
            EXPECT_EQ(d->slider(i)->minimum(), c.ranges[size_t(i)].first);
            EXPECT_EQ(d->slider(i)->maximum(), c.ranges[size_t(i)].second);
            EXPECT_EQ(d->nameLabel(i)->text().toStdString(), c.names[size_t(i)]);
            // The dashes stand in a new dialog until its labels are updated, as the next test does
            // by calling updateLabels.
            EXPECT_EQ(d->valueLabel(i)->text().toStdString(), "---");
        }
        EXPECT_EQ(d->resetButton()->text().toStdString(), c.reset);
        EXPECT_EQ(d->seedButton()->text().toStdString(), "Update Randomness");
    }
}

TEST(LineDialogs, ValueLabelsReadTheirUnitsAndTheAspectSide)
{
    LineTestWindow w;
    DialogFilterLineConcent d;
    // The sign of the aspect row picks the word and the number is printed without it: 45 reads
    // Landscape, -45 reads Portrait, both with 45 %, and 0 is Square with no number.
    struct Case {
        int row, value;
        const char* text;
    } cases[] = {
        {0, 70, "70 %"},          {2, 10, "10 px"},          {5, 0, "Square"},
        {5, 45, "Landscape  45 %"}, {5, -45, "Portrait  45 %"}, {5, 100, "Landscape  100 %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.labelText(c.row, c.value).toStdString(), c.text) << c.row << " " << c.value;
    d.slider(5)->setValue(-30);
    d.updateLabels();
    EXPECT_EQ(d.valueLabel(5)->text().toStdString(), "Portrait  30 %");
}

TEST(LineDialogs, ReleaseRemembersResetRestoresAndKeyboardChangesAreNotKept)
{
    LineTestWindow w;
    {
        DialogFilterLineConcent d;
        d.slider(0)->setValue(33);
        d.slider(0)->sliderReleased();  // the release stores every slider
        d.slider(1)->setValue(44);      // keyboard only: not stored
        d.seedButton()->pressed();
        EXPECT_LT(DialogFilterLineConcent::values().seed, 10000u);
    }
    // Row 0 stood at 33 when the release stored the sliders. Row 1 was moved to 44 after that, and
    // pressing the seed button did not store it either, so its remembered value is still 20.
    EXPECT_EQ(DialogFilterLineConcent::values().sliders[0], 33);
    EXPECT_EQ(DialogFilterLineConcent::values().sliders[1], 20);
    {
        DialogFilterLineConcent d;
        EXPECT_EQ(d.slider(0)->value(), 33);
        // Changed after the dialog was built, to show that Reset writes the statics too and does
        // not only move the sliders.
        DialogFilterLineConcent::values().pointX = 0.1;
        DialogFilterLineConcent::values().seed = 77;
        d.resetButton()->pressed();
        EXPECT_EQ(LineTestSliders(d), (std::vector<int>{70, 20, 10, 50, 0, 0}));
        EXPECT_EQ(DialogFilterLineConcent::values().seed, 0u);
        EXPECT_EQ(DialogFilterLineConcent::values().pointX, 0.5);
    }
    // The parallel dialog's Reset writes straight into the statics as well.
    DialogFilterLineRyusen::values().sliders = {1, 2, 3, 4, 5};
    DialogFilterLineRyusen::values().pointY = 0.9;
    DialogFilterLineRyusen r;
    EXPECT_EQ(r.slider(4)->value(), 5);
    r.resetButton()->pressed();
    EXPECT_EQ(DialogFilterLineRyusen::values().sliders, (std::vector<int>{70, 20, 10, 50, 0}));
    EXPECT_EQ(DialogFilterLineRyusen::values().pointY, 0.5);
    EXPECT_DOUBLE_EQ(DialogFilterLineRyusen::directionAngle(), 0.0);
}

TEST(LineDialogs, RecordsTakeTheSlidersScaled)
{
    LineTestWindow w;
    DialogFilterLineConcent c;
    // Percent sliders become fractions: 40 gives 0.4 and 25 gives 0.25. The aspect row is also
    // scaled by 0.75, so its end at -100 gives -0.75 and not -1.
    c.slider(0)->setValue(40);
    c.slider(4)->setValue(25);
    c.slider(5)->setValue(-100);
    TLineConcentParams pc;
    c.fillParams(pc);
    EXPECT_DOUBLE_EQ(pc.length, 0.4);
    EXPECT_DOUBLE_EQ(pc.spacing, 10.0);
    EXPECT_DOUBLE_EQ(pc.positionRandom, 0.25);
    EXPECT_DOUBLE_EQ(pc.spread, -0.75);
    // Without a selection the remembered point counts on the whole canvas: 0.5 of 160 is 80 and
    // 0.5 of 120 is 60.
    EXPECT_DOUBLE_EQ(c.centreX(), 80.0);
    EXPECT_DOUBLE_EQ(c.centreY(), 60.0);

    // The point lies right below the middle, an offset of 0 across and 0.5 down. As y grows
    // downwards, that direction is a quarter turn, pi / 2.
    DialogFilterLineRyusen::values().pointX = 0.5;
    DialogFilterLineRyusen::values().pointY = 1.0;
    DialogFilterLineRyusen r;
    TLineRyusenParams pr;
    r.fillParams(pr);
    EXPECT_DOUBLE_EQ(pr.angle, M_PI / 2);

    DialogFilterLineUrchin u;
    u.slider(5)->setValue(30);
    u.slider(6)->setValue(80);
    TLineUrchinParams pu;
    u.fillParams(pu);
    EXPECT_DOUBLE_EQ(pu.innerRadiusRandom, 0.3);
    EXPECT_DOUBLE_EQ(pu.spikeFactor, 0.8);
    EXPECT_EQ(u.centreX(), 80);
    EXPECT_EQ(u.centreY(), 60);
}

TEST(LineDialogs, PreviewInsideTheViewMatchesTheResultForTheSameSeed)
{
    LineTestWindow w;
    // A view smaller than the canvas: the preview clips to it.
    w.View()->SetViewportSize(100, 80);
    TRect visible;
    w.View()->GetVisibleCanvasRect(visible);
    ASSERT_GT(visible.w, 0);
    ASSERT_LT(visible.w, 160);
    DialogFilterLineConcent::values().seed = 4321;
    DialogFilterLineConcent d;
    d.preview();
    const TFilterPreviewEntry* entry = w.View()->GetFilterPreview().EntryAt(0);
    ASSERT_TRUE(entry && entry->image32);
    const std::vector<bool> previewed = LineTestInk(*entry->image32, visible);
    // Enough ink has to be there first, as two empty masks would match as well. For a view of 100
    // x 80 = 8000 pixels this asks for more than 400 ink pixels, and the comparison below allows
    // fewer than 160 to differ.
    ASSERT_GT(LineTestCount(previewed), int(previewed.size()) / 20);
    d.apply();
    const std::vector<bool> drawn = LineTestInk(w.Current()->GetTiles32(), visible);
    // The preview draws without the fine quality: only edge pixels may differ.
    EXPECT_LT(LineTestMismatch(previewed, drawn), int(previewed.size()) / 50);
    EXPECT_EQ(w.Steps(), 1);

    // Another seed lays out other lines.
    DialogFilterLineConcent::values().seed = 99;
    // The open dialog lays out new lines because preview reads the static seed at each call.
    d.preview();
    entry = w.View()->GetFilterPreview().EntryAt(0);
    ASSERT_TRUE(entry && entry->image32);
    EXPECT_GT(LineTestMismatch(LineTestInk(*entry->image32, visible), previewed), int(previewed.size()) / 20);
}

TEST(LineDialogs, TwoAppliesWithTheSameSeedDrawTheSameLines)
{
    struct Case {
        const char* name;
        std::function<DialogFilterLineBase*()> make;
    } cases[] = {
        {"concentrated", [] { return new DialogFilterLineConcent; }},
        {"parallel", [] { return new DialogFilterLineRyusen; }},
        {"urchin", [] { return new DialogFilterLineUrchin; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> first;
        for (int run = 0; run < 2; ++run) {
            // Window and dialog are new in each run: the seed is back at 0 and the layer is blank
            // again, so equal masks show that no other randomness enters the layout. The window
            // comes first so that it outlives the dialog.
            LineTestWindow w;
            std::unique_ptr<DialogFilterLineBase> d(c.make());
            d->apply();
            const std::vector<bool> ink = LineTestInk(w.Current()->GetTiles32(), TRect(0, 0, 160, 120));
            EXPECT_GT(LineTestCount(ink), 100);
            if (run == 0)
                first = ink;
            else
                EXPECT_EQ(ink, first);
        }
    }
}

TEST(LineDialogs, ATileAlignedSelectionCentresTheLinesOnItself)
{
    LineTestWindow w(512, 384);
    // The selection spans x 128 to 255 and y 0 to 127, so its middle is 192, 64. The middle of the
    // canvas would be 256, 192, so the two cannot be mixed up.
    w.Tools()->SelectRect(128, 0, 128, 128, 128, 128, 0);
    const CSelection* selection = w.Doc()->GetCurrentSelection();
    ASSERT_TRUE(selection && selection->IsNotEmpty());
    DialogFilterLineConcent c;
    TLineConcentParams params;
    c.fillParams(params);
    EXPECT_DOUBLE_EQ(c.centreX(), 192.0);
    EXPECT_DOUBLE_EQ(c.centreY(), 64.0);
    DialogFilterLineUrchin u;
    EXPECT_EQ(u.centreX(), 192);
    EXPECT_EQ(u.centreY(), 64);
    // The result stays inside the selection.
    c.apply();
    const TRect used = w.Current()->GetTiles32().GetContentRect();
    ASSERT_GT(used.w, 0);
    EXPECT_GE(used.x, 0);
    const TRect ink = [&] {
        // The box starts inside out, so the first ink pixel sets all four sides. The right and
        // bottom ends are inclusive, hence the + 1 below: ink from 128 to 255 gives a width of
        // 128.
        int x0 = 512, y0 = 384, x1 = -1, y1 = -1;
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 512; ++x)
                if (FilterDialogCanvas::Pixel(w.Current()->GetTiles32(), x, y) != 0xFFFFFFFFu) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        return TRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }();
    EXPECT_GE(ink.x, 128);
    EXPECT_LE(ink.x + ink.w, 256);
    EXPECT_LE(ink.y + ink.h, 128);
}

TEST(LineDialogs, ApplyFillsOnlyTheKindsItDrawsOn)
{
    struct Case {
        int menuCase;  // -1: the background picture
        bool drawn;
    } cases[] = {
        {-1, true},
        {CToolController::kAdd8bpp, true},
        {CToolController::kAdd1bpp, true},
        {CToolController::kAdd64bpp, false},
        {CToolController::kAdd16bpp, false},
        {CToolController::kAddFolder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuCase);
        LineTestWindow w;
        CLayer* layer = c.menuCase < 0 ? w.Current() : w.AddCurrent(c.menuCase);
        ASSERT_NE(layer, nullptr);
        // Read after the layer was added, so that only what the dialog does can move the counter.
        const int64_t edits = w.Doc()->GetEditCounter();
        DialogFilterLineConcent d;
        d.preview();
        d.apply();
        // Preview runs before apply but must not record anything, so a drawn kind ends with
        // exactly one step. For the other kinds the unchanged edit counter also rules out a change
        // made without a step.
        EXPECT_EQ(w.Steps(), c.drawn ? 1 : 0);
        if (c.drawn)
            EXPECT_EQ(w.Undo().UndoSide(0).caption, "");
        else
            EXPECT_EQ(w.Doc()->GetEditCounter(), edits);
    }
}

TEST(LineDialogs, PickersClampToTheirBorderAndDrawTheirMarks)
{
    LineTestWindow w;
    DialogFilterLineConcent d;
    WidgetLineConcentCenter* picker = d.picker();
    picker->resize(150, 150);
    // Outside on both axes: 20 left of the widget and 250 below its height of 150. Each axis is
    // clamped on its own, to 0 and to 1.
    picker->setFromMouse(QPoint(-20, 400));
    EXPECT_EQ(DialogFilterLineConcent::values().pointX, 0.0);
    EXPECT_EQ(DialogFilterLineConcent::values().pointY, 1.0);
    // 75 of 150 is 0.5 and 30 of 150 is 0.2. The mark is drawn around that same pixel, so the
    // samples sit at its middle, 4 pixels to the right and far off in a corner.
    picker->setFromMouse(QPoint(75, 30));
    picker->render();
    EXPECT_EQ(LineTestRgb(picker->picture(), 75, 30), 0xFF80C4F7u);  // the light dot inside the black ring
    EXPECT_EQ(LineTestRgb(picker->picture(), 75 + 4, 30), 0xFF000000u);
    EXPECT_EQ(LineTestRgb(picker->picture(), 10, 10), 0xFFFFFFFFu);

    DialogFilterLineRyusen r;
    r.picker()->resize(150, 150);
    r.picker()->setFromMouse(QPoint(75, 150));  // straight down
    r.picker()->render();
    EXPECT_EQ(LineTestRgb(r.picker()->picture(), 75, 75 + 40), 0xFFFFFFFFu);  // the arrow
    EXPECT_EQ(LineTestRgb(r.picker()->picture(), 75 + 40, 75), 0xFFC0C0C0u);  // the disc beside it

    // The dials' disc draws into a display image, and refuses a radius that draws nothing.
    koru::CImageView view(9, 9);
    view.Fill(0xFFFFFFFFu);
    EXPECT_TRUE(DrawDiscAA32(view, 4.5, 4.5, 3.0, 0xFF000000u, 255));
    EXPECT_EQ(LineTestRgb(view, 4, 4), 0xFF000000u);
    koru::CImage32 image(8, 8);
    EXPECT_FALSE(DrawDiscAA32(image, 4, 4, 0.0, 0xFF000000u, 255));
    // NaN compares false with every number, so a test such as radius <= 0 would not catch it; it
    // needs its own case.
    EXPECT_FALSE(DrawDiscAA32(image, 4, 4, std::nan(""), 0xFF000000u, 255));
}

TEST(LineDialogs, PreviewDrawsIntoTheCopyOfTheLayersKindAtTheZoomsLevel)
{
    // The copy depends on the zoom as well as the kind: a 1-bit layer at zoom 1 has its lines in a
    // 1-bit copy, but at 0.25 in an 8-bit one.
    struct Case {
        int menuCase;  // -1: the background picture
        double zoom;
        const char* slot;  // the copy that takes the lines, or "" for none
    } cases[] = {
        {-1, 1.0, "32"},
        {CToolController::kAdd8bpp, 0.25, "8"},
        {CToolController::kAdd1bpp, 1.0, "1"},
        {CToolController::kAdd1bpp, 0.25, "8"},
        {CToolController::kAdd64bpp, 1.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.menuCase) + " at " + std::to_string(c.zoom));
        LineTestWindow w;
        if (c.menuCase >= 0)
            w.AddCurrent(c.menuCase);
        // Set before preview, which picks the level of the copy from the zoom.
        w.View()->GetTransform().SetZoom(c.zoom);
        DialogFilterLineConcent d;
        d.preview();
        const TFilterPreviewEntry* entry = w.View()->GetFilterPreview().EntryAt(0);
        ASSERT_NE(entry, nullptr);
        const std::string slot = c.slot;
        // The 32-bit copy is white where nothing is drawn, so its lines are counted as ink; the
        // 8-bit and 1-bit copies are judged by having content at all.
        const bool lines32 =
            entry->image32 && LineTestCount(LineTestInk(*entry->image32, entry->image32->GetUsedRect())) > 100;
        EXPECT_EQ(lines32, slot == "32");
        EXPECT_EQ(entry->image8 && entry->image8->GetContentRect().w > 0, slot == "8");
        EXPECT_EQ(entry->image1 && entry->image1->GetContentRect().w > 0, slot == "1");
        EXPECT_EQ(w.Steps(), 0);
    }
}

TEST(LineDialogs, WithoutACanvasTheDialogsDoNothing)
{
    TestDataHome home;
    MainWindow window;
    DialogFilterLineConcent concent;
    DialogFilterLineRyusen ryusen;
    DialogFilterLineUrchin urchin;
    // With no canvas, preview and apply have to return without drawing. fillParams must cope as
    // well, and the centre then reads 0 instead of a share of the canvas size.
    for (DialogFilterLineBase* d : std::vector<DialogFilterLineBase*>{&concent, &ryusen, &urchin}) {
        d->preview();
        d->apply();
    }
    TLineConcentParams params;
    concent.fillParams(params);
    EXPECT_EQ(concent.centreX(), 0.0);
    EXPECT_EQ(urchin.centreX(), 0);
    DialogFilterMotionBlur blur;
    blur.previewBox()->setChecked(true);
    blur.apply();
    blur.ownPreview()->render();
    EXPECT_EQ(blur.ownPreview()->lastDistance(), 0);
    DialogFilterWagara pattern;
    pattern.preview();
    pattern.apply();
}

namespace {
// The dialog's time, moved by hand. It stands still while the event loop runs, so the quiet time
// passes only when the test says so.
int64_t g_lineClock = 1000;
int64_t LineTestClock() { return g_lineClock; }

void LineTestSpin(int ms)
{
    // Runs the event loop for ms of real time so that the dialog's timer can fire. A tick still
    // finds the same test time unless g_lineClock was advanced before.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}
}  // namespace

TEST(LineDialogs, MovesPreviewAfterTheQuietTimeReleasesAndButtonsAtOnce)
{
    LineTestWindow w;
    SetClockSourceForTest(LineTestClock);
    g_lineClock = 1000;
    DialogFilterLineUrchin d;
    d.show();
    int previews = d.previewCount();
    EXPECT_EQ(previews, 1);  // the showing previews once
    // The change happens at 1000 on the test clock. At 1150 it has rested 150, which is not yet
    // past the quiet time; at 1151 it is, and the next tick previews.
    d.slider(0)->setValue(60);
    g_lineClock += 150;  // not more than the quiet time
    LineTestSpin(120);
    EXPECT_EQ(d.previewCount(), previews);
    g_lineClock += 1;
    LineTestSpin(120);
    EXPECT_EQ(d.previewCount(), ++previews);
    LineTestSpin(120);
    EXPECT_EQ(d.previewCount(), previews);  // once per change
    // From here the clock no longer moves: the release and both buttons preview within the call,
    // without waiting for a tick.
    d.slider(0)->sliderReleased();
    EXPECT_EQ(d.previewCount(), ++previews);
    d.seedButton()->pressed();
    EXPECT_EQ(d.previewCount(), ++previews);
    d.resetButton()->pressed();
    EXPECT_EQ(d.previewCount(), ++previews);
    d.hide();
    // The source outlives the test, so leaving it set would hand this stopped clock to later ones.
    SetClockSourceForTest(nullptr);
}
