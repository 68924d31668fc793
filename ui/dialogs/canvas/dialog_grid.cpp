/*
 * Builds the four grid tabs and carries their values between the controls and a TGridSettings.
 * fillValues writes the fields of all tabs, while readValues takes the open tab alone and calls
 * that unit's setters, so edits left on another tab are dropped. Nothing here stores the settings
 * by itself: the opener has to call fillValues before showing the dialog and readValues after it
 * was accepted.
 */
#include "ui/dialogs/canvas/dialog_grid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/util/display_scale.h"
#include "i18n/common_texts.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

namespace {

TDialogPlace g_gridPlace;

constexpr CTextForwarder GridText(trCommon, 1800);

// Entries start at 1, so an entry's index is its number less 1; fillValues and GridComboCount
// convert on that basis.
QComboBox* GridNumberCombo(int count)
{
    auto* combo = new QComboBox;
    for (int i = 1; i <= count; ++i)
        combo->addItem(QString::number(i));
    return combo;
}

// One row: every widget with stretch 1 unless given.
void GridRow(QVBoxLayout* layout, std::initializer_list<std::pair<QWidget*, int>> widgets)
{
    auto* row = new QHBoxLayout;
    for (const auto& w : widgets)
        row->addWidget(w.first, w.second);
    layout->addLayout(row);
}

// The layout installs itself on the page, which then owns it and becomes the parent of the widgets
// added in rows.
QVBoxLayout* GridPage(QWidget* page)
{
    page->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    return new QVBoxLayout(page);
}

// Six significant digits without trailing zeros: 2.5 stays "2.5", 12.3456789 becomes "12.3457".
// Accepting the tab unedited therefore stores the rounded value.
QString GridNumber(double v) { return QString::number(v, 'g', 6); }

// A text that is no number reads 0, which the setters clamp to the low end.
int GridReadInt(const QLineEdit* edit) { return edit->text().trimmed().toInt(); }
// Expects a decimal point whatever the system's language, matching what GridNumber writes.
double GridReadDouble(const QLineEdit* edit) { return edit->text().trimmed().toDouble(); }
// The combo's count, or the stored one while it shows no entry.
int GridComboCount(const QComboBox* combo, int stored)
{
    return combo->currentIndex() >= 0 ? combo->currentIndex() + 1 : stored;
}

}  // namespace

WidgetGridPixel::WidgetGridPixel()
{
    QVBoxLayout* layout = GridPage(this);
    width = new QLineEdit;
    height = new QLineEdit;
    subdivisions = GridNumberCombo(10);
    GridRow(layout, {{new QLabel(GridText(1)), 1}, {width, 1}, {new QLabel(QStringLiteral("px")), 1}});
    GridRow(layout, {{new QLabel(GridText(2)), 1}, {height, 1}, {new QLabel(QStringLiteral("px")), 1}});
    // Stretch 2 lets the combo box take the share that the field and the unit label have in the
    // rows above.
    GridRow(layout, {{new QLabel(GridText(3)), 1}, {subdivisions, 2}});
    layout->addStretch();
}

// GridPage sets the horizontal policy to Minimum, so this width is a lower bound. The height of 1
// leaves the real height to the rows in the layout.
QSize WidgetGridPixel::sizeHint() const { return QSize(ScaleByDpiCeil(200), 1); }

WidgetGridLength::WidgetGridLength(const char* unit)
{
    QVBoxLayout* layout = GridPage(this);
    width = new QLineEdit;
    height = new QLineEdit;
    GridRow(layout, {{new QLabel(GridText(1)), 1}, {width, 1}, {new QLabel(QString::fromLatin1(unit)), 1}});
    GridRow(layout, {{new QLabel(GridText(2)), 1}, {height, 1}, {new QLabel(QString::fromLatin1(unit)), 1}});
    layout->addStretch();
}

QSize WidgetGridLength::sizeHint() const { return QSize(ScaleByDpiCeil(250), 1); }

