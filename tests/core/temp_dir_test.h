/*
 * Tests derive from the fixture, create input with WriteFile, hand the returned path to the code
 * they check and read results back with ReadAll.
 */
#pragma once
// A fixture with a fresh temporary folder and small file helpers, removed after each test.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString PathOf(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(PathOf(name));
        // EXPECT is needed here, as the ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return f.fileName();
    }

    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        // The marker text tells a file that cannot be opened from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};
