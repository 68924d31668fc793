#pragma once
// Text forms of the values kept as XML attributes, beside the core's IntToString, DoubleToString,
// BoolToString, IntToHexString, ParseDouble, ParseBool and HexStringToInt.
//
// The parsers never throw. A text that does not parse gives the default and sets *ok to false; ok is
// never set to true, so one flag can collect the reads of a whole element. An empty text gives the
// default and leaves ok alone, and so does a non-finite real ("nan", "inf"), which reads as absent.

#include <cstdint>
#include <string>

// An optional sign and decimal digits within the 32-bit range, nothing else.
int32_t ParseInt(const std::string& text, bool* ok = nullptr);  // empty gives 0
int32_t ParseIntOr(const std::string& text, int32_t defaultValue, bool* ok = nullptr);
double ParseDoubleOr(const std::string& text, double defaultValue, bool* ok = nullptr);

// The geometry form of a real: a whole value (or one within 0.0001 of its integer part) as that
// integer, truncated toward zero; else with 1 or 2 decimals when that is exact, else 3 rounded.
std::string RealToXmlString(double value);

// Anti-alias modes: "each" 0, "on" 1, "off" 2; other codes are written "each", other words read 0.
std::string AntialiasModeToName(int32_t code);
int32_t AntialiasModeFromName(const std::string& text);
