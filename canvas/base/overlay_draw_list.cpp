/*
 * Collects outline items under a mutex and hands them to a painter. The free functions turn
 * segments and polylines into black and white line pairs and add them to one shared list. Items
 * gather in m_items until TakeForPaint moves them out or a clear drops them; m_committed changes
 * only in Commit and TakeForPaint, so it outlives both.
 */
#include "canvas/base/overlay_draw_list.h"

#include <cmath>
#include <cstdlib>

void TOverlayDrawList::AddLine(const TOverlayLine& item)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.lines.push_back(item);
}

void TOverlayDrawList::AddEllipse(const TOverlayEllipse& item)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.ellipses.push_back(item);
}

void TOverlayDrawList::AddPoint(const TOverlayPoint& item)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.points.push_back(item);
}

size_t TOverlayDrawList::GetItemCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // One lock spans the three sizes, so the sum belongs to a single moment.
    return m_items.lines.size() + m_items.ellipses.size() + m_items.points.size();
}

TOverlayItems TOverlayDrawList::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items;
}

TOverlayItems TOverlayDrawList::GetCommitted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_committed;
}

void TOverlayDrawList::Commit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_committed = m_items;
}

void TOverlayDrawList::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.lines.clear();
    m_items.ellipses.clear();
    m_items.points.clear();
}

void TOverlayDrawList::ClearPoints()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.points.clear();
}

TOverlayItems TOverlayDrawList::TakeForPaint()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Has to come before the swaps, which leave m_items empty.
    m_committed = m_items;
    TOverlayItems out;
    out.lines.swap(m_items.lines);
    out.ellipses.swap(m_items.ellipses);
    out.points.swap(m_items.points);
    return out;
}

int TruncateOverlayCoord(double v)
{
    // Off-screen outlines keep their direction; values past a window's reach are held well inside int.
    constexpr double kLimit = 1 << 28;
    // Not-a-number is the one value unequal to itself. It would fail both limit tests below and
    // reach the cast, whose result is then undefined.
    if (!(v == v))
        return 0;
    if (v > kLimit)
        return static_cast<int>(kLimit);
    if (v < -kLimit)
        return -static_cast<int>(kLimit);
    return static_cast<int>(v);
}

TOverlayDrawList& GetOverlayDrawList()
{
    static TOverlayDrawList list;
    return list;
}

void AddOverlayLine(int x1, int y1, int x2, int y2)
{
    TOverlayDrawList& list = GetOverlayDrawList();
    list.AddLine({x1, y1, x2, y2, TOverlayDrawList::kBlack});
    // An exact diagonal takes the else branch. From (0,0) to (10,3) the white line runs from (0,1)
    // to (10,4); from (0,0) to (5,5) it runs from (1,0) to (6,5).
    if (std::abs(x1 - x2) > std::abs(y1 - y2))
        list.AddLine({x1, y1 + 1, x2, y2 + 1, TOverlayDrawList::kWhite});
    else
        list.AddLine({x1 + 1, y1, x2 + 1, y2, TOverlayDrawList::kWhite});
}

void AddOverlayPolyline(const std::vector<TPointD>& points)
{
    if (points.size() < 2)
        return;
    // Pass 1 adds the shifted sides first, so they precede all the unshifted ones in the list.
    for (int pass = 1; pass >= 0; --pass) {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const TPointD& a = points[i];
            const TPointD& b = points[i + 1];
            // The shift is added after truncation, so both passes stay exactly one pixel apart:
            // -0.5 gives 0 and 1, while truncating -0.5 + 1 would give 0 twice.
            AddOverlayLine(TruncateOverlayCoord(a.x) + pass, TruncateOverlayCoord(a.y) + pass,
                           TruncateOverlayCoord(b.x) + pass, TruncateOverlayCoord(b.y) + pass);
        }
    }
}

size_t GetOverlayItemCount() { return GetOverlayDrawList().GetItemCount(); }
void CommitOverlayDrawList() { GetOverlayDrawList().Commit(); }
void ClearOverlayDrawList() { GetOverlayDrawList().Clear(); }
