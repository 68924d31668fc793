#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "canvas/base/app_context.h"
#include "canvas/base/view_statistics.h"
#include "fileio/debug_bmp.h"
#include "ui/dialogs/developer/dialog_about.h"
#include "ui/dialogs/developer/dialog_bench.h"
#include "ui/dialogs/developer/dialog_debug.h"
#include "dialog_fixture.h"

namespace {

void AboutPress(DialogAbout& about, bool shift, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::mousePress(&about, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, QPoint(1, 1));
}

}  // namespace

// Seven presses open the Debug Log, seven with Shift the Benchmark Log; the two counts are apart, start at
// 0 with every dialog, and presses on the list do not count.
TEST(AboutDialog, PressCounting)
{
    const struct {
        const char* what;
        int plain, shift;
        bool debug, bench;
    } cases[] = {
        {"six plain", 6, 0, false, false},
        {"seven plain", 7, 0, true, false},
        {"four plain, seven with Shift", 4, 7, false, true},
        {"six with Shift", 0, 6, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogTestWindow w;
        DialogAbout about(w.window.get());
        EXPECT_EQ(about.windowTitle(), QStringLiteral("ver 0.1.0"));
        AboutPress(about, false, c.plain);
        AboutPress(about, true, c.shift);
        EXPECT_EQ(w.window->debugLog() != nullptr, c.debug);
        EXPECT_EQ(w.window->benchLog() != nullptr, c.bench);
        if (c.bench)
            EXPECT_TRUE(w.window->benchLog()->isVisible());
        DialogAbout next(w.window.get());
        EXPECT_EQ(next.plainPresses(), 0);
    }
    DialogTestWindow w;
    DialogAbout about(w.window.get());
    ASSERT_EQ(about.libraryList()->count(), 8);
    EXPECT_TRUE(about.libraryList()->item(0)->text().startsWith("Qt - https://"));
    EXPECT_TRUE(about.libraryList()->item(7)->text().startsWith("gif-h - "));
    for (int i = 0; i < 7; ++i)
        QTest::mousePress(about.libraryList()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(about.plainPresses(), 0);
    EXPECT_EQ(w.window->debugLog(), nullptr);
}

// The Debug Log: "---" lines, indices outside 0..8 ignored, "Information", "Add Log" stopping the numbered
// lines while the information lines still update, the statistics while visible, and the run-long windows
// going with the main window.
TEST(DebugLogWindow, LinesSwitchesAndLifetime)
{
    DialogTestWindow w;
    w.window->show();
    w.window->showDebugLogWindow();
    DialogDebug* log = w.window->debugLog();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(ViewStatistics::IsEnabled());
    EXPECT_EQ(log->info(0), QStringLiteral("---"));
    log->setInfoText(9, "x");
    log->setInfoText(-1, "x");
    log->setInfoText(8, "[1] mangaUpdate: 0x1");
    EXPECT_EQ(log->info(8), QStringLiteral("[1] mangaUpdate: 0x1"));

    log->onClear();
    log->onInfo();
    const QStringList info = log->logText().split('\n');
    ASSERT_EQ(info.size(), 2);
    EXPECT_TRUE(info[0].startsWith("logicalDotsPerInchX: "));
    bool whole = false;
    info[0].mid(21).toInt(&whole);
    EXPECT_TRUE(whole) << info[0].toStdString();
    EXPECT_EQ(info[1], QStringLiteral("UIMag: 1"));

    log->onClear();
    w.window->addDebugLog("first");
    EXPECT_TRUE(log->logText().contains("] first"));
    log->addLogBox()->setChecked(false);
    w.window->addDebugLog("second");
    w.window->setDebugInfo(3, "Touch: 0");
    EXPECT_FALSE(log->logText().contains("second"));
    EXPECT_EQ(log->info(3), QStringLiteral("Touch: 0"));

    log->hide();
    EXPECT_FALSE(ViewStatistics::IsEnabled());
    w.window->onHelpDebugDialog();
    w.window->showBenchLogWindow();
    const QPointer<QDialog> windows[] = {log, w.window->debugDialog(), w.window->benchLog()};
    w.window.reset();
    for (const QPointer<QDialog>& gone : windows)
        EXPECT_TRUE(gone.isNull());
}

// "Show Img/Copy": nothing without a canvas; with one the debug folder opens, and the layer's image, copy,
// the two liquify maps and the dirty grid are dumped only while dumping is on.
TEST(DebugDialog, ShowImageCopy)
{
    DialogTestWindow w;
    DialogDebug2 dialog(w.window.get());
    dialog.setCanvasSource([] { return nullptr; });
    dialog.showButton()->click();
    EXPECT_TRUE(w.urls.urls.isEmpty());

    w.AddCanvas(DialogRampImage(16, 16));
    dialog.setCanvasSource([&w] { return w.canvas; });
    dialog.showButton()->click();
    ASSERT_EQ(w.urls.urls.size(), 1);
    EXPECT_EQ(w.urls.urls[0], QUrl::fromLocalFile(AppContext().debugFolder()));

    ASSERT_TRUE(w.Doc()->GetStrokeBuffers().work64a.Resize(16, 16));
    ASSERT_TRUE(w.Doc()->GetStrokeBuffers().work64b.Resize(16, 16));
    QTemporaryDir folder;
    SetDebugDump(true, folder.path());
    ResetDebugDumpCounter();
    dialog.showButton()->click();
    SetDebugDump(false, QString());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
              (QStringList{"0000_img.bmp", "0001_copy.bmp", "0002_liq.bmp", "0003_liq_copy.bmp", "0004_cd.bmp"}));
}
