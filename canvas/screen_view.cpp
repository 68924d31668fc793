#include "canvas/screen_view.h"

#include <algorithm>
#include <cmath>

#include "canvas/base/view_options.h"

bool CScreenView::ResizeScreen(int width, int height)
{
    std::lock_guard<std::mutex> lock(m_screenMutex);
    SetViewportSize(width, height);
    if (width <= 0 || height <= 0) {
        m_screen.ReleaseBuffer();
        return true;
    }
    if (!m_screen.Resize(width, height))
        return false;
    const CViewOptions* options = GetViewOptions();
    m_screen.Fill(options ? options->surroundColor : 0xff707070u);
    return true;
}

void CScreenView::RepaintCanvasRect(const TRect& r)
{
    const koru::CImage32* screen = GetScreenImage();
    if (!screen)
        return;
    if (r.w <= 0 || r.h <= 0) {
        AddDirtyImage(screen);
        return;
    }
    // The window bounds of the rectangle's four corners, grown by a pixel for the rounding.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    const double cx[2] = {double(r.x), double(r.x + r.w)};
    const double cy[2] = {double(r.y), double(r.y + r.h)};
    for (double x : cx)
        for (double y : cy) {
            const TPointD w = CanvasToWindow(TPointD(x, y));
            x0 = std::min(x0, w.x);
            y0 = std::min(y0, w.y);
            x1 = std::max(x1, w.x);
            y1 = std::max(y1, w.y);
        }
    const int left = std::max(0, int(std::floor(x0)) - 1);
    const int top = std::max(0, int(std::floor(y0)) - 1);
    const int right = std::min(screen->Width(), int(std::ceil(x1)) + 1);
    const int bottom = std::min(screen->Height(), int(std::ceil(y1)) + 1);
    if (right > left && bottom > top)
        AddDirtyRegion(screen, left, top, right - left, bottom - top);
}
