#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "canvas/base/canvas_view.h"
#include "canvas/base/view_transform.h"
#include "core/tile/filter_area.h"
#include "core/tile/tiled_image.h"
#include "core/util/progress.h"
#include "filters/base/filter_preview.h"
#include "filters/lens_blur.h"
#include "tests/canvas/doc_compare.h"
#include "tools/base/selection.h"
#include "ui/dialogs/developer/dialog_bench.h"
#include "ui/dialogs/filter/dialog_filter_lens_blur.h"
#include "dialog_fixture.h"

namespace {

constexpr int kLensW = 300;
constexpr int kLensH = 200;

// The clock of these tests: now, moved by step at every reading (so a slice's budget runs out).
std::atomic<int64_t> g_lensNow{1000};
std::atomic<int64_t> g_lensStep{0};
int64_t LensDialogClock() { return g_lensNow.fetch_add(g_lensStep.load()); }

struct LensDialogWindow : PreviewDialogWindow {
    explicit LensDialogWindow(double zoom = 1.0) : PreviewDialogWindow(kLensW, kLensH, zoom)
    {
        g_lensNow = 1000;
        g_lensStep = 0;
        SetClockSourceForTest(&LensDialogClock);
        DialogFilterLensBlur::place() = TDialogPlace();
    }
    // A fresh capture of layer 0 blurred by the engine in one call, as the copy would then show.
    std::vector<uint64_t> EngineOnFreshCapture(int radius, double exponent)
    {
        Preview().CaptureCurrentLayer(CCanvasController::kFilterMargin);
        TFilterPreviewEntry* entry = Preview().EntryAt(Preview().FindLayer(0));
        EXPECT_TRUE(entry && entry->image32);
        if (!entry || !entry->image32)
            return {};
        TFilterArea area;
        area.Init();
        Controller()->GetView()->GetSelectionOutlineInfo(Doc()->GetLayer(0), area);
        CLensBlur job;
        EXPECT_TRUE(job.Init(area, *entry->image32, radius, exponent));
        const int64_t step = g_lensStep.exchange(0);
        job.Step(1 << 30);
        g_lensStep = step;
        EXPECT_TRUE(job.IsDone());
        return doc_compare_detail::CaptureImage(job.GetDestination()).pixels;
    }
    std::vector<uint64_t> Unfiltered()
    {
        Preview().CaptureCurrentLayer(CCanvasController::kFilterMargin);
        return CopyPixels();
    }
};

}  // namespace

TEST(LensBlurDialogThreaded, RowsAndLabels)
{
    LensDialogWindow w;
    DialogFilterLensBlur d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Lens Blur"));
    EXPECT_EQ(d.sizeHint(), QSize(350, 1));
    EXPECT_EQ(d.radiusSlider()->value(), 26);
    EXPECT_EQ(d.radiusLabel()->text(), QStringLiteral("3.93"));
    EXPECT_EQ(d.brightnessSlider()->minimum(), 200);
    EXPECT_EQ(d.brightnessSlider()->maximum(), 400);
    EXPECT_EQ(d.exponentLabel()->text(), QStringLiteral("2.00"));
    d.brightnessSlider()->setValue(325);
    EXPECT_EQ(d.exponentLabel()->text(), QStringLiteral("3.25"));
    EXPECT_DOUBLE_EQ(d.exponent(), 3.25);
    EXPECT_EQ(d.previewBox()->text(), QStringLiteral("Preview"));
}

// Slices of the job over many ticks, serial and on the workers, at full and reduced levels, give the
// engine's one-call result on the same capture, inside the selection too.
TEST(LensBlurDialogThreaded, PreviewThroughItsTicksEqualsTheEngineInOneCall)
{
    struct Case {
        double zoom;
        bool parallel;
        bool selection;
    } cases[] = {{1.0, false, false}, {1.0, true, true}, {0.5, true, false}, {0.5, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.parallel << " " << c.selection);
        LensDialogWindow w(c.zoom);
        if (c.selection) {
            w.Tools()->SelectRect(30, 20, 150, 120, 150, 120, 0);
            w.Undo().Clear();
        }
        const bool multi = IsMultiThreadEnabled();
        SetMultiThreadEnabled(c.parallel);
        const TDocState before = Capture(*w.Doc());
        w.Controller()->StartFilterTool(nullptr);
        DialogFilterLensBlur d;
        d.radiusSlider()->setValue(40);  // radius 5.5
        d.brightnessSlider()->setValue(300);
        g_lensStep = c.parallel ? 60 : 7;  // a slice of 100 ms ends after a few clock readings
        d.show();
        EXPECT_TRUE(d.previewActive());
        int ticks = 0;
        while (d.previewActive() && ticks < 10000) {
            d.onPreviewTick();
            ++ticks;
        }
        EXPECT_GT(ticks, 3);
        EXPECT_FALSE(d.previewJob().HasResult());  // freed once finished
        const std::vector<uint64_t> shown = w.CopyPixels();
        const int radius = DialogFilterLensBlur::PreviewRadius(RadiusAt(ERadiusMap::kLens, 40), w.Preview().GetScale());
        EXPECT_EQ(shown, w.EngineOnFreshCapture(radius, 3.0));
        EXPECT_NE(shown, w.Unfiltered());
        d.hide();
        SetMultiThreadEnabled(multi);
        EXPECT_TRUE(SameDocument(before, Capture(*w.Doc())));
        EXPECT_EQ(w.Steps(), 0);
        w.Controller()->ClearFilterPreview();
    }
}

