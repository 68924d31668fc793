#pragma once
// Sizes typed in a unit: the unit combos' three units (0 pixel, 1 cm, 2 inch), the conversion of an edit's
// text into pixels and of pixels into an edit's text, and the rule for a typed resolution. Shared by the
// size pages of the new-image dialog and the other dialogs that take a size in a unit.

#include <QString>

class QComboBox;
class QLineEdit;

enum : int { kSizeUnitPixel = 0, kSizeUnitCm = 1, kSizeUnitInch = 2 };
// The largest side a size edit gives, in pixels.
constexpr int kMaxSizePixels = 20000;
// A typed resolution is held within this range.
constexpr int kMinTypedDpi = 1;
constexpr int kMaxTypedDpi = 2400;

// Appends "pixel", "cm" and "inch" (not translated).
void fillUnitCombo(QComboBox* combo);

// The resolution of a text: its decimal integer value held within 1..2400; a text that is no number
// gives 1.
int resolutionFromText(const QString& text);

// Updates value from the edit's text read in the unit kind at the resolution (already within 1..2400):
// - pixel: the text as a decimal integer; above 20000 the value is 20000 and the edit is rewritten to
//   "20000"; no lower bound;
// - cm, inch: the text as a decimal number, converted and truncated to whole pixels, held within 1..20000;
//   the text stays as typed.
// A text that does not parse, or another kind, leaves value as it was.
void pixelsFromEdit(int& value, int resolution, int kind, QLineEdit* edit);
// The pixel count of a text in the unit kind, by the rules of pixelsFromEdit (edit text never rewritten);
// false, with pixels unchanged, where pixelsFromEdit would change nothing.
bool pixelsFromText(const QString& text, int resolution, int kind, int& pixels);

// Writes pixels into the edit in the unit kind: pixel as the decimal number, cm and inch truncated to two
// decimals and written shortest ("21", "29.69"). Another kind writes nothing.
void showPixelsInUnit(int pixels, int resolution, int kind, QLineEdit* edit);
// The text showPixelsInUnit writes; empty for another kind.
QString pixelsInUnitText(int pixels, int resolution, int kind);
