#pragma once
// The comic panel property dialog of the Add Koma command: the frame's position (unspecified, the guide's
// inner or outer frame), line width and border colour.

#include <QDialog>

class QComboBox;
class QSpinBox;

class DialogMaterialKoma : public QDialog {
public:
    explicit DialogMaterialKoma(QWidget* parent = nullptr);

    // True enables the Position box at "Inner Frame"; false disables it at "Unspecified".
    void setGuideAvailable(bool available);
    // 0 "Unspecified", 1 "Inner Frame", 2 "Outer Frame".
    int position() const;
    // The Line Width box's text read as an integer.
    int lineWidth() const;
    bool useForegroundColor() const;

    QComboBox* positionBox() const { return m_position; }
    QSpinBox* lineWidthBox() const { return m_width; }
    QComboBox* colorBox() const { return m_color; }

private:
    QComboBox* m_position = nullptr;
    QSpinBox* m_width = nullptr;
    QComboBox* m_color = nullptr;
};
