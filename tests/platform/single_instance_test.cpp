/*
 * Checks a lock that lets one instance per title and directory run: two lock objects on the same
 * file stand in for two instances, a file written by hand stands in for one left by a dead
 * process, and the file names are compared for titles that could collide.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/single_instance.h"

namespace {

const QString kInstanceTitle = QStringLiteral("Inkthistle (64bit)");

// The pid of a process that has exited and been reaped.
qint64 DeadProcessId()
{
    // The child leaves by _exit, which skips the exit handlers and buffered output copied from the
    // test process. Until waitpid reaps it, its pid would still exist as a zombie.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

}  // namespace

TEST(SingleInstanceLock, TakenRefusedWhileHeldAndTakenAgainAfterRelease)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CSingleInstanceLock first(kInstanceTitle, dir.path());
    CSingleInstanceLock second(kInstanceTitle, dir.path());
    CSingleInstanceLock other(QStringLiteral("Inkthistle (32bit)"), dir.path());

    EXPECT_TRUE(first.TryAcquire());
    EXPECT_TRUE(first.TryAcquire());  // holding it already
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_TRUE(other.TryAcquire());  // another title, another file
    first.Release();
    EXPECT_TRUE(second.TryAcquire());
    EXPECT_FALSE(first.TryAcquire());
}

TEST(SingleInstanceLock, LockOfAGoneProcessIsTakenOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CSingleInstanceLock lock(kInstanceTitle, dir.path());
    QFile file(lock.Path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The process id belongs to a dead process and the host name to this machine, so the holder
    // can be recognised as gone.
    file.write(QByteArray::number(DeadProcessId()) + "\ninkthistle\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    file.close();
    EXPECT_TRUE(lock.TryAcquire());
}

TEST(SingleInstanceLock, FileNamesKeepTitlesApart)
{
    // Special characters become their hex code between underscores. The underscore itself is
    // escaped as 5f, or "a_2f_b" would share a file with "a/b".
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Inkthistle (64bit)", "Inkthistle_20__28_64bit_29_.lock"},
        {"a/b", "a_2f_b.lock"},
        {"a_2f_b", "a_5f_2f_5f_b.lock"},
        {"", ".lock"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSingleInstanceLock::FileNameForTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.name))
            << c.title;
}
