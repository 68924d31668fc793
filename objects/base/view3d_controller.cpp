/*
 * Edits the renderer's camera and the list's current object in place, and composes the result into
 * a view image of the widget's size. A press stores the pointer position and any grabbed slider,
 * MouseMove turns the distance from the stored position into a change, and release ends the drag.
 * Handled drags and wheel steps finish in Redraw, which renders the stage off screen and then lays
 * shadow, frame and sliders over it in the view. Resize must run before the picture is useful,
 * because the images start at 8 x 8. m_changed is raised here but cleared through SetChanged
 * alone.
 */
#include "objects/base/view3d_controller.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/line_clipped.h"
#include "core/image/picture_file.h"
#include "core/util/numeric.h"
#include "core/util/progress.h"
#include "objects/base/object3d_list.h"
#include "objects/base/renderer3d.h"

namespace {

// Each row holds an exclusive upper limit and the step below it. The first matching row wins, so
// limits must ascend and n must equal the row count.
double View3DStep(double distance, const double (*table)[2], int n, double otherwise)
{
    // The magnitude is used because zooming in subtracts from the distance without a lower bound
    // here.
    const double d = std::fabs(distance);
    for (int i = 0; i < n; ++i)
        if (d < table[i][0])
            return table[i][1];
    return otherwise;
}

}  // namespace

// Resources of a static library are registered by hand, outside any namespace.
static void View3DInitMarkerResources() { Q_INIT_RESOURCE(obj3d_markers); }

// A limit belongs to the next row: 99 gives 5, 100 gives 10, and 2000 or more gives 100.
double ZoomStep(double distance)
{
    static const double kTable[][2] = {{10, 1}, {30, 2}, {100, 5}, {400, 10}, {600, 15}, {800, 20}, {2000, 40}};
    return View3DStep(distance, kTable, 7, 100);
}

double PanStep(double distance)
{
    static const double kTable[][2] = {{10, 0.1}, {30, 0.25}, {100, 0.5}, {500, 1}, {1000, 2}};
    return View3DStep(distance, kTable, 5, 5);
}

double MoveStep(double distance)
{
    static const double kTable[][2] = {{300, 0.25}, {1000, 1}, {3000, 2}};
    return View3DStep(distance, kTable, 3, 5);
}

// LoadMarkers needs the renderer and the scale, so it runs in the body, after both are set.
C3DViewController::C3DViewController(C3DRenderer* renderer, double uiScale)
    : m_renderer(renderer), m_uiScale(uiScale), m_view(8, 8), m_render(8, 8), m_shadow(8, 8)
{
    LoadMarkers();
}

// The renderer holds pointers into m_markers, so it must outlive this object, and the pointers are
// withdrawn before the images are destroyed.
C3DViewController::~C3DViewController()
{
    if (m_renderer)
        for (int i = 0; i < C3DRenderer::kMarkerCount; ++i)
            m_renderer->SetMarkerImage(i, nullptr);
}

void C3DViewController::LoadMarkers()
{
    static std::once_flag once;
    // The marker paths resolve only once the resource is registered; call_once keeps this to a
    // single registration however many controllers are made.
    std::call_once(once, View3DInitMarkerResources);
    static const char* const kPaths[3] = {":/images/obj3d_x.png", ":/images/obj3d_y.png", ":/images/obj3d_z.png"};
    for (int i = 0; i < 3; ++i) {
        koru::CImage32 image(0, 0);
        if (!LoadImage32(QString::fromLatin1(kPaths[i]), image))
            continue;
        // Sizes truncate, so 15 pixels at scale 1.5 become 22; the minimum of 1 keeps a small
        // scale from giving an empty image.
        const int w = std::max(1, int(image.Width() * m_uiScale)), h = std::max(1, int(image.Height() * m_uiScale));
        if (w == image.Width() && h == image.Height())
            m_markers[i] = image;
        else if (!m_markers[i].Resize(w, h) || !m_markers[i].StretchCopyAll(image))
            continue;
        if (m_renderer)
            m_renderer->SetMarkerImage(i, &m_markers[i]);
    }
}

C3DObjectList* C3DViewController::List() const { return m_renderer ? m_renderer->GetObjectList() : nullptr; }

C3DObject* C3DViewController::Current() const
{
    const C3DObjectList* list = List();
    return list ? list->GetCurrent() : nullptr;
}

