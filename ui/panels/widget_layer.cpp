/*
 * Runs the layer panel: a property bar, a scrolling layer list and a button row stacked in one
 * container. The widgets keep no document; they look up the current canvas through mainWindow and
 * go on to its controller, document, view or tools. Mouse events in the list pass through
 * m_painter, which answers with refresh bits and an action that the list carries out. Edits go to
 * the tool controller, or straight to the layer after an undo step is pushed, and then the canvas
 * is marked dirty and refresh bits reach mainWindow. Controls are read back from the document
 * afterwards.
 */
#include "ui/panels/widget_layer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/interface_helpers.h"
#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "canvas/base/app_context.h"
#include "canvas/base/app_services.h"
#include "canvas/base/canvas_view.h"
#include "canvas/base/document_holder.h"
#include "canvas/base/perf_counters.h"
#include "canvas/base/perf_reports.h"
#include "canvas/base/style_colors.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "canvas/tool_controller.h"
#include "core/util/display_scale.h"
#include "core/util/numeric.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "objects/base/material.h"
#include "document/undo/undo_manager.h"
#include "fileio/image_read.h"
#include "fileio/load_options.h"
#include "i18n/common_texts.h"
#include "i18n/panel_texts.h"
#include "i18n/reason_texts.h"
#include "i18n/tool_texts.h"
#include "ui/dialogs/layer/dialog_layer_opacity.h"
#include "ui/dialogs/layer/dialog_layer_prop.h"
#include "ui/dialogs/stage3d/dialog_3d.h"
#include "ui/icon_manager.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/layer/dialog_text.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/panels/panel_drawing.h"
#include "ui/panels/widget_color.h"
#include "ui/widget_central.h"

// The trackbar callbacks work through this pointer instead of an object of their own. The
// constructor sets it, and the destructor clears it only while it still points to the bar being
// destroyed, so a newer bar is not unhooked.
WidgetLayerPanel* g_layerPanel = nullptr;

namespace {

int LayerMetric(double v) { return ScaleByDpiCeil(v); }

WidgetCanvas* LayerCanvas() { return mainWindow ? mainWindow->currentCanvas() : nullptr; }

// This and the next three helpers accept a null canvas and pass null on, so calls can be chained
// and only the last result tested. A non-null document, tool controller or view therefore proves
// that the canvas, and with it mainWindow, is there too.
CCanvasController* LayerControllerOf(WidgetCanvas* canvas) { return canvas ? canvas->GetController() : nullptr; }

CToolController* LayerToolsOf(WidgetCanvas* canvas)
{
    CCanvasController* controller = LayerControllerOf(canvas);
    return controller ? controller->GetToolController() : nullptr;
}

CDocument* LayerDocumentOf(WidgetCanvas* canvas)
{
    CCanvasController* controller = LayerControllerOf(canvas);
    return controller ? controller->GetDocument() : nullptr;
}

CCanvasView* LayerViewOf(WidgetCanvas* canvas)
{
    CCanvasController* controller = LayerControllerOf(canvas);
    return controller ? controller->GetView() : nullptr;
}

void LayerRefresh(int bits)
{
    if (mainWindow)
        mainWindow->mangaUpdate(bits);
}

WidgetLayer* LayerPanel() { return mainWindow ? mainWindow->layerPanel() : nullptr; }

void RepaintLayerList()
{
    if (WidgetLayer* panel = LayerPanel())
        panel->layerList()->update();
}

void UpdateLayerControls()
{
    if (WidgetLayer* panel = LayerPanel()) {
        panel->layerPanel()->updateControls();
        panel->layerBottom()->updatePanel();
    }
}

// A resource picture, resampled to the UI scale by area (an empty image when it is missing).
koru::CImage32 LoadLayerIcon(const char* path)
{
    koru::CImage32 image;
    if (!loadImage32(QLatin1String(path), image))
        return koru::CImage32();
    const double scale = GetDisplayScale();
    if (scale != 1.0) {
        koru::CImage32 scaled;
        // Truncated, but never below one pixel: a 41 pixel wide icon at scale 1.5 gives 61, and a
        // 1 pixel one at 0.5 gives 1 instead of 0.
        const int w = std::max(1, int(image.Width() * scale)), h = std::max(1, int(image.Height() * scale));
        // When the resize or the resampling fails, the picture is returned unscaled instead of
        // empty.
        if (scaled.Resize(w, h) && scaled.StretchFrom(image, 0, 0, w, h, 3, nullptr))
            return scaled;
    }
    return image;
}

void WarnLayerOpenFailure(QWidget* parent, const QString& path, const QString& reason)
{
    QMessageBox::warning(parent, QString(), OpenRefusedText(path, reason), QMessageBox::Ok);
}

}  // namespace

// ======================================================================================================
// Layer list

WidgetLayerList::WidgetLayerList(QWidget* parent) : QWidget(parent)
{
    // Move events must arrive with no button held too, because the painter follows the pointer for
    // its hover state.
    setMouseTracking(true);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    loadIcons();
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_painter.SetScrollBar(m_scrollBar);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &WidgetLayerList::onScroll);
    connect(m_scrollBar, &QScrollBar::sliderMoved, this, &WidgetLayerList::onSliderMoved);

    m_menu = new QMenu(this);
    struct TEntry {
        int text;
        void (WidgetLayerList::*slot)();
        bool separatorAfter;
    };
    // The position in this table is the position in m_menuActions, and updateMenuStates enables by
    // the same position. A new entry needs its place in both tables and in the size of
    // m_menuActions.
    const TEntry entries[] = {
        {100, &WidgetLayerList::onMenuFore2Lc, false},
        {101, &WidgetLayerList::onMenuLc2Fore, true},
        {104, &WidgetLayerList::onMenuCombineInFolder, true},
        {110, &WidgetLayerList::onMenuMergeFolder, true},
        {105, &WidgetLayerList::onMenuImportAsSelection, false},
        {106, &WidgetLayerList::onMenuImportAsSelectionAdd, true},
        {107, &WidgetLayerList::onMenuImportImageFile, true},
        {109, &WidgetLayerList::onMenuTextToImage, false},
    };
    for (size_t i = 0; i < m_menuActions.size(); ++i) {
        m_menuActions[i] = m_menu->addAction(trLayer(entries[i].text));
        connect(m_menuActions[i], &QAction::triggered, this, entries[i].slot);
        if (entries[i].separatorAfter)
            m_menu->addSeparator();
    }
    // Drives the scrolling in timerEvent while a layer is dragged past the edge. It ticks for the
    // whole life of the widget, and timerEvent returns at once when no layer is pressed.
    m_timerId = startTimer(50);
}

WidgetLayerList::~WidgetLayerList()
{
    // startTimer returns 0 when no timer could be started, so zero means there is nothing to kill.
    if (m_timerId)
        killTimer(m_timerId);
}

void WidgetLayerList::loadIcons()
{
    m_lockImage = LoadLayerIcon(":/images/layer_lock.png");
    m_draftImage = LoadLayerIcon(":/images/layer_draft.png");
    m_clipImage = LoadLayerIcon(":/images/layer_clip.png");
    m_folderOpenImage = LoadLayerIcon(":/images/folder_41_open.png");
    m_folderClosedImage = LoadLayerIcon(":/images/folder_41_close.png");
    // The gear is loaded apart from the others because it is scaled in place by ScaleImageForDpi,
    // and because the painter is told of a missing one by a null pointer instead of an empty
    // image.
    const bool gear = loadImage32(QStringLiteral(":/images/gear_18.png"), m_gearImage);
    if (gear)
        ScaleImageForDpi(&m_gearImage);
    m_painter.SetIcons(m_lockImage, m_draftImage, m_clipImage, m_folderOpenImage, m_folderClosedImage,
                       gear ? &m_gearImage : nullptr);
}