// At small zooms the smallest radius rounds to 0: the job still runs to its end and leaves the copy as
// captured.
TEST(LensBlurDialogThreaded, RadiiBelowAPixelAtSmallZooms)
{
    for (double zoom : {0.125, CViewTransform::kMinZoom}) {
        SCOPED_TRACE(zoom);
        LensDialogWindow w(zoom);
        w.Controller()->StartFilterTool(nullptr);
        DialogFilterLensBlur d;
        d.radiusSlider()->setValue(0);
        d.show();
        EXPECT_EQ(d.jobStarts(), 1);
        EXPECT_FALSE(d.previewActive());
        EXPECT_EQ(DialogFilterLensBlur::PreviewRadius(d.radius(), w.Preview().GetScale()), 0);
        EXPECT_EQ(w.CopyPixels(), w.Unfiltered());
        d.hide();
        w.Controller()->ClearFilterPreview();
    }
}

// Showing starts the job; a change restarts it only after 300 ms of rest, at a tick; the first tick past
// 300 ms after opening restarts it once more.
TEST(LensBlurDialogThreaded, ChangesRestartTheJobOnlyAfterTheRestTime)
{
    LensDialogWindow w;
    w.Controller()->StartFilterTool(nullptr);
    DialogFilterLensBlur d;
    d.show();
    EXPECT_EQ(d.jobStarts(), 1);
    EXPECT_FALSE(d.previewActive());  // the clock stands still: one slice did it all
    ASSERT_NE(d.tickTimer(), nullptr);
    EXPECT_EQ(d.tickTimer()->interval(), 50);
    g_lensNow += 301;
    d.onPreviewTick();
    EXPECT_EQ(d.jobStarts(), 2);
    for (int i = 0; i < 6; ++i) {  // a drag: changes 100 ms apart
        d.radiusSlider()->setValue(30 + 5 * i);
        g_lensNow += 100;
        d.onPreviewTick();
    }
    EXPECT_EQ(d.jobStarts(), 2);
    g_lensNow += 200;
    d.onPreviewTick();  // 300 ms is not past the rest time
    EXPECT_EQ(d.jobStarts(), 2);
    g_lensNow += 1;
    d.onPreviewTick();
    EXPECT_EQ(d.jobStarts(), 3);
    EXPECT_EQ(DialogFilterLensBlur::rememberedPosition(), 55);
    g_lensNow += 1000;
    d.onPreviewTick();
    EXPECT_EQ(d.jobStarts(), 3);
    d.hide();
    EXPECT_FALSE(d.tickTimer()->isActive());
    w.Controller()->ClearFilterPreview();
}

// Unchecking shows the unfiltered layer and drops the running job; checking starts a new one; hiding
// frees it.
TEST(LensBlurDialogThreaded, UncheckingDropsTheJobAndHidingFreesIt)
{
    LensDialogWindow w;
    w.Controller()->StartFilterTool(nullptr);
    DialogFilterLensBlur d;
    d.radiusSlider()->setValue(60);
    g_lensStep = 40;
    d.show();
    ASSERT_TRUE(d.previewActive());
    ASSERT_TRUE(d.previewJob().HasResult());
    const std::vector<uint64_t> partial = w.CopyPixels();
    d.previewBox()->click();
    EXPECT_FALSE(d.previewActive());
    EXPECT_FALSE(d.previewJob().HasResult());
    const std::vector<uint64_t> unfiltered = w.CopyPixels();
    EXPECT_NE(partial, unfiltered);
    g_lensStep = 0;
    g_lensNow += 1000;
    d.onPreviewTick();  // pending from the opening, but unchecked: no job
    EXPECT_FALSE(d.previewActive());
    EXPECT_EQ(w.CopyPixels(), unfiltered);
    EXPECT_EQ(w.CopyPixels(), w.Unfiltered());

    const int starts = d.jobStarts();
    g_lensStep = 40;
    d.previewBox()->click();
    EXPECT_EQ(d.jobStarts(), starts + 1);
    EXPECT_TRUE(d.previewActive());
    d.hide();
    EXPECT_FALSE(d.previewActive());
    EXPECT_FALSE(d.previewJob().HasResult());
    w.Controller()->ClearFilterPreview();
}

