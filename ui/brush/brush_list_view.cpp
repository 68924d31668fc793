/*
 * Paints a scrollable list of brushes and groups into an off-screen image and turns pointer input
 * into selection, folding and reordering. The lists, active index and scroll position belong to
 * the caller; bind stores pointers to them, and edits go straight into them. rows() flattens
 * groups and brushes into one order that painting, hit testing and the scroll range share, so the
 * three agree. A press arms a drag, moves update the hover and the distance travelled, and release
 * applies the drop from that state, which render also reads for its feedback.
 */
#include "ui/brush/brush_list_view.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "brush/brush_preview.h"
#include "canvas/base/app_services.h"
#include "canvas/base/style_colors.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/line_clipped.h"
#include "core/image/point.h"
#include "core/raster/poly_fill.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "i18n/panel_texts.h"
#include "ui/panels/panel_drawing.h"
#include "ui/panels/scroll_bar_range.h"

namespace {

constexpr uint32_t kHighlight = 0xFF80C4F7u;
constexpr uint32_t kHeaderColor = 0xFFDBDBDBu;
constexpr uint32_t kOutlineColor = 0xFF808080u;
constexpr uint32_t kDropFrameColor = 0xFF0000FFu;
constexpr uint32_t kThumbnailSeed = 1;

uint32_t ByStyle(uint32_t dark, uint32_t light) { return isDarkStyle() ? dark : light; }

// Marks the size text of a brush whose current size curR differs from its R.
uint32_t sizeDiffersColor() { return ByStyle(0xFFFF8080u, 0xFFFF0000u); }

void BlendImage(koru::CImage32& target, int x, int y, const koru::CImage32& src, int op, uint8_t opacity)
{
    TBlendContext<uint32_t> ctx;
    ctx.op = op;
    ctx.opacity = opacity;
    target.Blt(&ctx, x, y, src);
}

}  // namespace

uint32_t listBackgroundColor() { return ByStyle(0xFF4A4747u, 0xFF808080u); }
uint32_t listRowColor() { return ByStyle(0xFF5C5C5Cu, 0xFFFFFFFFu); }
uint32_t listTextColor() { return ByStyle(0xFFFFFFFFu, 0xFF000000u); }

// Kinds without a case, such as 4 and 16, get the same white as kind 3.
uint32_t brushKindColor(int kind)
{
    switch (kind) {
    case 0: return 0xFF303030u;
    case 1: return 0xFFD0D0D0u;
    case 2: return 0xFF83E6FFu;
    case 3: return 0xFFFFFFFFu;
    case 5: return 0xFF1BBB00u;
    case 6: return 0xFF107300u;
    case 7: return 0xFFFFB4FEu;
    case 8: return 0xFFFFE4CFu;
    case 9: return 0xFFC0B5FFu;
    case 10: return 0xFFFF3A3Au;
    case 11: return 0xFFEEE323u;
    case 12: return 0xFFC6ED74u;
    case 13: return 0xFF3A59F8u;
    case 14: return 0xFFBE22FFu;
    case 15: return 0xFF8976FFu;
    case 17: return 0xFFFFAC00u;
    case 18: return 0xFFC7AA72u;
    case 19: return 0xFFC2FF00u;
    default: return 0xFFFFFFFFu;
    }
}

// From 100 on the fraction is cut, not rounded: 123.7 shows as "123", while 12.34 shows as "12.3".
QString brushRowSizeText(double size)
{
    if (int(size) >= 100)
        return QString::number(int(size));
    return QString::number(size, 'f', 1);
}

// ---- Binding and geometry ----

BrushListView::BrushListView(QScrollBar* bar) : m_bar(bar), m_cache(kThumbnailSlots)
{
    // The slots start with tiny images; thumbnailFor gives a slot its real size when it is first
    // filled.
    for (TThumb& t : m_cache)
        t.image.Resize(1, 1);
    m_renderThumbnail = [](CBrushInfo& brush, koru::CImage32& target) {
        PreviewBrushIcon(brush, target, kThumbnailSeed);
    };
}

BrushListView::~BrushListView() = default;

