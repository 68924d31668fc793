#include "app/pen_input.h"

// The pen-input handler comes later; until then a canvas window is not hooked.
void hookCanvasWindow(QWidget*) {}
