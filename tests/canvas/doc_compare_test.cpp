/*
 * Checks the snapshot comparison itself: a capture of the canvas document must equal another one
 * until something in the document differs. Both tests capture a starting state, make an edit and
 * compare a new capture with the first. Where the edit is taken back, equality is expected again,
 * which ties the difference to that edit.
 */
#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "doc_compare.h"

namespace {

struct DocCompareTest : CanvasFixture {};

TEST_F(DocCompareTest, CaptureSeesEveryKindOfDifference)
{
    Build({{kLayer32bpp}, {kLayer8bpp, 0, -1, "M"}, {kLayer1bpp}, {kLayer64bpp}}, 1);
    FillPattern(*Layer(0), 1);
    FillPattern(*Layer(1), 2);
    const TDocState before = Capture(doc);
    EXPECT_TRUE(SameDocument(before, Capture(doc)));

    // One pixel is enough to differ, and the message has to name the layer by its index.
    Layer(2)->GetTiles1().SetPixel(5, 7, 1);
    ::testing::AssertionResult r = SameDocument(before, Capture(doc));
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("layer 2"), std::string::npos) << r.message();
    Layer(2)->GetTiles1().SetPixel(5, 7, 0);
    EXPECT_TRUE(SameDocument(before, Capture(doc)));

    // A uniform tile equals the same pixels stored one by one.
    FillValue(*Layer(3), 0x1234, TRect(0, 0, 128, 128));
    const TDocState filled = Capture(doc);
    Layer(3)->GetTiles64().SetTileValue(0, 0, 0x1234);
    EXPECT_TRUE(SameDocument(filled, Capture(doc)));

    FillMaskPattern(*Layer(1), 4, TRect(10, 10, 3, 3));
    EXPECT_FALSE(SameDocument(before, Capture(doc)));
    Layer(1)->RemoveMask();
    EXPECT_FALSE(SameDocument(before, Capture(doc)));
}

TEST_F(DocCompareTest, CaptureSeesSelectionsAndCurrentIndices)
{
    Build({{kLayer32bpp}, {kLayer32bpp}}, 1);
    const TDocState before = Capture(doc);
    FillSelection(TRect(1, 1, 4, 4), 255);
    EXPECT_FALSE(SameDocument(before, Capture(doc)));
    doc.GetCurrentSelection()->Clear();
    EXPECT_TRUE(SameDocument(before, Capture(doc)));
    doc.SetCurrentLayer(0);
    EXPECT_FALSE(SameDocument(before, Capture(doc)));
    // Index 1 goes back first, so the opacity of layer 0 is the only difference left to find.
    doc.SetCurrentLayer(1);
    Layer(0)->SetOpacity(10);
    EXPECT_FALSE(SameDocument(before, Capture(doc)));
}

}  // namespace
