/*
 * Holds four curves and passes mouse moves to the view for the current one; while that is the
 * composite, its shape is copied to the channels first.
 */
#include "ui/panels/tone_curve_set.h"

#include "core/image/image.h"

void CToneCurveSet::Reset()
{
    m_current = kComposite;
    for (CEditCurve& curve : m_curves)
        curve.Reset();
}

void CToneCurveSet::SyncChannels()
{
    for (int i = 1; i < kCurveCount; ++i)
        m_curves[i] = m_curves[kComposite];
}

void CToneCurveSet::OnMove(int px, int py)
{
    if (m_current == kComposite)
        SyncChannels();
    m_view.OnMove(Current(), px, py);
}

void CToneCurveSet::Paint(koru::CImage32& image) const
{
    static constexpr uint32_t kColours[kCurveCount] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    DrawCurveGrid(image);
    // Later curves cover earlier ones, so the points are drawn after the loop to stay on top.
    for (int i = 0; i < kCurveCount; ++i)
        DrawCurve(image, m_curves[i], kColours[i], i == m_current ? 255 : 32);
    DrawCurvePoints(image, m_curves[m_current]);
}
