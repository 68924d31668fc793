#pragma once
// Hue, saturation and brightness: three sliders previewed on the canvas once they have rested 50 ms.

#include <QDialog>

#include "brush/editor/dialog_helpers.h"
#include "ui/dialogs/dialog_support.h"

class QLabel;
class QSlider;
class QTimer;

class DialogFilterHue : public QDialog {
    Q_OBJECT
public:
    static constexpr uint64_t kQuietMs = 50;

    explicit DialogFilterHue(QWidget* parent = nullptr);

    // The hue handed to the core: -180..-1 become 180..359, so -180 and 180 both give 180.
    static int coreHue(int slider) { return slider < 0 ? slider + 360 : slider; }
    int hue() const;
    int saturation() const;
    int brightness() const;

    // The Hue, Saturation and Brightness front-ends of the current canvas with the three values.
    void preview();
    void apply();
    // One preview tick: previews when a change has rested beyond the quiet time.
    void tick();

    QSlider* hueSlider() const { return m_slider[0]; }
    QSlider* saturationSlider() const { return m_slider[1]; }
    QSlider* brightnessSlider() const { return m_slider[2]; }
    QLabel* valueLabel(int row) const { return m_value[row]; }
    const CPreviewDebounce& debounce() const { return m_debounce; }

    QSize sizeHint() const override;

public slots:
    void onHueChange(int value);
    void onSChange(int value);
    void onVChange(int value);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSlider* m_slider[3] = {};
    QLabel* m_value[3] = {};
    QTimer* m_tick = nullptr;
    CPreviewDebounce m_debounce{kQuietMs};
    bool m_constructed = false;
    static TDialogPlace s_place;
};
