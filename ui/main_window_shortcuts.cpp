// The main window's keyboard shortcuts: the display names, Shortcut.ini, the served actions and the
// editor command.
#include <QAction>
#include <QKeySequence>

#include <memory>

#include "ui/dialog_shortcut.h"
#include "ui/main_window.h"
#include "ui/panel_manager.h"
#include "ui/shortcut_key_map.h"
#include "ui/shortcut_names.h"
#include "ui/ui_main_window.h"

namespace {

// The served action of every command, in list order (null where the form has no such action).
std::vector<QAction*> ServedActions(const Ui_MainWindow& form, const ShortcutKeyMap& map)
{
    std::vector<QAction*> actions;
    actions.reserve(map.commands.size());
    for (const ShortcutEntry& entry : map.commands) {
        const QString name = ShortcutActionName(entry.id);
        QAction* found = nullptr;
        for (const Ui_MainWindow::TItemRow& row : Ui_MainWindow::itemRows()) {
            if (row.action && name == QLatin1String(row.name)) {
                found = form.*row.action;
                break;
            }
        }
        actions.push_back(found);
    }
    return actions;
}

}  // namespace

ShortcutKeyMap& MainWindow::shortcutKeyMap() { return *PanelManager::instance().shortcutKeyMap; }

void MainWindow::registerShortcutNames() { RegisterShortcutNames(shortcutKeyMap()); }

void MainWindow::loadShortcuts()
{
    if (!m_dataFolder.isEmpty())
        shortcutKeyMap().load(m_shortcutIniPath);
}

void MainWindow::clearShortcuts()
{
    for (QAction* action : ServedActions(*m_ui, shortcutKeyMap()))
        if (action)
            action->setShortcut(QKeySequence());
}

void MainWindow::applyShortcuts()
{
    ShortcutKeyMap& map = shortcutKeyMap();
    const std::vector<QAction*> actions = ServedActions(*m_ui, map);
    for (size_t i = 0; i < actions.size(); ++i) {
        if (!actions[i])
            continue;
        // keyText may clear a reserved chord in the map: read the id first.
        const QString id = map.commands[i].id;
        setShortcutIfAny(actions[i], QKeySequence(map.keyText(id), QKeySequence::NativeText));
    }
}

void MainWindow::setShortcutIfAny(QAction* action, const QKeySequence& sequence)
{
    if (action && !sequence.isEmpty())
        action->setShortcut(sequence);
}

void MainWindow::onFileShortcut()
{
    endFloating(true);
    ShortcutKeyMap& map = shortcutKeyMap();
    map.backup = map.commands;
    auto* dialog = new DialogShortcut(nullptr);
    if (dialog->exec() == QDialog::Accepted) {
        clearShortcuts();
        applyShortcuts();
        if (!m_dataFolder.isEmpty())
            map.save(m_shortcutIniPath);
    } else {
        map.commands = map.backup;
    }
    delete dialog;
}
