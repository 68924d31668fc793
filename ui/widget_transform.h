#pragma once
// The free-transform option bar below the document area: the angle label, flip, anchor, perspective and
// interpolation, OK and Cancel. Shown while a free or distorting transform runs; its slots work on the
// current canvas's transform and do nothing without one.

#include <QWidget>

#include "canvas/base/transform_bar_controls.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class WidgetTransform : public QWidget, public CTransformFreeBarControls {
public:
    explicit WidgetTransform(QWidget* parent = nullptr);

    void onFlip(bool checked);
    void onPersp();
    void onButtonOk();
    void onButtonCancel();
    void onFilterSelect(int index);
    void onAnchorSelect(int index);
    // The free transform's angle in degrees (above 180 less 360, cut to one decimal) and " Degree"; empty
    // in the other modes.
    void updateAngleLabel();

    // ---- CTransformFreeBarControls ----
    void setInterpolationEnabled(bool on) override;
    void setInterpolation(int index) override;
    int interpolation() const override;
    bool isBarVisible() const override { return !isHidden(); }
    void showBar() override;
    void hideBar() override { hide(); }
    void setAnchor(int index) override;
    int anchor() const override;
    void setPerspective(bool on) override;
    bool perspective() const override;

    QLabel* angleLabel() const { return m_angle; }
    QComboBox* filterBox() const { return m_filter; }
    QComboBox* anchorBox() const { return m_anchor; }
    QCheckBox* perspectiveBox() const { return m_persp; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_angle = nullptr;
    QPushButton* m_flip = nullptr;
    QComboBox* m_anchor = nullptr;
    QCheckBox* m_persp = nullptr;
    QComboBox* m_filter = nullptr;
};

// The angle label's text for an angle in radians.
QString TransformAngleText(double radians);

class CScreenView;
struct TCanvasRecord;
// The current canvas (through the host record) and its view when that is a screen view; null otherwise.
CScreenView* CurrentTransformView(TCanvasRecord** canvas = nullptr);
