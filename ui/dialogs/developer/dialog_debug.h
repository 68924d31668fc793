#pragma once
// The "Debug Log" window: nine information lines, the log, "Add Log" and "Add WM Log" switches, "Clear"
// and "Information". Non-modal; closing it only hides it.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class DialogDebug : public QDialog {
public:
    static constexpr int kInfoLines = 9;

    explicit DialogDebug(QWidget* parent = nullptr);

    // Line index 0..8; other indices are ignored.
    void setInfo(int index, const QString& text);
    QString info(int index) const;
    // One paragraph per call.
    void appendLog(const QString& text);
    QString logText() const;
    bool isAddLog() const;
    bool isAddWmLog() const;
    QCheckBox* addLogBox() const { return m_addLog; }
    QCheckBox* addWmLogBox() const { return m_addWmLog; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* informationButton() const { return m_information; }

private:
    QLabel* m_info[kInfoLines] = {};
    QPlainTextEdit* m_log = nullptr;
    QCheckBox* m_addLog = nullptr;
    QCheckBox* m_addWmLog = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_information = nullptr;
};
