/*
 * Builds a form of two combo boxes and a spin box, with the texts looked up by number. The getters
 * answer with row numbers, so the order of the ids in the constructor's loops decides what each
 * answer means.
 */
#include "ui/dialog_material_koma.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "brush/editor/dialog_helpers.h"
#include "i18n/panel_texts.h"

DialogMaterialKoma::DialogMaterialKoma(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(trComicPanel(1300));
    removeHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_position = new QComboBox(this);
    for (int id : {1306, 1307, 1308})
        m_position->addItem(trComicPanel(id));
    m_width = new QSpinBox(this);
    m_width->setRange(1, 100);
    m_color = new QComboBox(this);
    for (int id : {1303, 1304})
        m_color->addItem(trComicPanel(id));
    form->addRow(trComicPanel(1305), m_position);
    form->addRow(trComicPanel(1301), m_width);
    form->addRow(trComicPanel(1302), m_color);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Overwrites the current choice on each call, so it belongs before the user starts to choose.
void DialogMaterialKoma::setGuideAvailable(bool available)
{
    m_position->setEnabled(available);
    m_position->setCurrentIndex(available ? 1 : 0);
}

int DialogMaterialKoma::position() const { return m_position->currentIndex(); }

// text() would include a prefix or suffix and then read as 0; the box has neither.
int DialogMaterialKoma::lineWidth() const { return m_width->text().toInt(); }

// Row 1 is the entry added from id 1304.
bool DialogMaterialKoma::useForegroundColor() const { return m_color->currentIndex() == 1; }
