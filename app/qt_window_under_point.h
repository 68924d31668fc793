#pragma once
// The window-under-point provider on Qt widgets: window handles are QWidget pointers.

#include "canvas/base/window_under_point.h"

// The widget under the client point of window mapped to the screen (the cursor position without a
// window); null when none is there.
TWindowHandle QtWindowUnderPoint(TWindowHandle window, double x, double y);
