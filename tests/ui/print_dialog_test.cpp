/*
 * Checks printing from the placement arithmetic up to the written page. The layout test feeds
 * tables of numbers to the placement and scale parsing without a window, and the preview test
 * reads pixels of the dialog's picture as mode and scale change. The remaining tests run the whole
 * print command with the printer replaced. The replacement goes through the shared printer maker,
 * which the window fixture swaps for one writing a PDF into its own temporary folder and puts back
 * when it is destroyed. A test that wants another path or no printer sets that on the fixture
 * before it runs the command.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <climits>
#include <memory>

#include "i18n/export_texts.h"
#include "i18n/print_texts.h"
#include "ui/dialogs/export/dialog_print.h"
#include "ui/dialogs/export/print_layout.h"
#include "ui/dialogs/export/printer_provider.h"
#include "dialog_fixture.h"

namespace {

// A window whose printer writes a PDF file at pdfPath and whose warnings are recorded.
struct PrintTestWindow : DialogTestWindow {
    PrintTestWindow()
    {
        // Must be kept before the maker is replaced; otherwise the destructor would put back the
        // lambda below, which points at this object.
        savedMaker = PrinterProvider();
        pdfPath = folder.path() + QStringLiteral("/page.pdf");
        // Captures the object and not its values, so the path and the no-printer flag are read
        // each time a printer is asked for and can still be changed after construction.
        PrinterProvider() = [this]() -> std::unique_ptr<QPrinter> {
            if (noPrinter)
                return nullptr;
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdfPath);
            return printer;
        };
        // Warnings land in a list instead of a box, so no test waits for an answer.
        CanvasPrompts().warn = [this](QWidget*, const QString& text) { warnings << text; };
        AddCanvas(DialogRampImage(300, 200));
    }
    ~PrintTestWindow() { PrinterProvider() = savedMaker; }

    // Gives an empty array when the file cannot be opened, which then fails the test's check for
    // the PDF signature.
    QByteArray Pdf() const
    {
        QFile file(pdfPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    QString pdfPath;
    bool noPrinter = false;
    QStringList warnings;
    TPrinterMaker savedMaker;
};

// Counts page objects by their type entry. The lookahead skips /Pages, the node that groups them,
// which would otherwise add one. Latin-1 turns each byte into one character, so binary parts of
// the file do no harm.
int PrintPageCount(const QByteArray& pdf)
{
    const QString text = QString::fromLatin1(pdf.constData(), pdf.size());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

}  // namespace

// The placement of both modes over papers, printer and document resolutions, and scales.
TEST(PrintLayout, TargetRectangles)
{
    // Fitting scales to the tighter side and centres the rest: 3000 x 2000 on 4960 x 7016 becomes
    // 4960 wide and 4960 * 2000 / 3000 = 3306 high, with its top at (7016 - 3306) / 2 = 1855.
    const struct {
        const char* what;
        // At image resolution a side is pixels * printerDpi / docDpi * scale / 100, cut to a whole
        // number: 333 * 300 / 300 * 150 / 100 gives 499, and its left edge is (1001 - 499) / 2 =
        // 251. In the last row 32760 * 9600 * 10 is 3,144,960,000, too large for an int, so the
        // size is held at 1 << 30.
        int mode, paperW, paperH, printerDpi, imageW, imageH, docDpi, scale;
        TRect expected;
    } cases[] = {
        {"fit, wide image on portrait A4", kPrintFitPaper, 4960, 7016, 600, 3000, 2000, 350, 100,
         TRect(0, 1855, 4960, 3306)},
        {"fit, tall image on landscape", kPrintFitPaper, 7016, 4960, 600, 1000, 2000, 350, 100,
         TRect(2268, 0, 2480, 4960)},
        {"fit ignores the scale", kPrintFitPaper, 4960, 7016, 600, 3000, 2000, 350, 0, TRect(0, 1855, 4960, 3306)},
        {"resolution, 600 dpi printer, 300 dpi document", kPrintImageResolution, 4960, 7016, 600, 1000, 1000, 300,
         100, TRect(1480, 2508, 2000, 2000)},
        {"resolution, half size", kPrintImageResolution, 4960, 7016, 600, 1000, 1000, 300, 50,
         TRect(1980, 3008, 1000, 1000)},
        {"resolution, odd sizes truncate", kPrintImageResolution, 1001, 1001, 300, 333, 101, 300, 150,
         TRect(251, 425, 499, 151)},
        {"scale 0 prints nothing", kPrintImageResolution, 4960, 7016, 600, 1000, 1000, 300, 0,
         TRect(2480, 3508, 0, 0)},
        {"huge enlargement held within int", kPrintImageResolution, 4960, 7016, 9600, 32760, 32760, 1, 1000,
         TRect(2480 - (1 << 30), 3508 - (1 << 30), 1 << 30, 1 << 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TRect r = PrintTargetRect(c.mode, TPrintPaper{c.paperW, c.paperH, c.printerDpi}, c.imageW, c.imageH,
                                        c.docDpi, c.scale);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
        // Added in 64 bits so that the check cannot overflow itself; the right edge must still fit
        // an int.
        EXPECT_LE(int64_t(r.x) + r.w, int64_t(INT_MAX));
    }
    // Whole percentages from 1 to 1000 are taken as they are. Everything else gives 0, so 0 serves
    // as the mark of an unusable scale.
    const struct {
        const char* text;
        int percent;
    } scales[] = {{"100", 100}, {"1", 1}, {"1000", 1000}, {"0", 0},     {"1001", 0},
                  {"-5", 0},    {"abc", 0}, {"12.5", 0},  {"", 0},      {"1e2", 0}};
    for (const auto& s : scales)
        EXPECT_EQ(ParsePrintScale(QString::fromLatin1(s.text)), s.percent) << s.text;
}

// The dialog: the scale combo only in mode 1, OK only with a usable scale, and the preview's paper and
// document where the print puts them.
TEST(PrintDialog, ControlsAndPreview)
{
    PrintTestWindow w;
    w.Doc()->SetDpi(300);
    // A4 at 600 dpi: the paper fits 176 x 250 into the preview.
    DialogPrint dialog(TRect(0, 0, 4960, 7016), 600, nullptr, w.Doc(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print"));
    EXPECT_FALSE(dialog.scaleCombo()->isEnabled());
    EXPECT_EQ(dialog.scaleCombo()->currentText(), QStringLiteral("100"));
    // Held by reference, so the reads after each change of mode or scale see the current preview.
    const koru::CImage32& preview = dialog.previewImage();
    ASSERT_EQ(preview.Width(), kPrintPreviewSide);
    uint32_t pixel = 0;
    // Fit: a 300 x 200 document fills the paper's width; beyond the paper the checkerboard shows.
    preview.GetPixel(&pixel, 2, 2);
    EXPECT_EQ(pixel, 0xFFF0F0F0u);
    preview.GetPixel(&pixel, 125, 125);
    EXPECT_NE(pixel, 0xFFFFFFFFu);
    // The fitted document is about 117 pixels high round row 125, so row 20 is bare paper.
    preview.GetPixel(&pixel, 125, 20);
    EXPECT_EQ(pixel, 0xFFFFFFFFu);

    dialog.modeCombo()->setCurrentIndex(kPrintImageResolution);
    EXPECT_TRUE(dialog.scaleCombo()->isEnabled());
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    // 176 / 4960 x 600 / 300: the document shows 21 x 14 pixels round the centre.
    preview.GetPixel(&pixel, 125, 125);
    EXPECT_NE(pixel, 0xFFFFFFFFu);
    // Half of 21 is less than 12, so this point is just past the document's edge.
    preview.GetPixel(&pixel, 125 + 12, 125);
    EXPECT_EQ(pixel, 0xFFFFFFFFu);
    // Four times the size is about 85 pixels across, so a point 40 from the centre now falls
    // inside.
    dialog.scaleCombo()->setEditText(QStringLiteral("400"));
    preview.GetPixel(&pixel, 125 + 40, 125);
    EXPECT_NE(pixel, 0xFFFFFFFFu);
    // Each of these parses to 0, so OK goes off and even the centre shows plain paper.
    for (const char* bad : {"abc", "0", "1001", ""}) {
        dialog.scaleCombo()->setEditText(QString::fromLatin1(bad));
        EXPECT_FALSE(dialog.okButton()->isEnabled()) << bad;
        preview.GetPixel(&pixel, 125, 125);
        EXPECT_EQ(pixel, 0xFFFFFFFFu) << bad;
    }
    // The unusable text is still in the combo, yet OK comes back because fitting ignores the
    // scale.
    dialog.modeCombo()->setCurrentIndex(kPrintFitPaper);
    EXPECT_FALSE(dialog.scaleCombo()->isEnabled());
    EXPECT_TRUE(dialog.okButton()->isEnabled());
}

// One accepted print writes a one-page file; Cancel prints nothing; a transparent document prints too.
TEST(PrintDialog, PrintsOnePageToPdf)
{
    for (const int mode : {kPrintFitPaper, kPrintImageResolution}) {
        SCOPED_TRACE(mode);
        // A new window for each mode brings its own folder, so a page from the previous mode
        // cannot satisfy the checks.
        PrintTestWindow w;
        w.Doc()->SetCheckerBg(true);
        w.Expect<DialogPrint>(QDialog::Rejected);
        runPrintDialog(w.window.get(), w.canvas);
        // Runs before the accepted print, while no file can be there yet.
        EXPECT_FALSE(QFile::exists(w.pdfPath));

        w.Expect<DialogPrint>(QDialog::Accepted,
                              [mode](DialogPrint& d) { d.modeCombo()->setCurrentIndex(mode); });
        runPrintDialog(w.window.get(), w.canvas);
        const QByteArray pdf = w.Pdf();
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        EXPECT_GT(pdf.size(), 1000);
        EXPECT_EQ(PrintPageCount(pdf), 1);
        EXPECT_TRUE(w.warnings.isEmpty());
    }
}

// No printer, and a printer that cannot start its page, warn and print nothing.
TEST(PrintDialog, NoPrinterAndFailedStart)
{
    // Pins the wording once, since the checks below compare by message number.
    EXPECT_EQ(trPrint(70), QStringLiteral("No printer is available."));
    {
        PrintTestWindow w;
        w.noPrinter = true;
        runPrintDialog(w.window.get(), w.canvas);
        EXPECT_EQ(w.warnings, QStringList{trPrint(70)});
        // No dialog is run at all, so the printer has to be asked for before the dialog is built.
        EXPECT_EQ(w.runs, 0);
    }
    {
        PrintTestWindow w;
        // The folder does not exist, so the printer is made but cannot open its output. The
        // failure comes only after the dialog is accepted and gives the same message.
        w.pdfPath = w.folder.path() + QStringLiteral("/missing/folder/page.pdf");
        w.Expect<DialogPrint>(QDialog::Accepted);
        runPrintDialog(w.window.get(), w.canvas);
        EXPECT_EQ(w.warnings, QStringList{trPrint(70)});
        EXPECT_FALSE(QFile::exists(w.pdfPath));
    }
}
