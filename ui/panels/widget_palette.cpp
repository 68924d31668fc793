/*
 * Shows stored colours as grids of cells and makes a clicked cell the application's foreground
 * colour. Mouse events go to the list's cell model, whose answer can lead to a pick; a pick writes
 * the shared paint context, then refreshes the colour panel and the palette's controls. The
 * palette and the history own the colour vectors and attach them to their list's model by pointer,
 * so a change to a vector has to be followed by a new selection state and a new layout. The
 * palette also finds its selection again from the foreground colour after edits.
 */
#include "ui/panels/widget_palette.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "i18n/panel_texts.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/layer/dialog_palette_name.h"
#include "ui/icon_manager.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/panels/widget_color.h"

namespace {

CPaintContext& CellPaint() { return CAppCore::Get()->GetPaintContext(); }

// The panel of type T a widget sits in, else the main window's.
template <class T>
T* OwnerOf(const QWidget* widget, T* (MainWindow::*fromWindow)() const)
{
    // The walk starts at the widget itself and goes up through its parents, so a list inside a
    // palette finds that very palette. A history list has no such ancestor and falls through to
    // the main window's panel.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* panel = dynamic_cast<T*>(const_cast<QWidget*>(w)))
            return panel;
    // The result is null when there is no main window, so callers test it before use.
    return mainWindow ? (mainWindow->*fromWindow)() : nullptr;
}

WidgetPalette* PaletteOf(const QWidget* widget) { return OwnerOf(widget, &MainWindow::palettePanel); }

void UpdatePaletteControls(const QWidget* widget)
{
    if (WidgetPalette* palette = PaletteOf(widget))
        palette->updateControl();
}

void UpdateColourPanel()
{
    if (WidgetColor* panel = mainWindow ? mainWindow->colorPanel() : nullptr)
        panel->updateColors();
}

QToolBar* NewPanelToolBar(QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    const int side = ScaleByDpiCeil(20);
    bar->setIconSize(QSize(side, side));
    return bar;
}

QAction* NewPanelAction(QToolBar* bar, const char* icon, const QString& tip)
{
    QAction* action = newIconAction(QLatin1String(icon), QString(), bar);
    action->setStatusTip(tip);
    bar->addAction(action);
    return action;
}

// Runs the colour-name dialog on the cell; true when accepted (the cell then holds its answer).
bool EditCellInDialog(TColorCell& cell, const QString& title, bool setName)
{
    std::unique_ptr<DialogPaletteName> dialog(new DialogPaletteName);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    dialog->setRgb(cell.colour);
    if (setName)
        dialog->nameEdit()->setText(cell.name);
    if (CanvasPrompts().exec(dialog.get()) != QDialog::Accepted)
        return false;
    cell.name = dialog->name();
    // The top byte is forced to FF, so 0x00102030 is stored as 0xFF102030.
    cell.colour = dialog->rgb() | 0xFF000000u;
    return true;
}

}  // namespace

// ---- WidgetColorCellList ----

WidgetColorCellList::WidgetColorCellList(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and the name under the
    // pointer could not follow a plain hover.
    setMouseTracking(true);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->setValue(0);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &WidgetColorCellList::onScroll);
}

// The bar takes a fixed strip and the model gets what remains: in a widget 200 wide with a scaled
// bar of 30, the bar starts at x = 170 and the model is laid out 170 wide. Call it after the
// number of cells changes, as well as on a resize.
void WidgetColorCellList::layoutList()
{
    const int bar = ScaleByDpiCeil(20);
    m_scrollBar->setGeometry(width() - bar, 0, bar, height());
    m_model.layout(width() - bar, height());
    update();
}

// An index outside the attached cells changes nothing. The selection is set before the palette's
// controls are refreshed, because they read it from the model.
void WidgetColorCellList::pickCell(int index)
{
    if (index < 0 || index >= m_model.count())
        return;
    CellPaint().SetForeColor((*m_model.cells())[size_t(index)].colour);
    UpdateColourPanel();
    m_model.select(index);
    UpdatePaletteControls(this);
}

