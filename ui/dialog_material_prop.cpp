/*
 * Shows a line width with a unit label and a list of frame colours. Each list item carries its
 * full 32-bit colour as data, which setChoice searches and choice returns; the text and swatch are
 * only for show. The unit label follows the check box through updateUnit.
 */
#include "ui/dialog_material_prop.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

#include "brush/editor/dialog_helpers.h"

namespace {

// Item data slot for the colour, kept apart from the text because the text leaves out the alpha
// byte.
constexpr int kColourRole = Qt::UserRole + 1;

// The label masks off alpha and pads to six digits: 0xFF0000FF shows as "#0000ff".
void AddFrameColour(QListWidget* list, uint32_t colour)
{
    QPixmap swatch(16, 16);
    swatch.fill(QColor::fromRgba(colour));
    auto* item = new QListWidgetItem(QIcon(swatch), QStringLiteral("#%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0')));
    item->setData(kColourRole, uint(colour));
    list->addItem(item);
}

}  // namespace

DialogMaterialProp::DialogMaterialProp(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Comic Panel Property"));
    removeHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_size = new QSpinBox(this);
    m_size->setRange(1, 100);
    m_unit = new QLabel(QStringLiteral("pixel"), this);
    m_unitBox = new QCheckBox(QStringLiteral("mm"), this);
    row->addWidget(m_size);
    row->addWidget(m_unit);
    row->addStretch(1);
    row->addWidget(m_unitBox);
    layout->addLayout(row);
    m_choices = new QListWidget(this);
    AddFrameColour(m_choices, 0xFF000000u);
    AddFrameColour(m_choices, 0xFFFFFFFFu);
    m_choices->setCurrentRow(0);
    layout->addWidget(m_choices, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_unitBox, &QCheckBox::toggled, this, [this] { updateUnit(); });
}

void DialogMaterialProp::setValues(int size, bool unitMillimetres)
{
    m_size->setValue(size);
    m_unitBox->setChecked(unitMillimetres);
    // toggled is not emitted when the box already had this state, so the label is refreshed here
    // as well.
    updateUnit();
}

void DialogMaterialProp::setChoice(uint32_t colour)
{
    for (int i = 0; i < m_choices->count(); ++i) {
        // All 32 bits are compared, so the same red, green and blue with another alpha count as a
        // different colour and get their own entry.
        if (m_choices->item(i)->data(kColourRole).toUInt() == colour) {
            m_choices->setCurrentRow(i);
            return;
        }
    }
    AddFrameColour(m_choices, colour);
    m_choices->setCurrentRow(m_choices->count() - 1);
}

int DialogMaterialProp::size() const { return m_size->value(); }

uint32_t DialogMaterialProp::choice() const
{
    const QListWidgetItem* item = m_choices->currentItem();
    // With no current item the answer is opaque black, the same colour as the first entry.
    return item ? uint32_t(item->data(kColourRole).toUInt()) : 0xFF000000u;
}

void DialogMaterialProp::updateUnit()
{
    m_unit->setText(m_unitBox->isChecked() ? QStringLiteral("1 mm") : QStringLiteral("pixel"));
}
