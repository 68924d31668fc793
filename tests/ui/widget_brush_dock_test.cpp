// The brush dock: drops by suffix with one warning for what added nothing, dropped scripts after their
// trial, and the button row's enabling.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/script_globals.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/main_window_host.h"
#include "fileio/brush_file.h"
#include "i18n/panel_texts.h"
#include "tests/ui/ui_application.h"
#include "ui/brush/widget_brush_list.h"
#include "ui/brush/widget_brush_panels.h"

namespace {

// A dock working in folders of the test's own: the application's data, tip, script and texture
// folders are moved into a temporary home, and warnings are collected in a list instead of being
// shown.
struct DockFixture : ::testing::Test {
    TestDataHome home;
    // Holds the files to be dropped, apart from the data folders, so that a count of the tip or
    // script folder sees only what the dock put there.
    QTemporaryDir files;
    QString savedData, savedTips, savedScripts, savedTextures;
    TMainWindowHost savedHost;
    QStringList warnings;
    CBrushInfo* savedBrush = nullptr;
    std::unique_ptr<WidgetBrush> dock;

    void SetUp() override
    {
        CAppContext& app = AppContext();
        // All four folders are read before the first one is changed, so the saved values cannot
        // depend on the new data folder.
        savedData = app.DataFolder();
        savedTips = app.BrushTipFolder();
        savedScripts = app.BrushScriptFolder();
        savedTextures = app.BrushTextureFolder();
        app.SetDataFolder(home.DataFolder());
        // The sub-folder name is appended without a separator, so DataFolder() has to end in one.
        for (const char* sub : {"brush_bitmap", "brush_script", "brush_texture"})
            QDir().mkpath(home.DataFolder() + QLatin1String(sub));
        app.SetBrushTipFolder(home.DataFolder() + QStringLiteral("brush_bitmap"));
        app.SetBrushScriptFolder(home.DataFolder() + QStringLiteral("brush_script"));
        app.SetBrushTextureFolder(home.DataFolder() + QStringLiteral("brush_texture"));
        savedHost = MainWindowHost();
        MainWindowHost().warn = [this](const QString& text) { warnings << text; };
        savedBrush = CAppCore::Get()->GetPaintContext().strokeList.brush;
        // Built last, when the folders and the warning hook are already those of the test.
        dock = std::make_unique<WidgetBrush>();
    }
    // The dock goes first, while its folders and hooks are still in place. The warning hook
    // captures this fixture, so the host must be restored before the fixture is gone.
    void TearDown() override
    {
        dock.reset();
        CAppCore::Get()->GetPaintContext().SetCurrentBrush(savedBrush);
        MainWindowHost() = savedHost;
        CAppContext& app = AppContext();
        app.SetDataFolder(savedData);
        app.SetBrushTipFolder(savedTips);
        app.SetBrushScriptFolder(savedScripts);
        app.SetBrushTextureFolder(savedTextures);
        // The script test lowers this limit to 100. It returns to a fixed number, not to a value
        // saved in SetUp.
        SetDefaultScriptTimeLimitMs(2000);
    }
    WidgetBrushList& list() { return *dock->brushList(); }
    // Writes the bytes as they are, whatever the suffix promises, so it also serves for damaged
    // files. The file is closed when f leaves scope, before the caller can use the path.
    QString file(const QString& name, const QByteArray& bytes) const
    {
        QFile f(files.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return files.filePath(name);
    }
    // The format is named explicitly, so the case or kind of the suffix has no say in what is
    // written.
    QString picture(const QString& name) const
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(files.filePath(name), "PNG"));
        return files.filePath(name);
    }
    QString brushFile(const QString& name, const CBrushInfo& brush) const
    {
        EXPECT_TRUE(WriteBrushFile(files.filePath(name), brush, AppContext().BrushTipFolder(),
                                   AppContext().BrushTextureFolder()));
        return files.filePath(name);
    }
    // Reads the names by selecting each brush in turn. This moves the selection to the last brush,
    // so a test has to select again before it looks at activeEntry().
    QStringList names()
    {
        QStringList out;
        for (int i = 0; i < list().count(); ++i) {
            list().selectBrush(i);
            out << list().activeEntry()->name;
        }
        return out;
    }
};

