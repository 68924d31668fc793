#pragma once
// The shown symmetry: the one symmetry the canvas overlays draw guides for, a copy of the brush symmetry or
// of the shape symmetry of the current tool (off for other tools). Set and read on the user-interface
// thread.

#include "tools/base/symmetry.h"

CSymmetry& ShownSymmetry();
// The same record under the main window's name (its applySymmetry writes it).
inline CSymmetry& activeSymmetry() { return ShownSymmetry(); }
// A copy of symmetry, or off (mode 0) for null.
void SetShownSymmetry(const CSymmetry* symmetry);
