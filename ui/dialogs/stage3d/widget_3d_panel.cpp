/*
 * Edits the current object's properties, and adds, duplicates and deletes objects in the
 * viewport's list. The property rows shown depend on the object's kind, and an edit reaches the
 * object or the renderer at once. m_updating is raised while showObject and onEditControl set
 * controls, so that the resulting signals do not write back. Camera settings pass in two steps:
 * the slider changes the viewport's renderer, and the update button copies that view into the
 * camera object. listPressed follows a press or drop in the list, objectsChanged an added or
 * removed object.
 */
#include "ui/dialogs/stage3d/widget_3d_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

#include "core/util/display_scale.h"
#include "i18n/stage3d_texts.h"
#include "objects/base/object3d_list.h"
#include "objects/base/renderer3d.h"
#include "objects/base/view3d_controller.h"
#include "ui/dialogs/stage3d/dialog_3d.h"
#include "ui/dialogs/stage3d/object_list_view.h"
#include "ui/dialogs/stage3d/widget_3d.h"
#include "ui/icon_manager.h"

namespace {

// In layout order. The constructor computes kRowX + axis and kRowLong + i, so X, Y, Z and Long,
// Short must stay adjacent.
enum : int { kRowX = 0, kRowY, kRowZ, kRowLong, kRowShort, kRowFov, kRowDefault, kRowUpdate, kRowCount };

// Sizes typed into the edits are taken within these centimetres; other texts leave the size.
constexpr double kMinObjectSize = 0.1;
constexpr double kMaxObjectSize = 100000.0;

// Writes to out only on success, so callers put the present size in first and keep it when the
// text is unusable: "12.5" gives 12.5, while "0.05", "12,5" and an empty text change nothing.
bool PanelSizeOf(const QLineEdit* edit, double& out)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    // NaN compares false with both bounds and would pass without isfinite.
    if (!ok || !std::isfinite(v) || v < kMinObjectSize || v > kMaxObjectSize)
        return false;
    out = v;
    return true;
}

// Six significant digits show the largest size that can be typed, 100000, without an exponent;
// 1234.567 appears as 1234.57.
QString PanelNumber(double v) { return QString::number(v, 'g', 6); }

QString PanelDegrees(double v) { return PanelNumber(v) + QLatin1Char(' ') + tr3D(7); }

}  // namespace

// ---- Properties ----

Widget3DPanelProp::Widget3DPanelProp(Widget3DPanel* panel) : QWidget(panel), m_panel(panel)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    const auto newRow = [&](int which) {
        auto* row = new QWidget(this);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(row);
        m_rows[which] = row;
        return rowLayout;
    };
    static const char* const kAxes[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        QHBoxLayout* row = newRow(kRowX + axis);
        row->addWidget(new QLabel(QLatin1String(kAxes[axis]), m_rows[kRowX + axis]));
        m_size[axis] = new QLineEdit(QStringLiteral("100"), m_rows[kRowX + axis]);
        row->addWidget(m_size[axis], 1);
        row->addWidget(new QLabel(QStringLiteral("cm"), m_rows[kRowX + axis]));
        // textEdited comes from typing and not from setText, unlike valueChanged of the spin boxes
        // and the slider, which setValue also triggers.
        connect(m_size[axis], &QLineEdit::textEdited, this, &Widget3DPanelProp::onEditControl);
    }
    QSpinBox** divisions[2] = {&m_divLong, &m_divShort};
    for (int i = 0; i < 2; ++i) {
        QHBoxLayout* row = newRow(kRowLong + i);
        row->addWidget(new QLabel(tr3D(1 + i), m_rows[kRowLong + i]), 1);
        QSpinBox* box = new QSpinBox(m_rows[kRowLong + i]);
        box->setRange(1, 100);
        row->addWidget(box);
        *divisions[i] = box;
        // Connected after setRange, which lifts the value from 0 to 1 and would otherwise call the
        // slot during construction.
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &Widget3DPanelProp::onEditControl);
    }
    QHBoxLayout* fov = newRow(kRowFov);
    fov->addWidget(new QLabel(tr3D(6), m_rows[kRowFov]));
    m_fov = new QSlider(Qt::Horizontal, m_rows[kRowFov]);
    m_fov->setRange(30, 135);
    fov->addWidget(m_fov, 1);
    m_fovLabel = new QLabel(QStringLiteral("90 ") + tr3D(7), m_rows[kRowFov]);
    fov->addWidget(m_fovLabel);
    connect(m_fov, &QSlider::valueChanged, this, &Widget3DPanelProp::onSlider);
    m_default = new QCheckBox(tr3D(3), this);
    newRow(kRowDefault)->addWidget(m_default);
    m_default->setParent(m_rows[kRowDefault]);
    connect(m_default, &QCheckBox::clicked, this, &Widget3DPanelProp::onCheck);
    m_update = new QPushButton(tr3D(4), this);
    newRow(kRowUpdate)->addWidget(m_update);
    m_update->setParent(m_rows[kRowUpdate]);
    connect(m_update, &QPushButton::clicked, this, &Widget3DPanelProp::onButton);
    layout->addStretch(1);
    showKind(C3DObject::kKindNone);
}

