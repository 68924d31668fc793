/*
 * Holds an orbit camera and turns camera-space points into viewport pixels. The orbit values are
 * the source of the view: UpdateEye derives the eye from them, so it must run after a direct
 * change to yaw, pitch, target or distance. GetViewMatrix then reads the eye and angles. Project
 * works from values saved by SetViewport, so a new roll or field of view shows only after the next
 * SetViewport call.
 */
#include "objects/base/renderer3d.h"

#include <cmath>

#include "core/util/numeric.h"

C3DRenderer::C3DRenderer() { ResetCamera(); }

void C3DRenderer::ResetCamera()
{
    yaw = 0.0;
    pitch = -kPi / 6.0;
    roll = 0.0;
    fieldOfView = 90.0;
    target = TVector3();
    distance = 600.0;
    UpdateEye();
}

void C3DRenderer::UpdateEye()
{
    TVector3 d(0.0, 0.0, 1.0);
    d.RotateX(pitch);
    d.RotateY(yaw);
    eye = target - d * distance;
}

void C3DRenderer::InitCamera()
{
    eye = TVector3();
    target = TVector3();
    ResetCamera();
}

void C3DRenderer::SetViewport(const TRect& viewport)
{
    m_viewport = viewport;
    const double w = viewport.w / 10.0, h = viewport.h / 10.0;
    // The result is the diagonal: 640 x 480 gives 10 * sqrt(64² + 48²) = 800. At 90 degrees the
    // focal factor is 1, so without roll a point with x = z lands 800 pixels right of centre.
    m_projScale = 10.0 * std::sqrt(w * w + h * h);
    m_focal = 1.0;
    if (fieldOfView > 0.0 && fieldOfView < 180.0)
        m_focal = std::tan(kPi / 2.0 - fieldOfView / 2.0 * kPi / 180.0);
    m_projRoll = roll;
}

TMatrix4 C3DRenderer::GetViewMatrix() const
{
    return TMatrix4::MakeTranslation(-eye.x, -eye.y, -eye.z) * TMatrix4::MakeRotationY(-yaw) *
           TMatrix4::MakeRotationX(-pitch);
}

TPointD C3DRenderer::Project(const TVector3& p) const
{
    double u = 0.0, v = 0.0;
    if (m_focal != 0.0 && p.z != 0.0) {
        u = p.x / (p.z / m_focal);
        v = p.y / (p.z / m_focal);
    }
    if (m_projRoll != 0.0) {
        const double c = std::cos(m_projRoll), s = std::sin(m_projRoll);
        const double ru = u * c - v * s;
        v = u * s + v * c;
        u = ru;
    }
    // Camera y points up but pixel rows grow downwards, hence the minus.
    return TPointD(m_viewport.w * 0.5 + m_viewport.x + u * m_projScale,
                   m_viewport.h * 0.5 + m_viewport.y - v * m_projScale);
}

bool C3DRenderer::ClipSegmentToNear(TVector3& a, TVector3& b) const
{
    if (a.z < kNearDepth && b.z < kNearDepth)
        return false;
    if (a.z >= kNearDepth && b.z >= kNearDepth)
        return true;
    // The nearer end is moved in place, so the caller's a and b keep their order. Depths -2 and 6
    // give the fraction 4 / 8, the midpoint.
    TVector3& n = a.z < b.z ? a : b;
    const TVector3& f = a.z < b.z ? b : a;
    if (n.z != f.z) {
        n = n + (f - n) * ((kNearDepth - n.z) / (f.z - n.z));
        // Removes rounding error, so the cut end passes a later near-depth test.
        n.z = kNearDepth;
    }
    return true;
}

void C3DRenderer::SetCamera(const T3DCamera& c)
{
    target.Set(c.ax, c.ay, c.az);
    distance = c.distance;
    pitch = c.rx;
    yaw = c.ry;
    roll = c.rz;
    fieldOfView = c.angle;
    UpdateEye();
}

T3DCamera C3DRenderer::GetCamera() const
{
    T3DCamera c;
    c.ax = target.x;
    c.ay = target.y;
    c.az = target.z;
    c.distance = distance;
    c.rx = pitch;
    c.ry = yaw;
    c.rz = roll;
    c.angle = fieldOfView;
    return c;
}

bool C3DRenderer::CameraEquals(const T3DCamera& c) const
{
    return distance == c.distance && pitch == c.rx && yaw == c.ry && roll == c.rz && target.x == c.ax &&
           target.y == c.ay && target.z == c.az && fieldOfView == c.angle;
}

void C3DRenderer::CopyCamera(const C3DRenderer& source)
{
    if (&source == this)
        return;
    eye = source.eye;
    yaw = source.yaw;
    pitch = source.pitch;
    roll = source.roll;
    fieldOfView = source.fieldOfView;
    target = source.target;
    distance = source.distance;
    // Replaces the eye copied above with one derived from the copied orbit.
    UpdateEye();
    culling = source.culling;
    shadowing = source.shadowing;
}

void C3DRenderer::SetMarkerImage(int which, const koru::CImage32* image)
{
    // Only the pointer is kept, so the image must outlive its use here.
    if (which >= 0 && which < kMarkerCount)
        m_markers[which] = image;
}
