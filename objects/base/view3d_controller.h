#pragma once
// The model of the 3D dialog's viewport: composes its picture (checkerboard, the stage at the render size
// fitted and centred, shadows, frame and the rotation sliders) and turns mouse drags and wheel notches into
// camera orbit, pan and zoom, object moves and rotations, and picks. The widgets only forward Qt events.
// Keys are read through IsKeyDown (Space, Ctrl, Alt).

#include "core/image/display_image.h"
#include "core/image/image.h"
#include "core/image/rect.h"

class C3DObject;
class C3DObjectList;
class C3DRenderer;
class QPainter;

// Camera steps by the distance (its magnitude): wheel zoom, pan per pixel and object move per pixel.
double ZoomStep(double distance);
double PanStep(double distance);
double MoveStep(double distance);

class C3DViewController {
public:
    enum : int { kModeSelect = 0, kModeMove = 1, kModeRotate = 2 };
    enum : int { kButtonLeft = 1, kButtonRight = 2 };

    // Not owned; its markers become the viewport's axis images, scaled for the display.
    C3DViewController(C3DRenderer* renderer, double uiScale);
    ~C3DViewController();
    C3DViewController(const C3DViewController&) = delete;
    C3DViewController& operator=(const C3DViewController&) = delete;

    // The stage's render size (640 x 480 until the dialog sets it from the material).
    void SetRenderSize(int w, int h) { m_renderSize = TRect(0, 0, w, h); }
    const TRect& GetRenderSize() const { return m_renderSize; }
    // The canvas under the stage, drawn behind the objects; not owned, may be null.
    void SetBackground(const koru::CImage32* background) { m_background = background; }
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    void SetCameraMode(bool on) { m_cameraMode = on; }
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }
    const koru::CImageView& GetViewImage() const { return m_view; }
    const koru::CImage32& GetRenderImage() const { return m_render; }

    // The render size scaled to fit W x H, keeping its aspect.
    TRect GetFitSize(int widgetW, int widgetH) const;
    void Resize(QPainter* painter, int widgetW, int widgetH);
    // Composes the picture anew (nothing while there is no current object) and draws it when painted.
    void Redraw(QPainter* painter);
    void Paint(QPainter* painter) const;
    void MousePress(QPainter* painter, int x, int y, int button);
    void MouseMove(QPainter* painter, int x, int y);
    void MouseRelease();
    void WheelCloser(QPainter* painter);
    void WheelFarther(QPainter* painter);
    // The names the 3D dialog uses.
    void MouseDown(QPainter* painter, int x, int y, int button) { MousePress(painter, x, y, button); }
    void MouseUp() { MouseRelease(); }
    void ZoomIn(QPainter* painter) { WheelCloser(painter); }
    void ZoomOut(QPainter* painter) { WheelFarther(painter); }
    // The object under a widget point, or -1.
    int PickAt(int x, int y) const;

    TRect GetYawSliderRect() const;
    TRect GetPitchSliderRect() const;
    TRect GetRollSliderRect() const;
    // The angle a slider position gives: 90 pixels from the middle are half a turn, within -pi..pi.
    static double SliderAngle(int position, int origin, int length);

    // (camera mode or Space) and not Ctrl, or Alt and not Ctrl.
    bool IsCameraKeyDown() const;
    // Space and Ctrl, or Alt and Ctrl.
    bool IsZoomKeyDown() const;
    // Rotate mode and an object that is neither a billboard, the stage floor nor a camera.
    bool CanRotate(const C3DObject& object) const;

private:
    C3DObjectList* List() const;
    C3DObject* Current() const;
    // Left corner of the render area in the view.
    int RenderX() const { return m_view.Width() / 2 - m_render.Width() / 2; }
    int RenderY() const { return m_view.Height() / 2 - m_render.Height() / 2; }
    void DrawSliders(const C3DObject& object);
    void LoadMarkers();

    C3DRenderer* m_renderer;  // not owned
    double m_uiScale;
    koru::CImageView m_view;
    koru::CImage32 m_render;
    koru::CImage32 m_shadow;
    const koru::CImage32* m_background = nullptr;  // not owned
    TRect m_renderSize = TRect(0, 0, 640, 480);
    bool m_changed = false;
    bool m_pressed = false;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_button = kButtonLeft;
    bool m_cameraMode = false;
    bool m_yawDrag = false;
    bool m_pitchDrag = false;
    bool m_rollDrag = false;
    int m_mode = kModeSelect;
    koru::CImage32 m_markers[3];
};