void BrushListView::bind(BrushListEntries* brushes, std::vector<BrushListGroup>* groups, int* active, int* scroll)
{
    m_brushes = brushes;
    m_groups = groups;
    m_active = active;
    m_scroll = scroll;
    // Hover, hit and drag indices refer to the previous list, so they are dropped before the new
    // one is used.
    m_hover = -1;
    m_hitIndex = -1;
    m_hitIsGroup = false;
    m_dragArmed = false;
    m_dragged = -1;
    setScrollValue(0);
    // The range has to be set before the remembered position, because a scroll bar clamps its
    // value to the current range.
    updateScrollRange();
    if (m_scroll)
        setScrollValue(*m_scroll);
}

void BrushListView::setActive(int index)
{
    // Hover and active are cleared first, so an index outside the list ends as "nothing selected"
    // without a separate branch.
    m_hover = -1;
    if (m_active)
        *m_active = -1;
    if (index >= 0 && index < count()) {
        m_hover = index;
        if (m_active)
            *m_active = index;
    }
}

void BrushListView::scrollToEnd()
{
    if (m_bar && m_bar->isEnabled())
        m_bar->setValue(m_bar->maximum());
}

// Painting, hit testing and the scroll range all work from this height. setRowStyle does not touch
// the bar, so updateScrollRange has to follow a change of style.
int BrushListView::rowHeight() const { return ScaleByDpiCeil(m_rowStyle == 1 ? 35 : 20); }
int BrushListView::indent() const { return ScaleByDpiCeil(20); }

void BrushListView::resize(int widgetWidth, int widgetHeight)
{
    // A scaled 20 units on the right are left for the scroll bar. Both sizes stay at least 1, even
    // for a collapsed widget.
    m_listWidth = std::max(1, widgetWidth - ScaleByDpiCeil(20));
    m_listHeight = std::max(1, widgetHeight);
    m_image.Resize(m_listWidth, m_listHeight);
    updateScrollRange();
}

void BrushListView::updateScrollRange()
{
    if (!m_bar)
        return;
    // Counts rows, not brushes: a closed group contributes only its header. Folding or moving does
    // not call this, so the range is refreshed by the next updateScrollRange.
    setScrollBarRange(m_bar, int(rows().size()), rowHeight(), m_listHeight);
}

int BrushListView::scrollValue() const { return m_bar ? m_bar->value() : 0; }

void BrushListView::setScrollValue(int value)
{
    if (m_bar)
        m_bar->setValue(value);
}

void BrushListView::rememberScroll()
{
    if (m_scroll)
        *m_scroll = scrollValue();
}

// Returns null for an index outside the list or when no list is bound, which lets callers pass -1
// for "no brush".
CBrushInfo* BrushListView::brushAt(int i) const
{
    return i >= 0 && i < count() ? (*m_brushes)[size_t(i)].get() : nullptr;
}

// Turns a group number that names no group into -1. With three groups, 0 to 2 are kept and 3
// counts as ungrouped.
int BrushListView::groupOf(const CBrushInfo& brush) const
{
    return brush.group >= 0 && brush.group < groupCount() ? brush.group : -1;
}

// Built afresh on each call, so it follows every change to the lists. Example: group 0 is open and
// group 1 closed, and brushes 0, 1, 2 belong to group 1, group 0 and none. The rows are header 0,
// brush 1, header 1, brush 2.
std::vector<BrushListView::TRow> BrushListView::rows() const
{
    const int n = count();
    const int g = groupCount();
    // The brushes of each group in list order, then the ungrouped ones (bucket g).
    std::vector<std::vector<int>> members(size_t(g) + 1);
    for (int i = 0; i < n; ++i) {
        const int group = groupOf(*(*m_brushes)[size_t(i)]);
        members[size_t(group < 0 ? g : group)].push_back(i);
    }
    std::vector<TRow> out;
    out.reserve(size_t(n + g));
    for (int k = 0; k < g; ++k) {
        out.push_back({true, k});
        if ((*m_groups)[size_t(k)].expanded)
            for (int i : members[size_t(k)])
                out.push_back({false, i});
    }
    for (int i : members[size_t(g)])
        out.push_back({false, i});
    return out;
}

