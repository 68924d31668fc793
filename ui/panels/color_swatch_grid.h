#pragma once
// The HSV colour picker model behind the colour panel and the background and layer colour pickers: a
// saturation/value square with a hue bar at its right (mode 0) or inside a hue ring (mode 1). It lays
// itself out for a widget size, follows the mouse and paints itself into its own display image; it knows
// nothing of widgets. All coordinates are widget pixels.

#include <cstdint>

#include "core/image/display_image.h"
#include "core/image/image.h"
#include "core/image/rect.h"

// The square for the hue colour: white at the top left, the hue at the top right, black along the bottom;
// x runs from grey to the hue, y from value 1 to value 0.
void BuildSatValSquare(koru::CImage32& image, uint32_t hueColour);
// The picker's marker at (x, y): a grey ring (darker on light colours), a white ring and the pixel's own
// colour in the middle, radii 7, 6 and 4 times the UI scale.
void DrawPickerMarker(koru::CImage32& image, int x, int y, double scale);

class CColorSwatchGrid {
public:
    static constexpr int kModeBar = 0;
    static constexpr int kModeWheel = 1;

    CColorSwatchGrid() = default;
    CColorSwatchGrid(const CColorSwatchGrid&) = delete;
    CColorSwatchGrid& operator=(const CColorSwatchGrid&) = delete;

    // Lays the model out for a widget of w x h at UI scale s; a widget too narrow for the square lays out
    // nothing (the view still takes the size).
    void resize(int w, int h, double s);
    // Hue 0 (red), the square's bottom-left pixel (black), no drag; the images rebuilt.
    void reset();
    // Stores the colour unchanged and moves the hue and the square position to the pixel that shows it
    // best (the first of equal candidates).
    void setColor(uint32_t colour);
    uint32_t color() const { return m_colour; }
    // Clamped to 0..1.
    void setMode(int mode) { m_mode = mode < kModeBar ? kModeBar : mode > kModeWheel ? kModeWheel : mode; }
    int mode() const { return m_mode; }

    // A press on the square or the hue part starts a drag; press and move end by taking the colour of the
    // square's pixel under the marker (alpha 255), dragging or not.
    void mousePress(int x, int y);
    void mouseMove(int x, int y);
    void mouseRelease() { m_dragSquare = m_dragHue = false; }
    // The whole view on the background colour.
    void render(uint32_t background);
    // The square (when rebuildHue is set or the hue is dragged) and the display images again.
    void refresh(bool rebuildHue);

    bool isUserSet() const { return m_userSet; }
    bool isDraggingSquare() const { return m_dragSquare; }
    bool isDraggingHue() const { return m_dragHue; }
    bool isDragging() const { return m_dragSquare || m_dragHue; }
    koru::CImageView& view() { return m_view; }
    const koru::CImageView& view() const { return m_view; }
    const koru::CImage32& square() const { return m_square; }
    const koru::CImage32& hueBar() const { return m_hueBar; }
    const koru::CImage8& ringMask() const { return m_ringMask; }
    const koru::CImage32& ringImage() const { return m_ringImage; }
    const TRect& squareRect() const { return m_squareRect; }
    const TRect& hueRect() const { return m_hueRect; }
    int hueRow() const { return m_hueRow; }
    int posX() const { return m_posX; }
    int posY() const { return m_posY; }
    double hueAngle() const { return m_hueAngle; }
    // Wheel mode: the ring's side m and thickness t.
    int ringSize() const { return m_ringSize; }
    int ringThickness() const { return m_ringThickness; }
    // The hue in degrees that the wheel's square shows for the stored angle.
    double wheelHue() const;
    // Where render puts the ring's marker.
    void ringMarkerPosition(int* x, int* y) const;

private:
    bool InSquare(int x, int y) const;
    uint32_t HueBarColour(int row) const;
    uint32_t WheelHueColour() const;
    // The square for the hue scanned for the pixel nearest to the colour; false on an empty square.
    bool NearestInSquare(uint32_t hueColour, uint32_t colour, int64_t* best, int* bestX, int* bestY);

    int m_mode = kModeBar;
    uint32_t m_colour = 0xFF000000u;
    koru::CImageView m_view;
    double m_scale = 1.0;
    koru::CImage32 m_hueBar;
    koru::CImage32 m_square;
    koru::CImage32 m_squareView;
    koru::CImage32 m_hueBarView;
    koru::CImage8 m_ringMask;
    koru::CImage32 m_ringImage;
    koru::CImage32 m_frame;
    bool m_userSet = false;
    TRect m_hueRect;
    TRect m_squareRect;
    int m_hueRow = 0;
    int m_posX = 0;
    int m_posY = 0;
    double m_hueAngle = 0.0;
    bool m_dragSquare = false;
    bool m_dragHue = false;
    int m_barWidth = 0;
    int m_ringSize = 0;
    int m_ringThickness = 0;
    bool m_laidOut = false;
};
