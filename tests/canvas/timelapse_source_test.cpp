// The canvas controller as the time-lapse recorder's source.

#include "canvas_controller_fixture.h"

#include "tools/transform_tool.h"

TEST_F(CanvasControllerFixture, FittedCompositeForTheRecorder)
{
    // 4,000 x 1,000 is rendered at 1/4 to fit 1,440 x 1,440, over the light grey of a transparent background.
    canvas->ResetCanvas(4000, 1000, kLayer32bpp, 350);
    Doc().SetCheckerBg(true);
    const koru::CImage32& wide = canvas->GetFittedComposite(1440, 1440, false, false);
    EXPECT_EQ(wide.Width(), 1000);
    EXPECT_EQ(wide.Height(), 250);
    EXPECT_TRUE(wide.IsAll(0xFFF0F0F0u));
    Doc().SetCheckerBg(false);
    Doc().SetBgColor(0xFF102030u);
    EXPECT_TRUE(canvas->GetFittedComposite(1440, 1440, false, false).IsAll(0xFF102030u));

    // Below 2 x 2 pixels nothing is rendered: the first call leaves the image as constructed.
    auto small = CCanvasController::Create(core.get());
    ASSERT_NE(small, nullptr);
    small->ResetCanvas(3, 3, kLayer32bpp, 350);
    EXPECT_LT(small->GetFittedComposite(2, 2, false, false).Width(), 2);
}

TEST_F(CanvasControllerFixture, TransformAndPendingEditStates)
{
    EXPECT_FALSE(canvas->IsTransformActive());
    EXPECT_FALSE(canvas->HasPendingEdit());
    Doc().SetLiquifyPending(true);
    EXPECT_TRUE(canvas->HasPendingEdit());
    Doc().SetLiquifyPending(false);

    canvas->OnPointerPress(40, 40, 1.0, -1, 3);
    canvas->OnPointerRelease(90, 60, 1.0, -1, 3);
    CTransformTool* transform = canvas->GetToolController()->GetTransformTool();
    ASSERT_NE(transform, nullptr);
    ASSERT_TRUE(transform->BeginFree(&Doc()));
    EXPECT_TRUE(canvas->IsTransformActive());
    EXPECT_FALSE(canvas->HasPendingEdit());  // not moved yet
    transform->SetOffsetY(-2.0);
    EXPECT_TRUE(canvas->HasPendingEdit());
    transform->SetMode(1);  // a distort is no free transform
    EXPECT_FALSE(canvas->HasPendingEdit());
    transform->SetMode(0);
    transform->RestoreSaved();
    transform->End();
    EXPECT_FALSE(canvas->IsTransformActive());
    EXPECT_FALSE(canvas->HasPendingEdit());
}