// Handlers call this before they pass an event on, since the painter decides by the modifiers it
// holds and would otherwise use those of an earlier event.
void WidgetLayerList::takeKeys(Qt::KeyboardModifiers modifiers)
{
    TLayerListKeys keys;
    keys.shift = modifiers & Qt::ShiftModifier;
    keys.ctrl = modifiers & Qt::ControlModifier;
    keys.alt = modifiers & Qt::AltModifier;
    m_painter.SetKeys(keys);
}

// The scroll bar takes a strip at the right edge and the painter gets the remaining width. Besides
// a resize, updateAll calls this as well, because the painter's layout also takes the current
// view, which can change while the widget keeps its size.
void WidgetLayerList::updateLayout()
{
    const int bar = LayerMetric(20);
    m_scrollBar->setGeometry(width() - bar, 0, bar, height());
    m_painter.Resize(LayerViewOf(LayerCanvas()), width() - bar, height());
    update();
}

void WidgetLayerList::resizeEvent(QResizeEvent*) { updateLayout(); }

void WidgetLayerList::paintEvent(QPaintEvent*)
{
    // Tinted at each paint with the style asked for anew, so a switch between dark and light
    // reaches the gear with the next repaint. An image of width 0 means that the gear failed to
    // load.
    if (m_gearImage.Width() > 0)
        tintIcon(m_gearImage, isDarkStyle());
    QPainter painter(this);
    m_painter.Paint(&painter, LayerViewOf(LayerCanvas()));
}

void WidgetLayerList::scrollToCurrent()
{
    CDocument* doc = LayerDocumentOf(LayerCanvas());
    if (doc && m_scrollBar->isEnabled()) {
        std::vector<CLayer*> layers;
        std::vector<int> rows;
        doc->GetVisibleRows(layers, rows);
        // The current layer's row, or that of the outermost closed folder that hides it.
        int shown = doc->GetCurrentLayerIndex();
        // The walk goes on to the root instead of stopping at the first closed folder, since an
        // outer closed folder hides that one as well. The guard ends it after as many steps as
        // there are layers, should the parent links ever form a loop.
        for (int i = doc->GetParentIndex(shown), guard = 0; i >= 0 && guard < doc->GetLayerCount();
             i = doc->GetParentIndex(i), ++guard) {
            if (!doc->GetLayer(i)->IsFolderOpen())
                shown = i;
        }
        const auto it = std::find(rows.begin(), rows.end(), shown);
        if (it != rows.end()) {
            const int position = int(it - rows.begin());
            const int H = CLayerListPainter::RowHeight();
            // Rows are stored from the bottom of the list upwards, so the position is turned round
            // and the row's middle is put at the middle of the widget. With H = 40, 10 rows,
            // position 2 and height 300: 40 * 7 + 20 - 150 = 150. QScrollBar clamps a result
            // outside its range.
            m_scrollBar->setValue(H * (int(rows.size()) - position - 1) + H / 2 - height() / 2);
        }
    }
    update();
}

void WidgetLayerList::onScroll(int) { update(); }

// Qt emits sliderMoved only while the user drags the slider, so the position is stored in the
// document here, but not when the wheel, the drag timer or scrollToCurrent sets the value.
void WidgetLayerList::onSliderMoved(int value)
{
    if (CDocument* doc = LayerDocumentOf(LayerCanvas()))
        doc->SetLayerPanelScroll(value);
}

// Brings back the position that onSliderMoved stored in this document. setValue raises
// valueChanged but not sliderMoved, so a value clamped to the present range does not overwrite the
// stored one.
void WidgetLayerList::restoreScroll()
{
    if (CDocument* doc = LayerDocumentOf(LayerCanvas()))
        m_scrollBar->setValue(doc->GetLayerPanelScroll());
    update();
}

void WidgetLayerList::refresh(int bits) { LayerRefresh(bits); }

// DropAt gets no coordinates and works from the pointer position kept in the painter, so callers
// hand the mouse event to the painter before they call this.
void WidgetLayerList::setDragCursor()
{
    // What the next paint will show: a drop target under the pointer while a layer is pressed.
    CDocument* doc = LayerDocumentOf(LayerCanvas());
    const bool dragging =
        doc && m_painter.pressedLayer >= 0 && m_painter.CanDrop(*doc, m_painter.DropAt(LayerViewOf(LayerCanvas())));
    if (dragging)
        setCursor(Qt::DragMoveCursor);
    else
        unsetCursor();
}

void WidgetLayerList::mousePressEvent(QMouseEvent* event)
{
    // Floating is ended before the canvas is looked up and tested, so this happens even for a
    // press that is then ignored because input is busy.
    if (mainWindow)
        mainWindow->endFloating();
    WidgetCanvas* canvas = LayerCanvas();
    if (!canvas || canvas->GetRecord().IsInputBusy())
        return;
    // Forgets the layer of an earlier right click, so that the menu commands cannot act on it
    // after this press.
    m_rightClickIndex = -1;
    takeKeys(event->modifiers());
    CToolController* tools = LayerToolsOf(canvas);
    if (event->button() == Qt::LeftButton) {
        BeginWaitCursor();
        QElapsedTimer clock;
        clock.start();
        // Cleared before the press is handled, so that the profile report logged afterwards starts
        // from here.
        GetPerfCounters().ResetView();
        mousePress(tools, event->x(), event->y(), 1);
        if (mainWindow) {
            mainWindow->addDebugLogLines(BuildViewProfileReport());
            mainWindow->addDebugLog(QString::number(clock.elapsed()) + QStringLiteral(" [ms]"));
        }
        EndWaitCursor();
    } else if (event->button() == Qt::RightButton) {
        BeginWaitCursor();
        mousePress(tools, event->x(), event->y(), 2);
        CCanvasView* view = LayerViewOf(canvas);
        // Looked up after the press has been handled, so the index fits the rows as the press left
        // them. It stays stored because the menu commands run later, after the popup has returned.
        m_rightClickIndex = m_painter.RowToLayerIndex(view, m_painter.RowAt(view));
        EndWaitCursor();
    }
}

// The index is checked before the wait cursor begins, so a row without a layer returns early with
// no cursor left to end and the selection untouched.
void WidgetLayerList::selectPixels(CToolController* tools, int layerIndex, bool add)
{
    if (!tools || !tools->GetDocument() || !tools->GetDocument()->GetLayer(layerIndex))
        return;
    BeginWaitCursor();
    tools->SelectPixels(layerIndex, false, add);
    EndWaitCursor();
}

// Shared by the press handler and the double click; button is 1 for left and 2 for right. The
// painter finds out what was hit and may change the document itself. It returns refresh bits and
// an action, of which the selection codes are carried out here.
void WidgetLayerList::mousePress(CToolController* tools, int x, int y, int button)
{
    CDocument* doc = tools ? tools->GetDocument() : nullptr;
    if (!doc)
        return;
    // A canvas transform is ended first, while the layer it belongs to is still the current one;
    // the press below may choose another.
    endCanvasTransform();
    TLayerListAction action;
    const int bits = m_painter.MousePress(tools, x, y, button, action);
    CSelectableList<CLayer>& list = doc->GetLayers();
    switch (action.code) {
    case TLayerListAction::kSelectRange:
        list.SelectRange(action.layer);
        list.SyncSelection();
        break;
    case TLayerListAction::kToggleSelected:
        // The current layer is left out, so a toggle can neither deselect it nor leave the
        // document without a selected layer. The index is also checked, as the action may name no
        // existing layer.
        if (action.layer != doc->GetCurrentLayerIndex() && doc->GetLayer(action.layer)) {
            list.SetSelected(action.layer, !list.IsSelected(action.layer));
            list.SyncSelection();
        }
        break;
    case TLayerListAction::kSelectPixels:
    case TLayerListAction::kSelectPixelsAdd:
        // The pixels come from action.target, not from action.layer as in the two selection cases
        // above.
        selectPixels(tools, action.target, action.code == TLayerListAction::kSelectPixelsAdd);
        break;
    default:
        break;
    }
    update();
    WidgetCanvas* canvas = LayerCanvas();
    // Only a press that changed something in the picture marks the canvas dirty; the panel refresh
    // below runs in either case.
    if ((bits & kLayerRefreshChild) && canvas)
        canvas->onUpdateDirty();
    refresh(bits | 0x820);
    // The press may have made another layer current, so the bar and the buttons are read again
    // from the document.
    UpdateLayerControls();
}

