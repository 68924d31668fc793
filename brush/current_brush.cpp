/*
 * Hands the curve tables over between brushes; when both are the same object, nothing is released
 * first.
 */
#include "brush/current_brush.h"

#include "brush/base/brush_info.h"

void ApplyCurrentBrush(CBrushInfo* previous, CBrushInfo& next, const std::function<void(CBrushInfo&)>& loadImages)
{
    if (previous && previous != &next)
        previous->ReleaseCurveTables();
    next.BuildCurveTables();
    if (loadImages)
        loadImages(next);
}
