#pragma once
// The right-hand side of the 3D editor: the property panel of the current object, the object list, the
// add / duplicate / delete bar and the "Ok" button. All of them edit the viewport's copy of the stage.

#include <QWidget>

class C3DObject;
class C3DObjectList;
class C3DRenderer;
class Dialog3D;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolBar;
class Widget3DPanel;
class Widget3DPanelList;

class Widget3DPanelProp : public QWidget {
    Q_OBJECT
public:
    explicit Widget3DPanelProp(Widget3DPanel* panel);

    QSize sizeHint() const override;
    // Fills the rows from the current object; nothing without one.
    void showObject();
    // Shows the rows of the kind (box, plane, camera; none for the others) when it is not shown already.
    void showKind(int kind);
    int shownKind() const { return m_kind; }
    // For a current camera: Update is enabled exactly while the camera differs from the viewport's view.
    void updateUpdateButton();

    QLineEdit* sizeEdit(int axis) const { return m_size[axis]; }
    QSpinBox* longSideBox() const { return m_divLong; }
    QSpinBox* shortSideBox() const { return m_divShort; }
    QSlider* fovSlider() const { return m_fov; }
    QLabel* fovLabel() const { return m_fovLabel; }
    QCheckBox* defaultBox() const { return m_default; }
    QPushButton* updateButton() const { return m_update; }
    // Whether the row of the control is shown (the row widget, not the window).
    bool isRowShown(const QWidget* control) const;

public slots:
    void onEditControl();
    void onSlider(int value);
    void onCheck(bool checked);
    void onButton(bool checked);

private:
    C3DObject* current() const;
    // The cube and square rule: the long-side division off (and 1) while the sizes are equal.
    void applyLongSideRule(bool equal);

    Widget3DPanel* m_panel;
    bool m_updating = false;
    int m_kind = -1;
    QWidget* m_rows[8];
    QLineEdit* m_size[3];
    QSpinBox* m_divLong;
    QSpinBox* m_divShort;
    QSlider* m_fov;
    QLabel* m_fovLabel;
    QCheckBox* m_default;
    QPushButton* m_update;
};

class Widget3DPanel : public QWidget {
    Q_OBJECT
public:
    enum : int { kActionBox = 0, kActionPlane, kActionCamera, kActionDuplicate, kActionDelete, kActionCount };

    explicit Widget3DPanel(Dialog3D* dialog);

    QSize sizeHint() const override;
    Dialog3D* dialog() const { return m_dialog; }
    C3DObjectList& objects() const;
    C3DRenderer& renderer() const;
    Widget3DPanelProp* prop() const { return m_prop; }
    Widget3DPanelList* list() const { return m_list; }
    QToolBar* toolBar() const { return m_toolBar; }
    QAction* action(int which) const { return m_actions[which]; }
    QPushButton* okButton() const { return m_ok; }

    // Add while the list has room; duplicate also and delete only off the stage floor.
    void updateActions();
    // After an add, duplicate or delete: viewport, list, properties and actions anew, the changed flag set.
    void objectsChanged();
    // After a press in the list: the list, the viewport, the properties, the actions and the hint.
    void listPressed();

public slots:
    void onAddBox();
    void onAddPlane();
    void onAddCamera();
    void onDuplicate();
    void onDelete();

private:
    Dialog3D* m_dialog;
    Widget3DPanelProp* m_prop;
    Widget3DPanelList* m_list;
    QToolBar* m_toolBar;
    QAction* m_actions[kActionCount];
    QPushButton* m_ok;
};
