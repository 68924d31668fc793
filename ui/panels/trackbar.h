#pragma once
// The models of the program's own horizontal track bars. Each is the image it paints into (a display image of
// the bar's size) and keeps the rectangle the bar takes in its widget; presses outside it are ignored.
//
// - CTrackbar: knobs on a linear range min..max; one knob paints as a filled bar, several as black triangles.
// - CTrackbarMapped: one value on a filled bar, mapped to the bar position through a slider map.
// - CTrackbarStep: an integer value shown as a row of cells, one per step.
//
// A bar narrower than one pixel takes no press.

#include <cstdint>
#include <vector>

#include "core/image/display_image.h"
#include "core/image/image.h"
#include "core/image/rect.h"
#include "filters/base/edit_curve.h"

class QPainter;

// Columns 0 .. n of every row: the pale accent with the light accent blended over it, alpha-locked, at
// opacity 255 x column / width, and column n itself in the accent colour; columns past the image are skipped.
void FillTrackbarBar(koru::CImage32& image, int n);

class CTrackbar : public koru::CImageView {
public:
    CTrackbar();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isOrdered() const { return m_ordered; }
    void setOrdered(bool on) { m_ordered = on; }
    double minGap() const { return m_minGap; }
    void setMinGap(double gap) { m_minGap = gap; }
    bool isDragging() const { return m_dragging; }
    int dragIndex() const { return m_dragIndex; }
    const TRect& rect() const { return m_rect; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    double lowerLimit() const { return m_lowerLimit; }
    double upperLimit() const { return m_upperLimit; }
    int knobCount() const { return int(m_values.size()); }
    // Copied under the knobs at every render; white after every resize.
    koru::CImage32& background() { return m_background; }

    // Only when min differs from max: min, max and the upper limit set, the lower limit becomes min.
    void setRange(double min, double max, double upperLimit);
    // Appends a knob, its value held within the limits.
    void addKnob(double value);
    // Ordered: kept minGap above the left neighbour and below the right one; then held within the limits. An
    // index outside the knobs is ignored.
    void SetTrackbarValue(int index, double value);
    // 0 for an index outside the knobs.
    double TrackbarValue(int index) const;
    // The knob whose value lies closest to that of bar position x (the leftmost among equals); -1 without knobs.
    int nearestKnob(double x) const;
    // With both neighbours: the knob moved to their mean.
    void centreKnob(int index);
    // The value at bar position x (from the bar's left edge), not held at the ends.
    double valueAt(double x) const;

    void resize(int x, int y, int w, int h);
    // A press inside the bar (enabled, with a knob) grabs the nearest knob and moves it to the pointer.
    void mousePress(int x, int y);
    void mouseMove(int x);
    void mouseRelease() { m_dragging = false; }
    // s: the UI scale (the triangles' size).
    void render(double s);
    void paint(QPainter* painter, double s);

private:
    koru::CImage32 m_background;
    bool m_enabled = true;
    TRect m_rect{0, 0, 100, 10};
    double m_min = 0.0, m_max = 100.0;
    double m_lowerLimit = 0.0, m_upperLimit = 100.0;
    std::vector<double> m_values;
    bool m_dragging = false;
    int m_dragIndex = -1;
    bool m_ordered = true;
    double m_minGap = 1.0;
};

class CTrackbarMapped : public koru::CImageView {
public:
    CTrackbarMapped();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isDragging() const { return m_dragging; }
    const TRect& rect() const { return m_rect; }
    koru::CImage32& background() { return m_background; }

    void clearPoints() { m_map.Clear(); }
    // A pair of (fraction of the width, value), in ascending order.
    void addPoint(double fraction, double value) { m_map.AddPoint(fraction, value); }
    void setMinimum(double value) { m_minValue = value; }
    double minimum() const { return m_minValue; }
    // The value, at least the minimum, and the fill position it maps to; returns the position.
    double setValue(double value);
    double value() const { return m_value; }
    double position() const { return m_position; }

    void resize(int x, int y, int w, int h);
    // setValue again with the current value, so the position follows a new width.
    void revalidate() { setValue(m_value); }
    void mousePress(int x, int y);
    // While dragging: the position (at least 0, not held at the right) and the value mapped from it.
    void mouseMove(int x);
    void mouseRelease() { m_dragging = false; }
    void render();
    void paint(QPainter* painter);

private:
    koru::CImage32 m_background;
    bool m_enabled = true;
    bool m_dragging = false;
    CSliderMap m_map;
    double m_minValue = 999999.0;
    double m_value = 0.0;
    double m_position = 0.0;
    TRect m_rect{0, 0, 100, 10};
};

class CTrackbarStep : public koru::CImageView {
public:
    CTrackbarStep();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isDragging() const { return m_dragging; }
    const TRect& rect() const { return m_rect; }

    // Stored as given; owners call it first.
    void setRange(double min, double max, double value);
    // Held within min..max.
    void setValue(double value);
    double value() const { return m_value; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    // max(1, trunc(max - min) + 1).
    int stepCount() const;
    // The width of one step cell: the image width / the step count, at least 1.
    int stepWidth() const;

    void resize(int x, int y, int w, int h);
    void mousePress(int x, int y);
    // While dragging: the step under the pointer (the position at most the bar's width), held within the range.
    void mouseMove(int x);
    void mouseRelease() { m_dragging = false; }
    void render();
    void paint(QPainter* painter);

private:
    TRect m_rect{0, 0, 100, 10};
    bool m_enabled = true;
    bool m_dragging = false;
    double m_position = 0.0;
    double m_value = 0.0;
    double m_min = 0.0, m_max = 0.0;
};
