/*
 * Shows a list of sizes that the panel only points to, and passes a chosen one to the brush
 * control bar instead of setting it on the brush itself. The grid holds the hover index: mouse
 * moves set it through hitTest, press and release read it to pick the size, and paint highlights
 * it. Painting and hit test both read the scroll bar's value, so they agree on which row is where.
 * Any change of the list or the panel's size has to go through updateLayout, which recomputes the
 * rows and then the scroll range. The dialog works on a copy and the list is replaced only on
 * acceptance.
 */
#include "ui/brush/widget_brush_size.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "brush/base/brush_info.h"
#include "brush/base/paint_context.h"
#include "brush/editor/dialog_helpers.h"
#include "canvas/app_core.h"
#include "canvas/base/canvas_record.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/style_colors.h"
#include "core/image/pixel_helpers.h"
#include "core/raster/disc_plain.h"
#include "core/util/display_scale.h"
#include "i18n/common_texts.h"
#include "objects/base/text_renderer.h"
#include "ui/brush/widget_brush_control.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"
#include "ui/panel_manager.h"
#include "ui/panels/panel_drawing.h"
#include "ui/panels/scroll_bar_range.h"

namespace {

// Inclusive limit for a typed size. It equals the largest default, so the built-in list passes
// parseSizes whole.
constexpr double kMaxDialogSize = 2000.0;

// Six significant digits, so 0.5 stays "0.5" and 12.34567 becomes "12.3457". Accepting the dialog
// reads this text back, which rounds finer values in the list.
QString SizeListNumber(double v) { return QString::number(v, 'g', 6); }

}  // namespace

// ---- The grid ----

int BrushSizeGrid::cellWidth() { return ScaleByDpiCeil(40); }
int BrushSizeGrid::cellHeight() { return ScaleByDpiCeil(50); }

// 1.5 gives "1.5", 12 gives "12" and 150.7 is cut to "150".
QString BrushSizeGrid::sizeLabel(double size)
{
    if (size != std::trunc(size) && size < 100)
        return QString::number(size, 'f', 1);
    return QString::number(static_cast<long long>(size));
}

int BrushSizeGrid::scroll() const { return m_bar ? m_bar->value() : 0; }

// The row count rounds up: with 40 pixel cells a width of 240 has 6 columns, and 28 sizes need (28
// + 5) / 6 = 5 rows. An empty list gives 0 rows.
void BrushSizeGrid::layout(int width, int height, int count)
{
    m_paint.Resize(std::max(1, width), std::max(1, height));
    m_display.Resize(std::max(1, width), std::max(1, height));
    m_columns = std::max(1, width / cellWidth());
    m_rows = (std::max(0, count) + m_columns - 1) / m_columns;
}

// With 40 x 50 cells, 6 columns and a scroll of 50, the point (85, 10) is column 2 of row 60 / 50
// = 1, index 8. The grid doesn't know the number of sizes here, so the index can lie past the last
// one and callers must check it.
bool BrushSizeGrid::hitTest(int x, int y)
{
    const int before = m_hover;
    m_hover = -1;
    // Without the column test the strip right of the last column would count as the next row's
    // first cell. The sign test is needed because -5 / 40 truncates to 0.
    if (x >= 0 && y >= 0 && x / cellWidth() < m_columns)
        m_hover = x / cellWidth() + ((y + scroll()) / cellHeight()) * m_columns;
    return m_hover != before;
}

