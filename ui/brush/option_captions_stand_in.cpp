// Stand-in for the option caption table that comes with the brush control bar: rows keep the brush's own
// captions until then. Removed when the table is merged.
#include "ui/brush/widget_brush_edit_option.h"

void setOptionCaptions(const CBrushInfo&, QLabel* const*) {}
