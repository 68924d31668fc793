#pragma once
// The opacity dialog of the layer panel's percent menu: one integer percent edit.

#include <QDialog>

class QLineEdit;

class DialogLayerOpacity : public QDialog {
    Q_OBJECT
public:
    // The edit starts with the percent given.
    explicit DialogLayerOpacity(int percent, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    // The entered percent clamped to 0..100; the start value when the edit holds no number.
    int percent() const;
    // The byte of percent(), rounded half away from zero.
    int opacity() const;

private:
    QLineEdit* m_edit = nullptr;
    int m_start = 0;
};
