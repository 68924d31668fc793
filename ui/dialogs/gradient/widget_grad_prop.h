#pragma once
// The gradient editor's property panel: the selected gradient's name, shape, spread, hue and repeat, the
// stop strip and the selected stop's colour source, opacity and curve. Every control writes into the
// gradient record at once.

#include <QWidget>

class DialogGradEdit;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class WidgetGradColor;
class WidgetGradEdit;

class WidgetGradProp : public QWidget {
    Q_OBJECT
public:
    explicit WidgetGradProp(DialogGradEdit* dialog, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Every control loaded from the selected gradient and stop, with the enable rules.
    void refresh();
    // "Position: " and the selected stop's position in per cent.
    void updatePosLabel();
    // refresh, then the dialog's refresh cycle with the map preview.
    void applyChange();

    WidgetGradEdit* stopEditor() const { return m_edit; }
    WidgetGradColor* swatch() const { return m_swatch; }

    QLineEdit* nameEdit = nullptr;
    QComboBox* shapeCombo = nullptr;
    QComboBox* spreadCombo = nullptr;
    QSlider* hueSlider = nullptr;
    QLabel* hueLabel = nullptr;
    QComboBox* repeatCombo = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* invertButton = nullptr;
    QLabel* posLabel = nullptr;
    QGroupBox* anchorGroup = nullptr;
    QRadioButton* foreRadio = nullptr;
    QRadioButton* backRadio = nullptr;
    QRadioButton* colorRadio = nullptr;
    QPushButton* applyForeButton = nullptr;
    QSlider* opacitySlider = nullptr;
    QLabel* opacityLabel = nullptr;
    QComboBox* interpCombo = nullptr;
    QPushButton* interpAllButton = nullptr;
    QPushButton* revertButton = nullptr;
    QPushButton* defaultButton = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

public slots:
    void onEditName(const QString& text);
    void onComboType(int index);
    void onComboSpread(int index);
    void onSliderHue(int value);
    void onSliderHueRelase();
    void onComboRepeat(int index);
    void onAnchorAdd(bool);
    void onAnchorRemove(bool);
    void onAnchorInvert(bool);
    void onRadioFore(bool);
    void onRadioBG(bool);
    void onRadioColor(bool);
    void onApplyFore(bool);
    void onSliderOpacity(int value);
    void onSliderOpacityRelase();
    void onComboInterpolate(int index);
    void onButtonInterpAll(bool);
    void onButtonRevert(bool);
    void onButtonDefault(bool);
    void onOk();
    void onCancel();

private:
    // The selected stop's kind set; refresh and the refresh cycle.
    void setStopKind(int kind);

    DialogGradEdit* m_dialog;
    WidgetGradEdit* m_edit = nullptr;
    WidgetGradColor* m_swatch = nullptr;
};
