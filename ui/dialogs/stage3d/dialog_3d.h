#pragma once
// The 3D stage editor: one window for the run (destroyed with the main window that made it), with the
// tool bar, the viewport with its hint and the object panels. It edits copies of a stage material's
// objects and camera; the opener stores them back under one undo step when the editor is accepted.

#include <QDialog>

class CDocument;
class CMaterial;
class CUndoManager;
class QAction;
class QLabel;
class QToolBar;
class Widget3D;
class Widget3DPanel;

class Dialog3D : public QDialog {
    Q_OBJECT
public:
    enum : int {
        kActionCamera = 0,
        kActionSelect,
        kActionMove,
        kActionRotate,
        kActionMerge,
        kActionGround,
        kActionCount
    };

    // The one editor, built on first use (again after the main window it belonged to is gone).
    static Dialog3D* instance();
    // The editor when one exists, else null.
    static Dialog3D* existingInstance();
    ~Dialog3D() override;

    QSize sizeHint() const override;
    void loadStage(CMaterial& material);
    void storeStage(CMaterial& material);
    void updateStatusText();

    Widget3D* viewport() const { return m_viewport; }
    Widget3DPanel* panel() const { return m_panel; }
    QLabel* hint() const { return m_hint; }
    QToolBar* toolBar() const { return m_toolBar; }
    QAction* action(int which) const { return m_actions[which]; }

    // Every rejection (Esc, the close button, Cancel) asks first while the stage was changed.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

public slots:
    void onButtonOk();
    void onActionCamera(bool checked);
    void onActionSelect(bool checked);
    void onActionMove(bool checked);
    void onActionRotate(bool checked);
    void onActionMerge(bool checked);
    void onActionGround(bool checked);

private:
    Dialog3D();
    void chooseTool(int which);

    QToolBar* m_toolBar;
    Widget3D* m_viewport;
    Widget3DPanel* m_panel;
    QLabel* m_hint;
    QAction* m_actions[kActionCount];
};

// The opener's part for a stage material of a layer: the editor loaded and run; when accepted, one
// "Vector(3D)" step for the material, the stage stored and the material re-rendered. True when accepted.
bool edit3DStage(CDocument& document, CUndoManager& undo, int layerIndex, int objectIndex, CMaterial& material);
