/*
 * Checks the motion blur dialog from its arithmetic up: how a distance shrinks with the preview,
 * what the canvas preview and the dialog's own small picture show, and what applying leaves in the
 * history. The dialogs are built without arguments yet act on the fixture's canvas, so the fixture
 * object has to exist before the dialog. The distance lives in static memory that outlasts a
 * dialog, so the tests set the slider themselves before they rely on it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <cmath>

#include "core/tile/filter_area.h"
#include "filters/motion_blur.h"
#include "tests/ui/filter_dialog_canvas.h"
#include "ui/dialogs/filter/dialog_filter_motion_blur.h"

TEST(MotionBlurDialog, PreviewDistancesNeverFallBelowOne)
{
    // The product is cut down, not rounded, and then raised to at least 1: 7 * 0.25 = 1.75 gives
    // 1, and 3 / 1024 gives 0 and therefore 1.
    struct Case {
        int distance;
        double scale;
        int expected;
    } canvas[] = {{3, 0.25, 1}, {10, 0.5, 5}, {300, 1.0, 300}, {7, 0.25, 1}, {3, 1.0 / 1024, 1}};
    for (const Case& c : canvas)
        EXPECT_EQ(DialogFilterMotionBlur::PreviewDistance(c.distance, c.scale), c.expected) << c.distance << " " << c.scale;
    // Here the factor is fitted / layer, so 10 * 200 / 400 = 5. A layer size of 0 has to yield 1
    // rather than a division by zero.
    struct Own {
        int distance, fitted, layer, expected;
    } own[] = {{10, 200, 400, 5}, {3, 200, 4000, 1}, {300, 200, 200, 300}, {10, 150, 0, 1}};
    for (const Own& c : own)
        EXPECT_EQ(WidgetMotionBlurPreview::ScaledDistance(c.distance, c.fitted, c.layer), c.expected) << c.distance;
}

TEST(MotionBlurDialog, CanvasPreviewAtASmallZoomBlursTheCopyWithTheScaledDistance)
{
    FilterDialogCanvas w(FilterDialogCanvas::Bars(256, 192));
    w.View()->GetTransform().SetZoom(0.25);
    DialogFilterMotionBlur d;
    d.slider()->setValue(7);
    d.preview();  // the box unchecked: the copy stays unfiltered
    const TFilterPreviewEntry* entry = w.View()->GetFilterPreview().EntryAt(0);
    ASSERT_TRUE(entry && entry->image32);
    // The unfiltered pixels are copied out now, because the next preview puts blurred ones into
    // the entry.
    koru::CImageTile32 fresh;
    ASSERT_TRUE(fresh.CopyFrom(*entry->image32));
    ASSERT_EQ(w.View()->GetFilterPreview().GetScale(), 0.25);

    d.previewBox()->setChecked(true);  // toggling previews
    entry = w.View()->GetFilterPreview().EntryAt(0);
    ASSERT_TRUE(entry && entry->image32);
    TFilterArea area;
    area.Init();
    w.View()->GetSelectionOutlineInfo(w.Current(), area);
    // Distance 7 at zoom 0.25 is 1.75, cut down to 1. The reference is therefore the kept copy
    // blurred with 1 at angle 0, and it must match the dialog's result in every pixel.
    ASSERT_TRUE(PreviewMotionBlur32(area, fresh, 1, 0.0));
    int differ = 0;
    for (int y = 0; y < fresh.Height(); ++y)
        for (int x = 0; x < fresh.Width(); ++x)
            differ += FilterDialogCanvas::Pixel(fresh, x, y) != FilterDialogCanvas::Pixel(*entry->image32, x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(w.Steps(), 0);  // the document is not touched
}

TEST(MotionBlurDialog, OwnPreviewFitsTheWholeLayerAndBlursAtItsScale)
{
    FilterDialogCanvas w(FilterDialogCanvas::Bars(400, 300));
    DialogFilterMotionBlur d;
    WidgetMotionBlurPreview* own = d.ownPreview();
    // Fitting 400 x 300 into 200 x 150 halves it, so the slider's 10 is rendered as 5.
    EXPECT_EQ(own->sizeHint(), QSize(200, 150));
    d.slider()->setValue(10);
    own->render();
    EXPECT_EQ(own->lastDistance(), 5);
    ASSERT_EQ(own->picture().size(), QSize(200, 150));
    // The bars, blurred horizontally, leave grey between them; a vertical blur keeps them sharp.
    auto greys = [&] {
        int n = 0;
        // Samples the middle row. The margins of 20 and 235 keep almost black and almost white
        // pixels out of the count.
        for (int x = 0; x < 200; ++x) {
            const int g = qRed(own->picture().pixel(x, 75));
            n += g > 20 && g < 235;
        }
        return n;
    };
    // Counted before the dial turns, since greys() reads whichever picture was rendered last.
    const int horizontal = greys();
    d.dial()->setAngle(M_PI / 2);
    own->render();
    EXPECT_GT(horizontal, greys() + 50);

    // A kind the blur does not take leaves the picture white.
    w.AddCurrent(CToolController::kAdd64bpp);
    own->render();
    EXPECT_EQ(own->picture().pixel(100, 75), 0xFFFFFFFFu);
}

TEST(MotionBlurDialog, ApplyRecordsOneUndoStepOnTheKindsItBlurs)
{
    struct Case {
        int menuCase;  // -1: the background picture
        bool blurred;
    } cases[] = {{-1, true}, {CToolController::kAdd8bpp, true}, {CToolController::kAdd64bpp, false},
                 {CToolController::kAdd1bpp, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuCase);
        FilterDialogCanvas w(FilterDialogCanvas::Bars(128, 64));
        if (c.menuCase >= 0) {
            w.AddCurrent(c.menuCase);
            // Fills columns 0 to 3, so that a blur of 8 has something to carry over to x 5, which
            // is checked below.
            if (w.Current()->IsLayer8Bit())
                w.Current()->GetTiles8().FillRect(0, 0, 4, 64, 255);
        }
        // Taken after the layer is set up, so only apply() can move the counter.
        const int64_t edits = w.Doc()->GetEditCounter();
        DialogFilterMotionBlur d;
        d.slider()->setValue(8);
        d.apply();
        EXPECT_EQ(w.Steps(), c.blurred ? 1 : 0);
        if (!c.blurred) {
            EXPECT_EQ(w.Doc()->GetEditCounter(), edits);
            continue;
        }
        EXPECT_EQ(w.Undo().UndoSide(0).caption, "");
        if (w.Current()->Is32bpp()) {
            EXPECT_NE(FilterDialogCanvas::Pixel(w.Current()->GetTiles32(), 5, 10), 0xFFFFFFFFu);
            w.Tools()->Undo();
            EXPECT_EQ(FilterDialogCanvas::Pixel(w.Current()->GetTiles32(), 5, 10), 0xFFFFFFFFu);
            EXPECT_EQ(FilterDialogCanvas::Pixel(w.Current()->GetTiles32(), 1, 10), 0xFF000000u);
        } else {
            EXPECT_NE(FilterDialogCanvas::Pixel(w.Current()->GetTiles8(), 5, 10), 0);
        }
    }
}

TEST(MotionBlurDialog, ReopeningShowsTheLastDistanceTheDialRightAndTheBoxOff)
{
    FilterDialogCanvas w;
    {
        DialogFilterMotionBlur d;
        d.slider()->setValue(42);  // keyboard changes are remembered at once
        EXPECT_EQ(d.valueLabel()->text(), QStringLiteral("42"));
        // The mouse point is read against the dial's geometry, so the dial gets its preferred size
        // first; the hidden dialog has not been laid out.
        d.dial()->resize(d.dial()->sizeHint());
        d.dial()->setFromMouse(QPoint(75, 150));
        EXPECT_DOUBLE_EQ(d.angle(), M_PI / 2);
        d.previewBox()->setChecked(true);
    }
    DialogFilterMotionBlur d;
    EXPECT_EQ(d.slider()->value(), 42);
    EXPECT_EQ(d.slider()->minimum(), 3);
    EXPECT_EQ(d.slider()->maximum(), 300);
    EXPECT_EQ(d.angle(), 0.0);
    EXPECT_FALSE(d.previewBox()->isChecked());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Motion Blur"));
    EXPECT_EQ(d.previewBox()->text(), QStringLiteral("Preview"));
    // The remembered distance is static and would otherwise carry 42 into later tests.
    DialogFilterMotionBlur::rememberedDistance() = 10;
}
