#pragma once
// The stabiliser level scale of the brush control's slider and its setting: levels 0 to 40 in steps of 1,
// then 50, 60, 70 ... in steps of 10. The slider form starts at 1.

// i for i <= 40, else 10 i - 360 (41 gives 50).
int StabiliserFromIndex(int index);
// v for v <= 40, else (v - 40) / 10 + 40 (integer division).
int StabiliserToIndex(int value);
// i - 1 for i <= 41, else 10 i - 370.
int StabiliserFromSlider(int slider);
// v + 1 for v <= 40, else (v - 40) / 10 + 41.
int StabiliserToSlider(int value);
