/*
 * Holds the drawing and mouse logic of the gradient list and the stop editor, working on plain
 * images and coordinates. In the list, Press, Move and Release share the selected row, the drag
 * source and the dragging flag; Release reorders the set, and Paint reads the same state to show
 * either the selection frame or the drop mark. List rows are rendered once and then taken from the
 * row cache, which must be emptied when the set or its colours change. The stop editor finds a
 * stop near the pointer, moves it between its neighbours and draws the strip with its markers.
 */
#include "ui/dialogs/gradient/gradient_views.h"

#include <cmath>
#include <cstdlib>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/line_clipped.h"
#include "core/image/pixel_helpers.h"
#include "core/util/display_scale.h"
#include "tools/base/gradient_lut.h"
#include "tools/gradient_shape.h"
#include "ui/dialogs/gradient/gradient_preview_render.h"

namespace {

constexpr uint32_t kListBackground = 0xFF808080u;
constexpr uint32_t kRowLine = 0xFF404040u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// A 2-pixel frame: two nested outlines.
void ListFrame(koru::CImage32& image, int x, int y, int w, int h, uint32_t colour)
{
    DrawRectOutline(image, x, y, w, h, colour, 255);
    DrawRectOutline(image, x + 1, y + 1, w - 2, h - 2, colour, 255);
}

// One gradient's row: the checkerboard, then the gradient across it.
void RenderListRow(koru::CImage32& row, const CGradient& gradient, uint32_t fore, uint32_t back)
{
    const int w = row.Width(), r = row.Height();
    CGradientLut table(255);
    gradient.BuildLut(table, fore, back);
    FillGradientChecker(row);
    TGradientShape shape;
    // A linear gradient runs along the middle of the row; other types start at the top left corner
    // and end at the bottom right one.
    if (gradient.GetType() == kGradientLinear)
        shape.Set(0, r / 2, w, r / 2, gradient.GetType(), gradient.GetSpread());
    else
        shape.Set(0, 0, w, r, gradient.GetType(), gradient.GetSpread());
    shape.aa = true;
    RenderGradientFromLut(row, TRect(0, 0, w, r), shape, table);
}

}  // namespace

int CGradListView::RowHeight() { return ScaleByDpiCeil(30); }
int CGradListView::ScrollBarWidth() { return ScaleByDpiCeil(20); }

void CGradListView::Relayout(int width, int height)
{
    const int w = width - ScrollBarWidth();
    m_view.Resize(w < 1 ? 1 : w, height < 1 ? 1 : height);
    // Twice as many slots as fit in the view: 300 pixels with 30-pixel rows give 20. The reset
    // also drops rows that were rendered for the old width.
    const int slotCount = (2 * height) / RowHeight();
    m_cache.Reset(slotCount < 1 ? 1 : slotCount);
}

int CGradListView::RowAt(int y, int scroll) const
{
    const int row = (scroll + y) / RowHeight();
    // The sum itself is tested for being negative because integer division rounds toward zero: -5
    // / 30 is 0 and would pass for the first row.
    return (scroll + y < 0 || row >= Count()) ? -1 : row;
}

void CGradListView::Press(int x, int y, int scroll)
{
    // A press outside the rows keeps the selection as it was.
    const int row = (y + scroll) / RowHeight();
    if (y + scroll >= 0 && row < Count())
        selectedRow = row;
    pressX = mouseX = x;
    pressY = mouseY = y;
    dragSource = selectedRow;
    dragging = false;
}

void CGradListView::Move(int x, int y)
{
    mouseX = x;
    mouseY = y;
    // The drag begins after a vertical move of a third of a row, 10 pixels for a 30-pixel row, so
    // a slightly unsteady click reorders nothing. Moving back within that distance ends it again.
    dragging = dragSource != -1 && std::abs(y - pressY) >= RowHeight() / 3;
}

int CGradListView::Release(int x, int y, int scroll)
{
    mouseX = x;
    mouseY = y;
    int moved = -1;
    const int a = dragSource;
    if (dragging && a >= 0 && a < Count()) {
        const int t = RowAt(y, scroll);
        if (t != -1 && t != a) {
            const CGradient copy = (*m_set)[size_t(a)];
            m_set->erase(m_set->begin() + a);
            // The gradient lands just before row t. Row 1 dropped on row 4 is erased first, which
            // moves row 4 to 3, so 3 is the insert position; row 4 dropped on row 1 goes in at 1
            // unchanged.
            moved = a < t ? t - 1 : t;
            m_set->insert(m_set->begin() + moved, copy);
            // Cached images are keyed by row index, and the move has changed which gradient those
            // indices mean.
            m_cache.Empty();
            selectedRow = moved;
        }
    }
    dragSource = -1;
    dragging = false;
    return moved;
}