TRect C3DViewController::GetFitSize(int widgetW, int widgetH) const
{
    return GetFitRect(widgetW, widgetH, m_renderSize.w, m_renderSize.h);
}

void C3DViewController::Resize(QPainter* painter, int widgetW, int widgetH)
{
    // The render and shadow images take the same fitted size because Redraw lays both at one
    // offset; the view takes the whole widget.
    const TRect fit = GetFitSize(widgetW, widgetH);
    m_render.Resize(fit.w, fit.h);
    m_shadow.Resize(fit.w, fit.h);
    m_view.Resize(widgetW, widgetH);
    Redraw(painter);
}

int C3DViewController::PickAt(int x, int y) const
{
    if (!m_renderer)
        return -1;
    // Undoes the centring of RenderX and RenderY: with an 800-pixel view and a 640-pixel stage,
    // widget x 100 becomes 320 + 100 - 400 = 20. Points beside the stage are passed on unclamped.
    const int w = m_render.Width(), h = m_render.Height();
    return m_renderer->PickObject(TRect(0, 0, w, h), w / 2 + x - m_view.Width() / 2, h / 2 + y - m_view.Height() / 2);
}

// ---- Sliders ----

TRect C3DViewController::GetYawSliderRect() const
{
    // The scaled sizes are truncated one by one. At scale 1 in an 800-pixel view the yaw slider
    // spans x 590 to 770, and the pitch slider starts at x 770 just below it.
    const int s10 = int(10 * m_uiScale), s20 = int(20 * m_uiScale), s180 = int(180 * m_uiScale);
    return TRect(m_view.Width() - s20 - s180 - s10, s10, s180, s20);
}

TRect C3DViewController::GetPitchSliderRect() const
{
    const int s10 = int(10 * m_uiScale), s20 = int(20 * m_uiScale), s180 = int(180 * m_uiScale);
    return TRect(m_view.Width() - s20 - s10, s20 + s10, s20, s180);
}

TRect C3DViewController::GetRollSliderRect() const
{
    const int s10 = int(10 * m_uiScale), s20 = int(20 * m_uiScale), s180 = int(180 * m_uiScale);
    return TRect(s10, m_view.Height() - s20 - s10, s180, s20);
}

double C3DViewController::SliderAngle(int position, int origin, int length)
{
    // With origin 590 and length 180 the middle is 680, so position 725 gives 45 / 90 * pi, a
    // quarter turn. The clamp holds the angle when a drag runs past the end.
    const double a = double(position - length / 2 - origin) / 90.0 * kPi;
    return std::clamp(a, -kPi, kPi);
}

// ---- Keys ----

bool C3DViewController::IsCameraKeyDown() const
{
    const bool ctrl = IsKeyDown(kKeyControl);
    return ((m_cameraMode || IsKeyDown(kKeySpace)) && !ctrl) || (IsKeyDown(kKeyAlt) && !ctrl);
}

// Shares Space and Alt with IsCameraKeyDown; Ctrl decides between them, so the two are never true
// together.
bool C3DViewController::IsZoomKeyDown() const
{
    const bool ctrl = IsKeyDown(kKeyControl);
    return (IsKeyDown(kKeySpace) && ctrl) || (IsKeyDown(kKeyAlt) && ctrl);
}

// Guards yaw. Pitch and roll use a weaker test in the mouse code, which still lets a billboard
// tilt.
bool C3DViewController::CanRotate(const C3DObject& o) const
{
    return m_mode == kModeRotate && !o.billboard && !o.IsStageFloor() && o.kind != C3DObject::kKindCamera;
}

// ---- Mouse and wheel ----

