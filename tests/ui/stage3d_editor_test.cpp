// The 3D stage editor on a canvas with a new 3D layer (floor "Stage" and "Box1"): tool actions, hints and
// cursors, the add / duplicate / delete bar, the property rows, the object list's mouse rules, the close
// and Esc questions, the wheel, OK's one undo step, and the editor's life with the main window.

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <set>

#include "canvas/app_core.h"
#include "canvas/base/main_window_host.h"
#include "canvas/base/view_options.h"
#include "i18n/stage3d_texts.h"
#include "objects/base/material.h"
#include "objects/base/object3d_list.h"
#include "objects/base/renderer3d.h"
#include "objects/base/view3d_controller.h"
#include "ui/dialogs/stage3d/dialog_3d.h"
#include "ui/dialogs/stage3d/dialog_3d_prop.h"
#include "ui/dialogs/stage3d/object_list_view.h"
#include "ui/dialogs/stage3d/widget_3d.h"
#include "ui/dialogs/stage3d/widget_3d_panel.h"

#include "dialog_fixture.h"

namespace {

// The keys that count as held down. The provider set in SetUp reads this set, so a test presses a
// key by inserting it and must clear the set again before steps that expect no key.
std::set<int32_t> g_stage3dKeys;

// Sends one mouse event straight to the widget. sendEvent returns after the handler has run, so a
// check may follow at once. As in real Qt events, a move names no button but reports it as held,
// and a release reports none held. The modifiers stay empty; Ctrl and Space go through
// g_stage3dKeys instead.
void Stage3DMouse(QWidget* widget, QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(p), QPointF(widget->mapToGlobal(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Sends a vertical wheel turn of delta at a fixed point of the widget. Qt counts 120 for one notch
// of a common wheel, and a negative delta is a turn towards the user.
void Stage3DWheel(QWidget* widget, int delta)
{
    QWheelEvent event(QPointF(10, 10), QPointF(widget->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

// Opens the editor on the stage of a fresh 3D layer. Two object lists are in play: stage holds the
// one in the document, while Objects() is the editor's own copy. Edits reach the copy first, so
// tests compare both to see what has been stored.
class Stage3DEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_stage3dKeys.clear();
        // Set before the editor gets its first event, so the keyboard's real state plays no part
        // in the results.
        SetKeyStateProvider([](int32_t key) { return g_stage3dKeys.count(key) != 0; });
        w.AddCanvas(DialogRampImage(800, 600));
        w.Tools()->AddLayer(CToolController::kAdd3D);
        layerIndex = w.Doc()->GetCurrentLayerIndex();
        stage = w.Doc()->GetCurrentLayer()->GetObjectList().GetCurrent();
        ASSERT_NE(stage, nullptr);
        ASSERT_EQ(stage->GetKind(), CMaterial::kKind3D);
        // Adding the layer may leave undo steps; clearing them lets Steps() count from 0 what the
        // editor itself stores.
        w.Undo().Clear();
        // The editor is one shared instance, so loadStage must replace whatever stage an earlier
        // user of it had loaded.
        editor = Dialog3D::instance();
        editor->loadStage(*stage);
        editor->resize(900, 600);
        editor->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The pointer is null when a test has destroyed the main window, and the editor with it.
        if (editor) {
            // The prompt is replaced before hiding because a test may have installed one that
            // refers to its own local variables, which no longer exist here.
            CanvasPrompts().okCancel = [](QWidget*, const QString&) { return true; };
            editor->hide();
        }
        SetKeyStateProvider(nullptr);
    }

    Widget3D* View() const { return editor->viewport(); }
    Widget3DPanel* Panel() const { return editor->panel(); }
    Widget3DPanelProp* Prop() const { return Panel()->prop(); }
    Widget3DPanelList* List() const { return Panel()->list(); }
    // The editor's working copy. Changes made through it do not show in stage.
    C3DObjectList& Objects() const { return View()->objects(); }
    C3DObject* Current() const { return Objects().GetCurrent(); }
    bool Changed() const { return View()->controller().IsChanged(); }
    // Makes an object current without a mouse click. Writing to the list directly bypasses the
    // widgets, so the property rows, the actions, the hint and the cursor are each refreshed by
    // hand; otherwise later checks would read the state of the previous object.
    void Select(int index)
    {
        Objects().SetCurrentIndex(index);
        Objects().SelectOnly(index);
        Prop()->showObject();
        Panel()->updateActions();
        editor->updateStatusText();
        View()->updateCursor();
    }
    // The middle of the row that shows the object.
    QPoint RowPoint(int index, int x = 100) const
    {
        const C3DObjectListView& v = List()->view();
        // Rows run against the list order, with the last object on top. With five objects, index 4
        // is row 0 and index 0 is row 4.
        const int row = Objects().GetCount() - index - 1;
        return QPoint(x, row * v.RowHeight() + v.RowHeight() / 2 - v.Scroll());
    }
    // Presses and releases at the same point, so the click cannot turn into a drag. The default x
    // lies on the name; the tests pass 5 to hit the visibility column.
    void ClickRow(int index, int x = 100)
    {
        Stage3DMouse(List(), QEvent::MouseButtonPress, RowPoint(index, x));
        Stage3DMouse(List(), QEvent::MouseButtonRelease, RowPoint(index, x));
    }

    DialogTestWindow w;
    int layerIndex = -1;
    // Points into the layer's object list. After the editor has stored a stage, the test fetches
    // the material from the document again instead of relying on this pointer.
    CMaterial* stage = nullptr;
    // A QPointer because the main window's end deletes the dialog; it then turns null and TearDown
    // can tell.
    QPointer<Dialog3D> editor;
};

// Walks through tool and object pairs, then camera mode, the Space key and a hide and show. The
// parts build on each other: the change made by the Space orbit is still flagged when the editor
// is hidden at the end.
TEST_F(Stage3DEditorTest, ToolActionsHintsAndCursors)
{
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edit 3D Perspective"));
    EXPECT_TRUE(editor->action(Dialog3D::kActionSelect)->isChecked());
    // New objects go to the end of the list, so the camera gets index 2 after the floor and the
    // box.
    Objects().AddNamedCamera(View()->renderer());
    const int floor = 0, box = 1, camera = 2;
    struct Case {
        int action;  // triggered last; camera mode is switched on only for kActionCamera
        int object;
        int hint;
        Qt::CursorShape cursor;
        int mode;
    };
    // A box can be moved and rotated, with hints 32 and 33. The floor and cameras refuse both
    // tools with the forbidden cursor, and their hints 34 and 35 depend on the object, not on the
    // tool.
    const Case cases[] = {
        {Dialog3D::kActionSelect, box, 30, Qt::ArrowCursor, C3DViewController::kModeSelect},
        {Dialog3D::kActionSelect, floor, 30, Qt::ArrowCursor, C3DViewController::kModeSelect},
        {Dialog3D::kActionMove, box, 32, Qt::SizeAllCursor, C3DViewController::kModeMove},
        {Dialog3D::kActionMove, floor, 34, Qt::ForbiddenCursor, C3DViewController::kModeMove},
        {Dialog3D::kActionMove, camera, 35, Qt::ForbiddenCursor, C3DViewController::kModeMove},
        {Dialog3D::kActionRotate, box, 33, Qt::ArrowCursor, C3DViewController::kModeRotate},
        {Dialog3D::kActionRotate, floor, 34, Qt::ForbiddenCursor, C3DViewController::kModeRotate},
        {Dialog3D::kActionRotate, camera, 35, Qt::ForbiddenCursor, C3DViewController::kModeRotate},
        {Dialog3D::kActionCamera, floor, 31, Qt::OpenHandCursor, C3DViewController::kModeSelect},
    };
    for (const Case& c : cases) {
        Select(c.object);
        editor->action(c.action)->trigger();
        EXPECT_EQ(editor->hint()->text(), tr3D(c.hint)) << c.action << " " << c.object;
        EXPECT_EQ(View()->cursor().shape(), c.cursor) << c.action << " " << c.object;
        EXPECT_EQ(View()->controller().GetMode(), c.mode) << c.action << " " << c.object;
        // The action is a toggle. Left on, it would keep the move and rotate tools locked for the
        // steps below.
        if (c.action == Dialog3D::kActionCamera)
            editor->action(Dialog3D::kActionCamera)->trigger();  // off again
    }

    // Camera mode locks the three tools and gives back the one that was checked.
    editor->action(Dialog3D::kActionRotate)->trigger();
    // While camera mode is on, the controller reports the select mode, although rotate is the tool
    // that comes back afterwards.
    editor->action(Dialog3D::kActionCamera)->trigger();
    EXPECT_FALSE(editor->action(Dialog3D::kActionMove)->isEnabled());
    EXPECT_EQ(View()->controller().GetMode(), C3DViewController::kModeSelect);
    // The open hand closes for as long as the button is down.
    Stage3DMouse(View(), QEvent::MouseButtonPress, QPoint(300, 300));
    EXPECT_EQ(View()->cursor().shape(), Qt::ClosedHandCursor);
    Stage3DMouse(View(), QEvent::MouseButtonRelease, QPoint(300, 300));
    EXPECT_EQ(View()->cursor().shape(), Qt::OpenHandCursor);
    EXPECT_FALSE(Changed()) << "a press without motion changes nothing";
    editor->action(Dialog3D::kActionCamera)->trigger();
    EXPECT_TRUE(editor->action(Dialog3D::kActionMove)->isEnabled());
    EXPECT_EQ(View()->controller().GetMode(), C3DViewController::kModeRotate);

    // Space held in the select tool orbits the camera instead of picking.
    editor->action(Dialog3D::kActionSelect)->trigger();
    Select(box);
    const double pitch = View()->renderer().pitch;
    g_stage3dKeys = {kKeySpace};
    Stage3DMouse(View(), QEvent::MouseButtonPress, QPoint(5, 5));
    // 20 pixels down lower the pitch by 0.2, which is 0.01 per pixel.
    Stage3DMouse(View(), QEvent::MouseMove, QPoint(5, 25));
    Stage3DMouse(View(), QEvent::MouseButtonRelease, QPoint(5, 25));
    g_stage3dKeys.clear();
    EXPECT_EQ(Objects().GetCurrentIndex(), box);
    EXPECT_NEAR(View()->renderer().pitch, pitch - 0.2, 1e-9);
    EXPECT_TRUE(Changed());
    // An exact comparison is right here: the copy took its pitch from the stage and nothing has
    // been written back.
    EXPECT_EQ(stage->Get3DRenderer().pitch, pitch) << "only the copy changes";

    // Hiding starts the next opening in the select tool with camera mode off.
    editor->action(Dialog3D::kActionMove)->trigger();
    editor->action(Dialog3D::kActionCamera)->trigger();
    // The orbit left a change behind, so a question about closing, if asked, is answered with OK.
    CanvasPrompts().okCancel = [](QWidget*, const QString&) { return true; };
    editor->hide();
    editor->show();
    EXPECT_TRUE(editor->action(Dialog3D::kActionSelect)->isChecked());
    EXPECT_FALSE(editor->action(Dialog3D::kActionCamera)->isChecked());
    EXPECT_FALSE(editor->action(Dialog3D::kActionMove)->isChecked());
    EXPECT_TRUE(editor->action(Dialog3D::kActionMove)->isEnabled());
    EXPECT_EQ(View()->controller().GetMode(), C3DViewController::kModeSelect);
    EXPECT_FALSE(Changed()) << "showing clears the changed flag";
}

// Follows one list through adding, duplicating and deleting, then up to its size limit. Names come
// from counters per kind, and among the cameras the default flag has to stay unique.
TEST_F(Stage3DEditorTest, AddDuplicateDeleteWithCountersAndTheDefaultCamera)
{
    const auto act = [&](int which) { Panel()->action(which)->trigger(); };
    act(Widget3DPanel::kActionBox);
    // The layer's own box is also called Box1, as it did not advance the counter. Names are
    // therefore not unique and cannot identify an object.
    EXPECT_EQ(Current()->name, QStringLiteral("Box1")) << "the new layer's counters start at 0";
    act(Widget3DPanel::kActionBox);
    EXPECT_EQ(Current()->name, QStringLiteral("Box2"));
    EXPECT_EQ(Current()->colour, 0xFF40FF40u);
    EXPECT_EQ(Current()->position.y, 0.0);
    EXPECT_TRUE(Changed());
    act(Widget3DPanel::kActionPlane);
    EXPECT_EQ(Current()->name, QStringLiteral("Plane1"));
    EXPECT_EQ(Current()->plane.x, 200.0);

    // A new camera takes over the viewport's view; an unusual 70 shows that the angle was copied.
    View()->renderer().fieldOfView = 70;
    act(Widget3DPanel::kActionCamera);
    const int first = Objects().GetCurrentIndex();
    EXPECT_EQ(Current()->name, QStringLiteral("Camera1"));
    EXPECT_TRUE(Current()->defaultCamera) << "the only camera";
    EXPECT_EQ(Current()->camera.angle, 70.0);
    act(Widget3DPanel::kActionCamera);
    EXPECT_FALSE(Current()->defaultCamera);
    Select(first);
    act(Widget3DPanel::kActionDuplicate);
    // The copy goes right behind its source and keeps the name, without drawing a new number from
    // the counter.
    EXPECT_EQ(Objects().GetCurrentIndex(), first + 1);
    EXPECT_EQ(Current()->name, QStringLiteral("Camera1"));
    EXPECT_FALSE(Current()->defaultCamera) << "one default camera";
    // The floor, the layer's Box1, the added Box1 and Box2, Plane1, Camera1, its copy and the
    // second camera make 8.
    ASSERT_EQ(Objects().GetCount(), 8);

    // Deleting the default camera hands the flag to the first remaining camera.
    Select(first);
    act(Widget3DPanel::kActionDelete);
    EXPECT_TRUE(Objects().GetAt(first)->defaultCamera);
    // The objects behind a deleted one move up, so deleting at the same index twice removes the
    // two cameras that are left.
    for (int n = 0; n < 2; ++n) {
        Select(first);
        act(Widget3DPanel::kActionDelete);
    }
    EXPECT_EQ(Objects().CountOfKind(C3DObject::kKindCamera), 0) << "the last camera may go";

    // The floor is neither duplicated nor deleted.
    Select(0);
    EXPECT_FALSE(Panel()->action(Widget3DPanel::kActionDuplicate)->isEnabled());
    EXPECT_FALSE(Panel()->action(Widget3DPanel::kActionDelete)->isEnabled());
    const int count = Objects().GetCount();
    // Called directly, because triggering a disabled action does nothing. This checks that the
    // slots refuse the floor on their own.
    Panel()->onDuplicate();
    Panel()->onDelete();
    EXPECT_EQ(Objects().GetCount(), count);
    EXPECT_EQ(stage->Get3DObjects().GetCount(), 2) << "the material keeps its stage";

    // A full list: no add or duplicate; delete stays.
    while (Objects().GetCount() < C3DObjectList::kMaxObjects)
        Objects().AddNamedBox();
    // The loop filled the list behind the panel's back; Select refreshes the actions. Index 1 is a
    // box, so deletion is not blocked by the rule for the floor.
    Select(1);
    for (int i : {Widget3DPanel::kActionBox, Widget3DPanel::kActionPlane, Widget3DPanel::kActionCamera,
                  Widget3DPanel::kActionDuplicate})
        EXPECT_FALSE(Panel()->action(i)->isEnabled()) << i;
    EXPECT_TRUE(Panel()->action(Widget3DPanel::kActionDelete)->isEnabled());
    // The slots must hold the limit too, not just the disabled actions.
    Panel()->onAddBox();
    Panel()->onAddCamera();
    Panel()->onDuplicate();
    EXPECT_EQ(Objects().GetCount(), C3DObjectList::kMaxObjects);
}

// Edits the rows of a box, the floor plane and a camera in turn. The rows shown depend on the kind
// of the current object. For boxes and planes the long side division is locked at 1 while the
// sides are equal.
TEST_F(Stage3DEditorTest, PropertyRowsEditsAndTheCubeRule)
{
    Select(1);  // Box1, a 100 cm cube
    EXPECT_TRUE(Prop()->isRowShown(Prop()->sizeEdit(1)));
    EXPECT_FALSE(Prop()->isRowShown(Prop()->fovSlider()));
    EXPECT_EQ(Prop()->sizeEdit(0)->text(), QStringLiteral("100"));
    EXPECT_FALSE(Prop()->longSideBox()->isEnabled());
    EXPECT_EQ(Prop()->longSideBox()->value(), 1);
    EXPECT_FALSE(Changed());

    // setText does not emit editingFinished, so the test calls onEditControl itself to commit the
    // text.
    Prop()->sizeEdit(1)->setText(QStringLiteral("150.5"));
    Prop()->onEditControl();
    EXPECT_EQ(Current()->boxSize.y, 150.5);
    EXPECT_TRUE(Prop()->longSideBox()->isEnabled()) << "no longer a cube";
    EXPECT_EQ(Prop()->longSideBox()->value(), 1);
    EXPECT_TRUE(Changed());
    // The highest vertex has to reach the full 150.5 and not half of it: the box stands on y 0 and
    // is not centred on it.
    double top = -1;
    for (int i = 0; i < Current()->vertices.Count(); ++i)
        top = std::max(top, Current()->vertices.Get(i)->y);
    EXPECT_EQ(top, 150.5) << "the mesh follows the size";
    // Unlike the line edits, the spin box writes its value to the object at once.
    Prop()->longSideBox()->setValue(4);
    EXPECT_EQ(Current()->divLong, 4);

    // Texts that are no size within 0.1 .. 100,000 cm leave the size.
    for (const char* text : {"abc", "", "0", "-5", "0.05", "1e9", "nan", "inf"}) {
        Prop()->sizeEdit(1)->setText(QLatin1String(text));
        Prop()->onEditControl();
        EXPECT_EQ(Current()->boxSize.y, 150.5) << text;
    }
    // Going back to 100 makes the sides equal, which also resets the division of 4 set above to 1.
    Prop()->sizeEdit(1)->setText(QStringLiteral("100"));
    Prop()->onEditControl();
    EXPECT_FALSE(Prop()->longSideBox()->isEnabled()) << "a cube again";
    EXPECT_EQ(Current()->divLong, 1);

    // The floor plane: X and Z, the square rule.
    Select(0);
    EXPECT_TRUE(Prop()->isRowShown(Prop()->sizeEdit(0)));
    EXPECT_FALSE(Prop()->isRowShown(Prop()->sizeEdit(1)));
    EXPECT_EQ(Prop()->sizeEdit(2)->text(), QStringLiteral("273"));
    EXPECT_TRUE(Prop()->longSideBox()->isEnabled());
    EXPECT_EQ(Prop()->longSideBox()->value(), 4);
    // The other side is 364, so the same Z makes the floor square and drops its division from 4 to
    // 1.
    Prop()->sizeEdit(2)->setText(QStringLiteral("364"));
    Prop()->onEditControl();
    EXPECT_EQ(Current()->plane.z, 364.0);
    EXPECT_FALSE(Prop()->longSideBox()->isEnabled());
    EXPECT_EQ(Current()->divLong, 1);

    // A camera: the slider moves the view only; Update stores it. None of these mark a change.
    Objects().AddNamedCamera(View()->renderer());
    // The second camera is not the default one, which keeps its check box enabled for the steps
    // below.
    Objects().AddNamedCamera(View()->renderer());
    const int camera = Objects().GetCount() - 1;
    Select(camera);
    // The size edits above set the flag. Cleared here, it shows at the end whether the camera
    // steps set it.
    View()->controller().SetChanged(false);
    EXPECT_TRUE(Prop()->isRowShown(Prop()->fovSlider()));
    EXPECT_FALSE(Prop()->isRowShown(Prop()->sizeEdit(0)));
    EXPECT_EQ(Prop()->fovLabel()->text(), QStringLiteral("90 deg"));
    EXPECT_FALSE(Prop()->updateButton()->isEnabled());
    EXPECT_TRUE(Prop()->defaultBox()->isEnabled());
    // The view now has 60 while the camera still stores 90; this difference is what enables
    // Update.
    Prop()->fovSlider()->setValue(60);
    EXPECT_EQ(View()->renderer().fieldOfView, 60.0);
    EXPECT_EQ(Current()->camera.angle, 90.0);
    EXPECT_EQ(Prop()->fovLabel()->text(), QStringLiteral("60 deg"));
    EXPECT_TRUE(Prop()->updateButton()->isEnabled());
    Prop()->updateButton()->click();
    EXPECT_EQ(Current()->camera.angle, 60.0);
    EXPECT_FALSE(Prop()->updateButton()->isEnabled());
    // The flag moves here from the other camera, so there is still one default.
    Prop()->defaultBox()->click();
    EXPECT_TRUE(Current()->defaultCamera);
    EXPECT_FALSE(Objects().GetAt(camera - 1)->defaultCamera);
    EXPECT_FALSE(Prop()->defaultBox()->isEnabled()) << "a default camera cannot be unchecked";
    EXPECT_FALSE(Changed());
}

// Drives the list with the mouse on five objects: the floor, two boxes named Box1, a camera at
// index 3 and Box2 on top. The steps depend on each other, as the drag changes the indexes that
// the renaming uses.
TEST_F(Stage3DEditorTest, ListClicksCtrlTogglesDragsAndRenaming)
{
    Objects().AddNamedBox();   // 2
    Objects().AddNamedCamera(View()->renderer());  // 3
    Objects().AddNamedBox();   // 4
    // The objects were added directly to the list, so the widget has to be told about its new
    // height.
    List()->updateScrollRange();
    const C3DObjectListView& v = List()->view();
    EXPECT_EQ(v.RowAt(5), 4) << "the top row is the last object";
    EXPECT_EQ(v.RowAt(v.RowHeight() * 4 + 5), 0);
    EXPECT_EQ(v.RowAt(v.RowHeight() * 5 + 5), -1);

    // A click on the name makes the object current; a camera's view becomes the viewport's.
    View()->renderer().fieldOfView = 45;
    ClickRow(3);
    EXPECT_EQ(Objects().GetCurrentIndex(), 3);
    EXPECT_EQ(View()->renderer().fieldOfView, 90.0) << "the camera's view";
    Objects().GetAt(3)->camera.angle = 100;
    // The camera is already current; a click applies its view again all the same.
    ClickRow(3);
    EXPECT_EQ(View()->renderer().fieldOfView, 100.0);
    EXPECT_EQ(editor->hint()->text(), tr3D(30));

    // The visibility column: one object, or with Ctrl every other object but cameras.
    ClickRow(2, 5);
    EXPECT_FALSE(Objects().GetAt(2)->visible);
    EXPECT_EQ(Objects().GetCurrentIndex(), 3) << "a toggle selects nothing";
    // Each of the other objects is flipped rather than set to a common value: 0 and 4 go from
    // shown to hidden, while 2, hidden by the click before, comes back.
    g_stage3dKeys = {kKeyControl};
    ClickRow(1, 5);
    g_stage3dKeys.clear();
    EXPECT_TRUE(Objects().GetAt(1)->visible) << "the clicked row stays";
    EXPECT_FALSE(Objects().GetAt(0)->visible);
    EXPECT_TRUE(Objects().GetAt(2)->visible);
    EXPECT_TRUE(Objects().GetAt(3)->visible) << "cameras are never toggled";
    EXPECT_FALSE(Objects().GetAt(4)->visible);
    // Without Ctrl, a click in the column of a camera's row leaves its visibility alone as well.
    ClickRow(3, 5);
    EXPECT_TRUE(Objects().GetAt(3)->visible);
    EXPECT_FALSE(Changed()) << "visibility is no change";

    // Drags: under half a row nothing moves; further the object moves to the drop row with its flag.
    const QPoint from = RowPoint(4);
    Stage3DMouse(List(), QEvent::MouseButtonPress, from);
    // Two pixels short of half a row, so the press and release still count as a click.
    Stage3DMouse(List(), QEvent::MouseMove, from + QPoint(0, v.RowHeight() / 2 - 2));
    Stage3DMouse(List(), QEvent::MouseButtonRelease, from + QPoint(0, v.RowHeight() / 2 - 2));
    EXPECT_EQ(Objects().GetAt(4)->name, QStringLiteral("Box2"));
    Stage3DMouse(List(), QEvent::MouseButtonPress, from);
    Stage3DMouse(List(), QEvent::MouseMove, from + QPoint(0, v.RowHeight() + 1));
    // The press was in the middle of the top row, so the pointer is now 1.5 rows and a pixel down.
    // Half a row added gives 2 rows and a pixel, which is row 2, and in a list of five that is
    // also index 2.
    EXPECT_EQ(v.DropRowAt(from.y() + v.RowHeight() + 1), 2) << "half a row counts towards the drag";
    // Runs the paint code while the drag is under way, which the checks around it would not do.
    List()->repaint();
    Stage3DMouse(List(), QEvent::MouseButtonRelease, from + QPoint(0, v.RowHeight() + 1));
    EXPECT_EQ(Objects().GetAt(2)->name, QStringLiteral("Box2"));
    EXPECT_EQ(Objects().GetCurrentIndex(), 2);
    EXPECT_EQ(Objects().GetSelectedIndices(), std::vector<int>{2});
    // Taking Box2 out of index 4 and putting it in at 2 moves the camera from 3 to 4.
    EXPECT_EQ(Objects().GetAt(4)->kind, C3DObject::kKindCamera);
    EXPECT_FALSE(Changed()) << "reordering is no change";

    // A double click on a name renames through the rename dialog; not a change either.
    w.Expect<Dialog3DProp>(QDialog::Accepted, [](Dialog3DProp& d) {
        EXPECT_EQ(d.nameEdit()->text(), QStringLiteral("Box2"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("3D Object Property"));
        d.nameEdit()->setText(QStringLiteral("Crate"));
    });
    const QPoint name = RowPoint(2);
    // Qt delivers a double click as press, release, double click and release, with the double
    // click in place of the second press.
    Stage3DMouse(List(), QEvent::MouseButtonPress, name);
    Stage3DMouse(List(), QEvent::MouseButtonRelease, name);
    Stage3DMouse(List(), QEvent::MouseButtonDblClick, name);
    Stage3DMouse(List(), QEvent::MouseButtonRelease, name);
    EXPECT_EQ(Objects().GetAt(2)->name, QStringLiteral("Crate"));
    EXPECT_FALSE(Changed());
    // In the visibility column a double click toggles once, as its first click.
    const QPoint dot = RowPoint(2, 5);
    const bool visible = Objects().GetAt(2)->visible;
    Stage3DMouse(List(), QEvent::MouseButtonPress, dot);
    Stage3DMouse(List(), QEvent::MouseButtonRelease, dot);
    // Were this to toggle as well, the two flips would cancel out and the object would keep its
    // old visibility.
    Stage3DMouse(List(), QEvent::MouseButtonDblClick, dot);
    Stage3DMouse(List(), QEvent::MouseButtonRelease, dot);
    EXPECT_EQ(Objects().GetAt(2)->visible, !visible);
}

// Checks the row texts on bare objects, without an editor. Sizes have at most two decimals and no
// trailing zeros: 12.345 becomes 12.35 and 0.5 stays. The further arguments of the plane, roof and
// stairway do not appear in the text.
TEST(Stage3DDescriptions, RowTexts)
{
    C3DObject box, plane, camera, roof, stairway;
    box.SetBox(100, 12.345, 0.5);
    plane.SetPlane(200, 150, 1, 1);
    camera.kind = C3DObject::kKindCamera;
    camera.camera.angle = 67.5;
    roof.SetRoof(10, 20, 30, 0.5);
    stairway.SetStairway(90, 18, 25, 4);
    EXPECT_EQ(Describe3DObject(box), QStringLiteral("Box [100 x 12.35 x 0.5 cm]"));
    EXPECT_EQ(Describe3DObject(plane), QStringLiteral("Plane [200 x 150 cm]"));
    EXPECT_EQ(Describe3DObject(camera), QStringLiteral("Camera [67.5 deg]"));
    EXPECT_EQ(Describe3DObject(roof), QStringLiteral("Roof [10 x 20 x 30 cm]"));
    EXPECT_EQ(Describe3DObject(stairway), QStringLiteral("Stairway [90 x 18 x 25 cm]"));
}

TEST_F(Stage3DEditorTest, CloseAndEscAskOnlyAfterAChange)
{
    int asked = 0;
    bool answer = false;
    // Captures by reference, so the loop below can change the answer and reset the count without
    // installing a new prompt.
    CanvasPrompts().okCancel = [&](QWidget*, const QString& text) {
        ++asked;
        EXPECT_EQ(text, QStringLiteral("Close without applying updates?"));
        return answer;
    };
    // Unchanged (renaming and hiding are no change): closes silently.
    Objects().GetAt(1)->name = QStringLiteral("Renamed");
    editor->close();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(editor->isVisible());

    struct Case {
        bool esc;
        bool ok;
    };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        editor->show();
        // Has to follow show(), which clears the flag.
        View()->controller().SetChanged(true);
        asked = 0;
        answer = c.ok;
        if (c.esc) {
            // Sent to the dialog itself, so the result does not depend on which widget has the
            // focus.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(editor, &key);
        } else {
            editor->close();
        }
        EXPECT_EQ(asked, 1) << c.esc;
        EXPECT_EQ(editor->isVisible(), !c.ok) << c.esc << c.ok;
        if (!c.ok) {
            EXPECT_TRUE(Changed()) << "Cancel keeps the changes";
        }
        // After Cancel the editor is still open; hiding it makes the next show() a real opening.
        editor->hide();
    }
    EXPECT_EQ(w.Steps(), 0);
    EXPECT_EQ(stage->Get3DObjects().GetAt(1)->name, QStringLiteral("Box1"));
}

// Counts wheel turns up to whole notches of 120 and checks the distance after each event. The step
// depends on the distance: 20 at 600, but 15 at 580.
TEST_F(Stage3DEditorTest, WheelZoomsInCameraModeWithItsSetting)
{
    C3DRenderer& r = View()->renderer();
    // This turn is dropped and not kept for later. Otherwise the next -60 would complete a notch
    // and move the camera.
    Stage3DWheel(View(), -120);
    EXPECT_EQ(r.distance, 600.0) << "outside camera mode the wheel does nothing";
    editor->action(Dialog3D::kActionCamera)->trigger();
    Stage3DWheel(View(), -60);
    EXPECT_EQ(r.distance, 600.0) << "half a notch waits";
    // -60 and -60 make -120, one notch, and the sum returns to 0.
    Stage3DWheel(View(), -60);
    EXPECT_EQ(r.distance, 580.0) << "a notch down zooms in by one step";
    EXPECT_EQ(View()->wheelSum(), 0);
    // The options belong to the whole application, so the switch is put back right after the one
    // event that needs it.
    CViewOptions& options = CAppCore::Get()->GetViewOptions();
    const bool saved = options.wheelSwitch;
    options.wheelSwitch = true;
    Stage3DWheel(View(), -120);
    options.wheelSwitch = saved;
    EXPECT_EQ(r.distance, 595.0) << "reversed: out by the step at 580";
    EXPECT_TRUE(Changed());
}

TEST_F(Stage3DEditorTest, CompositeBackgroundNeedsAStageRectangle)
{
    editor->action(Dialog3D::kActionMerge)->trigger();
    ASSERT_TRUE(View()->hasBackground());
    const TRect fit = View()->controller().GetFitSize(View()->width(), View()->height());
    EXPECT_EQ(View()->background().Width(), fit.w);
    // A stage rectangle without width leaves nothing to fit the picture to. The editor works on a
    // copy, so it sees the new rectangle after another loadStage.
    stage->GetRect() = TRect(10, 10, 0, 480);
    editor->loadStage(*stage);
    EXPECT_FALSE(View()->hasBackground());
    editor->action(Dialog3D::kActionMerge)->trigger();
    EXPECT_FALSE(View()->hasBackground());
}

// A stage edited while no canvas is open: no background, and a bare stage without a floor.
TEST(Stage3DEditorAlone, NoCanvasGivesNoBackground)
{
    // No AddCanvas here, so there is no picture to use as a background.
    DialogTestWindow w;
    CMaterial material;
    material.MakeStage3D();
    // The box is the one object of this stage and has index 0, where a layer's stage has its
    // floor.
    ASSERT_NE(material.AppendBox(50, 50, 50), nullptr);
    Dialog3D* editor = Dialog3D::instance();
    editor->loadStage(material);
    editor->show();
    editor->action(Dialog3D::kActionMerge)->trigger();
    EXPECT_FALSE(editor->viewport()->hasBackground());
    editor->action(Dialog3D::kActionMove)->trigger();
    // Tries the move tool on a stage without a floor; pressing and releasing in place must not
    // count as a change.
    Stage3DMouse(editor->viewport(), QEvent::MouseButtonPress, QPoint(5, 5));
    Stage3DMouse(editor->viewport(), QEvent::MouseButtonRelease, QPoint(5, 5));
    editor->action(Dialog3D::kActionSelect)->trigger();
    Stage3DMouse(editor->viewport(), QEvent::MouseButtonPress, QPoint(2, 2));
    Stage3DMouse(editor->viewport(), QEvent::MouseButtonRelease, QPoint(2, 2));
    EXPECT_EQ(editor->viewport()->objects().GetCurrentIndex(), 0) << "no floor to fall back on";
    EXPECT_FALSE(editor->viewport()->controller().IsChanged());
    // There is no fixture to do this, so the shared editor is hidden by hand before the window
    // goes.
    editor->hide();
}

// Opens the editor through the layer's properties, first rejected and then accepted, and finally
// undoes the stored step. The handlers given to Expect act as the user while the dialog is open.
TEST_F(Stage3DEditorTest, OkStoresTheStageAsOneUndoStep)
{
    // SetUp has already shown the editor; it is closed so that the call below opens it anew.
    editor->hide();
    // Rejected: nothing stored, no step.
    w.Expect<Dialog3D>(QDialog::Rejected, [](Dialog3D& d) { d.panel()->onAddBox(); });
    MainWindowHost().OpenLayerProperties(layerIndex);
    EXPECT_EQ(stage->Get3DObjects().GetCount(), 2);
    EXPECT_EQ(w.Steps(), 0);

    // Accepted with a camera current: one "Vector(3D)" step, then the stage; object 0 becomes current.
    w.Expect<Dialog3D>(QDialog::Accepted, [](Dialog3D& d) {
        EXPECT_EQ(d.viewport()->objects().GetCount(), 2) << "every opening starts from the stage";
        d.panel()->onAddBox();
        d.viewport()->renderer().yaw = 0.5;
        d.panel()->onAddCamera();
    });
    MainWindowHost().OpenLayerProperties(layerIndex);
    // Fetched from the document again, since storing may have replaced the material that stage
    // points to.
    CMaterial* after = w.Doc()->GetLayer(layerIndex)->GetObjectList().GetCurrent();
    ASSERT_EQ(after->Get3DObjects().GetCount(), 4);
    EXPECT_EQ(after->Get3DObjects().GetCurrentIndex(), 0);
    // 1 and not 2: the box of the rejected opening did not advance the stage's counter.
    EXPECT_EQ(after->Get3DObjects().counters[C3DObjectList::kCountBox], 1);
    EXPECT_EQ(after->Get3DRenderer().yaw, 0.5);
    EXPECT_EQ(w.Steps(), 1);
    EXPECT_EQ(w.LastCaption(), "Vector(3D)");

    w.Undo().Undo(w.Doc(), w.canvas->GetController()->GetView());
    CMaterial* undone = w.Doc()->GetLayer(layerIndex)->GetObjectList().GetCurrent();
    EXPECT_EQ(undone->Get3DObjects().GetCount(), 2);
    // The undo step covers the view as well as the objects.
    EXPECT_EQ(undone->Get3DRenderer().yaw, 0.0);
}

// Ties the editor's life to the main window: it goes with the window, and a new window gets a new
// editor.
TEST_F(Stage3DEditorTest, OneEditorGoneWithItsMainWindow)
{
    EXPECT_EQ(Dialog3D::instance(), editor.data()) << "one editor for the run";
    editor->hide();
    w.window.reset();
    EXPECT_TRUE(editor.isNull());
    // existingInstance only looks, whereas instance() would create an editor here and hide the
    // result.
    EXPECT_EQ(Dialog3D::existingInstance(), nullptr);
    w.window = std::make_unique<MainWindow>();
    QPointer<Dialog3D> again = Dialog3D::instance();
    ASSERT_FALSE(again.isNull());
    w.window.reset();
    EXPECT_TRUE(again.isNull());
}

}  // namespace
