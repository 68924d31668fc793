/*
 * Fills the preview image with opaque white, whatever the gradient.
 */
#include "ui/gradient_preview.h"

#include "core/image/image.h"

void paintGradientPreview(koru::CImage32& image, const CPaintContext&, const CGradient&) { image.Fill(0xFFFFFFFFu); }
