/*
 * Exercises the export and save option dialogs, partly on their own and partly through the canvas
 * widget's export and save calls. In the second kind ExportDlgCanvas replaces the canvas prompts:
 * a dialog is handed to the test's callback instead of being run, and the file chooser returns a
 * fixed path. The written file is then read back to see whether the chosen options reached it.
 * Prompts, settings, remembered dialog values and the file fault hook are shared by the process,
 * so the fixture sets them up and clears them again. A test must therefore install its callback or
 * fault before it starts the export.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QFontMetrics>
#include <QImageReader>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "core/util/file_stream.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/apng_writer.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/still_export.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/export/dialog_animation_export.h"
#include "ui/dialogs/export/dialog_export.h"
#include "ui/dialogs/export/dialog_mp4.h"
#include "ui/dialogs/export/dialog_open_apng.h"
#include "ui/dialogs/export/dialog_save_formats.h"
#include "ui/dialogs/export/frame_rate_combo.h"
#include "i18n/language_manager.h"
#include "in_use_window.h"
#include "ui_application.h"
#include "when_modal.h"

namespace {

// A canvas window on a private core whose document is the given image; every modal dialog goes to `onDialog`
// (accepted unless `accept` is off), the save chooser answers `target` and records its proposal, warnings
// are kept. The remembered dialog values start fresh.
struct ExportDlgCanvas {
    QTemporaryDir dir;
    CAppCore core;
    TMainWindowHost host;
    // Declared after the core and the host it is given, so that they outlive it.
    std::unique_ptr<WidgetCanvas> widget;
    CMemorySettings settings;
    std::function<void(QDialog*)> onDialog;
    bool accept = true;
    QString target;
    QString proposal;
    QStringList warnings;
    int dialogs = 0;

    explicit ExportDlgCanvas(const koru::CImage32& image)
    {
        UiTestApplication();
        SetDisplayScale(1);
        // The application sees this in-memory store, which starts empty for each fixture, so a
        // test can tell whether a key was written at all.
        SetAppSettings(&settings);
        // These values outlive the dialogs, so choices from an earlier test would otherwise become
        // the starting values here.
        DialogExport::resetRemembered();
        DialogAGIF::resetRemembered();
        DialogAPNG::resetRemembered();
        TCanvasPrompts& p = CanvasPrompts();
        // No dialog is really run: the callback changes its controls and the fixed answer comes
        // back at once. The answer is read at call time, so a test can still change it after
        // construction.
        p.exec = [this](QDialog* d) {
            ++dialogs;
            if (onDialog)
                onDialog(d);
            return accept ? QDialog::Accepted : QDialog::Rejected;
        };
        p.okCancel = [](QWidget*, const QString&) { return true; };
        p.saveFile = [this](QWidget*, const QString&, const QString& start, const QString&) {
            // The start path is kept because it shows which folder the program proposes, which is
            // how the remembered folder is tested.
            proposal = start;
            return target;
        };
        p.warn = [this](QWidget*, const QString& text) { warnings << text; };
        widget = std::make_unique<WidgetCanvas>(&core, &host);
        widget->setDocumentImage32(image);
        // Default answer of the chooser. The name has no extension, and tests read the written
        // file back under exactly this path.
        target = Path("out");
    }
    // The widget goes first, while its prompts and settings are still installed. The settings
    // pointer is then cleared before the member it points to is destroyed, and the prompts drop
    // their lambdas, which hold this object.
    ~ExportDlgCanvas()
    {
        widget.reset();
        CanvasPrompts() = DefaultCanvasPrompts();
        SetAppSettings(nullptr);
        SetFileFaultHook(nullptr);
    }
    CDocument& Doc() { return *widget->GetController()->GetDocument(); }
    QString Path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    // Replaces the callback by one that acts on a single dialog class. A dialog of another class
    // is left as it is, yet still gets the fixed answer.
    template <typename D>
    void On(std::function<void(D&)> body)
    {
        onDialog = [body](QDialog* d) {
            if (auto* dialog = dynamic_cast<D*>(d))
                body(*dialog);
        };
    }
};

koru::CImage32 ExportDlgImage(int w, int h, uint32_t colour)
{
    koru::CImage32 image(w, h);
    image.Fill(colour);
    return image;
}

// A file that cannot be opened gives an empty array, so callers check the size or the content
// before they index into it.
QByteArray ExportDlgBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The frames of a GIF file, decoded.
std::vector<QImage> ExportDlgGifFrames(const QString& path)
{
    std::vector<QImage> frames;
    QImageReader reader(path, "gif");
    // read() moves on to the next frame by itself and returns a null image at the end or on an
    // error, so a damaged file shows up as too few frames.
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
        frames.push_back(frame);
    return frames;
}

}  // namespace

TEST(FrameRateCombo, TypedTextReadsAsARateWithinRange)
{
    // Text that is not a whole number gives 8, including "7.5" and the empty text. Whole numbers
    // are held within 1 to 120, so 0 and -5 become 1 and 500 becomes 120.
    const std::pair<const char*, int> cases[] = {
        {"abc", 8}, {"", 8}, {"7.5", 8}, {"0", 1}, {"-5", 1}, {"1", 1}, {"24", 24}, {"120", 120}, {"500", 120},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseFrameRate(QLatin1String(c.first)), c.second) << c.first;
}

// The GIF, APNG and MP4 dialogs share one combo: the same items, start, editability and reading.
TEST(FrameRateCombo, TheThreeAnimationDialogsShareIt)
{
    UiTestApplication();
    DialogAGIF gif;
    DialogAPNG apng;
    DialogMP4 mp4;
    const QStringList items{"60", "30", "24", "12", "10", "8", "6", "5", "4", "3", "2", "1"};
    struct Case {
        const char* name;
        QComboBox* box;
        // The rate calls are wrapped in functions so that one loop can run the same checks on
        // three different dialog classes.
        std::function<int()> rate;
        std::function<void(int)> set;
    } cases[] = {
        {"gif", gif.rateBox(), [&] { return gif.frameRate(); }, [&](int r) { gif.setFrameRate(r); }},
        {"apng", apng.rateBox(), [&] { return apng.frameRate(); }, [&](int r) { apng.setFrameRate(r); }},
        {"mp4", mp4.rateBox(), [&] { return mp4.frameRate(); }, [&](int r) { mp4.setFrameRate(r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        for (int i = 0; i < c.box->count(); ++i)
            shown << c.box->itemText(i);
        EXPECT_EQ(shown, items);
        EXPECT_EQ(c.box->currentText(), QStringLiteral("12"));
        EXPECT_TRUE(c.box->isEditable());
        EXPECT_EQ(c.box->maxVisibleItems(), 20);
        c.set(24);
        EXPECT_EQ(c.box->currentText(), QStringLiteral("24"));
        EXPECT_EQ(c.rate(), 24);
        // Typed text stays in the box as it is; the fallback to 8 and the limit of 120 apply when
        // the rate is read.
        c.box->setCurrentText(QStringLiteral("abc"));
        EXPECT_EQ(c.rate(), 8);
        c.box->setCurrentText(QStringLiteral("500"));
        EXPECT_EQ(c.rate(), 120);
    }
}

// Each dialog's title, its missing help button and its preferred size at a display scale of 1.
TEST(ExportDialogs, TitlesHelpButtonAndSizeHints)
{
    UiTestApplication();
    SetDisplayScale(1);
    struct Case {
        // Creates a new dialog that the caller owns; the loops below hand it to a unique_ptr.
        std::function<QDialog*()> make;
        const char* title;
        QSize hint;  // empty: the layout's own
    } cases[] = {
        {[] { return new DialogExport(nullptr); }, "Export Settings", QSize()},
        {[] { return new DialogPng; }, "Save Settings", QSize(100, 1)},
        {[] { return new DialogJpeg; }, "Save Settings", QSize(100, 1)},
        {[] { return new DialogPsd; }, "Save PSD Settings", QSize(100, 1)},
        {[] { return new DialogAGIF; }, "Animated GIF Settings", QSize()},
        {[] { return new DialogAPNG; }, "APNG Settings", QSize()},
        {[] { return new DialogOpenApng; }, "Loading APNG Files", QSize(400, 50)},
        {[] { return new DialogConvertGif; }, "Animated GIF Conversion", QSize(450, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<QDialog> dialog(c.make());
        EXPECT_EQ(dialog->windowTitle(), QLatin1String(c.title));
        // Qt can put a "?" button into dialog title bars by default, so the flag has to be cleared
        // by the dialog.
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowContextHelpButtonHint);
        // A default QSize is -1 x -1 and counts as empty, which skips the dialogs whose size is
        // left to their layout.
        if (!c.hint.isEmpty())
            EXPECT_EQ(dialog->sizeHint(), c.hint);
    }
}

// Each dialog class comes back where its last one was hidden.
TEST(ExportDialogs, EachClassKeepsItsPosition)
{
    UiTestApplication();
    const std::vector<std::function<QDialog*()>> makers = {
        [] { return new DialogExport(nullptr); }, [] { return new DialogPng; },
        [] { return new DialogJpeg; },            [] { return new DialogPsd; },
        [] { return new DialogAGIF; },            [] { return new DialogAPNG; },
        [] { return new DialogOpenApng; },        [] { return new DialogConvertGif; },
    };
    int n = 0;
    for (const auto& make : makers) {
        SCOPED_TRACE(n);
        // Each class gets its own spot, (60, 40), then (67, 45), then (74, 50). With one common
        // spot, classes that wrongly shared a remembered position would still pass.
        const QPoint left(60 + 7 * n, 40 + 5 * n);
        ++n;
        {
            std::unique_ptr<QDialog> first(make());
            first->show();
            first->move(left);
            first->hide();
        }
        // The first dialog is already destroyed here, so the position must have been kept outside
        // the object.
        std::unique_ptr<QDialog> second(make());
        second->show();
        EXPECT_EQ(second->pos(), left);
        second->hide();
    }
}

TEST(ExportDialog, SizeLimitReadsBothEditsAndStoresOnlyUsableNumbers)
{
    struct Case {
        bool limitOn;
        const char* width;
        const char* height;
        bool result;
        int outW, outH;  // -7: untouched
        bool stored;
    } cases[] = {
        {false, "640", "480", false, -7, -7, false},
        {true, "640", "480", true, 640, 480, true},
        {true, "abc", "480", false, 0, 480, false},
        {true, "640", "", false, 640, 0, false},
        {true, "0", "480", false, 0, 480, false},
        {true, "640", "-5", false, 640, -5, false},
        {true, "1", "1", true, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        ExportDlgCanvas w(ExportDlgImage(8, 8, 0xFFFFFFFFu));
        DialogExport d(&w.Doc());
        d.limitBox()->setChecked(c.limitOn);
        d.widthEdit()->setText(QLatin1String(c.width));
        d.heightEdit()->setText(QLatin1String(c.height));
        // -7 appears in no edit, so finding it afterwards means the call did not write the
        // variable.
        int width = -7, height = -7;
        EXPECT_EQ(d.sizeLimit(width, height), c.result);
        EXPECT_EQ(width, c.outW);
        EXPECT_EQ(height, c.outH);
        EXPECT_EQ(w.settings.Contains("exportDialog/width"), c.stored);
        EXPECT_EQ(w.settings.Contains("exportDialog/height"), c.stored);
        if (c.stored) {
            EXPECT_EQ(w.settings.GetInt("exportDialog/width", 0), c.outW);
            EXPECT_EQ(w.settings.GetInt("exportDialog/height", 0), c.outH);
        }
    }
}

// The format, the limit switch and the quality changed in a cancelled export open the next dialog; the two
// limit numbers reach the settings only from an accepted export.
TEST(ExportDialog, ChangesOfACancelledDialogAreOfferedAgain)
{
    ExportDlgCanvas w(ExportDlgImage(8, 8, 0xFFFFFFFFu));
    // Only the width is stored, so the dialog must show 300 from the settings next to its own
    // default height of 800.
    w.settings.SetInt("exportDialog/width", 300);
    w.accept = false;
    w.On<DialogExport>([](DialogExport& d) {
        EXPECT_EQ(d.widthEdit()->text(), QStringLiteral("300"));
        EXPECT_EQ(d.heightEdit()->text(), QStringLiteral("800"));
        d.formatBox()->setCurrentIndex(kExportJpeg);
        // The handler is called as well as the index being set, so the JPEG part is updated
        // whichever signal the dialog listens to.
        d.onFormat(kExportJpeg);
        d.limitBox()->setChecked(true);
        d.onCheckLimit(true);
        d.widthEdit()->setText(QStringLiteral("50"));
        d.qualitySlider()->setValue(33);
    });
    EXPECT_FALSE(w.widget->exportImage());
    // The dialog had 50 typed in when it was cancelled; the stored 300 must survive, and no height
    // may appear.
    EXPECT_EQ(w.settings.GetInt("exportDialog/width", 0), 300);
    EXPECT_FALSE(w.settings.Contains("exportDialog/height"));

    DialogExport next(&w.Doc());
    EXPECT_EQ(next.formatIndex(), kExportJpeg);
    EXPECT_TRUE(next.isJpegShown());
    EXPECT_TRUE(next.limitBox()->isChecked());
    EXPECT_TRUE(next.widthEdit()->isEnabled());
    EXPECT_EQ(next.quality(), 33);
    EXPECT_EQ(next.qualityValue()->text(), QStringLiteral("33"));
    // The limit numbers come from the settings again, not from the cancelled edit, unlike the
    // format, switch and quality above.
    EXPECT_EQ(next.widthEdit()->text(), QStringLiteral("300"));
}

// JPEG shows its five controls and the dialog grows; another format hides them and it shrinks again.
TEST(ExportDialog, JpegControlsGrowAndShrinkTheDialog)
{
    ExportDlgCanvas w(ExportDlgImage(8, 8, 0xFFFFFFFFu));
    DialogExport d(&w.Doc());
    // Shown first, because the heights compared below are those of a laid-out window.
    d.show();
    const int pngHeight = d.height();
    EXPECT_FALSE(d.isJpegShown());
    d.formatBox()->setCurrentIndex(kExportJpeg);
    d.onFormat(kExportJpeg);
    EXPECT_TRUE(d.isJpegShown());
    EXPECT_GT(d.height(), pngHeight);
    d.formatBox()->setCurrentIndex(kExportBmp);
    d.onFormat(kExportBmp);
    EXPECT_FALSE(d.isJpegShown());
    // Exactly the starting height, so switching back and forth cannot make the dialog creep
    // larger.
    EXPECT_EQ(d.height(), pngHeight);
    d.hide();
}

// The fitted size of the written picture: landscape, portrait, a canvas within the limit (never enlarged)
// and one only taller than the limit.
TEST(ExportDialog, TheExportFitsTheCanvasIntoTheLimit)
{
    struct Case {
        int w, h;
        const char* limitW;
        const char* limitH;
        QSize written;
    } cases[] = {
        {160, 120, "80", "80", {80, 60}},
        {120, 160, "80", "80", {60, 80}},
        {50, 40, "80", "80", {50, 40}},
        {100, 50, "200", "40", {80, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ExportDlgCanvas w(ExportDlgImage(c.w, c.h, 0xFF204060u));
        w.target = w.Path("fit.png");
        w.On<DialogExport>([&](DialogExport& d) {
            d.limitBox()->setChecked(true);
            d.widthEdit()->setText(QLatin1String(c.limitW));
            d.heightEdit()->setText(QLatin1String(c.limitH));
        });
        EXPECT_TRUE(w.widget->exportImage());
        EXPECT_TRUE(w.warnings.isEmpty());
        const QImage written(w.target);
        EXPECT_EQ(written.size(), c.written);
        // The source is one flat colour, so scaling must not change the centre pixel.
        EXPECT_EQ(written.pixel(written.width() / 2, written.height() / 2), 0xFF204060u);
    }
}

// A failed export keeps the remembered folder; the next written export stores its own.
TEST(ExportDialog, OnlyAWrittenExportRemembersItsFolder)
{
    ExportDlgCanvas w(ExportDlgImage(8, 8, 0xFFFFFFFFu));
    const QString kept = w.Path("kept");
    ASSERT_TRUE(QDir().mkpath(kept));
    w.settings.SetString("main/exportFolder", kept.toStdString());
    // An existing file at the target lets the test see whether a failed export damages it.
    WriteBytes(w.target, "old");
    // The hook is asked at each file step and makes the rename fail, so the new data does not
    // replace the old file.
    SetFileFaultHook([](int step) { return step == kFaultRename; });
    EXPECT_FALSE(w.widget->exportImage());
    SetFileFaultHook(nullptr);
    EXPECT_EQ(ExportDlgBytes(w.target), QByteArray("old"));
    EXPECT_EQ(w.warnings.size(), 1);
    // The proposal starts in the remembered folder, while the chooser's answer lies one level
    // above it. That difference is what makes a changed folder visible below.
    EXPECT_EQ(w.proposal, kept + "/Untitled");
    EXPECT_EQ(w.settings.GetString("main/exportFolder", ""), kept.toStdString());
    // The same export without the fault; it succeeds and the folder of the written file takes
    // over.
    EXPECT_TRUE(w.widget->exportImage());
    EXPECT_EQ(w.settings.GetString("main/exportFolder", ""), w.dir.path().toStdString());
}

// The PNG choice preset by the background; a transparent PNG keeps the layer's alpha even over an opaque
// background colour, a 24-bit one is composited over it.
TEST(SaveOptionDialogs, PngChoiceFollowsTheBackgroundAndDecidesTheAlpha)
{
    struct Case {
        bool transparentBg;
        bool chooseTransparent;
        bool presetTransparent;
        uint32_t pixel;
    } cases[] = {
        {true, true, true, 0x00000000u},
        {true, false, true, 0xFFFFFFFFu},
        {false, true, false, 0x00000000u},
        {false, false, false, 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.transparentBg << c.chooseTransparent);
        ExportDlgCanvas w(ExportDlgImage(8, 8, 0x00000000u));
        w.Doc().SetCheckerBg(c.transparentBg);
        w.Doc().SetBgColor(0xFF00FF00u);
        // Starts as the opposite of the expected value, so the test fails if the dialog is never
        // offered.
        bool preset = !c.presetTransparent;
        bool neitherAtStart = false;
        w.On<DialogPng>([&](DialogPng& d) {
            preset = d.transparentButton()->isChecked();
            EXPECT_NE(d.transparentButton()->isChecked(), d.opaqueButton()->isChecked());
            d.setTransparent(c.chooseTransparent);
        });
        {
            DialogPng fresh;
            // A dialog built on its own has neither button checked, which shows that the preset
            // comes from the saving code and not from the dialog's constructor.
            neitherAtStart = !fresh.transparentButton()->isChecked() && !fresh.opaqueButton()->isChecked();
        }
        const QString path = w.Path("save.png");
        EXPECT_TRUE(w.widget->saveFile(path, false, false));
        EXPECT_TRUE(neitherAtStart);
        EXPECT_EQ(preset, c.presetTransparent);
        const QImage written(path);
        // Converted first, so that a file with alpha and a 24-bit one are compared in the same
        // form.
        EXPECT_EQ(written.convertToFormat(QImage::Format_ARGB32).pixel(3, 3), c.pixel);
        EXPECT_EQ(written.hasAlphaChannel(), c.chooseTransparent);
    }
}

// The JPEG quality of the application is the slider's start (held within 5..100) and takes the accepted
// value; a cancel leaves it.
TEST(SaveOptionDialogs, JpegQualityComesFromAndGoesBackToTheApplication)
{
    struct Case {
        int remembered;
        int shown;
        int chosen;  // 0: keep the shown value
        bool accept;
        int after;
    } cases[] = {
        {2, 5, 0, true, 5},
        {150, 100, 0, true, 100},
        {77, 77, 30, true, 30},
        {77, 77, 30, false, 77},
    };
    // The quality belongs to the whole application, so it is put back after the cases.
    const int saved = AppContext().jpegQuality;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered);
        ExportDlgCanvas w(ExportDlgImage(8, 8, 0xFF808080u));
        AppContext().jpegQuality = c.remembered;
        int shown = 0;
        QString label;
        w.accept = c.accept;
        w.On<DialogJpeg>([&](DialogJpeg& d) {
            shown = d.quality();
            label = d.valueLabel()->text();
            if (c.chosen)
                d.slider()->setValue(c.chosen);
            EXPECT_EQ(d.valueLabel()->text(), QString::number(d.quality()));
        });
        const QString path = w.Path("save.jpg");
        EXPECT_EQ(w.widget->saveFile(path, false, false), c.accept);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(label, QString::number(c.shown));
        EXPECT_EQ(AppContext().jpegQuality, c.after);
        // Cancelling the options dialog must stop the save before a file appears at the path.
        EXPECT_EQ(QFile::exists(path), c.accept);
        EXPECT_TRUE(w.warnings.isEmpty());
    }
    AppContext().jpegQuality = saved;
    UiTestApplication();
    DialogJpeg fresh;
    // A dialog that was not given the application's quality stands at 5, the lower end of the
    // range.
    EXPECT_EQ(fresh.quality(), 5);
}

// The PSD option is asked only for a document the writer stores flat (one opaque layer of the canvas's
// size); it starts checked and drops the alpha plane.
TEST(SaveOptionDialogs, PsdDialogShownOnlyForAFlatDocument)
{
    struct Case {
        const char* name;
        std::function<void(ExportDlgCanvas&)> change;
        bool uncheck;
        bool shown;
        int channels;
    } cases[] = {
        {"opaque", nullptr, false, true, 3},
        {"opaque, alpha kept", nullptr, true, true, 4},
        {"one half-transparent pixel",
         [](ExportDlgCanvas& w) { w.Doc().GetLayer(0)->GetTiles32().SetPixel(2, 2, 0x80FF0000u); }, false, false, 4},
        {"two layers",
         [](ExportDlgCanvas& w) {
             int index = 0;
             w.Doc().AddLayer32bpp(index, false, false);
         },
         false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportDlgCanvas w(ExportDlgImage(8, 8, 0xFF336699u));
        if (c.change)
            c.change(w);
        bool shown = false;
        w.On<DialogPsd>([&](DialogPsd& d) {
            shown = true;
            EXPECT_TRUE(d.noAlphaBox()->isChecked());
            EXPECT_TRUE(d.noAlphaBox()->isEnabled());
            if (c.uncheck)
                d.noAlphaBox()->setChecked(false);
        });
        const QString path = w.Path("save.psd");
        EXPECT_TRUE(w.widget->saveFile(path, false, false));
        EXPECT_EQ(shown, c.shown);
        const QByteArray psd = ExportDlgBytes(path);
        // The header must reach at least through the channel count, which sits in bytes 12 and 13;
        // the assertion protects the indexing below.
        ASSERT_GE(psd.size(), 14);
        EXPECT_EQ(psd.left(4), QByteArray("8BPS"));
        // PSD stores its numbers with the high byte first, so byte 12 is shifted up: 0 and 3 give
        // 3. The casts keep a byte above 127 from turning negative.
        EXPECT_EQ(uint8_t(psd[12]) << 8 | uint8_t(psd[13]), c.channels);
    }
    // setDocument enables the box only for a flat document.
    for (const uint32_t colour : {0x80336699u, 0xFF336699u}) {
        ExportDlgCanvas w(ExportDlgImage(8, 8, colour));
        DialogPsd d;
        d.setDocument(&w.Doc());
        // The top byte of the colour is its alpha: 0x80 leaves the box disabled, 0xFF enables it.
        EXPECT_EQ(d.noAlphaBox()->isEnabled(), colour >> 24 == 0xFF);
    }
}

TEST(AnimationExportDialogs, LoopCountAndSecondsFollowTheirBoxes)
{
    UiTestApplication();
    DialogAPNG apng;
    EXPECT_TRUE(apng.isInfiniteLoop());
    EXPECT_FALSE(apng.countLabel()->isEnabled());
    EXPECT_FALSE(apng.countBox()->isEnabled());
    // A click and not a setter, so the connection from the box to the count controls is tested;
    // setInfiniteLoop further down must have the same effect.
    apng.loopBox()->click();
    EXPECT_TRUE(apng.countLabel()->isEnabled());
    EXPECT_TRUE(apng.countBox()->isEnabled());
    apng.setInfiniteLoop(true);
    EXPECT_FALSE(apng.countBox()->isEnabled());

    DialogConvertGif convert;
    EXPECT_TRUE(convert.isFitted());
    EXPECT_EQ(convert.secondsBox()->currentText(), QStringLiteral("10"));
    EXPECT_TRUE(convert.secondsBox()->isEnabled());
    // Text that is no number and values below 0 both read as 0 seconds.
    const std::pair<const char*, int> seconds[] = {{"10", 10}, {"7", 7}, {"abc", 0}, {"", 0}, {"0", 0}, {"-5", 0}};
    for (const auto& s : seconds) {
        convert.secondsBox()->setCurrentText(QLatin1String(s.first));
        EXPECT_EQ(convert.seconds(), s.second) << s.first;
        EXPECT_EQ(convert.limitSeconds(), s.second) << s.first;
    }
    convert.secondsBox()->setCurrentText(QStringLiteral("10"));
    convert.fitBox()->click();
    EXPECT_FALSE(convert.secondsBox()->isEnabled());
    // The box still says 10, but with the fit off the limit is 0, and 0 stands for no limit.
    EXPECT_EQ(convert.limitSeconds(), 0);
    convert.fitBox()->click();
    EXPECT_TRUE(convert.secondsBox()->isEnabled());
}

// The GIF and APNG choices open the next dialog only after an export that wrote its file; a cancel or a
// failed write leaves the previous ones.
TEST(AnimationExportDialogs, ChoicesAreRememberedOnlyAfterAWrittenFile)
{
    enum { kWritten, kCancelled, kFailed };
    for (int outcome : {kWritten, kCancelled, kFailed}) {
        SCOPED_TRACE(outcome);
        ExportDlgCanvas w(ExportDlgImage(8, 8, 0xFFFF0000u));
        w.accept = outcome != kCancelled;
        // One callback serves both exports, since the GIF dialog and then the APNG dialog pass
        // through it; the cast finds out which one is present.
        w.onDialog = [](QDialog* d) {
            if (auto* g = dynamic_cast<DialogAGIF*>(d))
                g->setInfiniteLoop(false);
            if (auto* a = dynamic_cast<DialogAPNG*>(d)) {
                a->setTransparent(true);
                a->setInfiniteLoop(false);
                a->setLoopCount(9);
            }
        };
        if (outcome == kFailed)
            SetFileFaultHook([](int step) { return step == kFaultRename; });
        // These calls return false just for a cancel. A failed write still returns true and is
        // noticed through its warning, so the warnings are counted below.
        EXPECT_EQ(w.widget->exportAnimatedGif(), outcome != kCancelled);
        EXPECT_EQ(w.widget->exportApng(), outcome != kCancelled);
        SetFileFaultHook(nullptr);
        // Two exports fail in the failed case, with one warning each.
        EXPECT_EQ(w.warnings.size(), outcome == kFailed ? 2 : 0);
        const bool kept = outcome == kWritten;
        // New dialogs show what was remembered. The fixture reset those values at the start of
        // this round, so they can only come from the two exports above.
        DialogAGIF gif;
        EXPECT_EQ(gif.isInfiniteLoop(), !kept);
        DialogAPNG apng;
        EXPECT_EQ(apng.isTransparent(), kept);
        EXPECT_EQ(apng.isInfiniteLoop(), !kept);
        EXPECT_EQ(apng.loopCount(), kept ? 9 : 1);
        EXPECT_EQ(apng.countBox()->isEnabled(), kept);
    }
}

TEST(AnimationExportDialogs, GifDelaysFromHeldFrames)
{
    struct Case {
        int fps;
        int held;
        int delay;
    } cases[] = {{12, 3, 24}, {60, 1, 1}, {24, 1, 4}, {1, 2, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps held " << c.held);
        ExportDlgCanvas w(ExportDlgImage(4, 4, 0xFF0000FFu));
        w.Doc().GetLayer(0)->SetFrameNum(c.held);
        w.On<DialogAGIF>([&](DialogAGIF& d) { d.setFrameRate(c.fps); });
        ASSERT_TRUE(w.widget->exportAnimatedGif());
        const QByteArray gif = ExportDlgBytes(w.target);
        // Finds the first graphic control extension by its two marker bytes and its block size of
        // 4. A flags byte follows, and the delay comes after it.
        const int control = gif.indexOf("\x21\xF9\x04");
        ASSERT_GE(control, 0);
        // The delay is stored low byte first at offsets 4 and 5: the bytes 24 and 0 read as 24,
        // and 200 still fits into the low byte.
        EXPECT_EQ(uint8_t(gif[control + 4]) | uint8_t(gif[control + 5]) << 8, c.delay);
    }
}

// An APNG of 0.2 s frames, frame i drawn in grey i, converted with or without the fit: the kept frames
// are every other one and the last (the limit half the play time), or all of them.
TEST(AnimationExportDialogs, ConversionChoosesFramesToFitTheSeconds)
{
    struct Case {
        int frames;
        bool fit;
        const char* seconds;
        std::vector<int> expectedStart;  // the greys of the first kept frames
        int kept;
    } cases[] = {
        {100, true, "10", {0, 2, 4}, 51},
        {100, false, "10", {0, 1, 2}, 100},
        {100, true, "abc", {0, 1, 2}, 100},
        {100, true, "-4", {0, 1, 2}, 100},
        {40, true, "10", {0, 1, 2}, 40},
    };
    // The result is read back through Qt's GIF plugin; without it the frame counts below would
    // fail for the wrong reason.
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("gif"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.seconds << (c.fit ? " fit" : ""));
        ExportDlgCanvas w(ExportDlgImage(4, 4, 0xFFFFFFFFu));
        const QString apng = w.Path("rec.png");
        {
            CApngWriter writer;
            // 5 frames a second give the 0.2 s per frame that the expected numbers rest on.
            ASSERT_TRUE(writer.Open(apng, 5, 0));
            koru::CImage32 image(4, 4);
            for (int i = 0; i < c.frames; ++i) {
                // The frame number is copied into red, green and blue, so frame 5 is 0xFF050505
                // and each decoded frame can be recognised by its red value. This works up to
                // frame 255.
                image.Fill(0xFF000000u | uint32_t(i) * 0x010101u);
                ASSERT_TRUE(writer.AddWholeFrame(image, 1));
            }
            // The file has to be completed before the conversion below reads it, hence the
            // explicit close and the inner scope.
            ASSERT_TRUE(writer.Close());
        }
        w.target = w.Path("rec.gif");
        w.On<DialogConvertGif>([&](DialogConvertGif& d) {
            d.fitBox()->setChecked(c.fit);
            d.secondsBox()->setCurrentText(QLatin1String(c.seconds));
        });
        convertApngToGif(apng);
        EXPECT_TRUE(w.warnings.isEmpty()) << w.warnings.join('|').toStdString();
        // The proposal is the source's own path without its extension.
        EXPECT_EQ(w.proposal, w.Path("rec"));
        const std::vector<QImage> frames = ExportDlgGifFrames(w.target);
        ASSERT_EQ(int(frames.size()), c.kept);
        for (size_t i = 0; i < c.expectedStart.size(); ++i)
            EXPECT_NEAR(qRed(frames[i].pixel(1, 1)), c.expectedStart[i], 1) << i;
        // The last frame is kept even where the step would pass over it, so a recording ends on
        // its final picture.
        EXPECT_NEAR(qRed(frames.back().pixel(1, 1)), c.frames - 1, 1);
        const QByteArray gif = ExportDlgBytes(w.target);
        const int control = gif.indexOf("\x21\xF9\x04");
        ASSERT_GE(control, 0);
        // 20 hundredths are the original 0.2 s. Thinning keeps the delay, so the shorter play time
        // comes from having fewer frames: 51 of them run for 10.2 s.
        EXPECT_EQ(uint8_t(gif[control + 4]) | uint8_t(gif[control + 5]) << 8, 20);
    }
}

TEST(AnimationExportDialogs, OpenApngStartsOnConvert)
{
    UiTestApplication();
    DialogOpenApng d;
    EXPECT_TRUE(d.convertToGif());
    EXPECT_EQ(d.convertButton()->text(), QStringLiteral("Convert to Animated GIF File"));
    d.canvasButton()->setChecked(true);
    EXPECT_FALSE(d.convertToGif());
}

// File > Export as Animated GIF... on the shown window: the settings dialog opens wide enough for its whole
// title, centred between the frame's icon and its three buttons, in every language it has.
TEST(AnimationExportDialogs, TheGifSettingsShowTheirWholeTitle)
{
    InUseWindow w;
    w.AddFramesCanvas(2);
    QTemporaryDir dir;
    // Only the file chooser is replaced here; the settings dialog runs for real, because its shown
    // width is what is measured.
    CanvasPrompts().saveFile = [&dir](QWidget*, const QString&, const QString&, const QString&) {
        return dir.path() + QStringLiteral("/frames.gif");
    };
    for (int language : {LanguageManager::kEnglish, LanguageManager::kJapanese, LanguageManager::kChineseSimplified,
                         LanguageManager::kChineseTraditional, LanguageManager::kKorean}) {
        SCOPED_TRACE(language);
        // Switched before the dialog is created, so that its title and layout are built in this
        // language.
        LanguageManager::setLanguage(language);
        bool seen = false;
        // Queued anew in each round, ahead of the trigger, since the dialog blocks until it is
        // closed.
        WhenModal<DialogAGIF>([&seen](DialogAGIF* dialog) {
            seen = true;
            QFont bold = dialog->font();
            bold.setBold(true);
            // The title is measured in bold, which takes more room than the dialog's normal font.
            const int title = QFontMetrics(bold).horizontalAdvance(dialog->windowTitle());
            const int button = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
            EXPECT_GE(dialog->width(), ScaleByDpiCeil(240));
            // The title is centred, so the room for three buttons on one side has to be left free
            // on the other side too, which makes six. Each button is taken to be as wide as the
            // title bar is high.
            EXPECT_GE(dialog->width(), title + 6 * button)
                << dialog->windowTitle().toStdString() << ": " << title << " + buttons of " << button;
            // Rejecting ends the export here, so the loop goes on to the next language without
            // writing a file.
            dialog->reject();
        });
        w.Action("action_FileExportAGIF")->trigger();
        SettleEvents(50);
        // Without this check a dialog that failed to open would pass, because the width checks sit
        // inside the handler.
        EXPECT_TRUE(seen);
    }
    // The language and the prompts apply to the whole process; the replaced chooser also refers to
    // the local folder, which is about to go away.
    LanguageManager::setLanguage(LanguageManager::kEnglish);
    CanvasPrompts() = DefaultCanvasPrompts();
}
