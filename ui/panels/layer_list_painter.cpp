/*
 * Paints a document's layer list into a buffer and turns mouse input into document changes or into
 * an action for the caller. The row arrays run from the bottom layer up while the screen runs from
 * the top down, so positions are flipped with n - 1 - k throughout. Hit tests read the stored
 * mouse position, which must be set before they run. Paint also records where the hovered row's
 * thumbnail, mask and link marker lie, and MousePress paints once without a painter to get them. A
 * press leaves drag state that Paint and MouseMove use and MouseRelease acts on and clears.
 */
#include "ui/panels/layer_list_painter.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "canvas/base/app_services.h"
#include "canvas/base/brush_display.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/style_colors.h"
#include "canvas/base/view_options.h"
#include "canvas/tool_controller.h"
#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/line_clipped.h"
#include "core/raster/disc_plain.h"
#include "core/tile/tiled_blit.h"
#include "core/util/display_scale.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "i18n/status_texts.h"
#include "ui/panels/panel_drawing.h"
#include "ui/panels/scroll_bar_range.h"

namespace {

constexpr uint32_t kListFrameColour = 0xff202020u;
constexpr uint32_t kListAccent = 0xff3399ffu;
constexpr uint32_t kListHighlight = 0xff80c4f7u;
constexpr uint32_t kListBlack = 0xff000000u;
constexpr uint32_t kListWhite = 0xffffffffu;
constexpr uint32_t kListGrey = 0xff808080u;
constexpr uint32_t kListColourKey = 0xff0000ffu;

int ListPercentOf(int byte)
{
    // Rounded to the nearest percent: 128 gives 50, and 254 already gives 100, so NameLine shows
    // no opacity for it.
    const int p = int(std::lround(byte * 100.0 / 255.0));
    return p < 0 ? 0 : p > 100 ? 100 : p;
}

void ListBlit(koru::CImage32& dst, int x, int y, const koru::CImage32& src, int op, uint8_t opacity, uint32_t key = 0)
{
    // Icons that were not set and empty text images come through here, so an empty source draws
    // nothing.
    if (src.Width() <= 0 || src.Height() <= 0)
        return;
    TBlendContext32 ctx = InitBlendParams32(op);
    ctx.opacity = opacity;
    ctx.key = key;
    BltRectImage32ToImage32(&ctx, dst, x, y, src, 0, 0, src.Width(), src.Height());
}

bool ListOnionEnabled(const CDocument& doc)
{
    const CAnimation* animation = doc.GetAnimation();
    return animation && animation->IsEnabled();
}

// The mark drawn with the multiply (light) or add (dark) op, both alpha-locked.
void ListBlitClipMark(koru::CImage32& dst, int x, int y, const koru::CImage32& icon, bool dark)
{
    ListBlit(dst, x, y, icon, dark ? kOpAddLocked : kOpMulLocked, 255);
}

}  // namespace

CLayerListPainter::CLayerListPainter()
{
    m_text.SetAntialias(true);
}

// ---- Metrics ----

int CLayerListPainter::S(double v) { return ScaleByDpiCeil(v); }

// Left edge of the picture area in a row: 20 + 2 + 5 = 27 where S leaves its argument unchanged.
int CLayerListPainter::PictureX() { return S(20) + S(2) + S(20) / 4; }

// Distance from the picture's centre to the mask's: 12 + int(1.5 * 27) = 52 at that same scale.
// NameX adds it too, so the name clears the mask.
int CLayerListPainter::MaskShift() { return S(12) + int(1.5 * PictureX()); }

int CLayerListPainter::NameX(bool hasMask, int thumbnailSize)
{
    return S(20) / 2 + S(20) + S(8) + thumbnailSize + (hasMask ? MaskShift() : 0);
}

int CLayerListPainter::Scroll() const { return m_scrollBar ? m_scrollBar->value() : 0; }

CDocument* CLayerListPainter::DocumentOf(CCanvasView* view) { return view ? view->GetDocument() : nullptr; }

void CLayerListPainter::ReadRows(const CDocument* doc, TRows& rows) const
{
    // While MouseMove holds the rows, the first reading is kept and later calls for the same
    // document copy it. Outside such a hold the document is asked each time, because its rows may
    // have changed.
    if (m_rowsHeld && doc && doc == m_heldDoc) {
        rows = m_heldRows;
        return;
    }
    rows.layers.clear();
    rows.indices.clear();
    if (doc)
        doc->GetVisibleRows(rows.layers, rows.indices);
    if (m_rowsHeld) {
        m_heldRows = rows;
        m_heldDoc = doc;
    }
}

void CLayerListPainter::SetIcons(const koru::CImage32& lock, const koru::CImage32& draft, const koru::CImage32& clip,
                                 const koru::CImage32& folderOpen, const koru::CImage32& folderClosed,
                                 koru::CImage32* gear)
{
    m_lockIcon = lock;
    m_draftIcon = draft;
    m_clipIcon = clip;
    m_clipIconInverted = clip;
    for (int y = 0; y < m_clipIconInverted.Height(); ++y) {
        uint32_t* p = m_clipIconInverted.RowAddress(y);
        // Flips the colour bytes and keeps alpha: 0xff202020 becomes 0xffdfdfdf. Paint uses this
        // copy in a dark style, where the mark is added rather than multiplied.
        for (int x = 0; x < m_clipIconInverted.Width(); ++x)
            p[x] ^= 0x00ffffffu;
    }
    m_folderOpenIcon = folderOpen;
    m_folderClosedIcon = folderClosed;
    // Just the pointer is kept, so the gear image must outlive its use here. Null means the list
    // has no gear.
    m_gear = gear;
}

void CLayerListPainter::Resize(CCanvasView* view, int width, int height)
{
    // The buffer keeps at least one pixel each way, even for a collapsed widget.
    m_buffer.Resize(std::max(width, 1), std::max(height, 1));
    if (!m_scrollBar)
        return;
    TRows rows;
    ReadRows(DocumentOf(view), rows);
    setScrollBarRange(m_scrollBar, rows.Count(), RowHeight(), height);
}