void WidgetLayerList::mouseMoveEvent(QMouseEvent* event)
{
    WidgetCanvas* canvas = LayerCanvas();
    if (!canvas || canvas->GetRecord().IsInputBusy())
        return;
    takeKeys(event->modifiers());
    const int bits = m_painter.MouseMove(LayerViewOf(canvas), event->x(), event->y());
    // With no bits the main window is left alone, which keeps plain pointer movement cheap; the
    // list itself still repaints on each move for the hover state.
    if (bits)
        refresh(bits);
    update();
    setDragCursor();
}

void WidgetLayerList::mouseReleaseEvent(QMouseEvent* event)
{
    WidgetCanvas* canvas = LayerCanvas();
    if (!canvas || canvas->GetRecord().IsInputBusy())
        return;
    takeKeys(event->modifiers());
    CToolController* tools = LayerToolsOf(canvas);
    int bits = 0;
    if (event->button() == Qt::LeftButton) {
        // MouseRelease is given only x, so the complete release position is put into the painter
        // beforehand.
        m_painter.mouseX = event->x();
        m_painter.mouseY = event->y();
        TLayerListAction action;
        bits = m_painter.MouseRelease(tools, event->x(), action);
        update();
        if (action.code == TLayerListAction::kOpenProperties)
            openLayerProperties(action.layer);
        else if (action.code == TLayerListAction::kLayersMoved)
            bits |= kLayerRefreshOnionCache;
    } else if (event->button() == Qt::RightButton) {
        // The right button does not go through MouseRelease, so the pressed state is cleared by
        // hand; otherwise the painter would still see a held button while the menu is open.
        m_painter.pressed = false;
        // The states are worked out just before the menu opens, as they depend on the clicked
        // layer and on what the document allows at this moment.
        updateMenuStates();
        m_menu->popup(mapToGlobal(event->pos()));
    }
    // The properties dialog may have run its own event loop in between, so the canvas is looked up
    // again here instead of using the pointer from the start.
    if ((bits & kLayerRefreshChild) && LayerCanvas())
        LayerCanvas()->onUpdateDirty();
    refresh(bits | kLayerRefreshNaviR);
    // With a null painter nothing is drawn; the pass only brings the painter's own state up to
    // date before setDragCursor asks it about a drop.
    m_painter.Paint(nullptr, LayerViewOf(LayerCanvas()));
    setDragCursor();
    UpdateLayerControls();
}

void WidgetLayerList::mouseDoubleClickEvent(QMouseEvent* event)
{
    WidgetCanvas* canvas = LayerCanvas();
    CDocument* doc = LayerDocumentOf(canvas);
    // The order matters: canvas may be null, but a non-null document proves that it is not, so doc
    // has to be tested before canvas is used.
    if (!doc || canvas->GetRecord().IsInputBusy() || event->button() != Qt::LeftButton)
        return;
    CCanvasView* view = LayerViewOf(canvas);
    m_painter.mouseX = event->x();
    m_painter.mouseY = event->y();
    const int index = m_painter.RowToLayerIndex(view, m_painter.RowAt(view));
    const CLayer* layer = doc->GetLayer(index);
    if (!layer)
        return;
    bool clip = false;
    const int depth = doc->GetLayerIndent(index, clip);
    // Left edge of the area that opens the properties, past the left column, the clipping mark,
    // the indent and the folder picture. At scale 1 a clipped pixel layer at depth 2 gives 20 + 10
    // + 40 = 70, and an unclipped folder at the same depth gives 20 + 40 + 41 = 101.
    const int x0 = LayerMetric(20) + (clip ? LayerMetric(10) : 0) + depth * LayerMetric(20) + (layer->IsFolder() ? LayerMetric(41) : 0);
    takeKeys(event->modifiers());
    // Qt sends a double click in place of the second press. Left of the edge it is therefore
    // handled as an ordinary press, or every other quick click on the marks there would be lost.
    if (event->x() >= x0)
        openLayerProperties(index);
    else
        mousePress(LayerToolsOf(canvas), event->x(), event->y(), 1);
}

void WidgetLayerList::leaveEvent(QEvent*)
{
    // A position far outside the rows, so that the painter no longer finds one under the pointer
    // once it has left.
    m_painter.MouseMove(LayerViewOf(LayerCanvas()), 99999, 99999);
    update();
}

void WidgetLayerList::wheelEvent(QWheelEvent* event)
{
    // Some devices send wheel events that carry no movement. Without this test such an event would
    // fall into the branch below and scroll one row down.
    if (event->angleDelta().isNull() && event->pixelDelta().isNull()) {
        event->ignore();
        return;
    }
    const int H = CLayerListPainter::RowHeight();
    // Only the sign of the delta counts, so each event moves the list by exactly one row however
    // large the delta is.
    m_scrollBar->setValue(m_scrollBar->value() + (event->angleDelta().y() > 0 ? -H : H));
    update();
}

void WidgetLayerList::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_painter.pressedLayer < 0)
        return;
    // The global cursor is asked because a pointer held still outside the widget sends no move
    // events, yet the list has to keep scrolling under it.
    const QPoint p = mapFromGlobal(QCursor::pos());
    // 15 pixels at each 50 ms tick, about 300 pixels a second. The distance from the edge makes no
    // difference.
    if (p.y() < 0)
        m_scrollBar->setValue(m_scrollBar->value() - 15);
    else if (p.y() > height())
        m_scrollBar->setValue(m_scrollBar->value() + 15);
}

// A key change comes without a mouse event, so the modifiers are queried from the system directly.
// The hover that belongs to Ctrl is then updated on a press and cleared on a release, without
// waiting for the pointer to move.
void WidgetLayerList::keyStateChanged(bool pressed)
{
    takeKeys(QApplication::queryKeyboardModifiers());
    if (pressed)
        m_painter.UpdateCtrlHover(LayerViewOf(LayerCanvas()));
    else
        m_painter.ClearCtrlHover();
    update();
}

void WidgetLayerList::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the document decides here: it needs room for a layer, and the current one must not be a
    // vector layer. What is being dragged is not looked at until dropEvent, which wants URLs.
    CDocument* doc = LayerDocumentOf(LayerCanvas());
    const CLayer* current = doc ? doc->GetCurrentLayer() : nullptr;
    if (doc && doc->CanAddLayer() && !(current && current->IsVector()))
        event->acceptProposedAction();
}

void WidgetLayerList::dropEvent(QDropEvent* event)
{
    if (mainWindow)
        mainWindow->endFloating();
    endCanvasTransform();
    if (!LayerCanvas() || !event->mimeData()->hasUrls())
        return;
    // The files are taken one after another, and each reports its own failure, so a bad one does
    // not keep the rest from being imported. toLocalFile gives an empty path for a URL that is not
    // a local file.
    for (const QUrl& url : event->mimeData()->urls())
        importFile(url.toLocalFile());
    event->acceptProposedAction();
}

