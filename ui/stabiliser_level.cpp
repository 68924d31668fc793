/*
 * Hands the index to the canvas's stabiliser scale, which holds the mapping.
 */
#include "ui/stabiliser_level.h"

#include "canvas/base/stabiliser_scale.h"

int StabiliserLevelFromIndex(int index) { return StabiliserFromIndex(index); }
