/*
 * Runs the 3D stage editor, a dialog kept between uses, on the stage of one material. The entry
 * point edit3DStage loads the material into the viewport, runs the dialog, and on OK records an
 * undo step, writes the stage back and redraws the layer. Inside the dialog the toolbar actions
 * set the view controller's mode, and the object list works directly on the viewport's objects and
 * renderer. The controller's changed flag decides whether leaving without OK asks first. Hiding
 * the dialog resets the tools, so the next stage starts in select mode.
 */
#include "ui/dialogs/stage3d/dialog_3d.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/util/display_scale.h"
#include "document/document.h"
#include "document/undo/undo_manager.h"
#include "i18n/stage3d_texts.h"
#include "objects/base/material.h"
#include "objects/base/object3d_list.h"
#include "objects/base/view3d_controller.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/stage3d/object_list_view.h"
#include "ui/dialogs/stage3d/widget_3d.h"
#include "ui/dialogs/stage3d/widget_3d_panel.h"
#include "ui/icon_manager.h"
#include "ui/main_window.h"
#include "ui/main_window_global.h"

namespace {

// Kept outside the dialog so that the place survives when instance replaces the editor.
TDialogPlace& Stage3DPlace()
{
    static TDialogPlace place;
    return place;
}

// The editor and the main window it belongs to (null for one made without a main window).
QPointer<Dialog3D>& Stage3DEditor()
{
    // A QPointer turns null when the editor is deleted, by whichever route, so instance and
    // existingInstance never return a dangling pointer.
    static QPointer<Dialog3D> editor;
    return editor;
}

QPointer<QObject>& Stage3DOwner()
{
    static QPointer<QObject> owner;
    return owner;
}

}  // namespace

Dialog3D* Dialog3D::instance()
{
    QPointer<Dialog3D>& editor = Stage3DEditor();
    QObject* window = static_cast<QObject*>(mainWindow);
    // Without a main window both sides are null, so an editor made that way is reused until a main
    // window appears.
    if (editor && Stage3DOwner().data() != window)
        delete editor.data();  // the editor of an earlier main window, or of none
    if (!editor) {
        editor = new Dialog3D();
        Stage3DOwner() = window;
        if (window) {
            Dialog3D* made = editor.data();
            // The editor has no parent, so Qt would not delete it together with the main window;
            // this connection does. With the editor as context, the connection ends if the editor
            // is deleted first, which prevents a second delete.
            QObject::connect(window, &QObject::destroyed, made, [made] { delete made; });
        }
    }
    return editor.data();
}

Dialog3D* Dialog3D::existingInstance() { return Stage3DEditor().data(); }

