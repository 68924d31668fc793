#pragma once
// The one QApplication of the widget tests (the offscreen platform under CTest).
//
// A shown main window opens the start-up page by itself from its start tick, and that page waits for OK:
// while the application lives, the page is answered with OK as soon as it runs modally, so a test that lets
// the start tick run never waits on it.

#include <QApplication>
#include <QTimer>

#include "app/web_dialogs.h"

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
    auto* closer = new QTimer(app);
    closer->setInterval(20);
    QObject::connect(closer, &QTimer::timeout, [] {
        if (auto* page = qobject_cast<DialogAd*>(QApplication::activeModalWidget()))
            page->accept();
    });
    closer->start();
    return *app;
}
