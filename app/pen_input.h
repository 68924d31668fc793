#pragma once
// The pen-input handler's hook on each canvas window: an event filter that passes every event on.

class QWidget;

// Called by every canvas window's constructor with itself.
void hookCanvasWindow(QWidget* canvas);
