#pragma once
// The brush preferences dialog: pen input and the global pressure curve. Like the preferences dialog it
// owns no settings; its opener copies the values in (setValues), runs it and on OK copies them back.

#include <QDialog>

#include "ui/dialogs/dialog_support.h"

class QCheckBox;
class QComboBox;
class QHideEvent;
class QShowEvent;
class WidgetBrushGamma;

// The defaults are the start values.
struct TEnvBrushValues {
    int tabletApi = -1;           // "env/tabletAPI3": the chosen interface, -1 never chosen, else 0..2
    bool wintabSens = false;      // "env/wintabSens"
    int brushCoord = 0;           // "env/brushCoord" 0..1
    bool rightSpoit = true;       // "env/rightSpoit": the right button picks colour
    bool huion = false;           // "env/huion"
    double pressureGamma = 1.0;   // "env/brushPressureGamma" 0.2..4.0
};

class DialogEnvBrush : public QDialog {
public:
    explicit DialogEnvBrush(QWidget* parent = nullptr);

    // Copy in: the interface list shows tabletMode (the view options' mode 0..2), not the choice.
    void setValues(const TEnvBrushValues& values, int tabletMode);
    // Copy back: tabletApi is the list's index.
    TEnvBrushValues values() const;

    QComboBox* apiCombo = nullptr;
    QCheckBox* wintabCheck = nullptr;
    QComboBox* coordCombo = nullptr;
    QComboBox* rightButtonCombo = nullptr;
    QCheckBox* huionCheck = nullptr;
    WidgetBrushGamma* gammaCurve = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static TDialogPlace s_place;
};
