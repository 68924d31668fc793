// Layer > Fill on a masking layer and on a layer's own mask, against a pen stroke of the same grey, as the
// shown main window composites them.

#include <gtest/gtest.h>

#include "brush/base/brush_info.h"
#include "canvas/view_previews.h"
#include "render/base/composite_hooks.h"
#include "render/compositor.h"
#include "in_use_window.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGrey = 0xFF606060u;  // luma 96: hides 159 of 255
const TPointD kInside(100, 75);          // under the stroke and inside the selection
const TPointD kOutside(100, 30);         // outside both

// The picture's red layer under a masking layer (kind 0) or with its own mask (kind 1), the mask target
// current; the grey chosen as the foreground.
void SetUpMask(InUseWindow& w, int kind)
{
    w.canvas = new WidgetCanvas(CAppCore::Get());
    w.window->addCanvasWindow(w.canvas, QStringLiteral("Canvas"));
    koru::CImage32 red(200, 150);
    red.Fill(kRed);
    w.canvas->setDocumentImage32(red);
    w.Settle();
    if (kind == 0)
        w.Action("action_LayerAddMask")->trigger();
    else
        w.window->onLayerAddLM();  // the layer panel's mask button
    w.Settle();
    CAppCore::Get()->GetPaintContext().SetForeColor(kGrey);
}

// The merged document at a canvas point.
uint32_t Merged(InUseWindow& w, const TPointD& at)
{
    koru::CImage32 flat(200, 150);
    EXPECT_TRUE(w.Doc()->FlattenToImage(flat));
    uint32_t v = 0;
    flat.GetPixel(&v, int(at.x), int(at.y));
    return v;
}

// The compositor and view previews installed as the program's start installs them, the hooks of the process
// given back afterwards.
struct TStartHooks {
    TCompositeHooks& hooks = GetCompositeHooks();
    TCompositeLayersFunc layers = hooks.compositeLayersSerial.load();
    TCompositeRowsFunc rows = hooks.compositeDocumentRows.load();
    TCompositeTiles64Func tiles64 = hooks.compositeDocumentToTiles64.load();
    TCompositeSingleLayerFunc single = hooks.compositeSingleLayer.load();
    TFlattenDocumentFunc flatten = hooks.flattenDocument.load();

    TStartHooks()
    {
        InstallCompositor();
        InstallViewPreviews();
    }
    ~TStartHooks()
    {
        hooks.compositeLayersSerial.store(layers);
        hooks.compositeDocumentRows.store(rows);
        hooks.compositeDocumentToTiles64.store(tiles64);
        hooks.compositeSingleLayer.store(single);
        hooks.flattenDocument.store(flatten);
    }
};

// A full-opacity pen of radius 20; the shared paint settings given back afterwards.
struct TFullPen {
    CPaintContext& paint = CAppCore::Get()->GetPaintContext();
    CBrushInfo& brush = paint.CurrentBrush();
    const uint32_t fore = paint.ForeColor();
    const double radius = brush.curR, alpha = brush.alpha;

    TFullPen()
    {
        brush.curR = 20;
        brush.alpha = 1.0;
    }
    ~TFullPen()
    {
        paint.SetForeColor(fore);
        brush.curR = radius;
        brush.alpha = alpha;
    }
};

void Trigger(InUseWindow& w, const char* action)
{
    w.window->onLayerMenu();
    QAction* a = w.Action(action);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled()) << action;
    a->trigger();
    SettleEvents(300);
}

}  // namespace

TEST(FillOnMask, FillShowsWhatThePenOfTheSameGreyShows)
{
    const TStartHooks start;
    const TFullPen pen;

    struct Case {
        const char* name;
        int kind;
        bool selection;
    } cases[] = {
        {"masking layer", 0, false},
        {"masking layer, selection", 0, true},
        {"layer's own mask", 1, false},
        {"layer's own mask, selection", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InUseWindow w;
        SetUpMask(w, c.kind);
        const CLayer* target = w.Doc()->GetCurrentLayer();
        ASSERT_TRUE(c.kind == 0 ? target->IsMasking() : target->IsEditingMask());
        if (c.selection)
            w.Tools()->SelectRect(50, 50, 100, 50, 100, 50, 0);
        const QPoint inside = w.Window(kInside);
        const QRgb before = w.Shown(inside);
        ASSERT_EQ(Merged(w, kInside), kRed);

        Trigger(w, "action_LayerFill");
        const QRgb filled = w.Shown(inside);
        const uint32_t merged = Merged(w, kInside);
        EXPECT_NE(filled, before);
        // Red keeping luma 96 of its alpha, over the white of the flattened transparent canvas.
        EXPECT_NEAR(int(merged >> 8 & 0xFF), 255 - 96, 2) << std::hex << merged;
        EXPECT_EQ(merged >> 16 & 0xFF, 0xFFu) << std::hex << merged;
        EXPECT_EQ(Merged(w, kOutside), c.selection ? kRed : merged);

        // Undo and redo show the canvas as it was and as it was filled.
        Trigger(w, "action_EditUndo");
        EXPECT_EQ(w.Shown(inside), before);
        EXPECT_EQ(Merged(w, kInside), kRed);
        Trigger(w, "action_EditRedo");
        EXPECT_EQ(w.Shown(inside), filled);
        EXPECT_EQ(Merged(w, kInside), merged);

        // The pen with the same grey at full opacity shows the same.
        Trigger(w, "action_EditUndo");
        w.Drag(Qt::NoModifier, TPointD(40, 75), TPointD(160, 75));
        EXPECT_EQ(w.Shown(inside), filled);
        EXPECT_EQ(Merged(w, kInside), merged);
    }
}
