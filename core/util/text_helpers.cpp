/*
 * Turns numbers, flags, colours and dates into text, parses numbers, flags and colours back, and
 * splits, joins and widens strings. Integers go through printf, while real numbers are written
 * with std::to_chars, because the C locale may call for a decimal comma. Larger formats are built
 * from smaller ones: a date from PadNumber and that from IntToString, a colour from
 * IntToHexString. The parsers answer unusable text with a fallback value instead of an exception,
 * and the only data kept at file level are two constant digit tables.
 */
#include "core/util/text_helpers.h"

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// printf into a std::string of any length.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    // Short results need just this stack buffer. snprintf returns the full length without the NUL,
    // so 63 characters still fit and 64 take the second pass.
    char small[64];
    int n = std::snprintf(small, sizeof(small), format, args...);
    if (n < 0)
        return std::string();
    if (n < static_cast<int>(sizeof(small)))
        return std::string(small, static_cast<size_t>(n));
    // The extra byte holds the NUL that snprintf writes; the resize below drops it again.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&out[0], out.size(), format, args...);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Truncation toward zero to int32 as the x86 conversion does it: values outside the range and NaN
// give INT32_MIN instead of undefined behaviour.
int32_t TruncToInt32(double x)
{
    // The bounds lie one outside the int32 range because the fraction is cut off: -2147483648.5
    // still gives -2147483648. NaN fails both comparisons, so the negated test catches it too.
    if (!(x > -2147483649.0 && x < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

// Fixed notation with the given decimals, independent of the C locale.
std::string FixedToString(double x, int32_t decimals)
{
    // Room for the 309 integer digits of the largest double, a sign, the point and the decimals.
    std::string out(size_t(320) + size_t(decimals > 0 ? decimals : 0), '\0');
    const auto result = std::to_chars(&out[0], &out[0] + out.size(), x, std::chars_format::fixed, int(decimals));
    out.resize(result.ec == std::errc() ? size_t(result.ptr - out.data()) : 0);
    return out;
}

const char kUpperHex[] = "0123456789ABCDEF";
const char kLowerHex[] = "0123456789abcdef";

uint32_t HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint32_t>(c - 'A' + 10);
    // ParseHexColor checks its digits first and never gets here; a direct ParseHex call can, so
    // "1G" reads as 0x11.
    return 1;
}

}  // namespace

std::string BoolToString(bool b)
{
    return b ? "true" : "false";
}

std::string IntToString(int32_t n)
{
    return Format("%d", n);
}

QString IntToWString(int32_t n)
{
    return QString::number(n);
}

std::string DoubleToString(double x)
{
    // to_chars ignores the C locale, which Qt sets from the environment ("0,5").
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 6);
    std::string s(buffer, result.ec == std::errc() ? result.ptr : buffer);
    // Widen the exponent to three digits: 1e+06 -> 1e+006.
    size_t e = s.find('e');
    // Plain numbers leave here, and so do "inf" and "nan", which contain no 'e'.
    if (e == std::string::npos || e + 1 >= s.size())
        return s;
    size_t digits = e + 1;
    if (s[digits] == '+' || s[digits] == '-')
        ++digits;
    size_t count = s.size() - digits;
    // For 1e-07 the count is 2, so one zero goes in after the sign, giving 1e-007; 1e+100 stays as
    // it is.
    if (count < 3)
        s.insert(digits, 3 - count, '0');
    return s;
}

std::string DoubleToStringFixed(double x, int32_t decimals)
{
    int32_t t = TruncToInt32(x);
    double f = std::fabs(x - t);
    // eps ends up as 10^-(decimals + 1), since the loop runs decimals + 1 times. With 2 decimals
    // it is about 0.001, so 3.0004 is written as "3". A negative count leaves it at 1.0, above
    // every fraction.
    double eps = 1.0;
    if (decimals >= 0) {
        for (int32_t i = 0; i <= decimals; ++i)
            eps *= 0.1;
    }
    if (eps > f)
        return IntToString(t);
    double scale = 1.0;
    // Looks for the fewest decimals that lose nothing: 1.25 with 3 allowed gives 12.5, then 125, a
    // whole number, so it is written with 2. When no shorter count fits, the full count is used.
    for (int32_t p = 1; p < decimals; ++p) {
        scale *= 10.0;
        double v = x * scale;
        if (static_cast<double>(TruncToInt32(v)) == v)
            return FixedToString(x, p);
    }
    return FixedToString(x, decimals);
}

QString DoubleToWString(double x, int32_t decimals)
{
    // The text is plain ASCII, so Latin-1 decoding is enough.
    return QString::fromLatin1(DoubleToStringFixed(x, decimals).c_str());
}

