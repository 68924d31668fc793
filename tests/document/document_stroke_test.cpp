#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "core/util/progress.h"
#include "document/document.h"

namespace {

bool g_ctrl = false;

struct DocumentStrokeTest : ::testing::Test {
    TDocumentContext context;
    CDocument doc{context};

    DocumentStrokeTest()
    {
        doc.InitSingleLayer(200, 100, kLayer32bpp);
        SetKeyStateProvider([](int32_t key) { return key == kKeyControl && g_ctrl; });
    }
    ~DocumentStrokeTest() override { SetKeyStateProvider(nullptr); }

    TStrokeBuffers& Buffers() { return doc.GetStrokeBuffers(); }
    void MarkBuffers()
    {
        Buffers().Resize(200, 100);
        Buffers().edgeFore8.SetPixel(1, 1, 9);
        Buffers().coverage8.SetPixel(1, 1, 9);
        Buffers().work64a.SetPixel(1, 1, 9);
    }
};

// brush: 0 a pen, 1 an opaque edge brush, 2 an edge brush that is not opaque (pressure on opacity).
CBrushInfo MakeBrush(int brush)
{
    CBrushInfo b;
    if (brush == 0)
        return b;
    b.SetKindEdge();
    b.alpha = 1.0;
    b.blocks[0].uOpacityControl.enabled[kInputPressure] = brush == 2;
    return b;
}

}  // namespace

TEST_F(DocumentStrokeTest, BeginAndEndStrokeHoldTheEdgeBuffersOverCtrl)
{
    struct Case {
        bool end;        // EndStroke, else BeginStroke
        bool holdBefore;
        bool ctrl;
        int brush;
        bool edgeKept;
        bool holdAfter;
    };
    const Case cases[] = {
        // Begin: a hold without Ctrl clears the edge buffers; an opaque edge brush takes the hold from Ctrl.
        {false, false, false, 1, true, false},
        {false, false, true, 1, true, true},
        {false, true, false, 1, false, false},
        {false, true, true, 1, true, true},
        {false, true, true, 0, true, false},   // a pen drops the hold, Ctrl keeps the buffers this once
        {false, false, true, 2, true, false},  // pressure on opacity: not an opaque edge
        {false, true, false, 2, false, false},
        // End: only a hold with Ctrl keeps the edge buffers and the hold.
        {true, true, true, 1, true, true},
        {true, true, false, 1, false, false},
        {true, false, true, 1, false, false},
        {true, false, false, 0, false, false},
    };
    for (const Case& c : cases) {
        MarkBuffers();
        context.toolState.strokeBufferHold = c.holdBefore;
        g_ctrl = c.ctrl;
        const CBrushInfo brush = MakeBrush(c.brush);
        if (c.end)
            doc.EndStroke(brush);
        else
            doc.BeginStroke(brush);
        const std::string where = std::string(c.end ? "end" : "begin") + " hold " + std::to_string(c.holdBefore) +
                                  " ctrl " + std::to_string(c.ctrl) + " brush " + std::to_string(c.brush);
        EXPECT_EQ(Buffers().edgeFore8.HasTiles(), c.edgeKept) << where;
        EXPECT_EQ(context.toolState.strokeBufferHold, c.holdAfter) << where;
        // The stroke buffers outlive a begin and never an end.
        EXPECT_EQ(Buffers().coverage8.HasTiles(), !c.end) << where;
    }
    g_ctrl = false;
}

TEST_F(DocumentStrokeTest, EndStrokeKeepsTheLiquifyMapsOfAOneLayerLiquify)
{
    struct Case {
        bool liquifyTool;
        bool severalLayers;
        bool eraseThrough;
        bool mapsKept, scratchKept;
    };
    const Case cases[] = {
        {false, false, false, false, true},
        {true, false, false, true, true},    // the pending liquify step reads the maps
        {true, true, false, false, false},   // several layers: maps and every layer's scratch go
        {false, false, true, false, false},  // erase-through drops the scratch
    };
    for (const Case& c : cases) {
        MarkBuffers();
        CLayer* layer = doc.GetLayer(0);
        layer->ResizeWorkImages();
        layer->GetWork32().SetPixel(2, 2, 0xFF000000u);
        if (c.liquifyTool)
            context.toolState.SetLiquify();
        else
            context.toolState.SetBrush();
        CBrushInfo brush;
        if (c.liquifyTool) {
            brush.SetKind20();
            brush.options.kind20Flag = c.severalLayers;
        }
        if (c.eraseThrough) {
            brush.SetKindEraser();
            brush.options.value[0] = 1;
            ASSERT_TRUE(brush.IsEraseThrough());
        }
        doc.EndStroke(brush);
        EXPECT_EQ(Buffers().work64a.HasTiles(), c.mapsKept) << c.liquifyTool << c.severalLayers << c.eraseThrough;
        EXPECT_EQ(layer->GetWork32().HasTiles(), c.scratchKept) << c.liquifyTool << c.severalLayers << c.eraseThrough;
    }
}

TEST_F(DocumentStrokeTest, SwapScratchTilesTradesTheDirtyCellsOnly)
{
    CLayer* layer = doc.GetLayer(0);
    layer->ResizeWorkImages();
    // Cell (1, 0) is dirty: its pre-edit pixel sits in the work image; cell (0, 0) is not.
    layer->GetWork32().SetPixel(130, 5, 0xFF0000FFu);
    layer->GetTiles32().SetPixel(130, 5, 0xFFFF0000u);
    layer->GetTiles32().SetPixel(5, 5, 0xFF00FF00u);
    layer->GetDirtyGrid().MarkRect(TRect(128, 0, 10, 10));
    layer->SwapScratchTiles();
    uint32_t image = 0, work = 0, other = 0;
    layer->GetTiles32().GetPixel(&image, 130, 5);
    layer->GetWork32().GetPixel(&work, 130, 5);
    layer->GetTiles32().GetPixel(&other, 5, 5);
    EXPECT_EQ(image, 0xFF0000FFu);
    EXPECT_EQ(work, 0xFFFF0000u);
    EXPECT_EQ(other, 0xFF00FF00u);
    layer->SwapScratchTiles();
    layer->GetTiles32().GetPixel(&image, 130, 5);
    EXPECT_EQ(image, 0xFFFF0000u);
}
