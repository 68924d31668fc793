/*
 * Tables of text and number pairs go through the parsing and formatting functions of xml_values.h,
 * and each result is compared exactly. CheckValueForms holds the numeric checks and is run by two
 * tests, once under whatever locale the process has and once with a decimal-comma locale, so both
 * runs must meet identical expectations. The word, unit and hex conversions are checked
 * separately, including the values that unknown input falls back to.
 */
#include "fileio/xml_values.h"

#include "core/util/text_helpers.h"
#include "objects/base/comic_guide.h"

#include <gtest/gtest.h>

#include "tests/core/comma_locale.h"

#include <climits>

namespace {

struct TIntCase {
    const char* text;
    int32_t value;  // with default 7
    bool ok;
};
// Empty text counts as success and yields the default, while refused text yields the default with
// ok false. 2147483648 is one above INT_MAX and is refused, not clamped.
const TIntCase kIntCases[] = {
    {"", 7, true},          {"12", 12, true},      {"-2147483648", INT_MIN, true}, {"+5", 5, true},
    {"1.5", 7, false},      {"12a", 7, false},     {" 1", 7, false},               {"2147483648", 7, false},
    {"0x10", 7, false},
};

struct TRealCase {
    const char* text;
    double value;  // with default 7
    bool ok;
};
// Non-finite words give the default yet still report success. "1,5" must be refused even when the
// locale's decimal separator is a comma.
const TRealCase kRealCases[] = {
    {"", 7.0, true},        {"0.5", 0.5, true},     {"-1e-007", -1e-7, true}, {"3", 3.0, true},
    {"nan", 7.0, true},     {"inf", 7.0, true},     {"-infinity", 7.0, true}, {"1,5", 7.0, false},
    {"1.5.", 7.0, false},   {"x", 7.0, false},
};

void CheckValueForms()
{
    for (const TIntCase& c : kIntCases) {
        bool ok = true;
        EXPECT_EQ(ParseIntOr(c.text, 7, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    EXPECT_EQ(ParseInt(""), 0);
    for (const TRealCase& c : kRealCases) {
        bool ok = true;
        EXPECT_DOUBLE_EQ(ParseDoubleOr(c.text, 7.0, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    struct Case {
        double value;
        const char* text;
    };
    // Three decimals at most: 0.1234 becomes 0.123 and 3.00005 becomes 3. But -3.99995 rounds up
    // to -4.000 and keeps its zeros, and 1e12 is held at INT_MAX.
    const Case reals[] = {
        {3.00005, "3"}, {-2.5, "-2.5"}, {0.5, "0.5"}, {0.1234, "0.123"}, {0.25, "0.25"},
        {1.125, "1.125"}, {-3.00005, "-3"}, {-3.99995, "-4.000"}, {12.0, "12"}, {1e12, "2147483647"},
    };
    for (const Case& c : reals)
        EXPECT_EQ(RealToXmlString(c.value), c.text) << c.value;
    // Six significant digits with a three-digit exponent, so 1234567 gives 1.23457e+006.
    const Case general[] = {{1e-7, "1e-007"}, {1234567.0, "1.23457e+006"}, {0.5, "0.5"}, {2.0, "2"}};
    for (const Case& c : general)
        EXPECT_EQ(DoubleToString(c.value), c.text) << c.value;
}

TEST(XmlValues, NumberForms)
{
    CheckValueForms();
}

TEST(XmlValues, NumberFormsUnderACommaLocale)
{
    const CCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    CheckValueForms();
}

TEST(XmlValues, Words)
{
    EXPECT_EQ(AntialiasModeToName(0), "each");
    EXPECT_EQ(AntialiasModeToName(1), "on");
    EXPECT_EQ(AntialiasModeToName(2), "off");
    EXPECT_EQ(AntialiasModeToName(9), "each");
    EXPECT_EQ(AntialiasModeFromName("on"), 1);
    EXPECT_EQ(AntialiasModeFromName("off"), 2);
    // Matching is case-sensitive: "ON" is not recognised and gives 0, the value that is written as
    // "each".
    EXPECT_EQ(AntialiasModeFromName("ON"), 0);
    EXPECT_EQ(UnitToName(0), "px");
    EXPECT_EQ(UnitToName(2), "inch");
    EXPECT_EQ(UnitToName(5), "cm");
    EXPECT_EQ(UnitFromName("px"), 0);
    EXPECT_EQ(UnitFromName("inch"), 2);
    EXPECT_EQ(UnitFromName("mm"), 1);
    EXPECT_EQ(ParseBool("TRUE", false), false);
    EXPECT_EQ(IntToHexString(int32_t(0x00ABCDEFu), 8), "00ABCDEF");
}

}  // namespace