int BrushListView::rowOfBrush(int index) const
{
    const CBrushInfo* brush = brushAt(index);
    if (!brush)
        return -1;
    const std::vector<TRow> all = rows();
    for (size_t r = 0; r < all.size(); ++r)
        if (!all[r].group && all[r].index == index)
            return int(r);
    // Inside a closed group: its header.
    return rowOfGroup(groupOf(*brush));
}

int BrushListView::rowOfGroup(int group) const
{
    if (group < 0 || group >= groupCount())
        return -1;
    const std::vector<TRow> all = rows();
    for (size_t r = 0; r < all.size(); ++r)
        if (all[r].group && all[r].index == group)
            return int(r);
    return -1;
}

int BrushListView::brushesOfGroup(int group) const
{
    if (group < 0 || group >= groupCount())
        return 0;
    int n = 0;
    for (int i = 0; i < count(); ++i)
        if ((*m_brushes)[size_t(i)]->group == group)
            ++n;
    return n;
}

int BrushListView::hitTest(int x, int y, bool& isGroup) const
{
    isGroup = false;
    const int h = rowHeight();
    const int listY = y + scrollValue();
    // Tested before the division, which rounds towards zero: with a row height of 20, -5 / 20 is 0
    // and would hit the first row.
    if (listY < 0)
        return -1;
    const std::vector<TRow> all = rows();
    // With a row height of 20 and the list scrolled by 30, a point at y 15 lies at 45 in the list
    // and so in row 2.
    const size_t r = size_t(listY / h);
    if (r >= all.size())
        return -1;
    const TRow& row = all[r];
    if (row.group) {
        isGroup = true;
        return row.index;
    }
    // Headers and grouped brushes are hit at any x; only an ungrouped brush also needs x inside
    // the list's width.
    if (groupOf(*(*m_brushes)[size_t(row.index)]) >= 0)
        return row.index;
    return x >= 0 && x < m_listWidth ? row.index : -1;
}

// Leaves 4 pixels to the right of the icon: a 16 wide icon in a 200 wide list starts at 180.
int BrushListView::gearX() const { return m_gear ? m_listWidth - m_gear->Width() - 4 : 0; }

// ---- Pointer ----

void BrushListView::press(int x, int y, int button)
{
    m_travel = 0;
    m_pointerX = x;
    m_pointerY = y;
    bool isGroup = false;
    const int hit = hitTest(x, y, isGroup);
    m_hitIndex = hit;
    m_hitIsGroup = isGroup;
    if (hit < 0)
        return;
    if (isGroup) {
        // Only the left button folds, and only a group that has brushes. A header never arms a
        // drag.
        if (button == 1 && brushesOfGroup(hit) > 0)
            (*m_groups)[size_t(hit)].expanded = !(*m_groups)[size_t(hit)].expanded;
        return;
    }
    // Any button arms a drag on a brush, but only the left one changes the selection.
    if (button == 1 && hit != activeIndex())
        setActive(hit);
    m_dragArmed = true;
    m_dragged = hit;
}

void BrushListView::move(int x, int y)
{
    // Sums vertical distance only, before m_pointerY is overwritten. Ten down and ten up count as
    // 20, so a drag that returns to its start still passes the threshold.
    m_travel += std::abs(y - m_pointerY);
    m_pointerX = x;
    m_pointerY = y;
    bool isGroup = false;
    m_hitIndex = hitTest(x, y, isGroup);
    m_hitIsGroup = isGroup;
    // m_hover holds brush indices only; over a header it is -1 and m_hitIndex carries the group.
    m_hover = isGroup ? -1 : m_hitIndex;
}

void BrushListView::clearHover()
{
    // As a move to a point outside every row, without counting travel.
    m_hover = -1;
    m_hitIndex = -1;
    m_hitIsGroup = false;
}

