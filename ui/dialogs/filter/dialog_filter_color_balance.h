#pragma once
// Colour balance: three sliders between opposite colours, previewed once they have rested 400 ms. The
// dialog runs the colour-balance engine itself on the preview copies and, for apply, on the target layers.

#include <QDialog>

#include "brush/editor/dialog_helpers.h"
#include "filters/hue_saturation.h"
#include "ui/dialogs/dialog_support.h"

class QLabel;
class QPushButton;
class QSlider;
class QTimer;

class DialogFilterColorBalance : public QDialog {
    Q_OBJECT
public:
    static constexpr uint64_t kQuietMs = 400;

    explicit DialogFilterColorBalance(QWidget* parent = nullptr);

    // Slider 1 (cyan to red), 2 (magenta to green), 3 (yellow to blue), each -255..255: a value above 0 is
    // the red, green or blue amount, one below 0, negated, the cyan, magenta or yellow amount.
    static TColorBalance amounts(int slider1, int slider2, int slider3);
    TColorBalance amounts() const;

    // The 32-bit copies of freshly captured target pixel layers balanced, then the view redrawn.
    void preview();
    // One undo step with an empty caption for the target pixel layers, then their 32-bit images balanced
    // within the selection.
    void apply();
    void tick();

    QSlider* slider(int row) const { return m_slider[row]; }
    QLabel* valueLabel(int row) const { return m_value[row]; }
    QPushButton* resetButton() const { return m_reset; }
    const CPreviewDebounce& debounce() const { return m_debounce; }

    QSize sizeHint() const override;

public slots:
    void onSlider1Change(int value);
    void onSlider2Change(int value);
    void onSlider3Change(int value);
    void onReset(bool checked);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSlider* m_slider[3] = {};
    QLabel* m_value[3] = {};
    QPushButton* m_reset = nullptr;
    QTimer* m_tick = nullptr;
    CPreviewDebounce m_debounce{kQuietMs};
    bool m_constructed = false;
    static TDialogPlace s_place;
};
