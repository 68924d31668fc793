#pragma once
// The one QApplication of the widget tests (the offscreen platform under CTest).

#include <QApplication>

inline QApplication& UiTestApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *app;
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    // Kept for the process's life: destroyed at exit, it would leave the offscreen platform's screens
    // unreachable and the leak check would report them.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
