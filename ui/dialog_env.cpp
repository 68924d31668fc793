/*
 * Builds two preferences dialogs, one for general settings and one for brush and tablet input, and
 * moves their settings between value structures and controls. The constructors create the controls
 * first and then lay them out in titled groups. setValues fills the controls from a structure and
 * values() reads them into a new one, so the caller sets values before running the dialog and
 * collects them after it is accepted. Most choices travel as the row number of a combo box, which
 * ties the order of the rows to the meaning of the stored numbers.
 */
#include "ui/dialog_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "brush/editor/dialog_helpers.h"
#include "i18n/panel_texts.h"
#include "i18n/tool_texts.h"

namespace {

QCheckBox* Check(QWidget* parent, int text) { return new QCheckBox(trPreferences(text), parent); }

// The rows follow the order of the text numbers given, and that order decides the index that
// setValues and values() exchange.
QComboBox* Combo(QWidget* parent, std::initializer_list<int> texts)
{
    auto* combo = new QComboBox(parent);
    for (int text : texts)
        combo->addItem(trPreferences(text));
    return combo;
}

// A group box titled by the text, holding the widgets one under another.
QGroupBox* Group(QWidget* parent, const QString& title, std::initializer_list<QWidget*> widgets)
{
    // Adding a widget to the box's layout makes the box its parent, so the dialog given when the
    // widget was created is only its first parent.
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return box;
}

// An index outside the rows selects row 0, so an unknown stored number still leaves a valid
// choice. In a box of two rows, 1 stays 1, while 5 and -1 become 0.
void SetIndex(QComboBox* combo, int index) { combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0); }

// The rows of the rotation box are filled from this table in the same order, so a row number is
// also an index here. The loop in setValues runs to a fixed 4 and must change with the table's
// length.
constexpr int kRotateDegrees[] = {90, 45, 30, 15};

}  // namespace

DialogEnv::DialogEnv(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(trPreferences(4));
    removeHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    m_wheel = Check(this, 1);
    m_rotate = new QComboBox(this);
    for (int degree : kRotateDegrees)
        m_rotate->addItem(QString::number(degree));
    // Three zoom types in rows 0 to 2. The row is the stored value, so a new type belongs at the
    // end.
    m_zoomType = Combo(this, {7, 8, 11});
    m_zoomDir = Combo(this, {9, 10});
    auto* view = new QGroupBox(trPreferences(0), this);
    auto* viewForm = new QFormLayout(view);
    viewForm->addRow(m_wheel);
    viewForm->addRow(trPreferences(2), m_rotate);
    viewForm->addRow(trPreferences(6), m_zoomType);
    // The empty label puts the direction box in the field column, right under the zoom type it
    // belongs to.
    viewForm->addRow(QString(), m_zoomDir);
    layout->addWidget(view);
    m_initAA = Check(this, 19);
    m_naviRot = Check(this, 26);
    m_fullPath = Check(this, 42);
    m_autoSave = Check(this, 51);
    m_tamrel = Check(this, 53);
    m_pixiv = Check(this, 54);
    m_touchRotate = Check(this, 81);
    m_touchPaint = Check(this, 82);
    m_rotateSnap = Check(this, 83);
    m_undoVisible = Check(this, 91);
    m_folderType = Combo(this, {101, 102});
    m_referenceSync = Check(this, 121);
    m_hand = Combo(this, {131, 132});
    m_font = new QComboBox(this);
    // The placeholder takes row 0, so the font families start at row 1.
    m_font->addItem(QStringLiteral("---"));
    m_font->addItems(QFontDatabase().families());
    layout->addWidget(Group(this, trTool(20), {m_initAA}));
    layout->addWidget(Group(this, trTool(43), {m_naviRot}));
    layout->addWidget(Group(this, trPreferences(41), {m_fullPath}));
    layout->addWidget(Group(this, trPreferences(50), {m_autoSave}));
    layout->addWidget(Group(this, trPreferences(52), {m_tamrel, m_pixiv}));
    layout->addWidget(Group(this, trPreferences(80), {m_touchRotate, m_touchPaint, m_rotateSnap}));
    layout->addWidget(Group(this, trPreferences(90), {m_undoVisible}));
    layout->addWidget(Group(this, trPreferences(100), {m_folderType}));
    layout->addWidget(Group(this, trPreferences(120), {m_referenceSync}));
    layout->addWidget(Group(this, trPreferences(130), {m_hand}));
    layout->addWidget(Group(this, trPreferences(110), {m_font}));
    addOkCancelButtons(this, layout);
}

