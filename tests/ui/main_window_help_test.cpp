/*
 * Exercises the Help menu's commands: language choice, restoring presets, debug switches, web and
 * folder pages, and the About box. Several of them open a modal box that blocks the caller, so the
 * answer is queued before the command is called and runs inside the box's own event loop. Opened
 * addresses are caught by a recorder registered as Qt's URL handler. Language, view options and
 * handlers outlive a single call, which is why the tests compare with the state they found.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QUrl>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

#include "brush/base/brush_info.h"
#include "app/web_request.h"
#include "canvas/app_core.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/view_options.h"
#include "core/util/parallel_for.h"
#include "ui/dialogs/developer/dialog_about.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/widget_central.h"
#include "toggle_cases.h"
#include "command_window.h"
#include "ui_application.h"

// Notes the URLs handed to the system browser, so that nothing is launched.
class HelpUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name, so it has to stay a slot taking one QUrl.
    void open(const QUrl& url) { urls.push_back(url); }
};

namespace {


// Answers the next message box with the button; the text it showed is noted.
void AnswerMessageBox(QMessageBox::StandardButton button, QString* text, int* count)
{
    // The zero timer fires once an event loop runs, which is the loop of the box opened next; call
    // this before the command that opens it. The pointers are copied into the lambda, so what they
    // point to must live until the box is answered.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed assertion leaves just this lambda: the test is marked as failed and nothing is
        // clicked.
        ASSERT_NE(box, nullptr);
        if (text)
            *text = box->text();
        if (count)
            ++*count;
        box->button(button)->click();
    });
}

}  // namespace

// Choosing the current language must be a no-op, while a different one shows a single notice,
// stores the new index and closes the window.
TEST(HelpCommands, AnotherLanguageClosesTheWindowTheCurrentOneDoesNothing)
{
    CommandWindow w(false);
    w.window->show();
    const int current = w.window->languageIndex();
    w.window->onHelpLangIndex(current);  // no box: a box would block here
    EXPECT_TRUE(w.window->isVisible());

    // Picks an index that surely differs from the current one: 8, or 9 when 8 is already in use.
    const int other = current == 8 ? 9 : 8;
    QString text;
    int boxes = 0;
    AnswerMessageBox(QMessageBox::Ok, &text, &boxes);
    w.window->onHelpLangIndex(other);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("In order to update the language setting")));
    EXPECT_EQ(w.window->languageIndex(), other);
    EXPECT_FALSE(w.window->isVisible());
}

// The new index is stored even though the close fails, so it is neither lost nor asked about
// again.
TEST(HelpCommands, ARefusedCloseKeepsTheNewLanguageForTheNextClose)
{
    CommandWindow w(false);
    w.window->show();
    const int other = w.window->languageIndex() == 3 ? 4 : 3;
    // The busy state covers just the language call and is ended before the checks, so it does not
    // leak into later tests.
    beginProcessing();  // a busy window refuses to close
    AnswerMessageBox(QMessageBox::Ok, nullptr, nullptr);
    w.window->onHelpLangIndex(other);
    endProcessing();
    EXPECT_TRUE(w.window->isVisible());
    EXPECT_EQ(w.window->languageIndex(), other);
    // Choosing it again is the current language now: no second box.
    w.window->onHelpLangIndex(other);
    EXPECT_TRUE(w.window->isVisible());
}

// With n brushes at first, the added one makes n + 1. Cancel keeps n + 1; Ok returns to n and
// makes the first brush current.
TEST(HelpCommands, RestorePresetBrushesAnsweredBothWays)
{
    CommandWindow w(false);
    WidgetBrushList* list = PanelManager::instance().brushList();
    if (!list)
        GTEST_SKIP() << "no brush panel";
    CBrushInfo extra;
    list->addBrushAfterCurrent(extra);
    const int grown = list->count();
    AnswerMessageBox(QMessageBox::Cancel, nullptr, nullptr);
    w.window->onHelpRestoreBrushIK();
    EXPECT_EQ(list->count(), grown);
    AnswerMessageBox(QMessageBox::Ok, nullptr, nullptr);
    w.window->onHelpRestoreBrushIK();
    EXPECT_EQ(list->count(), grown - 1);
    EXPECT_EQ(list->currentIndex(), 0);
}

// The list is a reference to the window's own gradients, so cutting it to one entry makes a
// restore visible as growth.
TEST(HelpCommands, RestoreGradientsAnsweredBothWays)
{
    CommandWindow w(false);
    std::vector<CGradient>& list = w.window->gradientList();
    list.resize(1);
    int boxes = 0;
    AnswerMessageBox(QMessageBox::Cancel, nullptr, &boxes);
    w.window->onHelpRestoreGrads();
    EXPECT_EQ(list.size(), 1u);
    AnswerMessageBox(QMessageBox::Ok, nullptr, &boxes);
    w.window->onHelpRestoreGrads();
    EXPECT_GT(list.size(), 1u);
    // Both answers passed through a box, so neither call restored or gave up without asking.
    EXPECT_EQ(boxes, 2);
}

// Each row pairs a slot with a way to read its switch. Several switches live outside the window,
// in global functions or the shared view options, so ending where they started also keeps other
// tests unaffected.
TEST(HelpCommands, EachSwitchToggledTwiceIsBackToItsStart)
{
    CommandWindow w(false);
    CViewOptions& options = CAppCore::Get()->GetViewOptions();
    ExpectEachSlotTogglesTwice(*w.window, {
        {&MainWindow::onHelpMT, [] { return IsMultiThreadEnabled(); }},
        {&MainWindow::onHelpBrushDirty, [] { return IsBrushDirtyMode(); }},
        {&MainWindow::onHelpFastKVP, [&] { return w.window->saveKvpFast(); }},
        {&MainWindow::onHelpEventThread, [&] { return options.threadedInput; }},
        {&MainWindow::onHelpDebugUpdateRegion, [&] { return options.debugUpdateTint; }},
        {&MainWindow::onHelpDebugShowStroke, [&] { return options.debugShowStroke; }},
        {&MainWindow::onHelpDebugShowFragment, [&] { return options.debugShowFragment; }},
        {&MainWindow::onHelpDebugLayer, [] { return IsDebugLayer(); }},
    });
}

// The official page must go to the expected host and the config command to the window's own data
// folder; About must be modal.
TEST(HelpCommands, PagesOpenTheSiteTheConfigFolderAndAModalAbout)
{
    CommandWindow w(false);
    HelpUrlRecorder recorder;
    // All three schemes go to the recorder: the first two for the web page, file for the folder.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    w.window->onHelpOfficial();
    w.window->onHelpConfig();
    // Unset while the recorder is still alive, so later tests do not call into a destroyed object.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(recorder.urls[0].host(), QUrl(TamrelNet::officialWebsite()).host());
    EXPECT_TRUE(recorder.urls[1].isLocalFile());
    EXPECT_EQ(recorder.urls[1].toLocalFile(), w.window->dataFolder());

    QString title;
    AnswerDialog<QDialog>(
        true, [&](QDialog& dialog) { title = dialog.windowTitle(); }, nullptr, TModalNeed::kRequired);
    w.window->onHelpAbout();
    EXPECT_EQ(title, DialogAbout::versionTitle());
}

#include "main_window_help_test.moc"
