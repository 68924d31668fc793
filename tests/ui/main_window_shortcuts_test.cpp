/*
 * Checks that the chords of the shared ShortcutKeyMap reach the actions of a MainWindow, whether
 * they come from the defaults, a Shortcut.ini or the DialogShortcut editor. ShortcutHome has to be
 * built before the window, because it resets the process-wide map and writes the ini that the
 * window reads while it is constructed. Map and actions are separate states: a change to the map
 * shows on the actions once it is applied, at construction or when the editor is accepted. The
 * tests therefore compare both, and the file on disk as well.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <string>
#include <vector>

#include "ui/dialog_shortcut.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "ui/shortcut_key_map.h"
#include "ui/ui_main_window.h"
#include "ui_application.h"
#include "when_modal.h"

// Takes the folders and pages the main window opens, so that nothing is launched.
class ShortcutUrlSink : public QObject {
    Q_OBJECT
public slots:
    // QDesktopServices finds this slot by its name and passes the QUrl, so both the name and the
    // signature must match the setUrlHandler calls.
    void open(const QUrl&) {}
};

namespace {

// A fresh data folder, optionally with a Shortcut.ini, and the process's map back at its defaults.
struct ShortcutHome : TestDataHome {
    ShortcutUrlSink urls;

    // A default QByteArray is null and writes no file, while QByteArray("") is not null and would
    // create an empty one.
    explicit ShortcutHome(const QByteArray& shortcutIni = QByteArray())
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &urls, "open");
        (*PanelManager::instance().shortcutKeyMap) = ShortcutKeyMap();
        if (!shortcutIni.isNull()) {
            // QFile::open creates no missing folders, so the path has to exist first.
            QDir().mkpath(DataFolder());
            QFile file(ShortcutIni());
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // The file is flushed and closed at the end of this block, before a test builds its
            // window.
            file.write(shortcutIni);
        }
    }
    // Runs before the member urls is destroyed, so no handler is left pointing at a dead object.
    ~ShortcutHome()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        (*PanelManager::instance().shortcutKeyMap) = ShortcutKeyMap();
    }
    QString ShortcutIni() const { return DataFolder() + QStringLiteral("Shortcut.ini"); }
};

// Gives the portable text of the shortcut, such as "Ctrl+N". An unknown name yields "<no action>"
// instead of an empty string, so a misspelt name cannot pass as an action without a shortcut.
QString Shortcut(MainWindow& window, const char* actionName)
{
    for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows())
        if (row.action && QLatin1String(row.name) == QLatin1String(actionName))
            return (window.form().*row.action)->shortcut().toString();
    return QStringLiteral("<no action>");
}

// Every action of the form with a shortcut, as "name=sequence".
QStringList ActionsWithShortcuts(MainWindow& window)
{
    // The list keeps the order of itemRows(), which callers comparing whole lists rely on.
    QStringList list;
    for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows())
        if (row.action && !(window.form().*row.action)->shortcut().isEmpty())
            list << QLatin1String(row.name) + QLatin1Char('=') + (window.form().*row.action)->shortcut().toString();
    return list;
}


}  // namespace

TEST(MainWindowShortcuts, DefaultsOnTheServedActionsAndAChordTriggersItsAction)
{
    ShortcutHome home;
    MainWindow window;
    EXPECT_EQ(Shortcut(window, "action_FileNew"), QStringLiteral("Ctrl+N"));
    EXPECT_EQ(Shortcut(window, "action_ViewZoomIn"), QStringLiteral("Ctrl++"));
    EXPECT_EQ(Shortcut(window, "action_LayerClearThrough"), QStringLiteral("Shift+Del"));
    EXPECT_EQ(Shortcut(window, "action_toolDivide"), QStringLiteral("Shift+O"));
    EXPECT_EQ(Shortcut(window, "action_ColorInitialize"), QStringLiteral("D"));
    EXPECT_EQ(Shortcut(window, "action_WindowShowHide"), QStringLiteral("Tab"));
    // The 71 defaults and Tab, on no other action.
    EXPECT_EQ(ActionsWithShortcuts(window).size(), ShortcutKeyMap::kDefaultCount + 1);
    // An empty string here also proves that the action exists.
    EXPECT_EQ(Shortcut(window, "action_FileClose"), QString());
    EXPECT_EQ(Shortcut(window, "action_FileExportMP4"), QString());

    std::vector<std::string> traced;
    window.setSlotTrace([&traced](const char* slot) {
        traced.push_back(slot);
        return true;
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Qt matches window shortcuts against the active window, so the key clicks below need this one
    // shown and active.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_B);
    QTest::keyClick(&window, Qt::Key_5);
    // Without a canvas the menu states disable the zoom: the key does nothing.
    QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_FALSE(window.form().action_ViewZoomIn->isEnabled());
    std::vector<std::string> triggered;
    // Drops names that start with "on" and contain "Menu", which are not triggered commands.
    // setBrushTool does not start with "on" and is kept.
    for (const std::string& slot : traced)
        if (slot.rfind("on", 0) == 0 ? slot.find("Menu") == std::string::npos : true)
            triggered.push_back(slot);
    EXPECT_EQ(triggered, (std::vector<std::string>{"onFileNew", "setBrushTool", "onSnapRadial"}));
}

TEST(MainWindowShortcuts, ShortcutFileAtStartAndTheReservedChord)
{
    // Modifiers that a group leaves out count as off, so FileNew becomes plain N. ViewGrid has a
    // modifier but no key and ends without a shortcut.
    ShortcutHome home("[0]\nid=FileNew\nkey=N\n[1]\nid=EditCut\nkey=W\nctrl=true\n"
                      "[2]\nid=EditCopy\nkey=W\nctrl=true\nshift=true\n[3]\nid=ViewGrid\nctrl=true\n");
    MainWindow window;
    // Commands the file does not mention lose their defaults: Ctrl+S, for one, is absent from this
    // full list.
    EXPECT_EQ(ActionsWithShortcuts(window),
              QStringList({"action_FileNew=N", "action_EditCopy=Ctrl+Shift+W", "action_WindowShowHide=Tab"}));
    // The reserved chord is dropped from the map when applied.
    EXPECT_TRUE((*PanelManager::instance().shortcutKeyMap).command(QStringLiteral("EditCut"))->key.isEmpty());
}

TEST(MainWindowShortcuts, EditorAcceptAppliesAndSavesCancelRestores)
{
    ShortcutHome home;
    MainWindow window;
    ShortcutKeyMap& map = (*PanelManager::instance().shortcutKeyMap);
    EXPECT_EQ(map.command(QStringLiteral("FileNew"))->name, QStringLiteral("New"));

    // Cancel after a Clear and an Initialize: the map as before, the actions untouched.
    map.clearCommand(*map.command(QStringLiteral("ToolHand")));
    // The handler is set up before onFileShortcut(), which does not return until the dialog is
    // closed.
    WhenModal<DialogShortcut>([](DialogShortcut* dialog) {
        dialog->table()->setCurrentCell(0, 0);
        dialog->clearButton()->click();
        // Must be waiting before onInit(), which asks for confirmation in a modal box.
        WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        dialog->onInit();
        // The editor works on the shared map itself, so the default is visible there before the
        // dialog closes.
        EXPECT_EQ((*PanelManager::instance().shortcutKeyMap).command(QStringLiteral("ToolHand"))->key, QStringLiteral("H"));
        dialog->reject();
    });
    window.onFileShortcut();
    EXPECT_EQ(map.command(QStringLiteral("FileNew"))->displayText(), QStringLiteral("Ctrl+N"));
    // Cancel goes back to the state at opening, where ToolHand was already cleared, and not to the
    // defaults.
    EXPECT_TRUE(map.command(QStringLiteral("ToolHand"))->key.isEmpty());
    EXPECT_EQ(Shortcut(window, "action_ToolHand"), QStringLiteral("H"));  // not applied
    EXPECT_FALSE(QFile::exists(home.ShortcutIni()));

    // Accept after a Clear: the action loses its shortcut at once, the file holds every command.
    WhenModal<DialogShortcut>([](DialogShortcut* dialog) {
        // Row 0 is FileNew, as the checks after the accept show.
        dialog->table()->setCurrentCell(0, 0);
        dialog->clearButton()->click();
        dialog->accept();
    });
    window.onFileShortcut();
    EXPECT_EQ(Shortcut(window, "action_FileNew"), QString());
    // Accepting applies the whole map, so the earlier clear of ToolHand takes effect now too.
    EXPECT_EQ(Shortcut(window, "action_ToolHand"), QString());
    EXPECT_EQ(Shortcut(window, "action_FileSave"), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(Shortcut(window, "action_WindowShowHide"), QStringLiteral("Tab"));
    QSettings saved(home.ShortcutIni(), QSettings::IniFormat);
    // Cleared commands keep their group in the file, which is how a later start can tell them from
    // defaults.
    EXPECT_EQ(saved.childGroups().size(), ShortcutKeyMap::kCommandCount);
    EXPECT_EQ(saved.value(QStringLiteral("0/key")).toString(), QString());

    // The next start reads the cleared chords back.
    (*PanelManager::instance().shortcutKeyMap) = ShortcutKeyMap();
    // The map was just put back to its defaults, so the missing chords below can come only from
    // the file.
    MainWindow next;
    EXPECT_EQ(Shortcut(next, "action_FileNew"), QString());
    EXPECT_EQ(Shortcut(next, "action_FileSave"), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(Shortcut(next, "action_WindowShowHide"), QStringLiteral("Tab"));
}

#include "main_window_shortcuts_test.moc"
