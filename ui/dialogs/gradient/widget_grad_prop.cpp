/*
 * Builds the property panel and keeps it in step with the selected gradient and stop, which it
 * asks the dialog for on each use. refresh loads the record into the controls, and the slots write
 * a control's value back into the record. The slots hang on signals that only user action emits,
 * so refresh can set controls without starting another edit. Edits by combo box or button reload
 * the panel and run the dialog's refresh cycle, while the hue and opacity sliders update just the
 * strip and a label as they move and leave the cycle to the release.
 */
#include "ui/dialogs/gradient/widget_grad_prop.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "brush/base/paint_context.h"
#include "canvas/app_core.h"
#include "core/util/display_scale.h"
#include "i18n/common_texts.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/gradient/dialog_grad_edit.h"
#include "ui/dialogs/gradient/gradient_widgets.h"

namespace {

constexpr CTextForwarder kPropText(trCommon, 3000);

// addLayout gives the column ownership of the row, so callers use the pointer only to fill it and
// never delete it.
QHBoxLayout* PropRow(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    return row;
}

}  // namespace

WidgetGradProp::WidgetGradProp(DialogGradEdit* dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
{
    const CTextForwarder& text = kPropText;
    // The controls are created without a parent; the layout installed on this widget, or on the
    // group box, reparents them as they are added, and they are then deleted with the panel.
    auto* column = new QVBoxLayout(this);

    QHBoxLayout* row = PropRow(column);
    row->addWidget(new QLabel(text(5)), 2);
    nameEdit = new QLineEdit;
    row->addWidget(nameEdit, 4);

    row = PropRow(column);
    row->addWidget(new QLabel(text(6)), 2);
    shapeCombo = new QComboBox;
    // The item index is the stored shape value itself: refresh passes GetType as the index and
    // onComboType passes the index to SetType. Reordering the items would change what existing
    // gradients show. The spread box below works the same way.
    for (int id : {10, 11, 12})
        shapeCombo->addItem(text(id));
    row->addWidget(shapeCombo, 4);

    row = PropRow(column);
    row->addWidget(new QLabel(text(30)), 2);
    spreadCombo = new QComboBox;
    for (int id : {31, 32, 33})
        spreadCombo->addItem(text(id));
    row->addWidget(spreadCombo, 4);

    row = PropRow(column);
    row->addWidget(new QLabel(text(29)), 2);
    hueSlider = new QSlider(Qt::Horizontal);
    hueSlider->setRange(0, 360);
    row->addWidget(hueSlider, 3);
    hueLabel = new QLabel(QStringLiteral("0"));
    row->addWidget(hueLabel, 1);

    row = PropRow(column);
    row->addWidget(new QLabel(text(35)), 2);
    repeatCombo = new QComboBox;
    repeatCombo->setMaxVisibleItems(100);
    // Entries run from 1 to 32 while indices start at 0, so a repeat of 4 is index 3. refresh
    // subtracts the 1 and onComboRepeat adds it back.
    for (int i = 1; i <= 32; ++i)
        repeatCombo->addItem(QString::number(i));
    row->addWidget(repeatCombo, 2);
    row->addStretch(2);

    // The strip also owns the selected stop's index, which refresh and the add and remove slots
    // read from it.
    m_edit = new WidgetGradEdit(dialog);
    column->addWidget(m_edit);

    row = PropRow(column);
    addButton = new QPushButton(text(15));
    removeButton = new QPushButton(text(16));
    row->addWidget(addButton);
    row->addWidget(removeButton);

    row = PropRow(column);
    invertButton = new QPushButton(text(34));
    row->addWidget(invertButton, 1);
    posLabel = new QLabel(QStringLiteral("Pos: "));
    row->addWidget(posLabel, 1);

    anchorGroup = new QGroupBox(text(20));
    auto* group = new QVBoxLayout(anchorGroup);
    // Radio buttons with the same parent exclude each other in Qt, so the three need no button
    // group as long as they all stay in this box.
    foreRadio = new QRadioButton(text(21));
    backRadio = new QRadioButton(text(22));
    colorRadio = new QRadioButton(text(23));
    group->addWidget(foreRadio);
    group->addWidget(backRadio);
    group->addWidget(colorRadio);
    row = PropRow(group);
    m_swatch = new WidgetGradColor(dialog);
    row->addWidget(m_swatch, 1);
    applyForeButton = new QPushButton(text(36));
    row->addWidget(applyForeButton, 1);
    row->addStretch(1);
    row = PropRow(group);
    row->addWidget(new QLabel(text(24)), 1);
    opacitySlider = new QSlider(Qt::Horizontal);
    opacitySlider->setRange(0, 100);
    row->addWidget(opacitySlider, 2);
    opacityLabel = new QLabel(QStringLiteral("100 %"));
    row->addWidget(opacityLabel, 1);
    row = PropRow(group);
    row->addWidget(new QLabel(text(25)), 2);
    interpCombo = new QComboBox;
    // The index is the curve value: text 40 is curve 0 and text 45 is curve 5. The range test in
    // refresh depends on these six items.
    for (int id = 40; id <= 45; ++id)
        interpCombo->addItem(text(id));
    row->addWidget(interpCombo, 3);
    row = PropRow(group);
    row->addStretch(2);
    interpAllButton = new QPushButton(text(53));
    row->addWidget(interpAllButton, 3);
    column->addWidget(anchorGroup);

    column->addStretch();

    row = PropRow(column);
    revertButton = new QPushButton(text(50));
    defaultButton = new QPushButton(text(51));
    row->addWidget(revertButton, 1);
    row->addWidget(defaultButton, 1);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // An explicit hide keeps the box out of sight when the panel itself is shown, until some code
    // shows it; its signals are connected below regardless.
    buttonBox->hide();
    column->addWidget(buttonBox);

    // Activated and slider-moved signals only: loading the controls from code changes nothing.
    connect(nameEdit, &QLineEdit::textEdited, this, &WidgetGradProp::onEditName);
    // activated is overloaded on its argument type, so QOverload picks the int form. It also fires
    // when the user picks the current item again, which then runs the slot with an unchanged
    // value.
    connect(shapeCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetGradProp::onComboType);
    connect(spreadCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetGradProp::onComboSpread);
    connect(hueSlider, &QSlider::sliderMoved, this, &WidgetGradProp::onSliderHue);
    connect(hueSlider, &QSlider::sliderReleased, this, &WidgetGradProp::onSliderHueRelase);
    connect(repeatCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetGradProp::onComboRepeat);
    connect(addButton, &QPushButton::clicked, this, &WidgetGradProp::onAnchorAdd);
    connect(removeButton, &QPushButton::clicked, this, &WidgetGradProp::onAnchorRemove);
    connect(invertButton, &QPushButton::clicked, this, &WidgetGradProp::onAnchorInvert);
    connect(foreRadio, &QRadioButton::clicked, this, &WidgetGradProp::onRadioFore);
    connect(backRadio, &QRadioButton::clicked, this, &WidgetGradProp::onRadioBG);
    connect(colorRadio, &QRadioButton::clicked, this, &WidgetGradProp::onRadioColor);
    connect(applyForeButton, &QPushButton::clicked, this, &WidgetGradProp::onApplyFore);
    connect(opacitySlider, &QSlider::sliderMoved, this, &WidgetGradProp::onSliderOpacity);
    connect(opacitySlider, &QSlider::sliderReleased, this, &WidgetGradProp::onSliderOpacityRelase);
    connect(interpCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetGradProp::onComboInterpolate);
    connect(interpAllButton, &QPushButton::clicked, this, &WidgetGradProp::onButtonInterpAll);
    connect(revertButton, &QPushButton::clicked, this, &WidgetGradProp::onButtonRevert);
    connect(defaultButton, &QPushButton::clicked, this, &WidgetGradProp::onButtonDefault);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &WidgetGradProp::onOk);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &WidgetGradProp::onCancel);
}