TEST_F(DockFixture, DropsBySuffixWithOneWarningForWhatAddedNothing)
{
    CBrushInfo saved;
    saved.SetDefaults();
    saved.name = QStringLiteral("from file");
    saved.SetRadius(33, true);
    // A well-formed brush file whose kind the dock does not take, as opposed to the cut-off XML of
    // the damaged one.
    CBrushInfo unified;
    unified.SetDefaults();
    unified.SetKindUnified();
    const QString damaged = file(QStringLiteral("damaged.kvb"), "<?xml version=\"1.0\"?><Brus");
    // Of the six files two become brushes, three are named in the warning and one is passed over.
    // The order of the drop is the order of the list.
    dock->dropFiles({picture(QStringLiteral("TIP.PNG")), brushFile(QStringLiteral("b.kvb"), saved),
                     file(QStringLiteral("notes.txt"), "text"), damaged,
                     brushFile(QStringLiteral("u.kvb"), unified), file(QStringLiteral("fake.png"), "no picture")});

    ASSERT_EQ(list().count(), 2) << names().join(QLatin1Char(',')).toStdString() << " / "
                                 << warnings.join(QLatin1Char('|')).toStdString();
    // A picture's brush is named after its file without the suffix, a brush file's after the name
    // stored inside it, so b.kvb appears as "from file".
    EXPECT_EQ(names(), (QStringList{QStringLiteral("TIP"), QStringLiteral("from file")}));
    list().selectBrush(0);
    const CBrushInfo& tip = *list().activeEntry();
    EXPECT_EQ(tip.kind, kBrushBitmap);
    // A picture carries no brush settings, so these are the values the dock gives to a new tip
    // brush.
    EXPECT_DOUBLE_EQ(tip.R, 70);
    EXPECT_DOUBLE_EQ(tip.minR, 0.8);
    EXPECT_TRUE(QFile::exists(AppContext().BrushTipFolder() + tip.FirstTip().uFile));
    list().selectBrush(1);
    EXPECT_DOUBLE_EQ(list().activeEntry()->R, 33);

    // One warning names each file that added nothing; the text file is simply skipped.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(damaged));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("u.kvb")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("fake.png")));
    EXPECT_FALSE(warnings[0].contains(QStringLiteral("notes.txt")));
    // The damaged picture left nothing in the tip folder.
    EXPECT_EQ(QDir(AppContext().BrushTipFolder()).entryList(QDir::Files).size(), 1);
}

TEST_F(DockFixture, DroppedScriptsBecomeBrushesAfterTheirTrial)
{
    // Set before the drops, since a dropped script is run on trial. It keeps the endless script
    // further down from holding the test for long.
    SetDefaultScriptTimeLimitMs(100);
    dock->dropFiles({file(QStringLiteral("plain.bs"), "function main(x, y, p) return 1 end\n")});
    // The optional functions override what the plain script gets: the name Sparkle instead of
    // "named" and size 25 instead of 10. param1 returns caption, low, high and start value, which
    // gives one option that stands at 4.
    dock->dropFiles({file(QStringLiteral("named.bs"),
                          "function main(x, y, p) return 1 end\n"
                          "function default_size() return 25, 0.5 end\n"
                          "function default_name() return 'Sparkle' end\n"
                          "function param1() return 'Amount', 0, 10, 4 end\n")});
    ASSERT_EQ(list().count(), 2);
    list().selectBrush(0);
    const CBrushInfo& plain = *list().activeEntry();
    EXPECT_EQ(plain.kind, kBrushScript);
    // With only main in the script, the name comes from the file and the size is 10.
    EXPECT_EQ(plain.name, QStringLiteral("plain"));
    EXPECT_DOUBLE_EQ(plain.curR, 10);
    EXPECT_DOUBLE_EQ(plain.minR, 0);
    EXPECT_TRUE(QFile::exists(AppContext().BrushScriptFolder() + plain.options.scriptFile));
    list().selectBrush(1);
    const CBrushInfo& named = *list().activeEntry();
    EXPECT_EQ(named.name, QStringLiteral("Sparkle"));
    EXPECT_DOUBLE_EQ(named.curR, 25);
    EXPECT_EQ(named.options.count, 1);
    EXPECT_EQ(named.options.value[0], 4);
    EXPECT_TRUE(warnings.isEmpty());

    // Refused: a failing script with its message, a slow one with the high-load text; nothing is copied.
    const int scripts = QDir(AppContext().BrushScriptFolder()).entryList(QDir::Files).size();
    EXPECT_FALSE(dock->addScriptBrush(file(QStringLiteral("bad.bs"), "function main() error('no ink') end\n")));
    // This loop never ends by itself, so the call returns only because the time limit stops the
    // script.
    EXPECT_FALSE(dock->addScriptBrush(file(QStringLiteral("slow.bs"), "function main() while true do end end\n")));
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("no ink")));
    EXPECT_EQ(warnings[1], trBrushList(6));
    EXPECT_EQ(list().count(), 2);
    EXPECT_EQ(QDir(AppContext().BrushScriptFolder()).entryList(QDir::Files).size(), scripts);
}

TEST_F(DockFixture, ButtonRowEnabling)
{
    // An empty list allows neither duplicating nor deleting, one brush can be duplicated but not
    // deleted, and from two on both work, so the list cannot be emptied with this button. The row
    // is refreshed by hand after each change.
    WidgetBrushBottom& row = *dock->bottom();
    row.updatePanel();
    EXPECT_FALSE(row.duplicateAction()->isEnabled());
    EXPECT_FALSE(row.deleteAction()->isEnabled());
    EXPECT_TRUE(row.addAction()->isEnabled());
    CBrushInfo brush;
    brush.SetDefaults();
    list().insertBrush(brush);
    row.updatePanel();
    EXPECT_TRUE(row.duplicateAction()->isEnabled());
    EXPECT_FALSE(row.deleteAction()->isEnabled());
    list().insertBrush(brush);
    row.updatePanel();
    EXPECT_TRUE(row.deleteAction()->isEnabled());

    // Without a canvas both canvas entries of the add menu are off.
    MainWindowHost().currentCanvas = nullptr;
    // The hook itself is empty here, rather than returning null, so the menu update has to cope
    // with a hook that is not set. Entry 0 needs no canvas and stays on.
    row.updateAddMenu();
    EXPECT_TRUE(row.addMenuAction(0)->isEnabled());
    EXPECT_FALSE(row.addMenuAction(2)->isEnabled());
    EXPECT_FALSE(row.addMenuAction(3)->isEnabled());
}

}  // namespace
