#pragma once
// Where the canvas controller sends the repaints of the dirty regions: the canvas widget, or a recorder in
// tests. A repaint paints at once, so it is called with no lock held.

#include <QRect>

class CRepaintTarget {
public:
    virtual ~CRepaintTarget() = default;
    virtual void Repaint(const QRect& rect) = 0;
};