QSize WidgetGradProp::sizeHint() const { return QSize(1, ScaleByDpiCeil(320)); }

void WidgetGradProp::updatePosLabel()
{
    // The conversion drops the fraction, so a position of 0.337 shows as 33 %. Without a selected
    // stop the old text stays.
    if (const TGradientStop* stop = m_dialog->selectedStop())
        posLabel->setText(kPropText(38) + QString::number(int(stop->position * 100)) + QStringLiteral(" %"));
}

// Loads the gradient's controls first and then those of the stop. Without a gradient nothing
// changes; with a gradient but no stop, the stop controls keep their former values and enabled
// states.
void WidgetGradProp::refresh()
{
    CGradient* g = m_dialog->selectedGradient();
    if (!g)
        return;
    // setText does not emit textEdited, so the call made from onEditName does not lead back into
    // it.
    nameEdit->setText(g->GetName());
    shapeCombo->setCurrentIndex(g->GetType());
    spreadCombo->setCurrentIndex(g->GetSpread());
    hueSlider->setValue(g->GetHue());
    hueLabel->setText(QString::number(g->GetHue()));
    repeatCombo->setCurrentIndex(g->GetRepeat() - 1);
    revertButton->setEnabled(g->CanRevert());
    defaultButton->setEnabled(g->IsModified());
    m_edit->update();
    const TGradientStop* stop = m_dialog->selectedStop();
    if (!stop)
        return;
    const int k = m_edit->selectedStop(), n = g->GetStopCount();
    // A stop's curve and a stop added to its right belong to the span that follows it. The last
    // stop has no such span, so the add button and the curve box are disabled there.
    const bool last = k == n - 1;
    updatePosLabel();
    addButton->setEnabled(!last);
    // The end stops must remain, so only inner ones can go: of four stops, those with index 1 and
    // 2. With two stops there is none to remove.
    removeButton->setEnabled(!last && k != 0 && n > 2);
    // Qt ignores unchecking the checked button of an exclusive set; it is the call that passes
    // true which clears the other two. setChecked does not emit clicked, so no slot runs.
    foreRadio->setChecked(stop->kind == kStopFore);
    backRadio->setChecked(stop->kind == kStopBack);
    colorRadio->setChecked(stop->kind == kStopSpec);
    m_swatch->update();
    applyForeButton->setEnabled(stop->kind == kStopSpec);
    // Rounded because a stored 0.29 times 100 can land just below 29; cutting it would move the
    // slider to 28 after the user had set 29.
    const int opacity = int(std::lround(stop->opacity * 100));
    opacitySlider->setValue(opacity);
    opacityLabel->setText(QString::number(opacity) + QStringLiteral(" %"));
    // A curve outside 0 to 5, such as 7, is shown as linear, but the record keeps its value until
    // the user picks an item.
    interpCombo->setCurrentIndex(stop->curve >= 0 && stop->curve <= 5 ? stop->curve : kStopCurveLinear);
    interpCombo->setEnabled(!last);
}

