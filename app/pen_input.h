#pragma once
// The pen-input handler's hook on each canvas window: an event filter that turns the window's touch events
// into pointer records for the handler (TabletHandler) and always passes every event on.

#include <vector>

#include "app/windows_tablet_handler.h"

class QTouchEvent;
class QWidget;

// Called by every canvas window's constructor with itself; a window is hooked once.
void hookCanvasWindow(QWidget* canvas);
// The records of a touch event's changed points: pressed as down, moved as update, released as leave
// (touch type, the point's id, its screen position); stationary points give none.
std::vector<TPointerRecord> TouchPointerRecords(const QTouchEvent& event);
