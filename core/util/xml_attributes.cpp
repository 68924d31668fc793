#include "core/util/xml_attributes.h"

#include "core/util/text_helpers.h"

#include <tinyxml.h>

#include <string>

std::string GetXmlAttribute(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? std::string(value) : std::string();
}

QString GetXmlAttributeW(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

void SetXmlAttributeW(TiXmlElement* element, const char* name, const QString& value)
{
    if (element)
        element->SetAttribute(name, value.toUtf8().constData());
}

const TiXmlElement* GetXmlFirstChild(const TiXmlNode* node, const char* name)
{
    return node ? node->FirstChildElement(name) : nullptr;
}

TiXmlElement* GetXmlFirstChild(TiXmlNode* node, const char* name)
{
    return node ? node->FirstChildElement(name) : nullptr;
}

const TiXmlElement* GetXmlChild(const TiXmlNode* node, const char* name, int index)
{
    if (index < 0)
        return nullptr;
    const TiXmlElement* child = GetXmlFirstChild(node, name);
    for (int i = 0; child && i < index; ++i)
        child = child->NextSiblingElement(name);
    return child;
}

TiXmlElement* GetXmlChild(TiXmlNode* node, const char* name, int index)
{
    return const_cast<TiXmlElement*>(GetXmlChild(static_cast<const TiXmlNode*>(node), name, index));
}

int CountXmlChildren(const TiXmlNode* node, const char* name)
{
    int count = 0;
    for (const TiXmlElement* child = GetXmlFirstChild(node, name); child;
         child = child->NextSiblingElement(name))
        ++count;
    return count;
}

namespace {

bool StartsWith(const char* p, const char* prefix)
{
    for (; *prefix; ++p, ++prefix)
        if (*p != *prefix)
            return false;
    return true;
}

// Past the first occurrence of end, or at the terminating NUL.
const char* SkipPast(const char* p, const char* end)
{
    for (; *p; ++p)
        if (StartsWith(p, end))
            return p + std::char_traits<char>::length(end);
    return p;
}

// Past the '>' that ends a tag, skipping quoted values; *selfClosing tells whether "/>" ended it.
const char* SkipTag(const char* p, bool* selfClosing)
{
    *selfClosing = false;
    while (*p) {
        const char c = *p;
        if (c == '"' || c == '\'') {
            ++p;
            while (*p && *p != c)
                ++p;
            if (*p)
                ++p;
            continue;
        }
        if (c == '>') {
            *selfClosing = p[-1] == '/';
            return p + 1;
        }
        ++p;
    }
    return p;
}

bool StartsElementName(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 127; }

}  // namespace

bool XmlNestingWithin(const char* text, int maxDepth)
{
    if (!text)
        return true;
    int depth = 0;
    const char* p = text;
    while (*p) {
        if (*p != '<') {
            ++p;
            continue;
        }
        if (StartsWith(p, "<!--")) {
            p = SkipPast(p + 4, "-->");
        } else if (StartsWith(p, "<![CDATA[")) {
            p = SkipPast(p + 9, "]]>");
        } else if (StartsWith(p, "<?xml")) {
            bool selfClosing;
            p = SkipTag(p + 5, &selfClosing);
        } else if (p[1] == '/') {
            if (depth > 0)
                --depth;
            p = SkipPast(p + 2, ">");
        } else if (StartsElementName(static_cast<unsigned char>(p[1]))) {
            bool selfClosing;
            p = SkipTag(p + 1, &selfClosing);
            if (!selfClosing && ++depth > maxDepth)
                return false;
        } else {
            // Anything else the parser keeps as an unknown node up to the first '>'.
            p = SkipPast(p + 1, ">");
        }
    }
    return true;
}

bool ParseXmlText(TiXmlDocument& doc, const std::string& text)
{
    doc.Clear();
    if (!XmlNestingWithin(text.c_str()))
        return false;
    doc.Parse(text.c_str());
    return !doc.Error();
}

void SetXmlText(TiXmlElement* element, const char* name, const std::string& value)
{
    element->SetAttribute(name, value.c_str());
}

void SetXmlInt(TiXmlElement* element, const char* name, int value) { SetXmlText(element, name, IntToString(value)); }

void SetXmlReal(TiXmlElement* element, const char* name, double value)
{
    SetXmlText(element, name, DoubleToString(value));
}

void SetXmlBool(TiXmlElement* element, const char* name, bool value) { SetXmlText(element, name, BoolToString(value)); }
