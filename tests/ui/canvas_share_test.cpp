// The canvas window's share menus and time-lapse recording: the menus' enabling, the web pages through the
// URL recorder, recordings into a folder, into a folder that cannot be written and started twice, and the
// workspace picture.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include "app/web_request.h"
#include "canvas/app_core.h"
#include "canvas/base/main_window_host.h"
#include "canvas/canvas_controller.h"
#include "document/document.h"
#include "document/layer.h"
#include "fileio/apng_reader.h"
#include "i18n/common_texts.h"
#include "i18n/save_close_texts.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui_application.h"

namespace {

// Runs a WidgetCanvas without showing menus, dialogs or a browser: the prompt and host callbacks
// are replaced by ones that record what the widget asked for and return prepared answers. A test
// sets the target path, calls a widget command, then reads the recorded menus, links, warnings,
// log lines and questions. Recordings also need the event loop to run, which RunUntilCaptures
// does, and the resulting files are read back from the temporary folder. The prompts are shared by
// the whole program, so the destructor restores the defaults.
struct ShareWindow {
    QTemporaryDir dir;
    CAppCore core;
    TMainWindowHost host;
    std::unique_ptr<WidgetCanvas> widget;
    QStringList menuTexts;
    std::vector<bool> menuEnabled;
    std::vector<QUrl> opened;
    QString target;
    QStringList warnings;
    QStringList log;
    QStringList asked;

