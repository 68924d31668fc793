#pragma once
// The camera and the software wireframe renderer of a 3D stage. The camera orbits its target: yaw and
// pitch turn the eye around it at the distance, the roll turns the projected image. Render draws the
// stage's objects back to front as edges and grid lines with a horizon, axis markers and vanishing guides
// for the current object, and drops every face onto the ground into a separate shadow image; PickObject
// finds the object under a viewport point. Camera space has +x right, +y up and +z forward.

#include <cstdint>
#include <vector>

#include "core/image/image.h"
#include "core/image/line_clipped.h"
#include "core/image/point.h"
#include "core/image/rect.h"
#include "objects/base/math3d.h"
#include "objects/base/object3d.h"

class C3DObjectList;

class C3DRenderer {
public:
    static constexpr double kNearDepth = 2.0;
    // The horizon's far point and the stage floor's sort key.
    static constexpr double kFar = 999999999.9;
    // The shadow image's ground colour, and how far a shadowed pixel moves toward the shadow's colour.
    static constexpr uint32_t kShadowKey = 0xFFFF0000u;
    static constexpr uint8_t kShadowOpacity = 16;
    enum : int { kMarkerX = 0, kMarkerY, kMarkerZ, kMarkerCount };

    // ---- Camera ----
    TVector3 eye;
    double yaw = 0.0;    // ry
    double pitch = 0.0;  // rx
    double roll = 0.0;   // rz, applied to the projected image
    double fieldOfView = 90.0;  // degrees
    TVector3 target;
    double distance = 600.0;

    // The vanishing points (viewport pixels) and parallel screen directions (radians) of the current
    // object's faces from the last Render, read by the 3D snap ruler.
    std::vector<TPointD> vanishPoints;
    std::vector<double> parallelAngles;
    // Objects other than the current one drawn paler.
    bool dimUnselected = false;
    bool culling = false;
    bool shadowing = true;

    C3DRenderer();
    C3DRenderer(const C3DRenderer&) = delete;
    C3DRenderer& operator=(const C3DRenderer&) = delete;

    // Yaw 0, pitch -30 degrees, roll 0, 90 degrees, target 0, distance 600; then the eye.
    void ResetCamera();
    // eye = target - distance x (0, 0, 1) turned by the pitch, then the yaw.
    void UpdateEye();
    // Eye and target 0, then ResetCamera: a renderer that serves as a camera only.
    void InitCamera();
    // Stores the viewport and derives the projection scale (its diagonal), focal factor and roll.
    void SetViewport(const TRect& viewport);
    // T(-eye) x Ry(-yaw) x Rx(-pitch); the roll is left to Project.
    TMatrix4 GetViewMatrix() const;
    // Viewport pixels of a camera-space point; depth 0 projects to the centre. Nothing is rejected here.
    TPointD Project(const TVector3& p) const;
    // Cuts the segment at the near plane; false when both ends lie in front of it.
    bool ClipSegmentToNear(TVector3& a, TVector3& b) const;
    void SetCamera(const T3DCamera& camera);
    T3DCamera GetCamera() const;
    // Every value equal, exactly.
    bool CameraEquals(const T3DCamera& camera) const;
    // The view and the culling and shadowing options; not the viewport, list or images.
    void CopyCamera(const C3DRenderer& source);

    // ---- Drawing and picking ----
    void SetObjectList(C3DObjectList* list) { m_list = list; }
    C3DObjectList* GetObjectList() const { return m_list; }
    bool GetCulling() const { return culling; }
    void SetCulling(bool on) { culling = on; }
    bool GetShadowing() const { return shadowing; }
    void SetShadowing(bool on) { shadowing = on; }
    // The marker drawn on the current object's width (x), height (y) or depth (z) edge; not owned.
    void SetMarkerImage(int which, const koru::CImage32* image);
    const std::vector<TPointD>& GetVanishPoints() const { return vanishPoints; }
    const std::vector<double>& GetParallelAngles() const { return parallelAngles; }
    const TRect& GetViewport() const { return m_viewport; }

    // The picture (filled by the caller) and, when given, the shadow image (filled with the key
    // 0xFFFF0000), both of the viewport's size. Nothing without a list.
    void Render(koru::CImage32& picture, koru::CImage32* shadow, const TRect& viewport);
    void DrawObject(koru::CImage32* picture, const TRect& viewport, const C3DObject& object, bool selected);
    void DrawShadow(koru::CImage32* shadow, const TRect& viewport, const C3DObject& object, bool selected);
    // The object nearest by a face's mean depth under (x, y); else the stage floor, or -1.
    int PickObject(const TRect& viewport, int x, int y);
    // The shadow image blended onto the picture at (x, y): key kShadowKey, kShadowOpacity (op 61).
    static void BlendShadow(koru::CImage32& picture, int x, int y, const koru::CImage32& shadow);

    // The object's model matrix times the view matrix, the billboard turning it with the camera.
    TMatrix4 ModelViewMatrix(const C3DObject& object, const TMatrix4& view) const;
    void DrawEdge(koru::CImage32& picture, TVector3 a, TVector3 b, uint32_t colour, int width) const;
    // N - 1 lines between the points splitting A -> B and C -> D into N parts; every tenth darker.
    void DrawGridLines(koru::CImage32& picture, const TVector3& a, const TVector3& b, const TVector3& c,
                       const TVector3& d, uint32_t colour, int n) const;
    void DrawAxisMarker(koru::CImage32& picture, const TVector3& a, const TVector3& b, int which) const;
    // Nothing when a point lies nearer than the near plane.
    void FillProjectedPolygon(koru::CImage32& image, const TVector3* q, int n, uint32_t colour) const;

private:
    C3DObjectList* m_list = nullptr;  // not owned
    const koru::CImage32* m_markers[kMarkerCount] = {nullptr, nullptr, nullptr};  // not owned
    TRect m_viewport = TRect(0, 0, 640, 480);
    double m_projScale = 0.0;
    double m_focal = 1.0;
    double m_projRoll = 0.0;
};

// A line of width 1 (DrawLineClipped) or 2 (DrawLineThick).
void DrawLineOfWidth(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                     uint8_t opacity, int width);
// The line drawn twice, the second copy one pixel further along the minor axis.
inline void DrawLineThick(koru::CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                          uint8_t opacity)
{
    DrawDoubledLine(image, x0, y0, x1, y1, colour, opacity);
}
