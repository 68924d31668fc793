#pragma once
// Three small filter dialogs of one or two values: the mosaic cell size and the posterization steps
// (spin boxes previewed at every change and at show) and the noise strength and kind (previewed at show
// and once a change has rested 500 ms). The mosaic size is kept at hide, the noise strength and the
// steps at every change; the noise kind opens at colour every time.

#include <QDialog>

#include "ui/dialogs/dialog_support.h"

class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;
class QTimer;

class DialogMosaic : public QDialog {
public:
    explicit DialogMosaic(QWidget* parent = nullptr);

    void onSpinChange(int value);
    // PreviewMosaic with the size as both sides and the mode.
    void preview();
    // FilterMosaic: "Filter (Mosaic)", the timing line "Mosai: ".
    void apply();

    QSpinBox* sizeBox() const { return m_size; }
    int mode() const { return m_mode; }

    static int& rememberedSize();  // 16 at first
    static TDialogPlace& place();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSpinBox* m_size = nullptr;
    int m_mode = 1;
};

class DialogFilterNoise : public QDialog {
public:
    static constexpr uint64_t kQuietMs = 500;

    explicit DialogFilterNoise(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // The strength handed to the core: slider / 255.
    double strength() const;
    int type() const;
    void preview();
    void onPreviewTick();
    // FilterNoise under the wait cursor, no progress bar: "Filter (Noise)", "Noise: ".
    void apply();

    void onValueChange(int value);
    void onCombo(int index);

    QSlider* strengthSlider() const { return m_strength; }
    QLabel* strengthLabel() const { return m_value; }
    QComboBox* typeBox() const { return m_type; }
    const CPreviewDebounce& debounce() const { return m_debounce; }

    static int& rememberedStrength();  // 50 at first
    static TDialogPlace& place();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSlider* m_strength = nullptr;
    QLabel* m_value = nullptr;
    QComboBox* m_type = nullptr;
    QTimer* m_tick = nullptr;
    CPreviewDebounce m_debounce{kQuietMs};
    bool m_constructed = false;
};

class DialogFilterPoster : public QDialog {
public:
    explicit DialogFilterPoster(QWidget* parent = nullptr);

    void onSpin(int value);
    void preview();
    // FilterPoster: "Filter (Poster)", "Poster: ".
    void apply();

    QSpinBox* stepsBox() const { return m_steps; }

    static int& rememberedSteps();  // 4 at first
    static TDialogPlace& place();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSpinBox* m_steps = nullptr;
};