QSize Widget3DPanelProp::sizeHint() const { return QSize(ScaleByDpiCeil(220), ScaleByDpiCeil(150)); }

// isHidden tells whether the row itself was hidden by showKind; isVisible would also be false
// while the dialog is closed. A control in none of the rows gives false.
bool Widget3DPanelProp::isRowShown(const QWidget* control) const
{
    for (const QWidget* row : m_rows)
        if (control == row || row->isAncestorOf(control))
            return !row->isHidden();
    return false;
}

C3DObject* Widget3DPanelProp::current() const { return m_panel->objects().GetCurrent(); }

// A kind without its own case, such as a mesh, hides the rows altogether.
void Widget3DPanelProp::showKind(int kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    bool shown[kRowCount] = {};
    if (kind == C3DObject::kKindBox)
        shown[kRowX] = shown[kRowY] = shown[kRowZ] = shown[kRowLong] = shown[kRowShort] = true;
    else if (kind == C3DObject::kKindPlane)
        shown[kRowX] = shown[kRowZ] = shown[kRowLong] = shown[kRowShort] = true;
    else if (kind == C3DObject::kKindCamera)
        shown[kRowFov] = shown[kRowDefault] = shown[kRowUpdate] = true;
    for (int i = 0; i < kRowCount; ++i)
        m_rows[i]->setHidden(!shown[i]);
}

// Equal sides leave no long side, so its division is fixed at 1 and locked: 100 x 100 x 100 locks
// it, 200 x 100 x 100 frees it. setValue can emit valueChanged, so callers must have m_updating
// set.
void Widget3DPanelProp::applyLongSideRule(bool equal)
{
    if (equal)
        m_divLong->setValue(1);
    m_divLong->setEnabled(!equal);
}

void Widget3DPanelProp::showObject()
{
    C3DObject* o = current();
    if (!o)
        return;
    m_updating = true;
    showKind(o->kind);
    if (o->kind == C3DObject::kKindBox || o->kind == C3DObject::kKindPlane) {
        const bool box = o->kind == C3DObject::kKindBox;
        m_size[0]->setText(PanelNumber(box ? o->boxSize.x : o->plane.x));
        if (box)
            m_size[1]->setText(PanelNumber(o->boxSize.y));
        m_size[2]->setText(PanelNumber(box ? o->boxSize.z : o->plane.z));
        m_divLong->setValue(o->divLong);
        m_divShort->setValue(o->divShort);
        applyLongSideRule(box ? o->boxSize.x == o->boxSize.y && o->boxSize.y == o->boxSize.z
                              : o->plane.x == o->plane.z);
    } else if (o->kind == C3DObject::kKindCamera) {
        // The slider holds whole degrees from 30 to 135, so 62.5 puts it at 62 while the label
        // shows 62.5. With m_updating set, onSlider does not write the 62 into the renderer.
        m_fov->setValue(int(o->camera.angle));
        m_fovLabel->setText(PanelDegrees(o->camera.angle));
        m_default->setChecked(o->defaultCamera);
        // The default camera cannot be unticked; another camera takes the role over by being
        // ticked.
        m_default->setEnabled(!o->defaultCamera);
        updateUpdateButton();
    }
    m_updating = false;
}