// The lower-case suffix chooses the way in: an image becomes a new layer, a kvp document is merged
// into the open one, and other files add nothing. The wait cursor begun here is ended once at the
// bottom, so each branch in between has to leave it on.
void WidgetLayerList::importFile(const QString& path)
{
    WidgetCanvas* canvas = LayerCanvas();
    CToolController* tools = LayerToolsOf(canvas);
    CDocument* doc = LayerDocumentOf(canvas);
    if (!tools || !doc)
        return;
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    BeginWaitCursor();
    if (isImageExtension(suffix)) {
        koru::CImage32 image;
        TReason reason, notice;
        if (!ReadImageFile32(path, image, &reason, &notice)) {
            // The wait cursor is lifted while the message box is open and begun again afterwards,
            // to balance the call at the end of the method. The same pairing surrounds the other
            // boxes below.
            EndWaitCursor();
            WarnLayerOpenFailure(canvas, path, trReason(reason));
            BeginWaitCursor();
        } else if (tools->AddImageLayer(image, 0, 0, std::string())) {
            // AddImageLayer leaves the new layer current, so this is the layer that gets the
            // file's name, extension included.
            if (CLayer* layer = doc->GetCurrentLayer())
                layer->SetName(info.fileName());
            // A file that ends early: told once, after the layer is in the list, as File > Open tells it.
            if (!notice.IsEmpty()) {
                EndWaitCursor();
                LayerRefresh(kLayerRefreshLayerR | kLayerRefreshChildR | kLayerRefreshNaviR);
                QMessageBox::warning(canvas, QString(), trReason(notice) + QStringLiteral("\n\n") + path, QMessageBox::Ok);
                BeginWaitCursor();
            }
        }
    } else if (suffix == QLatin1String("kvp")) {
        if (!doc->CanInsertDocument()) {
            EndWaitCursor();
            QMessageBox::warning(canvas, QString(), trLayer(108), QMessageBox::Ok);
            BeginWaitCursor();
        } else {
            // The file is read whole into a private document first: a damaged file then leaves the document
            // untouched. The merge itself is one document step, undone and dropped should it still fail.
            TDocumentContext context;
            bool ok = false;
            QString reason;
            {
                // The inner block ends the life of the probe before the merge starts, so the trial
                // copy is not held in memory next to the real one. Its error text is taken while
                // the options still exist.
                CDocument probe(context);
                TLoadOptions probeOptions;
                ok = probe.OpenKVP(path, probeOptions, nullptr);
                if (!ok)
                    reason = KvpNotValidMessage(probeOptions.error);
            }
            CUndoManager* undo = tools->GetUndoManager();
            if (ok && undo) {
                // Pushed before the merge reads anything, because the step has to hold the
                // document as it was without the new layers.
                undo->PushDocument(doc, std::string(), nullptr);
                beginProcessing();
                TLoadOptions options;
                options.merge = true;
                ok = doc->OpenKVP(path, options, nullptr);
                endProcessing();
                if (!ok) {
                    reason = KvpNotValidMessage(options.error);
                    // The undo restores the document, and the discard then removes the undone
                    // step, so the failed merge cannot be brought back by a redo.
                    undo->Undo(doc, LayerViewOf(canvas));
                    undo->DiscardUndone();
                } else {
                    doc->SetModified();
                }
            }
            if (!ok) {
                EndWaitCursor();
                WarnLayerOpenFailure(canvas, path, reason);
                BeginWaitCursor();
            }
        }
    }
    LayerRefresh(kLayerRefreshLayerR | kLayerRefreshChildR | kLayerRefreshNaviR);
    EndWaitCursor();
}

// Takes one of three ways: the text dialog for a text layer, the 3D editor for a vector layer
// whose current object is a 3D one, and the property dialog for pixel layers and folders. Other
// vector layers fall through to the refresh at the end. The dialogs preview on the live layer, so
// the old state is saved before and restored after them, whether accepted or cancelled.
void WidgetLayerList::openLayerProperties(int layerIndex)
{
    WidgetCanvas* canvas = LayerCanvas();
    CDocument* doc = LayerDocumentOf(canvas);
    CLayer* layer = doc ? doc->GetLayer(layerIndex) : nullptr;
    if (!layer)
        return;
    CCanvasView* view = LayerViewOf(canvas);
    CUndoManager* undo = LayerToolsOf(canvas)->GetUndoManager();
    if (layer->IsText() && undo) {
        // The dialog previews into the layer: its text and properties are put back before the step.
        CTextObject& current = layer->GetText().text;
        // Set before the copy is taken, so that the copy holds it too and the restore after the
        // dialog does not undo it.
        current.charset = DialogText::fontCharset(current.font);
        TLayerText copy;
        copy.Assign(layer->GetText());
        const TLayerProps savedProps = layer->GetProps();
        DialogText dialog;
        CTextObject shown;
        shown.Assign(copy.text);
        // The dialog gets the layer's colour instead of the one stored in the text, with alpha
        // forced to opaque: 0x00336699 becomes 0xFF336699.
        shown.colour = 0xFF000000u | layer->GetColor();
        dialog.setTextObject(shown);
        dialog.setPreviewLayer(canvas, layer);
        const bool accepted = CanvasPrompts().exec(&dialog) == QDialog::Accepted;
        layer->GetText().Assign(copy);
        layer->SetProps(savedProps);
        if (accepted) {
            undo->PushLayer(layer, layerIndex, "Text");
            CTextObject& text = layer->GetText().text;
            dialog.getTextObject(text);
            layer->SetColor(text.colour);
            layer->RenderText();
            // The name follows the first line of the text, so an accepted edit replaces a name the
            // layer had before.
            layer->SetName(text.GetFirstLine());
            doc->SetModified();
        } else {
            // The preview may have left its own pixels in the layer, so they are drawn again from
            // the restored text.
            layer->RenderText();
        }
        doc->TouchLayerAndParents(layer);
        if (view)
            view->UpdateLayer(layer);
    } else if (CMaterial* stage = layer->IsVector() ? layer->GetObjectList().GetCurrent() : nullptr;
               stage && stage->GetKind() == CMaterial::kKind3D && undo) {
        // This branch refreshes for itself and returns, so the common ending of the method does
        // not run for it.
        edit3DStage(*doc, *undo, layerIndex, layer->GetObjectList().GetCurrentIndex(), *stage);
        canvas->onUpdateDirty();
        update();
        if (mainWindow)
            mainWindow->mangaUpdate(0x20);
        return;
    } else if (!layer->IsVector() && undo) {
        // Pixel layers and folders.
        // The preview: the layer fitted inside 200 x 200 (scaled), a folder's composite or the thumbnail on
        // the view's checkerboard.
        const int box = LayerMetric(200);
        TRect fit;
        // The document's proportions are kept: 4000 x 2000 in a box of 200 gives 200 x 100. A very
        // long, thin page could come down to zero on its short side, which the minimum of 1 below
        // prevents.
        FitSizeKeepAspect(box, box, doc->GetWidth(), doc->GetHeight(), fit);
        koru::CImage32 preview;
        if (preview.Resize(std::max(1, fit.w), std::max(1, fit.h))) {
            const CViewOptions* options = doc->GetViewOptions();
            // One period covers a light and a dark cell, so a cell is half of it: a scaled period
            // of 16 gives cells of 8. The minimum of 1 keeps a tiny period from giving cells of no
            // size.
            const int cell = std::max(1, ScaleByDpiStep(options ? options->checkerPeriod : 16) / 2);
            preview.FillCheckerboard(options ? options->checkerColorA : 0xfff8f8f8u,
                                     options ? options->checkerColorB : 0xffe8e8e8u, cell);
            if (view)
                view->RenderLayerPreview(preview, layerIndex);
        }
        // The dialog previews on the layer: what it changes is put back before the step is recorded.
        const TLayerProps saved = layer->GetProps();
        // The edge effect is not part of the layer's props, so its three values are saved,
        // restored and handed to the undo step on their own.
        CLayerEdgeEffect& edge = layer->GetEdgeEffect();
        const int edgeKind = edge.GetKind(), edgeWidth = edge.GetWidth(), edgeStrength = edge.GetStrength();
        DialogLayerProp dialog(preview, *layer, nullptr, canvas);
        dialog.nameEdit()->setText(layer->GetNameRef());
        dialog.draftBox()->setChecked(layer->IsDraft());
        if (layer->IsLayer8Bit())
            dialog.setHalftone(*layer);
        if (layer->Is32bpp())
            dialog.setEffect(*layer);
        dialog.syncColor();
        const bool accepted = CanvasPrompts().exec(&dialog) == QDialog::Accepted;
        layer->SetProps(saved);
        edge.SetKind(edgeKind);
        edge.SetWidth(edgeWidth);
        edge.SetStrength(edgeStrength);
        if (accepted) {
            undo->PushLayerProps(layerIndex, saved, {edgeKind, edgeWidth, edgeStrength}, std::string());
            const QString name = dialog.nameEdit()->text();
            // An emptied name field keeps the old name instead of leaving a layer without one.
            if (!name.isEmpty())
                layer->SetName(name);
            layer->SetDraft(dialog.draftBox()->isChecked());
            // Only a layer that showed the colour section takes a colour.
            if (dialog.hasColorSection())
                layer->SetColor(dialog.color());
            if (layer->IsLayer8Bit())
                layer->SetHalftone(dialog.halftoneType(), dialog.halftoneLines(), true);
            if (layer->Is32bpp()) {
                // Only kind and width come from the dialog; the strength keeps the value restored
                // above.
                edge.SetKind(dialog.effectKind());
                edge.SetWidth(dialog.effectWidth());
            }
            // The box is null when the dialog shows no frame count, and the layer then keeps its
            // own. A count below 1 is raised to 1.
            if (const QSpinBox* frames = dialog.framesBox())
                layer->SetFrameNum(std::max(1, frames->value()));
            layer->RefreshAll();
            doc->TouchLayerAndParents(layer);
            doc->SetModified();
            if (view)
                view->UpdateLayer(layer);
        } else {
            // The props are already back, but the layer may still show the preview, so it is
            // rebuilt after a cancel as well.
            layer->RefreshAll();
        }
    }
    canvas->onUpdateDirty();
    update();
    LayerRefresh(kLayerRefreshNaviR);
}

