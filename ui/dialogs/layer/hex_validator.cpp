#include "ui/dialogs/layer/hex_validator.h"

#include <string>

#include "core/util/text_helpers.h"

QValidator::State QHexValidator::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return Acceptable;
    const std::string text = input.toStdString();
    if (!IsHexString(text))
        return Invalid;
    // Leading zeros are free; more than eight significant digits cannot fit the range.
    const size_t first = text.find_first_not_of('0');
    if (first != std::string::npos && text.size() - first > 8)
        return Invalid;
    const int64_t value = first == std::string::npos ? 0 : int64_t(ParseHex(text.substr(first)));
    return value >= m_bottom && value <= m_top ? Acceptable : Invalid;
}