// A recapture between slices (another preview of the layer) drops the job: nothing of it reaches the new copy.
TEST(LensBlurDialogThreaded, ARecaptureDropsTheJobsResult)
{
    LensDialogWindow w;
    w.Controller()->StartFilterTool(nullptr);
    DialogFilterLensBlur d;
    g_lensStep = 40;
    d.show();
    ASSERT_TRUE(d.previewActive());
    const std::vector<uint64_t> unfiltered = w.Unfiltered();
    d.advancePreview();
    EXPECT_FALSE(d.previewActive());
    EXPECT_EQ(w.CopyPixels(), unfiltered);
    d.hide();
    w.Controller()->ClearFilterPreview();
}

// OK blurs the 32-bit layer with one empty-captioned step equal to the engine on the layer; other kinds and
// a job without memory leave the layer, the timing line is written all the same.
TEST(LensBlurDialogThreaded, ApplyWritesOnlyAFinishedResult)
{
    LensDialogWindow w;
    w.window->showBenchLog();
    const TDocState original = Capture(*w.Doc());

    // A job that cannot get its memory: the layer stays as the step recorded it.
    w.Expect<DialogFilterLensBlur>(QDialog::Accepted, [](DialogFilterLensBlur&) {
        koru::FailTileAllocationsForTest(1 << 20);
    });
    w.window->onFilterLensBlur();
    koru::FailTileAllocationsForTest(0);
    EXPECT_EQ(w.Steps(), 1);
    EXPECT_TRUE(SameDocument(original, Capture(*w.Doc())));
    EXPECT_TRUE(w.window->benchLog()->logText().contains(QStringLiteral("LensBlur: ")));
    w.Tools()->Undo();
    EXPECT_TRUE(SameDocument(original, Capture(*w.Doc())));
    w.Undo().Clear();

    w.Expect<DialogFilterLensBlur>(QDialog::Accepted, [](DialogFilterLensBlur& d) {
        d.radiusSlider()->setValue(30);
        d.brightnessSlider()->setValue(250);
    });
    g_lensStep = 3;
    w.window->onFilterLensBlur();
    g_lensStep = 0;
    ASSERT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.LastCaption(), "");
    CLayer* layer = w.Doc()->GetLayer(0);
    std::vector<uint64_t> blurred = doc_compare_detail::CaptureImage(layer->GetTiles32()).pixels;
    w.Tools()->Undo();
    EXPECT_TRUE(SameDocument(original, Capture(*w.Doc())));
    TFilterArea area;
    area.Init();
    area.bounds = TRect(0, 0, kLensW, kLensH);
    CLensBlur job;
    ASSERT_TRUE(job.Init(area, layer->GetTiles32(), int(std::lround(RadiusAt(ERadiusMap::kLens, 30))), 2.5));
    job.Step(1 << 30);
    EXPECT_EQ(blurred, doc_compare_detail::CaptureImage(job.GetDestination()).pixels);

    // An 8-bit current layer: no preview job, OK records nothing.
    w.Tools()->AddLayer(CToolController::kAdd8bpp);
    w.Undo().Clear();
    w.Doc()->GetCurrentLayer()->GetTiles8().FillRect(0, 0, 40, 40, 200);
    const TDocState eight = Capture(*w.Doc());
    w.Expect<DialogFilterLensBlur>(QDialog::Accepted, [](DialogFilterLensBlur& d) {
        EXPECT_EQ(d.jobStarts(), 0);
        EXPECT_FALSE(d.previewActive());
    });
    w.window->onFilterLensBlur();
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_TRUE(SameDocument(eight, Capture(*w.Doc())));

    DialogTestWindow empty;
    DialogFilterLensBlur orphan;
    orphan.startPreviewJob();
    orphan.advancePreview();
    orphan.apply();
    EXPECT_EQ(orphan.jobStarts(), 0);
}