// The button is enabled while the viewport's view differs from the one stored in the camera
// object, so this must be called after either changes.
void Widget3DPanelProp::updateUpdateButton()
{
    const C3DObject* o = current();
    if (o && o->kind == C3DObject::kKindCamera)
        m_update->setEnabled(!m_panel->renderer().CameraEquals(o->camera));
}

// Reads back the whole group of controls, whichever was edited, starting from the object's present
// sizes so that an unusable text keeps the old value.
void Widget3DPanelProp::onEditControl()
{
    C3DObject* o = current();
    if (m_updating || !o)
        return;
    m_updating = true;
    if (o->kind == C3DObject::kKindBox) {
        TVector3 size = o->boxSize;
        PanelSizeOf(m_size[0], size.x);
        PanelSizeOf(m_size[1], size.y);
        PanelSizeOf(m_size[2], size.z);
        // Before the divisions are read, so that a long division reset to 1 is what the object
        // gets.
        applyLongSideRule(size.x == size.y && size.y == size.z);
        o->divLong = m_divLong->value();
        o->divShort = m_divShort->value();
        o->SetBox(size.x, size.y, size.z);
    } else if (o->kind == C3DObject::kKindPlane) {
        double w = o->plane.x, d = o->plane.z;
        PanelSizeOf(m_size[0], w);
        PanelSizeOf(m_size[2], d);
        applyLongSideRule(w == d);
        o->divLong = m_divLong->value();
        o->divShort = m_divShort->value();
        // The plane's nx and nz have no control here and are passed back unchanged.
        o->SetPlane(w, d, o->plane.nx, o->plane.nz);
    }
    m_updating = false;
    Widget3D* viewport = m_panel->dialog()->viewport();
    viewport->redraw();
    m_panel->list()->update();
    viewport->controller().SetChanged(true);
}

// Changes the viewport's renderer and not the camera object; onButton stores the view.
void Widget3DPanelProp::onSlider(int value)
{
    C3DObject* o = current();
    if (m_updating || !o)
        return;
    if (o->kind == C3DObject::kKindCamera) {
        m_fovLabel->setText(PanelDegrees(value));
        m_panel->renderer().fieldOfView = value;
        updateUpdateButton();
    }
    m_panel->dialog()->viewport()->redraw();
}

void Widget3DPanelProp::onCheck(bool)
{
    C3DObject* o = current();
    if (m_updating || !o)
        return;
    if (o->kind == C3DObject::kKindCamera) {
        // The slot hangs on clicked, which setChecked does not emit, so m_updating need not be
        // raised here.
        m_default->setChecked(true);
        m_default->setEnabled(false);
        C3DObjectList& list = m_panel->objects();
        list.SetDefaultCamera(list.GetCurrentIndex());
        m_panel->list()->update();
    }
    m_panel->dialog()->viewport()->redraw();
}

void Widget3DPanelProp::onButton(bool)
{
    C3DObject* o = current();
    if (m_updating || !o)
        return;
    if (o->kind == C3DObject::kKindCamera) {
        o->camera = m_panel->renderer().GetCamera();
        o->RebuildMesh();
        updateUpdateButton();
        m_panel->list()->update();
    }
    m_panel->dialog()->viewport()->redraw();
}

// ---- The panel ----

