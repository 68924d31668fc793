#pragma once
// The tone-curve filter's model: the composite curve and the red, green and blue curves, the one being
// edited, and the editor core that edits it. Editing the composite curve makes the three channel curves
// copies of it.

#include <cstdint>

#include "filters/base/edit_curve.h"
#include "ui/panels/curve_view.h"

namespace koru {
class CImage32;
}

class CToneCurveSet {
public:
    static constexpr int kComposite = 0;
    static constexpr int kCurveCount = 4;

    // Every curve back to (0, 0)-(1, 1), the composite one current.
    void Reset();
    // The red, green and blue curves become copies of the composite one.
    void SyncChannels();

    void OnPress(int px, int py, int kind) { m_view.OnPress(Current(), px, py, kind); }
    // While the composite curve is current, copies it into the channels on every move, dragged or not.
    void OnMove(int px, int py);
    void OnRelease() { m_view.OnRelease(); }
    void setSize(int width, int height) { m_view.setSize(width, height); }
    // The grid, the four curves in index order (black, red, green, blue; opaque when current, else at
    // opacity 32) and the current curve's points.
    void Paint(koru::CImage32& image) const;

    // The dialog sets the channel being edited directly; an index outside 0..3 is ignored.
    void setCurrentIndex(int index)
    {
        if (index >= 0 && index < kCurveCount)
            m_current = index;
    }
    int currentIndex() const { return m_current; }
    CEditCurve& Current() { return m_curves[m_current]; }
    const CEditCurve& Curve(int index) const { return m_curves[index]; }
    CEditCurve& Curve(int index) { return m_curves[index]; }
    const CCurveView& view() const { return m_view; }

private:
    CEditCurve m_curves[kCurveCount];
    int m_current = kComposite;
    CCurveView m_view;
};

// The tone-curve dialog's name for the editor model.
using TToneCurveModel = CToneCurveSet;
