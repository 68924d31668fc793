#pragma once
// The swirl dialog (an angle slider of -720..720 degrees whose label follows drags and releases only,
// applied in radians after OK) and the wave dialog (its title and the buttons; its apply changes nothing).
// Neither previews on the canvas, keeps values between openings, writes a timing line or touches the
// main window's title.

#include <QDialog>

#include "ui/dialogs/dialog_support.h"

class QLabel;
class QSlider;

class DialogFilterSwirl : public QDialog {
public:
    explicit DialogFilterSwirl(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The slider's value and " deg" into the label.
    void updateLabel();
    void onSliderMoved(int position);
    void onSliderReleased();
    // FilterSwirl with the angle in radians: "Filter (Swirl)".
    void apply();

    QSlider* angleSlider() const { return m_slider; }
    QLabel* angleLabel() const { return m_value; }
    static TDialogPlace& place();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSlider* m_slider = nullptr;
    QLabel* m_value = nullptr;
};

class DialogFilterWave : public QDialog {
public:
    explicit DialogFilterWave(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // Looks up the current canvas and changes nothing.
    void apply();
    static TDialogPlace& place();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
