/*
 * Starts the built program twice on the same private folders and checks that the second process
 * ends normally with code 0 while the first keeps running. ProgramRun supplies the shared
 * environment, and WaitFor holds the second start back until the first has made its auto-save
 * folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "../ui/ui_application.h"

namespace {

// The real program on the offscreen platform with private data and runtime folders.
struct ProgramRun {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    ProgramRun()
    {
        UiTestApplication();
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        QDir(dir.path()).mkpath(QStringLiteral("run"));
        // The XDG rules want a runtime folder that its owner alone can access.
        QFile::setPermissions(dir.path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/run"));
    }
    void Start(QProcess& process)
    {
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(INKTHISTLE_EXECUTABLE));
        process.start();
    }
    QString DataFile(const char* name) const
    {
        return dir.path() + QStringLiteral("/data/Inkthistle/Inkthistle/") + QLatin1String(name);
    }
};

// Polls every 20 ms and asks once more after the time limit, so a condition met during the last
// sleep still counts.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QThread::msleep(20);
    return done();
}

TEST(ProgramStart, SecondStartWhileTheFirstRunsReturnsAtOnce)
{
    // Declared before the processes, so the temporary folders are removed after both process
    // objects are gone.
    ProgramRun run;
    QProcess first;
    run.Start(first);
    ASSERT_TRUE(first.waitForStarted(10000));
    // The main window is being built once its auto-save folders exist.
    ASSERT_TRUE(WaitFor([&] { return QDir(run.DataFile("autosave")).exists(); }, 30000))
        << first.readAllStandardError().toStdString();

    QProcess second;
    run.Start(second);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    // A polite stop gets ten seconds before the process is killed.
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished(10000);
    }
}

}  // namespace