// Call this after the record is written, since refresh reads it back. With no gradient selected,
// refresh returns early and the dialog's cycle still runs.
void WidgetGradProp::applyChange()
{
    refresh();
    m_dialog->refreshCycle(true);
}

// A new name leaves the colours alone, so the dialog's refresh cycle is not run; refresh still
// sets the revert and default buttons from the changed record.
void WidgetGradProp::onEditName(const QString& text)
{
    if (CGradient* g = m_dialog->selectedGradient())
        g->name = text;
    refresh();
}

void WidgetGradProp::onComboType(int)
{
    if (CGradient* g = m_dialog->selectedGradient())
        g->SetType(shapeCombo->currentIndex());
    applyChange();
}

void WidgetGradProp::onComboSpread(int)
{
    if (CGradient* g = m_dialog->selectedGradient())
        g->SetSpread(spreadCombo->currentIndex());
    applyChange();
}

void WidgetGradProp::onComboRepeat(int index)
{
    if (CGradient* g = m_dialog->selectedGradient())
        g->SetRepeat(index + 1);
    applyChange();
}

// The record takes each value during the drag, but only the strip and the label follow it; the
// dialog's refresh cycle waits for the release.
void WidgetGradProp::onSliderHue(int value)
{
    if (CGradient* g = m_dialog->selectedGradient())
        g->SetHue(value);
    m_edit->update();
    hueLabel->setText(QString::number(value));
}

