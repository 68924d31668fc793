#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/animation.h"
#include "document/document.h"
#include "render/base/composite_hooks.h"

using namespace koru;

namespace {

// A stand-in compositor for one layer: its 32-bit pixels at its offset, or a folder's members' pixels.
bool CopyLayerHook(const TCompositorFront& front, CImageTile32& dst, CLayer& layer)
{
    const CDocument& doc = *front.document;
    dst.Resize(doc.GetWidth(), doc.GetHeight());
    dst.Clear();
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        CLayer& l = *doc.GetLayer(i);
        if (&l != &layer && l.GetParentId() != layer.GetId())
            continue;
        uint32_t p = 0;
        for (int y = 0; y < l.GetTiles32().Height(); ++y)
            for (int x = 0; x < l.GetTiles32().Width(); ++x) {
                l.GetTiles32().GetPixel(&p, x, y);
                if (p)
                    dst.SetPixel(x + l.GetOffsetX(), y + l.GetOffsetY(), p);
            }
    }
    return true;
}

struct AnimationTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};
    CAnimation& anim = *doc.GetAnimation();

    void SetUp() override
    {
        GetCompositeHooks().compositeSingleLayer.store(&CopyLayerHook);
        doc.Reset(40, 20);
    }
    void TearDown() override { GetCompositeHooks().compositeSingleLayer.store(nullptr); }

    CLayer* Append(int kind, int parentId = -1)
    {
        int index = -1;
        CLayer* layer = doc.GetLayers().AppendNewLayer(index);
        layer->Create(kind, doc.GetWidth(), doc.GetHeight(), &doc);
        layer->SetId(doc.GetMaxLayerId() + 1);
        layer->SetParentId(parentId);
        return layer;
    }
    // [A] [B C in folder F] [D]: frames 0, 1, 2; each pixel layer has one pixel at x = its frame.
    void BuildFrames()
    {
        Append(kLayer32bpp)->GetTiles32().SetPixel(0, 0, 0xFF000000);  // A, index 0
        CLayer* b = Append(kLayer32bpp);                                  // B, index 1
        b->GetTiles32().SetPixel(1, 0, 0x80FFFFFF);
        CLayer* c = Append(kLayer32bpp);                                  // C, index 2
        CLayer* f = Append(kLayerFolder);                                 // F, index 3
        b->SetParentId(f->GetId());
        c->SetParentId(f->GetId());
        Append(kLayer32bpp)->GetTiles32().SetPixel(2, 0, 0xFFFFFFFF);  // D, index 4
    }
    static uint8_t At(const CMipmap8& pyramid, int x, int y)
    {
        uint8_t v = 0;
        pyramid.GetLevel(0)->GetPixel(&v, x, y);
        return v;
    }
};

}  // namespace

