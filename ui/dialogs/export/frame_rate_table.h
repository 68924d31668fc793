#pragma once
// The twelve playback speeds that the animation combos offer, 60 fps down to 1 fps, over one literal table.
// Offers: fillFpsCombo (fill a combo and select 8 fps), fpsOfComboIndex (index to frames per second, 8
// outside the table), selectFpsInCombo (select the item of a rate of the table), and for other readers of
// the same table fpsItemText and kFpsTableCount. The item texts are not translated.

#include <QString>

class QComboBox;

constexpr int kFpsTableCount = 12;
// The row a fresh combo shows: " 8 fps (125 ms)".
constexpr int kFpsDefaultIndex = 5;

// At most 20 visible items, the twelve items appended in table order, index 5 selected.
void fillFpsCombo(QComboBox* combo);
// The frames per second of the row; any index outside 0..11 gives 8.
int fpsOfComboIndex(int index);
// The row of a rate of the table, else -1.
int fpsTableIndexOf(int fps);
// Selects the item of the rate when it is one of the table's; any other rate leaves the selection alone.
void selectFpsInCombo(QComboBox* combo, int fps);
// The item text of a row ("60 fps (16 ms)" .. " 1 fps (1000 ms)"); empty outside the table.
QString fpsItemText(int index);
