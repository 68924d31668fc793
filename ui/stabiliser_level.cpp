#include "ui/stabiliser_level.h"

int StabiliserLevelFromIndex(int index) { return index <= 40 ? index : 10 * index - 360; }