BrushListView::TRelease BrushListView::release(int x, int y)
{
    TRelease result;
    // A drag must travel more than 65% of a row to count: at a row height of 20 the limit is 13,
    // so 14 is the first distance that moves anything.
    const int threshold = int(rowHeight() * 0.65);
    CBrushInfo* dragged = brushAt(m_dragged);
    // The drop target comes from the last move, through m_hover and m_hitIndex; x and y serve only
    // the gear test below.
    if (m_dragArmed && dragged && m_travel > threshold) {
        if (hoverIsGroup() && m_hitIndex < groupCount()) {
            // Dropping on a header changes the group and opens it, so the brush stays visible. Its
            // place in the list is unchanged and moved stays false.
            dragged->group = m_hitIndex;
            (*m_groups)[size_t(m_hitIndex)].expanded = true;
        } else if (m_hover >= 0 && m_hover != m_dragged && brushAt(m_hover)) {
            const int from = m_dragged;
            const int to = m_hover;
            // The target's group is read before the rotation, while index "to" still names the
            // target. The dragged pointer survives the rotation because the list moves owning
            // pointers, not the brushes themselves.
            dragged->group = (*m_brushes)[size_t(to)]->group;
            auto first = m_brushes->begin();
            // Either way the brush ends at index "to" and those between shift by one. In A B C D,
            // moving 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C.
            if (from < to)
                std::rotate(first + from, first + from + 1, first + to + 1);
            else
                std::rotate(first + to, first + from, first + from + 1);
            setActive(to);
            result.moved = true;
            result.index = to;
        }
    }
    bool isGroup = false;
    // Tested against the list as it stands after a move. Only a brush row can report the gear, and
    // only when an icon is set.
    const int hit = hitTest(x, y, isGroup);
    if (hit >= 0 && !isGroup && m_gear && x >= gearX())
        result.gear = true;
    m_dragArmed = false;
    m_dragged = -1;
    return result;
}

int BrushListView::dragScrollTick()
{
    if (!m_dragArmed)
        return 0;
    // Uses the pointer position of the last press or move, so scrolling continues on each tick
    // while the pointer rests outside the list.
    const int step = m_pointerY < 0 ? -10 : m_pointerY > m_listHeight ? 10 : 0;
    if (step)
        setScrollValue(scrollValue() + step);
    return step;
}

// ---- Thumbnails ----

const koru::CImage32& BrushListView::thumbnailFor(CBrushInfo& brush)
{
    const uint64_t now = uint64_t(GetElapsedMs());
    // The serial is the whole key: a brush whose look has changed needs a new serial, or the old
    // picture is returned. The returned reference points into the slot, so it holds only until
    // that slot is taken for another brush.
    for (TThumb& t : m_cache)
        if (t.key == brush.serial) {
            t.lastUse = now;
            return t.image;
        }
    // Slots never used have lastUse 0 and are therefore taken before any filled slot is given up.
    TThumb* slot = &m_cache[0];
    for (TThumb& t : m_cache)
        if (t.lastUse < slot->lastUse)
            slot = &t;
    slot->key = brush.serial;
    slot->lastUse = now;
    const int h = rowHeight();
    // Five times as wide as high: a row height of 35 gives 175 by 35.
    slot->image.Resize(5 * h, h);
    BeginWaitCursor();
    if (m_renderThumbnail)
        m_renderThumbnail(brush, slot->image);
    EndWaitCursor();
    return slot->image;
}

// ---- Painting ----

QString BrushListView::blendSuffix(const CBrushInfo& brush) const
{
    if (brush.blend == kBlendNormal)
        return QString();
    return QStringLiteral(" [") + blendModeTextW(brush.blend) + QStringLiteral("]");
}

void BrushListView::paint(QPainter* painter)
{
    render();
    m_image.Draw(painter);
}