TEST_F(AnimationTest, FramesFollowTheTopLevelLayers)
{
    BuildFrames();
    const int frameOf[] = {0, 1, 1, 1, 2};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(anim.GetFrameOfIndex(i), frameOf[i]) << i;
    EXPECT_EQ(anim.GetFrameOfIndex(-1), -1);
    EXPECT_EQ(anim.GetFrameOfIndex(5), -1);
    std::vector<int> frames;
    anim.GetFrames(frames);
    EXPECT_EQ(frames, (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(anim.GetIndexOfFrame(1), 3);
    EXPECT_EQ(anim.GetIndexOfFrame(-1), -1);
    EXPECT_EQ(anim.GetIndexOfFrame(3), -1);

    int base = -1;
    anim.GetFramesExceptBase(frames, base);
    EXPECT_EQ(frames.size(), 3u);
    EXPECT_EQ(base, 0);
    anim.SetBaseLayer(true);
    anim.GetFramesExceptBase(frames, base);
    EXPECT_EQ(frames, (std::vector<int>{3, 4}));
    EXPECT_EQ(base, 0);
}

TEST_F(AnimationTest, SingleFrameKeepsItsFrameWithTheBaseOption)
{
    Append(kLayer32bpp);
    anim.SetBaseLayer(true);
    std::vector<int> frames;
    int base = -1;
    anim.GetFramesExceptBase(frames, base);
    EXPECT_EQ(frames, std::vector<int>{0});
    EXPECT_EQ(base, 0);
    EXPECT_EQ(anim.GetNextFrame(), -1);
    EXPECT_EQ(anim.GetPrevFrame(), -1);
}

TEST_F(AnimationTest, NavigationAndShownFrames)
{
    BuildFrames();
    doc.SetCurrentLayer(2);  // C in frame 1
    EXPECT_EQ(anim.GetNextFrame(), 4);
    EXPECT_EQ(anim.GetPrevFrame(), 0);
    doc.SetCurrentLayer(4);
    EXPECT_EQ(anim.GetNextFrame(), -1);
    doc.StepFrame(true);  // wraps to the first frame
    EXPECT_EQ(doc.GetCurrentLayerIndex(), 0);
    EXPECT_EQ(anim.GetPrevFrame(), -1);

    anim.SetEnabled(true);
    doc.SetCurrentLayer(1);
    EXPECT_EQ(anim.GetCurrentFrame(), 1);
    EXPECT_TRUE(anim.IsLayerInShownFrame(3));
    EXPECT_FALSE(anim.IsLayerInShownFrame(0));
    anim.SetBaseLayer(true);
    EXPECT_TRUE(anim.IsLayerInShownFrame(0));
    EXPECT_FALSE(anim.IsLayerInShownFrame(4));
    // With the base on, the base is not drawn as previous onion of frame 1, nor a next onion of frame 0.
    EXPECT_FALSE(anim.ShowsPreviousOnion(1));
    EXPECT_TRUE(anim.ShowsNextOnion(1));
    EXPECT_FALSE(anim.ShowsNextOnion(0));
    anim.SetBaseLayer(false);
    EXPECT_TRUE(anim.ShowsPreviousOnion(1));
    EXPECT_TRUE(anim.ShowsNextOnion(0));

    const int fps[][2] = {{0, 1}, {-5, 1}, {1, 1}, {60, 60}, {120, 120}, {500, 120}};
    for (const auto& f : fps) {
        anim.SetFps(f[0]);
        EXPECT_EQ(anim.GetFps(), f[1]) << f[0];
    }
}

TEST_F(AnimationTest, CurrentLayerChangesRenderTheNeighbourFrames)
{
    BuildFrames();
    anim.SetEnabled(true);
    doc.SetCurrentLayer(2);  // frame 1: previous is A, next is D
    ASSERT_NE(anim.GetPrevOnion().GetLevel(0), nullptr);
    EXPECT_EQ(anim.GetPrevOnion().GetLevel(0)->Width(), 40);
    EXPECT_EQ(At(anim.GetPrevOnion(), 0, 0), 255);  // black, luminance mode: full coverage
    EXPECT_EQ(At(anim.GetNextOnion(), 2, 0), 0);    // white: no coverage in luminance mode
    EXPECT_EQ(At(anim.GetNextOnion(), 0, 0), 0);
    // Opacity mode takes the alpha.
    anim.SetOnionMode(1);
    doc.SetCurrentLayer(2);
    EXPECT_EQ(At(anim.GetNextOnion(), 2, 0), 255);
    // The first frame has an empty previous onion; the folder renders with its members.
    doc.SetCurrentLayer(0);
    EXPECT_EQ(At(anim.GetPrevOnion(), 0, 0), 0);
    EXPECT_EQ(At(anim.GetNextOnion(), 1, 0), 0x80);
    // A hidden frame renders empty.
    doc.GetLayer(3)->SetVisible(false);
    doc.SetCurrentLayer(0);
    EXPECT_EQ(At(anim.GetNextOnion(), 1, 0), 0);
    // The last frame has an empty next onion; level 1 of the pyramid follows level 0.
    doc.SetCurrentLayer(4);
    EXPECT_EQ(At(anim.GetNextOnion(), 2, 0), 0);
    EXPECT_NE(anim.GetPrevOnion().GetLevel(1), nullptr);

    // Animation mode off: the onion images keep their last rendering.
    anim.SetEnabled(false);
    doc.GetLayer(3)->SetVisible(true);
    doc.SetCurrentLayer(0);
    EXPECT_EQ(anim.GetCurrentFrame(), 2);
    EXPECT_EQ(At(anim.GetNextOnion(), 1, 0), 0);
}
