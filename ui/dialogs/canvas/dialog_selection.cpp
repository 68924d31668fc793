/*
 * Asks for a pixel width and a corner style along a selection's edge, and carries the last answers
 * over to the next dialog. Each dialog class has one static record that outlives its objects: the
 * constructor loads the controls from it, and showEvent restores the place. DialogExpand writes
 * its controls back in hideEvent, whereas DialogBorder stores just the place there and leaves its
 * values to an explicit call.
 */
#include "ui/dialogs/canvas/dialog_selection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "i18n/selection_texts.h"
#include "i18n/tool_texts.h"

namespace {

struct TExpandMemory {
    TDialogPlace place;
    int width = 1;
    bool round = false;
};

// Created with the defaults on the first call and kept until the program ends; callers change it
// through the reference.
TExpandMemory& ExpandMemory()
{
    static TExpandMemory memory;
    return memory;
}

struct TBorderMemory {
    TDialogPlace place;
    int kind = 2;
    int width = 2;
    bool round = true;
};

TBorderMemory& BorderMemory()
{
    static TBorderMemory memory;
    return memory;
}

// The range is set before the value because a spin box cuts values to its current range. With Qt's
// default maximum of 99, a remembered 120 would become 99.
QSpinBox* PixelSpinRow(QWidget* parent, QVBoxLayout* layout, int maximum, int value)
{
    auto* row = new QHBoxLayout;
    auto* spin = new QSpinBox(parent);
    spin->setRange(1, maximum);
    spin->setValue(value);
    row->addWidget(spin);
    row->addWidget(new QLabel(QStringLiteral("pixel"), parent));
    layout->addLayout(row);
    return spin;
}

}  // namespace

DialogExpand::DialogExpand(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    const TExpandMemory& memory = ExpandMemory();
    auto* layout = new QVBoxLayout(this);
    m_width = PixelSpinRow(this, layout, 100, memory.width);
    m_round = new QCheckBox(trTool(140), this);
    m_round->setChecked(memory.round);
    layout->addWidget(m_round);
    addOkCancelButtons(this, layout);
}

int DialogExpand::width() const { return m_width->value(); }
bool DialogExpand::round() const { return m_round->isChecked(); }

void DialogExpand::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, ExpandMemory().place);
    m_width->setFocus(Qt::OtherFocusReason);
    m_width->selectAll();
}

void DialogExpand::hideEvent(QHideEvent* event)
{
    TExpandMemory& memory = ExpandMemory();
    rememberPlace(this, memory.place);
    memory.width = m_width->value();
    memory.round = m_round->isChecked();
    QDialog::hideEvent(event);
}

DialogBorder::DialogBorder(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(trSelectionBorder(0));
    const TBorderMemory& memory = BorderMemory();
    auto* layout = new QVBoxLayout(this);
    m_kind = new QComboBox(this);
    // Text ids 1 to 3 become combo indexes 0 to 2, the numbers kind() returns and the record
    // stores.
    for (int id = 1; id <= 3; ++id)
        m_kind->addItem(trSelectionBorder(id));
    m_kind->setCurrentIndex(memory.kind);
    layout->addWidget(m_kind);
    m_width = PixelSpinRow(this, layout, 128, memory.width);
    m_round = new QCheckBox(trTool(150), this);
    m_round->setChecked(memory.round);
    layout->addWidget(m_round);
    addOkCancelButtons(this, layout);
}

int DialogBorder::kind() const { return m_kind->currentIndex(); }
int DialogBorder::width() const { return m_width->value(); }
bool DialogBorder::round() const { return m_round->isChecked(); }

void DialogBorder::rememberValues(int kind, int width, bool round)
{
    TBorderMemory& memory = BorderMemory();
    // An index outside the three entries, such as -1 for no selection, falls back to 2, while a
    // width is moved to the nearest limit: 0 becomes 1 and 200 becomes 128.
    memory.kind = kind < 0 || kind > 2 ? 2 : kind;
    memory.width = width < 1 ? 1 : width > 128 ? 128 : width;
    memory.round = round;
}

void DialogBorder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, BorderMemory().place);
}

void DialogBorder::hideEvent(QHideEvent* event)
{
    // The controls are not stored here, so a cancelled dialog leaves the remembered values as they
    // were.
    rememberPlace(this, BorderMemory().place);
    QDialog::hideEvent(event);
}