void C3DViewController::MousePress(QPainter* painter, int x, int y, int button)
{
    // Any button other than the right one acts as the left.
    m_button = button == kButtonRight ? kButtonRight : kButtonLeft;
    m_lastX = x;
    m_lastY = y;
    m_pressed = true;
    C3DObjectList* list = List();
    // In rotate mode a left press grabs a slider, while a right press on one resets its angle to
    // zero.
    if (m_mode == kModeRotate) {
        const bool yaw = GetYawSliderRect().Contains(x, y), pitch = GetPitchSliderRect().Contains(x, y),
                   roll = GetRollSliderRect().Contains(x, y);
        if (m_button == kButtonLeft) {
            m_yawDrag = yaw;
            m_pitchDrag = pitch;
            m_rollDrag = roll;
        } else if (C3DObject* o = Current()) {
            // The same objects the sliders turn: the stage floor and cameras are never rotated.
            const bool turnable = !o->IsStageFloor() && o->kind != C3DObject::kKindCamera;
            if (yaw && CanRotate(*o))
                o->ry = 0.0;
            if (pitch && turnable)
                o->rx = 0.0;
            if (roll && turnable)
                o->rz = 0.0;
            m_changed = m_changed || ((yaw && CanRotate(*o)) || ((pitch || roll) && turnable));
        }
    }
    // With Alt, Ctrl or Space held the press belongs to a camera or zoom drag, so the selection
    // stays.
    if (m_mode == kModeSelect && list && !IsKeyDown(kKeyAlt) && !IsKeyDown(kKeyControl) && !IsKeyDown(kKeySpace)) {
        int i = PickAt(x, y);
        if (i != list->GetCurrentIndex()) {
            // A press on empty space selects the stage floor; if there is none, the range check
            // below leaves the selection alone.
            if (i == -1)
                i = list->FindStageFloor();
            if (i >= 0 && i < list->GetCount()) {
                list->SetCurrentIndex(i);
                list->SelectOnly(i);
            }
        }
    }
    // The stored position equals this one, so camera and object stay put, but a grabbed slider
    // jumps to the pointer at once and the picture is redrawn.
    MouseMove(painter, x, y);
}

void C3DViewController::MouseMove(QPainter* painter, int x, int y)
{
    C3DObject* o = Current();
    if (!m_pressed || !o || !m_renderer)
        return;
    C3DRenderer& r = *m_renderer;
    const int dx = x - m_lastX, dy = y - m_lastY;
    const bool turnable = m_mode == kModeRotate && !o->IsStageFloor() && o->kind != C3DObject::kKindCamera;
    if (m_yawDrag && CanRotate(*o)) {
        const TRect s = GetYawSliderRect();
        // Yaw is negated here and in the opposite sense to pitch and roll; DrawSliders mirrors
        // these signs, so they must change together.
        o->ry = -SliderAngle(x, s.x, s.w);
        m_changed = true;
    }
    if (m_pitchDrag && turnable) {
        const TRect s = GetPitchSliderRect();
        o->rx = SliderAngle(y, s.y, s.h);
        m_changed = true;
    }
    if (m_rollDrag && turnable) {
        const TRect s = GetRollSliderRect();
        o->rz = SliderAngle(x, s.x, s.w);
        m_changed = true;
    }

    if (IsCameraKeyDown()) {
        if (m_button == kButtonLeft) {
            // A hundredth of a radian per pixel: a 100-pixel drag turns the camera by one radian.
            r.pitch -= dy * 0.01;
            r.yaw -= dx * 0.01;
        } else {
            // The pan axes go through the camera's pitch and then its yaw, so the target shifts
            // relative to the view and not the world axes. The two rotations do not commute, so
            // their order matters.
            TVector3 right(-1, 0, 0), up(0, 1, 0);
            right.RotateX(r.pitch);
            right.RotateY(r.yaw);
            up.RotateX(r.pitch);
            up.RotateY(r.yaw);
            const double k = PanStep(r.distance);
            r.target.Add(right * (dx * k) + up * (dy * k));
        }
        // A press without motion changes nothing.
        m_changed = m_changed || dx != 0 || dy != 0;
    } else if (IsZoomKeyDown()) {
        // Only the sign of dy counts: each move event takes half a wheel step, 7.5 at distance
        // 400, however far the pointer went.
        const double k = ZoomStep(r.distance) * 0.5;
        if (dy > 0)
            r.distance -= k;
        else if (dy < 0)
            r.distance += k;
        m_changed = m_changed || dy != 0;
    } else if (m_mode == kModeMove && o->kind != C3DObject::kKindCamera && !o->IsStageFloor() && (dx || dy)) {
        // The drag is turned by the camera's yaw so that the object follows the pointer. At yaw 0,
        // dx moves it along +x and dy along -z.
        const double yaw = r.yaw, k = MoveStep(r.distance);
        if (m_button == kButtonLeft)
            o->MoveXZ((std::cos(yaw) * dx + std::sin(yaw) * dy) * k, (std::sin(yaw) * dx - std::cos(yaw) * dy) * k);
        else
            o->MoveY(-dy * k);
        m_changed = true;
    }
    Redraw(painter);
    m_lastX = x;
    m_lastY = y;
}