Dialog3D::Dialog3D() : QDialog(nullptr)
{
    removeHelpButton(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowTitle(tr3D(0));

    m_toolBar = new QToolBar(this);
    m_toolBar->setOrientation(Qt::Vertical);
    const int icon = ScaleByDpiCeil(20);
    m_toolBar->setIconSize(QSize(icon, icon));
    // The loop uses the row number as the index into m_actions, so the rows must stay in the order
    // of the kAction constants.
    static const struct {
        const char* icon;
        int text;
        bool checkable;
        void (Dialog3D::*slot)(bool);
    } kActions[kActionCount] = {
        {":/images/3d_add_camera", 10, true, &Dialog3D::onActionCamera},
        {":/images/3d_select", 11, true, &Dialog3D::onActionSelect},
        {":/images/3d_move", 12, true, &Dialog3D::onActionMove},
        {":/images/3d_rotate", 13, true, &Dialog3D::onActionRotate},
        {":/images/3d_merge_canvas", 14, true, &Dialog3D::onActionMerge},
        {":/images/3d_ground", 16, false, &Dialog3D::onActionGround},
    };
    for (int i = 0; i < kActionCount; ++i) {
        if (i == kActionSelect || i == kActionMerge)
            m_toolBar->addSeparator();
        m_actions[i] = newIconAction(QLatin1String(kActions[i].icon), tr3D(kActions[i].text), this);
        m_actions[i]->setCheckable(kActions[i].checkable);
        m_toolBar->addAction(m_actions[i]);
        // The signal triggered comes from user activation and not from setChecked, so the code can
        // set the buttons' state without running these slots again.
        connect(m_actions[i], &QAction::triggered, this, kActions[i].slot);
    }
    m_actions[kActionSelect]->setChecked(true);

    m_viewport = new Widget3D(this);
    m_panel = new Widget3DPanel(this);
    m_hint = new QLabel(tr3D(30), this);
    m_hint->setContentsMargins(4, 4, 4, 4);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(m_viewport, 1);
    middle->addWidget(m_hint);
    layout->addLayout(middle, 1);
    layout->addWidget(m_panel);
}

Dialog3D::~Dialog3D() = default;

QSize Dialog3D::sizeHint() const { return QSize(ScaleByDpiCeil(700), ScaleByDpiCeil(400)); }

void Dialog3D::loadStage(CMaterial& material)
{
    // The viewport loads first, because the list is then given pointers to its objects and
    // renderer, and the property panel shows the object from the new stage.
    m_viewport->loadStage(material);
    Widget3DPanelList* list = m_panel->list();
    list->view().SetList(&m_viewport->objects(), &m_viewport->renderer());
    list->updateScrollRange();
    list->update();
    m_panel->prop()->showObject();
}

void Dialog3D::storeStage(CMaterial& material) { m_viewport->storeStage(material); }

void Dialog3D::updateStatusText()
{
    // May be null when no object is current; the hint then depends on the tool alone.
    const C3DObject* o = m_viewport->objects().GetCurrent();
    int id = 30;
    const auto fixedObject = [&](int otherwise) {
        if (o && o->IsStageFloor())
            return 34;
        if (o && o->kind == C3DObject::kKindCamera)
            return 35;
        return otherwise;
    };
    // Move gives hint 32 and rotate 33, unless the current object is the stage floor (34) or a
    // camera (35). Camera mode is tested last and overrides them with 31, since a tool stays
    // checked while that mode is on. The select tool leaves 30.
    if (m_actions[kActionMove]->isChecked())
        id = fixedObject(32);
    else if (m_actions[kActionRotate]->isChecked())
        id = fixedObject(33);
    if (m_actions[kActionCamera]->isChecked())
        id = 31;
    m_hint->setText(tr3D(id));
}

// Escape and the window's close button also arrive here through QDialog. Returning early keeps the
// dialog open with the edits; accept does not pass this way, so OK never asks.
void Dialog3D::reject()
{
    if (m_viewport->controller().IsChanged() && !CanvasPrompts().okCancel(this, tr3D(5)))
        return;
    QDialog::reject();
}

void Dialog3D::showEvent(QShowEvent* event)
{
    restorePlace(this, Stage3DPlace(), true);
    QDialog::showEvent(event);
    updateStatusText();
    m_viewport->clearWheel();
    // The stage was loaded before the dialog is shown, so clearing the flag here makes reject ask
    // only about changes made afterwards.
    m_viewport->controller().SetChanged(false);
    m_panel->updateActions();
}

void Dialog3D::hideEvent(QHideEvent* event)
{
    rememberPlace(this, Stage3DPlace(), true);
    // Camera mode may have left the tools disabled, so they are enabled again as well as reset. As
    // setChecked does not run the slots, the controller is put back separately below.
    for (int i : {kActionSelect, kActionMove, kActionRotate}) {
        m_actions[i]->setEnabled(true);
        m_actions[i]->setChecked(i == kActionSelect);
    }
    m_actions[kActionCamera]->setChecked(false);
    C3DViewController& controller = m_viewport->controller();
    controller.SetMode(C3DViewController::kModeSelect);
    controller.SetCameraMode(false);
    QDialog::hideEvent(event);
}

void Dialog3D::onButtonOk() { accept(); }

// Camera mode disables the three tools but leaves their check marks, so switching it off can
// return to the earlier tool: with Move checked, turning the camera on gives select mode, and
// turning it off gives move mode again.
void Dialog3D::onActionCamera(bool checked)
{
    C3DViewController& controller = m_viewport->controller();
    controller.SetCameraMode(checked);
    for (int i : {kActionSelect, kActionMove, kActionRotate})
        m_actions[i]->setEnabled(!checked);
    int mode = C3DViewController::kModeSelect;
    if (!checked && m_actions[kActionMove]->isChecked())
        mode = C3DViewController::kModeMove;
    else if (!checked && m_actions[kActionRotate]->isChecked())
        mode = C3DViewController::kModeRotate;
    controller.SetMode(mode);
    m_viewport->refresh();
    updateStatusText();
    m_viewport->updateCursor();
}

void Dialog3D::chooseTool(int which)
{
    // The actions are not in an exclusive group, so all three are set here. A click on the tool
    // already in use would have unchecked it; this checks it again.
    for (int i : {kActionSelect, kActionMove, kActionRotate})
        m_actions[i]->setChecked(i == which);
    m_viewport->controller().SetMode(which == kActionMove     ? C3DViewController::kModeMove
                                     : which == kActionRotate ? C3DViewController::kModeRotate
                                                              : C3DViewController::kModeSelect);
    m_viewport->refresh();
    updateStatusText();
    m_viewport->updateCursor();
}

void Dialog3D::onActionSelect(bool) { chooseTool(kActionSelect); }
void Dialog3D::onActionMove(bool) { chooseTool(kActionMove); }
void Dialog3D::onActionRotate(bool) { chooseTool(kActionRotate); }
void Dialog3D::onActionMerge(bool) { m_viewport->refresh(); }

void Dialog3D::onActionGround(bool)
{
    // When nothing was placed, the changed flag stays as it is, so a later Cancel does not ask
    // because of this click.
    if (!m_viewport->objects().PlaceCurrentOnGround())
        return;
    m_viewport->refresh();
    m_viewport->controller().SetChanged(true);
}

// Returns true once the user accepts, even if the stage was not altered, and false on Cancel, in
// which case neither the undo step nor storeStage is reached. Both indices must belong to the
// given material, as the undo step is filed under them.
bool edit3DStage(CDocument& document, CUndoManager& undo, int layerIndex, int objectIndex, CMaterial& material)
{
    Dialog3D* editor = Dialog3D::instance();
    editor->loadStage(material);
    if (CanvasPrompts().exec(editor) != QDialog::Accepted)
        return false;
    // Must come before storeStage, while the material still holds the stage as it was before the
    // edit.
    undo.PushVector(material, layerIndex, objectIndex, "Vector(3D)");
    editor->storeStage(material);
    // The current layer has its own refresh in the document. For another layer the material is
    // rendered first, then its preview is brought up to date, and only then is the layer
    // rasterized from it. If the index names no layer, nothing is redrawn, though the stage has
    // been stored.
    if (document.GetCurrentLayerIndex() == layerIndex) {
        document.RefreshCurrentMaterial();
    } else if (CLayer* layer = document.GetLayer(layerIndex)) {
        material.Render3D();
        material.UpdatePreview();
        material.DrawPreview();
        layer->RasterizeVector();
        layer->RefreshAll();
        document.SetModified();
    }
    return true;
}
