#include "ui/dialogs/developer/dialog_bench.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

DialogBench::DialogBench(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Benchmark Log"));
    auto* layout = new QVBoxLayout(this);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    layout->addWidget(m_log);
    resize(480, 400);
}

void DialogBench::appendLog(const QString& text) { m_log->appendPlainText(text); }

QString DialogBench::logText() const { return m_log->toPlainText(); }
