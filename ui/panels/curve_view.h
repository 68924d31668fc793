#pragma once
// The core of a curve editor: maps between editor pixels and curve coordinates (0..1 both ways, y up) and
// turns presses and drags into edits of one CEditCurve; and the painters that draw an editor into a
// 32-bit image. No Qt: the widgets forward their mouse events here and choose the cursor from the hit tests.

#include <cstdint>

#include "filters/base/edit_curve.h"

namespace koru {
class CImage32;
}

class CCurveView {
public:
    // A press that edits; other kinds only mark the button down.
    static constexpr int kPressEdit = 1;
    // The grab radius in editor pixels: 7 / width for presses, 7 / 256 for the hit tests.
    static constexpr double kGrabPixels = 7.0;

    void setSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Near the curve: grabs the nearest control point when it lies within the radius, else inserts a point
    // there (held 0.0001 inside its neighbours; none where they leave no room) and grabs it; then moves it
    // as OnMove does. Far from the curve nothing is edited.
    void OnPress(CEditCurve& curve, int px, int py, int kind);
    // The grabbed point follows, clamped into the square and kept between its neighbours (0.0001 short of
    // them); an inner point dragged out of the square is removed and the drag ends.
    void OnMove(CEditCurve& curve, int px, int py);
    void OnRelease()
    {
        m_pressed = false;
        m_dragging = false;
    }

    bool HitPoint(const CEditCurve& curve, int px, int py) const;
    bool HitCurve(const CEditCurve& curve, int px, int py) const;

    bool isPressed() const { return m_pressed; }
    bool isDragging() const { return m_dragging; }
    int dragIndex() const { return m_dragIndex; }

    // Curve coordinates of a mouse position as presses and drags read it: (px / W, (H - py - 1) / H).
    double CurveX(int px) const { return double(px) / m_width; }
    double CurveY(int py) const { return double(m_height - py - 1) / m_height; }

private:
    int m_width = 256;
    int m_height = 256;
    bool m_pressed = false;
    bool m_dragging = false;
    int m_dragIndex = 0;
};

// The Euclidean distance from (x, y) to the curve's sampled polyline (its segments and their ends).
double CurvePolylineDistance(const CEditCurve& curve, double x, double y);

// White, with a vertical and a horizontal line through the middle in black at opacity 32.
void DrawCurveGrid(koru::CImage32& image);
// The curve's 256-entry table, one pixel a column blended alpha-locked at the opacity; a column more than
// one row away from the previous one is filled up to it, so steep parts stay connected.
void DrawCurve(koru::CImage32& image, const CEditCurve& curve, uint32_t colour, uint8_t opacity);
// A 6 x 6 black square on each control point; the two end points also get a white 2 x 2 centre.
void DrawCurvePoints(koru::CImage32& image, const CEditCurve& curve);
