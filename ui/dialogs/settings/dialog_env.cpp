/*
 * Builds the preferences dialog as a grid of caption and control rows, and supplies the row
 * helpers and the text forwarder that the brush preferences dialog uses too. A dialog calls
 * AddEnvRows first, then AddEnvRow for each row, then FinishEnvRows, which relies on the layout
 * made by the first call. Values enter through setValues and leave through values; nothing is
 * written elsewhere, so a cancelled dialog has no effect unless its opener reads it. List values
 * are mostly plain row indices, while the rotation step and the hand are mapped.
 */
#include "ui/dialogs/settings/dialog_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "i18n/panel_texts.h"
#include "i18n/tool_texts.h"

const CTextForwarder kEnvText(trPreferences, 0);

// Static, so the place outlives the dialog object and is shared by its instances.
TDialogPlace DialogEnv::s_place;

namespace {

// The constructor fills the rotation list in this order and the two mappings below index it, so
// the position in the array is the row in the list.
constexpr int kEnvRotateSteps[] = {90, 45, 30, 15};

// The list must already be filled, as its count is the limit: with three entries, index 2 is kept
// while 3 or -1 gives 0.
void SetEnvIndex(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

}  // namespace

int EnvRotateIndex(int degrees)
{
    // Starts at 1 because row 0 (90) is also the fallback. A step that is not in the list, such as
    // 20, gives 0 and so comes back from EnvRotateDegrees as 90.
    for (int i = 1; i < 4; ++i)
        if (kEnvRotateSteps[i] == degrees)
            return i;
    return 0;
}

int EnvRotateDegrees(int index) { return index >= 1 && index < 4 ? kEnvRotateSteps[index] : 90; }

QGridLayout* AddEnvRows(QDialog* dialog)
{
    // Constructing the column on the dialog installs it as the dialog's layout, which is where
    // FinishEnvRows finds it again.
    auto* column = new QVBoxLayout(dialog);
    auto* rows = new QGridLayout;
    rows->setColumnStretch(0, 1);
    rows->setColumnStretch(1, 2);
    column->addLayout(rows);
    return rows;
}

void FinishEnvRows(QDialog* dialog)
{
    // The cast is unchecked: it holds only for a dialog whose layout came from AddEnvRows.
    auto* column = static_cast<QVBoxLayout*>(dialog->layout());
    // The stretch takes the spare height, keeping the rows together at the top and the buttons at
    // the bottom.
    column->addStretch();
    addOkCancelButtons(dialog, column);
}

QLabel* AddEnvRow(QGridLayout* rows, const QString& caption, QWidget* control, Qt::Alignment captionAlignment)
{
    // Each row adds exactly two items, so half the count is the next free row: after three rows
    // the count is 6 and the new row is 3. A captionless row therefore still needs its empty
    // label, and nothing else may be added to this grid.
    const int row = rows->count() / 2;
    auto* label = new QLabel(caption, control->parentWidget());
    rows->addWidget(label, row, 0, captionAlignment);
    rows->addWidget(control, row, 1);
    return label;
}

// The order of the ids matters: the row index is what the dialogs store as the value, so
// reordering them changes the meaning of saved settings.
QComboBox* EnvCombo(QWidget* parent, std::initializer_list<int> texts)
{
    auto* combo = new QComboBox(parent);
    for (int text : texts)
        combo->addItem(kEnvText(text));
    return combo;
}

QCheckBox* EnvCheck(QWidget* parent, int text) { return new QCheckBox(kEnvText(text), parent); }

DialogEnv::DialogEnv(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    setWindowTitle(kEnvText(4));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    QGridLayout* rows = AddEnvRows(this);

    wheelCheck = EnvCheck(this, 1);
    AddEnvRow(rows, kEnvText(0), wheelCheck);

    // The step list and its unit.
    auto* rotate = new QWidget(this);
    // The list and its unit label are wrapped in one widget because a grid row takes a single
    // control. The margins are zero so that the row lines up with the others.
    auto* rotateRow = new QHBoxLayout(rotate);
    rotateRow->setContentsMargins(0, 0, 0, 0);
    rotateCombo = new QComboBox(rotate);
    for (int degrees : kEnvRotateSteps)
        rotateCombo->addItem(QString::number(degrees));
    rotateRow->addWidget(rotateCombo, 1);
    rotateRow->addWidget(new QLabel(kEnvText(3), rotate));
    AddEnvRow(rows, kEnvText(2), rotate);

    zoomTypeCombo = EnvCombo(this, {7, 8, 11});
    AddEnvRow(rows, kEnvText(6), zoomTypeCombo);
    zoomDirCombo = EnvCombo(this, {9, 10});
    // An empty caption makes this row read as a continuation of the one above.
    AddEnvRow(rows, QString(), zoomDirCombo);
    initAACheck = EnvCheck(this, 19);
    AddEnvRow(rows, trTool(20), initAACheck);
    naviRotCheck = EnvCheck(this, 26);
    AddEnvRow(rows, trTool(43), naviRotCheck);
    fullPathCheck = EnvCheck(this, 42);
    AddEnvRow(rows, kEnvText(41), fullPathCheck);
    autoSaveCheck = EnvCheck(this, 51);
    AddEnvRow(rows, kEnvText(50), autoSaveCheck);
    tamrelCheck = EnvCheck(this, 53);
    AddEnvRow(rows, kEnvText(52), tamrelCheck);
    pixivCheck = EnvCheck(this, 54);
    AddEnvRow(rows, QString(), pixivCheck);
    touchRotateCheck = EnvCheck(this, 81);
    AddEnvRow(rows, kEnvText(80), touchRotateCheck);
    touchPaintCheck = EnvCheck(this, 82);
    AddEnvRow(rows, QString(), touchPaintCheck);
    rotateSnapCheck = EnvCheck(this, 83);
    AddEnvRow(rows, QString(), rotateSnapCheck);
    undoVisibleCheck = EnvCheck(this, 91);
    AddEnvRow(rows, kEnvText(90), undoVisibleCheck);
    folderTypeCombo = EnvCombo(this, {101, 102});
    AddEnvRow(rows, kEnvText(100), folderTypeCombo);
    referenceSyncCheck = EnvCheck(this, 121);
    AddEnvRow(rows, kEnvText(120), referenceSyncCheck);
    handCombo = EnvCombo(this, {131, 132});
    AddEnvRow(rows, kEnvText(130), handCombo);

    FinishEnvRows(this);
}

// Each field set here has its counterpart in values; a new setting needs a line in both, or it
// falls back to its TEnvValues default on the way out.
void DialogEnv::setValues(const TEnvValues& v)
{
    wheelCheck->setChecked(v.wheelInvert);
    rotateCombo->setCurrentIndex(EnvRotateIndex(v.rotateDegree));
    SetEnvIndex(zoomTypeCombo, v.zoomType);
    SetEnvIndex(zoomDirCombo, v.zoomDir);
    initAACheck->setChecked(v.initAA);
    naviRotCheck->setChecked(v.showNaviRot);
    fullPathCheck->setChecked(v.fullPath);
    autoSaveCheck->setChecked(v.autoSave);
    tamrelCheck->setChecked(v.showTamrelButton);
    pixivCheck->setChecked(v.showPixivButton);
    touchRotateCheck->setChecked(v.multiTouchRotate);
    touchPaintCheck->setChecked(v.singleTouchPaint);
    rotateSnapCheck->setChecked(v.rotateSnap);
    undoVisibleCheck->setChecked(v.undoLayerVisible);
    SetEnvIndex(folderTypeCombo, v.layerFolderType);
    referenceSyncCheck->setChecked(v.referenceSync);
    // Row 0 is the right hand and row 1 the left; values reads the same order back, with any row
    // but 1 counting as right.
    handCombo->setCurrentIndex(v.rightHanded ? 0 : 1);
}

TEnvValues DialogEnv::values() const
{
    TEnvValues v;
    v.wheelInvert = wheelCheck->isChecked();
    v.rotateDegree = EnvRotateDegrees(rotateCombo->currentIndex());
    v.zoomType = zoomTypeCombo->currentIndex();
    v.zoomDir = zoomDirCombo->currentIndex();
    v.initAA = initAACheck->isChecked();
    v.showNaviRot = naviRotCheck->isChecked();
    v.fullPath = fullPathCheck->isChecked();
    v.autoSave = autoSaveCheck->isChecked();
    v.showTamrelButton = tamrelCheck->isChecked();
    v.showPixivButton = pixivCheck->isChecked();
    v.multiTouchRotate = touchRotateCheck->isChecked();
    v.singleTouchPaint = touchPaintCheck->isChecked();
    v.rotateSnap = rotateSnapCheck->isChecked();
    v.undoLayerVisible = undoVisibleCheck->isChecked();
    v.layerFolderType = folderTypeCombo->currentIndex();
    v.referenceSync = referenceSyncCheck->isChecked();
    v.rightHanded = handCombo->currentIndex() != 1;
    return v;
}

void DialogEnv::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, s_place);
}

void DialogEnv::hideEvent(QHideEvent* event)
{
    // Taken before the base class handles the event; showEvent hands the same record to
    // restorePlace when a dialog is next shown.
    rememberPlace(this, s_place);
    QDialog::hideEvent(event);
}
