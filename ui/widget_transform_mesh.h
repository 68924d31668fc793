#pragma once
// The mesh-transform option bar below the document area: the column and row boxes ("1" to "12" cells),
// interpolation, the two symmetry boxes and the lock box, OK and Cancel. Shown while a mesh transform runs;
// its slots work on the current canvas's transform and do nothing without one.

#include <QWidget>

#include "canvas/base/transform_bar_controls.h"

class QCheckBox;
class QComboBox;

class WidgetTransformMesh : public QWidget, public CTransformMeshBarControls {
public:
    explicit WidgetTransformMesh(QWidget* parent = nullptr);

    void onDivX(int index);
    void onDivY(int index);
    void onButtonOk();
    void onButtonCancel();
    void onFilterSelect(int index);
    void onCheckSymm(bool checked);
    void onCheckLock(bool checked);
    // The tool's symmetry flags from the two symmetry boxes.
    void applySymmetry();
    // The tool's mesh becomes (column index + 2) x (row index + 2) points, reset; the canvas laid out.
    void applyDivisions();

    // ---- CTransformMeshBarControls ----
    void setInterpolationEnabled(bool on) override;
    void setInterpolation(int index) override;
    int interpolation() const override;
    bool isBarVisible() const override { return !isHidden(); }
    void showBar() override { show(); }
    void hideBar() override { hide(); }
    void setDivisionsEnabled(bool on) override;
    int columnIndex() const override;
    int rowIndex() const override;
    void setSymmetry(bool leftRight, bool topBottom) override;
    bool symmetryLeftRight() const override;
    bool symmetryTopBottom() const override;
    void setLock(bool on) override;
    bool lock() const override;

    QComboBox* columnBox() const { return m_columns; }
    QComboBox* rowBox() const { return m_rows; }
    QComboBox* filterBox() const { return m_filter; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QComboBox* m_columns = nullptr;
    QComboBox* m_rows = nullptr;
    QComboBox* m_filter = nullptr;
    QCheckBox* m_symmX = nullptr;
    QCheckBox* m_symmY = nullptr;
    QCheckBox* m_lock = nullptr;
};
