/*
 * Drives the script editor dialog through its buttons, drops and prompts, then checks the status
 * label, the temporary script, the preview and the settings. Text goes from the editor into the
 * temporary file and is run; Save As copies that file, which is why so many checks compare its
 * bytes. The fixture swaps the prompts for lambdas that record what was asked and reply from
 * `answer` and `chosen`, so no modal window waits for a user. Settings, time limit and brush
 * provider outlive a dialog, so TearDown resets them.
 */
#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <memory>
#include <functional>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QUrl>
#include <unistd.h>

#include "brush/editor/code_editor.h"
#include "brush/editor/current_brush_hook.h"
#include "brush/editor/dialog_bs.h"
#include "brush/editor/script_file_io.h"
#include "brush/editor/widget_bs_param.h"
#include "brush/script_globals.h"
#include "brush/script_host.h"
#include "canvas/base/app_services.h"
#include "editor_test_util.h"

namespace {

// Handed out by address through CurrentForTest, a plain function that cannot reach fixture
// members. It keeps its value between tests, so a test that uses it must assign a fresh CBrushInfo
// first.
CBrushInfo g_current;

// Re-exports dropEvent so the fixture can deliver a drop directly, with no real drag.
struct TestDialogBS : DialogBS {
    using DialogBS::dropEvent;
};
CBrushInfo* CurrentForTest() { return &g_current; }

class DialogBSTest : public ScriptFolderTest {
protected:
    void SetUp() override
    {
        // Must come first: it creates the QApplication and the data folder that the dialog needs.
        ScriptFolderTest::SetUp();
        SetAppSettings(&settings);
        // Scripts that never end are cut off after this time, so each endless loop below costs
        // about 200 ms instead of 2000.
        SetDefaultScriptTimeLimitMs(200);
        dialog = std::make_unique<TestDialogBS>();
        TDialogBSPrompts prompts;
        prompts.ask = [this](QWidget*, const QString& text) {
            questions << text;
            return answer;
        };
        // Records the folder the dialog would open in. An empty `chosen` acts as a cancelled
        // dialog.
        prompts.openFile = [this](QWidget*, const QString&, const QString& folder, const QString&) {
            folders << folder;
            return chosen;
        };
        // Saving shares the lambda, so `folders` and `chosen` serve both directions.
        prompts.saveFile = prompts.openFile;
        prompts.warn = [this](QWidget*, const QString& text) { warnings << text; };
        prompts.popup = [](QMenu*) {};
        dialog->SetPrompts(prompts);
    }
    void TearDown() override
    {
        // The dialog goes first, while the settings object and the data folder it was set up with
        // still exist.
        dialog.reset();
        // `settings` is a fixture member and dies with the test, so the global pointer must not
        // outlast it.
        SetAppSettings(nullptr);
        SetDefaultScriptTimeLimitMs(2000);
        SetCurrentBrushProvider(nullptr);
        // Gives write permission back even when a test stopped early with the folder read-only;
        // otherwise the temporary directory could not delete its contents.
        QFile::setPermissions(ScriptFolder(), QFile::permissions(ScriptFolder()) | QFileDevice::WriteOwner);
        ScriptFolderTest::TearDown();
    }

    // The click runs the script before it returns, so callers can read the status and the files
    // straight away.
    void Run(const QString& text)
    {
        dialog->Editor()->setPlainText(text);
        dialog->ExecuteButton()->click();
    }
    QString Status() const { return dialog->StatusLabel()->text(); }
    QColor StatusColour() const { return dialog->StatusLabel()->palette().color(QPalette::WindowText); }
    QString Temp() const { return ScriptFolder() + "_bs_editor.tmp"; }
    void Drop(const QList<QUrl>& urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        // The event only points at `mime`, which is enough here because dropEvent is called
        // directly and returns before `mime` goes out of scope.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        dialog->dropEvent(&drop);
    }

    CMemorySettings settings;
    std::unique_ptr<TestDialogBS> dialog;
    QStringList questions, folders, warnings;
    bool answer = true;
    QString chosen;
};

// The temporary file is compared with these exact bytes, final newline included.
const char kGood[] = "function main(x, y, p)\n  bs_pixel_set(x, y, 0, 0, 0, 255)\n  return 1\nend\n";

}  // namespace

