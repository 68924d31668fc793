#pragma once
// The two rulers along the top and left edges of the canvas window: millimetre ticks from the canvas
// origin, longer every 5 and 10, thinned out when they crowd; the horizontal one mirrored with the view.

#include "core/image/image.h"
#include "core/image/point.h"

struct TRulerView {
    TPointD origin;        // the canvas origin in the window (CanvasToWindow of 0, 0)
    double zoom = 1.0;
    bool mirror = false;
    bool rotatedOrMirrored = false;
    int width = 0;         // the document
    int height = 0;
    int dpi = 0;
};

class CRulers {
public:
    // The horizontal ruler w x s(20), the vertical one s(20) x h; sizes below 0 count as 0.
    void ResizeRulers(int w, int h);
    void DrawRulers(const TRulerView& view);

    const koru::CImage32& Horizontal() const { return m_horizontal; }
    const koru::CImage32& Vertical() const { return m_vertical; }
    // The ruler marks, a line across each ruler at these window positions.
    int markX = 0;
    int markY = 0;

private:
    koru::CImage32 m_horizontal{0, 0};
    koru::CImage32 m_vertical{0, 0};
};

// The major step of a ruler n millimetres long: 10, 100 past 99 cm, 1000 past 999 cm.
int RulerMajorStep(int n);