void C3DViewController::MouseRelease()
{
    m_pressed = false;
    m_yawDrag = m_pitchDrag = m_rollDrag = false;
}

void C3DViewController::WheelCloser(QPainter* painter)
{
    if (!m_renderer)
        return;
    // The step comes from the distance before the change, so a notch in and a notch out need not
    // cancel: 100 goes to 90, then back to 95.
    m_renderer->distance -= ZoomStep(m_renderer->distance);
    m_changed = true;
    Redraw(painter);
}

void C3DViewController::WheelFarther(QPainter* painter)
{
    if (!m_renderer)
        return;
    m_renderer->distance += ZoomStep(m_renderer->distance);
    m_changed = true;
    Redraw(painter);
}

// ---- Picture ----

void C3DViewController::Redraw(QPainter* painter)
{
    const C3DObject* current = Current();
    if (!current)
        return;
    m_view.FillCheckerboard(0xFFD0D0D0u, 0xFFE8E8E8u, 16);  // the period: two 8-pixel cells
    // White shows through wherever the background is transparent or missing.
    m_render.Fill(0xFFFFFFFFu);
    if (m_background) {
        TBlendContext32 ctx;
        ctx.Init(kOpNormal);
        m_render.Blt(&ctx, 0, 0, *m_background);
    }
    m_shadow.Fill(C3DRenderer::kShadowKey);
    // The mouse and wheel code changes only yaw, pitch, distance and target, so the eye must be
    // brought up to date before rendering.
    m_renderer->UpdateEye();
    m_renderer->Render(m_render, &m_shadow, TRect(0, 0, m_render.Width(), m_render.Height()));
    const int x0 = RenderX(), y0 = RenderY();
    m_view.CopyImage(x0, y0, m_render);
    C3DRenderer::BlendShadow(m_view, x0, y0, m_shadow);
    DrawRectOutline(m_view, x0, y0, m_render.Width(), m_render.Height(), 0xFF000000u, 128);
    // Frame, shadow and sliders go into the view, which leaves the image from GetRenderImage
    // without them.
    if (m_mode == kModeRotate && current->kind != C3DObject::kKindCamera && !current->IsStageFloor())
        DrawSliders(*current);
    Paint(painter);
}

void C3DViewController::Paint(QPainter* painter) const { m_view.Draw(painter); }

void C3DViewController::DrawSliders(const C3DObject& o)
{
    const TRect rects[3] = {GetYawSliderRect(), GetPitchSliderRect(), GetRollSliderRect()};
    const double degrees[3] = {o.ry * 180.0 / kPi, -o.rx * 180.0 / kPi, -o.rz * 180.0 / kPi};
    for (int i = 0; i < 3; ++i) {
        const TRect& s = rects[i];
        const bool vertical = i == 1;
        const int origin = vertical ? s.y : s.x, len = vertical ? s.h : s.w;
        m_view.FillRect(s, 0xFFFFFFFFu);
        for (int t = 0; t < 4; ++t) {
            // Ticks stand at the quarters; the middle one, angle zero, is longer.
            const int at = origin + t * (len / 4), tick = t == 2 ? 6 : 4;
            if (vertical)
                m_view.DrawHLine(s.x, s.x + tick - 1, at, 0xFF000000u, 128);
            else
                m_view.DrawVLine(at, s.y, s.y + tick - 1, 0xFF000000u, 128);
        }
        if (i == 0 && o.billboard)
            continue;
        // With length 180, a yaw of 90 degrees puts the mark 45 pixels before the middle, the
        // place where MouseMove reads that same yaw.
        const int at = len / 2 + origin - int(degrees[i] / 360.0 * len);
        if (vertical)
            m_view.DrawHLine(s.x, s.x + s.w - 1, at, 0xFFFF0000u, 255);
        else
            m_view.DrawVLine(at, s.y, s.y + s.h - 1, 0xFFFF0000u, 255);
    }
    for (const TRect& s : rects)
        DrawRectOutline(m_view, s.x, s.y, s.w, s.h, 0xFF000000u, 255);
    // A billboard's yaw slider has no mark and is darkened, since CanRotate refuses it.
    if (o.billboard)
        m_view.BlendRect(rects[0], 0xFF000000u, 64);
}
