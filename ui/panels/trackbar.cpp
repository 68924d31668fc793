/*
 * Implements three bars that draw themselves into their own image: one with free knobs, one whose
 * value goes through a map, and one with whole steps. Each resize sets the bar's place in the
 * parent and its image size, and mouse points come in parent coordinates. A press starts the drag
 * and moves move the value. Each paint renders first and then draws the image at the bar's place.
 */
#include "ui/panels/trackbar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/blend/blend_kernels.h"
#include "core/image/line_clipped.h"
#include "core/image/pixel_helpers.h"
#include "core/raster/poly_fill.h"

namespace {

constexpr uint32_t kTrackbarDisabledColour = 0xFFC0C0C0u;
constexpr uint32_t kTrackbarOutlineColour = 0xFF606060u;

// A pixel column from a double, held where an int holds it (past either side of any image).
int TrackbarColumn(double x)
{
    // Written as a negated test so that NaN, as from an empty range, also ends here; a negative
    // column draws no bar.
    if (!(x > -2.0))
        return -2;
    if (x > 1e9)
        return 1000000000;
    return int(std::trunc(x));
}

// The light accent over the pale one, alpha-locked.
uint32_t TrackbarAccentMix(uint8_t opacity)
{
    uint32_t p = koru::GetAccentColorPale();
    const uint32_t light = koru::GetAccentColorLight();
    BlendPixelAlphaLocked32(&p, &light, opacity);
    return p;
}

}  // namespace

void FillTrackbarBar(koru::CImage32& image, int n)
{
    const int w = image.Width();
    const int last = std::min(n, w - 1);
    if (w <= 0 || last < 0)
        return;
    for (int y = 0; y < image.Height(); ++y) {
        uint32_t* row = image.RowAddress(y);
        if (!row)
            continue;
        // The shade depends on the image width, not the bar's length, so it does not shift as the
        // bar grows: at width 100, column 50 has opacity 127.
        for (int x = 0; x <= last; ++x)
            row[x] = TrackbarAccentMix(uint8_t((255 * int64_t(x)) / w));
        // The end column is solid, and is left out when n lies past the right edge.
        if (last == n)
            row[n] = koru::GetAccentColor();
    }
}

// ---- CTrackbar ----

CTrackbar::CTrackbar() : koru::CImageView(100, 10), m_background(1, 1) {}

void CTrackbar::setRange(double min, double max, double upperLimit)
{
    // An empty range is refused and the old one kept, because render divides by the range. Knobs
    // already added are not moved into a new range.
    if (min == max)
        return;
    m_min = min;
    m_max = max;
    m_upperLimit = upperLimit;
    m_lowerLimit = min;
}

void CTrackbar::addKnob(double value)
{
    // Knobs are appended, not sorted, so with m_ordered set they should be added in rising order.
    m_values.push_back(std::max(std::min(value, m_upperLimit), m_lowerLimit));
}

void CTrackbar::SetTrackbarValue(int index, double value)
{
    if (index < 0 || index >= knobCount())
        return;
    const size_t i = size_t(index);
    // With knobs 10, 20, 30 and a gap of 1, setting the middle one to 35 gives 29 and to 5 gives
    // 11. The gap is applied only when a neighbour is reached or passed, so 10.5 stays as it is.
    if (m_ordered) {
        if (i > 0 && value <= m_values[i - 1])
            value = m_values[i - 1] + m_minGap;
        if (i + 1 < m_values.size() && value >= m_values[i + 1])
            value = m_values[i + 1] - m_minGap;
    }
    // The limits come after the neighbours and so outrank the gap; if they conflict, the lower one
    // wins.
    value = std::min(value, m_upperLimit);
    value = std::max(value, m_lowerLimit);
    m_values[i] = value;
}

double CTrackbar::TrackbarValue(int index) const
{
    return index >= 0 && index < knobCount() ? m_values[size_t(index)] : 0.0;
}

double CTrackbar::valueAt(double x) const
{
    if (m_rect.w < 1)
        return m_min;
    // x counts from the bar's left edge and is not clamped: at width 200 and range 0 to 10, x = 50
    // gives 2.5.
    return (m_max - m_min) / m_rect.w * x + m_min;
}