std::string IntToHexString(int32_t value, int32_t minimumDigits)
{
    // Unsigned, so the shift brings in zeros and the loop ends after at most eight digits; -1
    // becomes FFFFFFFF.
    uint32_t v = static_cast<uint32_t>(value);
    char digits[8];
    int count = 0;
    // The body runs once even for 0, which therefore gives the digit "0".
    do {
        digits[count++] = kUpperHex[v & 15];
        v >>= 4;
    } while (v != 0);
    int minimum = minimumDigits < 0 ? 0 : (minimumDigits > 32 ? 32 : minimumDigits);
    int n = count > minimum ? count : minimum;
    std::string out(static_cast<size_t>(n), '0');
    // The digits were collected lowest first, so they are stored from the right end; places not
    // reached keep their '0' fill.
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(n - 1 - i)] = digits[i];
    return out;
}

std::string ByteToHexLower(int32_t n)
{
    // The masks drop the higher bits, so 0x1AB gives "ab" and -1 gives "ff".
    char out[2] = {kLowerHex[(n >> 4) & 15], kLowerHex[n & 15]};
    return std::string(out, 2);
}

std::string ColorToHexString(uint32_t argb)
{
    // Each channel is masked to 0..255 and so takes exactly two digits: 0x80FF0A00 gives
    // "#FF0A00".
    return "#" + IntToHexString(static_cast<int32_t>((argb >> 16) & 0xFF), 2) +
           IntToHexString(static_cast<int32_t>((argb >> 8) & 0xFF), 2) +
           IntToHexString(static_cast<int32_t>(argb & 0xFF), 2);
}

std::string FormatDateTime(time_t t)
{
    std::tm local;
    if (!localtime_r(&t, &local))
        return std::string();
    // tm_year counts from 1900 and tm_mon from 0, so 116 and 2 stand for 2016-03.
    return FormatDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, "-") + "T" +
           FormatTime(local.tm_hour, local.tm_min, local.tm_sec, ":");
}

std::string FormatDate(int32_t year, int32_t month, int32_t day, const std::string& separator)
{
    return PadNumber(year, 4) + separator + PadNumber(month, 2) + separator + PadNumber(day, 2);
}

std::string FormatTime(int32_t hour, int32_t minute, int32_t second, const std::string& separator)
{
    return PadNumber(hour, 2) + ":" + PadNumber(minute, 2) + separator + PadNumber(second, 2);
}

std::string PadNumber(int32_t value, int32_t width)
{
    std::string s = IntToString(value);
    // Each test adds one zero and the tests build on each other: 7 at width 4 passes all three and
    // becomes "0007", while at width 2 only the last applies, giving "07".
    if (value < 1000 && width >= 4)
        s.insert(0, 1, '0');
    if (value < 100 && width >= 3)
        s.insert(0, 1, '0');
    if (value < 10 && width >= 2)
        s.insert(0, 1, '0');
    return s;
}

bool ParseBool(const std::string& text, bool defaultValue)
{
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return defaultValue;
}

bool ParseBoolOrFalse(const std::string& text)
{
    return ParseBool(text, false);
}

bool IsHexString(const std::string& text)
{
    for (char c : text) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return false;
    }
    return true;
}

uint32_t ParseHex(const std::string& text)
{
    uint32_t v = 0;
    // Unsigned arithmetic wraps, so only the last eight digits count: "123456789" gives
    // 0x23456789.
    for (char c : text)
        v = v * 16u + HexDigitValue(c);
    return v;
}

double ParseDouble(const std::string& text, bool* ok)
{
    // Leaves *ok alone, so an empty text does not count as a failed read.
    if (text.empty())
        return 0.0;
    double v = 0.0;
    if (!boost::conversion::try_lexical_convert(text, v)) {
        if (ok)
            *ok = false;
        return 0.0;
    }
    // "nan" and "inf" read as absent.
    return std::isfinite(v) ? v : 0.0;
}

uint32_t ParseHexColor(const std::string& text)
{
    std::string digits;
    if (text.size() == 7)
        digits = text.substr(1);
    else if (text.size() == 6)
        digits = text;
    else
        return 0xFF000000u;
    // Needed because ParseHex takes any character; without it a text such as "#GG0000" would yield
    // a colour.
    if (!IsHexString(digits))
        return 0xFF000000u;
    // The mask keeps the sum clear of the alpha byte: "#FF8000" gives 0xFFFF8000.
    return 0xFF000000u + (ParseHex(digits) & 0xFFFFFFu);
}

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    size_t start = 0;
    for (;;) {
        size_t c = text.find(delimiter, start);
        if (c == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, c - start));
        start = c + delimiter.size();
        // Stops when the text ends in a delimiter: "a,b," has start at 4, its size, after "b" and
        // gives two pieces. Leading or doubled delimiters do give empty pieces.
        if (start >= text.size())
            break;
    }
    return pieces;
}

QString Utf8ToWString(const std::string& utf8)
{
    // The size is passed along, so the conversion does not stop at a NUL inside the string.
    return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

QString MakeWString(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

QString WStringConcat(const QString& first, const char16_t* second)
{
    // A null second part becomes an empty string and leaves the first unchanged.
    return first + MakeWString(second);
}

QString ConcatUtf8(const QString& first, const char* utf8)
{
    return utf8 ? first + QString::fromUtf8(utf8) : first;
}
