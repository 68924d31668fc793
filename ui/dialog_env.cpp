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

namespace {

QCheckBox* Check(QWidget* parent, int text) { return new QCheckBox(trPreferences(text), parent); }

QComboBox* Combo(QWidget* parent, std::initializer_list<int> texts)
{
    auto* combo = new QComboBox(parent);
    for (int text : texts)
        combo->addItem(trPreferences(text));
    return combo;
}

// A group box titled by the text, holding the widgets one under another.
QGroupBox* Group(QWidget* parent, int title, std::initializer_list<QWidget*> widgets)
{
    auto* box = new QGroupBox(trPreferences(title), parent);
    auto* layout = new QVBoxLayout(box);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return box;
}

void SetIndex(QComboBox* combo, int index) { combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0); }

constexpr int kRotateDegrees[] = {90, 45, 30, 15};

}  // namespace

DialogEnv::DialogEnv(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(trPreferences(0));
    removeHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    m_wheel = Check(this, 1);
    m_rotate = new QComboBox(this);
    for (int degree : kRotateDegrees)
        m_rotate->addItem(QString::number(degree));
    m_zoomType = Combo(this, {4, 5, 6});
    m_zoomDir = Combo(this, {7, 8});
    auto* view = new QGroupBox(trPreferences(35), this);
    auto* viewForm = new QFormLayout(view);
    viewForm->addRow(m_wheel);
    viewForm->addRow(trPreferences(2), m_rotate);
    viewForm->addRow(trPreferences(3), m_zoomType);
    viewForm->addRow(QString(), m_zoomDir);
    layout->addWidget(view);
    m_initAA = Check(this, 10);
    m_naviRot = Check(this, 12);
    m_fullPath = Check(this, 14);
    m_autoSave = Check(this, 16);
    m_tamrel = Check(this, 18);
    m_pixiv = Check(this, 19);
    m_touchRotate = Check(this, 21);
    m_touchPaint = Check(this, 22);
    m_rotateSnap = Check(this, 23);
    m_undoVisible = Check(this, 25);
    m_folderType = Combo(this, {27, 28});
    m_referenceSync = Check(this, 30);
    m_hand = Combo(this, {32, 33});
    m_font = new QComboBox(this);
    m_font->addItem(QStringLiteral("---"));
    m_font->addItems(QFontDatabase().families());
    layout->addWidget(Group(this, 9, {m_initAA}));
    layout->addWidget(Group(this, 11, {m_naviRot}));
    layout->addWidget(Group(this, 13, {m_fullPath}));
    layout->addWidget(Group(this, 15, {m_autoSave}));
    layout->addWidget(Group(this, 17, {m_tamrel, m_pixiv}));
    layout->addWidget(Group(this, 20, {m_touchRotate, m_touchPaint, m_rotateSnap}));
    layout->addWidget(Group(this, 24, {m_undoVisible}));
    layout->addWidget(Group(this, 26, {m_folderType}));
    layout->addWidget(Group(this, 29, {m_referenceSync}));
    layout->addWidget(Group(this, 31, {m_hand}));
    layout->addWidget(Group(this, 34, {m_font}));
    addOkCancelButtons(this, layout);
}

void DialogEnv::setValues(const TEnvValues& v)
{
    m_wheel->setChecked(v.wheelInvert);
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
    m_hand->setCurrentIndex(v.rightHanded ? 0 : 1);
}

TEnvValues DialogEnv::values() const
{
    TEnvValues v;
    v.wheelInvert = m_wheel->isChecked();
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
    v.rightHanded = m_hand->currentIndex() == 0;
    return v;
}

DialogEnvBrush::DialogEnvBrush(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(trPreferences(50));
    removeHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    m_api = Combo(this, {52, 53, 54});
    m_wintab = Check(this, 56);
    m_coord = Combo(this, {58, 59});
    m_rightButton = Combo(this, {61, 62});
    m_huion = Check(this, 64);
    m_gamma = new QDoubleSpinBox(this);
    m_gamma->setRange(kGammaMin, kGammaMax);
    m_gamma->setDecimals(2);
    m_gamma->setSingleStep(0.05);
    layout->addWidget(Group(this, 51, {m_api}));
    layout->addWidget(Group(this, 55, {m_wintab}));
    layout->addWidget(Group(this, 57, {m_coord}));
    layout->addWidget(Group(this, 60, {m_rightButton}));
    layout->addWidget(Group(this, 63, {m_huion}));
    layout->addWidget(Group(this, 65, {m_gamma}));
    addOkCancelButtons(this, layout);
}

void DialogEnvBrush::setValues(const TEnvBrushValues& v, int tabletMode)
{
    m_api->setCurrentIndex(tabletMode >= 0 && tabletMode < m_api->count() ? tabletMode : -1);
    m_wintab->setChecked(v.wintabSens);
    SetIndex(m_coord, v.brushCoord);
    m_rightButton->setCurrentIndex(v.rightSpoit ? 1 : 0);
    m_huion->setChecked(v.huion);
    m_gamma->setValue(v.pressureGamma);
}

TEnvBrushValues DialogEnvBrush::values() const
{
    TEnvBrushValues v;
    v.tabletApi = m_api->currentIndex();
    v.wintabSens = m_wintab->isChecked();
    v.brushCoord = m_coord->currentIndex();
    v.rightSpoit = m_rightButton->currentIndex() == 1;
    v.huion = m_huion->isChecked();
    v.pressureGamma = m_gamma->value();
    return v;
}