TEST_F(DialogBSTest, FirstShowRunsTheDefaultScriptAndEditsDisableSaving)
{
    EXPECT_EQ(dialog->windowTitle(), "Brush Script Editor");
    EXPECT_FALSE(dialog->SaveAsButton()->isEnabled());
    EXPECT_EQ(Status(), "---");
    dialog->show();
    EXPECT_TRUE(QFile::exists(Temp()));
    // The editor's text and the file must match byte for byte as UTF-8, since the run works from
    // the file.
    EXPECT_EQ(ReadFile(Temp()), dialog->Editor()->toPlainText().toUtf8());
    EXPECT_TRUE(Status().startsWith("OK [")) << Status().toStdString();
    EXPECT_TRUE(Status().endsWith(" ms]"));
    EXPECT_EQ(StatusColour(), QColor(Qt::black));
    EXPECT_TRUE(dialog->SaveAsButton()->isEnabled());
    EXPECT_TRUE(dialog->ParamPanel()->WidthSlider()->isEnabled());
    EXPECT_TRUE(dialog->Brush().IsScript());
    EXPECT_EQ(dialog->Brush().options.scriptFile, "_bs_editor.tmp");

    // The editor now differs from the script that last ran, so Save As and the parameters are
    // locked until the next run.
    dialog->Editor()->appendPlainText("-- more");
    EXPECT_FALSE(dialog->SaveAsButton()->isEnabled());
    EXPECT_FALSE(dialog->ParamPanel()->WidthSlider()->isEnabled());
    // Hiding writes the text; the next show puts the dialog where it was.
    dialog->move(40, 50);
    const QRect where = dialog->geometry();
    dialog->hide();
    EXPECT_TRUE(ReadFile(Temp()).endsWith("-- more"));
    dialog->show();
    EXPECT_EQ(dialog->geometry(), where);
}

TEST_F(DialogBSTest, FirstShowLoadsALeftTemporaryScriptWithoutRunning)
{
    // The length is given because of the NUL inside: 42 bytes of script, the NUL and 4 bytes of
    // junk make 47. Loading stops at the NUL, so the junk never reaches the editor.
    WriteFile(Temp(), QByteArray("function param1() return 'A', 0, 9, 3 end\n\0junk", 47));
    dialog->show();
    EXPECT_EQ(dialog->Editor()->toPlainText(), "function param1() return 'A', 0, 9, 3 end\n");
    EXPECT_EQ(Status(), "---");
    // The script declares param1, yet its caption stays hidden because loading alone does not run
    // it.
    EXPECT_TRUE(dialog->ParamPanel()->Caption(0)->isHidden());
}

TEST_F(DialogBSTest, ErrorsAndTimeOutsShowInRedThenOkInBlack)
{
    dialog->show();
    // The call's argument list is never closed, so Lua rejects the chunk while compiling; its
    // message names the chunk in the form [string "...
    Run("function main(x, y, p)\n  bs_pixel_set(x, y, 0, 0, 0, \nend\n");
    EXPECT_TRUE(dialog->StatusIsError());
    EXPECT_EQ(StatusColour(), QColor(Qt::red));
    EXPECT_TRUE(Status().contains("[string \"")) << Status().toStdString();

    Run("function main(x, y, p)\n  while true do end\nend\n");
    EXPECT_EQ(Status(), QString::fromLatin1(kScriptTimedOut));
    EXPECT_EQ(StatusColour(), QColor(Qt::red));

    Run("while true do end\n");  // the top level never ends: parameters and run both stop
    EXPECT_EQ(Status(), QString::fromLatin1(kScriptTimedOut));

    Run(kGood);
    EXPECT_TRUE(Status().startsWith("OK ["));
    EXPECT_EQ(StatusColour(), QColor(Qt::black));
    EXPECT_FALSE(dialog->StatusIsError());

    // An empty editor writes and runs nothing; the last script stays.
    Run("");
    // Counts as an error although nothing ran, and Save As stays locked even though a good script
    // is still on disk.
    EXPECT_TRUE(dialog->StatusIsError());
    EXPECT_EQ(ReadFile(Temp()), QByteArray(kGood));
    EXPECT_FALSE(dialog->SaveAsButton()->isEnabled());
}

