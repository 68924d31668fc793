#pragma once
// The 3D editor's viewport: its own copy of a stage's objects and camera, shown and driven through the
// view controller; the canvas under the stage as an optional background.

#include <QWidget>

#include <memory>

#include "core/image/image.h"
#include "core/image/rect.h"
#include "objects/base/stage3d.h"

class C3DViewController;
class CDocument;
class CMaterial;
class Dialog3D;

class Widget3D : public QWidget {
    Q_OBJECT
public:
    explicit Widget3D(Dialog3D* dialog);
    ~Widget3D() override;

    C3DObjectList& objects() { return m_stage.objects; }
    C3DRenderer& renderer() { return m_stage.renderer; }
    C3DViewController& controller() { return *m_controller; }
    const TRect& stageRect() const { return m_stageRect; }
    const koru::CImage32& background() const { return m_background; }
    bool hasBackground() const { return m_hasBackground; }
    int wheelSum() const { return m_wheel; }
    void clearWheel() { m_wheel = 0; }

    // The material's objects (with the current object, selection and counters) and camera copied in, the
    // render size and rectangle taken, the select tool; then refresh.
    void loadStage(const CMaterial& material);
    // The copy's objects and camera back into the material.
    void storeStage(CMaterial& material) const;
    // The composite background built (composite shown, a stage rectangle and a canvas) or dropped, the
    // controller's images fitted to the widget, which renders the stage, and a repaint.
    void refresh();
    // Redraws the controller's picture and repaints.
    void redraw();
    void updateCursor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CDocument* compositeSource() const;

    Dialog3D* m_dialog;
    int m_button = 1;
    C3DStage m_stage;
    std::unique_ptr<C3DViewController> m_controller;
    bool m_pressed = false;
    TRect m_stageRect;
    koru::CImage32 m_background;
    bool m_hasBackground = false;
    int m_wheel = 0;
};
