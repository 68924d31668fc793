#include "ui/dialogs/developer/dialog_debug.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DialogDebug::DialogDebug(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Debug Log"));
    auto* layout = new QVBoxLayout(this);
    for (QLabel*& label : m_info) {
        label = new QLabel(this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
    }
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    layout->addWidget(m_log, 1);
    auto* row = new QHBoxLayout;
    m_addLog = new QCheckBox(QStringLiteral("Add Log"), this);
    m_addLog->setChecked(true);
    m_addWmLog = new QCheckBox(QStringLiteral("Add WM Log"), this);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_information = new QPushButton(QStringLiteral("Information"), this);
    row->addWidget(m_addLog);
    row->addWidget(m_addWmLog);
    row->addStretch(1);
    row->addWidget(m_clear);
    row->addWidget(m_information);
    layout->addLayout(row);
    connect(m_clear, &QPushButton::clicked, m_log, &QPlainTextEdit::clear);
    resize(480, 560);
}

void DialogDebug::setInfo(int index, const QString& text)
{
    if (index >= 0 && index < kInfoLines)
        m_info[index]->setText(text);
}

QString DialogDebug::info(int index) const
{
    return index >= 0 && index < kInfoLines ? m_info[index]->text() : QString();
}

void DialogDebug::appendLog(const QString& text) { m_log->appendPlainText(text); }

QString DialogDebug::logText() const { return m_log->toPlainText(); }

bool DialogDebug::isAddLog() const { return m_addLog->isChecked(); }

bool DialogDebug::isAddWmLog() const { return m_addWmLog->isChecked(); }