int CTrackbar::nearestKnob(double x) const
{
    const double v = valueAt(x);
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < knobCount(); ++i) {
        const double d = std::fabs(m_values[size_t(i)] - v);
        // The strict comparison gives a tie to the knob with the lower index.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void CTrackbar::centreKnob(int index)
{
    // Only a knob with neighbours on both sides has a middle to go to.
    if (index < 1 || index + 1 >= knobCount())
        return;
    SetTrackbarValue(index, (m_values[size_t(index - 1)] + m_values[size_t(index + 1)]) / 2.0);
}

void CTrackbar::resize(int x, int y, int w, int h)
{
    m_rect = TRect(x, y, w, h);
    Resize(w, h);
    m_background.Resize(w, h);
    // Whatever the background held is lost here, so it has to be drawn again after a resize.
    m_background.Fill(0xFFFFFFFFu);
}

void CTrackbar::mousePress(int x, int y)
{
    if (!m_enabled || m_values.empty() || m_rect.w < 1 || !m_rect.Contains(x, y))
        return;
    const int index = nearestKnob(x - m_rect.x);
    if (index < 0)
        return;
    m_dragging = true;
    m_dragIndex = index;
    SetTrackbarValue(index, valueAt(x - m_rect.x));
}

void CTrackbar::mouseMove(int x)
{
    if (!m_enabled || !m_dragging || m_dragIndex < 0 || m_dragIndex >= knobCount())
        return;
    // No test against the rectangle, so the drag goes on outside the bar and the limits stop the
    // knob.
    SetTrackbarValue(m_dragIndex, valueAt(x - m_rect.x));
}

void CTrackbar::render(double s)
{
    const int w = Width(), h = Height();
    if (!m_enabled) {
        Fill(kTrackbarDisabledColour);
        return;
    }
    CopyImage(0, 0, m_background);
    const double range = m_max - m_min;
    if (m_values.size() == 1) {
        FillTrackbarBar(*this, TrackbarColumn(w / range * (m_values[0] - m_min)));
    } else if (m_values.size() > 1) {
        CPolyFill fill;
        fill.Init(true);
        for (double v : m_values) {
            const double a = (v - m_min) * w / range;
            // The tip touches the top edge at the value's column; at s = 2 the base is 12 pixels
            // wide, 14 below it.
            const TPolygon triangle = {{a, 0.0}, {a + 3.0 * s, 7.0 * s}, {a - 3.0 * s, 7.0 * s}};
            fill.FillImage32(*this, triangle, 0xFF000000u, 255);
        }
    }
    DrawRectOutline(*this, 0, 0, w, h, kTrackbarOutlineColour, 255);
}

void CTrackbar::paint(QPainter* painter, double s)
{
    render(s);
    DrawAt(painter, m_rect.x, m_rect.y);
}

// ---- CTrackbarMapped ----

CTrackbarMapped::CTrackbarMapped() : koru::CImageView(100, 10), m_background(1, 1) {}

double CTrackbarMapped::setValue(double value)
{
    m_value = std::max(value, m_minValue);
    // The position is in pixels of the current width, so set the value after resize, which does
    // not work it out again.
    m_position = m_map.ValueToPos(m_value, m_rect.w);
    return m_position;
}

void CTrackbarMapped::resize(int x, int y, int w, int h)
{
    m_rect = TRect(x, y, w, h);
    Resize(w, h);
    m_background.Resize(w, h);
    m_background.Fill(0xFFFFFFFFu);
}

void CTrackbarMapped::mousePress(int x, int y)
{
    if (!m_enabled || m_rect.w < 1 || !m_rect.Contains(x, y))
        return;
    m_dragging = true;
    mouseMove(x);
}

void CTrackbarMapped::mouseMove(int x)
{
    if (!m_dragging)
        return;
    // Held at 0 on the left only; past the right edge FillTrackbarBar stops at the last column.
    m_position = std::max(0.0, double(x - m_rect.x));
    m_value = m_map.PosToValue(m_position, m_rect.w);
    render();
}

void CTrackbarMapped::render()
{
    if (!m_enabled) {
        Fill(kTrackbarDisabledColour);
        return;
    }
    CopyImage(0, 0, m_background);
    FillTrackbarBar(*this, TrackbarColumn(m_position));
    DrawRectOutline(*this, 0, 0, Width(), Height(), kTrackbarOutlineColour, 255);
}

void CTrackbarMapped::paint(QPainter* painter)
{
    render();
    DrawAt(painter, m_rect.x, m_rect.y);
}

// ---- CTrackbarStep ----

CTrackbarStep::CTrackbarStep() : koru::CImageView(100, 10) {}

void CTrackbarStep::setRange(double min, double max, double value)
{
    m_min = min;
    m_max = max;
    m_value = value;
}

void CTrackbarStep::setValue(double value)
{
    m_value = std::min(std::max(value, m_min), m_max);
}

int CTrackbarStep::stepCount() const
{
    // Both ends count: 1 to 5 gives 5 steps. A reversed or NaN range gives 1, so stepWidth does
    // not divide by zero.
    const double n = std::trunc(m_max - m_min) + 1.0;
    if (!(n > 1.0))
        return 1;
    return n > 1e9 ? 1000000000 : int(n);
}

int CTrackbarStep::stepWidth() const
{
    // Rounded down, so 5 steps in 103 pixels are 20 wide and 3 pixels stay over on the right.
    return std::max(1, Width() / stepCount());
}

void CTrackbarStep::resize(int x, int y, int w, int h)
{
    m_rect = TRect(x, y, w, h);
    Resize(w, h);
}

void CTrackbarStep::mousePress(int x, int y)
{
    if (!m_enabled || m_rect.w < 1 || !m_rect.Contains(x, y))
        return;
    m_dragging = true;
    mouseMove(x);
}

void CTrackbarStep::mouseMove(int x)
{
    if (!m_enabled || !m_dragging)
        return;
    m_position = std::min(double(x - m_rect.x), double(m_rect.w));
    // With a minimum of 1 and steps 20 wide, x = 45 gives 2.25 + 1, cut to 3. In the spare pixels,
    // 103 gives 6, which setValue brings back to 5.
    setValue(std::trunc(m_position / stepWidth() + m_min));
    render();
}

void CTrackbarStep::render()
{
    if (!m_enabled) {
        Fill(kTrackbarDisabledColour);
        return;
    }
    Fill(0xFF808080u);
    if (m_max < m_min)
        return;
    const int d = stepWidth(), n = stepCount(), h = Height();
    const uint32_t on = TrackbarAccentMix(128);
    for (int i = 0; i < n; ++i) {
        const double c = m_min + i;
        const int x = i * d + 1;
        // Ends the loop at the right edge, since there can be far more steps than pixels.
        if (x >= Width())
            break;
        // Cells up to and including the value are lit: with a minimum of 1, value 3 lights the
        // first three. The width d - 2 leaves a grey gap of 2 pixels between cells.
        BlendRect(x, 1, d - 2, h - 2, c > m_value ? 0xFFFFFFFFu : on, 255);
    }
}

void CTrackbarStep::paint(QPainter* painter)
{
    render();
    DrawAt(painter, m_rect.x, m_rect.y);
}
