#pragma once
// Text forms of the values kept as XML attributes, beside the core's IntToString, DoubleToString,
// BoolToString, IntToHexString, ParseDouble, ParseBool and HexStringToInt, and an attribute reader that
// never fails hard.
//
// The parsers never throw. A text that does not parse gives the default and sets *ok to false; ok is
// never set to true, so one flag can collect the reads of a whole element. An empty text gives the
// default and leaves ok alone, and so does a non-finite real ("nan", "inf"), which reads as absent.

#include <QString>

#include <cstdint>
#include <string>

class TiXmlElement;

// An optional sign and decimal digits within the 32-bit range, nothing else.
int32_t ParseInt(const std::string& text, bool* ok = nullptr);  // empty gives 0
int32_t ParseIntOr(const std::string& text, int32_t defaultValue, bool* ok = nullptr);
double ParseDoubleOr(const std::string& text, double defaultValue, bool* ok = nullptr);
// The same texts as ParseInt and ParseDoubleOr; false (and *out unchanged) for empty or bad text.
bool TryParseInt(const std::string& text, int32_t* out);
bool TryParseDouble(const std::string& text, double* out);

// The geometry form of a real: a whole value (or one within 0.0001 of its integer part) as that
// integer, truncated toward zero; else with 1 or 2 decimals when that is exact, else 3 rounded.
std::string RealToXmlString(double value);

// Anti-alias modes: "each" 0, "on" 1, "off" 2; other codes are written "each", other words read 0.
std::string AntialiasModeToName(int32_t code);
int32_t AntialiasModeFromName(const std::string& text);

// A file name read from XML (a tip image, a texture, a script): its part after the last "/" or "\\".
// Empty when that part is ".", ".." or holds a control character, so that such a name is never loaded.
QString FileNameFromXml(const QString& text);

// Reads an element's attributes: a missing, empty or non-finite value reads as the attribute's default,
// and a value that is not a number reads as the default too while the reader remembers that the element
// held a bad value.
class CXmlAttrReader {
public:
    explicit CXmlAttrReader(const TiXmlElement* element) : m_element(element) {}

    const TiXmlElement* Element() const { return m_element; }
    // The attribute's text; empty when it is absent.
    std::string Text(const char* name) const;
    // The attribute is present and not empty.
    bool Has(const char* name) const { return !Text(name).empty(); }
    int32_t Int(const char* name, int32_t defaultValue);
    // Non-finite values read as absent.
    double Real(const char* name, double defaultValue);
    // "true" and "false"; anything else the default.
    bool Bool(const char* name, bool defaultValue) const;

    // Some numeric attribute read so far was not a number.
    bool Failed() const { return !m_ok; }
    void MarkFailed() { m_ok = false; }

private:
    const TiXmlElement* m_element;
    bool m_ok = true;
};
