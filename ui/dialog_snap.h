#pragma once
// The name under which the active snap ruler is saved into the document: one line edit, OK and Cancel.

#include <QDialog>

class QLineEdit;

class DialogSnap : public QDialog {
public:
    explicit DialogSnap(QWidget* parent = nullptr);
    QLineEdit* nameEdit() const { return m_name; }

private:
    QLineEdit* m_name = nullptr;
};