// Edits one text object inside a vector layer, in the same order as the text layers above:
// preview, restore, record, change. The undo step covers just this object, which is why both the
// layer and the object index are needed.
void WidgetLayerList::openTextObject(int layerIndex, int objectIndex)
{
    WidgetCanvas* canvas = LayerCanvas();
    CDocument* doc = LayerDocumentOf(canvas);
    CMaterial* object = doc ? doc->GetLayerObject(layerIndex, objectIndex) : nullptr;
    CUndoManager* undo = LayerToolsOf(canvas) ? LayerToolsOf(canvas)->GetUndoManager() : nullptr;
    if (!object || !undo || object->GetKind() != CMaterial::kKindText)
        return;
    // The preview renders into the object: its text, colour and smoothing are put back before the step.
    object->GetText().charset = DialogText::fontCharset(object->GetText().font);
    CTextObject copy;
    copy.Assign(object->GetText());
    // Colour and smoothing are kept in the object's params and not taken from its text, so the
    // text copy alone would not bring them back.
    const uint32_t savedColour = object->Params().colour;
    const bool savedAa = object->Params().aa;
    const auto restore = [&] {
        object->GetText().Assign(copy);
        object->Params().colour = savedColour;
        object->Params().aa = savedAa;
    };
    DialogText dialog;
    CTextObject shown;
    shown.Assign(copy);
    shown.colour = savedColour;
    shown.aa = savedAa;
    dialog.setTextObject(shown);
    dialog.setPreviewObject(canvas, doc->GetLayer(layerIndex), object);
    const bool accepted = CanvasPrompts().exec(&dialog) == QDialog::Accepted;
    restore();
    if (accepted) {
        // Drawn again from the restored text before the step is pushed; otherwise the recorded
        // object could carry the picture of the preview.
        object->RasterizeText();
        undo->PushVector(*object, layerIndex, objectIndex, "Text");
        CTextObject& text = object->GetText();
        dialog.getTextObject(text);
        // The dialog returns colour and smoothing inside the text, while the object keeps its own
        // in the params, so they are copied over.
        object->Params().colour = text.colour;
        object->Params().aa = text.aa;
        doc->SetModified();
    }
    object->RasterizeText();
    if (CLayer* layer = doc->GetLayer(layerIndex)) {
        // The layer's pixels are built from its objects, so a new picture of the one object does
        // not show until the layer is rasterized again. This runs after a cancel too, to remove
        // the preview.
        layer->RasterizeVector();
        layer->RefreshAll();
        if (CCanvasView* view = LayerViewOf(canvas))
            view->UpdateLayer(layer);
    }
    LayerRefresh(0);
    canvas->onUpdateDirty();
}

void WidgetLayerList::updateMenuStates()
{
    CDocument* doc = LayerDocumentOf(LayerCanvas());
    const CLayer* clicked = doc ? doc->GetLayer(m_rightClickIndex) : nullptr;
    const bool mono = clicked && clicked->IsMonoLayer();
    const bool room = doc && doc->CanAddLayer();
    const bool fromLayer = doc && doc->CanSelectFromLayer();
    // In the order of the entries table in the constructor. The colour commands and the text
    // conversion depend on the clicked layer, the others on the document. With no document, all of
    // them are off.
    const bool states[] = {mono,      mono,      room, doc && doc->CanMergeFolder(),
                           fromLayer, fromLayer, room, clicked && clicked->IsText()};
    for (size_t i = 0; i < m_menuActions.size(); ++i)
        m_menuActions[i]->setEnabled(states[i]);
}

void WidgetLayerList::onMenuFore2Lc()
{
    WidgetCanvas* canvas = LayerCanvas();
    CDocument* doc = LayerDocumentOf(canvas);
    if (!doc || !doc->GetLayer(m_rightClickIndex))
        return;
    LayerToolsOf(canvas)->SetLayerColorToForeground();
    canvas->onUpdateDirty();
    LayerRefresh(kLayerRefreshLayer | kLayerRefreshNaviR | kLayerRefreshChildR);
}

void WidgetLayerList::onMenuLc2Fore()
{
    CDocument* doc = LayerDocumentOf(LayerCanvas());
    const CLayer* clicked = doc ? doc->GetLayer(m_rightClickIndex) : nullptr;
    if (!clicked)
        return;
    CAppCore::Get()->GetPaintContext().SetForeColor(clicked->GetColor());
    // The paint colour was set directly in the shared paint context, so the colour panel has to be
    // told to read it again.
    if (mainWindow && mainWindow->colorPanel())
        mainWindow->colorPanel()->updateColors();
}

void WidgetLayerList::onMenuCombineInFolder()
{
    WidgetCanvas* canvas = LayerCanvas();
    if (CToolController* tools = LayerToolsOf(canvas)) {
        tools->CombineInFolder();
        LayerRefresh(kLayerRefreshLayer | kLayerRefreshNaviR | kLayerRefreshChild);
    }
}

void WidgetLayerList::onMenuMergeFolder()
{
    WidgetCanvas* canvas = LayerCanvas();
    if (CToolController* tools = LayerToolsOf(canvas)) {
        tools->MergeFolder();
        LayerRefresh(kLayerRefreshLayer | kLayerRefreshNaviR | kLayerRefreshChild);
    }
}

void WidgetLayerList::onMenuImportAsSelection()
{
    WidgetCanvas* canvas = LayerCanvas();
    if (CToolController* tools = LayerToolsOf(canvas)) {
        // This and the adding variant below work on the current layer, not on m_rightClickIndex.
        selectPixels(tools, tools->GetDocument()->GetCurrentLayerIndex(), false);
        LayerRefresh(kLayerRefreshLayer | kLayerRefreshNaviR | kLayerRefreshChild);
    }
}