// ---- Hit tests ----

int CLayerListPainter::RowAt(CCanvasView* view, int* offset) const
{
    // Works from the stored mouse position and not from a parameter, so callers set mouseY first.
    const int y = mouseY;
    if (y < 0 || y >= m_buffer.Height())
        return -1;
    TRows rows;
    ReadRows(DocumentOf(view), rows);
    const int H = RowHeight();
    const int v = Scroll() + y;
    if (v < 0)
        return -1;
    if (offset)
        *offset = v % H;
    // Flips a screen row into a position counted from the bottom. With 5 rows of height 40, v = 90
    // is screen row 2 and position 2; a v below the last row turns negative and yields -1.
    const int position = rows.Count() - 1 - v / H;
    return position >= 0 ? position : -1;
}

int CLayerListPainter::RowToLayerIndex(CCanvasView* view, int row) const
{
    TRows rows;
    ReadRows(DocumentOf(view), rows);
    return row >= 0 && row < rows.Count() ? rows.indices[size_t(row)] : -1;
}

int CLayerListPainter::RowIndentX(CCanvasView* view, int row) const
{
    const CDocument* doc = DocumentOf(view);
    const int index = RowToLayerIndex(view, row);
    if (!doc || index < 0)
        return 0;
    bool clip = false;
    // The clip flag comes back from the same call as the depth, and both go into the indent.
    const int depth = doc->GetLayerIndent(index, clip);
    return IndentX(depth, clip);
}

int CLayerListPainter::ZoneAt(CCanvasView* view) const
{
    const int row = RowAt(view);
    const CDocument* doc = DocumentOf(view);
    const CLayer* layer = doc ? doc->GetLayer(RowToLayerIndex(view, row)) : nullptr;
    if (!layer)
        return -1;
    const int b = RowIndentX(view, row);
    // The zones are 4 for the indent left of the row, 0 for the eye column, 2 for a folder's
    // picture and 3 for the rest; -1 means no layer. With no indent and S leaving values
    // unchanged, a folder's picture covers x = 20 to 65.
    const int x = mouseX;
    if (x < b)
        return 4;
    if (x < b + S(20))
        return 0;
    if (layer->IsFolder() && x < b + S(20) + S(20) / 4 + S(41))
        return 2;
    return 3;
}

// In buffer coordinates, 4 pixels from the right edge. The 0 for a missing gear is no position, so
// callers test m_gear before comparing with it.
int CLayerListPainter::GearX() const { return m_gear ? m_buffer.Width() - m_gear->Width() - 4 : 0; }

int CLayerListPainter::GearY() const { return m_gear ? RowHeight() / 2 - m_gear->Height() / 2 + 1 : 0; }

TLayerDrop CLayerListPainter::DropAt(CCanvasView* view) const
{
    TLayerDrop drop;
    const CDocument* doc = DocumentOf(view);
    const int y = mouseY;
    if (!doc || y < 0 || y >= m_buffer.Height())
        return drop;
    TRows rows;
    ReadRows(doc, rows);
    const int n = rows.Count();
    const int H = RowHeight();
    const int v = Scroll() + y;
    if (v < 0 || v / H >= n)
        return drop;
    const int o = v % H;
    // A row is split into thirds. At H = 40, t is 13: offsets 0 to 12 are above, 13 to 26 into, 27
    // to 32 below and 33 to 39 far below.
    const int t = H / 3;
    const int f = n - 1 - v / H;
    drop.valid = true;
    drop.pointerRow = v / H;
    if (o < t) {
        drop.zone = TLayerDrop::kAbove;
        // Positions rise toward the top, so a drop above the row takes the next higher slot, which
        // can equal the row count for the top row.
        drop.slot = f + 1;
    } else if (o <= 2 * t) {
        drop.zone = TLayerDrop::kInto;
        drop.slot = f;
    } else {
        drop.zone = o > 2 * t + H / 6 ? TLayerDrop::kFarBelow : TLayerDrop::kBelow;
        drop.slot = f;
    }
    // target is where the layer would be inserted, under is the layer beneath the pointer. They
    // differ for a drop above a row.
    drop.target = doc->GetRowLayerIndex(rows.indices, drop.slot);
    drop.under = rows.indices[size_t(f)];
    const CLayer* target = doc->GetLayer(drop.target);
    // Outside the into zone a drop never lands inside a closed folder: directly above the row below.
    if (drop.zone != TLayerDrop::kInto && target && target->IsFolder() && !target->IsFolderOpen())
        drop.target = drop.slot == 0 ? 0 : doc->GetRowLayerIndex(rows.indices, drop.slot - 1) + 1;
    const CLayer* under = doc->GetLayer(drop.under);
    // By default the dropped layer becomes a sibling of the one under the pointer.
    drop.parentId = under ? under->GetParentId() : -1;
    if (drop.zone == TLayerDrop::kFarBelow) {
        // Near the bottom edge the parent comes from the next lower layer index instead, so a
        // layer can be dropped out of the group its upper neighbour belongs to.
        const CLayer* below = doc->GetLayer(drop.under - 1);
        drop.parentId = below ? below->GetParentId() : -1;
    }
    // Fetched again because the closed-folder rule may have changed drop.target.
    target = doc->GetLayer(drop.target);
    if (drop.zone == TLayerDrop::kInto && target && target->IsFolder())
        drop.parentId = target->GetId();
    return drop;
}

bool CLayerListPainter::CanDrop(const CDocument& doc, const TLayerDrop& drop) const
{
    // The pointer must be at least half a row from where it was pressed, 20 pixels at H = 40, so a
    // click with a slight shake moves nothing. Paint and MouseRelease share this test, so the
    // marker and the result agree.
    return drop.valid && pressedLayer >= 0 && std::abs(mouseY - pressY) >= RowHeight() / 2 &&
           doc.CanMoveLayer(drop.target, pressedLayer);
}

