#pragma once
// The name under which the active snap ruler is saved into the document: one line edit, OK and Cancel.
// The dialog comes back where it was last hidden; the first time it is centred on its parent.

#include <QDialog>

class QLineEdit;

class DialogSnap : public QDialog {
public:
    explicit DialogSnap(QWidget* parent = nullptr);
    QLineEdit* nameEdit() const { return m_name; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* m_name = nullptr;
};