    ShareWindow()
    {
        // Qt needs an application object before the first widget is created.
        UiTestApplication();
        TCanvasPrompts& p = CanvasPrompts();
        // The lists describe only the latest menu. Separators are left out of both, so an index in
        // one fits the other.
        p.popup = [this](QMenu& menu, const QPoint&) {
            menuTexts.clear();
            menuEnabled.clear();
            for (QAction* a : menu.actions())
                if (!a->isSeparator()) {
                    menuTexts << a->text();
                    menuEnabled.push_back(a->isEnabled());
                }
        };
        p.openUrl = [this](const QUrl& url) { opened.push_back(url); };
        // The target is read when the widget asks, so a test must set it before the command that
        // saves.
        p.saveFile = [this](QWidget*, const QString&, const QString&, const QString&) { return target; };
        p.warn = [this](QWidget*, const QString& text) { warnings << text; };
        host.addDebugLogLines = [this](const QStringList& lines) { log << lines; };
        host.ask = [this](const QString& text) {
            asked << text;
            return false;
        };
        // The widget is given pointers to the core and the host, which are therefore declared
        // before it and outlive it.
        widget = std::make_unique<WidgetCanvas>(&core, &host);
        koru::CImage32 image(64, 48);
        image.Fill(0xFFFFFFFFu);
        widget->setDocumentImage32(image);
    }
    ~ShareWindow()
    {
        // The widget goes first, while the callbacks that capture this fixture are still in place.
        widget.reset();
        CanvasPrompts() = DefaultCanvasPrompts();
    }
    CDocument& Doc() { return *widget->GetController()->GetDocument(); }
    bool Enabled(int text) const
    {
        // A text missing from the menu also gives false, so only a true result proves that the
        // item is there.
        const int i = menuTexts.indexOf(trCommon(text));
        return i >= 0 && menuEnabled[size_t(i)];
    }
    // Lets the hold timer tick until the recorder has logged `frames` captures (at most 10 s).
    void RunUntilCaptures(int frames)
    {
        QElapsedTimer timer;
        timer.start();
        // The count covers the whole log since it was last cleared: asking for 2 after 1 waits for
        // one more capture. The hyphenated "Time-lapse" line doesn't match the filter. A timeout
        // returns silently and leaves the failure to the caller's checks.
        while (log.filter(QStringLiteral("Timelapse ")).size() < frames && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

}  // namespace

TEST(CanvasShare, MenusFollowTheLayerAndTheRecording)
{
    ShareWindow w;
    int index = 0;
    CLayer* layer = w.Doc().AddLayer32bpp(index, false, false);
    ASSERT_NE(layer, nullptr);
    w.Doc().SetCurrentLayer(index);
    w.widget->showShareMenu();
    const QStringList order = {trCommon(30), trCommon(31), trCommon(32), trCommon(41), trCommon(42), trCommon(43)};
    EXPECT_EQ(w.menuTexts, order);
    EXPECT_FALSE(w.Enabled(30)) << "an empty layer has nothing to clear";
    EXPECT_TRUE(w.Enabled(42));
    EXPECT_FALSE(w.Enabled(43));

    // A 2 x 2 block of opaque black gives the clear item something to clear.
    layer->GetTiles32().FillRect(3, 3, 2, 2, 0xFF000000u);
    w.target = w.dir.path() + QStringLiteral("/lapse.png");
    w.widget->beginTimeLapse();
    ASSERT_TRUE(w.widget->timeLapse().IsRecording());
    // Enabling is recorded when the menu pops up, so the menu has to be opened again to see the
    // new state.
    w.widget->showShareMenu();
    EXPECT_TRUE(w.Enabled(30));
    EXPECT_FALSE(w.Enabled(42));
    EXPECT_TRUE(w.Enabled(43));
    w.widget->endTimeLapse();

    w.widget->showPixivMenu();
    EXPECT_EQ(w.menuTexts, (QStringList{trCommon(34), trCommon(35)}));
    EXPECT_TRUE(w.Enabled(34));
}

TEST(CanvasShare, WebPagesFollowTheLanguageAndTheSettings)
{
    ShareWindow w;
    const int language = LanguageManager::language();
    LanguageManager::setLanguage(1);
    w.widget->onActTamrelGetWeb();
    LanguageManager::setLanguage(0);
    w.widget->onActTamrelGetWeb();
    w.widget->onActTamrelPixivWeb();
    // The language is restored before the assertions, since a failed ASSERT leaves the test at
    // once.
    LanguageManager::setLanguage(language);
    ASSERT_EQ(w.opened.size(), 3u);
    EXPECT_EQ(w.opened[0], QUrl(QLatin1String(kDefaultSharePageJa)));
    EXPECT_EQ(w.opened[1], QUrl(QLatin1String(kDefaultSharePageEn)));
    EXPECT_EQ(w.opened[2], QUrl(QLatin1String(kDefaultSketchPage)));
}

// A declined parameter dialog ends the post before its page opens.
TEST(CanvasShare, SharePostStopsAtADeclinedParameterDialog)
{
    ShareWindow w;
    int runs = 0;
    // A second dialog would raise the count to 2, so a count of 1 shows that the post stopped at
    // the first refusal.
    CanvasPrompts().exec = [&runs](QDialog*) {
        ++runs;
        return int(QDialog::Rejected);
    };
    w.widget->onActTamrelGetShare();
    EXPECT_EQ(runs, 1);
}

TEST(CanvasShare, RecordingWritesAFinishedAnimation)
{
    ShareWindow w;
    w.target = w.dir.path() + QStringLiteral("/lapse.png");
    w.widget->beginTimeLapse();
    ASSERT_TRUE(w.widget->timeLapse().IsRecording());
    // The first capture must be taken before the drawing changes, so that the change becomes a
    // picture of its own.
    w.RunUntilCaptures(1);
    w.Doc().GetLayer(0)->GetTiles32().FillRect(10, 10, 20, 20, 0xFF0000FFu);
    // The pixels are written straight into the tiles, so the edit counter is raised by hand to
    // mark the document as changed.
    w.Doc().IncEditCounter();
    w.RunUntilCaptures(2);
    w.widget->endTimeLapse();
    EXPECT_FALSE(w.widget->timeLapse().IsRecording());
    EXPECT_TRUE(w.log.contains(QStringLiteral("Time-lapse")));
    // Ending the recording adds a picture to the file but no capture line: two lines here, at
    // least three frames below.
    EXPECT_EQ(w.log.filter(QStringLiteral("Timelapse ")).size(), 2);
    ASSERT_EQ(w.asked, QStringList{trSaveClose(kSaveCloseTimeLapseConvert)});
    int width = 0, height = 0, frames = 0, plays = -1;
    ASSERT_TRUE(GetApngInfo(w.target, width, height, frames, plays));
    EXPECT_EQ(width, WidgetCanvas::kTimeLapseSide);
    EXPECT_EQ(height, WidgetCanvas::kTimeLapseSide);
    EXPECT_GE(frames, 3);  // the first picture, the change and the final one
    // In an APNG, zero plays means endless looping. The variable starts at -1, so the zero must
    // come from the file.
    EXPECT_EQ(plays, 0);

    // Ended again without a recording: still logged and asked, nothing written.
    w.log.clear();
    w.asked.clear();
    w.widget->endTimeLapse();
    EXPECT_TRUE(w.log.contains(QStringLiteral("Time-lapse")));
    EXPECT_EQ(w.asked.size(), 1);
}

TEST(CanvasShare, ARecordingThatCannotStartOrStartsTwice)
{
    ShareWindow w;
    // The parent folders don't exist in the new temporary folder, so the file can't be created.
    w.target = w.dir.path() + QStringLiteral("/missing/folder/lapse.png");
    w.widget->beginTimeLapse();
    EXPECT_FALSE(w.widget->timeLapse().IsRecording());
    ASSERT_EQ(w.warnings.size(), 1);
    EXPECT_TRUE(w.warnings.front().startsWith(trSaveClose(kSaveCloseFailed)));

    const QString first = w.dir.path() + QStringLiteral("/first.png");
    // The same widget is used again, which shows that a failed start doesn't block a later one.
    w.target = first;
    w.widget->beginTimeLapse();
    w.RunUntilCaptures(1);
    w.target = w.dir.path() + QStringLiteral("/second.png");
    w.widget->beginTimeLapse();
    // The first file was finished before the second began.
    int width = 0, height = 0, frames = 0, plays = 0;
    // The first file is read while the second recording is still running, so only the second start
    // can have completed it. One capture and the closing picture make at least two frames.
    EXPECT_TRUE(GetApngInfo(first, width, height, frames, plays));
    EXPECT_GE(frames, 2);
    EXPECT_TRUE(w.widget->timeLapse().IsRecording());
    EXPECT_EQ(w.widget->timeLapse().GetFileName(), w.target);
    w.widget->endTimeLapse();
}

TEST(CanvasShare, WorkspacePictureIsSavedOrReported)
{
    ShareWindow w;
    w.widget->resize(120, 90);
    w.target = w.dir.path() + QStringLiteral("/workspace.png");
    w.widget->saveWorkspaceImage();
    EXPECT_TRUE(w.warnings.isEmpty());
    // QImage is null when the file is missing or can't be decoded, so this checks the content as
    // well as the existence.
    EXPECT_FALSE(QImage(w.target).isNull());
    w.target = w.dir.path() + QStringLiteral("/missing/workspace.png");
    w.widget->saveWorkspaceImage();
    ASSERT_EQ(w.warnings.size(), 1);
    // The warning shows the path with the platform's own separators, so the expected path is
    // converted before comparing.
    EXPECT_TRUE(w.warnings.front().endsWith(QDir::toNativeSeparators(w.target)));
}
