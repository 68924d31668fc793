#pragma once
// The gradient preview painter, in its least form until the gradient dialogs exist: the image is plain
// white.

class CGradient;
class CPaintContext;

namespace koru {
class CImage32;
}

// The gradient across the image with the paint context's foreground and background colours.
void paintGradientPreview(koru::CImage32& image, const CPaintContext& paint, const CGradient& gradient);
