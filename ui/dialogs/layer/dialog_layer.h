#pragma once
// The dialogs of the Layer menu: merge all (three check boxes started from the caller's remembered
// flags), the rotation angle (an edit and a dial turned by dragging) and the comic-panel division (two
// counts).

#include <QDialog>
#include <QWidget>

#include <functional>

#include "core/image/display_image.h"
#include "core/image/image.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

class DialogLayerMerge : public QDialog {
public:
    DialogLayerMerge(bool preserveInvisible, bool preserveText, bool mergeBackground, QWidget* parent = nullptr);
    QCheckBox* invisibleBox() const { return m_invisible; }
    QCheckBox* textBox() const { return m_text; }
    QCheckBox* backgroundBox() const { return m_background; }

protected:
    // The background box is enabled only for a current canvas whose background is not the checkerboard;
    // otherwise it is disabled and unchecked.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCheckBox* m_invisible = nullptr;
    QCheckBox* m_text = nullptr;
    QCheckBox* m_background = nullptr;
};

// The dial: dragging around its centre turns the angle (degrees, clockwise on the screen); it shows the
// picture turned by the angle over a checkerboard.
class WidgetLayerRotate : public QWidget {
public:
    explicit WidgetLayerRotate(QWidget* parent = nullptr);
    // The picture turned by the dial (the current layer's thumbnail; null for none); the dial is 20 pixels
    // larger.
    void setPicture(const koru::CImage32* picture);
    bool hasPicture() const { return m_hasPicture; }
    const koru::CImage32& picture() const { return m_picture; }
    // The checkerboard and the turned picture as last painted.
    const koru::CImageView& display() const { return m_display; }
    // Draws the display image (what paintEvent shows).
    void redraw();
    double angle() const { return m_angle; }
    void setAngle(double degrees);
    QSize sizeHint() const override;
    // Called with the angle at each release.
    std::function<void(double)> released;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    koru::CImage32 m_picture;
    bool m_hasPicture = false;
    koru::CImageView m_display;
    double m_angle = 0.0;
    bool m_dragging = false;
    QPoint m_last;
};

// Without a current canvas the dialog holds no controls: angleEdit and dial are null and angle is 0.
class DialogLayerRotate : public QDialog {
public:
    explicit DialogLayerRotate(QWidget* parent = nullptr);
    // Degrees as typed or dragged, not rounded.
    double angle() const;
    QLineEdit* angleEdit() const { return m_edit; }
    WidgetLayerRotate* dial() const { return m_dial; }
    // The typed text, when it is a finite decimal number, turns the dial.
    void onRotate();

    // The picture of a layer: its thumbnail fitted into 260 x 260 for a 32-bit layer, black by coverage on
    // white for an 8-bit one; false (none) for other kinds.
    static bool layerPicture(const class CLayer& layer, koru::CImage32& picture);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLineEdit* m_edit = nullptr;
    WidgetLayerRotate* m_dial = nullptr;
};

class DialogMaterialDivide : public QDialog {
public:
    explicit DialogMaterialDivide(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // First the horizontal divisions, then the vertical ones.
    void divisions(int& horizontal, int& vertical) const;
    QSpinBox* horizontalBox() const { return m_horizontal; }
    QSpinBox* verticalBox() const { return m_vertical; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QSpinBox* m_horizontal = nullptr;
    QSpinBox* m_vertical = nullptr;
};
