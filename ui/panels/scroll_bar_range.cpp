/*
 * Sets up sliders whose value is a pixel offset; both range setters share one helper.
 */
#include "ui/panels/scroll_bar_range.h"

#include <QAbstractSlider>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

void SetScrollRange(QAbstractSlider* slider, int64_t total, int page, int singleStep)
{
    // Worked out in 64 bits so that many rows cannot overflow: 10 rows of 20 with page 50 end at
    // 150, and a list shorter than the page at 0.
    const int64_t top = std::clamp<int64_t>(total - page, 0, INT_MAX);
    slider->setRange(0, int(top));
    slider->setPageStep(page);
    slider->setSingleStep(singleStep);
}

}  // namespace

void setScrollBarPixelRange(QAbstractSlider* slider, int total, int page) { SetScrollRange(slider, total, page, 10); }

void setScrollBarRange(QAbstractSlider* slider, int count, int step, int page)
{
    SetScrollRange(slider, int64_t(count) * step, page, step);
}

int sliderValue(const QAbstractSlider* slider) { return slider->value(); }
