// Grow and shrink of a selection's coverage: the square (first) and disc (second) forms of the tiled
// masks.

#include "tools/base/selection.h"

bool ExpandSelectionMask(koru::CImageTile8& mask, int width, TProgressFunc progress)
{
    return mask.ExtendSquare(width, progress);
}

bool ExpandSelectionMask2(koru::CImageTile8& mask, int width, TProgressFunc progress)
{
    return mask.ExtendDisc(width, progress);
}

bool ShrinkSelectionMask(koru::CImageTile8& mask, int width, TProgressFunc progress)
{
    return mask.ShrinkSquare(width, progress);
}

bool ShrinkSelectionMask2(koru::CImageTile8& mask, int width, TProgressFunc progress)
{
    return mask.ShrinkDisc(width, progress);
}

bool GrowCoverage8(koru::CImage8& image, int distance)
{
    if (distance <= 0)
        return true;
    koru::CImageTile8 tiled;
    return tiled.CopyFromImage(image) && ExpandSelectionMask(tiled, distance, nullptr) && tiled.CopyToImage(image);
}
