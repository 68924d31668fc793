#pragma once
// The comic panel frame property dialog: the frame's line width (1..100, in pixels or millimetres by the
// unit box) and its colour, chosen from a short list that holds the frame's own colour.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QListWidget;
class QSpinBox;

class DialogMaterialProp : public QDialog {
public:
    explicit DialogMaterialProp(QWidget* parent = nullptr);

    // The spin box's value (clamped to 1..100) and the unit box (false: pixels).
    void setValues(int size, bool unitMillimetres);
    // The colour preselected in the list (added to it when it is not there).
    void setChoice(uint32_t colour);
    int size() const;
    uint32_t choice() const;
    QSpinBox* sizeBox() const { return m_size; }
    QListWidget* choiceList() const { return m_choices; }

private:
    void updateUnit();
    QSpinBox* m_size = nullptr;
    QLabel* m_unit = nullptr;
    QCheckBox* m_unitBox = nullptr;
    QListWidget* m_choices = nullptr;
};
