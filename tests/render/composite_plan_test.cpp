// The compositor plans its walk once per call; its plan must give the answers of the document's group and
// folder queries, layer by layer.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "render/compositor.h"
#include "tests/document/layer_stack.h"

namespace {

struct TQueryAnswers {
    int memberBase, groupEnd, groupBase, composeFolder, opacity;
    bool isBase, visible;
};

TQueryAnswers Ask(CDocument& doc, int i)
{
    TQueryAnswers a{};
    a.memberBase = doc.FindMemberBase(i);
    a.groupEnd = doc.FindGroupEnd(i);
    TRect rect;
    doc.FindGroupBase(i, rect, a.groupBase, 0);
    a.isBase = doc.IsGroupBase(i);
    const CLayer* layer = doc.GetLayer(i);
    a.visible = layer->IsVisible();
    a.opacity = layer->GetOpacity();
    a.composeFolder = doc.FindComposeFolder(i, a.visible, a.opacity, -1);
    return a;
}

// Every layer's plan against the queries.
void ExpectPlanMatchesQueries(CDocument& doc, const std::string& where)
{
    std::vector<TCompositeLayerPlan> plans;
    PlanCompositeLayers(doc, -1, plans);
    ASSERT_EQ(int(plans.size()), doc.GetLayerCount());
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const TCompositeLayerPlan& p = plans[size_t(i)];
        const TQueryAnswers a = Ask(doc, i);
        const std::string at = where + " layer " + std::to_string(i);
        EXPECT_EQ(p.groupBase, a.groupBase) << at;
        EXPECT_EQ(p.isBase, a.isBase) << at;
        EXPECT_EQ(p.groupEnd, a.groupEnd) << at;
        EXPECT_EQ(p.composeFolder, a.composeFolder) << at;
        EXPECT_EQ(p.visible, a.visible) << at;
        EXPECT_EQ(p.opacity, a.opacity) << at;
    }
}

struct CompositePlanTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};

    CompositePlanTest() { doc.Reset(64, 64); }
    CLayer* Add(int kind, int id, int parentId, const char* flags)
    {
        return AppendStackLayer(doc, kind, id, parentId, flags, 64, 64);
    }
};

}  // namespace

TEST_F(CompositePlanTest, GroupsAndFoldersOfTheSixLayerStack)
{
    // Bottom up: a clipping group A+B; in folder N (own buffer, mask) a pass-through folder F carrying a
    // clipping flag, with member C, and a clipping layer D above F.
    Add(kLayer32bpp, 1, -1, "");                     // 0 A
    Add(kLayer32bpp, 2, -1, "k");                    // 1 B
    Add(kLayer32bpp, 3, 4, "")->SetOpacity(200);     // 2 C
    Add(kLayerFolder, 4, 6, "pk")->SetOpacity(128);  // 3 F
    Add(kLayer32bpp, 5, 6, "k");                     // 4 D
    CLayer* n = Add(kLayerFolder, 6, -1, "");        // 5 N
    n->CreateMask();
    ASSERT_TRUE(n->IsMaskEnabled());

    struct Case {
        int memberBase, groupEnd, groupBase, composeFolder, opacity;
        bool isBase;
    };
    const Case cases[] = {
        {-1, -1, 0, -1, 255, true},   // A: base of B
        {0, 0, 0, -1, 255, false},    // B: topmost member
        {-1, -1, 2, 5, 100, false},   // C: through F (128 x 200 / 255) into N
        {-1, -1, 3, 5, 128, true},    // F: never a member, whatever its flag; D clips onto it
        {3, 3, 3, 5, 255, false},     // D
        {-1, -1, 5, -1, 255, false},  // N
    };
    for (int i = 0; i < 6; ++i) {
        const TQueryAnswers a = Ask(doc, i);
        const Case& c = cases[i];
        EXPECT_EQ(a.memberBase, c.memberBase) << i;
        EXPECT_EQ(a.groupEnd, c.groupEnd) << i;
        EXPECT_EQ(a.groupBase, c.groupBase) << i;
        EXPECT_EQ(a.composeFolder, c.composeFolder) << i;
        EXPECT_EQ(a.opacity, c.opacity) << i;
        EXPECT_EQ(a.isBase, c.isBase) << i;
        EXPECT_TRUE(a.visible) << i;
    }
    ExpectPlanMatchesQueries(doc, "stack");

    // A hidden pass-through folder hides its members in both; a masking flag on F changes nothing.
    doc.GetLayer(3)->SetVisible(false);
    doc.GetLayer(3)->SetMasking(true);
    EXPECT_FALSE(Ask(doc, 2).visible);
    EXPECT_EQ(doc.FindMemberBase(3), -1);
    ExpectPlanMatchesQueries(doc, "hidden F");

    // The piece-two clip queries keep their own meaning: F still joins a clip group there.
    EXPECT_TRUE(doc.GetLayer(3)->JoinsClipGroup());
    EXPECT_FALSE(doc.GetLayer(3)->IsGroupMember());
}

TEST_F(CompositePlanTest, RandomStacksPlanAsTheQueriesAnswer)
{
    std::mt19937 rng(20261215);
    for (int round = 0; round < 200; ++round) {
        doc.Reset(64, 64);
        int nextId = 1;
        // A subtree under parentId: some members (layers or folders), then, for a folder, the folder itself.
        std::function<void(int, int)> emit = [&](int parentId, int depth) {
            const int members = int(rng() % 4);
            for (int m = 0; m < members; ++m) {
                const bool folder = depth < 3 && rng() % 3 == 0;
                std::string flags;
                if (rng() % 3 == 0)
                    flags += 'k';
                if (rng() % 5 == 0)
                    flags += 'm';
                if (rng() % 6 == 0)
                    flags += 'h';
                if (folder && rng() % 2 == 0)
                    flags += 'p';
                const int id = nextId++;
                if (folder) {
                    // Members first: they lie below their folder.
                    emit(id, depth + 1);
                }
                CLayer* l = Add(folder ? kLayerFolder : kLayer32bpp, id, parentId, flags.c_str());
                l->SetOpacity(int(rng() % 256));
            }
        };
        emit(-1, 0);
        ExpectPlanMatchesQueries(doc, "round " + std::to_string(round));
        if (HasFailure())
            return;
    }
}
