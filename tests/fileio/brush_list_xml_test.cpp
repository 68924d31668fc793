/*
 * Checks the brush list stored as XML: brushes, groups, the active brush and the scroll position.
 * One test writes a list and reads it back. The others give the reader hand-written text and check
 * when it refuses, what it puts in place of bad or absent values, and that the caller's old lists
 * are replaced.
 */
#include <gtest/gtest.h>

#include "fileio/brush_list_xml.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Opening for writing cuts the file to nothing first, so a second call replaces the text. A failed
// assertion ends only this helper.
void WriteText(const QString& path, const char* text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

TEST(BrushList, RoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/BrushNew.xml";
    // The middle brush is given no group, and must come back with -1, the value for a brush
    // outside the groups.
    std::vector<CBrushInfo> brushes(3);
    brushes[0].name = QStringLiteral("Pen \u3042");
    brushes[0].group = 1;
    brushes[1].name = QStringLiteral("Air");
    brushes[2].name = QStringLiteral("Last");
    brushes[2].group = 0;
    // The second name holds characters that XML must escape; written as they stand they would
    // break the file.
    std::vector<TBrushGroup> groups = {{true, QStringLiteral("Ink")}, {false, QStringLiteral("Soft & <light>")}};
    ASSERT_TRUE(WriteBrushList(path, brushes, groups, 2, 17));

    std::vector<CBrushInfo> readBrushes;
    std::vector<TBrushGroup> readGroups;
    // Neither the written values (2 and 17) nor likely defaults, so the checks show that the
    // reader set both.
    int active = -5, scroll = -5;
    ASSERT_TRUE(ReadBrushList(path, readBrushes, readGroups, active, scroll));
    ASSERT_EQ(readBrushes.size(), 3u);
    EXPECT_EQ(readBrushes[0].name, brushes[0].name);
    EXPECT_EQ(readBrushes[0].group, 1);
    EXPECT_EQ(readBrushes[1].group, -1);
    EXPECT_EQ(readBrushes[2].group, 0);
    ASSERT_EQ(readGroups.size(), 2u);
    EXPECT_TRUE(readGroups[0].expanded);
    EXPECT_EQ(readGroups[1].name, groups[1].name);
    EXPECT_EQ(active, 2);
    EXPECT_EQ(scroll, 17);
}

TEST(BrushList, EdgeCases)
{
    struct Case {
        const char* what;
        const char* text;  // null: no file
        bool result;
        int brushes, groups, active;
        int firstGroup;  // group of the first brush, when there is one
    };
    // The counts and the active index matter only in rows that succeed. Well-formed but empty
    // lists are refused too. A group index of 2 with two groups is one past the last, so the brush
    // ends up outside the groups with -1, while an active index of 7 for a single brush is handed
    // on as read.
    const Case cases[] = {
        {"no file", nullptr, false, 0, 0, 0, 0},
        {"empty file", "", false, 0, 0, 0, 0},
        {"not XML", "<Root><Brushes>", false, 0, 0, 0, 0},
        {"no root", "<Other/>", false, 0, 0, 0, 0},
        {"empty lists", "<Root><Brushes/><Groups/><Active index=\"0\" scrollPos=\"0\"/><Version ver=\"1\"/></Root>",
         false, 0, 0, 0, 0},
        {"group index past the groups",
         "<Root><Brushes><Brush group=\"2\"/></Brushes><Groups><Group name=\"a\"/><Group name=\"b\"/></Groups>"
         "<Version ver=\"1\"/></Root>",
         true, 1, 2, 0, -1},
        {"active passed on, no check", "<Root><Brushes><Brush/></Brushes><Active index=\"7\"/></Root>", true, 1, 0, 7, -1},
        {"bad active index", "<Root><Brushes><Brush/></Brushes><Active index=\"x\" scrollPos=\"3\"/></Root>", true, 1,
         0, 0, -1},
        {"nested too deeply", nullptr, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.path() + "/list.xml";
        if (c.text)
            WriteText(path, c.text);
        // This row has no text in the table, as it is built here: a root followed by 300 open
        // elements, each inside the one before.
        if (std::string(c.what) == "nested too deeply") {
            std::string deep = "<Root>";
            for (int i = 0; i < 300; ++i)
                deep += "<a>";
            WriteText(path, deep.c_str());
        }
        // Starts with two brushes, so a successful read that yields one shows the list was
        // replaced, not added to.
        std::vector<CBrushInfo> brushes(2);
        std::vector<TBrushGroup> groups;
        int active = -1, scroll = 0;
        QString error;
        EXPECT_EQ(ReadBrushList(path, brushes, groups, active, scroll, &error), c.result);
        if (!c.result)
            EXPECT_FALSE(error.isEmpty());
        // Rows that fail have a brush count of 0, so the lists are compared only after a
        // successful read.
        if (c.result || c.brushes) {
            ASSERT_EQ(int(brushes.size()), c.brushes);
            EXPECT_EQ(int(groups.size()), c.groups);
            EXPECT_EQ(active, c.active);
            if (!brushes.empty())
                EXPECT_EQ(brushes[0].group, c.firstGroup);
        }
    }
}

TEST(BrushList, GroupWithoutExpandReadsCollapsed)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/list.xml";
    WriteText(path, "<Root><Brushes><Brush/></Brushes><Groups><Group name=\"g\"/></Groups></Root>");
    std::vector<CBrushInfo> brushes;
    // An expanded group that must disappear; a reader that kept it or its flag would fail the
    // checks below.
    std::vector<TBrushGroup> groups = {{true, QStringLiteral("old")}};
    int active = 0, scroll = 0;
    ASSERT_TRUE(ReadBrushList(path, brushes, groups, active, scroll));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_FALSE(groups[0].expanded);
    EXPECT_EQ(groups[0].name, QStringLiteral("g"));
}
