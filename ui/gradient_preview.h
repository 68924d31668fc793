#pragma once
// The gradient bar's preview painter: the tool bar preview of ui/dialogs/gradient.

#include "ui/dialogs/gradient/gradient_preview_render.h"

inline void paintGradientPreview(koru::CImage32& image, CPaintContext& paint, const CGradient& gradient)
{
    DrawGradientToolPreview(image, paint, gradient);
}
