#pragma once
// The dialogs of the Layer menu: merge all (three check boxes started from the caller's remembered
// flags), the rotation angle (an edit and a dial turned by dragging) and the comic-panel division (two
// counts).

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <functional>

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

private:
    QCheckBox* m_invisible = nullptr;
    QCheckBox* m_text = nullptr;
    QCheckBox* m_background = nullptr;
};

// The dial: dragging around its centre turns the angle (degrees, clockwise on the screen).
class WidgetLayerRotate : public QWidget {
public:
    explicit WidgetLayerRotate(QWidget* parent = nullptr);
    // The picture turned by the dial (the current layer's thumbnail); the dial is 20 pixels larger.
    void setPicture(const QImage& picture);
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
    QImage m_picture;
    double m_angle = 0.0;
    bool m_dragging = false;
    QPoint m_last;
};

class DialogLayerRotate : public QDialog {
public:
    explicit DialogLayerRotate(QWidget* parent = nullptr);
    // Degrees as typed or dragged, not rounded.
    double angle() const;
    QLineEdit* angleEdit() const { return m_edit; }
    WidgetLayerRotate* dial() const { return m_dial; }
    // The typed text, when it is a finite decimal number, turns the dial.
    void onRotate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edit = nullptr;
    WidgetLayerRotate* m_dial = nullptr;
};

class DialogMaterialDivide : public QDialog {
public:
    explicit DialogMaterialDivide(QWidget* parent = nullptr);
    void divisions(int& horizontal, int& vertical) const;
    QSpinBox* horizontalBox() const { return m_horizontal; }
    QSpinBox* verticalBox() const { return m_vertical; }

private:
    QSpinBox* m_horizontal = nullptr;
    QSpinBox* m_vertical = nullptr;
};