void BrushSizeGrid::paint(const std::vector<double>& sizes)
{
    const bool dark = isDarkStyle();
    const uint32_t background = dark ? 0xFF4A4747u : 0xFFF0F0F0u;
    const uint32_t cell = dark ? 0xFF5C5C5Cu : 0xFFFFFFFFu;
    const uint32_t overlay = dark ? koru::GetAccentColorLight() : koru::GetAccentColorPale();
    const uint32_t dot = dark ? 0xFFF0F0F0u : 0xFF202020u;
    const uint32_t number = dark ? 0xFFF0F0F0u : 0xFF404040u;
    m_paint.Fill(background);

    const int w = cellWidth();
    const int h = cellHeight();
    const int v = scroll();
    // Dots stop growing at this radius: with a scaled 50 it is 14 in the light style and 12 in the
    // dark one, so in the light style each size from 28 up has the same dot and only the label
    // tells them apart.
    const int maxRadius = int(ScaleByDpiCeil(50) * (dark ? 0.25 : 0.28));
    CTextRenderer text;
    text.SetHeight(ScaleByDpiCeil(10));
    text.SetColor(number);
    const int viewHeight = m_paint.Height();
    for (int k = 0; k < int(sizes.size()); ++k) {
        const int x = (k % m_columns) * w;
        const int y = (k / m_columns) * h - v;
        if (y + h <= 0)
            continue;
        // Rows only go down as k grows, so nothing after this cell can be visible, whereas a cell
        // above the view is merely skipped.
        if (y >= viewHeight)
            break;
        m_paint.FillRect(x + 1, y + 1, w - 2, h - 2, cell);
        if (k == m_hover)
            m_paint.BlendRect(x + 1, y + 1, w - 2, h - 2, overlay, pressed ? 255 : 127);
        // The dot sits 5 pixels above the middle to leave room for the label.
        DrawDiscAA32(m_paint, x + w / 2, y + h / 2 - 5, std::min(sizes[size_t(k)] * 0.5, double(maxRadius)), dot,
                     255);
        const QString label = sizeLabel(sizes[size_t(k)]);
        TRect bounds;
        // The first call is there to fill bounds; the second uses them to centre the label and set
        // it 2 pixels above the cell's lower edge.
        text.DrawToImage(m_paint, label, 0, 0, bounds, false);
        text.DrawToImage(m_paint, label, x + w / 2 - bounds.w / 2, y + h - bounds.h - 2, bounds, true);
    }
    m_display.CopyImage(0, 0, m_paint);
}

// ---- The panel ----

WidgetBrushSize::WidgetBrushSize(QWidget* parent) : PanelWidget(parent)
{
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_grid.setScrollBar(m_bar);
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int) { update(); });
    m_editAction = new QAction(trCommon(900) + QStringLiteral("..."), this);
    connect(m_editAction, &QAction::triggered, this, [this] { onMenuEdit(); });
    setMinimumHeight(ScaleByDpiCeil(50));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Without tracking, Qt sends move events only while a button is held, and the hover would not
    // follow the mouse.
    setMouseTracking(true);
}

QSize WidgetBrushSize::sizeHint() const { return QSize(ScaleByDpiCeil(260), ScaleByDpiCeil(200)); }

std::vector<double> WidgetBrushSize::defaultBrushSizes()
{
    return {0.5, 0.7, 1,   1.5, 2,   3,   4,   5,   7,   10,   12,   15,   20,   25,
            30,  40,  50,  70,  100, 150, 200, 300, 400, 500, 700, 1000, 1500, 2000};
}

// Expects an ascending list without repeats. Among the defaults 7 and 8 both lead to 10, while
// 2000 has no successor and returns itself with true. On false, out is left as it was.
bool WidgetBrushSize::nextSize(const std::vector<double>& sizes, double current, double& out)
{
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] < current)
            continue;
        out = sizes[i] == current && i + 1 < sizes.size() ? sizes[i + 1] : sizes[i];
        return true;
    }
    return false;
}

// The mirror of nextSize, scanning from the end: 8 leads to 7, 7 to 5, and the first entry returns
// itself. The loop tests i before lowering it, so the unsigned index ends properly at 0 and an
// empty list gives false.
bool WidgetBrushSize::previousSize(const std::vector<double>& sizes, double current, double& out)
{
    for (size_t i = sizes.size(); i-- > 0;) {
        if (sizes[i] > current)
            continue;
        out = sizes[i] == current && i > 0 ? sizes[i - 1] : sizes[i];
        return true;
    }
    return false;
}

