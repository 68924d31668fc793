#pragma once
// The environment dialog and the brush environment dialog. Each shows a record of values (setValues) and
// gives back what the controls hold (values); the command that runs them reads and stores the settings.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

struct TEnvValues {
    bool wheelInvert = false;      // "env/wheel"
    int rotateDegree = 30;         // "env/rotate": 90, 45, 30 or 15
    int zoomType = 0;              // "env/zoomType" 0..2
    int zoomDir = 0;               // "env/zoomDir" 0..1
    bool initAA = true;            // "env/initAA"
    bool showNaviRot = false;      // "env/showNaviRot"
    bool fullPath = false;         // "env/fullPath"
    bool autoSave = true;          // "env/autoSave"
    bool showTamrelButton = true;  // "env/showTamrelButton"
    bool showPixivButton = true;   // "env/showPixivButton"
    bool multiTouchRotate = true;  // "env/multiTouchRotate"
    bool singleTouchPaint = true;  // "env/singleTouchPaint"
    bool rotateSnap = true;        // "env/rotateSnap"
    bool undoLayerVisible = true;  // "env/undoLayerVisible"
    int layerFolderType = 0;       // "env/layerFolderType" 0..1
    bool referenceSync = true;     // "env/referenceSync"
    bool rightHanded = true;       // "env/rightHanded"
};

class DialogEnv : public QDialog {
public:
    explicit DialogEnv(QWidget* parent = nullptr);
    // A rotation degree other than 90, 45, 30 or 15 shows as 90; a list index outside its list shows the
    // first entry.
    void setValues(const TEnvValues& values);
    TEnvValues values() const;

    QCheckBox* wheelCheck() const { return m_wheel; }
    QComboBox* rotateCombo() const { return m_rotate; }
    QCheckBox* autoSaveCheck() const { return m_autoSave; }
    QComboBox* handCombo() const { return m_hand; }
    QComboBox* fontCombo() const { return m_font; }

private:
    QCheckBox* m_wheel = nullptr;
    QComboBox* m_rotate = nullptr;
    QComboBox* m_zoomType = nullptr;
    QComboBox* m_zoomDir = nullptr;
    QCheckBox* m_initAA = nullptr;
    QCheckBox* m_naviRot = nullptr;
    QCheckBox* m_fullPath = nullptr;
    QCheckBox* m_autoSave = nullptr;
    QCheckBox* m_tamrel = nullptr;
    QCheckBox* m_pixiv = nullptr;
    QCheckBox* m_touchRotate = nullptr;
    QCheckBox* m_touchPaint = nullptr;
    QCheckBox* m_rotateSnap = nullptr;
    QCheckBox* m_undoVisible = nullptr;
    QComboBox* m_folderType = nullptr;
    QCheckBox* m_referenceSync = nullptr;
    QComboBox* m_hand = nullptr;
    QComboBox* m_font = nullptr;  // shown; its choice is not used
};

struct TEnvBrushValues {
    int tabletApi = -1;           // "env/tabletAPI3": -1 never chosen, else 0..2
    bool wintabSens = false;      // "env/wintabSens"
    int brushCoord = 0;           // "env/brushCoord" 0..1
    bool rightSpoit = false;      // "env/rightSpoit": true for "Eyedropper"
    bool huion = false;           // "env/huion"
    double pressureGamma = 1.0;   // "env/brushPressureGamma"
};

class DialogEnvBrush : public QDialog {
public:
    static constexpr double kGammaMin = 0.1;
    static constexpr double kGammaMax = 10.0;

    explicit DialogEnvBrush(QWidget* parent = nullptr);
    // The pressure API combo shows tabletMode (the view options' mode 0..2).
    void setValues(const TEnvBrushValues& values, int tabletMode);
    // tabletApi: the chosen entry, -1 when none is.
    TEnvBrushValues values() const;

    QComboBox* apiCombo() const { return m_api; }
    QComboBox* rightButtonCombo() const { return m_rightButton; }
    QDoubleSpinBox* pressureBox() const { return m_gamma; }

private:
    QComboBox* m_api = nullptr;
    QCheckBox* m_wintab = nullptr;
    QComboBox* m_coord = nullptr;
    QComboBox* m_rightButton = nullptr;
    QCheckBox* m_huion = nullptr;
    QDoubleSpinBox* m_gamma = nullptr;
};
