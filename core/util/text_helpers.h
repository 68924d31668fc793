#pragma once
// Conversions between values and text for the XML files and the numbers shown on screen, the date
// strings stored in documents, and the narrow/wide string conversions of the file code.
// Narrow strings are std::string holding UTF-8 (or ASCII); wide strings are QString.

#include <QString>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// ---- Values to text ----

std::string BoolToString(bool b);  // "true" / "false"
std::string IntToString(int32_t n);
QString IntToWString(int32_t n);
// %g with 6 significant digits; an exponent has a sign and at least three digits (1e+006). The
// text never depends on the C locale, nor does DoubleToStringFixed's.
std::string DoubleToString(double x);
// At most `decimals` decimals and no needless ones: (2.5, 3) -> "2.5", (3.0, 2) -> "3",
// (1.999999, 2) -> "2.00"; a negative count gives the truncated integer.
std::string DoubleToStringFixed(double x, int32_t decimals);
QString DoubleToWString(double x, int32_t decimals);
// Upper-case hex of the value as unsigned 32-bit, zero-filled to at least `minimumDigits` (at most 32).
std::string IntToHexString(int32_t value, int32_t minimumDigits);
std::string ByteToHexLower(int32_t n);       // two lower-case digits of the low byte
std::string ColorToHexString(uint32_t argb);  // "#RRGGBB", alpha not written

// ---- Dates ----

// Local date and time as 2016-03-01T09:05:07; empty when the time cannot be converted.
std::string FormatDateTime(time_t t);
inline std::string TimeToIsoString(time_t t) { return FormatDateTime(t); }
std::string FormatDate(int32_t year, int32_t month, int32_t day, const std::string& separator);
// The separator goes between minute and second; hour and minute are always joined by ':'.
std::string FormatTime(int32_t hour, int32_t minute, int32_t second, const std::string& separator);
// Zero-pads values from 0 up to widths of at most 4.
std::string PadNumber(int32_t value, int32_t width);

// ---- Text to values ----

// true for exactly "true", false for exactly "false", `defaultValue` for anything else.
bool ParseBool(const std::string& text, bool defaultValue);
bool ParseBoolOrFalse(const std::string& text);
bool IsHexString(const std::string& text);  // true for an empty text
// Hex digits, most significant first, modulo 2^32; a character that is not a hex digit counts as 1.
uint32_t ParseHex(const std::string& text);
inline uint32_t HexStringToInt(const std::string& text) { return ParseHex(text); }
// A real: optional sign, digits, optional fraction and exponent, making up the whole text. Empty text
// and a non-finite number ("nan", "inf") give 0; text that does not parse gives 0 and sets *ok to
// false (ok is never set to true, so one flag can collect a series of reads).
double ParseDouble(const std::string& text, bool* ok = nullptr);
// "#RRGGBB" (any first character) or "RRGGBB" to opaque 0xFFRRGGBB; 0xFF000000 for anything else.
uint32_t ParseHexColor(const std::string& text);
// The colour text of brush files: "#RRGGBB" upper case; read as ParseHexColor.
inline std::string ColourToText(uint32_t colour) { return ColorToHexString(colour); }
inline uint32_t ColourFromText(const std::string& text) { return ParseHexColor(text); }
// Pieces between delimiters; an empty text gives none, a trailing delimiter adds no empty piece,
// an empty delimiter gives the whole text as one piece.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter);

// ---- Wide strings ----

QString Utf8ToWString(const std::string& utf8);
inline QString Utf8ToWide(const std::string& utf8) { return Utf8ToWString(utf8); }
QString MakeWString(const char16_t* text);  // up to the terminating zero; null gives an empty string
QString WStringConcat(const QString& first, const char16_t* second);
QString ConcatUtf8(const QString& first, const char* utf8);
