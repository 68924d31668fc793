#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "core/util/xml_attributes.h"

namespace {

std::string Nested(int depth, const std::string& open = "<a>", const std::string& close = "</a>")
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

const std::string kUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

}  // namespace

TEST(XmlNesting, DepthAsTheParserSeesIt)
{
    const struct {
        std::string text;
        bool within;
    } cases[] = {
        {Nested(256), true},
        {Nested(257), false},
        {Nested(300, "<a x=\"1\">"), false},
        {Nested(300, "<a/>", ""), true},                 // self-closing elements do not nest
        {Nested(300, "<\xC3\xA4>", "</\xC3\xA4>"), false},  // names may start with any non-ASCII byte
        {"<r>" + Nested(300, "<!-- <a> -->", "") + "</r>", true},
        {"<r><![CDATA[" + Nested(300, "<a>", "") + "]]></r>", true},
        // Closing tags hidden where the parser sees none do not lower the count.
        {"<r a=\"" + Nested(300, "", "</r>") + "\">" + Nested(257) + "</r>", false},
        {"<r><!--" + Nested(300, "", "</r>") + "-->" + Nested(257) + "</r>", false},
        {"<?xml version=\"1.0\" x=\"</a></a>\"?>" + Nested(257), false},
        // An unknown node ends at its first '>' for the parser too.
        {"<!DOCTYPE x>" + Nested(256), true},
        {"<!x </a></a>>" + Nested(257), false},
        {"", true},
        {"<a", true},
        // In UTF-8 (declared, by default in a declaration, or after a byte order mark) the parser's step over
        // a lead byte swallows the bytes after it: a closing tag or a quote can vanish.
        {kUtf8 + Nested(300, "<a>\xF4</a>", ""), false},
        {"<?xml version=\"1.0\"?>" + Nested(300, "<a>\xE0</a>", ""), false},
        {"\xEF\xBB\xBF" + Nested(300, "<a>\xC3</a>", ""), false},
        {kUtf8 + "<r a=\"\xF4\"  x=\">" + Nested(300, "<a>", "") + "\">", false},
        {Nested(300, "<a>\xF4</a>", ""), true},  // no declaration: byte by byte
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Nested(300, "<a>\xF4</a>", ""), true},
        {kUtf8 + "<r>" + Nested(300, "<a x=\"\xC3\xA4\">\xE2\x82\xAC</a>", "") + "</r>", true},
        // Only "version", "encoding" and "standalone" are quoted in a declaration; the rest ends at a space or '>'.
        {"<?xml x=\"?>" + Nested(300, "<a>", "") + "\"?>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlNestingWithin(c.text.c_str()), c.within) << c.text.substr(0, 80);
    EXPECT_TRUE(XmlNestingWithin(nullptr));
}

TEST(XmlNesting, ParseRefusesDeepTextAndReportsErrors)
{
    TiXmlDocument doc;
    EXPECT_TRUE(ParseXmlText(doc, "<Brush type=\"pen\"><uStroke/></Brush>"));
    ASSERT_NE(doc.RootElement(), nullptr);
    EXPECT_STREQ(doc.RootElement()->Value(), "Brush");
    EXPECT_FALSE(ParseXmlText(doc, Nested(257)));
    EXPECT_EQ(doc.RootElement(), nullptr);
    EXPECT_FALSE(ParseXmlText(doc, "<a><b></a>"));
    EXPECT_TRUE(ParseXmlText(doc, Nested(256)));
    // A million levels are refused without recursing, also where the parser's steps hide the closing tags.
    EXPECT_FALSE(ParseXmlText(doc, Nested(1000000, "<a>", "")));
    EXPECT_FALSE(ParseXmlText(doc, kUtf8 + Nested(200000, "<a>\xF4</a>", "")));
    EXPECT_FALSE(ParseXmlText(doc, "<?xml x=\"?>" + Nested(200000, "<a>", "")));
}
