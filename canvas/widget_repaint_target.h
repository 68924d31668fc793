#pragma once
// The canvas widget as a repaint target: QWidget::repaint of each rectangle.

#include <QWidget>

#include "canvas/repaint_target.h"

class CWidgetRepaintTarget : public CRepaintTarget {
public:
    explicit CWidgetRepaintTarget(QWidget* widget) : m_widget(widget) {}
    void Repaint(const QRect& rect) override
    {
        if (m_widget)
            m_widget->repaint(rect);
    }

private:
    QWidget* m_widget = nullptr;  // not owned
};
