/*
 * Pins the exact text and values that the helpers for numbers, hex, colours, dates, wide strings
 * and XML attributes give, mostly through tables of input and expected result. Number formatting
 * and parsing are checked again under a locale with a decimal comma. The XML tests share a fixture
 * that parses one small document for each test. The date test changes the process time zone and
 * puts it back, so it must not run beside other code that reads the zone.
 */
#include "core/util/text_helpers.h"
#include "core/util/xml_attributes.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "tests/core/comma_locale.h"

#include <climits>
#include <cstdlib>
#include <ctime>

namespace {

// INT_MIN is included because its negation does not fit an int. ByteToHexLower keeps the low eight
// bits, so 0x1AB gives ab and -1 gives ff; ColorToHexString leaves out the top byte, here 0x7F.
TEST(TextHelpers, ValuesToText)
{
    EXPECT_EQ(BoolToString(true), "true");
    EXPECT_EQ(BoolToString(false), "false");
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(IntToWString(-1234567), QStringLiteral("-1234567"));
    EXPECT_EQ(ByteToHexLower(0x1AB), "ab");
    EXPECT_EQ(ByteToHexLower(5), "05");
    EXPECT_EQ(ByteToHexLower(-1), "ff");
    EXPECT_EQ(ColorToHexString(0x7F12AB0Cu), "#12AB0C");
    EXPECT_EQ(ColorToHexString(0x00000000u), "#000000");
}

// The form is that of six significant digits with the exponent padded to three places: 100000
// stays plain, 1e6 switches to 1e+006, and 1.5e100 already has three.
TEST(TextHelpers, DoubleToStringUsesThreeDigitExponents)
{
    struct Case { double x; const char* text; };
    const Case cases[] = {
        {1.0 / 3.0, "0.333333"}, {2.5, "2.5"},     {100000.0, "100000"}, {1e6, "1e+006"},
        {1e-5, "1e-005"},        {-2e-7, "-2e-007"}, {1.5e100, "1.5e+100"}, {0.0, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoubleToString(c.x), c.text) << c.x;
}

// A value close enough to a whole number prints without decimals, as 2.00001 with 3 places gives
// 2. By contrast 1.999999 with 2 places rounds to 2.00 and keeps its zeros. With -1 places the
// fraction is cut toward zero, so -7.9 gives -7.
TEST(TextHelpers, DoubleToStringFixedDropsNeedlessDecimals)
{
    struct Case { double x; int decimals; const char* text; };
    const Case cases[] = {
        {2.5, 3, "2.5"},     {2.346, 2, "2.35"},  {1.999999, 2, "2.00"}, {3.0, 2, "3"},
        {-2.5, 1, "-2.5"},   {0.1, 2, "0.1"},     {2.00001, 3, "2"},     {1.25, 3, "1.25"},
        {7.9, -1, "7"},      {-7.9, -1, "-7"},    {2.5, 0, "2"},         {0.75, 4, "0.75"},
        // Outside the 32-bit range the whole-number tests fail and the fixed form is used.
        {3e9, 2, "3000000000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoubleToStringFixed(c.x, c.decimals), c.text) << c.x << " " << c.decimals;
    EXPECT_EQ(DoubleToWString(-2.5, 1), QStringLiteral("-2.5"));
}

TEST(TextHelpers, NumberTextIgnoresACommaLocale)
{
    // The object is a named local, so it lives through the checks below.
    const CCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    EXPECT_EQ(DoubleToString(0.5), "0.5");
    EXPECT_EQ(DoubleToString(1e-7), "1e-007");
    EXPECT_EQ(DoubleToString(1234567.0), "1.23457e+006");
    EXPECT_EQ(DoubleToStringFixed(2.346, 2), "2.35");
    EXPECT_DOUBLE_EQ(ParseDouble("0.25"), 0.25);
    // Even where the locale writes a comma, 0,25 must be refused as a whole and give 0, not a
    // partial value.
    bool ok = true;
    EXPECT_EQ(ParseDouble("0,25", &ok), 0.0);
    EXPECT_FALSE(ok);
}

// The texts nan and -inf count as parsed but yield 0, while trailing letters, a leading space or a
// comma fail. Starting ok at true shows that a failing parse clears it.
TEST(TextHelpers, ParseDouble)
{
    struct Case { const char* text; double value; bool ok; };
    const Case cases[] = {
        {"", 0.0, true},        {"2.5", 2.5, true},    {"-1e-3", -0.001, true}, {"+4", 4.0, true},
        {"nan", 0.0, true},     {"-inf", 0.0, true},   {"1.5x", 0.0, false},    {" 1", 0.0, false},
        {"1,5", 0.0, false},
    };
    for (const Case& c : cases) {
        bool ok = true;
        EXPECT_DOUBLE_EQ(ParseDouble(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    EXPECT_EQ(HexStringToInt("ff00ff00"), 0xFF00FF00u);
    EXPECT_EQ(HexStringToInt(""), 0u);
}

// The minimum pads and does not cut: INT_MIN with 2 still prints eight digits. Negative values
// print as their 32-bit pattern, and a minimum of 0 or below adds no zeros.
TEST(TextHelpers, IntToHexString)
{
    struct Case { int value; int minimum; const char* text; };
    const Case cases[] = {
        {255, 4, "00FF"},     {0, 0, "0"},        {0x1A, 1, "1A"},    {-1, 0, "FFFFFFFF"},
        {0xABC, -3, "ABC"},   {INT_MIN, 2, "80000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntToHexString(c.value, c.minimum), c.text) << c.value;
    // The minimum is capped at 32 places.
    EXPECT_EQ(IntToHexString(5, 40), std::string(31, '0') + "5");
}

// Matching is exact, including case and trailing spaces. Running True with both fallbacks shows
// that the result is the fallback and not a parsed value.
TEST(TextHelpers, ParseBool)
{
    struct Case { const char* text; bool fallback; bool result; };
    const Case cases[] = {
        {"true", false, true}, {"false", true, false}, {"True", true, true}, {"True", false, false},
        {"", false, false},    {"", true, true},       {"1", false, false},  {"true ", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseBool(c.text, c.fallback), c.result) << '"' << c.text << '"';
    EXPECT_TRUE(ParseBoolOrFalse("true"));
    EXPECT_FALSE(ParseBoolOrFalse("yes"));
}

TEST(TextHelpers, ParseHexAndColors)
{
    EXPECT_TRUE(IsHexString(""));
    EXPECT_TRUE(IsHexString("09afAF"));
    EXPECT_FALSE(IsHexString("12g4"));
    EXPECT_FALSE(IsHexString("#123456"));

    struct HexCase { const char* text; uint32_t value; };
    // ParseHex does not report bad characters: g adds 1 in its place, so 1g gives 1 x 16 + 1 =
    // 0x11.
    const HexCase hex[] = {
        {"", 0u}, {"ff", 0xFFu}, {"FF00fF", 0xFF00FFu}, {"g", 1u}, {"1g", 0x11u},
        // Digits beyond the eighth from the right fall off (32-bit arithmetic).
        {"123456789", 0x23456789u}, {"FFFFFFFF", 0xFFFFFFFFu},
    };
    for (const HexCase& c : hex)
        EXPECT_EQ(ParseHex(c.text), c.value) << c.text;

    // Six hex digits, with or without one leading # or x, give an opaque colour; the wrong lengths
    // and bad digits listed give opaque black, 0xFF000000.
    const HexCase colors[] = {
        {"#00ff80", 0xFF00FF80u}, {"x00FF80", 0xFF00FF80u}, {"00FF80", 0xFF00FF80u},
        {"00ff8", 0xFF000000u},   {"00fg80", 0xFF000000u},  {"#12345678", 0xFF000000u},
        {"", 0xFF000000u},        {"#FFFFFF", 0xFFFFFFFFu},
    };
    for (const HexCase& c : colors)
        EXPECT_EQ(ParseHexColor(c.text), c.value) << c.text;
    // The text form has no alpha, so 0x40 is lost on the way out and comes back as 0xFF.
    EXPECT_EQ(ParseHexColor(ColorToHexString(0x4012AB0Cu)), 0xFF12AB0Cu);
}

// A delimiter at the end does not open another piece, but one at the start or directly after
// another leaves an empty piece: a,,b, gives a, an empty piece and b.
TEST(TextHelpers, SplitString)
{
    using Pieces = std::vector<std::string>;
    struct Case { const char* text; const char* delimiter; Pieces pieces; };
    const Case cases[] = {
        {"a,,b,", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {",", ",", {""}},
        {"", ",", {}},
        {"abc", ",", {"abc"}},
        {"a::b::", "::", {"a", "b"}},
        {"a:", "::", {"a:"}},
        // An empty delimiter must not loop: the whole text is one piece.
        {"abc", "", {"abc"}},
        {"", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitString(c.text, c.delimiter), c.pieces) << '"' << c.text << '"';
}

// The width is a minimum, so 123 at width 2 stays 123. Dates pad the year to four places, as 987
// becomes 0987.
TEST(TextHelpers, Dates)
{
    struct Case { int value; int width; const char* text; };
    const Case cases[] = {
        {7, 2, "07"}, {2016, 4, "2016"}, {5, 4, "0005"}, {123, 2, "123"},
        {0, 3, "000"}, {45, 3, "045"},   {9, 1, "9"},    {10, 2, "10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadNumber(c.value, c.width), c.text) << c.value << " " << c.width;
    EXPECT_EQ(FormatDate(2016, 3, 1, "-"), "2016-03-01");
    EXPECT_EQ(FormatDate(987, 12, 31, "/"), "0987/12/31");
    EXPECT_EQ(FormatTime(9, 5, 7, ":"), "09:05:07");

    const char* oldTz = std::getenv("TZ");
    // The value is copied because the setenv call below may invalidate the pointer from getenv.
    std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(FormatDateTime(1456823107), "2016-03-01T09:05:07");
    EXPECT_EQ(FormatDateTime(0), "1970-01-01T00:00:00");
    // A TZ that was unset is removed again instead of being left empty, since the two can select
    // different zones. The final tzset makes the C library take up the restored value.
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(TextHelpers, WideStrings)
{
    EXPECT_EQ(Utf8ToWString("caf\xC3\xA9 \xE6\x97\xA5"), QString::fromUtf16(u"caf\u00E9 \u65E5"));
    EXPECT_TRUE(Utf8ToWString("").isEmpty());
    EXPECT_EQ(MakeWString(u"a\u00E9b"), QString::fromUtf16(u"a\u00E9b"));
    EXPECT_TRUE(MakeWString(nullptr).isEmpty());
    EXPECT_EQ(WStringConcat(QStringLiteral("ab"), u"\u65E5"), QString::fromUtf16(u"ab\u65E5"));
    EXPECT_EQ(ConcatUtf8(QStringLiteral("12"), " [ms]"), QStringLiteral("12 [ms]"));
    EXPECT_EQ(ConcatUtf8(QStringLiteral("x"), "\xE2\x86\x92"), QString::fromUtf16(u"x\u2192"));
}

// Parses a document whose root has three direct item children, split by another element, and one
// nested item that must not be counted. The root pointer belongs to doc and is valid as long as
// doc keeps its tree. A failed assertion in SetUp keeps the test body from running.
class XmlAttributes : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc.Parse("<root a=\"1\" n=\"caf&#xE9;\">"
                  "<item id=\"0\"/><other/><item id=\"1\"><item id=\"nested\"/></item><item id=\"2\"/>"
                  "</root>",
                  nullptr, TIXML_ENCODING_UTF8);
        ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
        root = doc.RootElement();
        ASSERT_NE(root, nullptr);
    }
    TiXmlDocument doc;
    TiXmlElement* root = nullptr;
};

TEST_F(XmlAttributes, ReadAndWriteAttributes)
{
    EXPECT_EQ(GetXmlAttribute(root, "a"), "1");
    EXPECT_EQ(GetXmlAttribute(root, "missing"), "");
    EXPECT_EQ(GetXmlAttributeW(root, "n"), QString::fromUtf16(u"caf\u00E9"));
    EXPECT_TRUE(GetXmlAttributeW(root, "missing").isEmpty());
    EXPECT_EQ(GetXmlAttribute(nullptr, "a"), "");

    // A wide value is stored as UTF-8, replaces an existing attribute and survives a round trip.
    const QString name = QString::fromUtf16(u"\u65E5\u672C \"&<\u00E9");
    SetXmlAttributeW(root, "a", name);
    EXPECT_EQ(GetXmlAttribute(root, "a"), std::string(name.toUtf8().constData()));
    // Printing and parsing again shows that the quote, ampersand and less-than sign in the value
    // are escaped on output and restored on input.
    TiXmlPrinter printer;
    doc.Accept(&printer);
    TiXmlDocument again;
    again.Parse(printer.CStr(), nullptr, TIXML_ENCODING_UTF8);
    ASSERT_FALSE(again.Error());
    EXPECT_EQ(GetXmlAttributeW(again.RootElement(), "a"), name);
}

TEST_F(XmlAttributes, FindChildrenByName)
{
    EXPECT_EQ(CountXmlChildren(root, "item"), 3);  // direct children only, across other elements
    EXPECT_EQ(CountXmlChildren(root, "none"), 0);
    EXPECT_EQ(GetXmlChild(root, "none", 0), nullptr);
    EXPECT_EQ(GetXmlAttribute(GetXmlFirstChild(root, "item"), "id"), "0");
    // The ids equal the expected indices, so skipping a sibling wrongly or descending to the
    // nested item would show as a wrong id.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetXmlAttribute(GetXmlChild(root, "item", i), "id"), IntToString(i));
    EXPECT_EQ(GetXmlChild(root, "item", 3), nullptr);
    EXPECT_EQ(GetXmlChild(root, "item", -1), nullptr);
    EXPECT_NE(GetXmlFirstChild(root, "other"), nullptr);
    EXPECT_EQ(GetXmlFirstChild(static_cast<TiXmlNode*>(nullptr), "item"), nullptr);
    EXPECT_EQ(CountXmlChildren(nullptr, "item"), 0);
    // The document node finds its root element.
    const TiXmlNode* docNode = &doc;
    EXPECT_EQ(GetXmlFirstChild(docNode, "root"), root);
}

}  // namespace

// The top byte is dropped when writing and set to 0xFF when reading, so a colour survives the
// round trip when it is opaque.
TEST(TextHelpers, ColourTextAndUtf8)
{
    EXPECT_EQ(ColourToText(0x12ABCDEFu), "#ABCDEF");
    struct Case {
        const char* text;
        uint32_t colour;
    };
    const Case cases[] = {
        {"#80c4f7", 0xFF80C4F7u}, {"80C4F7", 0xFF80C4F7u}, {"x00FF00", 0xFF00FF00u},
        {"00FF0", 0xFF000000u},   {"#GG0000", 0xFF000000u}, {"", 0xFF000000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourFromText(c.text), c.colour) << c.text;
    EXPECT_EQ(ColourFromText(ColourToText(0xFF0A0B0Cu)), 0xFF0A0B0Cu);
    EXPECT_EQ(Utf8ToWide("\xC3\xA9t\xC3\xA9"), QString::fromUtf16(u"\u00E9t\u00E9"));
}