void CGradListView::Paint(int scroll, uint32_t fore, uint32_t back)
{
    const int R = RowHeight();
    const int w = m_view.Width(), h = m_view.Height();
    m_view.Fill(kListBackground);
    koru::CImage32 dragged(1, 1);
    bool haveDragged = false;
    const int n = Count();
    for (int k = 0; k < n; ++k) {
        const int top = k * R - scroll;
        // Rows wholly above or below the view are skipped, so they are neither rendered nor take a
        // cache slot from a visible row.
        if (top + R <= 0 || top >= h)
            continue;
        const koru::CImage32* row = m_cache.Lookup(k);
        if (!row) {
            koru::CImage32 fresh(w, R);
            RenderListRow(fresh, (*m_set)[size_t(k)], fore, back);
            m_cache.Insert(k, fresh);
            // The row is looked up again so that the pointer refers to the cache's copy; fresh is
            // destroyed at the end of this block.
            row = m_cache.Lookup(k);
            if (!row)
                continue;
        }
        m_view.CopyImage(0, top, *row);
        // One pixel more than the row height makes the bottom line of a row coincide with the top
        // line of the next.
        DrawRectOutline(m_view, 0, top, w, R + 1, kRowLine, 255);
        if (k == dragSource) {
            // A real copy is kept because a later Insert in this loop may reuse the slot that row
            // points to.
            dragged = *row;
            haveDragged = true;
        }
    }
    if (!dragging) {
        const int top = selectedRow * R - scroll;
        ListFrame(m_view, 0, top, w, R + 1, koru::GetAccentColor());
        DrawRectOutline(m_view, 2, top + 2, w - 4, R - 3, kWhite, 255);
        return;
    }
    if (haveDragged) {
        TBlendContext<uint32_t> ctx;
        ctx.op = kOpNormal;
        m_view.Blt(&ctx, mouseX, mouseY - R / 2, dragged);
    }
    // The mark sits on the top edge of the row under the pointer, where a drop inserts. Outside
    // the rows RowAt gives -1, so with 30-pixel rows and no scroll y is -30 and the mark falls
    // above the view.
    const int y = RowAt(mouseY, scroll) * R - scroll;
    const uint32_t accent = koru::GetAccentColor();
    m_view.BlendRect(0, y - 2, w, 4, accent, 192);
    // The band covers y - 2 to y + 1. These lines continue it outward on both sides, from y - 3
    // and y + 2 on, with falling opacity.
    const struct {
        int dy;
        uint8_t opacity;
    } lines[] = {{-3, 128}, {2, 128}, {-4, 64}, {3, 64}, {-5, 48}, {4, 48}};
    for (const auto& line : lines)
        m_view.DrawHLine(0, w - 1, y + line.dy, accent, line.opacity);
}

void CGradEditView::Resize(int width, int height)
{
    m_view.Resize(width < 1 ? 1 : width, height < 1 ? 1 : height);
    const int w = width - 2 * kInset;
    m_strip.Resize(w < 1 ? 1 : w, height < 1 ? 1 : height);
}

int CGradEditView::HitTest(const CGradient& gradient, int x, int y) const
{
    const int w = StripWidth(), h = Height();
    const double radius = ScaleByDpi(7.0);
    for (int k = 0; k < gradient.GetStopCount(); ++k) {
        const int64_t dx = int64_t(w * gradient.GetStop(k)->position) - (x - kInset);
        const int64_t dy = h / 2 - y;
        const int64_t sum = dx * dx + dy * dy;
        // The distance is cut to whole pixels before the comparison: offsets of 5 and 6 give 7.8,
        // cut to 7, which still hits at radius 7. Where markers overlap, the lowest index wins.
        const int64_t d = sum > 0 ? int64_t(std::sqrt(double(sum))) : 0;
        if (d <= radius)
            return k;
    }
    return -1;
}

void CGradEditView::Press(const CGradient& gradient, int x, int y)
{
    const int k = HitTest(gradient, x, y);
    if (k != -1)
        selectedStop = draggedStop = k;
}

bool CGradEditView::Drag(CGradient& gradient, int x)
{
    const int j = draggedStop;
    const int n = gradient.GetStopCount();
    if (j < 0 || j >= n)
        return false;
    const int w = StripWidth();
    // The pointer becomes a share of the strip, measured from its left inset: 50 pixels into a
    // 200-pixel strip is 0.25. The limits below keep it within 0..1.
    double t = w > 0 ? double(x - kInset) / w : 0.0;
    if (t < 0)
        t = 0;
    if (t >= 1.0)
        t = 1.0;
    std::vector<TGradientStop>& stops = gradient.stops;
    // A stop moves only while it stays strictly between its neighbours, so the order of the stops
    // and their indices hold during a drag. With stops at 0, 0.4 and 1, dragging the middle one to
    // 1 leaves it at its last accepted position.
    if ((j == 0 || stops[size_t(j - 1)].position < t) && (j == n - 1 || t < stops[size_t(j + 1)].position))
        stops[size_t(j)].position = t;
    // The end stops can be grabbed but are put back to exactly 0 and 1, so the stops keep spanning
    // the whole range.
    if (j == 0)
        stops.front().position = 0.0;
    if (j == n - 1)
        stops.back().position = 1.0;
    return true;
}

void CGradEditView::Paint(const CGradient* gradient, uint32_t fore, uint32_t back, uint32_t background)
{
    const int h = Height(), w = StripWidth();
    m_view.Fill(background);
    if (!gradient)
        return;
    CGradient onePeriod = *gradient;  // the strip shows one period whatever the repeat
    onePeriod.SetRepeat(1);
    CGradientLut table(255);
    onePeriod.BuildLut(table, fore, back);
    FillGradientChecker(m_strip);
    TGradientShape shape;
    shape.Set(0, h / 2, w, h / 2, kGradientLinear, kGradientPad);
    shape.aa = gradient->GetAA();
    RenderGradientFromLut(m_strip, TRect(0, 0, w, h), shape, table);
    m_view.CopyImage(kInset, 0, m_strip);
    const int m = ScaleByDpiCeil(9), o = ScaleByDpiCeil(5);
    for (int k = 0; k < gradient->GetStopCount(); ++k) {
        // The same rounding as in HitTest, so each marker is drawn where a press will find it.
        const int x = int(w * gradient->GetStop(k)->position) + kInset, y = h / 2;
        // At sizes 9 and 5 the black square leaves a border of 2 pixels around the inner one,
        // which takes the accent colour for the selected stop.
        m_view.FillRect(x - m / 2, y - m / 2, m, m, kBlack);
        m_view.FillRect(x - o / 2, y - o / 2, o, o, k == selectedStop ? koru::GetAccentColor() : kWhite);
    }
}
