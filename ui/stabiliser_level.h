#pragma once
// The stabiliser level of an entry of the tool options' stabiliser choice.

// i for i up to 40, then steps of ten: 41 gives 50, 43 gives 70.
int StabiliserLevelFromIndex(int index);
