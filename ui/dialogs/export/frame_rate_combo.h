#pragma once
// The editable frame-rate list of the animation export dialogs (GIF, APNG, MP4): "60" down to "1", "12"
// current, at most 20 items shown, "fps" beside it. Any text can be typed; it reads back as a rate.

#include <QString>

class QBoxLayout;
class QComboBox;
class QWidget;

// The combo and its "fps" label as one row appended to column.
QComboBox* addFrameRateRow(QWidget* dialog, QBoxLayout* column);
// The rate of a typed text: a decimal whole number held within 1..120; 8 for text that is none.
int parseFrameRate(const QString& text);
int frameRateOf(const QComboBox* combo);
// The rate as the combo's current text.
void setFrameRateText(QComboBox* combo, int frameRate);
