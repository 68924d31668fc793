#pragma once
// The drawing and pointer handling of the brush list: group headers with their triangles, brush rows in the
// compact or the thumbnail style, hover and selection, the gear icon, the hit test, and moving brushes by
// dragging. The view paints the visible part of the bound list into an off-screen image; the list widget
// forwards its Qt events to it.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "brush/base/brush_info.h"
#include "core/image/display_image.h"
#include "core/image/image.h"
#include "fileio/brush_list_xml.h"
#include "ui/brush/widget_brush_list.h"
#include "objects/base/text_renderer.h"

class QPainter;
class QScrollBar;

// The list's colours (ARGB) in the current style.
uint32_t listBackgroundColor();
uint32_t listRowColor();
uint32_t listTextColor();
// The colour of a brush kind's square in the compact rows.
uint32_t brushKindColor(int kind);
// The size as the rows show it: one decimal, or the integer part from 100 on.
QString brushRowSizeText(double size);

class BrushListView {
public:
    static constexpr int kThumbnailSlots = 128;

    // What a release did: moved a brush (to index), and/or ended on a gear icon.
    struct TRelease {
        bool moved = false;
        bool gear = false;
        int index = -1;
    };
    // One row of the list: a group header (index is the group) or a brush.
    struct TRow {
        bool group = false;
        int index = -1;
    };

    // bar: the widget's vertical scroll bar (not owned; may be null: the scroll position is then 0).
    explicit BrushListView(QScrollBar* bar = nullptr);
    ~BrushListView();

    // The list to show: its brushes, groups, active index and remembered scroll position (not owned). The
    // y origin becomes 0, the scroll range is recomputed and the bar takes the remembered position.
    void bind(BrushListEntries* brushes, std::vector<BrushListGroup>* groups, int* active, int* scroll);
    // Hover and active become index when it lies in the list, else -1.
    void setActive(int index);
    void scrollToEnd();
    // The widget's size: the list image covers all but the scroll bar's column; the bar's range follows.
    void resize(int widgetWidth, int widgetHeight);
    void updateScrollRange();
    // The list image drawn again from the bound list (paint draws it too).
    void render();
    void paint(QPainter* painter);

    // Row style: 0 compact (the default), 1 thumbnail.
    void setRowStyle(int style) { m_rowStyle = style == 1 ? 1 : 0; }
    int rowStyle() const { return m_rowStyle; }
    int rowHeight() const;
    int indent() const;
    int listWidth() const { return m_listWidth; }
    int listHeight() const { return m_listHeight; }
    int scrollValue() const;
    void setScrollValue(int value);
    // The scroll bar's value stored as the bound list's scroll position (the slider's release).
    void rememberScroll();

    // The rows top to bottom: each group's header, its brushes when expanded, then every brush without a
    // group (an index naming no group counts as none).
    std::vector<TRow> rows() const;
    // Row of a brush (or of its group's header while the group is closed), of a group header; -1 none.
    int rowOfBrush(int index) const;
    int rowOfGroup(int group) const;
    int brushesOfGroup(int group) const;
    // The brush or group under the list point; -1 for nothing.
    int hitTest(int x, int y, bool& isGroup) const;
    // The gear icon's x in list coordinates; 0 without an icon.
    int gearX() const;

    // Pointer handling in list coordinates; button 1 left, 2 right.
    void press(int x, int y, int button);
    void move(int x, int y);
    TRelease release(int x, int y);
    // While a drag is armed: the scroll step of the 50 ms tick for a pointer above (-10) or below (10) the
    // list, 0 otherwise; the view scrolls by it.
    int dragScrollTick();

    bool dragArmed() const { return m_dragArmed; }
    int draggedIndex() const { return m_dragged; }
    int travel() const { return m_travel; }
    int hoverIndex() const { return m_hover; }
    int hitIndex() const { return m_hitIndex; }
    bool hitIsGroup() const { return m_hitIsGroup; }
    int pointerX() const { return m_pointerX; }
    int pointerY() const { return m_pointerY; }
    // The pointer has left the widget: hover cleared.
    void clearHover();
    // A drag given up (the input thread is busy): nothing moves.
    void cancelDrag()
    {
        m_dragArmed = false;
        m_dragged = -1;
    }

    // The gear icon (owned by the widget; may be null) and the style tint it took.
    void setGearIcon(const koru::CImage32* icon) { m_gear = icon; }

    const koru::CImageView& listImage() const { return m_image; }
    CTextRenderer& textRenderer() { return m_text; }

    // The stroke thumbnail of a brush (5H x H), cached by its preview serial in 128 slots, the least recently
    // used slot taken on a miss.
    const koru::CImage32& thumbnailFor(CBrushInfo& brush);
    // The thumbnail renderer; the default draws the brush's sample stroke with the private preview engine.
    using TThumbnailRenderer = std::function<void(CBrushInfo& brush, koru::CImage32& target)>;
    void setThumbnailRenderer(TThumbnailRenderer renderer) { m_renderThumbnail = std::move(renderer); }
    int thumbnailKey(int slot) const { return m_cache[size_t(slot)].key; }

private:
    struct TThumb {
        koru::CImage32 image;
        uint64_t lastUse = 0;
        int key = -1;
    };

    int count() const { return m_brushes ? int(m_brushes->size()) : 0; }
    int groupCount() const { return m_groups ? int(m_groups->size()) : 0; }
    int activeIndex() const { return m_active ? *m_active : -1; }
    CBrushInfo* brushAt(int i) const;
    int groupOf(const CBrushInfo& brush) const;
    bool hoverIsGroup() const { return m_hitIsGroup && m_hitIndex >= 0; }

    void drawHeader(int group, int y);
    void drawTriangle(koru::CImage32& image, bool expanded, int opacity);
    void drawBrushRow(int index, int x, int y, bool selected, bool hovered);
    void drawCompactRow(koru::CImage32& row, CBrushInfo& brush, int indent, bool selected, bool hovered);
    void drawThumbnailRow(koru::CImage32& row, CBrushInfo& brush, int indent, bool selected, bool hovered);
    void drawGear(koru::CImage32& row, int indent, bool selected, bool hovered);
    QString blendSuffix(const CBrushInfo& brush) const;

    QScrollBar* m_bar = nullptr;
    CTextRenderer m_text;
    int m_rowStyle = 0;
    std::vector<TThumb> m_cache;
    TThumbnailRenderer m_renderThumbnail;

    BrushListEntries* m_brushes = nullptr;
    std::vector<BrushListGroup>* m_groups = nullptr;
    int* m_active = nullptr;
    int* m_scroll = nullptr;

    koru::CImageView m_image;
    koru::CImage32 m_row;
    int m_listWidth = 1;
    int m_listHeight = 1;
    int m_pointerX = -1;
    int m_pointerY = -1;
    bool m_dragArmed = false;
    int m_dragged = -1;
    int m_travel = 0;
    int m_hover = -1;
    int m_hitIndex = -1;
    bool m_hitIsGroup = false;
    const koru::CImage32* m_gear = nullptr;
};
