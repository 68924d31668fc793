#pragma once
// The commands that change how a canvas is looked at: zoom about a window point or the view centre, zoom to a
// factor, fit, centre, rotate, mirror and resize the viewport. Each changes the view transform and then asks
// the view for the matching update, except FitToWindow and ResizeViewport, whose callers update afterwards.

#include <cstdint>

class CCanvasView;

class CViewNavigator {
public:
    explicit CViewNavigator(CCanvasView* owner) : m_owner(owner) {}
    CViewNavigator(const CViewNavigator&) = delete;
    CViewNavigator& operator=(const CViewNavigator&) = delete;

    CCanvasView* GetOwner() const { return m_owner; }

    // The canvas point under (x, y), clamped into the canvas, stays under it (the view centre instead while
    // the zoom-at-view-centre option is on).
    void ZoomInAt(int x, int y);
    void ZoomOutAt(int x, int y);
    // About the view centre, clamped into the canvas.
    void ZoomInCentre();
    void ZoomOutCentre();
    // zoom clamped to the steps' range, not rounded to one.
    void ZoomToKeepCentre(double zoom);
    // 0.99 of the zoom at which the (rotated) canvas fits beside the rulers, pan centred. Nothing in a
    // viewport under 10 pixels. No update.
    void FitToWindow();
    void CenterOnAndUpdate(double cx, double cy);
    // The hand drag: the canvas point to the window point, then a quick render.
    void PlaceCanvasPointQuick(double cx, double cy, int wx, int wy);
    // Radians, normalised into [0, 2 pi). A drag between two non-zero angles renders with the rotating
    // request unless full.
    void SetRotation(double angle, bool full);
    // Angle 0 and mirror off.
    void ResetRotation();
    void ToggleMirror();
    // The navigator's drags: the zoom (clamped to the steps' range) with the canvas point kept at the view
    // centre, or that point brought to the view centre, each with a quick render; the drag's end renders
    // the whole view under the wait cursor.
    void ZoomDrag(double zoom, double cx, double cy);
    void ScrollTo(double cx, double cy);
    void EndViewDrag();
    // Resizes the view while it has a screen image; no redraw.
    void ResizeViewport(int width, int height);

private:
    void ZoomAt(int x, int y, bool in);
    void ZoomCentre(bool in);
    void ClampIntoCanvas(double& x, double& y) const;

    CCanvasView* m_owner;   // not owned
    int64_t m_reserved = 0;
};
