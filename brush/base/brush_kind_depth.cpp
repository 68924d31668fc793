// Which brush kinds can paint on which target depth.

#include "brush/base/brush_kind.h"

bool BrushKindAllowsDepth(EBrushKind kind, int depth)
{
    switch (depth) {
    case 1:
        return kind != kBrushWatercolour && kind != kBrushBlur && kind != kBrushFinger && kind != kBrushMix &&
               kind != kBrushBitmapWc && kind != kBrushScatterWc && kind != kBrushScatterMix;
    case 16:
        return kind == kBrushPen || kind == kBrushAir || kind == kBrushEraser || kind == kBrushEdge ||
               kind == kBrushEdge2 || kind == kBrushUnified;
    case 64:
        // The 64-bit merge has no row for these.
        return kind != kBrushDot && kind != kBrushBlur && kind != kBrushBitmap && kind != kBrushScatter &&
               kind != kBrushClone && kind != kBrushPattern && kind != kBrushRoller;
    default:
        return true;
    }
}
