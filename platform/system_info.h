#pragma once
// What the program asks of the system beyond Qt's widgets: the primary screen's logical DPI, the system's
// colour profile folder and the version answers of the platform layer.

#include <QString>

// The primary screen's logical horizontal DPI; 0 without a screen (no GUI application).
double PrimaryScreenLogicalDpiX();
// The interface scale of a logical DPI: the DPI cut to an integer, divided by 96 (not clamped).
double UiScaleForDpi(double dpi);
// The scale of the primary screen handed to the display scale (which clamps it to 0.1..3); nothing without
// a screen. Returns the scale now in force.
double ApplyPrimaryScreenDisplayScale();

// The system's colour profile folder: the first existing one of the colour engine's list
// (GetColorDirectory), with a trailing '/'; empty when there is none.
QString SystemColorFolder();

// The OS version number sent in the web service's request field: 0 from this layer.
int OsVersionRequestField();
// Whether the system's pointer messages for pen and touch can be read: never here (the pen comes through
// Qt's tablet events, touch through Qt's touch events).
bool IsPointerInputAvailable();
// Whether windows can be given a dark title bar by the program: never here.
bool IsDarkTitleBarAvailable();
