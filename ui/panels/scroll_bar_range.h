#pragma once
// Range helpers for the scroll bars of the panel lists (layers, brushes, colour cells, sizes).

class QAbstractSlider;

// Range 0 .. max(0, total - page) pixels, page step page, single step 10.
void setScrollBarPixelRange(QAbstractSlider* slider, int total, int page);
inline void setScrollRange(QAbstractSlider* slider, int total, int page) { setScrollBarPixelRange(slider, total, page); }
// Range 0 .. max(0, count x step - page) for count rows of step pixels, page step page, single step step.
void setScrollBarRange(QAbstractSlider* slider, int count, int step, int page);
// The slider's current value.
int sliderValue(const QAbstractSlider* slider);
