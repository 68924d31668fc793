#pragma once
// The display scale: the screen's logical DPI / 96, one value for the process. The application sets it
// from the screen at start-up; tests set it directly. 1.0 until set. Any thread may read it.

namespace koru {
class CImage32;
}

// Stores the scale cut into 0.1..3; values that are not finite or not above 0 are ignored.
void SetDisplayScale(double scale);
inline void SetDpiScale(double scale) { SetDisplayScale(scale); }
double GetDisplayScale();
inline double GetDpiScale() { return GetDisplayScale(); }
// The scale cut to an integer, at least 1.
int GetIntScale();

// x times the display scale.
double ScaleByDpi(double x);
// The ceiling of ScaleByDpi(x).
int ScaleByDpiCeil(double x);
// n doubled once for each of scale >= 2, >= 4 and >= 8.
int ScaleByDpiStep(int n);
// Unless the scale is exactly 1: the image resampled in place (area average) to ceil(width x scale) by
// ceil(height x scale). Nothing for null; an image that cannot take the new size is left as it was.
void ScaleImageForDpi(koru::CImage32* image);
