/*
 * Shows the stage's objects as rows that can be picked, hidden, reordered and renamed. The widget
 * passes mouse positions to the view, which maps them to object indices, changes the object list
 * and keeps the hover and drag state. Painting reads that same state, so the gap drawn during a
 * drag is where a release would put the object. A press starts a drag, moves update the mouse
 * position, and the release takes the last position to find the drop row. The panel is told after
 * presses and drops so that the viewport and the properties follow.
 */
#include "ui/dialogs/stage3d/object_list_view.h"

#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/blend/blend_context.h"
#include "core/blend/blend_mode.h"
#include "core/image/line_clipped.h"
#include "core/raster/disc_plain.h"
#include "core/util/display_scale.h"
#include "core/util/progress.h"
#include "core/util/text_helpers.h"
#include "objects/base/object3d_list.h"
#include "objects/base/renderer3d.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/stage3d/dialog_3d_prop.h"
#include "ui/dialogs/stage3d/widget_3d_panel.h"
#include "ui/panels/panel_drawing.h"
#include "ui/panels/scroll_bar_range.h"

namespace {

constexpr uint32_t kObjectListTint = 0xFF80C4F7u;

// At least 1, so the row height can be used as a divisor.
int ObjectListScaled(double x) { return std::max(1, int(ScaleByDpi(x))); }

QString ObjectListNumber(double v) { return DoubleToWString(v, 2); }

}  // namespace

QString Describe3DObject(const C3DObject& o)
{
    const QString x = QStringLiteral(" x ");
    switch (o.kind) {
    case C3DObject::kKindCamera:
        return QStringLiteral("Camera [") + ObjectListNumber(o.camera.angle) + QStringLiteral(" deg]");
    case C3DObject::kKindBox:
        return QStringLiteral("Box [") + ObjectListNumber(o.boxSize.x) + x + ObjectListNumber(o.boxSize.y) + x +
               ObjectListNumber(o.boxSize.z) + QStringLiteral(" cm]");
    case C3DObject::kKindPlane:
        return QStringLiteral("Plane [") + ObjectListNumber(o.plane.x) + x + ObjectListNumber(o.plane.z) +
               QStringLiteral(" cm]");
    case C3DObject::kKindRoof:
        return QStringLiteral("Roof [") + ObjectListNumber(o.roof.x) + x + ObjectListNumber(o.roof.y) + x +
               ObjectListNumber(o.roof.z) + QStringLiteral(" cm]");
    case C3DObject::kKindStairway:
        return QStringLiteral("Stairway [") + ObjectListNumber(o.stairway.x) + x + ObjectListNumber(o.stairway.y) +
               x + ObjectListNumber(o.stairway.z) + QStringLiteral(" cm]");
    case C3DObject::kKindMesh:
        return QStringLiteral("Obj [") + QString::number(o.vertices.Count()) + QStringLiteral(" vertices]");
    default:
        return QString();
    }
}

// ---- The list's state ----

C3DObjectListView::C3DObjectListView() : m_image(8, 8), m_rowImage(8, 8) {}

// Row indices belong to the list they were taken from, so the hover and an unfinished drag are
// dropped with the old one. The scroll position stays.
void C3DObjectListView::SetList(C3DObjectList* list, C3DRenderer* renderer)
{
    m_list = list;
    m_renderer = renderer;
    m_dragging = m_pressed = false;
    m_source = m_hovered = -1;
}

void C3DObjectListView::Resize(int w, int h)
{
    m_image.Resize(std::max(1, w), std::max(1, h));
    m_rowImage.Resize(std::max(1, w), RowHeight());
}

int C3DObjectListView::RowHeight() const { return ObjectListScaled(40); }
int C3DObjectListView::VisibilityWidth() const { return ObjectListScaled(20); }
int C3DObjectListView::ObjectCount() const { return m_list ? m_list->GetCount() : 0; }

