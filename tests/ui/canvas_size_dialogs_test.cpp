// The canvas-size and image-size dialogs and their commands: unit conversions both ways, the proportion link,
// the fields' validity, the preview's outline, the anchors against the document's resize, the no-op cases,
// undo and redo, and the timeline twin's differences.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <string>

#include "command_window.h"
#include "core/util/display_scale.h"
#include "core/util/numeric.h"
#include "tests/canvas/doc_compare.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/canvas/dialog_canvas_resize.h"
#include "ui/dialogs/canvas/dialog_image_size.h"
#include "ui/dialogs/canvas/size_unit_text.h"

namespace {

// A command window whose modal dialogs of type D are answered by a body (Rejected when it returns false).
template <typename D>
struct SizeDialogWindow : CommandWindow {
    std::function<bool(D&)> answer;
    int shown = 0;

    explicit SizeDialogWindow(int dpi)
    {
        Doc()->SetDpi(dpi);
        CanvasPrompts().exec = [this](QDialog* dialog) {
            auto* d = dynamic_cast<D*>(dialog);
            if (!d)
                return int(QDialog::Rejected);
            ++shown;
            return answer && answer(*d) ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }
    ~SizeDialogWindow() { CanvasPrompts() = DefaultCanvasPrompts(); }
};

// The steps done (undone ones not counted).
int SizeDoneSteps(const CommandWindow& w) { return w.Undo().GetPosition() + w.Undo().GetPending(); }

// A typed text: the field's text and its edit slot, as the user's typing gives them.
void SizeTypeWidth(DialogCanvasResize& d, const char* text)
{
    d.widthEdit()->setText(QString::fromLatin1(text));
    d.onEditWidth(d.widthEdit()->text());
}

void SizeTypeText(DialogImageSizeBase& d, bool width, const char* text)
{
    QLineEdit* edit = width ? d.widthEdit() : d.heightEdit();
    edit->setText(QString::fromLatin1(text));
    width ? d.onEditWidth(edit->text()) : d.onEditHeight(edit->text());
}

}  // namespace

TEST(CanvasSizeDialog, TextToPixelsInEveryUnitAndOkOnlyForAcceptableInput)
{
    struct Case {
        int dpi, initial, unit;
        const char* text;
        int pixels;
        bool ok;
    } cases[] = {
        {600, 1000, kSizeFieldPixel, "1000", 1000, true},
        {600, 1000, kSizeFieldPixel, "25000", 20000, true},
        {600, 1000, kSizeFieldPixel, "12.5", 12, true},  // decimals are truncated, not read as 0
        {600, 1000, kSizeFieldPixel, "0.5", 1, true},
        {600, 1001, kSizeFieldPercent, "50", 500, true},
        {600, 1000, kSizeFieldPercent, "12.5", 125, true},
        {600, 1000, kSizeFieldCm, "4.23", 999, true},
        {600, 1000, kSizeFieldInch, "1.5", 900, true},
        {350, 1000, kSizeFieldCm, "2.54", 350, true},
        {350, 1000, kSizeFieldInch, "2", 700, true},
        {350, 1000, kSizeFieldCm, "200", 20000, true},
        // Not acceptable: OK is off, whatever the reading.
        {600, 1000, kSizeFieldPixel, "", 1, false},
        {600, 1000, kSizeFieldPixel, "0", 1, false},
        {600, 1000, kSizeFieldPixel, "abc", 1, false},
        {600, 1000, kSizeFieldPixel, "30001", 20000, false},
    };
    SizeDialogWindow<DialogCanvasResize> w(600);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " " << c.unit << " '" << c.text << "'");
        w.Doc()->SetDpi(c.dpi);
        DialogCanvasResize d(w.canvas);
        ASSERT_EQ(d.resolution(), c.dpi);
        d.setSize(c.initial, 500);
        d.widthUnit()->setCurrentIndex(c.unit);
        SizeTypeWidth(d, c.text);
        EXPECT_EQ(d.newWidth(), c.pixels);
        EXPECT_EQ(d.newHeight(), 500);
        EXPECT_EQ(d.okButton()->isEnabled(), c.ok);
    }
    DialogCanvasResize orphan;  // no canvas: 600 dpi
    EXPECT_EQ(orphan.resolution(), 600);
}

