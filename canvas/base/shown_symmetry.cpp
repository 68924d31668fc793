/*
 * Keeps one shared symmetry, created on first use and overwritten in place.
 */
#include "canvas/base/shown_symmetry.h"

CSymmetry& ShownSymmetry()
{
    static CSymmetry shown;
    return shown;
}

void SetShownSymmetry(const CSymmetry* symmetry)
{
    // Null changes the mode alone; the other fields keep their last values.
    if (symmetry)
        ShownSymmetry() = *symmetry;
    else
        ShownSymmetry().mode = CSymmetry::kOff;
}
