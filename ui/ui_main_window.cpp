/*
 * Expands the form table into two static row lists, one of menus and one of menu items, and builds
 * the main window's menus from them through member pointers. setupUi creates the actions, then the
 * menus, and only then links them, since a link needs both ends to exist. retranslateUi walks the
 * same lists, so it can run only after setupUi has set the members.
 */
#include "ui/ui_main_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QStatusBar>
#include <QWidget>

namespace {

using TMenuMember = QMenu* Ui_MainWindow::*;

// A menu's parent in the table: another menu, or the menu bar (null).
constexpr TMenuMember ParentOf(TMenuMember menu) { return menu; }
// Overload resolution on the member's type tells the two cases apart, so a table row can name the
// menu bar like any menu and still fit the one parent field.
constexpr TMenuMember ParentOf(QMenuBar* Ui_MainWindow::*) { return nullptr; }

}  // namespace

const std::vector<Ui_MainWindow::TMenuRow>& Ui_MainWindow::menuRows()
{
    // Built on the first call and kept, so the returned reference stays valid. The other three
    // macros expand to nothing here, which leaves only the menu rows of the table.
    static const std::vector<TMenuRow> rows = {
#define FORM_MENU(name, parent, text) {&Ui_MainWindow::name, #name, ParentOf(&Ui_MainWindow::parent), text},
#define FORM_ACTION(menu, name, text, checkable)
#define FORM_SEPARATOR(menu)
#define FORM_SUBMENU(menu, sub)
#include "ui/main_window_form.def"
#undef FORM_MENU
#undef FORM_ACTION
#undef FORM_SEPARATOR
#undef FORM_SUBMENU
    };
    return rows;
}

const std::vector<Ui_MainWindow::TItemRow>& Ui_MainWindow::itemRows()
{
    // Here the menu rows vanish and the other three kinds come out in table order, which becomes
    // the display order within each menu.
    static const std::vector<TItemRow> rows = {
#define FORM_MENU(name, parent, text)
#define FORM_ACTION(menu, name, text, checkable) {&Ui_MainWindow::menu, &Ui_MainWindow::name, nullptr, #name, text, checkable},
#define FORM_SEPARATOR(menu) {&Ui_MainWindow::menu, nullptr, nullptr, "", "", false},
#define FORM_SUBMENU(menu, sub) {&Ui_MainWindow::menu, nullptr, &Ui_MainWindow::sub, #sub, "", false},
#include "ui/main_window_form.def"
#undef FORM_MENU
#undef FORM_ACTION
#undef FORM_SEPARATOR
#undef FORM_SUBMENU
    };
    return rows;
}

void Ui_MainWindow::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    const std::vector<TItemRow>& items = itemRows();
    for (const TItemRow& row : items) {
        if (!row.action)
            continue;
        QAction* action = new QAction(window);
        action->setObjectName(QLatin1String(row.name));
        if (row.checkable)
            action->setCheckable(true);
        // The row names a field of the form, so this stores the new action in the member of the
        // same name.
        this->*row.action = action;
    }

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    const std::vector<TMenuRow>& menus = menuRows();
    for (const TMenuRow& row : menus) {
        // Reads the member that an earlier pass of this loop has set: a menu must stand in the
        // table after its parent menu, or it would be created with a null parent.
        QWidget* parent = row.parent ? static_cast<QWidget*>(this->*row.parent) : menuBar;
        QMenu* menu = new QMenu(parent);
        menu->setObjectName(QLatin1String(row.name));
        this->*row.menu = menu;
    }
    window->setMenuBar(menuBar);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    // A parent alone does not make a menu appear, its menuAction has to be added. Only top-level
    // menus go in here; a sub-menu is placed by its item row below, at its position among the
    // actions.
    for (const TMenuRow& row : menus)
        if (!row.parent)
            menuBar->addAction((this->*row.menu)->menuAction());
    for (const TItemRow& row : items) {
        QMenu* menu = this->*row.menu;
        if (row.action)
            menu->addAction(this->*row.action);
        else if (row.subMenu)
            menu->addAction((this->*row.subMenu)->menuAction());
        else
            menu->addSeparator();
    }

    retranslateUi(window);
    // Matches slots by object name, so it has to follow the creation and naming of the objects.
    QMetaObject::connectSlotsByName(window);
}

void Ui_MainWindow::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow", nullptr));
    // Rows without an action are skipped: a separator has no text, and a sub-menu gets its title
    // from its menu row below.
    for (const TItemRow& row : itemRows())
        if (row.action)
            (this->*row.action)->setText(QCoreApplication::translate("MainWindow", row.text, nullptr));
    for (const TMenuRow& row : menuRows())
        (this->*row.menu)->setTitle(QCoreApplication::translate("MainWindow", row.text, nullptr));
}