TEST(CanvasSizeDialog, UnitSwitchesShowTheCurrentValueAndComeBackToIt)
{
    struct Case {
        int dpi;
        const char *cm, *inch;
    } cases[] = {{600, "4.23", "1.67"}, {350, "7.26", "2.86"}};
    SizeDialogWindow<DialogCanvasResize> w(600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        w.Doc()->SetDpi(c.dpi);
        DialogCanvasResize d(w.canvas);
        d.setSize(1000, 500);
        EXPECT_EQ(d.widthEdit()->text(), QStringLiteral("1000"));
        EXPECT_EQ(d.anchor(), 4);
        EXPECT_TRUE(d.deleteCropped()->isChecked());
        const char* expected[] = {"1000", "100", c.cm, c.inch};
        for (int unit : {kSizeFieldCm, kSizeFieldInch, kSizeFieldPercent, kSizeFieldPixel, kSizeFieldCm}) {
            d.widthUnit()->setCurrentIndex(unit);
            EXPECT_EQ(d.widthEdit()->text(), QString::fromLatin1(expected[unit])) << unit;
        }
        // The converted text is not read back: back in pixels it is the same number.
        d.widthUnit()->setCurrentIndex(kSizeFieldPixel);
        EXPECT_EQ(d.newWidth(), 1000);
    }
}

TEST(CanvasSizeDialog, PreviewShowsTheCheckerboardThumbnailAndTheAnchoredOutline)
{
    SetDisplayScale(1);
    SizeDialogWindow<DialogCanvasResize> w(600);  // 64 x 48, white
    DialogCanvasResize d(w.canvas);
    d.setSize(64, 48);
    WidgetResizeImage& p = *d.preview();
    p.setDocument(w.Doc());
    ASSERT_EQ(p.thumbnail().Width(), 200);
    ASSERT_EQ(p.thumbnail().Height(), 150);
    const auto at = [&](int x, int y) { return *p.display().PixelAddress(x, y) & 0xFFFFFFu; };

    // Enlarged twice, anchored bottom right: the outline's corner is the thumbnail's (199, 174), the rest
    // lies outside the box and is clipped.
    d.anchorButton(8)->setChecked(true);
    d.onRadioChange();
    d.widthEdit()->setText(QStringLiteral("128"));
    d.heightEdit()->setText(QStringLiteral("96"));
    d.onEditWidth(d.widthEdit()->text());
    d.onEditHeight(d.heightEdit()->text());
    ASSERT_EQ(p.anchor(), 8);
    p.renderPreview();
    EXPECT_EQ(at(0, 0), 0xE0E0E0u);
    EXPECT_EQ(at(4, 0), 0xC0C0C0u);
    EXPECT_EQ(at(4, 4), 0xE0E0E0u);
    const uint32_t halfRed = at(199, 100);
    EXPECT_EQ(halfRed >> 16, 0xFFu);
    EXPECT_NEAR(int(halfRed & 0xFF), 128, 2);
    EXPECT_EQ(at(100, 174), halfRed);
    EXPECT_EQ(at(198, 100), 0xFFFFFFu);  // the white inner line over white
    EXPECT_EQ(at(0, 25), 0xFFFFFFu);     // the far sides are clipped away
    EXPECT_EQ(at(100, 175), 0xE0E0E0u);  // below the thumbnail

    // Centred and smaller: the outline is centred on the thumbnail.
    d.anchorButton(4)->setChecked(true);
    d.widthEdit()->setText(QStringLiteral("32"));
    d.heightEdit()->setText(QStringLiteral("24"));
    d.onEditWidth(d.widthEdit()->text());
    d.onEditHeight(d.heightEdit()->text());
    p.renderPreview();
    // 100 x 75 at (50, 25 + 37).
    EXPECT_EQ(at(50, 100), halfRed);
    EXPECT_EQ(at(149, 100), halfRed);
    EXPECT_EQ(at(100, 62), halfRed);
    EXPECT_EQ(at(100, 136), halfRed);
    EXPECT_EQ(at(49, 100), 0xFFFFFFu);

    // A two-pixel outline is the red one only.
    w.canvas->GetController()->ResetCanvas(200, 200, kLayer32bpp, 600);
    p.setDocument(w.Doc());
    p.setAnchor(0);
    p.setNewSize(2, 2);
    p.renderPreview();
    const auto thumb = [&](int x, int y) { return *p.thumbnail().PixelAddress(x, y) & 0xFFFFFFu; };
    for (int xy : {0, 1}) {
        const uint32_t v = at(xy, xy);
        EXPECT_NE(v, thumb(xy, xy));
        EXPECT_GT(int(v >> 16), int((v >> 8) & 0xFF) + 32);  // red, no white line inside
    }
    EXPECT_EQ(at(2, 2), thumb(2, 2));
}