WidgetGridDiv::WidgetGridDiv()
{
    QVBoxLayout* layout = GridPage(this);
    across = GridNumberCombo(kMaxDivisions);
    down = GridNumberCombo(kMaxDivisions);
    // The limit lies above the 40 entries, so it does not itself force the list to scroll.
    across->setMaxVisibleItems(50);
    down->setMaxVisibleItems(50);
    GridRow(layout, {{new QLabel(GridText(1)), 1}, {across, 1}});
    GridRow(layout, {{new QLabel(GridText(2)), 1}, {down, 1}});
    layout->addStretch();
}

QSize WidgetGridDiv::sizeHint() const { return QSize(ScaleByDpiCeil(200), 1); }

DialogGrid::DialogGrid(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(GridText(0));
    m_pixel = new WidgetGridPixel;
    m_cm = new WidgetGridCm;
    m_mm = new WidgetGridMm;
    m_div = new WidgetGridDiv;
    m_tabs = new QTabWidget;
    // The order of the tabs is the unit number: fillValues opens tab grid.unit and readValues
    // switches on the index. Moving or adding a tab means changing both, and the upper limit in
    // setTab.
    m_tabs->addTab(m_pixel, QStringLiteral("pixel"));
    m_tabs->addTab(m_cm, QStringLiteral("cm"));
    m_tabs->addTab(m_mm, QStringLiteral("mm"));
    m_tabs->addTab(m_div, GridText(4));
    m_tabs->setCurrentIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, ScaleByDpiCeil(8));
    layout->addWidget(m_tabs);
    addOkCancelButtons(this, layout);
}

void DialogGrid::setTab(int index) { m_tabs->setCurrentIndex(index < 0 ? 0 : index > 3 ? 3 : index); }

int DialogGrid::tab() const { return m_tabs->currentIndex(); }

void DialogGrid::fillValues(const TGridSettings& grid)
{
    if (grid.unit >= 0 && grid.unit <= 3)
        setTab(grid.unit);
    pixelWidth()->setText(QString::number(grid.pixelX));
    pixelHeight()->setText(QString::number(grid.pixelY));
    subdivisions()->setCurrentIndex(grid.sub - 1);
    cmWidth()->setText(GridNumber(grid.cmX));
    cmHeight()->setText(GridNumber(grid.cmY));
    mmWidth()->setText(GridNumber(grid.mmX));
    mmHeight()->setText(GridNumber(grid.mmY));
    // A stored 12 selects index 11. A stored 50 is beyond the 40 entries and gives -1, an empty
    // box, which GridComboCount later turns back into 50.
    columns()->setCurrentIndex(grid.divX <= WidgetGridDiv::kMaxDivisions ? grid.divX - 1 : -1);
    rows()->setCurrentIndex(grid.divY <= WidgetGridDiv::kMaxDivisions ? grid.divY - 1 : -1);
}

// The settings passed in are the target and also the fallback for empty combo boxes, so they must
// still hold the counts that fillValues showed.
void DialogGrid::readValues(TGridSettings& grid) const
{
    switch (tab()) {
    case 1:
        grid.SetCmGrid(GridReadDouble(cmWidth()), GridReadDouble(cmHeight()));
        break;
    case 2:
        grid.SetMmGrid(GridReadDouble(mmWidth()), GridReadDouble(mmHeight()));
        break;
    case 3:
        grid.SetDivisionGrid(GridComboCount(columns(), grid.divX), GridComboCount(rows(), grid.divY));
        break;
    default:
        grid.SetPixelGrid(GridReadInt(pixelWidth()), GridReadInt(pixelHeight()));
        // Subdivisions are offered on the pixel tab alone, so the other cases do not set them.
        grid.SetSub(GridComboCount(subdivisions(), grid.sub));
        break;
    }
}

void DialogGrid::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, g_gridPlace);
}

void DialogGrid::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_gridPlace);
    QDialog::hideEvent(event);
}