// Rows run from the last object down, so the index is counted back from the end. With 3 objects, a
// row height of 40 and no scroll, y = 50 is row 1 and gives 3 - 1 - 1 = 1; y = 130 is row 3, below
// the last object, and gives -1.
int C3DObjectListView::RowAt(int y) const
{
    const int at = m_scroll + y;
    // Division truncates towards zero, so -10 / 40 would count as the top row without this test.
    if (at < 0)
        return -1;
    const int index = ObjectCount() - at / RowHeight() - 1;
    return index >= 0 && index < ObjectCount() ? index : -1;
}

int C3DObjectListView::DropRowAt(int y) const
{
    const int rowH = RowHeight(), count = ObjectCount();
    if (!m_dragging || m_source < 0 || m_source >= count)
        return -1;
    const int dy = y - m_pressY;
    if (std::abs(dy) < rowH / 2 || RowAt(y) == m_source)
        return -1;
    // With 3 rows of 40, a drag from y = 10 in the top row (index 2) to y = 50 gives 50 + 20 = 70,
    // row 1, index 1; at y = 65 it gives 85, row 2, index 0. Past either end the clamp picks the
    // outermost row.
    const int at = m_scroll + y + (dy > 0 ? rowH / 2 : -rowH / 2);
    const int row = std::clamp(at < 0 ? 0 : at / rowH, 0, count - 1);
    return count - row - 1;
}

void C3DObjectListView::MouseMove(int x, int y)
{
    m_mouseX = x;
    m_mouseY = y;
    const bool inside = x >= 0 && x < m_image.Width() && y >= 0 && y < m_image.Height();
    m_hovered = inside ? RowAt(y) : -1;
}

void C3DObjectListView::MouseLeave()
{
    m_hovered = -1;
    m_mouseX = m_mouseY = -1;
}

int C3DObjectListView::MouseDown(int x, int y, bool ctrl)
{
    MouseMove(x, y);
    if (x < 0 || !m_list)
        return kPressNone;
    const int index = RowAt(y);
    if (index < 0)
        return kPressNone;
    // A plain click flips the clicked row; Ctrl flips the others and leaves it alone. Cameras are
    // skipped either way, so a plain click in a camera's column changes nothing.
    if (x < VisibilityWidth()) {
        for (int i = 0; i < m_list->GetCount(); ++i) {
            C3DObject* o = m_list->GetAt(i);
            if (o->kind != C3DObject::kKindCamera && (ctrl ? i != index : i == index))
                o->visible = !o->visible;
        }
        return kPressVisibility;
    }
    {
        CWaitCursorScope wait;
        m_list->SetCurrentIndex(index);
        m_list->SelectOnly(index);
        const C3DObject* o = m_list->GetAt(index);
        if (o->kind == C3DObject::kKindCamera && m_renderer)
            m_renderer->SetCamera(o->camera);
    }
    m_pressed = m_dragging = true;
    m_source = index;
    m_pressX = x;
    m_pressY = y;
    return kPressSelect;
}

// Takes the drop row from the last MouseMove, so the caller must pass the release position there
// first. The drag state is cleared after the lookup, since DropRowAt gives -1 without it.
bool C3DObjectListView::MouseUp()
{
    bool moved = false;
    if (m_dragging && m_list && !m_skipPress) {
        const int drop = DropRowAt(m_mouseY);
        if (drop >= 0 && drop != m_source) {
            CWaitCursorScope wait;
            moved = m_list->GetItems().Move(drop, m_source);
            // The flags are moved like the items, or they would end up beside other objects.
            m_list->GetFlags().Move(drop, m_source);
        }
    }
    m_skipPress = false;
    m_dragging = m_pressed = false;
    m_source = -1;
    return moved;
}

int C3DObjectListView::DoubleClick(int x, int y)
{
    // Stays set until the next MouseUp, which then moves nothing.
    m_skipPress = true;
    m_dragging = m_pressed = false;
    m_source = -1;
    if (x < VisibilityWidth())
        return -1;
    return RowAt(y);
}

// ---- Painting ----

