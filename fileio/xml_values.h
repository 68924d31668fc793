#pragma once
// Text forms of the values in the XML files and an attribute reader that never fails hard: a missing,
// empty or non-finite value reads as the attribute's default, and a value that is not a number reads as
// the default too while the reader remembers that the element held a bad value.

#include <cstdint>
#include <string>

class TiXmlElement;

// Decimal integers within the 32-bit range, nothing else (an optional sign); false for any other text.
bool TryParseInt(const std::string& text, int32_t* out);
// Whatever a C++ double literal without suffix allows, the whole text; false for any other text.
bool TryParseDouble(const std::string& text, double* out);
// Empty text gives the default; text that is not a number gives the default and sets *failed.
int32_t ParseIntOr(const std::string& text, int32_t defaultValue, bool* failed = nullptr);
double ParseDoubleOr(const std::string& text, double defaultValue, bool* failed = nullptr);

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
    bool Failed() const { return m_failed; }
    void MarkFailed() { m_failed = true; }

private:
    const TiXmlElement* m_element;
    bool m_failed = false;
};
