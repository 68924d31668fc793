/*
 * Draws the canvas rulers into two strip images, 20 DPI-scaled pixels thick. ResizeRulers has to
 * size the strips before DrawRulers can paint on them; DrawRulers then repaints both from scratch
 * out of the view's origin, zoom and dpi. The document size gives a length in millimetres, which
 * sets the number of ticks and the major step, while DrawTicks picks the ticks and leaves the
 * drawing to a callback per ruler.
 */
#include "canvas/ruler_overlay.h"

#include <algorithm>
#include <cmath>

#include "core/image/line_clipped.h"
#include "core/util/display_scale.h"
#include "core/util/numeric.h"

using koru::CImage32;

namespace {

constexpr uint32_t kRulerOverlayWhite = 0xFFFFFFFFu;
constexpr uint32_t kRulerOverlayBlack = 0xFF000000u;
constexpr uint32_t kMarkRed = 0xFFFF0000u;

// The ruler's length in millimetres, with room for a turned or mirrored view.
int RulerMillimetres(int length, int dpi, bool rotatedOrMirrored)
{
    if (dpi <= 0 || length <= 0)
        return 0;
    // The cap of 1e8 keeps the factor 1.5 below inside int. 300 pixels at 300 dpi give 25 mm, or
    // 37 when the view is turned or mirrored.
    int n = int(std::min(std::trunc(double(length) * 25.4 / dpi), 1e8));
    if (rotatedOrMirrored)
        n = int(std::trunc(n * 1.5));
    return n;
}

// Ticks along one ruler: tick(pos, length, twin) draws one at the window position.
template <class TTick>
void DrawTicks(int n, double u, double origin, bool negate, TTick tick)
{
    if (!(u > 0.0) || !std::isfinite(u) || !std::isfinite(origin))
        return;
    const int major = RulerMajorStep(n);
    const int64_t twinStep = int64_t(major) * 10;
    for (int sign : {1, -1}) {
        double last = 0.0;
        for (int i = 0; i <= n; ++i) {
            double v = double(sign) * i;
            if (negate)
                v = -v;
            const double x = std::floor(v * u / 10.0 + origin);
            const bool cm = i % 10 == 0;
            // u is in pixels per centimetre, and below 50 just the centimetre ticks pass. A tick
            // also needs more than 4 pixels from the last one drawn, unless it is a major step. At
            // u = 50 the millimetres are 5 pixels apart and all show.
            if (i != 0 && !((i % major == 0 || std::fabs(x - last) > 4.0) && (u >= 50.0 || cm)))
                continue;
            last = x;
            tick(x, cm ? 15 : i % 5 == 0 ? 10 : 5, i % twinStep == 0);
        }
    }
}

// Keeps the casts to int defined and rejects NaN too, since both comparisons fail on it.
bool InIntRange(double v) { return v > -1e9 && v < 1e9; }

} // namespace

int RulerMajorStep(int n)
{
    // The integer division puts the switch at round lengths: 999 mm still gives 10, 1000 mm gives
    // 100.
    if (n / 10 > 999)
        return 1000;
    if (n / 10 > 99)
        return 100;
    return 10;
}

void CRulers::ResizeRulers(int w, int h)
{
    const int t = ScaleByDpiCeil(20);
    m_horizontal.Resize(std::max(0, w), t);
    m_vertical.Resize(t, std::max(0, h));
}

void CRulers::DrawRulers(const TRulerView& view)
{
    const int t = ScaleByDpiCeil(20);
    const double u = CmToPixels(1.0, view.dpi) * view.zoom;

    const uint32_t back = view.mirror ? kRulerOverlayBlack : kRulerOverlayWhite, ink = view.mirror ? kRulerOverlayWhite : kRulerOverlayBlack;
    CImage32& hr = m_horizontal;
    hr.Fill(back);
    hr.DrawHLine(0, hr.Width() - 1, t - 1, ink, 255);
    hr.DrawHLine(0, hr.Width() - 1, t - 2, ink, 255);
    DrawTicks(RulerMillimetres(view.width, view.dpi, view.rotatedOrMirrored), u, view.origin.x, view.mirror,
              [&](double x, int length, bool twin) {
                  if (!InIntRange(x))
                      return;
                  hr.DrawVLine(int(x), t - 1 - length, t - 1, ink, 255);
                  if (twin)
                      hr.DrawVLine(int(x) + 1, t - 1 - length, t - 1, ink, 255);
              });

    CImage32& vr = m_vertical;
    vr.Fill(kRulerOverlayWhite);
    vr.DrawVLine(t - 1, 0, vr.Height() - 1, kRulerOverlayBlack, 255);
    vr.DrawVLine(t - 2, 0, vr.Height() - 1, kRulerOverlayBlack, 255);
    DrawTicks(RulerMillimetres(view.height, view.dpi, view.rotatedOrMirrored), u, view.origin.y, false,
              [&](double y, int length, bool twin) {
                  if (!InIntRange(y))
                      return;
                  vr.DrawHLine(t - 1 - length, t - 1, int(y), kRulerOverlayBlack, 255);
                  if (twin)
                      vr.DrawHLine(t - 1 - length, t, int(y) + 1, kRulerOverlayBlack, 255);
              });

    hr.DrawVLine(markX, 0, t, view.mirror ? kRulerOverlayWhite : kMarkRed, 128);
    vr.DrawHLine(0, t, markY, kMarkRed, 128);

    // The corner is painted last so that it covers the ticks and the mark that run into it.
    vr.BlendRect(0, 0, t - 1, t - 1, kRulerOverlayWhite, 255);
    DrawRectOutline(vr, 0, 0, t - 2, t - 2, kRulerOverlayBlack, 127);
}
