/*
 * Gives tests a Qt application and a throwaway data folder. File tests derive from
 * ScriptFolderTest, whose SetUp starts the application before pointing the data folder at the
 * temporary directory; plain widget tests call EnsureTestApplication on their own.
 */
#pragma once
// Shared set-up of the script editor's tests: one QApplication for the process (offscreen) and a
// temporary data folder with an empty "brush_script" folder per test.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "canvas/base/brush_display.h"

inline void EnsureTestApplication()
{
    if (QCoreApplication::instance())
        return;
    // Must precede the constructor, which picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "brush_editor_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class ScriptFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("brush_script"));
        SetDataFolder(dir.path());
    }
    void TearDown() override { SetDataFolder(QString()); }

    QString ScriptFolder() const { return dir.path() + "/brush_script/"; }
    QString WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
        return path;
    }
    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, just like an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};