void DialogEnv::setValues(const TEnvValues& v)
{
    m_wheel->setChecked(v.wheelInvert);
    // A degree that is not in the table keeps row 0: 30 selects row 2, while 60 falls back to 90
    // degrees.
    int rotate = 0;
    for (int i = 0; i < 4; ++i)
        if (kRotateDegrees[i] == v.rotateDegree)
            rotate = i;
    m_rotate->setCurrentIndex(rotate);
    SetIndex(m_zoomType, v.zoomType);
    SetIndex(m_zoomDir, v.zoomDir);
    m_initAA->setChecked(v.initAA);
    m_naviRot->setChecked(v.showNaviRot);
    m_fullPath->setChecked(v.fullPath);
    m_autoSave->setChecked(v.autoSave);
    m_tamrel->setChecked(v.showTamrelButton);
    m_pixiv->setChecked(v.showPixivButton);
    m_touchRotate->setChecked(v.multiTouchRotate);
    m_touchPaint->setChecked(v.singleTouchPaint);
    m_rotateSnap->setChecked(v.rotateSnap);
    m_undoVisible->setChecked(v.undoLayerVisible);
    SetIndex(m_folderType, v.layerFolderType);
    m_referenceSync->setChecked(v.referenceSync);
    // Row 0 stands for right-handed, and values() must read it the same way.
    m_hand->setCurrentIndex(v.rightHanded ? 0 : 1);
}

TEnvValues DialogEnv::values() const
{
    TEnvValues v;
    v.wheelInvert = m_wheel->isChecked();
    // A box without a selection reports -1, which would read before the start of the table, so it
    // is taken as row 0.
    v.rotateDegree = kRotateDegrees[m_rotate->currentIndex() < 0 ? 0 : m_rotate->currentIndex()];
    v.zoomType = m_zoomType->currentIndex();
    v.zoomDir = m_zoomDir->currentIndex();
    v.initAA = m_initAA->isChecked();
    v.showNaviRot = m_naviRot->isChecked();
    v.fullPath = m_fullPath->isChecked();
    v.autoSave = m_autoSave->isChecked();
    v.showTamrelButton = m_tamrel->isChecked();
    v.showPixivButton = m_pixiv->isChecked();
    v.multiTouchRotate = m_touchRotate->isChecked();
    v.singleTouchPaint = m_touchPaint->isChecked();
    v.rotateSnap = m_rotateSnap->isChecked();
    v.undoLayerVisible = m_undoVisible->isChecked();
    v.layerFolderType = m_folderType->currentIndex();
    v.referenceSync = m_referenceSync->isChecked();
    // Row 0 alone gives true, the reverse of the mapping in setValues.
    v.rightHanded = m_hand->currentIndex() == 0;
    return v;
}

DialogEnvBrush::DialogEnvBrush(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(trPreferences(60));
    removeHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    // The row of this box is the tablet API number that values() returns.
    m_api = Combo(this, {71, 72, 73});
    m_wintab = Check(this, 46);
    m_coord = Combo(this, {17, 18});
    m_rightButton = Combo(this, {21, 22});
    m_huion = Check(this, 44);
    m_gamma = new QDoubleSpinBox(this);
    // The spin box holds the gamma within these limits, whether it is typed or set by setValues.
    m_gamma->setRange(kGammaMin, kGammaMax);
    // The box rounds to two decimals, so a gamma set as 1.234 comes back from values() as 1.23.
    m_gamma->setDecimals(2);
    m_gamma->setSingleStep(0.05);
    layout->addWidget(Group(this, trPreferences(70), {m_api}));
    layout->addWidget(Group(this, trPreferences(45), {m_wintab}));
    layout->addWidget(Group(this, trPreferences(16), {m_coord}));
    layout->addWidget(Group(this, trPreferences(20), {m_rightButton}));
    layout->addWidget(Group(this, trPreferences(43), {m_huion}));
    layout->addWidget(Group(this, trPreferences(61), {m_gamma}));
    addOkCancelButtons(this, layout);
}

void DialogEnvBrush::setValues(const TEnvBrushValues& v, int tabletMode)
{
    // The selection comes from the separate tabletMode and not from the structure. A mode outside
    // the rows leaves the box without a selection instead of falling back to row 0 as SetIndex
    // does, so no API is shown as chosen when none matches.
    m_api->setCurrentIndex(tabletMode >= 0 && tabletMode < m_api->count() ? tabletMode : -1);
    m_wintab->setChecked(v.wintabSens);
    SetIndex(m_coord, v.brushCoord);
    // The flag maps to row 1 when on and row 0 when off, and values() compares with 1 to turn it
    // back.
    m_rightButton->setCurrentIndex(v.rightSpoit ? 1 : 0);
    m_huion->setChecked(v.huion);
    m_gamma->setValue(v.pressureGamma);
}

TEnvBrushValues DialogEnvBrush::values() const
{
    TEnvBrushValues v;
    // This is -1 when setValues found no matching mode and the user chose none, so the caller has
    // to expect it.
    v.tabletApi = m_api->currentIndex();
    v.wintabSens = m_wintab->isChecked();
    v.brushCoord = m_coord->currentIndex();
    v.rightSpoit = m_rightButton->currentIndex() == 1;
    v.huion = m_huion->isChecked();
    v.pressureGamma = m_gamma->value();
    return v;
}