TEST(CanvasSizeCommand, EveryAnchorMatchesTheDocumentResizeAndUndoesByteForByte)
{
    SizeDialogWindow<DialogCanvasResize> w(350);
    struct Case {
        int width, height;
        bool clip;
    } sizes[] = {{40, 30, true}, {90, 70, false}, {30, 60, true}};
    for (int anchor = 0; anchor < 9; ++anchor)
        for (const Case& c : sizes) {
            SCOPED_TRACE(testing::Message() << anchor << " " << c.width << "x" << c.height << " " << c.clip);
            w.answer = [&](DialogCanvasResize& d) {
                d.anchorButton(anchor)->click();
                d.widthEdit()->setText(QString::number(c.width));
                d.heightEdit()->setText(QString::number(c.height));
                d.deleteCropped()->setChecked(c.clip);
                return true;
            };
            const int steps = SizeDoneSteps(w);
            const TDocState before = Capture(*w.Doc());
            w.window->onEditResize();
            ASSERT_EQ(SizeDoneSteps(w), steps + 1);
            EXPECT_EQ(w.LastCaption(), "");
            const TDocState after = Capture(*w.Doc());
            EXPECT_EQ(w.Doc()->GetWidth(), c.width);
            EXPECT_EQ(w.Doc()->GetHeight(), c.height);
            ASSERT_NE(w.Tools()->Undo(), 0);
            EXPECT_TRUE(SameDocument(before, Capture(*w.Doc()))) << "undo";
            ASSERT_NE(w.Tools()->Redo(), 0);
            EXPECT_TRUE(SameDocument(after, Capture(*w.Doc()))) << "redo";
            ASSERT_NE(w.Tools()->Undo(), 0);
            // The same resize called directly, recorded so that it can be taken back.
            w.Undo().PushDocument(w.Doc(), "direct", nullptr);
            w.Doc()->ResizeCanvas(c.width, c.height, anchor, c.clip, nullptr);
            EXPECT_TRUE(SameDocument(after, Capture(*w.Doc()))) << "direct";
            ASSERT_NE(w.Tools()->Undo(), 0);
        }
}

TEST(CanvasSizeCommand, NothingToChangeRecordsNothing)
{
    SizeDialogWindow<DialogCanvasResize> w(600);
    bool clip = true;
    w.answer = [&](DialogCanvasResize& d) {
        d.deleteCropped()->setChecked(clip);
        return true;
    };
    const TDocState before = Capture(*w.Doc());
    w.window->onEditResize();
    EXPECT_EQ(w.shown, 1);
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_TRUE(SameDocument(before, Capture(*w.Doc())));

    // A layer partly off the canvas: kept without the box, cut to the canvas with it.
    w.Doc()->GetLayer(0)->SetOffset(10, 5);
    ASSERT_TRUE(w.Doc()->HasLayerOutsideCanvas());
    clip = false;
    w.window->onEditResize();
    EXPECT_EQ(w.Steps(), 0);
    clip = true;
    w.window->onEditResize();
    EXPECT_EQ(w.Steps(), 1);
    EXPECT_FALSE(w.Doc()->HasLayerOutsideCanvas());
    EXPECT_EQ(w.Doc()->GetWidth(), 64);

    // An empty field never resizes to one pixel, even when the dialog is forced shut.
    w.answer = [](DialogCanvasResize& d) {
        SizeTypeWidth(d, "");
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        return true;
    };
    w.window->onEditResize();
    EXPECT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.Doc()->GetWidth(), 64);

    // Cancel changes nothing, whatever was typed.
    w.answer = [](DialogCanvasResize& d) {
        SizeTypeWidth(d, "10");
        return false;
    };
    w.window->onEditResize();
    EXPECT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.Doc()->GetWidth(), 64);
}

