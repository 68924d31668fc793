#include "fileio/xml_values.h"

#include "core/util/text_helpers.h"
#include "core/util/xml_attributes.h"

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

std::string Fixed(double value, int decimals)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
}

// The integer part as "%d" text; parts beyond the 32-bit range are cut to it.
std::string WholeToString(double value)
{
    const double t = std::trunc(value);
    if (t >= 2147483647.0)
        return IntToString(INT32_MAX);
    if (t <= -2147483648.0)
        return IntToString(INT32_MIN);
    return IntToString(int32_t(t));
}

// The one reader behind every parser here: false, and *out unchanged, for an empty text or one that
// lexical_cast does not take whole (it takes a leading '+' or '-' and digits; spaces, points in an
// integer and trailing text fail).
template <typename T>
bool Lexical(const std::string& text, T* out)
{
    T v{};
    if (text.empty() || !boost::conversion::try_lexical_convert(text, v))
        return false;
    *out = v;
    return true;
}

// The default for an empty text; the default and *ok false for a bad one.
template <typename T>
T LexicalOr(const std::string& text, T defaultValue, bool* ok)
{
    T v = defaultValue;
    if (!Lexical(text, &v) && !text.empty() && ok)
        *ok = false;
    return v;
}

}  // namespace

int32_t ParseIntOr(const std::string& text, int32_t defaultValue, bool* ok)
{
    return LexicalOr(text, defaultValue, ok);
}

int32_t ParseInt(const std::string& text, bool* ok)
{
    return ParseIntOr(text, 0, ok);
}

double ParseDoubleOr(const std::string& text, double defaultValue, bool* ok)
{
    const double v = LexicalOr(text, defaultValue, ok);
    return std::isfinite(v) ? v : defaultValue;
}

bool TryParseInt(const std::string& text, int32_t* out) { return Lexical(text, out); }

bool TryParseDouble(const std::string& text, double* out) { return Lexical(text, out); }

std::string RealToXmlString(double value)
{
    if (!std::isfinite(value))
        return "0";
    const double whole = std::trunc(value);
    if (value == whole || std::fabs(value - whole) < 0.0001)
        return WholeToString(value);
    double scale = 1.0;
    for (int decimals = 1; decimals <= 2; ++decimals) {
        scale *= 10.0;
        const double scaled = value * scale;
        if (scaled == std::trunc(scaled))
            return Fixed(value, decimals);
    }
    return Fixed(value, 3);
}

std::string AntialiasModeToName(int32_t code)
{
    switch (code) {
    case 1:
        return "on";
    case 2:
        return "off";
    default:
        return "each";
    }
}

int32_t AntialiasModeFromName(const std::string& text)
{
    if (text == "on")
        return 1;
    if (text == "off")
        return 2;
    return 0;
}

std::string CXmlAttrReader::Text(const char* name) const { return GetXmlAttribute(m_element, name); }

int32_t CXmlAttrReader::Int(const char* name, int32_t defaultValue)
{
    return ParseIntOr(Text(name), defaultValue, &m_ok);
}

double CXmlAttrReader::Real(const char* name, double defaultValue)
{
    return ParseDoubleOr(Text(name), defaultValue, &m_ok);
}

bool CXmlAttrReader::Bool(const char* name, bool defaultValue) const { return ParseBool(Text(name), defaultValue); }

QString FileNameFromXml(const QString& text)
{
    const int slash = std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    const QString name = text.mid(slash + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QString();
    return name;
}
