#pragma once
// The one QApplication of the widget tests (the offscreen platform under CTest).
//
// A shown main window opens the start-up page by itself from its start tick, and a page that loads waits for
// OK; on a first run the pen-input choice comes first. While the application lives, the page is answered with
// OK and the choice with Cancel as soon as either runs modally, so a test that lets the start tick run never
// waits on them.

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/web_dialogs.h"
#include "i18n/common_texts.h"

// The timer that answers the start-up dialogs; a test that answers them itself stops it.
inline QTimer*& StartDialogCloser()
{
    static QTimer* closer = nullptr;
    return closer;
}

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
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* page = qobject_cast<DialogAd*>(modal))
            page->accept();
        else if (auto* choice = qobject_cast<QDialog*>(modal); choice && choice->windowTitle() == trCommon(3200))
            choice->reject();
    });
    closer->start();
    StartDialogCloser() = closer;
    return *app;
}

// A fresh per-user data folder (XDG_DATA_HOME) for an object's life, the application up first.
struct TestDataHome {
    QTemporaryDir dir;
    QByteArray previous = qgetenv("XDG_DATA_HOME");

    TestDataHome()
    {
        UiTestApplication();
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    }
    ~TestDataHome() { qputenv("XDG_DATA_HOME", previous); }
    TestDataHome(const TestDataHome&) = delete;
    TestDataHome& operator=(const TestDataHome&) = delete;
    QString DataFolder() const { return dir.path() + QStringLiteral("/Inkthistle/Inkthistle/"); }
};

// The whole file; empty when it cannot be read.
inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes bytes to a file of the test's folder (a failure to open fails the test).
inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
