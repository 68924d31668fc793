#pragma once
// The preferences dialog. It owns no settings: its opener copies the values in (setValues), runs it and
// on OK copies them back (values). The controls are public; a row is a caption and its control.

#include <QDialog>

#include "ui/dialogs/dialog_support.h"

class QGridLayout;
class QCheckBox;
class QComboBox;
class QHideEvent;
class QLabel;
class QShowEvent;

// The values the dialog shows, as their holders keep them; the defaults are the start values.
struct TEnvValues {
    bool wheelInvert = false;      // "env/wheel"
    int rotateDegree = 30;         // "env/rotate": any step 1..90; the list offers 90, 45, 30, 15
    int zoomType = 1;              // "env/zoomType" 0..2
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
    int layerFolderType = 1;       // "env/layerFolderType" 0..1
    bool referenceSync = true;     // "env/referenceSync"
    bool rightHanded = true;       // "env/rightHanded"
};

// The rotation list's index for a step (15 -> 3, 30 -> 2, 45 -> 1, any other -> 0) and back (1 -> 45,
// 2 -> 30, 3 -> 15, any other -> 90).
int EnvRotateIndex(int degrees);
int EnvRotateDegrees(int index);

// The one forwarder both preference dialogs read their texts through.
extern const CTextForwarder kEnvText;

class DialogEnv : public QDialog {
public:
    explicit DialogEnv(QWidget* parent = nullptr);

    // Copy in: check boxes take the flags, lists the index (an index outside its list shows the first
    // entry), the rotation and the hand through their mappings.
    void setValues(const TEnvValues& values);
    // Copy back, row by row.
    TEnvValues values() const;

    QCheckBox* wheelCheck = nullptr;
    QComboBox* rotateCombo = nullptr;
    QComboBox* zoomTypeCombo = nullptr;
    QComboBox* zoomDirCombo = nullptr;
    QCheckBox* initAACheck = nullptr;
    QCheckBox* naviRotCheck = nullptr;
    QCheckBox* fullPathCheck = nullptr;
    QCheckBox* autoSaveCheck = nullptr;
    QCheckBox* tamrelCheck = nullptr;
    QCheckBox* pixivCheck = nullptr;
    QCheckBox* touchRotateCheck = nullptr;
    QCheckBox* touchPaintCheck = nullptr;
    QCheckBox* rotateSnapCheck = nullptr;
    QCheckBox* undoVisibleCheck = nullptr;
    QComboBox* folderTypeCombo = nullptr;
    QCheckBox* referenceSyncCheck = nullptr;
    QComboBox* handCombo = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static TDialogPlace s_place;
};

// Shared by both preference dialogs: the rows' grid, the controls' column with twice the captions' stretch,
// followed in the dialog's column by a stretch and the OK / Cancel box.
QGridLayout* AddEnvRows(QDialog* dialog);
void FinishEnvRows(QDialog* dialog);
// The next row: the caption (an empty label when captionless) and the control. The caption's label.
QLabel* AddEnvRow(QGridLayout* rows, const QString& caption, QWidget* control,
                  Qt::Alignment captionAlignment = Qt::Alignment());
// A list of the texts of the ids, in order.
QComboBox* EnvCombo(QWidget* parent, std::initializer_list<int> texts);
// A check box with the text of the id.
QCheckBox* EnvCheck(QWidget* parent, int text);