void BrushListView::render()
{
    m_image.Fill(listBackgroundColor());
    const int h = rowHeight();
    const int scroll = scrollValue();
    const std::vector<TRow> all = rows();
    // Only the rows that reach into the image.
    const int first = std::max(0, scroll / h);
    for (int r = first; r < int(all.size()); ++r) {
        // Negative for a first row that is partly scrolled away: with a row height of 20 and
        // scroll 30, row 1 is drawn at -10.
        const int y = r * h - scroll;
        if (y >= m_listHeight)
            break;
        if (all[size_t(r)].group) {
            drawHeader(all[size_t(r)].index, y);
        } else {
            const int i = all[size_t(r)].index;
            const int x = groupOf(*(*m_brushes)[size_t(i)]) >= 0 ? indent() : 0;
            drawBrushRow(i, x, y, i == activeIndex(), i == m_hover);
        }
    }
    m_image.BitOpAll(1, 0xFF000000u);

    // Drag feedback.
    CBrushInfo* dragged = brushAt(m_dragged);
    if (m_dragArmed && dragged && (m_hover >= 0 || hoverIsGroup())) {
        // Over any target but the dragged brush itself, the list is faded halfway to white, so the
        // row drawn next stands out. It has to come before that row.
        if (m_hover != m_dragged)
            m_image.BlendAll(0xFFFFFFFFu, 128);
        int row = m_hover >= 0 ? rowOfBrush(m_hover) : rowOfGroup(m_hitIndex);
        if (row < 0)
            row = 0;
        // The same limit as in release, so the framed row does not appear for a drag too short to
        // move anything.
        if (m_travel > int(h * 0.65)) {
            // The indent follows the dragged brush's present group, not that of the target row.
            const int x = groupOf(*dragged) >= 0 ? indent() : 0;
            const int y = row * h - scroll;
            drawBrushRow(m_dragged, x, y, true, false);
            DrawRectOutline(m_image, x, y, m_listWidth, h, kDropFrameColor, 255);
            DrawRectOutline(m_image, x + 1, y + 1, m_listWidth - 2, h - 2, kDropFrameColor, 255);
        }
    }
}

void BrushListView::drawTriangle(koru::CImage32& image, bool expanded, int opacity)
{
    const double cx = ScaleByDpiCeil(20) / 2;
    const double cy = rowHeight() / 2;
    const double r = ScaleByDpiCeil(20) / 4;
    // The first corner gives the direction. An angle of pi puts it below the centre, pointing down
    // for an open group; pi / 2 puts it to the right for a closed one. With a scaled 20 and a row
    // height of 20, the tips lie at (10, 15) and (15, 10).
    const double theta = expanded ? M_PI : M_PI / 2;
    TPolygon tri;
    for (int k = 0; k < 3; ++k) {
        const double a = theta + k * 2 * M_PI / 3;
        tri.emplace_back(cx + r * std::sin(a), cy - r * std::cos(a));
    }
    CPolyFill fill;
    fill.Init(true);
    fill.FillImage32(image, tri, 0xFF000000u, opacity);
}

void BrushListView::drawHeader(int group, int y)
{
    const int h = rowHeight();
    const int s20 = ScaleByDpiCeil(20);
    // m_row is scratch space shared with the brush rows, so each row must be copied into m_image
    // before the next one is drawn.
    koru::CImage32& header = m_row;
    header.Resize(m_listWidth, h);
    header.Fill(kHeaderColor);
    if (hoverIsGroup() && m_hitIndex == group)
        header.BlendAll(kHighlight, 32);
    const int members = brushesOfGroup(group);
    const BrushListGroup& g = (*m_groups)[size_t(group)];
    // The faint triangle marks an empty group, which press refuses to fold.
    drawTriangle(header, g.expanded, members > 0 ? 255 : 32);
    // The extra unit of height puts the bottom edge below the row image, so the line between two
    // rows is the lower row's top edge.
    DrawRectOutline(header, 0, 0, m_listWidth, h + 1, kOutlineColor, 255);
    QString text = g.name;
    if (members > 0)
        text += QStringLiteral(" [") + QString::number(members) + QStringLiteral("]");
    m_text.SetBold(false);
    // Integer division comes first: 20 / 3 * 2 is 12, not 13.
    m_text.SetHeight(s20 / 3 * 2);
    m_text.SetColor(0xFF000000u);
    TRect bounds;
    m_text.DrawToImage(header, text, ScaleByDpiCeil(24), h / 2 - s20 / 3 + 1, bounds, true);
    m_image.CopyImage(0, y, header);
}

void BrushListView::drawBrushRow(int index, int x, int y, bool selected, bool hovered)
{
    CBrushInfo* brush = brushAt(index);
    if (!brush)
        return;
    koru::CImage32& row = m_row;
    // The row image starts at x in the list, so drawing inside it has to subtract the indent from
    // list coordinates, as the gear and the label do.
    row.Resize(std::max(1, m_listWidth - x), rowHeight());
    if (m_rowStyle == 1)
        drawThumbnailRow(row, *brush, x, selected, hovered);
    else
        drawCompactRow(row, *brush, x, selected, hovered);
    m_image.CopyImage(x, y, row);
}

