#pragma once
// Whether the chosen window style is a dark one: the code editor's line highlight and the highlighter's
// colours follow it.

#include "canvas/base/style_colors.h"

inline bool isDarkStyle() { return IsDarkStyle(); }
