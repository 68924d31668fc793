#pragma once
// The process-wide list of tool outlines the next canvas paint draws over the view: line, ellipse and point
// items in window pixels, plus the copy of them as last painted. Whichever canvas paints first shows and
// empties it. It has a mutex of its own, since a dispatch on a canvas's input thread can fill it while the
// user-interface thread paints and clears it; the lock is held only inside the calls below.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/image/point.h"

struct TOverlayLine {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t colour = 0;  // 0xAARRGGBB; painted opaque
};
// Its bounding box runs from (x1, y1) to (x2 - 1, y2 - 1).
using TOverlayEllipse = TOverlayLine;
struct TOverlayPoint {
    int32_t x = 0, y = 0;
    uint32_t colour = 0;
};

// The three kinds of items, copied out or into the list as a whole.
struct TOverlayItems {
    std::vector<TOverlayLine> lines;
    std::vector<TOverlayEllipse> ellipses;
    std::vector<TOverlayPoint> points;
};

class TOverlayDrawList {
public:
    static constexpr uint32_t kBlack = 0xFF000000u;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;

    void AddLine(const TOverlayLine& item);
    void AddEllipse(const TOverlayEllipse& item);
    void AddPoint(const TOverlayPoint& item);
    // Lines, ellipses and points together.
    size_t GetItemCount() const;
    // The items in the order they were added.
    TOverlayItems Snapshot() const;
    // The items as they were last committed.
    TOverlayItems GetCommitted() const;
    // The three vectors copied into the kept copy.
    void Commit();
    // The three vectors emptied; the kept copy stays.
    void Clear();
    // Only the point items emptied.
    void ClearPoints();
    // The items handed to a painter and the list emptied in one step, the kept copy set to them, so an
    // item added meanwhile waits for the next paint instead of being lost.
    TOverlayItems TakeForPaint();

private:
    mutable std::mutex m_mutex;
    TOverlayItems m_items;
    TOverlayItems m_committed;
};

TOverlayDrawList& GetOverlayDrawList();
// A window coordinate truncated toward zero; not-a-number gives 0 and far values are held to +-2^28.
int TruncateOverlayCoord(double v);
// The black segment and its white companion one pixel lower (mostly horizontal) or to the right.
void AddOverlayLine(int x1, int y1, int x2, int y2);
// Every side of the open polyline shifted one pixel right and down, then every side in place; each
// coordinate truncated toward zero. Fewer than two points add nothing.
void AddOverlayPolyline(const std::vector<TPointD>& points);
size_t GetOverlayItemCount();
void CommitOverlayDrawList();
void ClearOverlayDrawList();