int CLayerListPainter::HoverZone(const CDocument& doc, const TRows& rows) const
{
    if (hoverRow < 0 || hoverRow >= rows.Count())
        return 0;
    const int index = rows.indices[size_t(hoverRow)];
    bool clip = false;
    const int b = IndentX(doc.GetLayerIndent(index, clip), clip);
    const int x = mouseX;
    if (x >= b && x < b + S(20))
        return m_keys.shift ? 2 : 1;
    // The same width that MousePress accepts for opening or closing a folder, so the hover effect
    // shows what a click will do.
    if (rows.layers[size_t(hoverRow)]->IsFolder() && x >= b + S(20) && x < b + S(20) + S(41))
        return 3;
    return 0;
}

bool CLayerListPainter::OnionShowsFrames(const CDocument& doc) const
{
    const CAnimation* animation = doc.GetAnimation();
    return animation && animation->IsEnabled() && animation->IsShowNextPrev();
}

// ---- Name line ----

QString CLayerListPainter::NameLine(const CDocument& doc, int index, bool debug)
{
    const CLayer* layer = doc.GetLayer(index);
    if (!layer)
        return QString();
    QString line = layer->GetNameRef();
    if (debug) {
        bool found = false;
        const int clipBase = layer->JoinsClipGroup() ? doc.FindClipBase(index, found) : -1;
        // Debug text replaces the name rather than following it; the marks after this block are
        // added in both cases.
        line = QStringLiteral(" [%1] id:%2 pid:%3 eid:%4 fi:%5 cbi:%6")
                   .arg(index)
                   .arg(layer->GetId())
                   .arg(layer->GetParentId())
                   .arg(layer->GetChangeCount())
                   .arg(doc.GetParentIndex(index))
                   .arg(clipBase);
        if (!layer->HasNoOffset())
            line += QStringLiteral(" L(%1,%2)").arg(layer->GetOffsetX()).arg(layer->GetOffsetY());
        if (const CLayerMask* mask = layer->GetMask()) {
            if (mask->GetOffsetX() != 0 || mask->GetOffsetY() != 0)
                line += QStringLiteral(" M(%1,%2)").arg(mask->GetOffsetX()).arg(mask->GetOffsetY());
        }
        if (layer->GetMoveDeltaX() != 0 || layer->GetMoveDeltaY() != 0)
            line += QStringLiteral(" <%1,%2>").arg(layer->GetMoveDeltaX()).arg(layer->GetMoveDeltaY());
        const TRect& used = layer->GetBoundsCache();
        line += QStringLiteral(" xywh[%1, %2, %3, %4]").arg(used.x).arg(used.y).arg(used.w).arg(used.h);
        // Each prepend goes in front of the earlier ones, so with the four flags set the line
        // starts with "* HCN".
        if (layer->IsNew())
            line.prepend(QLatin1Char('N'));
        if (doc.GetBackupLayerId() == layer->GetId())
            line.prepend(QLatin1Char('C'));
        if (layer->HasMarkH())
            line.prepend(QLatin1Char('H'));
        if (layer->IsChanged())
            line.prepend(QStringLiteral("* "));
    }
    if (layer->IsMasking())
        line += QStringLiteral(" [") + trStatus(layer->GetMaskingType() == 1 ? 5 : 4) + QLatin1Char(']');
    if (layer->GetFrameList().HasFrames())
        line += QStringLiteral(" @%1").arg(layer->GetFrameList().GetCount());
    // The frame count appears only while animation is enabled, and a count of 1 is left out as the
    // ordinary case.
    if (ListOnionEnabled(doc) && layer->IsTopLevel() && layer->GetFrameNum() != 1)
        line += QStringLiteral(" (%1f)").arg(layer->GetFrameNum());
    // Opacity and halftone lines share one bracket: opacity 128 with 60 lines gives " [50% 60L]",
    // and with neither no bracket is added.
    QString bracket;
    const int percent = ListPercentOf(layer->GetOpacity());
    if (percent != 100)
        bracket = QString::number(percent) + QLatin1Char('%');
    if (layer->IsLayer8Bit() && layer->GetHalftoneType() != 0) {
        if (!bracket.isEmpty())
            bracket += QLatin1Char(' ');
        bracket += QString::number(layer->GetHalftoneLines()) + QLatin1Char('L');
    }
    if (!bracket.isEmpty())
        line += QStringLiteral(" [") + bracket + QLatin1Char(']');
    // The time is left out while the strokes are still being rendered.
    if (layer->IsPen() && !layer->GetPenStrokes().IsRendering())
        line += QStringLiteral(" [%1 ms]").arg(layer->GetPenStrokes().GetRenderTime());
    if (layer->IsMasking() && !layer->IsLayer8Bit())
        line.prepend(QStringLiteral("!!! "));
    if (layer->Is16bpp())
        line += QStringLiteral(" (16)");
    else if (layer->Is64bpp())
        line += QStringLiteral(" (64)");
    return line;
}

// ---- Painting ----