void WidgetColorCellList::onScroll(int value)
{
    // When the call comes from the bar's own signal the value is already set, and QScrollBar emits
    // nothing for an unchanged value, so this does not loop.
    m_scrollBar->setValue(value);
    update();
}

void WidgetColorCellList::resizeEvent(QResizeEvent*) { layoutList(); }

void WidgetColorCellList::paintEvent(QPaintEvent*)
{
    CDocument* doc = DocumentOf(mainWindow ? mainWindow->currentCanvas() : nullptr);
    QPainter painter(this);
    m_model.paint(&painter, doc ? doc->GetColorManager() : nullptr);
    m_model.layout(m_model.image().Width(), m_model.image().Height());
}

// Both press and release pass their result through here; any kind other than a pick needs no
// further action from the widget.
void WidgetColorCellList::Apply(const TColorCellResult& result)
{
    if (result.kind == TColorCellResult::kPick)
        pickCell(result.index);
}

void WidgetColorCellList::mousePressEvent(QMouseEvent* event)
{
    if (colourInputRefused())
        return;
    // Every button but the right one counts as 1, the middle button included.
    m_button = event->button() == Qt::RightButton ? 2 : 1;
    Apply(m_model.mousePress(event->x(), event->y(), m_button));
    update();
}

void WidgetColorCellList::mouseMoveEvent(QMouseEvent* event)
{
    if (colourInputRefused())
        return;
    m_model.mouseMove(event->x(), event->y());
    update();
    // The move may have changed the hovered cell, and the palette's label shows that cell's name.
    UpdatePaletteControls(this);
}

// Unlike a press or a move, a release is passed on even while colour input is refused, so the
// model still learns that the press has ended.
void WidgetColorCellList::mouseReleaseEvent(QMouseEvent*)
{
    Apply(m_model.mouseRelease());
    update();
}

void WidgetColorCellList::mouseDoubleClickEvent(QMouseEvent*)
{
    if (colourInputRefused())
        return;
    const int index = m_model.selectedIndex();
    if (index < 0 || index >= m_model.count())
        return;
    TColorCell& cell = (*m_model.cells())[size_t(index)];
    if (!EditCellInDialog(cell, trPalette(101), true))
        return;
    CellPaint().SetForeColor(cell.colour);
    UpdateColourPanel();
    // The palette selects the first cell matching the new foreground, so if cells 3 and 7 have
    // equal colours, editing cell 7 leaves cell 3 selected.
    if (WidgetPalette* palette = PaletteOf(this))
        palette->syncPalette();
    update();
}

void WidgetColorCellList::enterEvent(QEvent*)
{
    m_mouseInside = true;
    UpdatePaletteControls(this);
}

void WidgetColorCellList::leaveEvent(QEvent*)
{
    m_mouseInside = false;
    UpdatePaletteControls(this);
}

QString WidgetPaletteList::groupLabel() const { return QStringLiteral("#%1").arg(m_group + 1); }

// ---- WidgetPalette ----

WidgetPalette::WidgetPalette(QWidget* parent) : PanelWidget(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    m_list = new WidgetPaletteList(this);
    // The list starts at group 0, so the first page is attached to match; currentPage() and the
    // model's cells must always name the same page.
    m_list->model().attach(m_list->scrollBar(), &m_palettes[0]);
    layout->addWidget(m_list, 100);
    QToolBar* bar = NewPanelToolBar(this);
    m_selector = new QComboBox(bar);
    m_selector->setMinimumWidth(ScaleByDpiCeil(40));
    m_selector->setMaxVisibleItems(40);
    for (int i = 0; i < kPageCount; ++i)
        m_selector->addItem(pageName(i));
    bar->addWidget(m_selector);
    m_add = NewPanelAction(bar, ":/images/icon_file", trPalette(0));
    m_delete = NewPanelAction(bar, ":/images/icon_trash", trPalette(1));
    bar->addSeparator();
    m_name = new QLabel(QStringLiteral("---"), bar);
    m_name->setMargin(2);
    m_name->setWordWrap(true);
    bar->addWidget(m_name);
    layout->addWidget(bar, 1);
    // The activated signal comes only from a user's choice, so the setCurrentIndex call in
    // selectGroup does not call back into it.
    connect(m_selector, QOverload<int>::of(&QComboBox::activated), this, &WidgetPalette::onComboSelect);
    connect(m_add, &QAction::triggered, this, &WidgetPalette::onAdd);
    connect(m_delete, &QAction::triggered, this, &WidgetPalette::onDelete);
    // This runs last because it uses the list, both actions and the name label.
    updateControl();
}

