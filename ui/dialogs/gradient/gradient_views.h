#pragma once
// The drawing and hit testing behind the gradient editor's list and stop strip, without widgets: each draws
// into its display image, which its widget puts on screen.

#include <cstdint>
#include <vector>

#include "core/image/display_image.h"
#include "tools/base/gradient.h"
#include "ui/dialogs/gradient/gradient_row_cache.h"

// The list of the gradient set: one checkerboard-backed swatch row per gradient.
class CGradListView {
public:
    static int RowHeight();       // R
    static int ScrollBarWidth();  // B

    void SetSet(std::vector<CGradient>* set) { m_set = set; }
    std::vector<CGradient>* Set() const { return m_set; }
    int Count() const { return m_set ? int(m_set->size()) : 0; }

    // The view (width less the scroll bar) x height; the cache gets max(1, 2 height / R) fresh slots.
    void Relayout(int width, int height);
    // The row under widget y at scroll s; -1 outside the rows.
    int RowAt(int y, int scroll) const;

    // A press selects the row under it (when there is one) and arms a drag of the selected row.
    void Press(int x, int y, int scroll);
    // Dragging once the pointer is R / 3 or more away vertically from the press.
    void Move(int x, int y);
    // Ends a drag: the dragged gradient lands before the gradient under the pointer. Its new index, or -1
    // when nothing moved.
    int Release(int x, int y, int scroll);

    // The rows visible at scroll s, the selection or the dragged row with its insertion marker.
    void Paint(int scroll, uint32_t fore, uint32_t back);

    koru::CImageView& View() { return m_view; }
    CGradRowCache& Cache() { return m_cache; }

    int selectedRow = 0;
    int dragSource = -1;
    bool dragging = false;
    int mouseX = 0, mouseY = 0;
    int pressX = 0, pressY = 0;

private:
    std::vector<CGradient>* m_set = nullptr;
    koru::CImageView m_view{1, 1};
    CGradRowCache m_cache;
};

// The stop strip of one gradient: one period between insets of 10 pixels, a marker per stop.
class CGradEditView {
public:
    static constexpr int kInset = 10;

    void Resize(int width, int height);
    int StripWidth() const { return m_strip.Width(); }
    int Height() const { return m_view.Height(); }

    // The first stop within the hit radius of (x, y), else -1.
    int HitTest(const CGradient& gradient, int x, int y) const;
    // A hit selects the stop and starts its drag; a press beside every marker changes nothing.
    void Press(const CGradient& gradient, int x, int y);
    // Moves the dragged stop to x when that keeps it strictly between its neighbours; the end stops stay
    // at 0 and 1. False when no stop is dragged.
    bool Drag(CGradient& gradient, int x);
    void Release() { draggedStop = -1; }

    void Paint(const CGradient* gradient, uint32_t fore, uint32_t back, uint32_t background);
    koru::CImageView& View() { return m_view; }

    int selectedStop = 0;
    int draggedStop = -1;

private:
    koru::CImageView m_view{1, 1};
    koru::CImage32 m_strip{1, 1};
};