void CLayerListPainter::Paint(QPainter* painter, CCanvasView* view)
{
    m_dark = isDarkStyle();
    // The drag and hit state is rebuilt on each paint. Clearing the rectangles keeps those of a
    // formerly hovered row from being hit after the pointer moves on.
    dragging = false;
    m_markerExists = false;
    thumbRect = maskRect = linkRect = TRect();
    m_buffer.Fill(PanelLineColor());
    CDocument* doc = DocumentOf(view);
    if (!doc) {
        // A null painter still fills the buffer and the hit rectangles but shows nothing, which is
        // what MousePress relies on.
        if (painter)
            m_buffer.DrawAt(painter, 0, drawY);
        return;
    }
    TRows rows;
    ReadRows(doc, rows);
    const int n = rows.Count();
    const int H = RowHeight();
    const int W = m_buffer.Width();
    const int scroll = Scroll();

    // The drop target while a layer is pressed.
    TLayerDrop drop;
    bool into = false;
    if (pressedLayer >= 0) {
        drop = DropAt(view);
        if (CanDrop(*doc, drop)) {
            const CLayer* target = doc->GetLayer(drop.target);
            // The frame marker is for folders alone. The middle third of an ordinary layer falls
            // back to a line at its lower edge.
            into = drop.zone == TLayerDrop::kInto && target && target->IsFolder();
            m_markerExists = true;
            dragging = true;
        }
    }
    // Must come before the row loop, since PaintRow and DrawPicture read m_hoverZone.
    m_hoverZone = HoverZone(*doc, rows);

    const int current = doc->GetCurrentLayerIndex();
    // One scratch row serves all layers. A row is painted in it from x = 0 and then copied to its
    // indent, so drawing code below works in coordinates relative to the row.
    m_row.Resize(std::max(W, 1), H);
    int previousX = -1;
    for (int k = 0; k < n; ++k) {
        const int top = k * H - scroll;
        // Rows fully outside the buffer are skipped. With H = 40 and scroll 90, row 1 ends at -10
        // and is dropped, while row 2 starts at -10 and is drawn in part.
        if (top + H <= 0 || top >= m_buffer.Height())
            continue;
        TLayerRow row;
        row.position = n - 1 - k;
        row.layerIndex = rows.indices[size_t(row.position)];
        row.currentIndex = current;
        // The current layer counts as selected even when the selection list does not include it.
        row.selected = doc->GetLayers().IsSelected(row.layerIndex) || row.layerIndex == current;
        bool clip = false;
        row.depth = doc->GetLayerIndent(row.layerIndex, clip);
        row.clipIndent = clip;
        row.x = IndentX(row.depth, clip);
        row.y = top;
        // A row with another beneath it gets frames one pixel taller, which pushes their bottom
        // edge out of the row image; the next row's top line takes its place.
        row.notLastRow = row.position > 0 ? 1 : 0;
        row.frameColour = kListFrameColour;
        m_row.Fill(PanelBackColor());
        PaintRow(m_row, row, *doc, view);
        // During a valid drag the selected rows fade halfway to white to show what is being moved.
        if (dragArmed && row.selected && m_markerExists)
            m_row.BlendAll(kListWhite, 128);
        m_buffer.CopyRectTo(row.x, top, m_row, 0, 0, W - row.x, H);
        // The line starts at the indent of the row above, as it also closes that row's open
        // bottom. The first row drawn has none above it and uses its own indent.
        m_buffer.DrawHLine(previousX < 0 ? row.x : previousX, W - 1, top, kListFrameColour, 255);
        previousX = row.x;
        if (clip) {
            // The mark is placed by depth in the buffer, after the row was copied, so the copy
            // cannot cover it.
            const int x = S(20) * row.depth - S(10) / 2 + S(5);
            ListBlitClipMark(m_buffer, x, top + S(18), m_dark ? m_clipIconInverted : m_clipIcon, m_dark);
        }
    }

    // The drop marker.
    if (m_markerExists) {
        const int rowTop = drop.pointerRow * H - scroll;
        // For a far-below drop the depth comes from the same lower layer that DropAt takes the
        // parent from, so the line's indent matches the level the layer will get.
        const int depthIndex = drop.zone == TLayerDrop::kFarBelow ? drop.under - 1 : drop.under;
        const int x = S(20) * std::max(0, doc->GetLayerDepth(depthIndex));
        if (into) {
            const int insets[] = {0, -1, -2, -3, -4};
            // The opacity falls from 162 to 48 over the five frames, which gives the border a soft
            // edge.
            const uint8_t alphas[] = {162, 162, 128, 64, 48};
            for (int i = 0; i < 5; ++i)
                DrawFrameScaled(m_buffer, x, rowTop, W - x, H + 1, insets[i], kListAccent, alphas[i]);
        } else {
            const int y = drop.zone == TLayerDrop::kAbove ? rowTop : rowTop + H;
            DrawDropLine(m_buffer, x, y, W - x, kListAccent);
        }
    }
    if (painter)
        m_buffer.DrawAt(painter, 0, drawY);
}

void CLayerListPainter::PaintRow(koru::CImageViewWin32& image, const TLayerRow& row, CDocument& doc,
                                 CCanvasView* view)
{
    const CLayer* layer = doc.GetLayer(row.layerIndex);
    if (!layer)
        return;
    const int H = RowHeight();
    const int W = image.Width();
    // hoverRow is a position counted from the bottom, not a layer index, so it is compared with
    // row.position.
    const bool hovered = row.position == hoverRow;
    const bool current = row.layerIndex == row.currentIndex;

    // 1. Tint.
    if (row.selected)
        FillSelectionHighlight(image, S(20), 0, W, H, current);
    else if (hovered && pressedLayer < 0 && m_hoverZone == 0)
        FillHoverHighlight(image, S(20), 0, W, H);

    // 2-3. Eye and its column.
    if (layer->IsVisible()) {
        const double scale = GetDisplayScale();
        // The eye is two discs around the middle of its column, the inner one half the radius of
        // the outer. A hidden layer gets no disc, just the column's frame.
        const double cx = S(20) / 2, cy = H / 2;
        DrawDiscAA32(image, cx, cy, 5 * scale, m_dark ? kListWhite : kListBlack, m_dark ? 160 : 64);
        DrawDiscAA32(image, cx, cy, 2.5 * scale, kListWhite, m_dark ? 160 : 96);
    }
    DrawFrameScaled(image, 0, 0, S(20), H + row.notLastRow, 0, row.frameColour, 255);
    // The highlight marks what a click would change: the hovered eye, or with Shift the eyes of
    // the other rows.
    if ((m_hoverZone == 1 && hovered) || (m_hoverZone == 2 && !hovered && hoverRow >= 0))
        image.BlendRect(0, 0, S(20), H, kListHighlight, 24);

    // 4-6. Picture, Ctrl hover, mask.
    DrawPicture(image, row, *layer, hovered);
    if (hovered && ctrlHoverRow == row.position) {
        const int fw = m_folderClosedIcon.Width(), fh = m_folderClosedIcon.Height();
        // The box has the closed folder icon's size for ordinary layers as well. Its colour shows
        // whether a press would replace the pixel selection or, with Shift, add to it.
        const int bx = PictureX() + H / 2 - fw / 2, by = H / 2 - fh / 2;
        image.BlendRect(bx, by, fw, fh, kListWhite, 128);
        DrawRectFrame(image, bx, by, fw, fh, m_keys.shift ? 0xfff05050u : kListAccent, 255, 2);
    }
    // Must follow DrawPicture, because the link marker is placed from m_pictureRect.
    if (layer->HasMask())
        DrawMask(image, row, *layer, hovered);

    // 7. Name.
    const CViewOptions* options = doc.GetViewOptions();
    // 36 stands in when the document has no view options, so the name still has a defined start.
    const int thumbnail = options ? options->layerThumbnailSize : 36;
    DrawText(image, NameLine(doc, row.layerIndex, isDebugLayer()), NameX(layer->HasMask(), thumbnail), NameY(),
             H / 3, row.selected, PanelTextColor());

    // 8. Right-hand marks and the gear.
    DrawMarks(image, row, *layer, hovered);

    // 9. Folder preview.
    if (row.layerIndex == folderPreviewLayer && layer->IsFolder())
        DrawFolderPreview(image, view, row.layerIndex);
}

