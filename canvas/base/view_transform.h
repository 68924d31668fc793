#pragma once
// The pan, zoom, rotation and mirror of a canvas view, and the display-pyramid level its zoom reads from.
// The conversions between window and canvas pixels that use it are members of the view (canvas_view.h).

#include <vector>

class CCanvasView;

// What GetPyramidLevel gives: the level's scale 0.5^level, the residual zoom / scale, the level (0..9, or
// -1 when the zoom is at or below 1 / 1024).
struct TPyramidLevel {
    double scale = 1.0;
    double residual = 1.0;
    int level = 0;
};

// The sizes the conversions need: canvas W x H, viewport Vw x Vh and screen image Sw x Sh (kept equal to
// the viewport by the view).
struct TViewGeometry {
    int canvasWidth = 0, canvasHeight = 0;
    int viewWidth = 0, viewHeight = 0;
    int screenWidth = 0, screenHeight = 0;
};

class CViewTransform {
public:
    static constexpr double kTwoPi = 6.283185307179586;
    // The first and last of the default zoom steps.
    static constexpr double kMinZoom = 0.015625;
    static constexpr double kMaxZoom = 64.0;

    // owner gives the zoom steps (its view options); without one the default steps serve.
    explicit CViewTransform(const CCanvasView* owner = nullptr) : m_owner(owner) {}
    CViewTransform(const CViewTransform&) = delete;
    CViewTransform& operator=(const CViewTransform&) = delete;

    double GetPanX() const { return m_panX; }
    double GetPanY() const { return m_panY; }
    double GetAngle() const { return m_angle; }
    double GetZoom() const { return m_zoom; }
    double GetXFactor() const { return m_xFactor; }
    double GetYFactor() const { return m_yFactor; }
    void SetPan(double x, double y)
    {
        m_panX = x;
        m_panY = y;
    }
    void PanBy(double dx, double dy)
    {
        m_panX += dx;
        m_panY += dy;
    }
    // Adds an offset given in screen axes to the pan; the new pan y.
    double PanByRotated(double dx, double dy);
    // Clamped to [first step, last step].
    void SetZoom(double zoom);
    // The next step above or below; a zoom between two steps moves to the upper or lower one.
    void ZoomIn();
    void ZoomOut();
    // Normalised into [0, 2 pi]; 2 pi itself stays.
    void SetAngle(double radians);
    void Rotate(double delta) { SetAngle(m_angle + delta); }
    void RotateBy(double delta) { Rotate(delta); }
    void SetMirror(bool on) { m_xFactor = on ? -1.0 : 1.0; }
    bool IsMirroredX() const { return m_xFactor != 1.0; }
    bool IsRotatedOrMirrored() const { return m_angle != 0.0 || m_xFactor != 1.0 || m_yFactor != 1.0; }
    // Pan, zoom, angle and both factors (not the owner).
    void CopyFrom(const CViewTransform& other);
    // Below zoom 1 both pan values are cut toward zero to whole numbers.
    void RoundPanIfZoomedOut();
    TPyramidLevel GetPyramidLevel() const;
    TPyramidLevel GetLevel() const { return GetPyramidLevel(); }
    // w' = w x zoom, h' = h x zoom, then grown by a negative x or y.
    void ScaledExtent(int x, int y, int w, int h, double& outW, double& outH) const;

    // The conversions without rotation or mirror.
    void WindowToCanvasFlat(const TViewGeometry& g, double wx, double wy, double& cx, double& cy) const;
    void CanvasToWindowFlat(const TViewGeometry& g, double cx, double cy, double& wx, double& wy) const;
    // The full conversions; exact inverses of each other.
    void WindowToCanvas(const TViewGeometry& g, double wx, double wy, double& cx, double& cy) const;
    void CanvasToWindow(const TViewGeometry& g, double cx, double cy, double& wx, double& wy) const;

    // The zoom steps in use.
    const std::vector<double>& GetZoomSteps() const;

private:
    const CCanvasView* m_owner = nullptr;  // not owned
    double m_panX = 0.0;
    double m_panY = 0.0;
    double m_zoom = 1.0;
    double m_angle = 0.0;
    double m_xFactor = 1.0;
    double m_yFactor = 1.0;
};
