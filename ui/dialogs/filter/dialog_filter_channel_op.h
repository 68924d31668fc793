#pragma once
// Channel operation: each of alpha, red, green and blue rebuilt from a source of the same pixel; presets
// fill the four choices. Every change previews at once; the choices are remembered for the program's run.

#include <QDialog>

#include "brush/editor/dialog_helpers.h"

class QComboBox;
class QPushButton;

class DialogFilterChannelOp : public QDialog {
    Q_OBJECT
public:
    // Source indices: 0..3 A, R, G, B; 4..7 255 minus them; 8 the constant 0; 9 the constant 255; 10 the
    // mean of R, G and B; 11 255 minus that mean.
    static constexpr int kSourceCount = 12;
    static constexpr int kPresetCount = 6;
    // The A, R, G, B sources of preset 1..5 (R, G and B component, line extraction, monochrome).
    static const int kPresets[kPresetCount][4];

    explicit DialogFilterChannelOp(QWidget* parent = nullptr);

    // The remembered sources (A, R, G, B); 0, 1, 2, 3 at program start.
    static const int* rememberedSources() { return s_sources; }
    static void resetRemembered();

    void preview();
    void apply();

    QComboBox* channelCombo(int channel) const { return m_channel[channel]; }
    QComboBox* presetCombo() const { return m_preset; }
    QPushButton* resetButton() const { return m_reset; }

public slots:
    void onComboChanged(int index);
    void onComboPreset(int index);
    void onReset(bool checked);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setChannels(const int (&sources)[4]);

    QComboBox* m_channel[4] = {};
    QComboBox* m_preset = nullptr;
    QPushButton* m_reset = nullptr;
    static int s_sources[4];
    static TDialogPlace s_place;
};