void CLayerListPainter::DrawPicture(koru::CImage32& image, const TLayerRow& row, const CLayer& layer, bool hovered)
{
    const int H = RowHeight();
    const int A = PictureX();
    if (layer.IsFolder()) {
        const koru::CImage32& icon = layer.IsFolderOpen() ? m_folderOpenIcon : m_folderClosedIcon;
        const int px = A + H / 2 - icon.Width() / 2, py = H / 2 - icon.Height() / 2;
        // The rectangle is recorded for DrawMask, but thumbRect stays empty for a folder;
        // MousePress has its own case for folder masks.
        m_pictureRect = TRect{px, py, icon.Width(), icon.Height()};
        ListBlit(image, px, py, icon, kOpColourKey, hovered && m_hoverZone == 3 ? 196 : 255, kListColourKey);
        return;
    }
    const bool mono = layer.IsMonoLayer();
    const bool uses32 = layer.UsesImage32() || layer.IsVector();
    // The thumbnail's format follows the layer's. A layer that matches none keeps a null pointer
    // and a 0 by 0 picture.
    const koru::CImageBase* thumb = nullptr;
    if (mono)
        thumb = &layer.GetThumb8();
    else if (layer.Is16bpp())
        thumb = &layer.GetThumb16();
    else if (layer.Is64bpp())
        thumb = &layer.GetThumb64();
    else if (uses32)
        thumb = &layer.GetThumb32();
    const int w = thumb ? thumb->Width() : 0, h = thumb ? thumb->Height() : 0;
    const int px = A + H / 2 - w / 2, py = H / 2 - h / 2;
    // Set before the empty test below, since DrawMask needs the position even when there is no
    // picture.
    m_pictureRect = TRect{px, py, w, h};
    if (w <= 0 || h <= 0)
        return;
    TBlendContext32 ctx = InitBlendParams32(kOpNormalLocked);
    if (layer.IsMasking()) {
        const bool stencil = layer.GetMaskingType() == 1;
        // A masking layer appears as a two-tone picture: type 1 is white on black, the others
        // black on white. The layer's own colour is not used.
        image.FillRect(px, py, w, h, stencil ? kListBlack : kListWhite);
        ctx.colour = stencil ? kListWhite : kListBlack;
        if (mono) {
            BltRectImage8ToImage32(&ctx, image, px, py, layer.GetThumb8(), 0, 0, w, h);
        } else if (layer.Is16bpp()) {
            BltRectImage16ToImage32(&ctx, image, px, py, layer.GetThumb16(), 0, 0, w, h);
        } else if (uses32) {
            ctx.op = kOpPaintBySourceAlpha;
            BltRectImage32ToImage32(&ctx, image, px, py, layer.GetThumb32(), 0, 0, w, h);
        }
    } else {
        image.FillCheckerboardRect(px, py, w, h, kListWhite, 0xffe0e0e0u, ScaleByDpiStep(8), px, py);
        // Thumbnails without colours of their own are painted in the layer's colour over the
        // checkerboard.
        ctx.colour = layer.GetColor();
        if (mono)
            BltRectImage8ToImage32(&ctx, image, px, py, layer.GetThumb8(), 0, 0, w, h);
        else if (layer.Is16bpp())
            BltRectImage16ToImage32(&ctx, image, px, py, layer.GetThumb16(), 0, 0, w, h);
        else if (layer.Is64bpp())
            BltRectImage64ToImage32(&ctx, image, px, py, layer.GetThumb64(), 0, 0, w, h);
        else
            BltRectImage32ToImage32(&ctx, image, px, py, layer.GetThumb32(), 0, 0, w, h);
    }
    DrawFrameScaled(image, px, py, w, h, 0, kListBlack, 128);
    // The double frame shows which of the two pictures receives edits, so it appears only when
    // there is a mask to choose between. DrawMask frames the mask in the same way.
    if (layer.HasMask() && layer.IsEditingPixels()) {
        DrawFrameScaled(image, px, py, w, h, 1, kListWhite, 255);
        DrawFrameScaled(image, px, py, w, h, 2, kListGrey, 255);
    }
    // The picture was drawn relative to the row image. Adding the row's place and drawY, the
    // offset at which the buffer is shown, makes the rectangle comparable with mouse positions.
    if (hovered)
        thumbRect = TRect{px + row.x, py + row.y + drawY, w, h};
}

