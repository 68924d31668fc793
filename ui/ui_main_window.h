#pragma once
// The main window's form: every menu action and menu, named like its object, built from the one table of
// main_window_form.def by one loop. The objects belong to their Qt parents; the form holds plain pointers.

#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QWidget;

class Ui_MainWindow {
public:
#define FORM_MENU(name, parent, text)
#define FORM_ACTION(menu, name, text, checkable) QAction* name = nullptr;
#define FORM_SEPARATOR(menu)
#define FORM_SUBMENU(menu, sub)
#include "ui/main_window_form.def"
#undef FORM_ACTION
#undef FORM_MENU
    QWidget* centralWidget = nullptr;
    QMenuBar* menuBar = nullptr;
#define FORM_MENU(name, parent, text) QMenu* name = nullptr;
#define FORM_ACTION(menu, name, text, checkable)
#include "ui/main_window_form.def"
#undef FORM_MENU
#undef FORM_ACTION
#undef FORM_SEPARATOR
#undef FORM_SUBMENU
    QStatusBar* statusBar = nullptr;

    // One row of the table: a menu in creation order (parent null: the menu bar).
    struct TMenuRow {
        QMenu* Ui_MainWindow::*menu;
        const char* name;
        QMenu* Ui_MainWindow::*parent;
        const char* text;
    };
    // One item of a menu in display order: an action, a separator (no action, no sub-menu) or a sub-menu.
    struct TItemRow {
        QMenu* Ui_MainWindow::*menu;
        QAction* Ui_MainWindow::*action;
        QMenu* Ui_MainWindow::*subMenu;
        const char* name;  // the action's or sub-menu's object name; empty for a separator
        const char* text;  // the action's built-in text; empty otherwise
        bool checkable;
    };
    static const std::vector<TMenuRow>& menuRows();
    static const std::vector<TItemRow>& itemRows();

    // Names the window, sets its dock options, creates every object and fills the menus; then the texts
    // and the automatic connections (of which there are none).
    void setupUi(QMainWindow* window);
    // The built-in English texts through the "MainWindow" context.
    void retranslateUi(QMainWindow* window);
};
