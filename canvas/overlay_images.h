#pragma once
// The images the overlays draw with, from the program's resources: the curve ruler's four buttons
// (process-wide, loaded once on first use) and the comic-frame toolbar icons, which the canvas window loads
// into its view's overlay renderer.

#include <QString>

#include "canvas/base/curve_ruler_icons.h"
#include "core/image/image.h"

class COverlayRenderer;

// The image at a resource path (":/images/...") as 0xAARRGGBB; false, leaving image as it was, when it
// cannot be read.
bool LoadOverlayImage(const QString& path, koru::CImage32& image);
// The curve ruler's button icon of a slot (kCurveIconClose...), loaded on the first call from any thread; an
// empty image for a slot outside 0..3 or an icon that could not be read.
const koru::CImage32& GetCurveRulerIcon(int index);
// Loads the five toolbar icons (rotate, up, down, delete, properties) into the renderer.
void LoadToolbarIcons(COverlayRenderer& renderer);
