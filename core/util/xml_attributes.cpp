#include "core/util/xml_attributes.h"

#include "core/util/text_helpers.h"

#include <tinyxml.h>

#include <cstring>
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

// The parser's own walk over the text, as far as it decides how deep elements nest: its encoding (UTF-8 after
// a byte order mark or a declaration naming UTF-8 or none, else byte by byte), where its steps over a
// character swallow the bytes after a UTF-8 lead byte, and its declaration, which quotes only "version",
// "encoding" and "standalone". Where the parser would stop with an error, the walk stops too.
class CXmlNestWalk {
public:
    CXmlNestWalk(const char* text, int maxDepth) : m_p(text), m_maxDepth(maxDepth) {}

    bool Within()
    {
        const unsigned char* u = reinterpret_cast<const unsigned char*>(m_p);
        if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
            m_utf8 = true;
            m_decided = true;
        }
        // Document level: one node after another until something that is not a node.
        for (;;) {
            m_p = SkipWhite(m_p);
            if (*m_p != '<')
                return true;
            const bool declaration = IsDeclaration(m_p);
            if (!Node())
                return !m_tooDeep;
            if (declaration && !m_decided) {
                m_decided = true;
                m_utf8 = m_encoding.empty() || StartsNoCase(m_encoding.c_str(), "utf-8") ||
                         StartsNoCase(m_encoding.c_str(), "utf8");
            }
        }
    }