TEST_F(DialogBSTest, RunsRepeatAndParametersRerunWithoutReload)
{
    dialog->show();
    // The values after the caption are the lowest, the highest and the starting value. A range of
    // 0 to 1 is shown as a check box, and the start value 1 gives the first log line p1=1.
    Run("function param1() return 'On', 0, 1, 1 end\n"
        "function main(x, y, p)\n"
        "  if bs_param1() == 1 then bs_ellipse(x, y, 9, 9, 0, bs_rand() % 256, 0, 0, 255) end\n"
        "  bs_debug_log('p1=' .. bs_param1())\n"
        "  return 1\nend\n");
    ASSERT_FALSE(dialog->StatusIsError()) << Status().toStdString();
    // A deep copy, so that a later run drawing into the same image cannot change what is compared.
    const QImage first = dialog->Preview()->Image().Image()->copy();
    dialog->ExecuteButton()->click();
    // The ellipse's red comes from bs_rand() % 256, so equal images mean the random sequence
    // starts again at the same point on each run.
    EXPECT_EQ(dialog->Preview()->Image().Image()->copy(), first);
    EXPECT_TRUE(dialog->ParamPanel()->LogView()->toPlainText().startsWith("p1=1\n"));

    QCheckBox* on = dialog->ParamPanel()->CheckBox(0);
    ASSERT_FALSE(on->isHidden());
    on->click();  // off: a run with bs_param1 answering 0
    EXPECT_EQ(dialog->Brush().options.value[0], 0);
    EXPECT_TRUE(dialog->ParamPanel()->LogView()->toPlainText().startsWith("p1=0\n"));
    // With the parameter at 0 the script skips the ellipse, so the picture has to differ.
    EXPECT_NE(dialog->Preview()->Image().Image()->copy(), first);
}

