/*
 * Runs the canvas widget's export commands end to end against a temporary folder and checks the
 * written bytes, decoded pixels, stored settings and warnings. Each test builds an ExportWindow,
 * whose lambdas replace the global prompts so that no user is needed, then sets `dialog`, `accept`
 * or `target` before it calls an export method. The prompts, the settings pointer, the file fault
 * hook and the export dialog's remembered values are shared by the whole process. The window sets
 * up or clears them on both ends of its life, so two windows must not be alive at once.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#include "canvas/app_core.h"
#include "canvas/base/app_services.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/base/color_manager.h"
#include "i18n/save_close_texts.h"
#include "tests/fileio/icc_test_profiles.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/still_export.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/export/dialog_export.h"
#include "ui_application.h"

namespace {

// Colours are 0xAARRGGBB. The alpha of kHalfBlue is 0x80, which is 128 of 255.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kHalfBlue = 0x800000FFu;

// A canvas window on a private core with a document made from a generated image (left half opaque red,
// right half half-transparent blue), its export prompts answered by the test: the export dialog set up by
// `dialog` and accepted (rejected when `accept` is off), the save dialog answering `target`, warnings kept.
struct ExportWindow {
    // Declared first and so destroyed last: the folder and the files in it are removed after
    // everything else in the window is gone.
    QTemporaryDir dir;
    // The widget gets pointers to the core and the host, so both must outlive it.
    CAppCore core;
    TMainWindowHost host;
    std::unique_ptr<WidgetCanvas> widget;
    // When left empty, the export dialog is answered with the values it starts with.
    std::function<void(DialogExport&)> dialog;
    bool accept = true;
    // An empty string stands for a cancelled save dialog.
    QString target;
    // Counts the save prompts, cancelled ones included, which tells a refusal before the prompt
    // from a cancel in it.
    int saveAsked = 0;
    QString saveTitle;
    QStringList warnings;
    CMemorySettings settings;

    // Global state is set before the widget is built. The prompt lambdas capture `this`, so the
    // window must stay where it was built, and the destructor has to replace them.
    explicit ExportWindow(int w = 40, int h = 20)
    {
        UiTestApplication();
        SetAppSettings(&settings);
        DialogExport::resetRemembered();
        TCanvasPrompts& p = CanvasPrompts();
        p.exec = [this](QDialog* d) {
            // Dialogs of another type skip the setup and only get the accept or reject answer.
            if (auto* e = dynamic_cast<DialogExport*>(d); e && dialog)
                dialog(*e);
            return accept ? QDialog::Accepted : QDialog::Rejected;
        };
        p.saveFile = [this](QWidget*, const QString& title, const QString&, const QString&) {
            ++saveAsked;
            saveTitle = title;
            return target;
        };
        p.warn = [this](QWidget*, const QString& text) { warnings << text; };
        widget = std::make_unique<WidgetCanvas>(&core, &host);
        // The whole image is filled first and the left w / 2 columns are painted over: at width
        // 40, columns 0 to 19 are red and 20 to 39 blue.
        koru::CImage32 image(w, h);
        image.Fill(kHalfBlue);
        image.FillRect(0, 0, w / 2, h, kRed);
        widget->setDocumentImage32(image);
        Doc().SetDpi(350);
        // The name has no extension, so the path itself says nothing about the picture format.
        target = Path("out");
    }
    // The widget goes first, while the core, host, prompts and settings it was built with still
    // exist. The settings pointer is cleared before the member it points to is destroyed.
    ~ExportWindow()
    {
        widget.reset();
        CanvasPrompts() = DefaultCanvasPrompts();
        SetAppSettings(nullptr);
        SetFileFaultHook(nullptr);
        // What the dialog remembered stays with this test.
        DialogExport::resetRemembered();
    }
    CDocument& Doc() { return *widget->GetController()->GetDocument(); }
    QString Path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
};

// Readable failures for the message lists.
std::string Joined(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

// Builds the full expected message: the general text, the path and the reason, with a blank line
// between each. A change of wording in any part fails the tests that compare with it.
QString SaveFailedText(const QString& path, const char* reason)
{
    return trSaveClose(3) + QStringLiteral("\n\n") + path + QStringLiteral("\n\n") + QLatin1String(reason);
}

int Channel(uint32_t v, int shift) { return int((v >> shift) & 0xFF); }

// Compares channel by channel, since a difference of one in red would be 0x10000 in the packed
// value. Shifts 0, 8, 16 and 24 are blue, green, red and alpha.
void ExpectNear(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift : {0, 8, 16, 24})
        EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance)
            << std::hex << actual << " vs " << expected;
}

// The document's colour management on with an RGB and a CMYK profile; the CMYK view as given.
void LoadCmyk(CDocument& doc, bool cmykView)
{
    // The helper returns void because the ASSERT macros need that; when one fails it leaves this
    // helper, not the calling test.
    CColorManager& cm = *doc.GetColorManager();
    const QByteArray srgb = icc_test::SrgbProfile(), cmyk = icc_test::CmykProfile();
    ASSERT_TRUE(cm.LoadRgbProfile(srgb.constData(), srgb.size()));
    ASSERT_TRUE(cm.LoadCmykProfile(cmyk.constData(), cmyk.size()));
    cm.SetEnabled(true);
    cm.SetCmykView(cmykView);
}

// The hook is asked with the step about to run, and true makes that step fail. The other steps go
// ahead, so everything before the rename really happens.
bool FailRename(int step) { return step == kFaultRename; }
bool FailWrite(int step) { return step == kFaultWrite; }

}  // namespace

// The written file's colours by format and background kind: a transparent background is flattened onto white
// except for the transparent PNG, an opaque background is composited in everywhere.
TEST(StillExport, FormatsAndBackgroundsGiveTheExpectedColours)
{
    struct Case {
        int format;
        bool transparentBg;
        // Expected right half: blue with alpha 128 over white leaves 255 * 127 / 255 = 127 in red
        // and green, giving 0xFF7F7FFF. Over the green background it leaves 127 green and 128
        // blue, giving 0xFF007F80.
        uint32_t left, right;
        // Zero where the pixels are stored as they are, 1 for the rounding of the blend, 12 for
        // JPEG's lossy coding.
        int tolerance;
    } cases[] = {
        {kExportPng24, true, kRed, 0xFF7F7FFFu, 1},
        {kExportPngAlpha, true, kRed, kHalfBlue, 0},
        {kExportJpeg, true, kRed, 0xFF7F7FFFu, 12},
        {kExportBmp, true, kRed, 0xFF7F7FFFu, 1},
        {kExportPng24, false, kRed, 0xFF007F80u, 1},
        {kExportPngAlpha, false, kRed, 0xFF007F80u, 1},
        {kExportBmp, false, kRed, 0xFF007F80u, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format * 10 + c.transparentBg);
        ExportWindow w;
        w.Doc().SetCheckerBg(c.transparentBg);
        // Green is set in the transparent cases too, so a background colour blended in by mistake
        // would show in the pixels.
        w.Doc().SetBgColor(0xFF00FF00u);
        w.dialog = [&](DialogExport& d) {
            d.formatBox()->setCurrentIndex(c.format);
            d.qualitySlider()->setValue(100);
        };
        w.widget->exportImage();
        EXPECT_TRUE(w.warnings.isEmpty()) << w.warnings.join('|').toStdString();
        EXPECT_EQ(w.saveTitle, QStringLiteral("Export Image"));
        QImage read(w.target, ExportFormatName(c.format));
        ASSERT_FALSE(read.isNull());
        ASSERT_EQ(read.size(), QSize(40, 20));
        // The two halves meet at x = 20. Columns 5 and 35 lie in other 8-pixel JPEG blocks than
        // that border, which keeps its ringing out of the samples.
        ExpectNear(read.pixel(5, 10), c.left, c.tolerance);
        ExpectNear(read.pixel(35, 10), c.right, c.tolerance);
        // 350 dpi is 350 / 0.0254 = 13779.5 dots per metre, rounded to 13780. JPEG keeps its
        // density as a whole number per inch or centimetre, so the value read back can differ.
        if (c.format != kExportJpeg)
            EXPECT_EQ(read.dotsPerMeterX(), 13780);
        // The export folder is remembered; the document is untouched.
        EXPECT_EQ(w.settings.GetString("main/exportFolder", ""), w.dir.path().toStdString());
        EXPECT_FALSE(w.Doc().IsModified());
        EXPECT_EQ(w.Doc().GetWidth(), 40);
    }
}

// The smaller of the two ratios decides, capped at 1. For a 400 x 200 picture, 1000 x 50 gives
// min(2.5, 0.25) = 0.25 and so 100 x 50, while 800 x 800 would give 2 and leaves the size alone.
TEST(StillExport, SizeLimitFitsWithoutEnlarging)
{
    struct Case {
        const char* width;
        const char* height;
        bool limitOn;
        QSize expected;
        // Whether the width reaches the settings: not when the limit is off, nor when an edit
        // holds no number. The limit is then ignored as well.
        bool stored;
    } cases[] = {
        {"100", "100", true, {100, 50}, true},
        {"1000", "50", true, {100, 50}, true},
        {"800", "800", true, {400, 200}, true},
        {"abc", "100", true, {400, 200}, false},
        {"100", "100", false, {400, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + "x" + c.height);
        ExportWindow w(400, 200);
        w.dialog = [&](DialogExport& d) {
            d.formatBox()->setCurrentIndex(kExportPngAlpha);
            d.limitBox()->setChecked(c.limitOn);
            d.widthEdit()->setText(QLatin1String(c.width));
            d.heightEdit()->setText(QLatin1String(c.height));
        };
        w.widget->exportImage();
        EXPECT_EQ(QImage(w.target).size(), c.expected);
        // Each case has its own settings object, so the key can only come from this export.
        EXPECT_EQ(w.settings.Contains("exportDialog/width"), c.stored);
        // The resampled picture keeps the left half red.
        ExpectNear(QImage(w.target).pixel(2, 2), kRed, 0);
    }
}

TEST(StillExport, DialogStartsAsRememberedAndShowsJpegControlsForJpeg)
{
    ExportWindow w;
    {
        DialogExport d(&w.Doc());
        EXPECT_EQ(d.formatIndex(), 0);
        EXPECT_FALSE(d.limitBox()->isChecked());
        EXPECT_FALSE(d.widthEdit()->isEnabled());
        EXPECT_EQ(d.widthEdit()->text(), QStringLiteral("800"));
        EXPECT_FALSE(d.isJpegShown());
        EXPECT_FALSE(d.blackWhiteBox()->isEnabled());  // one 32-bit layer only
        d.formatBox()->setCurrentIndex(2);
        // The handler is called with the index the box already holds, so the check stands whether
        // or not a change made in code reaches it by signal.
        d.onFormat(2);
        EXPECT_TRUE(d.isJpegShown());
        d.limitBox()->setChecked(true);
        d.onCheckLimit(true);
        EXPECT_TRUE(d.widthEdit()->isEnabled());
        d.qualitySlider()->setValue(40);
        EXPECT_EQ(d.qualityValue()->text(), QStringLiteral("40"));
    }
    // A new dialog of the same run starts from the changed values (the edits from the settings).
    w.settings.SetInt("exportDialog/width", 320);
    int index = 0;
    CLayer* layer = w.Doc().AddLayer8bpp(index, false, 0);
    ASSERT_NE(layer, nullptr);
    DialogExport d(&w.Doc());
    EXPECT_EQ(d.formatIndex(), 2);
    EXPECT_TRUE(d.isJpegShown());
    EXPECT_TRUE(d.limitBox()->isChecked());
    // The first dialog was never accepted, so remembering does not depend on OK.
    EXPECT_EQ(d.jpegQuality(), 40);
    EXPECT_EQ(d.widthEdit()->text(), QStringLiteral("320"));
    // Black and white layer colours leave the box disabled; another colour enables it.
    layer->SetColor(0xFFFFFFFFu);
    // A new dialog is built for each colour, because the state under test is the one a dialog
    // opens with.
    EXPECT_FALSE(DialogExport(&w.Doc()).blackWhiteBox()->isEnabled());
    layer->SetColor(0xFF3366CCu);
    EXPECT_TRUE(DialogExport(&w.Doc()).blackWhiteBox()->isEnabled());
}

TEST(StillExport, CancelsWriteNothing)
{
    ExportWindow w;
    w.accept = false;
    // Rejecting the export dialog ends the export before the save prompt, so the count stays 0.
    w.widget->exportImage();
    EXPECT_EQ(w.saveAsked, 0);
    w.accept = true;
    w.target.clear();
    w.widget->exportImage();
    w.widget->exportBase64Png();
    w.widget->exportIco();
    // One prompt from each of the three exports; the rejected run above added none.
    EXPECT_EQ(w.saveAsked, 3);
    // The listing would also show a temporary file left in the folder.
    EXPECT_TRUE(QDir(w.dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(w.warnings.isEmpty());
}

// The Base64 file is one line of exactly the PNG's Base64, the PNG the export's picture encodes to; the
// temporary file is gone.
TEST(StillExport, Base64HoldsThePngAndLeavesNoTemporaryFile)
{
    ExportWindow w;
    // A transparent background lets the half-transparent blue reach the PNG with its alpha.
    w.Doc().SetCheckerBg(true);
    w.widget->exportBase64Png();
    ASSERT_TRUE(w.warnings.isEmpty());
    EXPECT_EQ(w.saveTitle, QStringLiteral("Export Image (Base64 PNG)"));
    const QByteArray text = ReadBytes(w.target);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(text.indexOf('\n'), -1);
    EXPECT_EQ(text.indexOf('\r'), -1);
    const QByteArray png = QByteArray::fromBase64(text);
    // fromBase64 skips characters outside the alphabet by default, so only encoding again and
    // comparing proves that the file holds no stray ones.
    EXPECT_EQ(png.toBase64(), text);

    // Repeats the window's picture by hand. Size, colours and the 350 dpi below must match the
    // ExportWindow constructor, or the byte comparison fails.
    koru::CImage32 image(40, 20);
    image.Fill(kHalfBlue);
    image.FillRect(0, 0, 20, 20, kRed);
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(ExportPicture(image, 350).save(&buffer, "png"));
    EXPECT_EQ(png, expected);
    const QImage decoded = QImage::fromData(png, "png");
    EXPECT_EQ(decoded.pixel(35, 5), kHalfBlue);  // no flattening
    EXPECT_FALSE(QFile::exists(Base64TemporaryPath()));
}

TEST(StillExport, IconSizeLimitAndCmykRefusal)
{
    {
        ExportWindow w(256, 256);
        w.widget->exportIco();
        EXPECT_TRUE(w.warnings.isEmpty());
        EXPECT_EQ(w.saveTitle, QStringLiteral("Export Image (ICO)"));
        const QByteArray ico = ReadBytes(w.target);
        // 22 bytes are the 6-byte ICO header and one 16-byte directory entry.
        ASSERT_GE(ico.size(), 22);
        // Reserved 0, type 1 and one image, as little-endian 16-bit values. The length is given
        // because the literal contains zero bytes.
        EXPECT_EQ(ico.left(6), QByteArray("\0\0\1\0\1\0", 6));
        EXPECT_EQ(ico.at(6), 0);  // 256 stored as 0
    }
    {
        // One side above 256 is enough for the refusal, which comes before the save prompt.
        ExportWindow w(257, 10);
        w.widget->exportIco();
        EXPECT_EQ(w.saveAsked, 0);
        EXPECT_EQ(Joined(w.warnings), Joined(QStringList{trSaveClose(17)}));
    }
    ExportWindow w;
    // Three stages on one window: no profiles, profiles with the CMYK view off, then the view on.
    // The warnings add up, so a count that stays at 2 means the last export went through.
    w.widget->exportCmykPsd();
    EXPECT_EQ(w.saveAsked, 0);
    EXPECT_EQ(Joined(w.warnings), Joined(QStringList{trSaveClose(9)}));
    LoadCmyk(w.Doc(), false);
    w.widget->exportCmykPsd();
    EXPECT_EQ(w.warnings.size(), 2);  // the CMYK view is still off
    w.Doc().GetColorManager()->SetCmykView(true);
    w.widget->exportCmykPsd();
    EXPECT_EQ(w.warnings.size(), 2);
    const QByteArray psd = ReadBytes(w.target);
    // A PSD header is 26 bytes, and its last two hold the colour mode in big-endian order, so the
    // low byte is at offset 25.
    ASSERT_GE(psd.size(), 26);
    EXPECT_EQ(psd.left(4), QByteArray("8BPS"));
    EXPECT_EQ(int(psd.at(25)), 4);  // colour mode CMYK
}

// A failing write of each export keeps the old target byte for byte and shows the save failure with the path
// and the reason.
TEST(StillExport, FailedWritesKeepTheOldFileAndWarn)
{
    const char* const refused = "Permission denied: the folder or the file cannot be written.";
    struct Case {
        const char* name;
        TFileFaultHook hook;
        std::function<void(ExportWindow&)> run;
    } cases[] = {
        {"png rename", &FailRename, [](ExportWindow& w) { w.widget->exportImage(); }},
        {"jpeg rename", &FailRename,
         [](ExportWindow& w) {
             w.dialog = [](DialogExport& d) { d.formatBox()->setCurrentIndex(kExportJpeg); };
             w.widget->exportImage();
         }},
        {"base64 write", &FailWrite, [](ExportWindow& w) { w.widget->exportBase64Png(); }},
        {"base64 rename", &FailRename, [](ExportWindow& w) { w.widget->exportBase64Png(); }},
        {"ico rename", &FailRename, [](ExportWindow& w) { w.widget->exportIco(); }},
        {"cmyk rename", &FailRename,
         [](ExportWindow& w) {
             LoadCmyk(w.Doc(), true);
             w.widget->exportCmykPsd();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportWindow w;
        const QByteArray old("old contents");
        WriteBytes(w.target, old);
        // Set only after the old file is written and cleared before it is read back, so that the
        // hook meets the export alone.
        SetFileFaultHook(c.hook);
        c.run(w);
        SetFileFaultHook(nullptr);
        EXPECT_EQ(ReadBytes(w.target), old);
        const char* reason = c.hook == &FailWrite ? "There is no space left on the disk." : refused;
        EXPECT_EQ(Joined(w.warnings), Joined(QStringList{SaveFailedText(w.target, reason)}));
        // The old file as the only entry shows that the failed export left no partial file beside
        // it.
        EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out")});
    }
    // A target in a folder that does not exist, and a target that is a folder.
    const std::pair<const char*, const char*> places[] = {{"missing/out.png", "The folder does not exist."},
                                                          {"folder", "A folder has that name."}};
    for (const auto& place : places) {
        ExportWindow w;
        // Made in both rounds, though only the second one aims at it. The folder "missing" is
        // never created.
        QDir(w.dir.path()).mkdir(QStringLiteral("folder"));
        w.target = w.Path(QLatin1String(place.first));
        w.widget->exportImage();
        EXPECT_EQ(Joined(w.warnings), Joined(QStringList{SaveFailedText(w.target, place.second)}));
        EXPECT_TRUE(QFileInfo(w.Path("folder")).isDir());
    }
}
