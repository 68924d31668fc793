#pragma once
// The gradient editor's painted widgets: the list of the set, the stop strip and the stop's swatch.

#include <QWidget>

#include "ui/dialogs/gradient/gradient_views.h"

class DialogGradEdit;
class QScrollBar;

// The scrollable list of every gradient of the set; a press selects, a drag reorders, a double click
// closes the dialog.
class WidgetGradList : public QWidget {
    Q_OBJECT
public:
    explicit WidgetGradList(DialogGradEdit* dialog, QWidget* parent = nullptr);
    QSize sizeHint() const override;

    // Scroll bar geometry and range, view size, and the row cache reset.
    void relayout();
    // Every cached row given up (after the set changed).
    void emptyCache() { m_view.Cache().Empty(); }
    int selectedRow() const { return m_view.selectedRow; }
    void setSelectedRow(int row) { m_view.selectedRow = row; }
    QScrollBar* scrollBar() const { return m_scroll; }
    CGradListView& view() { return m_view; }
    // The scroll position shared by every list while the program runs.
    static int& storedScroll();

public slots:
    void onSliderChanged(int value);
    void onSliderReleased();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    DialogGradEdit* m_dialog;
    QScrollBar* m_scroll;
    CGradListView m_view;
};

// The stop strip of the selected gradient: a press selects a stop, a drag moves it.
class WidgetGradEdit : public QWidget {
    Q_OBJECT
public:
    explicit WidgetGradEdit(DialogGradEdit* dialog, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    int selectedStop() const { return m_view.selectedStop; }
    void setSelectedStop(int k) { m_view.selectedStop = k; }
    CGradEditView& view() { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DialogGradEdit* m_dialog;
    CGradEditView m_view;
};

// The selected stop's colour; a click on a specific-colour stop opens a colour dialog.
class WidgetGradColor : public QWidget {
    Q_OBJECT
public:
    explicit WidgetGradColor(DialogGradEdit* dialog, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    DialogGradEdit* m_dialog;
};
