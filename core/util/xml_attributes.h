#pragma once
// Attribute access and child lookup over TinyXML elements, with UTF-8 <-> QString for wide values.
// A null element or node reads as empty (no attribute, no children).

#include <QString>

#include <cstddef>
#include <string>

class TiXmlElement;
class TiXmlNode;

// The attribute's value; empty when it is missing.
std::string GetXmlAttribute(const TiXmlElement* element, const char* name);
// The value decoded from UTF-8; empty when it is missing.
QString GetXmlAttributeW(const TiXmlElement* element, const char* name);
// Sets (or replaces) the attribute with the value encoded as UTF-8.
void SetXmlAttributeW(TiXmlElement* element, const char* name, const QString& value);
// Attribute writers of the file formats: numbers in the locale-free text of text_helpers.h.
void SetXmlText(TiXmlElement* element, const char* name, const std::string& value);
void SetXmlInt(TiXmlElement* element, const char* name, int value);
void SetXmlReal(TiXmlElement* element, const char* name, double value);
void SetXmlBool(TiXmlElement* element, const char* name, bool value);

// The first child element called `name`; null when there is none.
const TiXmlElement* GetXmlFirstChild(const TiXmlNode* node, const char* name);
TiXmlElement* GetXmlFirstChild(TiXmlNode* node, const char* name);
// The index-th (0-based) child element called `name`; null when there are fewer or index < 0.
const TiXmlElement* GetXmlChild(const TiXmlNode* node, const char* name, int index);
TiXmlElement* GetXmlChild(TiXmlNode* node, const char* name, int index);
// The number of child elements called `name`.
int CountXmlChildren(const TiXmlNode* node, const char* name);

class TiXmlDocument;

// Elements nested deeper than this make a text one that does not parse (the parser recurses per level).
constexpr int kMaxXmlNesting = 256;
// True when no element of the text (up to its first NUL) lies more than maxDepth elements deep, as the
// parser will see them: comments, CDATA sections, declarations and quoted attribute values hold no
// elements.
bool XmlNestingWithin(const char* text, int maxDepth = kMaxXmlNesting);
// NUL bytes after the text the parser reads: a multi-byte UTF-8 sequence cut short by the end makes
// TinyXML step up to four bytes on, past the terminating NUL.
constexpr size_t kXmlTextPadding = 8;
// The text up to its first NUL (all the parser will see) followed by kXmlTextPadding NUL bytes.
std::string PaddedXmlText(const char* text, size_t size);
// Parses the text (up to its first NUL) into doc when its nesting is within kMaxXmlNesting; false when it
// is deeper (doc is left empty) or the parser reports an error. The parser reads a padded copy.
bool ParseXmlText(TiXmlDocument& doc, const std::string& text);
// The same over size bytes that need not end in NUL.
bool ParseXmlText(TiXmlDocument& doc, const char* text, size_t size);
