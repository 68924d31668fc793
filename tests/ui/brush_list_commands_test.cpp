// The brush lists' group commands: deleting renumbers the later groups' brushes, moving swaps two groups
// with their brushes, and the group menu's enabling.

#include <gtest/gtest.h>

#include "ui/brush/brush_list_commands.h"
#include "ui/brush/brush_list_view.h"

namespace {

struct Groups {
    BrushListEntries brushes;
    std::vector<BrushListGroup> groups;

    // Brushes by group index; groups named A, B, C...
    Groups(std::initializer_list<int> brushGroups, int groupCount)
    {
        for (int g : brushGroups) {
            auto b = std::make_unique<CBrushInfo>();
            b->group = g;
            brushes.push_back(std::move(b));
        }
        for (int i = 0; i < groupCount; ++i)
            groups.push_back({i % 2 == 0, QString(QChar('A' + i))});
    }
    std::vector<int> brushGroups() const
    {
        std::vector<int> out;
        for (const auto& b : brushes)
            out.push_back(b->group);
        return out;
    }
    QString names() const
    {
        QString s;
        for (const auto& g : groups)
            s += g.name;
        return s;
    }
};

TEST(BrushListGroups, DeleteRenumbersAndRefusesAGroupWithBrushes)
{
    Groups l({1, 2, -1, 2}, 3);
    EXPECT_FALSE(brushlist::DeleteGroup(l.brushes, l.groups, 1));
    EXPECT_FALSE(brushlist::DeleteGroup(l.brushes, l.groups, 3));
    EXPECT_TRUE(brushlist::DeleteGroup(l.brushes, l.groups, 0));
    EXPECT_EQ(l.brushGroups(), (std::vector<int>{0, 1, -1, 1}));
    EXPECT_EQ(l.names(), QStringLiteral("BC"));
}

TEST(BrushListGroups, MoveSwapsGroupsWithTheirBrushes)
{
    struct Case {
        int group;
        bool up;
        bool moved;
        const char* names;
        std::vector<int> brushGroups;
    } cases[] = {
        {1, true, true, "BAC", {0, 2, 1, -1}},   // B up: its brush now names 0, A's names 1
        {1, false, true, "ACB", {2, 1, 0, -1}},  // B down
        {0, true, false, "ABC", {1, 2, 0, -1}},  // the first group up is not offered
        {2, false, false, "ABC", {1, 2, 0, -1}},
    };
    for (const Case& c : cases) {
        Groups l({1, 2, 0, -1}, 3);
        const bool expandedOfMoved = l.groups[size_t(c.group)].expanded;
        EXPECT_EQ(brushlist::MoveGroup(l.brushes, l.groups, c.group, c.up), c.moved) << c.group << c.up;
        EXPECT_EQ(l.names(), QString::fromLatin1(c.names)) << c.group << c.up;
        EXPECT_EQ(l.brushGroups(), c.brushGroups) << c.group << c.up;
        if (c.moved)  // the expanded flag travels with the name
            EXPECT_EQ(l.groups[size_t(c.up ? c.group - 1 : c.group + 1)].expanded, expandedOfMoved);
    }
}

TEST(BrushListGroups, GroupMenuEnabling)
{
    struct Case {
        int count, group, members;
        bool del, up, down;
    } cases[] = {{3, 0, 0, true, false, true}, {3, 2, 1, false, true, false}, {1, 0, 0, true, false, false},
                 {3, 1, 2, false, true, true}};
    for (const Case& c : cases) {
        const TGroupMenuState s = GroupMenuState(c.count, c.group, c.members);
        EXPECT_EQ(s.canDelete, c.del);
        EXPECT_EQ(s.canMoveUp, c.up);
        EXPECT_EQ(s.canMoveDown, c.down);
    }
}

}  // namespace
