#pragma once
// The brush editor's option page for the classic kinds. For now the caption table it shares with the brush
// control bar: the built-in kinds' option rows take translated captions (and some tooltips).

class CBrushInfo;
class QLabel;

// Relabels the option rows of the built-in kinds with the editor's texts; rows a kind does not name keep
// the caption they have. captions: the ten caption labels (null entries skipped).
void setOptionCaptions(const CBrushInfo& brush, QLabel* const* captions);