void CLayerListPainter::DrawMask(koru::CImage32& image, const TLayerRow& row, const CLayer& layer, bool hovered)
{
    // Used without a null test: PaintRow calls this only for a layer that has a mask.
    const CLayerMask* mask = layer.GetMask();
    const koru::CImage16& thumb = mask->GetThumbnail();
    const int H = RowHeight();
    const int w = thumb.Width(), h = thumb.Height();
    const int mx = PictureX() + H / 2 + MaskShift() - w / 2, my = H / 2 - h / 2;
    if (w > 0 && h > 0) {
        // The white ground shows through wherever the 16-bit thumbnail puts no black.
        image.FillRect(mx, my, w, h, kListWhite);
        TBlendContext32 ctx = InitBlendParams32(kOpNormal);
        ctx.colour = kListBlack;
        BltRectImage16ToImage32(&ctx, image, mx, my, thumb, 0, 0, w, h);
        // A disabled mask keeps its picture and gets a red cross over it.
        if (!mask->IsEnabled()) {
            DrawDoubledLine(image, mx + 2, my + 2, mx + w - 3, my + h - 3, 0xffff0000u, 255);
            DrawDoubledLine(image, mx + w - 3, my + 2, mx + 2, my + h - 3, 0xffff0000u, 255);
        }
        DrawFrameScaled(image, mx, my, w, h, 0, kListBlack, 128);
        if (layer.IsEditingMask()) {
            DrawFrameScaled(image, mx, my, w, h, 2, kListGrey, 255);
            DrawFrameScaled(image, mx, my, w, h, 1, kListWhite, 255);
        }
        if (hovered)
            maskRect = TRect{mx + row.x, my + row.y + drawY, w, h};
    }
    // The link marker halfway between the two pictures.
    const int side = S(10);
    // Midpoint between the picture's right edge and the mask's left edge: with edges at 65 and 79
    // the marker centres on 72.
    const int cx = (m_pictureRect.x + m_pictureRect.w + mx) / 2;
    const int cy = m_pictureRect.y + m_pictureRect.h / 2;
    const int lx = cx - side / 2, ly = cy - side / 2;
    image.FillRect(lx, ly, side, side, kListWhite);
    // A linked mask fills the white square up to a border of one pixel; an unlinked one stays
    // plain white.
    if (layer.GetProps().maskLink)
        image.FillRect(lx + 1, ly + 1, side - 2, side - 2, 0xff404040u);
    if (hovered)
        linkRect = TRect{lx + row.x, ly + row.y + drawY, side, side};
}

void CLayerListPainter::DrawMarks(koru::CImageViewWin32& image, const TLayerRow& row, const CLayer& layer,
                                  bool hovered)
{
    const int H = RowHeight();
    const int W = image.Width();
    const int indent = row.x;
    // The row image is as wide as the buffer, but its last indent pixels are cut off by the copy.
    // Everything aligned to the right therefore subtracts indent.
    DrawFrameScaled(image, 0, 0, W - indent, H + row.notLastRow, 0, row.frameColour, 255);
    // Selected rows show the gear permanently, so their marks move left by its width plus 4. On
    // other rows the gear appears only on hover and takes no room.
    const int g = m_gear && row.selected ? m_gear->Width() + 4 : 0;
    const int markY = H - S(10) - S(5);
    if (layer.IsMonoLayer() && !layer.IsMasking()) {
        // With W = 240, a gear 16 wide, indent 20 and S leaving values unchanged, x is 240 - 10 -
        // 20 - 4 - 20 = 186.
        const int x = W - S(10) - g - S(4) - indent;
        image.FillRect(x - 1, markY - 1, S(10) + 2, S(10) + 2, kListGrey);
        // Alpha is forced to opaque so the swatch shows the plain colour.
        image.FillRect(x, markY, S(10), S(10), layer.GetColor() | 0xff000000u);
        DrawText(image, layer.Is1bpp() ? QStringLiteral("1") : QStringLiteral("8"), x - S(8), markY, H / 4, false,
                 PanelTextColor());
    }
    if (layer.IsPen())
        DrawText(image, QStringLiteral("V"), W - g - S(4) - indent - S(8), markY, H / 4, false, PanelTextColor());
    if (layer.IsLocked())
        ListBlit(image, S(20) - S(3), S(14), m_lockIcon, kOpColourKey, 255, kListColourKey);
    if (layer.IsDraft())
        image.CopyRectTo(W - g - S(15) - indent, S(6), m_draftIcon, 0, 0, m_draftIcon.Width(), m_draftIcon.Height());
    if (m_gear) {
        const bool atGear = mouseX >= GearX();
        int opacity = 0;
        // A selected row shows the gear at 210, or 255 with the pointer on it. Another row shows
        // it at 96 only while the pointer is in its gear column.
        if (row.selected)
            opacity = atGear && hovered ? 255 : 210;
        else if (hovered && atGear)
            opacity = 96;
        if (opacity > 0)
            ListBlit(image, GearX() - indent, GearY(), *m_gear, kOpNormal, uint8_t(opacity));
    }
}

void CLayerListPainter::DrawFolderPreview(koru::CImage32& image, CCanvasView* view, int layerIndex)
{
    const CDocument* doc = DocumentOf(view);
    if (!doc || !view)
        return;
    TRect fit;
    // The preview fits inside the folder icon's size less 4 pixels each way. The lower limit of 1
    // covers missing or tiny icons.
    FitSizeKeepAspect(std::max(1, m_folderClosedIcon.Width() - 4), std::max(1, m_folderClosedIcon.Height() - 4),
                      doc->GetWidth(), doc->GetHeight(), fit);
    // Nothing is drawn when the document has no area or the image cannot be allocated.
    if (fit.w <= 0 || fit.h <= 0 || !m_preview.Resize(fit.w, fit.h))
        return;
    m_preview.Fill(kListWhite);
    view->RenderLayerPreview(m_preview, layerIndex);
    DrawRectOutline(m_preview, 0, 0, fit.w, fit.h, kListBlack, 192);
    const int H = RowHeight();
    image.CopyRectTo(S(41) + PictureX(), H / 2 - fit.h / 2, m_preview, 0, 0, fit.w, fit.h);
}

