#pragma once
// Which window lies under a point: the tablet path asks it at the first sample of a stroke, so that a pen
// pressed over a floating panel does not draw into the canvas below it. Windows are opaque handles of the
// user interface; the user interface installs the provider (on Qt, QApplication::widgetAt of the point
// mapped to the screen). Without a provider no window is found.

using TWindowHandle = void*;
// The window under the client point (x, y) of window; null when none is found.
using TWindowUnderPointFunc = TWindowHandle (*)(TWindowHandle window, double x, double y);

// Null removes the provider.
void SetWindowUnderPointProvider(TWindowUnderPointFunc provider);
TWindowHandle WindowUnderPoint(TWindowHandle window, double x, double y);