Widget3DPanel::Widget3DPanel(Dialog3D* dialog) : QWidget(dialog), m_dialog(dialog)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Ignored);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    m_prop = new Widget3DPanelProp(this);
    m_list = new Widget3DPanelList(this);
    m_toolBar = new QToolBar(this);
    const int icon = ScaleByDpiCeil(20);
    m_toolBar->setIconSize(QSize(icon, icon));
    // The entries stand in the order of the kAction values, which index both this table and
    // m_actions.
    static const struct {
        const char* icon;
        int text;
        void (Widget3DPanel::*slot)();
    } kActions[kActionCount] = {
        {":/images/3d_add_box", 20, &Widget3DPanel::onAddBox},
        {":/images/3d_add_plane", 21, &Widget3DPanel::onAddPlane},
        {":/images/3d_add_camera", 22, &Widget3DPanel::onAddCamera},
        {":/images/icon_copy", 24, &Widget3DPanel::onDuplicate},
        {":/images/icon_trash", 23, &Widget3DPanel::onDelete},
    };
    for (int i = 0; i < kActionCount; ++i) {
        if (i == kActionDuplicate || i == kActionDelete)
            m_toolBar->addSeparator();
        m_actions[i] = newIconAction(QLatin1String(kActions[i].icon), tr3D(kActions[i].text), this);
        m_toolBar->addAction(m_actions[i]);
        const auto slot = kActions[i].slot;
        connect(m_actions[i], &QAction::triggered, this, [this, slot](bool) { (this->*slot)(); });
    }
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setFocusPolicy(Qt::NoFocus);
    connect(m_ok, &QPushButton::clicked, dialog, [dialog](bool) { dialog->onButtonOk(); });
    layout->addWidget(m_prop);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_ok);
}

QSize Widget3DPanel::sizeHint() const { return QSize(ScaleByDpiCeil(220), ScaleByDpiCeil(200)); }

// The viewport holds the objects and the renderer, so it must exist before these are called.
C3DObjectList& Widget3DPanel::objects() const { return m_dialog->viewport()->objects(); }
C3DRenderer& Widget3DPanel::renderer() const { return m_dialog->viewport()->renderer(); }

// The stage floor can be neither duplicated nor deleted. Adding and duplicating also need the
// count to be below kMaxObjects.
void Widget3DPanel::updateActions()
{
    const C3DObjectList& list = objects();
    const C3DObject* current = list.GetCurrent();
    const bool room = list.GetCount() < C3DObjectList::kMaxObjects;
    const bool floor = current && current->IsStageFloor();
    for (int i : {kActionBox, kActionPlane, kActionCamera})
        m_actions[i]->setEnabled(room);
    m_actions[kActionDuplicate]->setEnabled(current && room && !floor);
    m_actions[kActionDelete]->setEnabled(current && !floor);
}

// For use after the list has gained or lost an object. The scroll range is fitted to the new count
// before the list repaints, since that can move the scroll position.
void Widget3DPanel::objectsChanged()
{
    Widget3D* viewport = m_dialog->viewport();
    viewport->redraw();
    m_list->updateScrollRange();
    m_list->update();
    m_prop->showObject();
    updateActions();
    viewport->controller().SetChanged(true);
}

// Runs after each press in the list and after a drop that moved an object. The viewport is redrawn
// because a press can toggle visibility or change the camera, and the cursor is chosen anew
// because it depends on the current object.
void Widget3DPanel::listPressed()
{
    m_list->update();
    m_dialog->viewport()->redraw();
    m_prop->showObject();
    updateActions();
    m_dialog->updateStatusText();
    m_dialog->viewport()->updateCursor();
}

void Widget3DPanel::onAddBox()
{
    if (objects().AddNamedBox())
        objectsChanged();
}

void Widget3DPanel::onAddPlane()
{
    if (objects().AddNamedPlane())
        objectsChanged();
}

void Widget3DPanel::onAddCamera()
{
    if (objects().AddNamedCamera(renderer()))
        objectsChanged();
}

void Widget3DPanel::onDuplicate()
{
    int index = -1;
    if (objects().DuplicateIfAllowed(index))
        objectsChanged();
}

// The list has the last word: when it refuses, nothing is redrawn and the stage is not marked as
// changed.
void Widget3DPanel::onDelete()
{
    if (objects().DeleteIfAllowed())
        objectsChanged();
}