QSize WidgetPalette::sizeHint() const { return QSize(ScaleByDpiCeil(200), ScaleByDpiCeil(55)); }

// The pointer refers to the panel's own array, so it must not outlive the panel.
WidgetPalette::Page* WidgetPalette::page(int slot)
{
    return slot >= 0 && slot < kPageCount ? &m_palettes[size_t(slot)] : nullptr;
}

QString WidgetPalette::pageName(int slot) const { return QStringLiteral("#%1").arg(slot + 1); }

bool WidgetPalette::hasColors() const { return !m_palettes[size_t(currentPage())].empty(); }

void WidgetPalette::selectGroup(int index)
{
    if (index >= 0 && index < kPageCount) {
        m_list->model().attach(m_list->scrollBar(), &m_palettes[size_t(index)]);
        // The old indices belonged to the previous page and could name an unrelated cell, or none,
        // in the new one.
        m_list->model().clearHoverAndSelection();
        m_list->setCurrentGroup(index);
        if (m_selector->currentIndex() != index)
            m_selector->setCurrentIndex(index);
        m_list->layoutList();
    }
    updateControl();
}

void WidgetPalette::onComboSelect(int index) { selectGroup(index); }

void WidgetPalette::syncPalette()
{
    // The top byte is masked off on both sides, so 0xFF102030 and 0x00102030 match.
    const uint32_t fore = CellPaint().ForeColor() & 0xFFFFFFu;
    const Page& cells = m_palettes[size_t(currentPage())];
    int found = -1;
    for (size_t i = 0; i < cells.size(); ++i)
        if ((cells[i].colour & 0xFFFFFFu) == fore) {
            found = int(i);
            break;
        }
    if (found >= 0)
        m_list->model().select(found);
    else
        m_list->model().clearHoverAndSelection();
    updateControl();
    m_list->update();
}

void WidgetPalette::updateControl()
{
    const CColorCellList& model = m_list->model();
    const Page& cells = m_palettes[size_t(currentPage())];
    m_add->setEnabled(true);
    const int selected = model.selectedIndex();
    // The model's index is checked against the current page, since the page can be shorter than
    // the index suggests or empty.
    const bool hasSelection = selected >= 0 && selected < int(cells.size());
    m_delete->setEnabled(hasSelection);
    const int hover = model.hoverIndex();
    // A hovered cell's name takes precedence over the selected one's. The mouse-inside flag is
    // needed because leaving the list clears only that flag here, not the model's hover index.
    if (m_list->isMouseInside() && hover >= 0 && hover < int(cells.size()))
        m_name->setText(cells[size_t(hover)].name);
    else if (hasSelection)
        m_name->setText(cells[size_t(selected)].name);
    else
        m_name->setText(QStringLiteral("---"));
}

void WidgetPalette::onAdd()
{
    // The foreground seeds the dialog's colour; the placeholder name is not passed to the dialog
    // and is overwritten on acceptance.
    TColorCell cell{CellPaint().ForeColor(), QStringLiteral("NONAME")};
    if (!EditCellInDialog(cell, trPalette(100), false))
        return;
    Page& cells = m_palettes[size_t(currentPage())];
    cells.push_back(cell);
    m_list->model().select(int(cells.size()) - 1);
    m_list->layoutList();
    CellPaint().SetForeColor(cell.colour);
    UpdateColourPanel();
    // This may move the selection from the new last cell to an earlier one of the same colour.
    syncPalette();
    updateControl();
    if (mainWindow)
        mainWindow->savePalettes();
}