void WidgetGradProp::onSliderHueRelase() { m_dialog->refreshCycle(true); }

void WidgetGradProp::onAnchorAdd(bool)
{
    const CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    // The current paint colours are passed in because the record alone does not tell what a fore
    // or back stop looks like now. refresh disables the button on the last stop, so there is a
    // right neighbour.
    if (CGradient* g = m_dialog->selectedGradient())
        g->AddAnchorRight(m_edit->selectedStop(), paint.ForeColor(), paint.BackColor());
    applyChange();
}

void WidgetGradProp::onAnchorRemove(bool)
{
    // The selected index is left alone and then names the right neighbour: removing stop 2 of four
    // leaves three, and index 2 is now the last stop, for which refresh disables the button.
    if (CGradient* g = m_dialog->selectedGradient())
        g->RemoveStop(m_edit->selectedStop());
    applyChange();
}

void WidgetGradProp::onAnchorInvert(bool)
{
    if (CGradient* g = m_dialog->selectedGradient())
        g->Invert();
    applyChange();
}

// Only the kind is written, so the stop keeps its own colour and shows it again when switched back
// to the specific kind. refresh has to follow, because the apply button's state depends on the
// kind.
void WidgetGradProp::setStopKind(int kind)
{
    if (TGradientStop* stop = m_dialog->selectedStop())
        stop->kind = kind;
    refresh();
    m_dialog->refreshCycle(true);
}

void WidgetGradProp::onRadioFore(bool) { setStopKind(kStopFore); }
void WidgetGradProp::onRadioBG(bool) { setStopKind(kStopBack); }
void WidgetGradProp::onRadioColor(bool) { setStopKind(kStopSpec); }

void WidgetGradProp::onApplyFore(bool)
{
    TGradientStop* stop = m_dialog->selectedStop();
    if (!stop)
        return;
    // The OR forces full alpha, so 0x00123456 is stored as 0xFF123456; a stop's transparency is
    // held in its separate opacity.
    stop->colour = CAppCore::Get()->GetPaintContext().ForeColor() | 0xFF000000u;
    m_dialog->refreshCycle(true);
    applyChange();
}

void WidgetGradProp::onSliderOpacity(int value)
{
    TGradientStop* stop = m_dialog->selectedStop();
    if (!stop)
        return;
    // Stored as a fraction: slider value 45 becomes 0.45, which refresh turns back into 45.
    stop->opacity = value / 100.0;
    opacityLabel->setText(QString::number(value) + QStringLiteral(" %"));
    m_edit->update();
}

void WidgetGradProp::onSliderOpacityRelase() { m_dialog->refreshCycle(true); }

void WidgetGradProp::onComboInterpolate(int index)
{
    TGradientStop* stop = m_dialog->selectedStop();
    if (!stop)
        return;
    stop->curve = index;
    m_dialog->refreshCycle(true);
    applyChange();
}

void WidgetGradProp::onButtonInterpAll(bool)
{
    const TGradientStop* stop = m_dialog->selectedStop();
    CGradient* g = m_dialog->selectedGradient();
    if (!stop || !g)
        return;
    // Read once before the loop, which overwrites the curve of every stop, the selected one
    // included. The last stop gets it too, although its own curve box is disabled.
    const int32_t curve = stop->curve;
    for (TGradientStop& s : g->stops)
        s.curve = curve;
    m_dialog->refreshCycle(true);
    applyChange();
}

void WidgetGradProp::onButtonRevert(bool)
{
    if (CGradient* g = m_dialog->selectedGradient())
        g->Revert();
    // Reloading also sets the revert and default buttons again from the record's new state.
    applyChange();
}

void WidgetGradProp::onButtonDefault(bool)
{
    if (CGradient* g = m_dialog->selectedGradient())
        g->SetAsDefault();
    applyChange();
}

// The button box belongs to this panel, so its signals are handed on to the dialog here.
void WidgetGradProp::onOk() { m_dialog->accept(); }

void WidgetGradProp::onCancel() { m_dialog->reject(); }
