// PSD files of other programs opened through File > Open on the shown main window: a damaged file shows the
// reason it was refused, a file read whole in its layers but cut after them opens and says so, a whole file
// with bytes after its end opens and counts them, and a file holding what the program leaves out opens with
// one notice.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "command_window.h"
#include "fileio/psd_reader.h"
#include "i18n/tool_texts.h"
#include "tests/fileio/psd_file_builder.h"
#include "ui/canvas/canvas_prompts.h"

namespace {

// Shows the main window with its warnings collected in a list. The prompts are copied by the
// member initialiser, before the constructor body replaces the warning handler, so the copy still
// holds the earlier one.
struct PsdOpenWindow : CommandWindow {
    QStringList warnings;
    TCanvasPrompts saved = CanvasPrompts();

    PsdOpenWindow() : CommandWindow(false)
    {
        CanvasPrompts().warn = [this](QWidget*, const QString& text) { warnings << text; };
        window->show();
        // A constructor cannot use the fatal assertions, which return from the function, so this
        // check only records a failure.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The handler points at this object, so it must be gone before the object is.
    ~PsdOpenWindow() { CanvasPrompts() = saved; }
};

}  // namespace

TEST(PsdOpen, RefusalShowsItsReasonAndOpensNothing)
{
    PsdOpenWindow w;
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("damaged.psd"));
    const QByteArray good = psd_test::TwoPixelPsd("norm");
    // Only the first 60 bytes are kept, and the expected message names that same number as the
    // place where the file ends.
    WriteBytes(path, good.left(60));
    QStringList shown;
    // Set up before the open, because the message box holds up that call until it is answered.
    AnswerDialog<QMessageBox>(true, [&](QMessageBox& box) { shown << box.text(); });
    EXPECT_EQ(w.window->openDocumentFile(path, false), nullptr);
    // A refusal comes as a message box; the warning prompt is for files that do open.
    EXPECT_TRUE(w.warnings.isEmpty());
    EXPECT_EQ(shown, QStringList{trTool(67) + "\n\n" + path + "\n\nNot a valid PSD file: the file ends early, at byte 60"});
}

TEST(PsdOpen, CutMergedImageOpensTheLayersAndSaysSo)
{
    PsdOpenWindow w;
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("cut.psd"));
    const QByteArray good = psd_test::TwoPixelPsd("norm");
    // The merged image is the last section of a PSD, so losing two bytes damages it and leaves the
    // layers before it complete.
    WriteBytes(path, good.left(good.size() - 2));
    WidgetCanvas* canvas = w.window->openDocumentFile(path, false);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetController()->GetDocument()->GetLayerCount(), 1);
    EXPECT_EQ(w.warnings, QStringList{QStringLiteral("Not a valid PSD file: the file ends early, at byte %1. "
                                                     "What could be read is open.")
                                          .arg(good.size() - 2)});
}

TEST(PsdOpen, BytesAfterTheEndOpenTheWholeFileAndAreCounted)
{
    PsdOpenWindow w;
    QTemporaryDir files;
    const QByteArray good = psd_test::TwoPixelPsd("norm");
    struct Case {
        QByteArray extra;
        QString notice;
    };
    // One extra byte and 300 of them cover the singular and the plural wording.
    const Case cases[] = {
        {"x", "The file has 1 extra byte after its end, which was ignored."},
        {QByteArray(300, '\0'), "The file has 300 extra bytes after its end, which were ignored."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.size());
        // The window is shared by both cases, so the previous notice has to go before the list is
        // compared.
        w.warnings.clear();
        // Named by the number of extra bytes, so each case opens a path of its own: extra1.psd and
        // extra300.psd.
        const QString path = files.filePath(QStringLiteral("extra%1.psd").arg(c.extra.size()));
        WriteBytes(path, good + c.extra);
        WidgetCanvas* canvas = w.window->openDocumentFile(path, false);
        ASSERT_NE(canvas, nullptr);
        CDocument* doc = canvas->GetController()->GetDocument();
        ASSERT_EQ(doc->GetLayerCount(), 1);
        uint32_t pixel = 0;
        doc->GetLayer(0)->GetTiles32().GetPixel(&pixel, 1, 1);
        // Opaque with red 200, green 40 and blue 10: the layer's pixels must come through
        // unchanged by what follows the file's end.
        EXPECT_EQ(pixel, 0xFFC8280Au);
        EXPECT_EQ(w.warnings, QStringList{c.notice});
    }
}

TEST(PsdOpen, LeftOutContentIsNoticedOnce)
{
    PsdOpenWindow w;
    QTemporaryDir files;
    const QString plain = files.filePath(QStringLiteral("plain.psd")), dissolve = files.filePath(QStringLiteral("dissolve.psd"));
    // Blend mode keys are four characters long, hence the trailing space. This file is the
    // control: its mode is kept, so it must open without a notice.
    WriteBytes(plain, psd_test::TwoPixelPsd("mul "));
    WriteBytes(dissolve, psd_test::TwoPixelPsd("diss"));
    ASSERT_NE(w.window->openDocumentFile(plain, false), nullptr);
    EXPECT_TRUE(w.warnings.isEmpty());
    ASSERT_NE(w.window->openDocumentFile(dissolve, false), nullptr);
    // The list was empty after the first file, so this single entry belongs to the second one.
    EXPECT_EQ(w.warnings, QStringList{QStringLiteral("Left out on opening: blend modes read as normal. "
                                                     "The picture may differ from the file's.")});
}
