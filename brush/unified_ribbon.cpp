#include "brush/unified_ribbon.h"

// The quad mapping of the strip is not in place yet: ribbons draw nothing.
bool DrawUnifiedRibbon8(const TUnifiedRibbon&, koru::CImageTile<koru::CImage16, 128>&) { return false; }
bool DrawUnifiedRibbon32(const TUnifiedRibbon&, koru::CImageTile<koru::CImage64, 128>&) { return false; }
