#pragma once
// The opacity dialog of the layer panel's percent menu: one percent edit.

#include <QDialog>

class QLineEdit;

class DialogLayerOpacity : public QDialog {
    Q_OBJECT
public:
    // The edit starts with the percent given (the panel's remembered percent).
    explicit DialogLayerOpacity(int percent, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    // The entered percent clamped to 0..100; 0 when the edit holds no whole number.
    int percent() const;
    // The byte of percent(), rounded half away from zero (PercentToByte).
    int opacity() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* m_edit = nullptr;
};