void CLayerListPainter::DrawText(koru::CImageViewWin32& image, const QString& text, int x, int y, int height,
                                 bool bold, uint32_t colour)
{
    if (text.isEmpty())
        return;
    // Everything that alters the pixels is in the key, so a change of style colour makes new
    // entries instead of reusing old ones.
    const QString key = QStringLiteral("%1/%2/%3/").arg(height).arg(bold ? 1 : 0).arg(colour) + text;
    auto it = m_textCache.find(key);
    if (it == m_textCache.end()) {
        // The cache is emptied as a whole once it passes 2048 entries; the texts still in view are
        // rendered again when next drawn.
        if (m_textCache.size() > 2048)
            m_textCache.clear();
        m_text.SetHeight(height);
        m_text.SetBold(bold);
        m_text.SetColor(colour);
        TRect bounds;
        koru::CImage32 rendered;
        // The first call is for the bounds. The image then gets its size and is cleared to
        // transparent before the second call draws the text.
        m_text.DrawToImage(rendered, text, 0, 0, bounds, false);
        const int w = std::max(1, bounds.x + bounds.w + m_text.ItalicExtra()), h = std::max(1, bounds.y + bounds.h);
        if (rendered.Resize(w, h)) {
            rendered.Fill(0);
            m_text.DrawToImage(rendered, text, 0, 0, bounds, true);
        }
        it = m_textCache.insert(key, rendered);
    }
    ListBlit(image, x, y, it.value(), kOpNormal, 255);
}

// ---- Pointer ----

int CLayerListPainter::MousePress(CToolController* tools, int x, int y, int button, TLayerListAction& action)
{
    // The stored position must be current before RowAt and Paint, which both read it.
    pressX = mouseX = x;
    pressY = mouseY = y;
    pressed = true;
    action = TLayerListAction();
    CCanvasView* view = tools ? tools->GetView() : nullptr;
    CDocument* doc = tools ? tools->GetDocument() : nullptr;
    // The hit rectangles of the row under the press.
    hoverRow = RowAt(view);
    Paint(nullptr, view);
    bool refreshCanvas = true;
    int bits = 0;
    const int row = doc ? hoverRow : -1;
    const int e = RowToLayerIndex(view, row);
    CLayer* layer = doc ? doc->GetLayer(e) : nullptr;
    if (!layer) {
        bits = kLayerRefreshChild;
    } else if (button == 1) {
        // Position relative to the row's own left edge; 0 up to S(20) is the eye column.
        const int g = x - RowIndentX(view, row);
        // Alt sends a press in the eye column here too, so it does not change visibility.
        if (g < 0 || g >= S(20) || m_keys.alt) {
            // The test has no lower limit, so a plain press in the indent left of a folder's row
            // opens or closes it as well.
            if (m_keys.None() && layer->IsFolder() && g - S(20) < S(41)) {
                layer->SetFolderOpen(!layer->IsFolderOpen());
                // Opening or closing changes the number of rows, so the row under the pointer has
                // to be found again.
                hoverRow = RowAt(view);
                BeginWaitCursor();
                doc->SetCurrentLayer(e);
                EndWaitCursor();
                bits = kLayerRefreshLayerR;
            } else {
                if (m_keys.shift && !m_keys.ctrl && !m_keys.alt) {
                    // Range and toggle selection are only reported; this class does not change the
                    // selection for them.
                    action.code = TLayerListAction::kSelectRange;
                    action.layer = e;
                    bits |= 0xa1;
                } else if (m_keys.ctrl && !m_keys.shift && !m_keys.alt) {
                    action.code = TLayerListAction::kToggleSelected;
                    action.layer = e;
                    bits |= 0xa1;
                } else if (m_keys.None()) {
                    CSelectableList<CLayer>& list = doc->GetLayers();
                    const int selected = list.CountSelected();
                    if (selected > 1 || e != doc->GetCurrentLayerIndex()) {
                        BeginWaitCursor();
                        deferredCurrent = -1;
                        // Pressing one of several selected layers must not drop the selection yet,
                        // because a drag may follow that moves them together. The layer is kept in
                        // deferredCurrent, and MouseRelease makes it current if nothing was moved.
                        if (selected == 1 || !list.IsSelected(e))
                            doc->SetCurrentLayer(e);
                        else
                            deferredCurrent = e;
                        EndWaitCursor();
                    }
                    if (doc->IsShowActiveOnly())
                        bits |= kLayerRefreshChildR;
                    if (!layer->IsFolder()) {
                        // The rectangles belong to the pressed row, since hoverRow was set to it
                        // before the silent paint.
                        if (thumbRect.Contains(x, y))
                            tools->SetMaskEditTarget(e, 0, "Layer Activated");
                        else if (maskRect.Contains(x, y))
                            tools->SetMaskEditTarget(e, 1, "Mask Activated");
                    } else if (maskRect.Contains(x, y)) {
                        // A folder has no thumbnail to click, so its mask picture switches between
                        // the two edit targets.
                        const bool toMask = layer->IsEditingPixels();
                        tools->SetMaskEditTarget(e, toMask ? 1 : 0, toMask ? "Mask Activated" : "Layer Activated");
                    }
                    if (linkRect.Contains(x, y))
                        tools->ToggleMaskLink(e, "LayerMask Link Changed");
                    // Arms a drag. Nothing moves until CanDrop finds that the pointer has gone far
                    // enough.
                    pressedLayer = e;
                    pressedRow = row;
                    dragArmed = true;
                }
                // Comes after the selection cases on purpose: a Ctrl press on the picture replaces
                // the toggle action set above with a pixel selection.
                if (ctrlHoverRow >= 0) {
                    action.code = m_keys.shift ? TLayerListAction::kSelectPixelsAdd : TLayerListAction::kSelectPixels;
                    action.layer = e;
                    action.target = RowToLayerIndex(view, ctrlHoverRow);
                    bits |= 0xa1;
                }
                if (refreshCanvas)
                    bits |= kLayerRefreshChild;
            }
        } else {
            // The eye column: one click, Shift for every other layer, or the start of a visibility drag.
            const CViewOptions* options = doc->GetViewOptions();
            // Called before the visibility flags change, so it meets the document in its old
            // state.
            if (options && options->undoShowsLayer)
                CToolController::SetLayerVisible(doc, tools->GetUndoManager());
            TRect redraw;
            const int count = doc->GetLayerCount();
            if (m_keys.shift) {
                // The pressed layer keeps its state and the others are inverted. visibilityDrag is
                // not set, so moving on afterwards toggles nothing more.
                for (int i = 0; i < count; ++i)
                    if (i != e)
                        doc->GetLayer(i)->SetVisible(!doc->GetLayer(i)->IsVisible());
                redraw = TRect{0, 0, doc->GetWidth(), doc->GetHeight()};
            } else {
                // The states at the press are kept so that a drag across the eyes sets each layer
                // to the opposite of its start, once. The pressed layer counts as done already.
                visibleAtStart.assign(size_t(count), false);
                visibilityTouched.assign(size_t(count), false);
                for (int i = 0; i < count; ++i)
                    visibleAtStart[size_t(i)] = doc->GetLayer(i)->IsVisible();
                visibilityTouched[size_t(e)] = true;
                visibilityDrag = true;
                layer->SetVisible(!layer->IsVisible());
                // A folder's change affects the area of its contents, an ordinary layer's only its
                // own used pixels.
                if (layer->IsFolder())
                    doc->GetFolderContentBoundsAt(redraw, e, false);
                else
                    redraw = layer->GetUsedRectOnCanvas();
            }
            doc->SetModified();
            if (OnionShowsFrames(*doc)) {
                doc->SetCurrentLayer(doc->GetCurrentLayerIndex());
                bits = kLayerRefreshOnionCache;
            }
            if (view)
                view->UpdateRect(redraw);
            bits |= kLayerRefreshDisposeCache | kLayerRefreshChild | kLayerRefreshNaviR;
        }
    } else if (button == 2) {
        bits = kLayerRefreshChild;
        // A right press makes the layer current when exactly one is selected; a larger selection
        // stays as it is.
        if (doc->GetLayers().CountSelected() == 1) {
            BeginWaitCursor();
            doc->SetCurrentLayer(e);
            EndWaitCursor();
        }
    }
    int result = bits | kLayerRefreshLayer | kLayerRefreshObjectR;
    if (doc && ListOnionEnabled(*doc))
        result |= kLayerRefreshNaviR;
    // The first paint showed the state before the press, so the buffer is painted again with its
    // result.
    Paint(nullptr, view);
    return result;
}

