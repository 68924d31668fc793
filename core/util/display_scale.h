#pragma once
// The display scale: the screen's logical DPI / 96, one value for the process. The application sets it
// from the screen at start-up; tests set it directly. 1.0 until set.

// Values that are not finite or not above 0 are ignored.
void SetDisplayScale(double scale);
double GetDisplayScale();

// x times the display scale.
double ScaleByDpi(double x);
// The ceiling of ScaleByDpi(x).
int ScaleByDpiCeil(double x);
// n doubled once for each of scale >= 2, >= 4 and >= 8.
int ScaleByDpiStep(int n);
