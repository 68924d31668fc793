#pragma once
// The four button icons of the curve ruler's editing box, loaded once at start-up and read by its overlay.

#include <QImage>

enum : int { kCurveIconClose = 0, kCurveIconMirror = 1, kCurveIconUpDown = 2, kCurveIconRotate = 3, kCurveIconCount = 4 };

// The icon of a slot; a null image outside 0..3 and before it is loaded.
const QImage& CurveRulerIcon(int slot);
void SetCurveRulerIcon(int slot, const QImage& image);
// Reads ":/images/curve_close.png", "curve_mirror.png", "curve_updown.png" and "curve_rotate.png" into the
// slots; a picture that cannot be read leaves its slot null. True when all four were read.
bool LoadCurveRulerIcons();
