/*
 * Tests the mosaic, noise, posterization, swirl and wave dialogs over one small document. Most
 * runs first register with Expect what happens in a dialog and how it closes, then call the
 * window's command that opens it. Cancelled runs must leave the document and the undo steps alone,
 * while accepted mosaic and swirl runs are compared with the controller's own filter call on the
 * same starting state. Mosaic size, noise strength and poster steps live in static values that
 * survive a dialog, so SmallFilterWindow resets them for each test.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>
#include <vector>

#include "canvas/base/canvas_view.h"
#include "canvas/base/view_transform.h"
#include "filters/base/filter_preview.h"
#include "tests/canvas/doc_compare.h"
#include "ui/dialogs/developer/dialog_bench.h"
#include "ui/dialogs/filter/dialog_filter_mosaic.h"
#include "ui/dialogs/filter/dialog_filter_swirl.h"
#include "dialog_fixture.h"

namespace {

constexpr int kSmallW = 256;
constexpr int kSmallH = 192;

struct SmallFilterWindow : PreviewDialogWindow {
    explicit SmallFilterWindow(double zoom = 1.0) : PreviewDialogWindow(kSmallW, kSmallH, zoom)
    {
        // The noise kind and the swirl angle are not in this list because a new dialog starts them
        // at 0 by itself.
        DialogMosaic::rememberedSize() = 16;
        DialogFilterNoise::rememberedStrength() = 50;
        DialogFilterPoster::rememberedSteps() = 4;
    }
};

}  // namespace

TEST(SmallFilterDialogs, RowsTitlesAndRanges)
{
    SmallFilterWindow w;
    DialogMosaic mosaic;
    EXPECT_EQ(mosaic.windowTitle(), QStringLiteral("Mosaic"));
    EXPECT_EQ(mosaic.sizeBox()->minimum(), 2);
    EXPECT_EQ(mosaic.sizeBox()->maximum(), 256);
    EXPECT_EQ(mosaic.sizeBox()->value(), 16);
    EXPECT_EQ(mosaic.mode(), 1);
    DialogFilterNoise noise;
    EXPECT_EQ(noise.windowTitle(), QStringLiteral("Noise"));
    EXPECT_EQ(noise.sizeHint(), QSize(350, 1));
    EXPECT_EQ(noise.strengthSlider()->value(), 50);
    EXPECT_EQ(noise.strengthLabel()->text(), QStringLiteral("50"));
    ASSERT_EQ(noise.typeBox()->count(), 2);
    EXPECT_EQ(noise.typeBox()->itemText(0), QStringLiteral("Color"));
    EXPECT_EQ(noise.typeBox()->itemText(1), QStringLiteral("Monochrome"));
    // The slider counts in 255ths, so 50 is a strength of about 0.196.
    EXPECT_DOUBLE_EQ(noise.strength(), 50 / 255.0);
    DialogFilterPoster poster;
    EXPECT_EQ(poster.windowTitle(), QStringLiteral("Posterization"));
    EXPECT_EQ(poster.stepsBox()->minimum(), 2);
    EXPECT_EQ(poster.stepsBox()->maximum(), 128);
    // The label is reached through the layout: the first item must be a horizontal row whose first
    // widget is the label. qobject_cast gives null for another type, and the assertion then stops
    // the test before the row is used.
    auto* row = qobject_cast<QHBoxLayout*>(poster.layout()->itemAt(0)->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(row->itemAt(0)->widget())->text(), QStringLiteral("Steps"));
    DialogFilterSwirl swirl;
    EXPECT_EQ(swirl.windowTitle(), QStringLiteral("Swirl"));
    EXPECT_EQ(swirl.angleLabel()->text(), QStringLiteral("0 deg"));
    EXPECT_EQ(swirl.angleSlider()->minimum(), -720);
    EXPECT_EQ(swirl.angleSlider()->maximum(), 720);
    DialogFilterWave wave;
    EXPECT_EQ(wave.windowTitle(), QStringLiteral("Wave"));
    EXPECT_EQ(wave.sizeHint(), QSize(350, 1));
}

// Mosaic keeps its size at hide (Cancel too) and previews at show and every change, in level cells;
// posterization keeps its steps at every change and previews at once; the noise strength is kept at
// every change, its kind is not.
TEST(SmallFilterDialogs, RememberedValuesAndImmediatePreviews)
{
    for (double zoom : {1.0, 0.5}) {
        SCOPED_TRACE(zoom);
        SmallFilterWindow w(zoom);
        const TDocState original = Capture(*w.Doc());
        w.Expect<DialogMosaic>(QDialog::Rejected, [&](DialogMosaic& d) {
            EXPECT_EQ(w.CopyPixels(), w.FrontEndCopy([](CCanvasController& c) { c.PreviewMosaic(16, 16, 1); }));
            d.sizeBox()->setValue(3);
            const std::vector<uint64_t> shown = w.CopyPixels();
            // The same 3 is passed at zoom 1 and at 0.5: fitting the cells to the level is left to
            // the controller's preview call.
            EXPECT_EQ(shown, w.FrontEndCopy([](CCanvasController& c) { c.PreviewMosaic(3, 3, 1); }));
            EXPECT_EQ(DialogMosaic::rememberedSize(), 16);  // not before the hide
        });
        w.window->onFilterMosaic();
        EXPECT_EQ(DialogMosaic::rememberedSize(), 3);

        w.Expect<DialogFilterPoster>(QDialog::Rejected, [&](DialogFilterPoster& d) {
            d.stepsBox()->setValue(3);
            EXPECT_EQ(DialogFilterPoster::rememberedSteps(), 3);
            EXPECT_EQ(w.CopyPixels(), w.FrontEndCopy([](CCanvasController& c) { c.PreviewPoster(3); }));
        });
        w.window->onFilterPoster();

        w.Expect<DialogFilterNoise>(QDialog::Rejected, [](DialogFilterNoise& d) {
            d.strengthSlider()->setValue(200);
            d.typeBox()->setCurrentIndex(1);
        });
        w.window->onFilterNoise();
        EXPECT_EQ(DialogFilterNoise::rememberedStrength(), 200);
        EXPECT_TRUE(SameDocument(original, Capture(*w.Doc())));
        EXPECT_EQ(w.Steps(), 0);

        // Mosaic and posterization open at 3 although they were cancelled before; noise opens at
        // 200 but with kind 0 (Color), as the chosen 1 was not kept. The three expectations stand
        // in the order in which the commands below open the dialogs.
        w.Expect<DialogMosaic>(QDialog::Accepted, [](DialogMosaic& d) { EXPECT_EQ(d.sizeBox()->value(), 3); });
        w.Expect<DialogFilterPoster>(QDialog::Accepted, [](DialogFilterPoster& d) { EXPECT_EQ(d.stepsBox()->value(), 3); });
        w.Expect<DialogFilterNoise>(QDialog::Accepted, [](DialogFilterNoise& d) {
            EXPECT_EQ(d.strengthSlider()->value(), 200);
            EXPECT_EQ(d.typeBox()->currentIndex(), 0);
        });
        w.window->showBenchLog();
        w.window->onFilterMosaic();
        EXPECT_EQ(w.LastCaption(), "Filter (Mosaic)");
        const TDocState mosaic = Capture(*w.Doc());
        // Undo gives the direct call the same starting pixels as the dialog had; otherwise it
        // would filter an already filtered layer. Its result stays, so posterization and noise
        // then run on top of it.
        w.Tools()->Undo();
        w.Controller()->FilterMosaic(3, 3, 1);
        EXPECT_TRUE(SameDocument(mosaic, Capture(*w.Doc())));
        w.window->onFilterPoster();
        EXPECT_EQ(w.LastCaption(), "Filter (Poster)");
        w.window->onFilterNoise();
        EXPECT_EQ(w.LastCaption(), "Filter (Noise)");
        const QString log = w.window->benchLog()->logText();
        for (const char* line : {"Mosai: ", "Poster: ", "Noise: "})
            EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
    }
}

// Noise previews at show, then only after 500 ms of rest, for a strength change and a kind change alike.
TEST(SmallFilterDialogs, NoiseDebounceOnTheTestClock)
{
    SmallFilterWindow w;
    // This dialog is built by hand and not through the window's command, so the test itself starts
    // the filter tool first and clears the preview at the end.
    w.Controller()->StartFilterTool(nullptr);
    DialogFilterNoise d;
    // The calls of the wait cursor stand in for the number of previews: one preview raises the
    // count by one.
    int before = GetWaitCursorCallCount();
    d.show();
    const std::vector<uint64_t> opened = w.CopyPixels();
    EXPECT_NE(opened, w.FrontEndCopy([](CCanvasController& c) { c.PreviewUnfiltered(); }));
    // Traced from the first change at 0: 150 is set at 0 and 200 at 300, each restarting the rest.
    // At 600 and 800 the last change has rested 300 and 500, which is not more than 500; at 801 it
    // has rested 501 and previews. The next 1000 brings nothing, as no change is pending, and the
    // kind change repeats the pattern at 500 and 501.
    const struct {
        int strength;   // -1: the kind changes to monochrome
        int64_t rest;   // before the tick
        int previews;
    } steps[] = {{100, 0, 0}, {150, 300, 0}, {200, 300, 0}, {200, 200, 0}, {200, 1, 1}, {200, 1000, 0},
                 {-1, 500, 0}, {-1, 1, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.strength);
        if (s.strength >= 0 && s.strength != d.strengthSlider()->value())
            d.strengthSlider()->setValue(s.strength);
        else if (s.strength < 0 && d.typeBox()->currentIndex() == 0)
            d.typeBox()->setCurrentIndex(1);
        DialogTestWindow::Advance(s.rest);
        before = GetWaitCursorCallCount();
        d.onPreviewTick();
        EXPECT_EQ(GetWaitCursorCallCount() - before, s.previews);
    }
    EXPECT_EQ(d.strengthLabel()->text(), QStringLiteral("200"));
    d.hide();
    EXPECT_EQ(w.Steps(), 0);
    w.Controller()->ClearFilterPreview();
}

// The swirl label follows drags and releases only; OK swirls by the slider's angle in radians with one
// step "Filter (Swirl)". The wave dialog's OK changes nothing. Neither touches the window title.
TEST(SmallFilterDialogs, SwirlAndWaveApplies)
{
    SmallFilterWindow w;
    const TDocState original = Capture(*w.Doc());
    const QString title = w.window->windowTitle();
    w.Expect<DialogFilterSwirl>(QDialog::Accepted, [](DialogFilterSwirl& d) {
        QSlider* slider = d.angleSlider();
        // Qt emits sliderMoved for a new position only while the slider is down, and
        // sliderReleased when it is let go. setValue and triggerAction on a slider that is up emit
        // neither, which is why the label stays at -720 below.
        slider->setSliderDown(true);
        slider->setSliderPosition(720);
        EXPECT_EQ(d.angleLabel()->text(), QStringLiteral("720 deg"));
        slider->setSliderPosition(-720);
        EXPECT_EQ(d.angleLabel()->text(), QStringLiteral("-720 deg"));
        slider->setSliderDown(false);
        EXPECT_EQ(d.angleLabel()->text(), QStringLiteral("-720 deg"));
        slider->setValue(300);  // as the keyboard: the label stays
        EXPECT_EQ(d.angleLabel()->text(), QStringLiteral("-720 deg"));
        slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(slider->value(), 301);
        EXPECT_EQ(d.angleLabel()->text(), QStringLiteral("-720 deg"));
    });
    w.window->onFilterSwirl();
    ASSERT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.LastCaption(), "Filter (Swirl)");
    const TDocState swirled = Capture(*w.Doc());
    EXPECT_FALSE(SameDocument(original, swirled));
    // Undo first, so that the direct call starts from the same pixels. The slider ended at 301
    // degrees, about 5.25 radians.
    w.Tools()->Undo();
    w.Controller()->FilterSwirl(301 * M_PI / 180.0);
    EXPECT_TRUE(SameDocument(swirled, Capture(*w.Doc())));
    w.Tools()->Undo();

    // Angle 0 still records its step; the next opening starts at 0.
    w.Expect<DialogFilterSwirl>(QDialog::Accepted, [](DialogFilterSwirl& d) {
        EXPECT_EQ(d.angleSlider()->value(), 0);
        EXPECT_EQ(d.angleLabel()->text(), QStringLiteral("0 deg"));
    });
    w.window->onFilterSwirl();
    EXPECT_EQ(w.LastCaption(), "Filter (Swirl)");

    const int steps = w.Steps();
    const TDocState now = Capture(*w.Doc());
    w.Expect<DialogFilterWave>(QDialog::Accepted);
    w.window->onFilterWave();
    EXPECT_EQ(w.Steps(), steps);
    EXPECT_TRUE(SameDocument(now, Capture(*w.Doc())));
    EXPECT_EQ(w.window->windowTitle(), title);

    DialogTestWindow empty;
    DialogFilterSwirl orphan;
    orphan.show();
    orphan.apply();
    orphan.hide();
    DialogFilterWave wave;
    wave.show();
    wave.apply();
    wave.hide();
}
