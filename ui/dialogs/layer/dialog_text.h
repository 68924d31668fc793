#pragma once
// The text dialog of the text tool: for now its least form, whose exec answers Rejected without showing;
// the lines a caller (or a test) puts in are kept.

#include <QDialog>
#include <QStringList>

class DialogText : public QDialog {
public:
    explicit DialogText(QWidget* parent = nullptr) : QDialog(parent) {}
    // Empty lines and the anti-aliasing choice of the tool bar, for a new text.
    void resetForNew(bool antiAliasing)
    {
        m_lines.clear();
        m_antiAliasing = antiAliasing;
    }
    void setLines(const QStringList& lines) { m_lines = lines; }
    bool hasText() const { return !m_lines.join(QString()).isEmpty(); }
    QStringList textLines() const { return m_lines; }
    bool antiAliasing() const { return m_antiAliasing; }
    int exec() override { return QDialog::Rejected; }

private:
    QStringList m_lines;
    bool m_antiAliasing = true;
};
