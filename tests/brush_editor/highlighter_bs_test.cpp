/*
 * Checks the Lua highlighter twice: its list of rules, and the colours those rules leave on real
 * lines. Kinds highlights a one-line document and maps each character's foreground colour back to
 * a Kind, and SpanKind reduces a stretch of characters to one Kind for the table of cases. The
 * mapping uses the light colours; the dark ones are compared on the rules themselves.
 */
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "brush/editor/highlighter_bs.h"
#include "editor_test_util.h"

namespace {

enum Kind { kNone, kScript, kKeyword, kLibrary, kString, kComment };

// The kind of format at each character of a one-line document.
std::vector<Kind> Kinds(const QString& line, bool dark = false)
{
    QTextDocument doc;
    doc.setPlainText(line);
    HighlighterBS highlighter(&doc, dark);
    // Qt puts off a new highlighter's first pass until the event loop runs, which does not happen
    // here, so it is forced.
    highlighter.rehighlight();
    const QTextBlock block = doc.firstBlock();
    // length() includes the block's end separator: a line of 10 characters has length 11.
    std::vector<Kind> kinds(size_t(block.length() - 1), kNone);
    // A syntax highlighter stores its colours in the block's layout, not in the document's own
    // character formats.
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
        const QColor c = r.format.foreground().color();
        Kind k = kNone;
        if (c == QColor(Qt::darkBlue))
            k = kScript;
        else if (c == QColor(Qt::darkMagenta))
            k = kKeyword;
        else if (c == QColor(Qt::darkCyan))
            k = kLibrary;
        else if (c == QColor(Qt::darkGreen))
            k = kString;
        else if (c == QColor(Qt::gray))
            k = kComment;
        for (int i = r.start; i < r.start + r.length && i < int(kinds.size()); ++i)
            kinds[size_t(i)] = k;
    }
    return kinds;
}

// The kind over [start, start + length), or kNone when it is not one kind throughout.
Kind SpanKind(const std::vector<Kind>& kinds, int start, int length)
{
    // Needs start to lie inside the line. An expected kNone also matches a span of mixed kinds, so
    // those cases use spans that should be plain throughout.
    const Kind k = kinds[size_t(start)];
    for (int i = start; i < start + length; ++i)
        if (kinds[size_t(i)] != k)
            return kNone;
    return k;
}

}  // namespace

TEST(HighlighterBS, RuleListsAndFormats)
{
    EnsureTestApplication();
    EXPECT_EQ(HighlighterBS::ScriptWords().size(), 93);
    EXPECT_EQ(HighlighterBS::LuaKeywords().size(), 19);
    EXPECT_EQ(HighlighterBS::LibraryNames().size(), 51);
    QTextDocument doc;
    HighlighterBS light(&doc, false);
    // 93 script words, 19 keywords and 51 library names make 163 rules; the string rule at 163 and
    // the comment rule at 164 complete the 165.
    ASSERT_EQ(light.Rules().size(), 165);
    EXPECT_EQ(light.Rules()[0].pattern.pattern(), "\\bmain\\b");
    EXPECT_EQ(light.Rules()[0].pattern.patternOptions(), QRegularExpression::NoPatternOption);
    EXPECT_EQ(light.Rules()[0].format.fontWeight(), 75);
    EXPECT_EQ(light.Rules()[163].pattern.pattern(), "\".*\"");
    EXPECT_EQ(light.Rules()[163].format.fontWeight(), QFont::Normal);
    EXPECT_EQ(light.Rules()[164].pattern.pattern(), "--[^\n]*");

    QTextDocument darkDoc;
    HighlighterBS dark(&darkDoc, true);
    const QColor expected[] = {Qt::cyan, Qt::magenta, Qt::cyan, Qt::green, Qt::gray};
    // The first rule of each group: 93 + 19 = 112 is where the library names begin.
    const int index[] = {0, 93, 93 + 19, 163, 164};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dark.Rules()[index[i]].format.foreground().color(), expected[i]) << i;
}

TEST(HighlighterBS, SpansOfLines)
{
    EnsureTestApplication();
    struct Case {
        const char* line;
        int start, length;
        Kind kind;
    };
    // Where rules overlap, the later one wins: words inside quotes take the string colour, and
    // words after -- take the comment colour. The string pattern is greedy, so in the line with
    // "a" .. "b" one match runs from column 10 to 19 and colours the dots between the two strings
    // as well.
    const Case cases[] = {
        {"function main(x, y, p)", 0, 8, kKeyword},
        {"function main(x, y, p)", 9, 4, kScript},
        {"function main(x, y, p)", 13, 1, kNone},
        {"  bs_polygon_move_center()", 2, 22, kScript},
        {"  bs_bezier_c(1, 2, 3, 4, 5, 6)", 2, 11, kNone},  // not in the list
        {"  bs_bezier_clear()", 2, 15, kScript},
        {"x = math.floor(y)", 4, 10, kLibrary},
        {"x = mathxabs(y)", 4, 7, kLibrary},  // the dot matches any character
        {"x = math_floor(y)", 4, 10, kLibrary},
        {"if a ~= nil and not b then", 0, 2, kKeyword},
        {"if a ~= nil and not b then", 8, 3, kNone},  // neither nil nor not is listed
        {"if a ~= nil and not b then", 16, 3, kNone},
        {"local s = \"a\" .. \"b\" -- joined", 10, 10, kString},
        {"local s = \"a\" .. \"b\" -- joined", 21, 9, kComment},
        {"-- function main in a comment", 0, 29, kComment},
        {"s = \"end of bs_width\"", 4, 17, kString},
        {"mainly = 1", 0, 6, kNone},
    };
    for (const Case& c : cases) {
        const std::vector<Kind> kinds = Kinds(QString::fromUtf8(c.line));
        EXPECT_EQ(SpanKind(kinds, c.start, c.length), c.kind) << c.line << " @" << c.start;
    }
}

TEST(HighlighterBS, BlockCommentsColourOnlyTheirFirstLine)
{
    EnsureTestApplication();
    QTextDocument doc;
    doc.setPlainText("--[[ a block\nfunction main()\n]]");
    HighlighterBS highlighter(&doc, false);
    highlighter.rehighlight();
    // This line lies inside the Lua block comment, yet it is coloured as code, because the comment
    // rule ends at the line break and nothing carries over.
    const QTextBlock second = doc.firstBlock().next();
    bool keyword = false;
    for (const QTextLayout::FormatRange& r : second.layout()->formats())
        keyword |= r.start == 0 && r.format.foreground().color() == QColor(Qt::darkMagenta);
    EXPECT_TRUE(keyword);
    const std::vector<Kind> first = Kinds("--[[ a block");
    EXPECT_EQ(SpanKind(first, 0, 12), kComment);
}