void WidgetBrushSize::setSizeList(std::vector<double>* sizes)
{
    m_sizes = sizes;
    updateLayout();
}

void WidgetBrushSize::nextBrushSize()
{
    double size = 0;
    if (!m_sizes || !nextSize(*m_sizes, CAppCore::Get()->GetPaintContext().CurrentBrush().GetRadius(), size))
        return;
    if (WidgetBrushControl* control = PanelManager::instance().brushControl)
        control->setBrushSize(size);
}

void WidgetBrushSize::previousBrushSize()
{
    double size = 0;
    if (!m_sizes || !previousSize(*m_sizes, CAppCore::Get()->GetPaintContext().CurrentBrush().GetRadius(), size))
        return;
    if (WidgetBrushControl* control = PanelManager::instance().brushControl)
        control->setBrushSize(size);
}

void WidgetBrushSize::updateLayout()
{
    const int b = ScaleByDpiCeil(20);
    const int w = width();
    const int h = height();
    m_bar->setGeometry(w - b, 0, b, h);
    const int count = m_sizes ? int(m_sizes->size()) : 0;
    m_grid.layout(w - b, h, count);
    update();
    // Has to come after the grid's layout, which computes the rows used here.
    setScrollBarRange(m_bar, m_grid.rows(), BrushSizeGrid::cellHeight(), h);
}

void WidgetBrushSize::resizeEvent(QResizeEvent*) { updateLayout(); }

void WidgetBrushSize::paintEvent(QPaintEvent*)
{
    static const std::vector<double> kNone;
    m_grid.paint(m_sizes ? *m_sizes : kNone);
    QPainter painter(this);
    m_grid.displayImage().DrawAt(&painter, 0, 0);
}

bool WidgetBrushSize::inputBusy()
{
    const TCanvasRecord* canvas = MainWindowHost().CurrentCanvas();
    return canvas && canvas->IsInputBusy();
}

// The hover index may be -1 or point past the list, in an empty cell of the last row or below it.
// An entry of 0 is ignored too.
void WidgetBrushSize::applyHoveredSize()
{
    const int i = m_grid.hoverIndex();
    if (!m_sizes || i < 0 || i >= int(m_sizes->size()) || (*m_sizes)[size_t(i)] == 0)
        return;
    if (WidgetBrushControl* control = PanelManager::instance().brushControl)
        control->setBrushSize((*m_sizes)[size_t(i)]);
}

void WidgetBrushSize::mouseMoveEvent(QMouseEvent* event)
{
    if (inputBusy())
        return;
    // False means the pointer is still in the same cell, so the repaint and the brush circle on
    // the canvas are updated once per cell. Hovering only shows the circle; the brush keeps its
    // size until a press.
    if (!m_grid.hitTest(event->pos().x(), event->pos().y()))
        return;
    update();
    const int i = m_grid.hoverIndex();
    if (m_sizes && i >= 0 && i < int(m_sizes->size()) && (*m_sizes)[size_t(i)] != 0 && PanelManager::instance().window)
        if (WidgetCanvas* canvas = PanelManager::instance().window->currentCanvas())
            canvas->updateBrushCircle((*m_sizes)[size_t(i)], true);
}

void WidgetBrushSize::leaveEvent(QEvent*)
{
    if (m_grid.hoverIndex() != -1) {
        m_grid.setHover(-1);
        update();
    }
}

void WidgetBrushSize::mousePressEvent(QMouseEvent* event)
{
    if (inputBusy() || event->button() != Qt::LeftButton)
        return;
    m_grid.pressed = true;
    applyHoveredSize();
    update();
}