void WidgetPalette::onDelete()
{
    Page& cells = m_palettes[size_t(currentPage())];
    const int index = m_list->model().selectedIndex();
    if (index < 0 || index >= int(cells.size()))
        return;
    const QString text = trPalette(2) + QStringLiteral("\n\n") + cells[size_t(index)].name;
    if (QMessageBox::question(this, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    cells.erase(cells.begin() + index);
    // Erasing shifts the later cells down: after removing index 1 of three, the old index 2
    // becomes 1, so kept indices would point at the wrong cell. The sync that follows may select
    // another cell equal to the foreground.
    m_list->model().clearHoverAndSelection();
    m_list->layoutList();
    syncPalette();
    m_list->update();
    if (mainWindow)
        mainWindow->savePalettes();
}

// The emptied page stays attached, so the list needs only a cleared selection and a new layout.
void WidgetPalette::clearGroup()
{
    const QString text = trPalette(3) + QStringLiteral("\n\n") + m_list->groupLabel();
    QWidget* parent = mainWindow ? static_cast<QWidget*>(mainWindow) : this;
    if (QMessageBox::warning(parent, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    m_palettes[size_t(currentPage())].clear();
    m_list->model().clearHoverAndSelection();
    m_list->layoutList();
    syncPalette();
}

// ---- WidgetColorHistory ----

WidgetColorHistory::WidgetColorHistory(QWidget* parent) : PanelWidget(parent)
{
    hiddenFlag = true;
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    m_list = new WidgetColorHistoryList(this);
    m_list->model().attach(m_list->scrollBar(), &m_colors);
    layout->addWidget(m_list, 100);
    QToolBar* bar = NewPanelToolBar(this);
    m_delete = NewPanelAction(bar, ":/images/icon_trash", trPalette(201));
    m_clear = NewPanelAction(bar, ":/images/icon_reset", trPalette(202));
    layout->addWidget(bar, 1);
    connect(m_delete, &QAction::triggered, this, &WidgetColorHistory::onDelete);
    connect(m_clear, &QAction::triggered, this, &WidgetColorHistory::onClear);
    updateControl();
}

QSize WidgetColorHistory::sizeHint() const { return QSize(ScaleByDpiCeil(200), ScaleByDpiCeil(55)); }

void WidgetColorHistory::addColor() { addColor(CellPaint().ForeColor()); }

// Making the colour opaque first lets the full 32-bit comparison find repeats. A repeat at index 4
// is erased and reinserted at 0 with its name reset, and the size stays the same.
void WidgetColorHistory::addColor(uint32_t colour)
{
    colour |= 0xFF000000u;
    auto same = std::find_if(m_colors.begin(), m_colors.end(), [colour](const TColorCell& c) { return c.colour == colour; });
    if (same != m_colors.end())
        m_colors.erase(same);
    else if (m_colors.size() >= size_t(kMaxColors))
        m_colors.erase(m_colors.begin() + (kMaxColors - 1));
    m_colors.insert(m_colors.begin(), TColorCell{colour, QStringLiteral("NONAME")});
    m_list->model().select(0);
    m_list->layoutList();
    m_delete->setEnabled(true);
    m_clear->setEnabled(true);
}

void WidgetColorHistory::refresh()
{
    m_list->model().clearHoverAndSelection();
    m_list->layoutList();
    updateControl();
}

void WidgetColorHistory::onDelete()
{
    // The button is enabled whenever the history has cells, even with none selected, so the index
    // has to be checked here.
    const int index = m_list->model().selectedIndex();
    if (index < 0 || index >= int(m_colors.size()))
        return;
    m_colors.erase(m_colors.begin() + index);
    m_list->model().clearHoverAndSelection();
    m_list->layoutList();
    updateControl();
}

void WidgetColorHistory::onClear()
{
    if (QMessageBox::question(this, QString(), trPalette(200), QMessageBox::Ok | QMessageBox::Cancel) !=
        QMessageBox::Ok)
        return;
    m_colors.clear();
    m_list->model().clearHoverAndSelection();
    m_list->layoutList();
    m_delete->setEnabled(false);
    m_clear->setEnabled(false);
    if (mainWindow)
        mainWindow->saveColorHistory();
}

// Both buttons depend only on whether the history has cells, not on the selection.
void WidgetColorHistory::updateControl()
{
    const bool any = !m_colors.empty();
    m_delete->setEnabled(any);
    m_clear->setEnabled(any);
}
