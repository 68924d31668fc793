#pragma once
// The object tool's name for a pen layer's stroke records.

#include "objects/base/pen_strokes.h"

using TVectorStroke = TPenStroke;
using CVectorStrokeList = CPenStrokes;