int CLayerListPainter::MouseMove(CCanvasView* view, int x, int y)
{
    // A move changes no row: its hit tests share one reading of the rows.
    struct THold {
        CLayerListPainter& p;
        explicit THold(CLayerListPainter& painter) : p(painter)
        {
            p.m_rowsHeld = true;
            // Forgetting the document forces a fresh reading on the first use. The destructor ends
            // the hold on leaving the function, so later calls do not see old rows.
            p.m_heldDoc = nullptr;
        }
        ~THold() { p.m_rowsHeld = false; }
    } hold(*this);
    mouseX = x;
    mouseY = y;
    hoverRow = RowAt(view);
    int bits = 0;
    CDocument* doc = DocumentOf(view);
    if (visibilityDrag && doc && hoverRow >= 0) {
        const int e = RowToLayerIndex(view, hoverRow);
        CLayer* layer = doc->GetLayer(e);
        // The size test covers layers that were not there at the press. The touched flag keeps an
        // eye from flickering when the pointer passes over it again.
        if (layer && size_t(e) < visibilityTouched.size() && !visibilityTouched[size_t(e)]) {
            layer->SetVisible(!visibleAtStart[size_t(e)]);
            visibilityTouched[size_t(e)] = true;
            doc->SetModified();
            bits = kLayerRefreshNaviR | kLayerRefreshChildR;
            if (OnionShowsFrames(*doc))
                bits |= kLayerRefreshOnionCache;
        }
    }
    // The preview shows only while the pointer is on a folder's picture.
    folderPreviewLayer = ZoneAt(view) == 2 ? RowToLayerIndex(view, hoverRow) : -1;
    HitCtrlThumbnail(view);
    return bits;
}

// Requires Ctrl and a pointer within S(40) to the right of the eye column. The result is cleared
// first, so releasing Ctrl or leaving the picture ends the effect.
void CLayerListPainter::HitCtrlThumbnail(CCanvasView* view)
{
    ctrlHoverRow = -1;
    if (!m_keys.ctrl || hoverRow < 0)
        return;
    const int r = RowIndentX(view, hoverRow);
    if (mouseX >= r + S(20) && mouseX < r + S(20) + S(40))
        ctrlHoverRow = hoverRow;
}

void CLayerListPainter::UpdateCtrlHover(CCanvasView* view)
{
    // Uses the last stored mouse position, so it can follow a key change without a mouse move.
    hoverRow = RowAt(view);
    HitCtrlThumbnail(view);
}

int CLayerListPainter::MouseRelease(CToolController* tools, int x, TLayerListAction& action)
{
    action = TLayerListAction();
    CCanvasView* view = tools ? tools->GetView() : nullptr;
    CDocument* doc = tools ? tools->GetDocument() : nullptr;
    int bits = 0;
    bool moved = false;
    if (doc && pressedLayer >= 0) {
        // Worked out again at the release, from the last stored mouseY; this function is given
        // only x.
        const TLayerDrop drop = DropAt(view);
        if (CanDrop(*doc, drop)) {
            bits = tools->InsertLayers(drop.target, pressedLayer, drop.parentId);
            // A result of 0 counts as not moved, so the deferred click below still takes effect.
            moved = bits != 0;
            if (moved)
                action.code = TLayerListAction::kLayersMoved;
        }
    }
    // deferredCurrent is -1 unless a press on a larger selection left a layer waiting. After a
    // move it is dropped and the selection stays.
    if (!moved && doc && doc->GetLayer(deferredCurrent)) {
        doc->SetCurrentLayer(deferredCurrent);
        bits = kLayerRefreshChild;
    }
    // A release in the gear's column opens the properties of the row under the pointer, unless the
    // drag moved layers.
    if (!moved && m_gear && x >= GearX()) {
        const int index = RowToLayerIndex(view, RowAt(view));
        if (index >= 0) {
            action.code = TLayerListAction::kOpenProperties;
            action.layer = index;
        }
    }
    // Cleared last, since the steps above still need the values. This happens without a document
    // too, so no drag outlives the button.
    pressedLayer = -1;
    deferredCurrent = -1;
    dragArmed = false;
    pressed = false;
    visibilityDrag = false;
    return bits;
}
