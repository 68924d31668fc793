#pragma once
// The colour code of the colour panel: six upper-case hexadecimal digits of red, green and blue, and the
// reading of a pasted text as one. Qt Core only.

#include <QString>

#include <cstdint>

// Six upper-case hexadecimal digits of red, green and blue; the alpha is ignored.
QString FormatColorCode(uint32_t colour);
// A clipboard text as a colour code: 6 hexadecimal digits, or 7 characters of which the first is dropped
// unseen. On success colour is opaque and digits holds the 6 characters as they stood; otherwise neither is
// touched.
bool ParseColorCodeText(const QString& text, uint32_t* colour, QString* digits);
