#pragma once
// The size fields of the canvas-size and image-size dialogs: four units ("pixel", "%" of the initial size,
// "cm" and "inch" at a resolution), a field's text to pixels and pixels back to text.

#include <QString>

class QComboBox;

enum : int { kSizeFieldPixel = 0, kSizeFieldPercent = 1, kSizeFieldCm = 2, kSizeFieldInch = 3 };
constexpr int kSizeFieldMaxPixels = 20000;

// "pixel", "%", "cm", "inch", in that order.
void fillSizeUnitCombo(QComboBox* combo);
// The text as a decimal number (the interface locale's or the C form); false when it is none.
bool readSizeDecimal(const QString& text, double& value);
// The text of a field in that unit to pixels: decimals truncated after the conversion, "%" of initial,
// "cm" and "inch" at dpi; a text that is no number gives 0; the result held within 1..20000.
int sizeTextToPixels(const QString& text, int unit, int initial, int dpi);
// Pixels in that unit: whole pixels and percents (of initial, truncated), cm and inch with two decimals
// (0.00 when dpi is 0 or less).
QString pixelsToSizeText(int pixels, int unit, int initial, int dpi);
// The value with two decimals in fixed notation.
QString sizeTextFixed2(double value);