void WidgetBrushSize::mouseReleaseEvent(QMouseEvent* event)
{
    if (inputBusy())
        return;
    if (event->button() == Qt::LeftButton) {
        // Applied again on release, so after a drag the size under the pointer wins over the one
        // pressed first.
        applyHoveredSize();
        m_grid.pressed = false;
        update();
    } else if (event->button() == Qt::RightButton) {
        QMenu menu;
        // The action belongs to the panel, and addAction doesn't take it over, so it outlives this
        // local menu.
        menu.addAction(m_editAction);
        menu.exec(event->globalPos());
    }
}

void WidgetBrushSize::wheelEvent(QWheelEvent* event)
{
    if (inputBusy() || (event->angleDelta().isNull() && event->pixelDelta().isNull()))
        return;
    // Qt reports 120 for a usual wheel notch, and finer devices send less: three events of 40 add
    // up to one step of half a cell. The sum restarts at 0 after a step, so a single event of 240
    // also moves just one step.
    m_wheelAccumulator += event->angleDelta().y();
    if (std::abs(m_wheelAccumulator) >= 120) {
        const int half = BrushSizeGrid::cellHeight() / 2;
        m_bar->setValue(m_bar->value() + (m_wheelAccumulator > 0 ? -half : half));
        m_wheelAccumulator = 0;
        update();
    }
}

void WidgetBrushSize::onMenuEdit()
{
    if (!m_sizes)
        return;
    // The dialog copies the list. On acceptance the vector is overwritten in place, so its owner
    // sees the new sizes through the same pointer, and the layout is redone for the new count.
    DialogBrushSize dialog(*m_sizes);
    if (dialog.exec() == QDialog::Accepted) {
        *m_sizes = dialog.sizes();
        updateLayout();
    }
}

// ---- The dialog ----

namespace {

// Where the dialog was last hidden in this run.
bool g_dialogPlaced = false;
// Kept outside the dialog because onMenuEdit creates a new one each time.
QPoint g_dialogPosition;

}  // namespace

DialogBrushSize::DialogBrushSize(const std::vector<double>& sizes, QWidget* parent)
    : QDialog(parent), m_initial(sizes)
{
    auto* layout = new QVBoxLayout(this);
    m_edit = new QTextEdit(this);
    layout->addWidget(m_edit);
    auto* init = new QPushButton(trCommon(901), this);
    layout->addWidget(init);
    auto* buttonRow = new QHBoxLayout;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(init, &QPushButton::clicked, this, [this](bool) { onButtonInit(); });
    setWindowTitle(trCommon(900));
    removeHelpButton(this);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    fill(m_initial);
}

QSize DialogBrushSize::sizeHint() const { return QSize(ScaleByDpiCeil(350), ScaleByDpiCeil(400)); }

void DialogBrushSize::fill(const std::vector<double>& sizes)
{
    m_edit->clear();
    QStringList lines;
    for (double v : sizes)
        lines << SizeListNumber(v);
    m_edit->setPlainText(lines.join(QLatin1Char('\n')));
}

void DialogBrushSize::showEvent(QShowEvent* event)
{
    if (g_dialogPlaced)
        move(g_dialogPosition);
    else if (mainWindow)
        moveToCenterOf(this, mainWindow);
    // Each showing starts from the list given at construction, dropping text typed before an
    // earlier hide.
    fill(m_initial);
    QDialog::showEvent(event);
}

void DialogBrushSize::hideEvent(QHideEvent* event)
{
    g_dialogPlaced = true;
    g_dialogPosition = pos();
    QDialog::hideEvent(event);
}

void DialogBrushSize::onButtonInit() { fill(WidgetBrushSize::defaultBrushSizes()); }

std::vector<double> DialogBrushSize::parseSizes(const QString& text)
{
    std::vector<double> out;
    for (const QString& line : text.split(QLatin1Char('\n'), QString::SkipEmptyParts)) {
        bool ok = false;
        const double v = line.toDouble(&ok);
        if (ok && v > 0 && v <= kMaxDialogSize)
            out.push_back(v);
    }
    return out;
}

std::vector<double> DialogBrushSize::sizes() const { return parseSizes(m_edit->toPlainText()); }