void WidgetLayerList::onMenuImportAsSelectionAdd()
{
    WidgetCanvas* canvas = LayerCanvas();
    if (CToolController* tools = LayerToolsOf(canvas)) {
        selectPixels(tools, tools->GetDocument()->GetCurrentLayerIndex(), true);
        LayerRefresh(kLayerRefreshLayer | kLayerRefreshNaviR | kLayerRefreshChild);
    }
}

void WidgetLayerList::onMenuImportImageFile()
{
    if (mainWindow && LayerCanvas())
        mainWindow->onFileOpenAsLayer();
}

void WidgetLayerList::onMenuTextToImage()
{
    if (mainWindow && LayerCanvas())
        mainWindow->onLayerConvert32();
}

// ======================================================================================================
// Property bar

void MyLabel::mousePressEvent(QMouseEvent*) { emit clicked(); }

namespace {

// Twenty rows of the blend list: the text id and the layer blend mode of each.
struct TLayerBlendRow {
    int text;
    int mode;
};
// The combo box shows the rows in this order and hands back only a row number, so the order has to
// agree with BlendModeFromComboIndex and BlendComboIndexFromMode. A new mode needs its row here
// and its place in both of them.
constexpr TLayerBlendRow kLayerBlendRows[] = {
    {310, 1},  {311, 2},  {312, 3},  {330, 4},  {328, 6},  {313, 7},  {314, 8},  {316, 9},  {317, 10}, {318, 11},
    {329, 12}, {319, 13}, {320, 14}, {333, 16}, {321, 17}, {322, 18}, {323, 19}, {324, 20}, {325, 21}, {326, 22},
};

QString LayerPercentText(int byte) { return LanguageManager::percentText(byte); }

// The common start of the bar's commands: any transform ended, and the canvas (null: nothing to do).
WidgetCanvas* LayerBarCanvas(bool endFloatingToo)
{
    endCanvasTransform();
    if (endFloatingToo && mainWindow)
        mainWindow->endFloating();
    return LayerCanvas();
}

}  // namespace

WidgetLayerPanel::WidgetLayerPanel(QWidget* parent) : QWidget(parent)
{
    g_layerPanel = this;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(trLayer(300), this), 2);
    m_bar = new WidgetTrackbarSimple(this);
    m_bar->model().setRange(3, 255, 255);
    m_bar->model().SetTrackbarValue(0, 255);
    m_bar->model().setEnabled(false);
    // Press and move only rewrite the percent label, and the release applies the value. A whole
    // drag therefore changes the layer once, not at each step.
    m_bar->onPress = &WidgetLayerPanel::onOpacityTracking;
    m_bar->onMove = &WidgetLayerPanel::onOpacityTracking;
    m_bar->onRelease = &WidgetLayerPanel::onOpacityReleased;
    row1->addWidget(m_bar, 5);
    m_label = new MyLabel(QStringLiteral("100 %"), this);
    m_label->setCursor(Qt::PointingHandCursor);
    row1->addWidget(m_label, 1);
    layout->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(trLayer(301), this), 2);
    m_combo = new QComboBox(this);
    // Without focus the box does not take the keyboard away from the widget that had it.
    m_combo->setFocusPolicy(Qt::NoFocus);
    // As many as the blend table has rows, so a plain layer's list opens without scrolling; a
    // folder's list has one row more.
    m_combo->setMaxVisibleItems(20);
    row2->addWidget(m_combo, 6);
    layout->addLayout(row2);

    auto makeBox = [this](int text) {
        auto* box = new QCheckBox(trLayer(text), this);
        box->setCheckable(true);
        box->setFocusPolicy(Qt::NoFocus);
        // No smaller than its text: the row would cut "Protect Alpha" to a few letters.
        return box;
    };
    m_protect = makeBox(302);
    m_clip = makeBox(303);
    m_lock = makeBox(304);
    m_showActive = makeBox(331);
    auto* row3 = new QHBoxLayout;
    row3->addWidget(m_protect);
    row3->addWidget(m_clip);
    row3->addWidget(m_lock);
    layout->addLayout(row3);
    auto* row4 = new QHBoxLayout;
    row4->addWidget(m_showActive);
    layout->addLayout(row4);
    layout->addStretch();

    // Preset i stands for (i + 1) * 10 percent, from 10 for i = 0 to 100 for i = 9. onPreset
    // repeats this formula, so the two must change together.
    for (int i = 0; i < 10; ++i)
        m_presets[size_t(i)] = new QAction(QString::number((i + 1) * 10) + QStringLiteral(" %"), this);
    m_custom = new QAction(QString(), this);
    m_dialog = new QAction(trCommon(2902), this);
    m_menu = new QMenu(this);

    // Qt emits activated and clicked only for the user's own actions. updateControls can therefore
    // set rows and check marks from the document without starting these commands again.
    connect(m_combo, QOverload<int>::of(&QComboBox::activated), this, &WidgetLayerPanel::modeChange);
    connect(m_label, &MyLabel::clicked, this, &WidgetLayerPanel::onLabelAlpha);
    connect(m_protect, &QCheckBox::clicked, this, &WidgetLayerPanel::onProtect);
    connect(m_clip, &QCheckBox::clicked, this, &WidgetLayerPanel::onClip);
    connect(m_lock, &QCheckBox::clicked, this, &WidgetLayerPanel::onLock);
    connect(m_showActive, &QCheckBox::clicked, this, &WidgetLayerPanel::onShowActive);
    void (WidgetLayerPanel::*presetSlots[10])() = {
        &WidgetLayerPanel::onActAlpha0, &WidgetLayerPanel::onActAlpha1, &WidgetLayerPanel::onActAlpha2,
        &WidgetLayerPanel::onActAlpha3, &WidgetLayerPanel::onActAlpha4, &WidgetLayerPanel::onActAlpha5,
        &WidgetLayerPanel::onActAlpha6, &WidgetLayerPanel::onActAlpha7, &WidgetLayerPanel::onActAlpha8,
        &WidgetLayerPanel::onActAlpha9};
    for (int i = 0; i < 10; ++i)
        connect(m_presets[size_t(i)], &QAction::triggered, this, presetSlots[i]);
    connect(m_custom, &QAction::triggered, this, &WidgetLayerPanel::onActAlphaCustom);
    connect(m_dialog, &QAction::triggered, this, &WidgetLayerPanel::onActAlphaDialog);
    // Starts with the list for no layer, without the row that only folders get; updateControls
    // changes it once a folder is current.
    fillBlendCombo(true);
}

WidgetLayerPanel::~WidgetLayerPanel()
{
    if (g_layerPanel == this)
        g_layerPanel = nullptr;
}

// Halves round away from zero: 10 percent is 25.5 and gives 26, 50 percent is 127.5 and gives 128.
// Percentages outside 0 to 100 are clamped to 0 or 255.
int WidgetLayerPanel::opacityByte(int percent)
{
    const int byte = int(std::lround(percent * 255.0 / 100.0));
    return byte < 0 ? 0 : byte > 255 ? 255 : byte;
}

int WidgetLayerPanel::opacityPercent(int byte)
{
    return ByteToPercent(byte);
}

// Appends without clearing, so a row that was put into the box beforehand stays on top.
void WidgetLayerPanel::addLayerBlend(QComboBox* combo)
{
    if (!combo)
        return;
    for (size_t i = 0; i < sizeof(kLayerBlendRows) / sizeof(kLayerBlendRows[0]); ++i) {
        if (i >= 7)
            combo->addItem(QIcon(), trLayer(kLayerBlendRows[i].text));
        else
            combo->addItem(trLayer(kLayerBlendRows[i].text));
    }
}

