/*
 * Shows a copy of a stage through the view controller and turns mouse input into camera or object
 * changes. loadStage copies a material's stage in, the controller works on the widget's own
 * renderer, and storeStage copies the result back. refresh rebuilds the background and fits the
 * picture to the widget, while redraw renews the picture alone. The press, move and wheel handlers
 * let the controller act first, then repaint and bring the panel in line.
 */
#include "ui/dialogs/stage3d/widget_3d.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

#include "canvas/app_core.h"
#include "canvas/base/view_options.h"
#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "document/document.h"
#include "objects/base/material.h"
#include "objects/base/view3d_controller.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/stage3d/dialog_3d.h"
#include "ui/dialogs/stage3d/object_list_view.h"
#include "ui/dialogs/stage3d/widget_3d_panel.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

namespace {

constexpr int kWheelNotch = 120;

}  // namespace

// The controller is given a pointer to the stage's renderer, so m_stage has to be declared before
// m_controller: members are built in declaration order and destroyed in reverse.
Widget3D::Widget3D(Dialog3D* dialog)
    : QWidget(dialog), m_dialog(dialog),
      m_controller(std::make_unique<C3DViewController>(&m_stage.renderer, GetDpiScale()))
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    setContentsMargins(0, 0, 0, 0);
}

// Defined here, where C3DViewController is a complete type, as unique_ptr needs for the deletion.
Widget3D::~Widget3D() = default;

void Widget3D::loadStage(const CMaterial& material)
{
    m_stage.objects.Assign(material.GetObjects());
    m_stage.renderer.CopyCamera(material.Get3DRenderer());
    const TRect& rect = material.GetRect();
    m_controller->SetRenderSize(std::max(1, rect.w), std::max(1, rect.h));
    m_controller->SetMode(C3DViewController::kModeSelect);
    m_stageRect = rect;
    // Last, since it reads the render size and the stage rectangle set above.
    refresh();
}

void Widget3D::storeStage(CMaterial& material) const
{
    C3DObjectList& objects = material.Get3DObjects();
    objects.Assign(&m_stage.objects);
    material.Get3DRenderer().CopyCamera(m_stage.renderer);
    // Applied to the material's list after the copy, so the editor's own current object stays as
    // it is.
    objects.LeaveCameraAsCurrent();
}

CDocument* Widget3D::compositeSource() const
{
    WidgetCanvas* canvas = mainWindow ? mainWindow->currentCanvas() : nullptr;
    CCanvasController* controller = canvas ? canvas->GetController() : nullptr;
    return controller ? controller->GetDocument() : nullptr;
}

void Widget3D::refresh()
{
    const QAction* merge = m_dialog ? m_dialog->action(Dialog3D::kActionMerge) : nullptr;
    const bool wanted = merge && merge->isChecked() && m_stageRect.w > 0 && m_stageRect.h > 0;
    CDocument* document = wanted ? compositeSource() : nullptr;
    m_hasBackground = false;
    if (document) {
        CWaitCursorScope wait;
        const TRect& size = m_controller->GetRenderSize();
        const TRect fit = GetFitRect(width(), height(), size.w, size.h);
        if (fit.w > 0 && fit.h > 0) {
            document->RenderCompositeSample(m_stageRect, fit.w, fit.h, m_background);
            // A sample of another size is not used, and the controller then gets no background.
            m_hasBackground = m_background.Width() == fit.w && m_background.Height() == fit.h;
        }
    }
    // Set before Resize, which renders the stage.
    m_controller->SetBackground(m_hasBackground ? &m_background : nullptr);
    m_controller->Resize(nullptr, std::max(1, width()), std::max(1, height()));
    update();
}

void Widget3D::redraw()
{
    m_controller->Redraw(nullptr);
    update();
}

void Widget3D::updateCursor()
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    const C3DObject* o = m_stage.objects.GetCurrent();
    const bool fixed = o && (o->IsStageFloor() || o->kind == C3DObject::kKindCamera);
    if (m_dialog) {
        if (m_dialog->action(Dialog3D::kActionMove)->isChecked())
            shape = fixed ? Qt::ForbiddenCursor : Qt::SizeAllCursor;
        else if (m_dialog->action(Dialog3D::kActionRotate)->isChecked() && fixed)
            shape = Qt::ForbiddenCursor;
        // Tested last so that the camera tool's hand wins over the other shapes.
        if (m_dialog->action(Dialog3D::kActionCamera)->isChecked())
            shape = m_pressed ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    }
    if (cursor().shape() != shape)
        setCursor(shape);
}

void Widget3D::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_controller->Paint(&painter);
}

void Widget3D::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    m_button = event->button() == Qt::RightButton ? C3DViewController::kButtonRight : C3DViewController::kButtonLeft;
    m_controller->MouseDown(nullptr, event->pos().x(), event->pos().y(), m_button);
    update();
    // After the controller, as the press may have made another object current.
    if (Widget3DPanel* panel = m_dialog ? m_dialog->panel() : nullptr) {
        panel->list()->update();
        panel->prop()->showObject();
        panel->updateActions();
    }
    updateCursor();
}

void Widget3D::mouseMoveEvent(QMouseEvent* event)
{
    m_controller->MouseMove(nullptr, event->pos().x(), event->pos().y());
    update();
    if (Widget3DPanel* panel = m_dialog ? m_dialog->panel() : nullptr)
        panel->prop()->updateUpdateButton();
    updateCursor();
}

void Widget3D::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
    m_controller->MouseUp();
    update();
    updateCursor();
}

void Widget3D::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!m_dialog || !m_dialog->action(Dialog3D::kActionCamera)->isChecked())
        return;
    const int delta = event->angleDelta().y();
    // Small wheel deltas add up: three of 40 reach 120 and make one zoom step. A single delta of
    // 240 makes one step too, as the sum is then reset to 0.
    m_wheel += CAppCore::Get()->GetViewOptions().wheelSwitch ? -delta : delta;
    if (std::abs(m_wheel) < kWheelNotch)
        return;
    if (m_wheel < 0)
        m_controller->ZoomIn(nullptr);
    else
        m_controller->ZoomOut(nullptr);
    update();
    if (Widget3DPanel* panel = m_dialog->panel())
        panel->prop()->updateUpdateButton();
    m_wheel = 0;
}

// The background is sampled at the fitted size, so a new widget size needs a new sample.
void Widget3D::resizeEvent(QResizeEvent*) { refresh(); }