void BrushListView::drawCompactRow(koru::CImage32& row, CBrushInfo& brush, int indent, bool selected, bool hovered)
{
    const int h = rowHeight();
    const int w = row.Width();
    row.Fill(listRowColor());
    if (selected)
        FillSelectionHighlight(row, 0, 0, w, h, true);
    else if (hovered)
        FillHoverHighlight(row, 0, 0, w, h);

    // At a row height of 20 the square is 14 wide and starts at 10 - 7 = 3, which leaves an even
    // margin.
    const int r = int(h * 0.7);
    const int t = h / 2 - r / 2;
    row.FillRect(t, t, r, r, brushKindColor(brush.kind));
    DrawRectFrame(row, t, t, r, r, 0xFF000000u, 128, GetIntScale());

    m_text.SetBold(selected);
    m_text.SetHeight(h / 3 * 2);
    m_text.SetColor(brush.curR != brush.R ? sizeDiffersColor() : listTextColor());
    TRect bounds;
    m_text.DrawToImage(row, brushRowSizeText(brush.curR), ScaleByDpiCeil(22), ScaleByDpiCeil(5), bounds, true);
    // Set again because the size text may have used the warning colour.
    m_text.SetColor(listTextColor());
    m_text.DrawToImage(row, brush.name + blendSuffix(brush), ScaleByDpiCeil(54), ScaleByDpiCeil(5), bounds, true);

    DrawRectOutline(row, 0, 0, w, h + 1, kOutlineColor, 255);
    drawGear(row, indent, selected, hovered);
}

void BrushListView::drawThumbnailRow(koru::CImage32& row, CBrushInfo& brush, int indent, bool selected,
                                     bool hovered)
{
    const int h = rowHeight();
    const int w = row.Width();
    row.Fill(listRowColor());
    if (selected)
        FillSelectionHighlight(row, 0, 0, w, h, true);
    else if (hovered)
        FillHoverHighlight(row, 0, 0, w, h);
    const koru::CImage32& thumb = thumbnailFor(brush);
    BlendImage(row, 0, 0, thumb, kOpNormalLocked, 255);

    const QString label = brush.name + blendSuffix(brush) + QStringLiteral(" <") + brushRowSizeText(brush.curR) +
                          QStringLiteral(">");
    const int m = int(h * 0.35);
    m_text.SetBold(selected);
    m_text.SetHeight(m);
    m_text.SetColor(listTextColor());
    TRect bounds;
    // This first call serves to get the text's bounds, which are needed to align the label to the
    // right before it is drawn.
    m_text.DrawToImage(row, label, 0, 0, bounds, false);
    // With the gear at 180, an indent of 20, a text 60 wide and a gap of 10, the label starts at
    // 90 in the row image.
    const int x = gearX() - indent - bounds.w - ScaleByDpiCeil(10);
    const int y = h - m - ScaleByDpiCeil(2);
    const int g = ScaleByDpiCeil(2);
    // The translucent backing has to go under the label and over the thumbnail, which keeps the
    // text readable across the stroke.
    row.BlendRect(x - g, y - g, bounds.w + 2 * g, bounds.h + 2 * g,
                  ByStyle(0xFF000000u, 0xFFFFFFFFu), isDarkStyle() ? 64 : 196);
    m_text.DrawToImage(row, label, x, y, bounds, true);

    DrawRectOutline(row, 0, 0, w, h + 1, kOutlineColor, 255);
    drawGear(row, indent, selected, hovered);
}

void BrushListView::drawGear(koru::CImage32& row, int indent, bool selected, bool hovered)
{
    if (!m_gear)
        return;
    const int gx = gearX();
    // Compares x only, so the selected row's gear brightens whenever the pointer is in the icon's
    // column or to its right, on whatever row. A merely hovered row shows its gear just in that
    // case, and faintly.
    const bool over = m_pointerX >= gx;
    int opacity = 0;
    if (selected)
        opacity = over ? 255 : 210;
    else if (hovered && over)
        opacity = 96;
    if (opacity == 0)
        return;
    const int gy = rowHeight() / 2 - m_gear->Height() / 2 + 1;
    BlendImage(row, gx - indent, gy, *m_gear, kOpNormal, uint8_t(opacity));
}
