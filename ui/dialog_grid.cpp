/*
 * Builds a four-tab form and moves numbers between its controls and a TGridSettings record.
 * fillValues writes every tab from the record, while readValues takes only the tab on show, whose
 * index also picks the setter to call. The page order in the constructor, grid.unit and the switch
 * in readValues therefore have to agree.
 */
#include "ui/dialog_grid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Row i holds the number i + 1, so callers subtract one to select a number and add one to read it.
QComboBox* NumberCombo(int count)
{
    auto* combo = new QComboBox;
    for (int i = 1; i <= count; ++i)
        combo->addItem(QString::number(i));
    return combo;
}

// The controls arrive without a parent; adding them to the form hands them to the page, and addTab
// then hands the page to the tab widget.
QWidget* Page(std::initializer_list<std::pair<const char*, QWidget*>> rows)
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (const auto& row : rows)
        form->addRow(QString::fromLatin1(row.first), row.second);
    return page;
}

// Six significant digits, without trailing zeros: 2.50 shows as "2.5" and 1234.5678 as "1234.57".
QString Number(double v) { return QString::number(v, 'g', 6); }

// A text that is no number reads 0, which the setters clamp to the low end.
int ReadInt(const QLineEdit* edit) { return edit->text().trimmed().toInt(); }
double ReadDouble(const QLineEdit* edit) { return edit->text().trimmed().toDouble(); }

}  // namespace

DialogGrid::DialogGrid(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Grid Settings"));
    m_pixelX = new QLineEdit;
    m_pixelY = new QLineEdit;
    m_sub = NumberCombo(10);
    m_cmX = new QLineEdit;
    m_cmY = new QLineEdit;
    m_mmX = new QLineEdit;
    m_mmY = new QLineEdit;
    m_divX = NumberCombo(100);
    m_divY = NumberCombo(100);
    m_tabs = new QTabWidget;
    m_tabs->addTab(Page({{"Width", m_pixelX}, {"Height", m_pixelY}, {"Subdivision", m_sub}}),
                   QStringLiteral("pixel"));
    m_tabs->addTab(Page({{"Width", m_cmX}, {"Height", m_cmY}}), QStringLiteral("cm"));
    m_tabs->addTab(Page({{"Width", m_mmX}, {"Height", m_mmY}}), QStringLiteral("mm"));
    m_tabs->addTab(Page({{"Columns", m_divX}, {"Rows", m_divY}}), QStringLiteral("Division"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

void DialogGrid::setTab(int index) { m_tabs->setCurrentIndex(index >= 0 && index <= 3 ? index : 0); }

int DialogGrid::tab() const { return m_tabs->currentIndex(); }

void DialogGrid::fillValues(const TGridSettings& grid)
{
    setTab(grid.unit);
    m_pixelX->setText(QString::number(grid.pixelX));
    m_pixelY->setText(QString::number(grid.pixelY));
    // Subdivision 1 selects row 0; a stored 0 would give -1, which leaves the box with no
    // selection.
    m_sub->setCurrentIndex(grid.sub - 1);
    m_cmX->setText(Number(grid.cmX));
    m_cmY->setText(Number(grid.cmY));
    m_mmX->setText(Number(grid.mmX));
    m_mmY->setText(Number(grid.mmY));
    m_divX->setCurrentIndex(grid.divX - 1);
    m_divY->setCurrentIndex(grid.divY - 1);
}

void DialogGrid::readValues(TGridSettings& grid) const
{
    switch (tab()) {
    case 1:
        grid.SetCmGrid(ReadDouble(m_cmX), ReadDouble(m_cmY));
        break;
    case 2:
        grid.SetMmGrid(ReadDouble(m_mmX), ReadDouble(m_mmY));
        break;
    case 3:
        // A box with no selection has index -1 and so passes 0 to the setter.
        grid.SetDivisionGrid(m_divX->currentIndex() + 1, m_divY->currentIndex() + 1);
        break;
    default:
        grid.SetPixelGrid(ReadInt(m_pixelX), ReadInt(m_pixelY));
        // Only the pixel tab has a subdivision box, so the other modes leave that setting as it
        // was.
        grid.SetSub(m_sub->currentIndex() + 1);
        break;
    }
}
