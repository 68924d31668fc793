#pragma once
// The "Benchmark Log" window: a log of durations. Non-modal; closing it only hides it.

#include <QDialog>

class QPlainTextEdit;

class DialogBench : public QDialog {
public:
    explicit DialogBench(QWidget* parent = nullptr);
    // One paragraph per call.
    void appendLog(const QString& text);
    QString logText() const;

private:
    QPlainTextEdit* m_log = nullptr;
};