// Builds the names the box should hold, compares them with what it holds and refills only on a
// difference. A folder gets one extra row in front unless noThrough is set. A refill resets the
// chosen row, which updateControls then sets again.
void WidgetLayerPanel::fillBlendCombo(bool noThrough)
{
    const CDocument* doc = LayerDocumentOf(LayerCanvas());
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    QStringList names;
    if (!noThrough && layer && layer->IsFolder())
        names << trLayer(315);
    for (const auto& row : kLayerBlendRows)
        names << trLayer(row.text);
    // The same list stays as it is (a refill would repaint the box for nothing).
    bool same = m_combo->count() == names.size();
    for (int i = 0; same && i < names.size(); ++i)
        same = m_combo->itemText(i) == names[i];
    if (same)
        return;
    m_combo->clear();
    // More names than the table has rows can only mean that the folder row was put in front: 21
    // against 20.
    if (names.size() > int(std::size(kLayerBlendRows)))
        m_combo->addItem(QIcon(), names.front());
    addLayerBlend(m_combo);
}

void WidgetLayerPanel::updateControls()
{
    CDocument* doc = LayerDocumentOf(LayerCanvas());
    const CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // The controls repaint themselves when their state changes; the bar's model is repainted here, and only
    // then.
    const bool barEnabled = m_bar->model().isEnabled();
    const double barValue = m_bar->model().TrackbarValue(0);
    const auto repaintBar = [&] {
        if (m_bar->model().isEnabled() != barEnabled || m_bar->model().TrackbarValue(0) != barValue)
            m_bar->update();
    };
    // With no layer the controls are disabled and given neutral values, so that nothing of the
    // last layer stays on show.
    if (!layer) {
        fillBlendCombo(true);
        m_combo->setEnabled(false);
        m_combo->setCurrentIndex(0);
        m_bar->model().setEnabled(false);
        repaintBar();
        for (QCheckBox* box : {m_protect, m_clip, m_lock, m_showActive}) {
            box->setEnabled(false);
            box->setChecked(false);
        }
        m_label->setEnabled(false);
        m_label->setText(QStringLiteral("---"));
        return;
    }
    // The list has to be right before the row is chosen, because a folder's extra first row moves
    // each blend mode down by one.
    fillBlendCombo(false);
    // modeChange edits the current layer alone, so the box is offered only while exactly one layer
    // is selected.
    m_combo->setEnabled(doc->GetLayers().CountSelected() == 1);
    m_combo->setCurrentIndex(BlendComboIndexFromMode(layer->GetBlendMode(), layer->IsFolder()));
    m_bar->model().setEnabled(true);
    m_bar->model().SetTrackbarValue(0, layer->GetOpacity());
    repaintBar();
    m_protect->setEnabled(layer->Is32bpp());
    m_protect->setChecked(layer->IsProtectAlpha());
    m_clip->setEnabled(doc->CanClip(doc->GetCurrentLayerIndex()));
    m_clip->setChecked(layer->IsClipping());
    m_lock->setEnabled(true);
    m_lock->setChecked(layer->IsLocked());
    m_showActive->setEnabled(true);
    // This flag belongs to the document, unlike the other three boxes, so it stays the same when
    // another layer becomes current.
    m_showActive->setChecked(doc->IsShowActiveOnly());
    m_label->setEnabled(true);
    m_label->setText(LayerPercentText(layer->GetOpacity()));
}

void WidgetLayerPanel::applyClipping()
{
    WidgetCanvas* canvas = LayerCanvas();
    CToolController* tools = LayerToolsOf(canvas);
    if (!tools)
        return;
    BeginWaitCursor();
    tools->SetClipping();
    canvas->onUpdateDirty();
    RepaintLayerList();
    LayerRefresh(kLayerRefreshNaviR);
    EndWaitCursor();
}

void WidgetLayerPanel::applyDraft()
{
    if (CToolController* tools = LayerToolsOf(LayerCanvas())) {
        tools->SetDraft();
        RepaintLayerList();
        // mainWindow needs no test here: the tool controller was reached through it, so a non-null
        // one proves that it is set.
        mainWindow->updateUndoActions();
    }
}

void WidgetLayerPanel::applyLock()
{
    if (CToolController* tools = LayerToolsOf(LayerCanvas())) {
        tools->SetLocked();
        RepaintLayerList();
        // The button row is read again because the document may now allow other commands than
        // before the lock changed.
        if (WidgetLayer* panel = LayerPanel())
            panel->layerBottom()->updatePanel();
        mainWindow->updateUndoActions();
    }
}

void WidgetLayerPanel::applyProtectAlpha()
{
    if (CToolController* tools = LayerToolsOf(LayerCanvas())) {
        tools->SetProtectAlpha();
        mainWindow->updateUndoActions();
    }
}

void WidgetLayerPanel::setCurrentVisible(bool visible)
{
    WidgetCanvas* canvas = LayerCanvas();
    CCanvasController* controller = LayerControllerOf(canvas);
    CDocument* doc = LayerDocumentOf(canvas);
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    const CViewOptions* options = doc->GetViewOptions();
    // Called before the visibility changes, so that the undo step can hold the old state, and only
    // when the view option wants such steps. Without the option the change is made all the same
    // but cannot be undone by itself.
    if (options && options->undoShowsLayer && controller->GetHolder())
        CToolController::SetLayerVisible(doc, controller->GetHolder()->undo);
    layer->SetVisible(visible);
    doc->SetModified();
    LayerRefresh(kLayerRefreshLayer | kLayerRefreshNaviR | kLayerRefreshChildR);
    mainWindow->updateUndoActions();
}

void WidgetLayerPanel::applyOpacity(int byte)
{
    WidgetCanvas* canvas = LayerCanvas();
    CToolController* tools = LayerToolsOf(canvas);
    if (!tools)
        return;
    BeginWaitCursor();
    tools->SetOpacity(byte < 0 ? 0 : byte > 255 ? 255 : byte);
    canvas->onUpdateDirty();
    // Reads the value back from the layer, so the trackbar and the label also follow when the
    // opacity came from the menu or the dialog.
    updateControls();
    LayerRefresh(kLayerRefreshLayer | kLayerRefreshNaviR);
    EndWaitCursor();
}

void WidgetLayerPanel::onOpacityTracking()
{
    if (g_layerPanel && LayerCanvas())
        g_layerPanel->m_label->setText(LayerPercentText(int(std::lround(g_layerPanel->m_bar->model().TrackbarValue(0)))));
}

void WidgetLayerPanel::onOpacityReleased()
{
    if (!g_layerPanel || !LayerCanvas())
        return;
    // A running transform is applied before the opacity changes, so that both do not work on the
    // layer at once.
    AppContext().applyTransform();
    g_layerPanel->applyOpacity(int(std::lround(g_layerPanel->m_bar->model().TrackbarValue(0))));
}

void WidgetLayerPanel::modeChange(int row)
{
    WidgetCanvas* canvas = LayerBarCanvas(false);
    CToolController* tools = LayerToolsOf(canvas);
    CDocument* doc = LayerDocumentOf(canvas);
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || !tools->GetUndoManager())
        return;
    const CLayerEdgeEffect& edge = layer->GetEdgeEffect();
    // Takes the props and edge values as they are before the new mode is set, which is what an
    // undo has to return to.
    tools->GetUndoManager()->PushLayerProps(doc->GetCurrentLayerIndex(), layer->GetProps(),
                                            {edge.GetKind(), edge.GetWidth(), edge.GetStrength()}, std::string());
    // The row alone is not enough: row 1 is the second blend row for a plain layer, but the first
    // one for a folder, whose list has the extra row on top.
    layer->SetBlendMode(BlendModeFromComboIndex(row, layer->IsFolder()));
    // The parent folders are touched as well, since their composites contain this layer and would
    // otherwise stay out of date.
    doc->TouchLayerAndParents(layer);
    doc->SetModified();
    if (CCanvasView* view = LayerViewOf(canvas))
        view->UpdateLayer(layer);
    canvas->onUpdateDirty();
    LayerRefresh(kLayerRefreshNaviR);
}

