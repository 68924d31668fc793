/*
 * Checks what a canvas window leaves on disk, in the document and in its history when saving,
 * exporting, closing, opening or adding text succeeds, is cancelled or fails. Each test builds a
 * FileCanvas, which replaces the process-wide CanvasPrompts with callbacks that give set answers,
 * count questions and collect warnings, so no dialog waits for a user. Failures come from paths
 * that cannot be used, from damaged input or from FaultScope, which makes a chosen file step fail.
 * A test that swaps a prompt itself does so after building its FileCanvas, whose destructor puts
 * the earlier prompts back.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "canvas/app_core.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/tool_state.h"
#include "canvas/canvas_controller.h"
#include "document/layer.h"
#include "ui/dialogs/layer/dialog_text.h"
#include <QPlainTextEdit>
#include "core/util/file_stream.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"
#include "i18n/save_close_texts.h"
#include "i18n/tool_texts.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui_application.h"

namespace {

// A canvas window on a private core whose prompts answer as the test says and record every warning.
struct FileCanvas {
    CAppCore core;
    TMainWindowHost host;
    std::unique_ptr<WidgetCanvas> widget;
    // Copied by the member initialiser, before the constructor body overwrites the prompts. When
    // two canvases are alive in one test, the later one saves the prompts of the earlier, and
    // destruction in reverse order unwinds them correctly.
    TCanvasPrompts saved = CanvasPrompts();
    QStringList warnings;
    // Empty stands for a cancelled save dialog.
    QString chosenPath;      // the save dialog's answer
    bool okAnswer = true;    // the OK / Cancel questions
    bool acceptDialogs = true;
    // Counts of OK / Cancel questions, of dialogs run through exec and of requests for a save
    // path, in that order.
    int questions = 0, dialogs = 0, pathPrompts = 0;

    FileCanvas()
    {
        UiTestApplication();
        TCanvasPrompts& p = CanvasPrompts();
        p.warn = [this](QWidget*, const QString& text) { warnings << text; };
        p.okCancel = [this](QWidget*, const QString&) { ++questions; return okAnswer; };
        // The dialog is never run, only answered, so the caller finds its fields as they were
        // first set.
        p.exec = [this](QDialog*) { ++dialogs; return acceptDialogs ? QDialog::Accepted : QDialog::Rejected; };
        p.saveFile = [this](QWidget*, const QString&, const QString&, const QString&) {
            ++pathPrompts;
            return chosenPath;
        };
        widget = std::make_unique<WidgetCanvas>(&core, &host);
        // The canvas gets its size before finishSetup. The opening test relies on these 40 by 30
        // pixels to tell an untouched document.
        widget->GetController()->ResetCanvas(40, 30, kLayer32bpp, 72);
        widget->finishSetup();
    }
    // The widget goes first, while the prompts that capture this object are still valid. Only then
    // do the earlier prompts return.
    ~FileCanvas()
    {
        widget.reset();
        CanvasPrompts() = saved;
    }
    CDocument& Doc() { return *widget->GetController()->GetDocument(); }
    void AddLayer()
    {
        int index = 0;
        Doc().AddLayer32bpp(index, false, false);
    }
    // A change the history records.
    void Modify()
    {
        // Leaves both traces of a change, the document's own mark and a step in the undo history,
        // since the tests ask for IsModified and hasUnsavedChanges separately.
        Doc().SetModified();
        widget->GetController()->GetHolder()->undo->PushDpi(72, 96, "DPI");
    }
};

// A file that is missing or cannot be opened reads as empty, so callers can compare with an empty
// array instead of testing for existence first.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The step that is to fail. FailStep is a plain function and cannot capture anything, so the
// choice has to reach it through this global.
int g_faultStep = -1;
bool FailStep(int step) { return step == g_faultStep; }

// Makes the chosen file step fail for as long as the object lives. The destructor removes the hook
// even when an assertion leaves the test early. It sets the hook to null rather than to an earlier
// one, so two scopes must not overlap.
struct FaultScope {
    explicit FaultScope(int step)
    {
        g_faultStep = step;
        SetFileFaultHook(FailStep);
    }
    ~FaultScope() { SetFileFaultHook(nullptr); }
};

}  // namespace

TEST(CanvasSave, AFailedWriteOrRenameKeepsTheOldFileTheNameAndTheModifiedMark)
{
    struct Case {
        const char* suffix;
        bool askAgain;
    };
    // The native format appears twice because it is saved both with and without the second
    // argument of saveFile, which the trace prints in reverse as "fast".
    const Case cases[] = {{"kvp", false}, {"kvp", true}, {"png", false}, {"jpg", false},
                          {"bmp", false}, {"psd", false}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        for (int step : {int(kFaultWrite), int(kFaultRename)}) {
            SCOPED_TRACE(testing::Message() << c.suffix << " fast " << !c.askAgain << " step " << step);
            FileCanvas w;
            w.Doc().SetName(QStringLiteral("Untitled"));
            // Without a change beforehand there would be no modified mark for a failed save to
            // lose.
            w.Modify();
            const QString path = dir.path() + QStringLiteral("/old.") + c.suffix;
            const QByteArray old = "the old file, kept byte for byte";
            // Text that no image or document writer produces, so any overwritten byte shows up in
            // the comparison.
            WriteBytes(path, old);
            {
                // The fault covers only this one save. The block ends before the checks, and the
                // retry below runs without it.
                FaultScope fault(step);
                EXPECT_FALSE(w.widget->saveFile(path, c.askAgain, true));
            }
            // Whether the write or the rename fails, the old bytes must still be under the path,
            // so new data may not go straight into that file.
            EXPECT_EQ(ReadAll(path), old);
            EXPECT_EQ(w.Doc().GetName(), QStringLiteral("Untitled"));
            EXPECT_TRUE(w.Doc().IsModified());
            EXPECT_TRUE(w.widget->hasUnsavedChanges());
            // One box, with the reason the fault stands for.
            const QString reason = step == kFaultWrite ? "There is no space left on the disk."
                                                       : "Permission denied: the folder or the file cannot be written.";
            ASSERT_EQ(w.warnings.size(), 1);
            EXPECT_TRUE(w.warnings[0].startsWith(trSaveClose(3) + "\n\n" + path + "\n\n" + reason))
                << w.warnings[0].toStdString();
            // Only the native format adds its writer's code after the reason, which is why the
            // check above compares just the start of the text.
            EXPECT_EQ(w.warnings[0].contains("\n\nError Code = "), c.suffix == QLatin1String("kvp"));
            // Without the fault the same save goes through and names the document.
            w.warnings.clear();
            // The retry uses the same window and path, so it also shows that the failed attempt
            // left nothing behind that blocks a later save.
            EXPECT_TRUE(w.widget->saveFile(path, c.askAgain, true));
            EXPECT_NE(ReadAll(path), old);
            EXPECT_EQ(w.Doc().GetName(), path);
            EXPECT_FALSE(w.Doc().IsModified());
            EXPECT_FALSE(w.widget->hasUnsavedChanges());
            EXPECT_TRUE(w.warnings.isEmpty());
        }
    }
}

// A save that fails shows one box: the failure's text, the path, the system's reason and, for the native
// format, the writer's code; the old file, the name and the unsaved mark stay.
TEST(CanvasSave, AFailedSaveSaysWhyInOneBox)
{
    QTemporaryDir dir;
    const QString plain = dir.path() + "/plain.txt";
    // An ordinary file that is used as a folder in the path, which makes a path such as
    // plain.txt/old.jpg impossible to create.
    WriteBytes(plain, "a file where a folder is looked for");
    enum TPlace { kMissingFolder, kFileAsFolder, kFullDisk };
    const QString reasons[] = {"The folder does not exist.", "A part of the folder's path is not a folder.",
                               "There is no space left on the disk."};
    struct Case {
        const char* suffix;
        bool askAgain, dated;
        TPlace place;
        // By the table below, the native writer gives 100 when the folder is missing or is a file,
        // and 302 when the write itself fails. The other formats have no code line.
        int code;  // the native writer's, 0 none
    };
    const Case cases[] = {
        {"kvp", false, false, kMissingFolder, 100}, {"kvp", true, false, kFileAsFolder, 100},
        {"kvp", false, false, kFullDisk, 302},      {"kvp", true, true, kFullDisk, 302},
        {"png", false, false, kMissingFolder, 0},   {"png", false, false, kFullDisk, 0},
        {"jpg", false, false, kFileAsFolder, 0},    {"jpg", false, false, kFullDisk, 0},
        {"bmp", false, false, kMissingFolder, 0},   {"bmp", true, true, kFullDisk, 0},
        {"psd", false, false, kFileAsFolder, 0},    {"psd", false, false, kFullDisk, 0},
        {"psd", true, true, kMissingFolder, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.suffix << " place " << c.place << " dated " << c.dated);
        FileCanvas w;
        w.Doc().SetName(QStringLiteral("Untitled"));
        w.Modify();
        const QString folder = c.place == kMissingFolder ? dir.path() + "/none" : c.place == kFileAsFolder ? plain : dir.path();
        // The warning is compared as a whole and contains the path, so the path needs the
        // platform's own separators from the start.
        const QString path = QDir::toNativeSeparators(folder + "/old." + c.suffix);
        const QByteArray old = "the old file, kept byte for byte";
        // Only this place can hold an old file. In the other two the folder does not exist or is
        // no folder.
        if (c.place == kFullDisk)
            WriteBytes(path, old);
        bool saved = true;
        {
            // The pointer makes the fault optional: it stays null for the path errors, which need
            // no hook because the system itself refuses them.
            std::unique_ptr<FaultScope> fault(c.place == kFullDisk ? new FaultScope(kFaultWrite) : nullptr);
            // saveAsDate takes no path, so its target comes from the answer of the save prompt.
            w.chosenPath = path;
            saved = c.dated ? w.widget->saveAsDate() : w.widget->saveFile(path, c.askAgain, true);
        }
        EXPECT_FALSE(saved);
        QString expected = trSaveClose(3) + "\n\n" + path + "\n\n" + reasons[c.place];
        if (c.code > 0)
            expected += QStringLiteral("\n\nError Code = %1").arg(c.code);
        // Comparing the whole list checks the text and at the same time that there was exactly one
        // box.
        EXPECT_EQ(w.warnings, QStringList{expected}) << w.warnings.join(" / ").toStdString();
        // With no file at the path ReadAll gives an empty array, so this also shows that nothing
        // was created there.
        EXPECT_EQ(ReadAll(path), c.place == kFullDisk ? old : QByteArray());
        EXPECT_EQ(w.Doc().GetName(), QStringLiteral("Untitled"));
        EXPECT_TRUE(w.widget->hasUnsavedChanges());
        // plain.txt is always there and the old file joins it on the full disk, hence 2 or 1. A
        // temporary file left by the failed save would raise the count, and hidden files are
        // included so that it cannot escape.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.place == kFullDisk ? 2 : 1);
        // The folder is shared by all cases, so the old file must go or the next count would be
        // one too high.
        QFile::remove(path);
    }
}

// The still exports share the box and its reason.
TEST(CanvasSave, AFailedExportSaysWhy)
{
    QTemporaryDir dir;
    // Only exportImage reports its result. The other two are judged by their warning alone.
    const std::function<void(WidgetCanvas&)> exports[] = {
        [](WidgetCanvas& c) { EXPECT_FALSE(c.exportImage()); },
        [](WidgetCanvas& c) { c.exportBase64Png(); },
        [](WidgetCanvas& c) { c.exportIco(); },
    };
    for (const auto& run : exports) {
        FileCanvas w;
        // The folder "none" is never created, so each export fails at its target whatever format
        // it writes.
        w.chosenPath = dir.path() + "/none/export.out";
        run(*w.widget);
        EXPECT_EQ(w.warnings, QStringList{trSaveClose(3) + "\n\n" + w.chosenPath + "\n\nThe folder does not exist."});
    }
}

TEST(CanvasSave, TheSuffixChoosesTheQuestionsAndACancelShowsNothing)
{
    struct Case {
        const char* suffix;
        int layers;
        bool ok, accept;
        bool saved;
        int questions, dialogs;
        bool failureShown;
    };
    // PNG and BMP ask a question when there are two layers, and the question comes before the
    // options dialog: PNG with two layers and a Cancel counts one question and no dialog. PSD
    // shows its dialog for the one-layer document and nothing for two layers. JPEG is recognised
    // as "jpe" and in capitals too. An unknown suffix asks nothing and gives one warning, whereas
    // a cancel gives none.
    const Case cases[] = {
        {"png", 1, true, true, true, 0, 1, false},   {"png", 2, true, true, true, 1, 1, false},
        {"png", 2, false, true, false, 1, 0, false}, {"png", 1, true, false, false, 0, 1, false},
        {"jpe", 1, true, false, false, 0, 1, false}, {"JPEG", 1, true, true, true, 0, 1, false},
        {"bmp", 2, true, true, true, 1, 0, false},   {"psd", 1, true, false, false, 0, 1, false},
        {"psd", 2, true, true, true, 0, 0, false},   {"txt", 1, true, true, false, 0, 0, true},
        {"tiff", 1, true, true, false, 0, 0, true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.suffix << " layers " << c.layers);
        FileCanvas w;
        // One opaque layer: a flat document (the PSD writer's single-layer case).
        koru::CImage32 opaque;
        ASSERT_TRUE(opaque.Resize(40, 30));
        opaque.Fill(0xFF336699u);
        ASSERT_TRUE(w.widget->initFromImage32(opaque));
        // Starts at 1 because the image already supplies the first layer.
        for (int i = 1; i < c.layers; ++i)
            w.AddLayer();
        w.okAnswer = c.ok;
        w.acceptDialogs = c.accept;
        const QString path = dir.path() + QStringLiteral("/out.") + c.suffix;
        // Several cases write to the same name, and a file from an earlier one would make a
        // cancelled save look as if it had written.
        QFile::remove(path);
        // With false as the last argument a successful save does not rename the document. The
        // tests above pass true, and there the path becomes its name.
        EXPECT_EQ(w.widget->saveFile(path, false, false), c.saved);
        EXPECT_EQ(QFile::exists(path), c.saved);
        EXPECT_EQ(w.questions, c.questions);
        EXPECT_EQ(w.dialogs, c.dialogs);
        EXPECT_EQ(w.warnings.size(), c.failureShown ? 1 : 0);
        // A copy under another name leaves the document's name alone.
        EXPECT_EQ(w.Doc().GetName(), QStringLiteral("Untitled"));
    }
    // A ".gif" answer asks for another name; cancelling that saves nothing.
    FileCanvas w;
    // An empty answer is a cancel, so the second request for a name ends the save.
    w.chosenPath.clear();
    EXPECT_FALSE(w.widget->saveFile(dir.path() + "/x.gif", false, true));
    EXPECT_EQ(w.pathPrompts, 1);
    EXPECT_FALSE(QFile::exists(dir.path() + "/x.gif"));
}

TEST(CanvasSave, TheMemoryTestRefusesBeforeAnythingIsWritten)
{
    QTemporaryDir dir;
    FileCanvas w;
    // This switch is static and affects the whole process. It is turned off right after the save
    // and before the checks, so a failed assertion cannot leave it on for later tests.
    CAppCore::SetHeapTestFailsForTest(true);
    const bool saved = w.widget->saveFile(dir.path() + "/m.kvp", false, true);
    CAppCore::SetHeapTestFailsForTest(false);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(QFile::exists(dir.path() + "/m.kvp"));
    ASSERT_EQ(w.warnings.size(), 1);
    // At least 64 MiB is tested, even for a tiny document.
    EXPECT_EQ(w.warnings[0], trSaveClose(26) + "\n\n64 MB");
}

TEST(CanvasSave, ClosingAsksOnlyWithUnsavedChangesAndStaysOpenUnlessItIsDone)
{
    struct Case {
        bool modified;
        int answer;  // 0 Yes, 1 No, 2 Cancel
        bool pathGiven;
        bool closed, asked, written;
    };
    // The first row would answer Cancel, yet the window closes, because without changes the
    // question is never put. Yes closes only when the save is done, No closes without writing, and
    // Cancel keeps the window open.
    const Case cases[] = {
        {false, 2, false, true, false, false}, {true, 0, true, true, true, true},
        {true, 1, false, true, true, false},   {true, 2, false, false, true, false},
        {true, 0, false, false, true, false},  // Untitled, Yes, the save dialog cancelled
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modified << " answer " << c.answer << " path " << c.pathGiven);
        FileCanvas w;
        int asked = 0;
        w.host.askYesNoCancel = [&](const QString& text) {
            ++asked;
            EXPECT_EQ(text, trSaveClose(0) + "\n\nUntitled");
            return c.answer;
        };
        if (c.modified)
            w.Modify();
        const QString path = dir.path() + "/closed.kvp";
        // The cases share one path, so a file written by an earlier row must not count for this
        // one.
        QFile::remove(path);
        w.chosenPath = c.pathGiven ? path : QString();
        // Sent directly instead of through close(), so the decision can be read from the event. Qt
        // events start out accepted, so the window has to ignore this one to stay open.
        QCloseEvent event;
        QCoreApplication::sendEvent(w.widget.get(), &event);
        EXPECT_EQ(event.isAccepted(), c.closed);
        EXPECT_EQ(asked > 0, c.asked);
        EXPECT_EQ(QFile::exists(path), c.written);
    }
    // Refused while the document is busy.
    FileCanvas w;
    // Nothing was modified here, so the busy mark alone is what refuses the close.
    w.Doc().SetBusy(true);
    QCloseEvent event;
    QCoreApplication::sendEvent(w.widget.get(), &event);
    EXPECT_FALSE(event.isAccepted());
    // The mark was set by hand, so it is also taken back by hand before the canvas is torn down.
    w.Doc().SetBusy(false);
}

TEST(CanvasOpen, DamagedFilesFailWithTheirMessageAndLeaveTheDocumentAsItWas)
{
    QTemporaryDir dir;
    const QString kvp = dir.path() + "/bad.kvp", psd = dir.path() + "/bad.psd";
    WriteBytes(kvp, QByteArray("PAC \x01\x02 not a packed document", 28));
    // The length is given because the data contains a zero byte, at which a plain C string would
    // end after four bytes. It is also the 16 that the message names as the place where the file
    // stops.
    WriteBytes(psd, QByteArray("8BPS\0\1 truncated", 16));
    FileCanvas w;
    EXPECT_FALSE(w.widget->openKvp(kvp));
    EXPECT_FALSE(w.widget->openPsd(psd));
    EXPECT_EQ(w.warnings, QStringList({trTool(67) + "\n\n" + kvp + "\n\nInvalid KVP file: not a packed document",
                                       trTool(67) + "\n\n" + psd + "\n\nNot a valid PSD file: the file ends early, at byte 16"}));
    // The width from the setup is still there, so neither failed opening replaced the document.
    EXPECT_EQ(w.Doc().GetWidth(), 40);
    // A good file written by the save opens again.
    const QString good = dir.path() + "/good.kvp";
    // Saving from the same window shows as well that the two failed openings left it usable.
    ASSERT_TRUE(w.widget->saveFile(good, true, true));
    // A second window opens the file. From here on its own callbacks answer the prompts, since
    // CanvasPrompts is shared.
    FileCanvas other;
    EXPECT_TRUE(other.widget->openKvp(good));
    EXPECT_EQ(other.Doc().GetWidth(), 40);
    EXPECT_EQ(other.Doc().GetHeight(), 30);
    EXPECT_FALSE(other.widget->hasUnsavedChanges());
}

TEST(CanvasText, ANewTextIsKeptOnlyWhenTheDialogGivesText)
{
    struct Case {
        bool accept;
        QStringList lines;
        bool kept;
    };
    const Case cases[] = {
        {false, {"ignored"}, false},
        {true, {}, false},  // accepted empty: handled as rejected, no stray layer
        {true, {"Hello", "world"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join("/").toStdString());
        FileCanvas w;
        w.widget->resize(120, 100);
        // The widget is never shown, and Qt holds back the resize event of a hidden widget, so the
        // layout is run by hand. The mapping from canvas to window below needs it.
        w.widget->layoutCanvas();
        w.core.GetToolState().kind = TToolState::kText;
        int shown = 0;
        // Replaces the exec prompt of FileCanvas, so w.dialogs does not count here and shown does.
        // The text is filled in even when the answer is Rejected, which shows that a rejected
        // dialog's text is dropped and not merely absent.
        CanvasPrompts().exec = [&](QDialog* dialog) {
            ++shown;
            if (auto* text = dynamic_cast<DialogText*>(dialog))
                text->textEdit()->setPlainText(c.lines.join(QLatin1Char('\n')));
            return c.accept ? QDialog::Accepted : QDialog::Rejected;
        };
        const int layers = w.Doc().GetLayerCount(), current = w.Doc().GetCurrentLayerIndex();
        // The click is given in window coordinates but aimed at canvas point (12, 9), which comes
        // back below as the offset of the text.
        const QPointF at = [&] {
            const TPointD p = w.widget->GetController()->GetView()->CanvasToWindow(TPointD(12, 9));
            return QPointF(p.x, p.y);
        }();
        // A full click: the press lists the left button as held, the release lists none, as Qt
        // does for a real mouse.
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.widget.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.widget.get(), &release);
        EXPECT_EQ(shown, 1);
        const int steps = w.widget->GetController()->GetHolder()->undo->GetStepCount();
        // A text that is not kept must leave no trace: the same layers, the same current layer and
        // no step in the history that undo could bring back.
        if (!c.kept) {
            EXPECT_EQ(w.Doc().GetLayerCount(), layers);
            EXPECT_EQ(w.Doc().GetCurrentLayerIndex(), current);
            EXPECT_EQ(steps, 0);
            continue;
        }
        ASSERT_EQ(w.Doc().GetLayerCount(), layers + 1);
        const CLayer* text = w.Doc().GetCurrentLayer();
        ASSERT_TRUE(text && text->IsText());
        // The new layer is named after the first line of the text, so "world" is not part of the
        // name.
        EXPECT_EQ(text->GetNameRef(), QStringLiteral("Hello"));
        EXPECT_EQ(text->GetText().GetTextOffsetX(), 12);
        EXPECT_EQ(text->GetText().GetTextOffsetY(), 9);
        // Adding the layer and setting its text form one step, so a single undo takes back both.
        EXPECT_EQ(steps, 1);
        EXPECT_TRUE(w.Doc().IsModified());
        // A click on the new text opens no second one.
        QMouseEvent again(QEvent::MouseButtonPress, at + QPointF(2, 2), at + QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.widget.get(), &again);
        QMouseEvent up(QEvent::MouseButtonRelease, at + QPointF(2, 2), at + QPointF(2, 2), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.widget.get(), &up);
        EXPECT_EQ(shown, 1);
    }
}

TEST(CanvasOpen, OpenAsLayerHandsEachChosenFileToTheLayerImport)
{
    FileCanvas w;
    QStringList imported;
    // The import is only recorded, so the two paths need not exist.
    w.host.importLayerFile = [&](const QString& path) { imported << path; };
    QString title;
    CanvasPrompts().openFiles = [&](QWidget*, const QString& t, const QString&, const QString&) {
        title = t;
        return QStringList{"/a/one.png", "/b/two.kvp"};
    };
    w.widget->openAsLayer();
    EXPECT_EQ(title, trSaveClose(12));
    EXPECT_EQ(imported, QStringList({"/a/one.png", "/b/two.kvp"}));
    // An empty list is a cancelled dialog. The count stays at the two files of the first call.
    CanvasPrompts().openFiles = [](QWidget*, const QString&, const QString&, const QString&) { return QStringList(); };
    w.widget->openAsLayer();
    EXPECT_EQ(imported.size(), 2);
}
