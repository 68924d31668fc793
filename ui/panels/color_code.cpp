/*
 * Converts between a packed colour and its hexadecimal text.
 */
#include "ui/panels/color_code.h"

#include <string>

#include "core/util/text_helpers.h"

QString FormatColorCode(uint32_t colour)
{
    // Masking drops the alpha and zero padding keeps six digits: 0x8000A0FF becomes 00A0FF.
    return QStringLiteral("%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

bool ParseColorCodeText(const QString& text, uint32_t* colour, QString* digits)
{
    QString code;
    if (text.size() == 6)
        code = text;
    else if (text.size() == 7)
        code = text.mid(1);
    else
        return false;
    // A character outside Latin-1 becomes '?', which is no digit.
    const std::string bytes = code.toLatin1().toStdString();
    // Checked before either output is written, so a failure leaves both untouched.
    if (!IsHexString(bytes))
        return false;
    *colour = 0xFF000000u | (HexStringToInt(bytes) & 0xFFFFFFu);
    *digits = code;
    return true;
}