TEST_F(DialogBSTest, FailedTemporaryWritesChangeNothing)
{
    dialog->show();
    Run(kGood);
    ASSERT_TRUE(dialog->SaveAsButton()->isEnabled());
    const QString before = Status();

    // breakIt makes the temporary write fail and returns false when it cannot do so here, which
    // skips the case. mendIt must run before the files are checked and before the next case
    // starts.
    struct Case {
        const char* label;
        std::function<bool()> breakIt;
        std::function<void()> mendIt;
    };
    const QString folder = ScriptFolder();
    const Case cases[] = {
        {"read-only folder",
         [&] {
             if (geteuid() == 0)
                 return false;  // permissions do not stop root
             return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         [&] { QFile::setPermissions(folder, QFile::permissions(folder) | QFileDevice::WriteOwner); }},
        {"missing folder",
         [&] {
             // This folder is never created, so the write has nowhere to go, while the good script
             // stays in the real folder.
             SetDataFolder(dir.path() + "/missing");
             return true;
         },
         [&] { SetDataFolder(dir.path()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.breakIt())
            continue;
        // Running this script would put its own error in the status; "cannot write" instead shows
        // that the failed write stopped the run before it began.
        Run("function main(x, y, p) error('must not run') end\n");
        EXPECT_TRUE(dialog->StatusIsError());
        EXPECT_TRUE(Status().startsWith("cannot write ")) << Status().toStdString();
        EXPECT_FALSE(dialog->SaveAsButton()->isEnabled());
        c.mendIt();
        EXPECT_EQ(ReadFile(Temp()), QByteArray(kGood));  // the good script is still there, whole
        // A single entry means the failed attempt left no partial file behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"_bs_editor.tmp"});
    }
}

TEST_F(DialogBSTest, ImportsReplaceTextOnlyFromReadableSources)
{
    dialog->show();
    Run(kGood);
    const QString text = dialog->Editor()->toPlainText();

    // Missing, a folder: the text, the temporary file and the preview stay; the error shows in red.
    for (const QString& bad : {dir.path() + "/none.bs", dir.path()}) {
        EXPECT_FALSE(dialog->ImportSource(bad));
        EXPECT_TRUE(Status().startsWith("cannot read ")) << Status().toStdString();
        EXPECT_EQ(StatusColour(), QColor(Qt::red));
        EXPECT_EQ(dialog->Editor()->toPlainText(), text);
        EXPECT_EQ(ReadFile(Temp()), QByteArray(kGood));
    }

    // A readable file: its text, the temporary file a copy of it, then the run.
    const QByteArray source("function main(x, y, p) bs_pixel_set(x, y, 9, 9, 9, 255) end\n");
    QDir(dir.path()).mkpath("src");
    // Kept in a folder of its own, so the remembered folder can be told apart from the data folder
    // and the script folder.
    chosen = WriteFile(dir.path() + "/src/a.bs", source);
    dialog->ImportFileButton()->click();
    EXPECT_EQ(dialog->Editor()->toPlainText(), "function main(x, y, p) bs_pixel_set(x, y, 9, 9, 9, 255) end\n");
    EXPECT_EQ(ReadFile(Temp()), source);
    EXPECT_TRUE(Status().startsWith("OK ["));
    EXPECT_TRUE(QFileInfo(Temp()).isWritable());
    EXPECT_EQ(settings.GetString(kSettingBsEditorFolder, ""), (dir.path() + "/src").toStdString());
    // The next file dialog opens there.
    chosen.clear();
    // The choice is empty, so nothing is imported, but the prompt still receives the folder to
    // open in.
    dialog->ImportFileButton()->click();
    EXPECT_EQ(folders.last(), dir.path() + "/src");
}

TEST_F(DialogBSTest, DropsAskFirstAndTakeOnlyScripts)
{
    dialog->show();
    Run(kGood);
    // The upper-case suffix checks that .BS is accepted like .bs, and the question shows the name
    // as it is on disk.
    const QString upper = WriteFile(dir.path() + "/UP.BS", "function main(x, y, p) return 1 end\n");
    const QString other = WriteFile(dir.path() + "/note.txt", "function main() end\n");

    // A file that is not a script is dropped without even a question.
    Drop({QUrl::fromLocalFile(other)});
    EXPECT_TRUE(questions.isEmpty());

    answer = false;
    Drop({QUrl::fromLocalFile(upper)});
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "Are you sure to import script?\n\nUP.BS");
    EXPECT_EQ(ReadFile(Temp()), QByteArray(kGood));

    answer = true;
    // The script is second in the list: the text file before it is passed over, and one question
    // is asked for the whole drop, making two in all.
    Drop({QUrl::fromLocalFile(other), QUrl::fromLocalFile(upper)});
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(dialog->Editor()->toPlainText(), "function main(x, y, p) return 1 end\n");
    EXPECT_EQ(ReadFile(Temp()), ReadFile(upper));
    EXPECT_TRUE(dialog->SaveAsButton()->isEnabled());
}

TEST_F(DialogBSTest, SamplesAskWithTheirNames)
{
    dialog->show();
    answer = false;
    // Actions count from 0 and captions from 1, so action 6 is Sample 7.
    dialog->SampleAction(6)->trigger();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "Are you sure to import script?\n\nSample 7 (Interval)");
    EXPECT_FALSE(dialog->Editor()->toPlainText().contains("bs_setinterval"));
    answer = true;
    dialog->SampleAction(6)->trigger();
    EXPECT_TRUE(dialog->Editor()->toPlainText().contains("bs_setinterval(1)"));
    EXPECT_TRUE(Status().startsWith("OK ["));
    EXPECT_TRUE(dialog->ParamPanel()->LogView()->toPlainText().startsWith("count -> "));
}

TEST_F(DialogBSTest, SaveAsWritesTheLastRunOrReports)
{
    dialog->show();
    Run(kGood);
    // Changes only the editor. The saved file is later compared with kGood, which shows that Save
    // As takes the last run and not the visible text.
    dialog->Editor()->appendPlainText("-- not yet run");

    chosen = dir.path() + "/missing/out.bs";
    // The edit above disabled the button, and click() does nothing on a disabled button.
    dialog->SaveAsButton()->setEnabled(true);
    dialog->SaveAsButton()->click();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("cannot write ")) << warnings[0].toStdString();
    EXPECT_FALSE(QFile::exists(chosen));

    chosen = WriteFile(dir.path() + "/out.bs", "old");
    dialog->SaveAsButton()->click();
    // Still one warning: replacing an existing file succeeds silently.
    EXPECT_EQ(warnings.size(), 1);
    EXPECT_EQ(ReadFile(chosen), QByteArray(kGood));
    EXPECT_EQ(settings.GetString(kSettingBsEditorFolder, ""), dir.path().toStdString());

    // No temporary file to read: reported, the old copy kept.
    QFile::remove(Temp());
    // The source is read before the target is touched, so the copy saved earlier survives.
    dialog->SaveAsButton()->click();
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[1].startsWith("cannot read "));
    EXPECT_EQ(ReadFile(chosen), QByteArray(kGood));
}

TEST_F(DialogBSTest, ImportBrushFollowsTheCurrentScriptBrush)
{
    dialog->RefreshButtons();
    EXPECT_FALSE(dialog->ImportBrushButton()->isEnabled());  // no provider: no brush
    // Starts as a pen, so a provider that does return a brush is still not enough to enable the
    // button.
    g_current = CBrushInfo();
    g_current.SetKindPen();
    SetCurrentBrushProvider(&CurrentForTest);
    dialog->RefreshButtons();
    EXPECT_FALSE(dialog->ImportBrushButton()->isEnabled());

    g_current.MakeScript();
    // A bare name, looked up in the script folder, where the next line creates the file.
    g_current.options.scriptFile = "mine.bs";
    WriteFile(ScriptFolder() + "mine.bs", kGood);
    dialog->RefreshButtons();
    EXPECT_TRUE(dialog->ImportBrushButton()->isEnabled());
    dialog->show();
    dialog->ImportBrushButton()->click();
    EXPECT_EQ(questions.last(), "Are you sure to import script?\n\nmine.bs");
    EXPECT_EQ(dialog->Editor()->toPlainText(), QString(kGood));
    EXPECT_EQ(g_current.options.scriptFile, "mine.bs");  // the current brush is left alone
}
