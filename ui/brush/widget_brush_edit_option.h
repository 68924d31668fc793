#pragma once
// The option captions of the built-in kinds, shared by the brush editor's option page
// (ui/brush/brush_edit_pages.h) and the brush control bar: translated captions and some tooltips.

class CBrushInfo;
class QLabel;

// Relabels the option rows of the built-in kinds with the editor's texts; rows a kind does not name keep
// the caption they have. captions: the ten caption labels (null entries skipped).
void setOptionCaptions(const CBrushInfo& brush, QLabel* const* captions);