void WidgetLayerPanel::onProtect()
{
    if (LayerBarCanvas(true))
        applyProtectAlpha();
}

void WidgetLayerPanel::onClip()
{
    if (LayerBarCanvas(true))
        applyClipping();
}

void WidgetLayerPanel::onLock()
{
    if (LayerBarCanvas(true))
        applyLock();
}

void WidgetLayerPanel::onShowActive()
{
    WidgetCanvas* canvas = LayerBarCanvas(true);
    CDocument* doc = LayerDocumentOf(canvas);
    if (!doc)
        return;
    // Flips the document's flag instead of reading the check box, so the flag decides;
    // updateControls later sets the box from it.
    doc->SetShowActiveOnly(!doc->IsShowActiveOnly());
    canvas->onUpdateDirty();
    LayerRefresh(kLayerRefreshChildR);
}

void WidgetLayerPanel::onLabelAlpha()
{
    m_custom->setText(QString::number(m_customOpacity) + QStringLiteral(" %"));
    // The menu is filled afresh at each click. QMenu::clear deletes only actions the menu owns,
    // such as the separator; the presets and the two last entries belong to the panel and can be
    // added again.
    m_menu->clear();
    for (QAction* preset : m_presets)
        m_menu->addAction(preset);
    m_menu->addSeparator();
    m_menu->addAction(m_custom);
    m_menu->addAction(m_dialog);
    m_menu->popup(QCursor::pos());
}

// Applies the preset directly, while onPreset first ends a canvas transform and checks for a
// canvas.
void WidgetLayerPanel::onActAlpha(int i) { applyOpacity(opacityByte((i + 1) * 10)); }

void WidgetLayerPanel::onPreset(int i)
{
    if (LayerBarCanvas(false))
        applyOpacity(opacityByte((i + 1) * 10));
}

void WidgetLayerPanel::onActAlphaCustom()
{
    if (LayerBarCanvas(false))
        applyOpacity(opacityByte(m_customOpacity));
}

void WidgetLayerPanel::onActAlphaDialog()
{
    WidgetCanvas* canvas = LayerCanvas();
    DialogLayerOpacity dialog(m_customOpacity, canvas ? static_cast<QWidget*>(canvas) : this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Remembered even when no canvas is open, so the menu offers this percentage as its custom
    // entry the next time.
    setCustomOpacity(dialog.percent());
    if (LayerCanvas())
        applyOpacity(dialog.opacity());
}

// ======================================================================================================
// Button row

WidgetLayerBottom::WidgetLayerBottom(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(LayerMetric(20), LayerMetric(20)));
    layout->addWidget(m_toolBar);
    struct TButton {
        const char* icon;
        int tip;  // -1: none
        void (WidgetLayerBottom::*slot)();
    };
    // The order is that of the action constants: m_actions is indexed by them when the bar is
    // filled below, and updatePanel lists its states in the same order.
    const TButton buttons[kActionCount] = {
        {":/images/icon_file", 0, &WidgetLayerBottom::onAdd},
        {":/images/icon_8bit", 4, &WidgetLayerBottom::onAdd8},
        {":/images/icon_1bit", 5, &WidgetLayerBottom::onAdd1},
        {":/images/icon_folder", 6, &WidgetLayerBottom::onAddFolder},
        {":/images/icon_copy", 1, &WidgetLayerBottom::onDuplicate},
        {":/images/icon_join", 2, &WidgetLayerBottom::onMerge},
        {":/images/icon_trash", 3, &WidgetLayerBottom::onRemove},
        {":/images/icon_layermask", -1, &WidgetLayerBottom::onAddLM},
    };
    for (int i = 0; i < kActionCount; ++i) {
        QAction* action = newIconAction(QLatin1String(buttons[i].icon), QString(), this, true);
        if (buttons[i].tip >= 0)
            action->setStatusTip(trLayer(buttons[i].tip));
        connect(action, &QAction::triggered, this, buttons[i].slot);
        m_actions[size_t(i)] = action;
    }
    // The mask action keeps its slot and enabling but has no place on the bar.
    for (int i : {kAdd, kAdd8, kAdd1, kAddFolder})
        m_toolBar->addAction(m_actions[size_t(i)]);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions[kDuplicate]);
    m_toolBar->addAction(m_actions[kMerge]);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions[kRemove]);
    updatePanel();
}

namespace {

// Takes a MainWindow member function without arguments. Ending the floating state here, before the
// call, spares each button slot from doing it, and with no main window a click does nothing.
template <typename F>
void RunLayerBottomCommand(F command)
{
    if (!mainWindow)
        return;
    mainWindow->endFloating();
    (mainWindow->*command)();
}

}  // namespace

void WidgetLayerBottom::onAdd() { RunLayerBottomCommand(&MainWindow::onLayerAddARGB); }
void WidgetLayerBottom::onAddLM() { RunLayerBottomCommand(&MainWindow::onLayerAddLM); }
void WidgetLayerBottom::onAddFolder() { RunLayerBottomCommand(&MainWindow::onLayerAddFolder); }
void WidgetLayerBottom::onAdd8() { RunLayerBottomCommand(&MainWindow::onLayerAdd8); }
void WidgetLayerBottom::onAdd1() { RunLayerBottomCommand(&MainWindow::onLayerAdd1); }
void WidgetLayerBottom::onDuplicate() { RunLayerBottomCommand(&MainWindow::onLayerDuplicate); }
void WidgetLayerBottom::onMerge() { RunLayerBottomCommand(&MainWindow::onLayerMerge); }
void WidgetLayerBottom::onRemove() { RunLayerBottomCommand(&MainWindow::onLayerRemove); }

void WidgetLayerBottom::updatePanel()
{
    const CDocument* doc = LayerDocumentOf(LayerCanvas());
    const bool room = doc && doc->CanAddLayer();
    // One state for each row of the buttons table, in the same order; the first four share the
    // test for room. Without a document they are all false. The last belongs to the mask action,
    // which is kept up to date although it is not on the bar.
    const bool states[kActionCount] = {room,
                                       room,
                                       room,
                                       room,
                                       doc && doc->CanDuplicateLayers(),
                                       doc && doc->CanMergeDown(),
                                       doc && doc->CanDeleteLayers(),
                                       doc && doc->CanAddLayerMask()};
    for (int i = 0; i < kActionCount; ++i)
        m_actions[size_t(i)]->setEnabled(states[i]);
}

// ======================================================================================================
// Container

WidgetLayer::WidgetLayer(QWidget* parent) : PanelWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    m_panel = new WidgetLayerPanel(this);
    m_list = new WidgetLayerList(this);
    m_bottom = new WidgetLayerBottom(this);
    // With stretch factors of 1, 100 and 1 nearly all spare height goes to the list, while the bar
    // and the buttons stay close to their own size.
    layout->addWidget(m_panel, 1);
    layout->addWidget(m_list, 100);
    layout->addWidget(m_bottom, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

QSize WidgetLayer::sizeHint() const { return QSize(LayerMetric(260), LayerMetric(240)); }

// Reads the whole panel again from the current canvas. The list goes through updateLayout instead
// of a plain repaint, because its painter has to be fitted to the view that is current now.
void WidgetLayer::updateAll()
{
    m_bottom->updatePanel();
    m_panel->updateControls();
    m_list->updateLayout();
}

void WidgetLayer::enterEvent(QEvent*) { pointerInside = true; }

void WidgetLayer::leaveEvent(QEvent*) { pointerInside = false; }
