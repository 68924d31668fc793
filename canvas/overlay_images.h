#pragma once
// The images the overlays draw with, from the program's resources: the curve ruler's four buttons
// (process-wide, loaded once on first use) and the comic-frame toolbar icons, which the canvas window loads
// into its view's overlay renderer.

#include <QString>

#include "core/image/image.h"

class COverlayRenderer;

enum : int { kCurveIconRotate = 0, kCurveIconUpDown = 1, kCurveIconMirror = 2, kCurveIconClose = 3 };

// The image at a resource path (":/images/...") as 0xAARRGGBB; false, leaving image as it was, when it
// cannot be read.
bool LoadOverlayImage(const QString& path, koru::CImage32& image);
// The curve ruler's button icon i (0..3), loaded on the first call from any thread; an empty image for an
// index outside 0..3 or an icon that could not be read.
const koru::CImage32& GetCurveRulerIcon(int index);
// Loads the curve ruler's icons now (the application calls it at start-up); later calls do nothing.
inline void LoadCurveRulerIcons() { GetCurveRulerIcon(0); }
// Loads the five toolbar icons (rotate, up, down, delete, properties) into the renderer.
void LoadToolbarIcons(COverlayRenderer& renderer);
