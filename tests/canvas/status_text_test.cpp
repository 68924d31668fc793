/*
 * Checks the texts built from one TStatusInputs: pointer position, pixel values, hint, move offset
 * and drag size. Most tests fill the fixture's inputs and call the free text functions; the last
 * passes them to the tool controller, which stores the results in a position slot and an info
 * slot. Within a test the inputs carry over from step to step unless they are reset, so the order
 * of the steps matters. Layers are built by the canvas fixture and reach the text functions
 * through the layer pointer in the inputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "canvas/status_text.h"
#include "canvas_fixture.h"
#include "document/layer_mask.h"
#include "i18n/status_texts.h"

namespace {

struct StatusTextTest : CanvasFixture {
    TStatusInputs in;
    // Sets the raw and the snapped pointer alike, for tests where it must not matter which one the
    // tool reads.
    void Pointer(double x, double y)
    {
        in.pointerCanvas = in.pointerSnapped = TPointD(x, y);
    }
    static std::string S(const QString& s) { return s.toStdString(); }
};

// The starting spoitSource ends the pixel text with kLayerHint, source 1 with kCanvasHint. Each
// begins with a space and the text puts another before it, so two spaces are expected.
const std::string kCanvasHint = " Get canvas color with +Shift";
const std::string kLayerHint = " Get active layer color with +Shift";

}  // namespace

// Brush, dot and hand floor, so -0.1 gives -1. The rectangle tools round halves away from zero:
// -0.5 gives -1 and -9.5 gives -10, where floor(x + 0.5) would give 0 and -9.
TEST_F(StatusTextTest, PositionFloorsOrRoundsByTool)
{
    struct Case {
        void (*set)(TToolState&);
        double x, y;
        const char* expected;
    } const cases[] = {
        {[](TToolState& t) { t.SetBrush(); }, -0.5, 2.7, "( -1, 2 )"},
        {[](TToolState& t) { t.SetDot(); }, 3.9, -0.1, "( 3, -1 )"},
        {[](TToolState& t) { t.SetFillRect(); }, -0.5, 2.5, "( -1, 3 )"},
        {[](TToolState& t) { t.SetFillRect(); }, -0.4, 2.4, "( 0, 2 )"},
        {[](TToolState& t) { t.SetSelectRect(); }, 9.5, -9.5, "( 10, -10 )"},
        {[](TToolState& t) { t.SetHand(); }, 9.9, -0.1, "( 9, -1 )"},
    };
    for (const Case& c : cases) {
        // Starts from a new tool state so that no setting of the previous case's tool remains.
        in.tool = TToolState();
        c.set(in.tool);
        // The brush tools read the raw pointer, the others the snapped one.
        in.pointerCanvas = in.pointerSnapped = TPointD(c.x, c.y);
        EXPECT_EQ(S(PositionText(in)), c.expected);
    }
    in.tool.SetBrush();
    // The two pointers now differ, which shows the one each tool reads: 1.5 floors to 1 for the
    // brush, 7.5 to 7 for the hand.
    in.pointerCanvas = TPointD(1.5, 1.5);
    in.pointerSnapped = TPointD(7.5, 7.5);
    EXPECT_EQ(S(PositionText(in)), "( 1, 1 )");
    in.tool.SetHand();
    EXPECT_EQ(S(PositionText(in)), "( 7, 7 )");
    // A pointer beyond the int range or not a number saturates instead of overflowing.
    in.pointerSnapped = TPointD(std::nan(""), -1e300);
    // Not a number becomes 0. The low limit is -2147483647, one above the smallest int, so its
    // negation still fits an int.
    EXPECT_EQ(S(PositionText(in)), "( 0, -2147483647 )");
    in.tool.SetFillRect();
    in.pressSnapped = TPointD(-1e20, 0);
    in.pointerSnapped = TPointD(1e20, std::nan(""));
    // The width is the distance between both limits, about twice the largest int, so the
    // difference has to saturate as well.
    EXPECT_EQ(S(DragSizeText(in)), " ( -2147483647, 0 ) - ( 2147483647, 0 ) = ( 2147483647, 0 ) px = ( 0, 0 ) cm ");
}

TEST_F(StatusTextTest, NoCurrentLayerGivesPositionOnly)
{
    in.layer = nullptr;
    Pointer(4.2, 5.8);
    EXPECT_EQ(S(PositionText(in)), "( 4, 5 )");
    EXPECT_TRUE(PixelInfoText(in).isEmpty());
    EXPECT_TRUE(HintText(in).isEmpty());
}

TEST_F(StatusTextTest, PixelInfoPerLayerFormat)
{
    Build({{kLayer64bpp}, {kLayer32bpp}, {kLayer8bpp}, {kLayer1bpp}, {kLayer16bpp}}, 0);
    for (int i = 0; i < 5; ++i)
        Layer(i)->SetName(QStringLiteral("L%1").arg(i));
    // The 16 bit parts are alpha, red, green and blue from the top. The text gives the high byte
    // of each and then the full value: 0x1234 shows as 18 and as 4660. This format shows no layer
    // name.
    Layer(0)->GetTiles64().SetPixel(10, 10, 0x8000'FFFF'1234'0100ull);
    Layer(1)->GetTiles32().SetPixel(10, 10, 0x80FF4020u);
    Layer(2)->GetTiles8().SetPixel(10, 10, 128);
    Layer(3)->GetTiles1().SetPixel(10, 10, 1);
    in.pickedColour = 0xFF010203u;
    // The fractions check that the pixel is found by flooring: rounding 10.7 would read column 11,
    // which was never written.
    Pointer(10.7, 10.2);
    struct Case {
        int index;
        const char* expected;
    } const cases[] = {
        {0, "RGB [ 1, 2, 3 ] RGB/A [ 255, 18, 1 / 128 ] = [ 65535, 4660, 256 / 32768 ]"},
        {1, "RGB [ 1, 2, 3 ]   L1 RGB/A [ 255, 64, 32 / 128 ]"},
        {2, "RGB [ 1, 2, 3 ]   L2 [ 128 , 50% ]"},
        {3, "RGB [ 1, 2, 3 ]   L3 [1]"},
        {4, "RGB [ 1, 2, 3 ]"},
    };
    // The first RGB group repeats pickedColour whatever the layer holds. The 16 bit layer adds
    // nothing to it.
    for (const Case& c : cases) {
        in.layer = Layer(c.index);
        EXPECT_EQ(S(PixelInfoText(in)), std::string(c.expected) + " " + kLayerHint);
    }
    // A transparent 32-bit pixel, an empty 1-bit pixel, full 8-bit value; the radius prefix.
    Pointer(50, 50);
    Layer(2)->GetTiles8().SetPixel(50, 50, 255);
    in.spoitSource = 1;
    in.layer = Layer(1);
    EXPECT_EQ(S(PixelInfoText(in)), "RGB [ 1, 2, 3 ]   L1 RGB/A [ 0, 0, 0 / 0 ] " + kCanvasHint);
    in.layer = Layer(2);
    EXPECT_EQ(S(PixelInfoText(in)), "RGB [ 1, 2, 3 ]   L2 [ 255 , 100% ] " + kCanvasHint);
    in.layer = Layer(3);
    // Set only for the last case, because a radius puts the star in front and the two texts before
    // must not have it.
    in.spoitRadius = 2;
    EXPECT_EQ(S(PixelInfoText(in)), "* RGB [ 1, 2, 3 ]   L3 [0] " + kCanvasHint);
}

TEST_F(StatusTextTest, PixelInfoReadsAtLayerAndMaskOffsets)
{
    Build({{kLayer8bpp, 0, -1, "M"}}, 0);
    CLayer* layer = Layer(0);
    layer->SetName(QStringLiteral("A"));
    ASSERT_NE(layer->GetMask(), nullptr);
    layer->GetTiles8().SetPixel(10, 10, 51);
    layer->GetMask()->GetImage().SetPixel(10, 10, 0xFFFF);
    in.layer = layer;
    Pointer(10, 10);
    // 51 of 255 is 20%. The mask's 0xFFFF is shown on the 8 bit scale as 255.
    EXPECT_EQ(S(PixelInfoText(in)), "RGB [ 0, 0, 0 ]   A [ 51 , 20% ]    Mask: [ 255 , 100% ] " + kLayerHint);
    // Liquify: (0.5, 0) shows, (0, 0) shows nothing.
    koru::CImageTile64 map;
    ASSERT_TRUE(map.Resize(kWidth, kHeight));
    // A map pixel packs two signed offsets in units of 1/65536, x in the low half and y in the
    // high half. Here 32768 / 65536 gives x = 0.5; in the next pixel -212992 / 65536 gives y =
    // -3.25.
    map.SetPixel(10, 10, 32768);
    map.SetPixel(11, 10, uint64_t(uint32_t(-3 * 65536 - 16384)) << 32);
    in.liquifyMap = &map;
    EXPECT_NE(S(PixelInfoText(in)).find(kLayerHint + " Liq( 0.5, 0 )"), std::string::npos);
    Pointer(11, 10);
    EXPECT_NE(S(PixelInfoText(in)).find(" Liq( 0, -3.25 )"), std::string::npos);
    Pointer(12, 10);
    EXPECT_EQ(S(PixelInfoText(in)).find("Liq"), std::string::npos);
}

// Fields set earlier mostly stay set, so each step also shows which rule wins over those still in
// force. Moving or dropping a step changes what the later ones check.
TEST_F(StatusTextTest, HintRulesInOrder)
{
    Build({{kLayer32bpp}}, 0);
    in.layer = Layer(0);
    const auto hint = [&] { return HintText(in); };
    in.tool.SetBrush();
    EXPECT_EQ(hint(), textStatusW(13));
    in.strokeReadiness = 2;
    EXPECT_EQ(hint(), textStatusW(15));
    in.strokeReadiness = 5;
    EXPECT_EQ(hint(), textStatusW(kStatusReasonFolder));
    in.brushKind = 5;
    EXPECT_EQ(hint(), textStatusW(kStatusReasonFolder));  // a refusal keeps its reason under the edge pen
    // With the refusal cleared, brush kind 5 gets its own hint at last.
    in.strokeReadiness = 0;
    EXPECT_EQ(hint(), textStatusW(18));
    in.brushPressTrans = true;
    EXPECT_EQ(hint(), textStatusW(19));
    // brushPressTrans is still on, yet kind 10 with a base point gets text 32.
    in.brushKind = 10;
    in.scriptBasePoint = true;
    EXPECT_EQ(hint(), textStatusW(32));
    // The zoom keys append the drag direction.
    in.spaceCtrlAlt = true;
    in.zoomDir = 1;
    in.scriptBasePoint = false;
    EXPECT_EQ(hint(), textStatusW(25) + textStatusW(27));
    in.spaceCtrlAlt = false;
    // Snap ruler setup.
    in.snapSetup = true;
    in.snapKind = 6;
    EXPECT_EQ(hint(), textStatusW(30));
    // Three points during setup leave no hint. Once setup ends, the same kind and count give text
    // 29.
    in.snapPointCount = 3;
    EXPECT_TRUE(hint().isEmpty());
    in.snapSetup = false;
    EXPECT_EQ(hint(), textStatusW(29));
    in.snapVerticesFixed = true;
    in.tool.SetSelectRect();
    EXPECT_EQ(hint(), textStatusW(20));
    in.tool.SetMove();
    EXPECT_EQ(hint(), textStatusW(23));
    // A locked layer wins for the editing tools but not for the view tools; the transform clears all.
    Layer(0)->SetLocked(true);
    EXPECT_EQ(hint(), textStatusW(21));
    // The layer is still locked here; the hand tool just does not report it.
    in.tool.SetHand();
    EXPECT_TRUE(hint().isEmpty());
    in.tool.SetMove();
    in.transformActive = true;
    EXPECT_TRUE(hint().isEmpty());
}

// Each flag stays on when the next is set, so moving layers comes before the transform, and the
// transform before moving the selection.
TEST_F(StatusTextTest, MoveOffsetByPriority)
{
    EXPECT_TRUE(MoveOffsetText(in).isEmpty());
    in.movingSelection = true;
    in.pressCanvas = TPointD(10.2, 10.0);
    in.pointerCanvas = TPointD(4.0, 20.0);
    EXPECT_EQ(S(MoveOffsetText(in)), "-> ( -6, 10 )");
    in.transformActive = true;
    // Transform offsets are cut towards zero: -7.9 shows as -7, where flooring would give -8.
    in.transformOffsetX = -7.9;
    in.transformOffsetY = 3.2;
    EXPECT_EQ(S(MoveOffsetText(in)), "-> ( -7, 3 )");
    in.movingLayers = true;
    in.pendingMoveX = 128;
    in.pendingMoveY = -256;
    EXPECT_EQ(S(MoveOffsetText(in)), "-> ( 128, -256 )");
}

// The full form gives cm as pixels / dpi x 2.54, or 0 when dpi is 0. Coordinates are cut towards
// zero, so -5.5 shows as -5, and sizes lose their sign. Constrain or centre selects the short
// form. Constrain uses the longer side for both: (30, -10) gives 30, 30. Centre doubles before
// cutting: 10.5 gives 21, not 20. With both, 9 gives 18, 18.
TEST_F(StatusTextTest, DragSizeFullAndShortForms)
{
    struct Case {
        bool selectTool, constrain, centred;
        int dpi;
        TPointD press, pointer;
        const char* expected;
    } const cases[] = {
        {true, false, false, 300, {10, 20}, {310, 170}, " ( 10, 20 ) - ( 310, 170 ) = ( 300, 150 ) px = ( 2.54, 1.27 ) cm "},
        {false, false, false, 600, {0, 5}, {600, 5}, " ( 0, 5 ) - ( 600, 5 ) = ( 600, 0 ) px = ( 2.54, 0 ) cm "},
        {false, false, false, 0, {0, 0}, {-5.5, 3}, " ( 0, 0 ) - ( -5, 3 ) = ( 5, 3 ) px = ( 0, 0 ) cm "},
        {true, true, false, 300, {0, 0}, {30, -10}, " ( 30, 30 )"},
        {true, true, false, 300, {0, 0}, {0, 12}, " ( 12, 12 )"},
        {false, false, true, 300, {5, 5}, {15.5, 0}, " ( 21, 10 )"},
        {false, true, true, 300, {0, 0}, {-4, 9}, " ( 18, 18 )"},
    };
    for (const Case& c : cases) {
        in = TStatusInputs();
        if (c.selectTool)
            in.tool.SetSelectRect();
        else
            in.tool.SetFillRect();
        // Both families get the same options, so the tool alone decides which pair is read.
        in.fillConstrain = in.selectConstrain = c.constrain;
        in.fillFromCentre = in.selectFromCentre = c.centred;
        in.dpi = c.dpi;
        in.pressSnapped = c.press;
        in.pointerSnapped = c.pointer;
        EXPECT_EQ(S(DragSizeText(in)), c.expected);
    }
    // The options of one tool family do not act on the other.
    in = TStatusInputs();
    // The hand tool ignores selectConstrain and keeps the full form; 100 pixels at 254 dpi are 1
    // cm.
    in.tool.SetHand();
    in.selectConstrain = true;
    in.dpi = 254;
    in.pointerSnapped = TPointD(100, 0);
    EXPECT_EQ(S(DragSizeText(in)), " ( 0, 0 ) - ( 100, 0 ) = ( 100, 0 ) px = ( 1, 0 ) cm ");
}

// ShowHint and ShowPixelInfo each write both slots, while ShowMoveOffset touches the position
// only, so the order of calls decides which text is left.
TEST_F(StatusTextTest, ControllerSettersWriteTheirTexts)
{
    Build({{kLayer8bpp}}, 0);
    in.layer = Layer(0);
    in.tool.SetMove();
    Pointer(3, 4);
    CToolController& tc = controller;
    tc.ShowHint(in, false);
    EXPECT_EQ(S(tc.GetStatusText(CToolController::kStatusPositionText)), "( 3, 4 )");
    EXPECT_EQ(tc.GetStatusText(CToolController::kStatusInfoText), textStatusW(23));
    // Skipped during a stroke; the move offset writes only when a move is under way.
    Pointer(9, 9);
    tc.ShowHint(in, true);
    // No move flag is set yet, so the offset text is empty and must not wipe the position already
    // stored.
    tc.ShowMoveOffset(in);
    EXPECT_EQ(S(tc.GetStatusText(CToolController::kStatusPositionText)), "( 3, 4 )");
    in.movingLayers = true;
    in.pendingMoveX = 5;
    tc.ShowMoveOffset(in);
    EXPECT_EQ(S(tc.GetStatusText(CToolController::kStatusPositionText)), "-> ( 5, 0 )");
    tc.ShowPixelInfo(in);
    EXPECT_EQ(S(tc.GetStatusText(CToolController::kStatusPositionText)), "( 9, 9 )");
    EXPECT_EQ(S(tc.GetStatusText(CToolController::kStatusInfoText)), "RGB [ 0, 0, 0 ]   L1 [ 0 , 0% ] " + kLayerHint);
    tc.ClearPositionText();
    EXPECT_TRUE(tc.GetStatusText(CToolController::kStatusPositionText).isEmpty());
    // Without a current layer the position text stays and the others are empty.
    in.layer = nullptr;
    // The position was cleared just before, so this call writes it anew, and it must also empty
    // the info slot, which still held the pixel text.
    tc.ShowHint(in, false);
    EXPECT_EQ(S(tc.GetStatusText(CToolController::kStatusPositionText)), "( 9, 9 )");
    EXPECT_TRUE(tc.GetStatusText(CToolController::kStatusInfoText).isEmpty());
}