TEST(ImageSizeDialog, ProportionLinkFollowsTheInitialSize)
{
    UiTestApplication();
    struct Case {
        int width, height, dpi, widthUnit, heightUnit;
        bool typeWidth;
        const char* typed;
        const char* derived;
        int newWidth, newHeight;
    } cases[] = {
        {1000, 500, 350, kSizeFieldPixel, kSizeFieldPixel, true, "2000", "1000", 2000, 1000},
        {1000, 500, 350, kSizeFieldPixel, kSizeFieldCm, true, "2000", "7.26", 2000, 1000},
        {1000, 500, 350, kSizeFieldPercent, kSizeFieldPercent, true, "150", "150", 1500, 750},
        {1000, 500, 600, kSizeFieldPercent, kSizeFieldPixel, true, "50", "250", 500, 250},
        {999, 333, 600, kSizeFieldPercent, kSizeFieldPixel, true, "50", "166", 499, 166},
        {1000, 500, 600, kSizeFieldPixel, kSizeFieldInch, true, "1200", "1.00", 1200, 600},
        {1000, 500, 600, kSizeFieldPixel, kSizeFieldPercent, true, "500", "50", 500, 250},
        {1000, 500, 600, kSizeFieldPixel, kSizeFieldPixel, false, "250", "500", 500, 250},
        // Derived cm text read back: trunc(350 x 14.51 / 2.54) = 1999.
        {1000, 500, 350, kSizeFieldCm, kSizeFieldPixel, false, "1000", "14.51", 1999, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "@" << c.dpi << " " << c.typed);
        DialogCanvasReso2 d;
        d.setValues(c.width, c.height, c.dpi);
        d.widthUnit()->setCurrentIndex(c.widthUnit);
        d.heightUnit()->setCurrentIndex(c.heightUnit);
        SizeTypeText(d, c.typeWidth, c.typed);
        EXPECT_EQ((c.typeWidth ? d.heightEdit() : d.widthEdit())->text(), QString::fromLatin1(c.derived));
        EXPECT_EQ(d.newWidth(), c.newWidth);
        EXPECT_EQ(d.newHeight(), c.newHeight);
        // The link goes back to the initial size, never to the values now in the fields.
        SizeTypeText(d, c.typeWidth, c.typed);
        EXPECT_EQ((c.typeWidth ? d.heightEdit() : d.widthEdit())->text(), QString::fromLatin1(c.derived));
    }

    DialogCanvasReso2 d;
    d.setValues(1000, 500, 350);
    SizeTypeText(d, false, "1000");
    d.heightUnit()->setCurrentIndex(kSizeFieldInch);
    EXPECT_EQ(d.heightEdit()->text(), QStringLiteral("2.86"));
    // Unlinked, the other side stays.
    d.constrain()->setChecked(false);
    SizeTypeText(d, true, "10");
    EXPECT_EQ(d.heightEdit()->text(), QStringLiteral("2.86"));
}

