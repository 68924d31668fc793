// The Debug Log and Benchmark Log windows and their writers.

#include "core/util/progress.h"
#include "ui/dialogs/developer/dialog_bench.h"
#include "ui/dialogs/developer/dialog_debug.h"
#include "ui/main_window.h"

namespace {

// Shared by every numbered debug-log line of the process; counts lines actually written.
int g_logCounter = 0;

}  // namespace

int MainWindow::logCounter() { return g_logCounter; }

void MainWindow::showDebugLog()
{
    // Created on first use with the main window as parent, which then owns it. The pointer stays
    // set afterwards, and onHelpMenu shows the debug submenu from then on.
    if (!m_debugLog)
        m_debugLog = new DialogDebug(this);
    m_debugLog->setWindowTitle(QStringLiteral("Debug Log"));
    m_debugLog->show();
}

void MainWindow::showBenchLog()
{
    if (!m_benchLog)
        m_benchLog = new DialogBench(this);
    m_benchLog->setWindowTitle(QStringLiteral("Benchmark Log"));
    m_benchLog->show();
}

void MainWindow::addDebugLog(const QString& text)
{
    if (!m_debugLog || !m_debugLog->isVisible() || !m_debugLog->isAddLog())
        return;
    // The number is taken after the tests above, so dropped lines use none and the first written
    // line is [0]. An empty line follows as a separator.
    m_debugLog->appendLog(QStringLiteral("[") + QString::number(g_logCounter++) + QStringLiteral("] ") + text);
    m_debugLog->appendLog(QString());
}

void MainWindow::addWmLog(const QString& text)
{
    // Has its own switch in the dialog but shares the counter with addDebugLog, so the two kinds
    // of line form one sequence.
    if (!m_debugLog || !m_debugLog->isVisible() || !m_debugLog->isAddWmLog())
        return;
    m_debugLog->appendLog(QStringLiteral("[") + QString::number(g_logCounter++) + QStringLiteral("] ") + text);
    m_debugLog->appendLog(QString());
}

void MainWindow::addDebugLogLines(const QStringList& lines)
{
    for (const QString& line : lines)
        addDebugLog(line);
}

void MainWindow::addBenchLog(const QString& text)
{
    if (m_benchLog && m_benchLog->isVisible())
        m_benchLog->appendLog(text);
}

void MainWindow::addBenchLogLines(const QStringList& lines)
{
    for (const QString& line : lines)
        addBenchLog(line);
}

// One start time serves all measurements; addBenchTime reads it without resetting it, so
// successive times are totals since this call.
void MainWindow::startBenchTimer() { m_benchStart = GetElapsedMs(); }

void MainWindow::addBenchTime(const QString& text)
{
    if (!m_benchLog || !m_benchLog->isVisible())
        return;
    m_benchLog->appendLog(text + QString::number(GetElapsedMs() - m_benchStart) + QStringLiteral(" [ms]"));
}

void MainWindow::setDebugInfo(int line, const QString& text)
{
    if (m_debugLog)
        m_debugLog->setInfo(line, text);
}

void MainWindow::setDebugTime(int line, const QString& name, int64_t milliseconds)
{
    if (!m_debugLog)
        return;
    // Zero is caught to avoid dividing by it. The division is whole-numbered: 16 ms gives 62, and
    // anything above 1000 ms gives 0.
    const int64_t rate = milliseconds == 0 ? 0 : 1000 / milliseconds;
    m_debugLog->setInfo(line, name + QStringLiteral(": ") + QString::number(milliseconds) + QStringLiteral(" ms") +
                                  QStringLiteral(" -> ") + QString::number(rate) + QStringLiteral(" fps"));
}
