#pragma once
// The brightness/contrast dialog, the pattern of the debounced filter dialogs: two sliders of -100..100
// with their value labels and the Preview box. A slider change is previewed on the canvas's filter preview
// once it has rested for the quiet time, at the next tick, while the box is checked; unchecking shows the
// unfiltered copies at once. apply (the opener's, after OK) runs the filter on the document.

#include <QDialog>

#include "ui/dialogs/dialog_support.h"

class QCheckBox;
class QLabel;
class QSlider;

class DialogFilterBright : public QDialog {
public:
    static constexpr uint64_t kQuietMs = 50;

    explicit DialogFilterBright(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The filter with the dialog's values on the current canvas: one undo step, the timing line "Bright: ".
    void apply();
    // The preview of the current values (the box checked) or the unfiltered copies; nothing without a canvas.
    void preview();
    // The preview timer's tick: a preview when a change has rested past the quiet time and the box is checked.
    void onPreviewTick();

    void onBrightChange(int value);
    void onContrastChange(int value);
    void onPreviewChecked(bool checked);

    QSlider* brightSlider() const { return m_bright; }
    QSlider* contrastSlider() const { return m_contrast; }
    QLabel* brightLabel() const { return m_brightValue; }
    QLabel* contrastLabel() const { return m_contrastValue; }
    QCheckBox* previewBox() const { return m_preview; }

    // "+25", "0", "-40".
    static QString valueText(int value);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCheckBox* m_preview = nullptr;
    QSlider* m_bright = nullptr;
    QSlider* m_contrast = nullptr;
    QLabel* m_brightValue = nullptr;
    QLabel* m_contrastValue = nullptr;
    QTimer* m_tick = nullptr;
    CPreviewDebounce m_debounce{kQuietMs};
    bool m_constructed = false;

    static TDialogPlace s_place;
};