void C3DObjectListView::PaintRow(koru::CImageView& row, int index, bool ctrl, bool dark)
{
    const C3DObject& o = *m_list->GetAt(index);
    const int w = row.Width(), rowH = RowHeight(), visW = VisibilityWidth();
    const bool camera = o.kind == C3DObject::kKindCamera;
    row.Fill(dark ? 0xFF5C5C5Cu : 0xFFFFFFFFu);
    const bool current = index == m_list->GetCurrentIndex();
    if (current)
        row.BlendRect(visW, 0, w - visW, rowH, kObjectListTint, dark ? 196 : 128);
    if (index == m_hovered && !m_dragging && m_mouseX >= visW)
        row.BlendRect(visW, 0, w - visW, rowH, kObjectListTint, 24);
    DrawRectOutline(row, 0, 0, visW, rowH, 0xFF000000u, 128);
    if (o.visible) {
        const double cx = visW / 2.0, cy = rowH / 2.0;
        DrawDiscAA32(row, cx, cy, ScaleByDpi(5), dark ? 0xFFFFFFFFu : 0xFF000000u, dark ? 160 : (camera ? 16 : 64));
        DrawDiscAA32(row, cx, cy, ScaleByDpi(2.5), 0xFFFFFFFFu, dark ? 160 : (camera ? 24 : 96));
    }
    // Marks in red the rows a click would toggle, by the same test as MouseDown. After MouseLeave
    // the mouse x is -1 and no row is marked.
    const bool inColumn = m_mouseX >= 0 && m_mouseX < visW && m_hovered >= 0;
    if (inColumn && !camera && (ctrl ? index != m_hovered : index == m_hovered))
        row.BlendRect(0, 0, visW, rowH, 0xFFFF0000u, 12);

    const QString star = camera && o.defaultCamera ? QStringLiteral("*") : QString();
    // The painter lives in this block so that it has ended before pixels are written directly
    // again below.
    if (QImage* image = row.Image()) {
        QPainter p(image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(QColor(dark ? Qt::white : Qt::black));
        QFont font = p.font();
        font.setPixelSize(ObjectListScaled(12));
        p.setFont(font);
        const double left = ScaleByDpi(20 + 8);
        p.drawText(QPointF(left, ScaleByDpi(10 + 5)), star + Describe3DObject(o));
        font.setPixelSize(ObjectListScaled(14));
        font.setBold(current);
        p.setFont(font);
        p.drawText(QPointF(left, ScaleByDpi(18 + 10 + 5)), star + o.name);
    }
    DrawRectOutline(row, 0, 0, w, rowH, 0xFF000000u, 255);
    if (!camera) {
        const int side = ObjectListScaled(10), margin = ObjectListScaled(5);
        const int x = w - side - margin, y = rowH - side - margin;
        DrawRectOutline(row, x - 1, y - 1, side + 2, side + 2, 0xFF808080u, 255);
        row.FillRect(x, y, side, side, o.colour | 0xFF000000u);
    }
}

// Each row is drawn into the one shared row image and then copied to its place, so the copy has to
// come before the next PaintRow.
void C3DObjectListView::Paint(bool ctrl)
{
    const bool dark = isDarkStyle();
    m_image.Fill(dark ? 0xFF4A4747u : 0xFF808080u);
    const int count = ObjectCount();
    // Also covers a missing list, which PaintRow would dereference.
    if (count == 0)
        return;
    const int w = m_image.Width(), rowH = RowHeight();
    if (m_rowImage.Width() != w || m_rowImage.Height() != rowH)
        m_rowImage.Resize(w, rowH);
    const int drop = m_dragging ? DropRowAt(m_mouseY) : -1;
    const bool moving = drop >= 0 && drop != m_source;
    const int shift = ObjectListScaled(10);
    // Partly visible rows count. With enough objects, rows of 40, a scroll of 50 and a height of
    // 100, first is 1 and last is 150 / 40 = 3, and row 1 starts at y = -10.
    const int first = std::max(0, m_scroll / rowH), last = std::min(count - 1, (m_scroll + m_image.Height()) / rowH);
    TBlendContext32 faded;
    faded.Init(kOpNormal);
    faded.opacity = 64;
    for (int r = first; r <= last; ++r) {
        const int index = count - r - 1;
        int y = r * rowH - m_scroll;
        PaintRow(m_rowImage, index, ctrl, dark);
        if (moving && index == m_source) {
            m_image.BltRect(&faded, 0, y, m_rowImage, 0, 0, w, rowH);
            continue;
        }
        // A higher index lies higher up, so a larger drop index is an upward drag: the rows in
        // between move down to open a gap. For a downward drag they move up.
        if (moving && drop > m_source && index > m_source && index <= drop)
            y += shift;
        else if (moving && drop < m_source && index < m_source && index >= drop)
            y -= shift;
        m_image.CopyRectTo(0, y, m_rowImage, 0, 0, w, rowH);
    }
    if (moving) {
        // The row image holds the last row of the loop by now, so the dragged row is drawn again;
        // coming last, it lies over the others.
        PaintRow(m_rowImage, m_source, ctrl, dark);
        m_image.CopyRectTo(m_mouseX - m_pressX + 50, m_mouseY - rowH / 2, m_rowImage, 0, 0, w, rowH);
    }
}

// ---- The widget ----

Widget3DPanelList::Widget3DPanelList(Widget3DPanel* panel) : QWidget(panel), m_panel(panel)
{
    // Without tracking, Qt sends moves only while a button is held and the hover would not follow.
    setMouseTracking(true);
    setContentsMargins(0, 0, 0, 0);
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setFocusPolicy(Qt::NoFocus);
    connect(m_bar, &QScrollBar::valueChanged, this, &Widget3DPanelList::onScroll);
}

void Widget3DPanelList::updateScrollRange()
{
    setScrollBarRange(m_bar, m_view.List() ? m_view.List()->GetCount() : 0, m_view.RowHeight(), height());
}

void Widget3DPanelList::onScroll(int value)
{
    m_view.SetScroll(value);
    update();
}

void Widget3DPanelList::paintEvent(QPaintEvent*)
{
    m_view.Paint(IsKeyDown(kKeyControl));
    QPainter painter(this);
    m_view.Image().Draw(&painter);
}

void Widget3DPanelList::resizeEvent(QResizeEvent*)
{
    const int bar = ObjectListScaled(20);
    m_bar->setGeometry(width() - bar, 0, bar, height());
    m_view.Resize(width() - bar, height());
    updateScrollRange();
    // Read after the range is set, since a smaller range can pull the bar's value down.
    m_view.SetScroll(m_bar->value());
}

void Widget3DPanelList::mousePressEvent(QMouseEvent* event)
{
    const bool ctrl = IsKeyDown(kKeyControl) || (event->modifiers() & Qt::ControlModifier);
    m_view.MouseDown(event->pos().x(), event->pos().y(), ctrl);
    m_panel->listPressed();
}

void Widget3DPanelList::mouseReleaseEvent(QMouseEvent* event)
{
    m_view.MouseMove(event->pos().x(), event->pos().y());
    if (m_view.MouseUp())
        m_panel->listPressed();
    else
        update();
}

void Widget3DPanelList::mouseMoveEvent(QMouseEvent* event)
{
    m_view.MouseMove(event->pos().x(), event->pos().y());
    update();
}

void Widget3DPanelList::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = m_view.DoubleClick(event->pos().x(), event->pos().y());
    C3DObjectList* list = m_view.List();
    if (index < 0 || !list)
        return;
    Dialog3DProp dialog;
    dialog.nameEdit()->setText(list->GetAt(index)->name);
    // The index is tested again after the dialog closes, as the list may have become shorter while
    // it ran.
    if (CanvasPrompts().exec(&dialog) == QDialog::Accepted && index < list->GetCount()) {
        list->GetAt(index)->name = dialog.nameEdit()->text();
        update();
    }
}

// Accepted without scrolling, which keeps the wheel from reaching the parent widgets.
void Widget3DPanelList::wheelEvent(QWheelEvent* event) { event->accept(); }

void Widget3DPanelList::leaveEvent(QEvent*)
{
    m_view.MouseLeave();
    update();
}