private:
    static bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    static bool IsAlpha(unsigned char c) { return c >= 127 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool IsNameChar(unsigned char c)
    {
        return IsAlpha(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':';
    }
    static bool StartsNoCase(const char* p, const char* prefix)
    {
        for (; *prefix; ++p, ++prefix) {
            const char a = (*p >= 'A' && *p <= 'Z') ? char(*p - 'A' + 'a') : *p;
            if (a != *prefix)
                return false;
        }
        return true;
    }
    static bool IsDeclaration(const char* p) { return StartsNoCase(p, "<?xml"); }

    const char* SkipWhite(const char* p) const
    {
        for (;;) {
            const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
            // In UTF-8 the parser skips byte order marks (and EF BF BE, EF BF BF) as space.
            if (m_utf8 && u[0] == 0xEF &&
                ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
                p += 3;
                continue;
            }
            if (!IsWhite(*p))
                return p;
            ++p;
        }
    }
    // One character as the parser steps over it: a UTF-8 lead byte takes the bytes after it, whatever they
    // are (null at the end of the text); an entity steps over digits and letters only, as single bytes do.
    const char* Char(const char* p) const
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        const int length = !m_utf8                  ? 1
                           : c >= 0xC2 && c <= 0xDF ? 2
                           : c >= 0xE0 && c <= 0xEF ? 3
                           : c >= 0xF0 && c <= 0xF4 ? 4
                                                    : 1;
        for (int i = 1; i < length; ++i)
            if (!p[i])
                return nullptr;
        return p + length;
    }
    // Text up to the end mark (a quote or '<'); past the mark, or null at the end of the text.
    const char* TextTo(const char* p, char end) const
    {
        while (p && *p && *p != end)
            p = Char(p);
        return p && *p ? p + 1 : nullptr;
    }
    const char* Name(const char* p) const
    {
        if (!(IsAlpha(static_cast<unsigned char>(*p)) || *p == '_'))
            return nullptr;
        while (IsNameChar(static_cast<unsigned char>(*p)))
            ++p;
        return p;
    }
    // name = value, the value quoted or up to a space, '/' or '>'; null where the parser fails.
    const char* Attribute(const char* p, std::string* value) const
    {
        p = Name(SkipWhite(p));
        if (!p)
            return nullptr;
        p = SkipWhite(p);
        if (*p != '=')
            return nullptr;
        p = SkipWhite(p + 1);
        if (*p == '\'' || *p == '"') {
            const char* start = p + 1;
            p = TextTo(start, *p);
            if (p && value)
                value->assign(start, size_t(p - 1 - start));
            return p;
        }
        for (; *p && !IsWhite(*p) && *p != '/' && *p != '>'; ++p)
            if (*p == '\'' || *p == '"')
                return nullptr;
        return *p ? p : nullptr;
    }
    const char* Declaration(const char* p)
    {
        p += 5;
        m_encoding.clear();
        while (p && *p) {
            if (*p == '>')
                return p + 1;
            p = SkipWhite(p);
            if (StartsNoCase(p, "version") || StartsNoCase(p, "standalone"))
                p = Attribute(p, nullptr);
            else if (StartsNoCase(p, "encoding"))
                p = Attribute(p, &m_encoding);
            else
                while (*p && *p != '>' && !IsWhite(*p))
                    ++p;
        }
        return nullptr;
    }
    static const char* PastText(const char* p, const char* end)
    {
        const char* found = std::strstr(p, end);
        return found ? found + std::strlen(end) : nullptr;
    }

    // The node at '<' and, for an element, all it holds. False where the parser stops (m_tooDeep tells
    // whether because of the depth).
    bool Node()
    {
        int depth = 0;
        for (;;) {
            const char* p = m_p;
            if (depth > 0) {
                // An element's content.
                p = SkipWhite(p);
                if (!*p)
                    return false;
                if (*p != '<') {
                    p = TextTo(p, '<');
                    if (!p)
                        return false;
                    m_p = p - 1;
                    continue;
                }
                if (p[1] == '/') {
                    p = SkipWhite(p + 2);
                    while (IsNameChar(static_cast<unsigned char>(*p)))
                        ++p;
                    p = SkipWhite(p);
                    if (*p != '>')
                        return false;
                    m_p = p + 1;
                    if (--depth == 0)
                        return true;
                    continue;
                }
            }
            bool opened = false;
            if (IsDeclaration(p))
                p = Declaration(p);
            else if (std::strncmp(p, "<!--", 4) == 0)
                p = PastText(p + 4, "-->");
            else if (std::strncmp(p, "<![CDATA[", 9) == 0)
                p = PastText(p + 9, "]]>");
            else if (p[1] != '!' && (IsAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_'))
                p = ElementTag(p, &opened);
            else
                p = PastText(p + 1, ">");
            if (!p)
                return false;
            m_p = p;
            if (opened && ++depth > m_maxDepth) {
                m_tooDeep = true;
                return false;
            }
            if (depth == 0)
                return true;
        }
    }
    // The start tag at '<': past it, *opened telling whether content follows ('>' rather than "/>").
    const char* ElementTag(const char* p, bool* opened) const
    {
        p = Name(SkipWhite(p + 1));
        while (p) {
            p = SkipWhite(p);
            if (*p == '/')
                return p[1] == '>' ? p + 2 : nullptr;
            if (*p == '>') {
                *opened = true;
                return p + 1;
            }
            p = Attribute(p, nullptr);
        }
        return nullptr;
    }

    const char* m_p;
    int m_maxDepth;
    bool m_utf8 = false;
    bool m_decided = false;
    bool m_tooDeep = false;
    std::string m_encoding;
};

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
    // The parser's own walk as well: a UTF-8 lead byte or a declaration can hide a closing tag or a quote.
    return CXmlNestWalk(text, maxDepth).Within();
}

std::string PaddedXmlText(const char* text, size_t size)
{
    const size_t length = text ? strnlen(text, size) : 0;
    std::string padded;
    padded.reserve(length + kXmlTextPadding);
    padded.append(text ? text : "", length);
    padded.append(kXmlTextPadding, '\0');
    return padded;
}

bool ParseXmlText(TiXmlDocument& doc, const std::string& text)
{
    return ParseXmlText(doc, text.data(), text.size());
}

bool ParseXmlText(TiXmlDocument& doc, const char* text, size_t size)
{
    doc.Clear();
    const std::string padded = PaddedXmlText(text, size);
    if (!XmlNestingWithin(padded.c_str()))
        return false;
    doc.Parse(padded.c_str());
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
