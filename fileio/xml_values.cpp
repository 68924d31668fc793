#include "fileio/xml_values.h"

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <cmath>

#include "core/util/text_helpers.h"
#include "core/util/xml_attributes.h"

bool TryParseInt(const std::string& text, int32_t* out)
{
    int32_t v = 0;
    if (text.empty() || !boost::conversion::try_lexical_convert(text, v))
        return false;
    *out = v;
    return true;
}

bool TryParseDouble(const std::string& text, double* out)
{
    double v = 0;
    if (text.empty() || !boost::conversion::try_lexical_convert(text, v))
        return false;
    *out = v;
    return true;
}

int32_t ParseIntOr(const std::string& text, int32_t defaultValue, bool* failed)
{
    if (text.empty())
        return defaultValue;
    int32_t v;
    if (TryParseInt(text, &v))
        return v;
    if (failed)
        *failed = true;
    return defaultValue;
}

double ParseDoubleOr(const std::string& text, double defaultValue, bool* failed)
{
    if (text.empty())
        return defaultValue;
    double v;
    if (TryParseDouble(text, &v))
        return std::isfinite(v) ? v : defaultValue;
    if (failed)
        *failed = true;
    return defaultValue;
}

std::string CXmlAttrReader::Text(const char* name) const { return GetXmlAttribute(m_element, name); }

int32_t CXmlAttrReader::Int(const char* name, int32_t defaultValue)
{
    return ParseIntOr(Text(name), defaultValue, &m_failed);
}

double CXmlAttrReader::Real(const char* name, double defaultValue)
{
    return ParseDoubleOr(Text(name), defaultValue, &m_failed);
}

bool CXmlAttrReader::Bool(const char* name, bool defaultValue) const { return ParseBool(Text(name), defaultValue); }
