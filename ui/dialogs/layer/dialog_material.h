#pragma once
// The comic panel property dialogs: DialogMaterialKoma (placement, line width and border colour of a new
// panel) and DialogMaterialProp (line width and colour of the current panel). Both show the line width in
// millimetres at the current document's resolution; both keep only their screen position.

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QSpinBox;
class WidgetColorLayer;

// The millimetre label's text for a line width at a resolution: "0.21 mm" for 5 pixels at 600 dpi.
QString panelWidthMillimetres(int pixels, int dpi);

class DialogMaterialKoma : public QDialog {
    Q_OBJECT
public:
    explicit DialogMaterialKoma(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // True enables the placement box at "Inner Frame"; false disables it at "Unspecified".
    void setPositionEnabled(bool enabled);
    void setGuideAvailable(bool available) { setPositionEnabled(available); }
    void setLineWidth(int width);
    // 0 "Unspecified" (also while the box is disabled), 1 "Inner Frame", 2 "Outer Frame".
    int position() const;
    // The spin box's text read as a decimal integer.
    int lineWidth() const;
    bool useForegroundColor() const;

    QComboBox* positionBox() const { return m_position; }
    QSpinBox* lineWidthBox() const { return m_width; }
    QComboBox* colorBox() const { return m_color; }
    QLabel* millimetreLabel() const { return m_mm; }

public slots:
    void onSpin(int value);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QComboBox* m_position = nullptr;
    QSpinBox* m_width = nullptr;
    QLabel* m_mm = nullptr;
    QComboBox* m_color = nullptr;
};

class DialogMaterialProp : public QDialog {
    Q_OBJECT
public:
    explicit DialogMaterialProp(QWidget* parent = nullptr);
    QSize sizeHint() const override;

    void setLineWidth(int width);
    // Kept and given to the swatch grid when the dialog is shown.
    void setColor(uint32_t colour);
    int lineWidth() const;
    // The swatch grid's colour (the kept colour before the dialog was shown).
    uint32_t color() const;

    QSpinBox* lineWidthBox() const { return m_width; }
    QLabel* millimetreLabel() const { return m_mm; }
    WidgetColorLayer* swatchGrid() const { return m_grid; }

public slots:
    void onSpin(int value);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSpinBox* m_width = nullptr;
    QLabel* m_mm = nullptr;
    WidgetColorLayer* m_grid = nullptr;
    uint32_t m_colour = 0xFF000000u;
    bool m_shown = false;
};
