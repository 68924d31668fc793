/*
 * Shows the pen input settings and the pressure curve in the grid built by the row helpers of the
 * preferences dialog. The opener passes the values and the tablet mode to setValues, and reads the
 * result with values after OK. Between the two calls the controls alone hold the state.
 */
#include "ui/dialogs/settings/dialog_env_brush.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "i18n/common_texts.h"
#include "ui/brush/brush_edit_widgets.h"
#include "ui/dialogs/settings/dialog_env.h"

TDialogPlace DialogEnvBrush::s_place;

DialogEnvBrush::DialogEnvBrush(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(kEnvText(60));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    QGridLayout* rows = AddEnvRows(this);

    apiCombo = EnvCombo(this, {71, 72, 73});
    AddEnvRow(rows, kEnvText(70), apiCombo);
    wintabCheck = EnvCheck(this, 46);
    AddEnvRow(rows, kEnvText(45), wintabCheck);
    coordCombo = EnvCombo(this, {17, 18});
    AddEnvRow(rows, kEnvText(16), coordCombo);
    rightButtonCombo = EnvCombo(this, {21, 22});
    AddEnvRow(rows, kEnvText(20), rightButtonCombo);
    huionCheck = EnvCheck(this, 44);
    AddEnvRow(rows, kEnvText(43), huionCheck);

    // The curve keeps its size; the stretch takes the rest of the row.
    auto* curve = new QWidget(this);
    // The curve and a stretch share one wrapper widget, since a grid row takes a single control.
    auto* curveRow = new QHBoxLayout(curve);
    curveRow->setContentsMargins(0, 0, 0, 0);
    gammaCurve = new WidgetBrushGamma(curve);
    curveRow->addWidget(gammaCurve);
    curveRow->addStretch();
    // The caption is joined from two texts and aligned to the top, as the default would centre it
    // vertically beside the tall curve.
    AddEnvRow(rows, kEnvText(61) + QLatin1Char(' ') + trCommon(2200), curve, Qt::AlignTop);

    FinishEnvRows(this);
}

void DialogEnvBrush::setValues(const TEnvBrushValues& v, int tabletMode)
{
    // The stored choice v.tabletApi is not read here. With a choice of -1 and a tabletMode of 2
    // the list shows row 2, and values then returns 2, so the -1 is replaced once the opener
    // copies the values back. A mode outside the list shows row 0.
    apiCombo->setCurrentIndex(tabletMode >= 0 && tabletMode < apiCombo->count() ? tabletMode : 0);
    wintabCheck->setChecked(v.wintabSens);
    coordCombo->setCurrentIndex(v.brushCoord == 1 ? 1 : 0);
    // The exponent is set first so that the redraw shows the new curve.
    gammaCurve->setExponent(v.pressureGamma);
    gammaCurve->redraw();
    rightButtonCombo->setCurrentIndex(v.rightSpoit ? 1 : 0);
    huionCheck->setChecked(v.huion);
}

TEnvBrushValues DialogEnvBrush::values() const
{
    TEnvBrushValues v;
    v.tabletApi = apiCombo->currentIndex();
    v.wintabSens = wintabCheck->isChecked();
    v.brushCoord = coordCombo->currentIndex();
    // Row 1 means that the right button picks colour, matching the row chosen in setValues.
    v.rightSpoit = rightButtonCombo->currentIndex() == 1;
    v.huion = huionCheck->isChecked();
    v.pressureGamma = gammaCurve->exponent();
    return v;
}

void DialogEnvBrush::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_place);
}

void DialogEnvBrush::hideEvent(QHideEvent* event)
{
    rememberPlace(this, s_place);
    QDialog::hideEvent(event);
}
