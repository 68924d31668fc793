#pragma once
// The 3D editor's rename dialog: one name row and OK / Cancel; it opens at its smallest size and keeps
// its place for the run.

#include <QDialog>

class QLineEdit;

class Dialog3DProp : public QDialog {
    Q_OBJECT
public:
    explicit Dialog3DProp(QWidget* parent = nullptr);

    QLineEdit* nameEdit() const { return m_name; }
    QSize sizeHint() const override { return QSize(1, 1); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* m_name;
};