TEST(ImageSizeDialog, TheTypedResolutionConvertsAndMustBeAWholeNumberInRange)
{
    UiTestApplication();
    struct Case {
        const char* dpi;
        bool ok;
        int used;
    } cases[] = {
        {"300", true, 300}, {"2400", true, 2400}, {"1", true, 1}, {"0", false, 350},
        {"72.5", false, 350}, {"abc", false, 350}, {"2401", false, 350}, {"", false, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        DialogCanvasReso2 d;
        d.setValues(1000, 500, 350);
        d.widthUnit()->setCurrentIndex(kSizeFieldCm);
        d.resolutionEdit()->setText(QString::fromLatin1(c.dpi));
        SizeTypeText(d, true, "10");
        EXPECT_EQ(d.okButton()->isEnabled(), c.ok);
        EXPECT_EQ(d.isInputValid(), c.ok);
        EXPECT_EQ(d.resolution(), c.used);
        EXPECT_EQ(d.newWidth(), CmToPixelsInt(10, c.used));  // 300 dpi: 1181
    }
    // A document resolution beyond the typed range may stay as it is.
    DialogCanvasReso2 big;
    big.setValues(100, 100, 4800);
    EXPECT_TRUE(big.isInputValid());
    EXPECT_EQ(big.resolution(), 4800);
    big.resolutionEdit()->setText(QStringLiteral("4000"));
    EXPECT_FALSE(big.isInputValid());
}

TEST(ImageSizeCommand, ResampleResolutionOnlyOrNothing)
{
    SizeDialogWindow<DialogCanvasReso2> w(350);
    // Same size and resolution: nothing recorded.
    w.answer = [](DialogCanvasReso2&) { return true; };
    w.window->onEditResolution();
    EXPECT_EQ(w.shown, 1);
    EXPECT_EQ(w.Steps(), 0);

    // A resolution that is no number is never applied, even when the dialog is forced shut.
    w.answer = [](DialogCanvasReso2& d) {
        d.resolutionEdit()->setText(QStringLiteral("72.5"));
        return true;
    };
    w.window->onEditResolution();
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_EQ(w.Doc()->GetDpi(), 350);

    // The resolution alone: one resolution step, pixels untouched.
    w.answer = [](DialogCanvasReso2& d) {
        d.resolutionEdit()->setText(QStringLiteral("72"));
        return true;
    };
    TDocState before = Capture(*w.Doc());
    w.window->onEditResolution();
    ASSERT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.Doc()->GetDpi(), 72);
    EXPECT_EQ(w.Doc()->GetWidth(), 64);
    ASSERT_NE(w.Tools()->Undo(), 0);
    EXPECT_EQ(w.Doc()->GetDpi(), 350);
    EXPECT_TRUE(SameDocument(before, Capture(*w.Doc())));
    ASSERT_NE(w.Tools()->Redo(), 0);
    EXPECT_EQ(w.Doc()->GetDpi(), 72);
    ASSERT_NE(w.Tools()->Undo(), 0);

    // A new size: resampled with the "Resolution" step, undone and redone byte for byte.
    w.answer = [](DialogCanvasReso2& d) {
        SizeTypeText(d, true, "200");
        d.resolutionEdit()->setText(QStringLiteral("600"));
        return true;
    };
    before = Capture(*w.Doc());
    w.window->onEditResolution();
    ASSERT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.LastCaption(), "Resolution");
    EXPECT_EQ(w.Doc()->GetWidth(), 200);
    EXPECT_EQ(w.Doc()->GetHeight(), 150);
    EXPECT_EQ(w.Doc()->GetDpi(), 600);
    const TDocState after = Capture(*w.Doc());
    ASSERT_NE(w.Tools()->Undo(), 0);
    EXPECT_TRUE(SameDocument(before, Capture(*w.Doc())));
    ASSERT_NE(w.Tools()->Redo(), 0);
    EXPECT_TRUE(SameDocument(after, Capture(*w.Doc())));
}

TEST(ImageSizeCommand, TimelineTwinRecordsAnUntitledStepAndWaitsForTheMenus)
{
    SizeDialogWindow<DialogTimeline> w(350);
    w.answer = [](DialogTimeline& d) {
        EXPECT_NE(d.widthEdit()->validator(), nullptr);  // the same validator as the image-size dialog
        SizeTypeText(d, true, "12.5");
        EXPECT_EQ(d.newWidth(), 12);
        SizeTypeText(d, true, "128");
        return true;
    };
    // Refused while a stroke holds the menus: no dialog, nothing changed.
    w.Tools()->SetEventLocked(true);
    ASSERT_TRUE(w.window->isMenuForbidden());
    w.window->onViewTimelineSettings();
    w.Tools()->SetEventLocked(false);
    EXPECT_EQ(w.shown, 0);
    EXPECT_EQ(w.Doc()->GetWidth(), 64);

    const TDocState before = Capture(*w.Doc());
    w.window->onViewTimelineSettings();
    EXPECT_EQ(w.shown, 1);
    ASSERT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.LastCaption(), "");
    EXPECT_EQ(w.Doc()->GetWidth(), 128);
    EXPECT_EQ(w.Doc()->GetHeight(), 96);
    const TDocState after = Capture(*w.Doc());
    ASSERT_NE(w.Tools()->Undo(), 0);
    EXPECT_TRUE(SameDocument(before, Capture(*w.Doc())));
    ASSERT_NE(w.Tools()->Redo(), 0);
    EXPECT_TRUE(SameDocument(after, Capture(*w.Doc())));

    // The resolution alone, then nothing.
    w.answer = [](DialogTimeline& d) {
        d.resolutionEdit()->setText(QStringLiteral("144"));
        return true;
    };
    w.window->onViewTimelineSettings();
    EXPECT_EQ(w.Steps(), 2);
    EXPECT_EQ(w.Doc()->GetDpi(), 144);
    w.window->onViewTimelineSettings();
    EXPECT_EQ(w.Steps(), 2);
}
