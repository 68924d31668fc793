#pragma once
// The comic page guide drawn in window space: bleed, finished and inner frames with centre crosses, one
// page or a spread about the spine, turned with the view about the canvas centre; then printers' crop marks.

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/image/point.h"
#include "core/image/rect.h"
#include "objects/base/comic_guide.h"

struct TGuideView {
    TPointD centre;       // the canvas centre in the window (CanvasToWindow of W / 2, H / 2)
    double zoom = 1.0;
    double angle = 0.0;   // view rotation, radians
    bool mirror = false;
    int width = 0;        // the document
    int height = 0;
    int dpi = 0;
};

constexpr uint32_t kGuideColour = 0xFF4DE2E2u;
constexpr uint8_t kGuideOpacity = 196;
constexpr uint32_t kCropMarkColour = 0xFF000000u;

// One line as drawn: window end points after the turn, on whole pixels.
struct TGuideLine {
    double x0, y0, x1, y1;
    bool doubled;
};

class CComicGuideOverlay {
public:
    CComicGuideOverlay(koru::CImage32& image, const TGuideView& view) : m_image(image), m_view(view) {}

    // Lines whose ends both lie beyond one side of a non-empty clip rectangle are skipped.
    void SetClipRect(const TRect& clip) { m_clip = clip; }

    void DrawComicGuide(const TComicGuide& guide);
    void DrawCenteredGuideRect(double w, double h);
    void DrawGuideRect(double cx, double cy, double w, double h);
    void DrawGuideLine(double x0, double y0, double x1, double y1, uint32_t colour, uint8_t opacity, bool doubled);
    void DrawCropMarks(const TComicGuide& guide);

    // Every line drawn (not skipped) since construction, in order.
    const std::vector<TGuideLine>& DrawnLines() const { return m_lines; }

private:
    void GuideLine(double x0, double y0, double x1, double y1);
    void CentreCross(double x, double y);
    void PageFrames(double cx, double cy, double bleedShift, double ow, double oh, double iw, double ih, double bx);

    koru::CImage32& m_image;
    TGuideView m_view;
    TRect m_clip;
    std::vector<TGuideLine> m_lines;
};
