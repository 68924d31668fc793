#pragma once
// The controls of the main window's tool option bars, filled by buildToolBars from the bar tables
// (main_window_bars.cpp). The window owns every control through Qt parenting; these are plain pointers.

#include <QString>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolBar;
class QToolButton;
class QWidget;

struct TToolBars {
    // The ten snap buttons, shared by the brush bar and (all but Grid) the select pen bar.
    enum : int {
        kSnapOff = 0, kSnapParallel, kSnapCrisscross, kSnapFour, kSnapRadial, kSnapCircle, kSnapCurve, kSnap3D,
        kSnapGrid, kSnapSetting, kSnapButtonCount
    };
    // The bars in the order they are added to the window (the tool box bar first).
    enum : int {
        kToolBar = 0, kUndoBar, kBrushBar, kDotBar, kFillBar, kFillLassoBar, kBucketBar, kWandBar, kGradBar,
        kMoveBar, kDivideBar, kSelectBar, kSelectPenBar, kTextBar, kSpoitBar, kLiquifyBar, kNullBar, kBarCount
    };

    std::array<QToolBar*, kBarCount> bars{};
    std::array<QAction*, kSnapButtonCount> snapButtons{};

    // "UndoBar"
    QToolButton* undoButton = nullptr;
    QToolButton* redoButton = nullptr;

    // "BrushBar" (the soft-edge box stands on no bar)
    QCheckBox* brushShapeCheck = nullptr;
    QComboBox* brushShapeCombo = nullptr;
    QCheckBox* brushSymmetryCheck = nullptr;
    QComboBox* brushSymmetryCombo = nullptr;
    QCheckBox* brushAA = nullptr;
    QComboBox* stabilizerCombo = nullptr;
    QCheckBox* brushBothZero = nullptr;
    QCheckBox* softEdge = nullptr;

    // "DotBar"
    QCheckBox* dotShapeCheck = nullptr;
    QComboBox* dotShapeCombo = nullptr;
    QComboBox* dotSizeCombo = nullptr;
    QSlider* dotAlphaSlider = nullptr;
    QLabel* dotAlphaLabel = nullptr;
    QCheckBox* dotAA = nullptr;

    // "FillBar"
    QComboBox* fillShapeCombo = nullptr;
    QCheckBox* fillGridSnap = nullptr;
    QCheckBox* shapeSymmetryCheck = nullptr;
    QComboBox* shapeSymmetryCombo = nullptr;
    QCheckBox* fillAA = nullptr;
    QCheckBox* fillRoundCorner = nullptr;
    QComboBox* fillCornerCombo = nullptr;
    QCheckBox* fillFromCenter = nullptr;
    QCheckBox* fillConstrain = nullptr;
    QSlider* fillAlphaSlider = nullptr;
    QLabel* fillAlphaLabel = nullptr;

    // "FillLassoBar"
    QCheckBox* lassoClosedArea = nullptr;
    QComboBox* lassoTarget = nullptr;
    QComboBox* lassoReference = nullptr;
    QSlider* lassoToleranceSlider = nullptr;
    QLabel* lassoToleranceLabel = nullptr;
    QCheckBox* lassoAA = nullptr;
    QComboBox* lassoExpand = nullptr;
    QSlider* lassoAlphaSlider = nullptr;
    QLabel* lassoAlphaLabel = nullptr;
    QCheckBox* lassoNarrow = nullptr;
    QCheckBox* lassoLeakCheck = nullptr;
    QComboBox* lassoLeakCombo = nullptr;

    // "BucketBar"
    QComboBox* bucketReference = nullptr;
    QSlider* bucketToleranceSlider = nullptr;
    QLabel* bucketToleranceLabel = nullptr;
    QCheckBox* bucketErase = nullptr;
    QCheckBox* bucketAA = nullptr;
    QComboBox* bucketExpand = nullptr;
    QCheckBox* bucketLeakCheck = nullptr;
    QComboBox* bucketLeakCombo = nullptr;

    // "WandBar"
    QComboBox* wandReference = nullptr;
    QSlider* wandToleranceSlider = nullptr;
    QLabel* wandToleranceLabel = nullptr;
    QCheckBox* wandAA = nullptr;
    QComboBox* wandExpand = nullptr;
    QCheckBox* wandLeakCheck = nullptr;
    QComboBox* wandLeakCombo = nullptr;
    QPushButton* wandDeselect = nullptr;

    // "GradBar"
    QComboBox* gradColors = nullptr;
    QComboBox* gradShape = nullptr;
    QComboBox* gradSpread = nullptr;
    QWidget* gradPreview = nullptr;
    QCheckBox* gradGridSnap = nullptr;

    // "MoveBar"
    QCheckBox* moveEach = nullptr;
    QPushButton* moveDetermine = nullptr;
    QCheckBox* movePickLayer = nullptr;
    QAction* moveLeft = nullptr;
    QAction* moveUp = nullptr;
    QAction* moveDown = nullptr;
    QAction* moveRight = nullptr;

    // "DivideBar"
    QSpinBox* divideKerning = nullptr;
    QComboBox* divideKerningUnit = nullptr;
    QSpinBox* divideLeading = nullptr;
    QComboBox* divideLeadingUnit = nullptr;
    QPushButton* divideButton = nullptr;

    // "SelectBar"
    QComboBox* selectShapeCombo = nullptr;
    QAction* selectNew = nullptr;
    QAction* selectAdd = nullptr;
    QAction* selectSub = nullptr;
    QAction* selectAnd = nullptr;
    QCheckBox* selectGridSnap = nullptr;
    QCheckBox* selectAA = nullptr;
    QCheckBox* selectRoundCorner = nullptr;
    QComboBox* selectCornerCombo = nullptr;
    QCheckBox* selectFromCenter = nullptr;
    QCheckBox* selectConstrain = nullptr;
    QPushButton* selectDeselect = nullptr;
    QPushButton* selectTransform = nullptr;
    QPushButton* selectFreeTransform = nullptr;
    QPushButton* selectMeshTransform = nullptr;

    // "SelectPenBar"
    QCheckBox* selectPenAA = nullptr;
    QPushButton* selectPenDeselect = nullptr;

    // "TextBar"
    QCheckBox* textAA = nullptr;

    // "SpoitBar"
    QComboBox* spoitReference = nullptr;
    QCheckBox* spoitIgnoreLayerColor = nullptr;
    QCheckBox* spoitIgnoreDraft = nullptr;
    QCheckBox* spoitTransparent = nullptr;
    QComboBox* spoitAverage = nullptr;

    // "LiquifyBar"
    std::array<QAction*, 5> liquifyModes{};
    QSlider* liquifyStrengthSlider = nullptr;
    QLabel* liquifyStrengthLabel = nullptr;
    QCheckBox* liquifyFixPerStroke = nullptr;
    QPushButton* liquifyDone = nullptr;
};

// The percent text of a slider value (3..255): v x 100 / 255 rounded half away from zero, cut to 0..100,
// then " %".
QString PercentText(int value);
