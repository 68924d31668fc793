/*
 * Converts stabiliser levels to and from indices and slider positions, with the step changing
 * above 40: index 41 and slider 42 both give 50.
 */
#include "canvas/base/stabiliser_scale.h"

int StabiliserFromIndex(int index) { return index <= 40 ? index : 10 * index - 360; }
// Values between steps go down: 59 gives 41, as 50 does.
int StabiliserToIndex(int value) { return value <= 40 ? value : (value - 40) / 10 + 40; }
int StabiliserFromSlider(int slider) { return slider <= 41 ? slider - 1 : 10 * slider - 370; }
int StabiliserToSlider(int value) { return value <= 40 ? value + 1 : (value - 40) / 10 + 41; }
