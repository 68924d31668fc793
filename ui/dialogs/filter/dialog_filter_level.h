#pragma once
// Levels (mode 0) and line extraction (mode 1): the current layer's histogram over an input track bar of
// three knobs and, for levels, an output bar of two; every knob event previews at once.

#include <QDialog>

#include "brush/editor/dialog_helpers.h"
#include "filters/tone.h"

class WidgetHistogram;
class WidgetLevelTrackbar;

class DialogFilterLevel : public QDialog {
    Q_OBJECT
public:
    // The histogram is counted here, once.
    explicit DialogFilterLevel(int mode, QWidget* parent = nullptr);
    int mode() const { return m_mode; }

    // The gamma of the input knobs black b, middle m, white w (0..255): t = (m - b) / (w + 1 - b), 2t below
    // 0.5, else (t - 0.5) x 8 + 1; exactly 1 when the middle is centred within one unit.
    static double gammaOf(double black, double middle, double white);
    TLevelParams params() const;

    // Histogram marks redrawn, the preview front-end of the mode run, the canvas repainted.
    void levelTrackbarChanged();
    void apply();

    WidgetHistogram* histogram() const { return m_histogram; }
    WidgetLevelTrackbar* inputBar() const { return m_input; }
    WidgetLevelTrackbar* outputBar() const { return m_output; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redrawHistogram();

    int m_mode = 0;
    WidgetHistogram* m_histogram = nullptr;
    WidgetLevelTrackbar* m_input = nullptr;
    WidgetLevelTrackbar* m_output = nullptr;
    static TDialogPlace s_place;
};
