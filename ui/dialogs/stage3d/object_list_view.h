#pragma once
// The 3D editor's object list: rows in reverse list order (the top row is the last object), a visibility
// column on the left, a hover and drag state, and the painting of rows with their descriptions.
// C3DObjectListView keeps the state and paints; Widget3DPanelList forwards Qt events to it and owns
// the scroll bar.

#include <QString>
#include <QWidget>

#include "core/image/display_image.h"
#include "core/image/image.h"

class C3DObject;
class C3DObjectList;
class C3DRenderer;
class QScrollBar;
class Widget3DPanel;

// The first line of a row: the kind and its sizes ("Box [100 x 100 x 100 cm]").
QString Describe3DObject(const C3DObject& object);

class C3DObjectListView {
public:
    // What a press did, for the widget's follow-up.
    enum : int { kPressNone = 0, kPressVisibility, kPressSelect };

    C3DObjectListView();

    void SetList(C3DObjectList* list, C3DRenderer* renderer);
    C3DObjectList* List() const { return m_list; }
    // The row area; the image takes this size.
    void Resize(int w, int h);
    void SetScroll(int value) { m_scroll = value; }
    int Scroll() const { return m_scroll; }
    int RowHeight() const;
    int VisibilityWidth() const;
    int Width() const { return m_image.Width(); }
    int Height() const { return m_image.Height(); }

    // The object index of the row under y, or -1.
    int RowAt(int y) const;
    // The object a drag from the press would drop on: only once the mouse is half a row from the press
    // and off the source row, counting half a row towards the drag; -1 for none.
    int DropRowAt(int y) const;

    void MouseMove(int x, int y);
    void MouseLeave();
    // ctrl: the key held. Toggles visibility or makes the row's object current (a camera's view becomes
    // the viewport's) and starts a drag.
    int MouseDown(int x, int y, bool ctrl);
    // Ends the drag; true when it moved an object.
    bool MouseUp();
    // The object whose name a double click at (x, y) edits, or -1. The press that follows acts no more.
    int DoubleClick(int x, int y);

    // Repaints the whole image; ctrl: the key held (the rows a click would toggle).
    void Paint(bool ctrl);
    const koru::CImageView& Image() const { return m_image; }
    bool IsDragging() const { return m_dragging; }
    int Hovered() const { return m_hovered; }

private:
    void PaintRow(koru::CImageView& target, int index, bool ctrl, bool dark);
    int ObjectCount() const;

    C3DObjectList* m_list = nullptr;     // not owned
    C3DRenderer* m_renderer = nullptr;   // not owned
    int m_scroll = 0;
    koru::CImageView m_image;
    koru::CImageView m_rowImage;
    bool m_pressed = false;
    int m_mouseX = -1;
    int m_mouseY = -1;
    int m_pressX = 0;
    int m_pressY = 0;
    bool m_dragging = false;
    int m_source = -1;
    int m_hovered = -1;
    bool m_skipPress = false;
};

class Widget3DPanelList : public QWidget {
    Q_OBJECT
public:
    explicit Widget3DPanelList(Widget3DPanel* panel);

    C3DObjectListView& view() { return m_view; }
    QScrollBar* scrollBar() const { return m_bar; }
    // The scroll range from the object count and the view height.
    void updateScrollRange();

public slots:
    void onScroll(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Widget3DPanel* m_panel;
    QScrollBar* m_bar;
    C3DObjectListView m_view;
};
