// The material-layer refreshes: the tool controller's two forms and the document's, and the view's rebuild
// of the material outlines that the overlay draws.

#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "objects/base/material.h"

namespace {

struct MaterialRefreshTest : CanvasFixture {
    // Both pointers come from the document and are null until BuildVector runs. Each build sets
    // them anew, so do not keep copies across builds.
    CMaterial* rect = nullptr;
    CMaterial* stage = nullptr;

    // Leaves a filled rectangle as object 0 and a 3D stage as object 1. The flags and the view's
    // log are cleared last, so whatever a test then finds was caused by the refresh.
    void BuildVector()
    {
        Build({{kLayerVector}}, 0);
        rect = doc.AddMaterialToLayer(Layer(0), 0);
        rect->SetRect(10, 10, 20, 20);
        stage = doc.AddMaterialToLayer(Layer(0), 1);
        stage->MakeStage3D();
        // The stage bitmap takes its size from this rectangle, hence the width of 16 expected
        // after a render.
        stage->GetRect() = TRect(0, 0, 16, 12);
        doc.ClearModified();
        doc.ClearChangedFlags();
        view.Reset();
    }

    uint32_t ImagePixel(int x, int y) const { return TilePixel(Layer(0)->GetTiles32(), x, y); }
};

}  // namespace

TEST_F(MaterialRefreshTest, LayerRefreshRasterisesRendersTheStageAndMarks)
{
    BuildVector();
    controller.RefreshMaterialLayer(Layer(0), nullptr);
    EXPECT_EQ(ImagePixel(15, 15), 0xFF000000u) << "the layer's image drawn from its objects";
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(Layer(0)->IsChanged());
    EXPECT_EQ(view.renderCacheInvalidations, 1);
    ASSERT_FALSE(view.steps.empty());
    EXPECT_EQ(view.steps.front(), CDocumentView::TRefreshStep::kRebuildOutlines);
    EXPECT_EQ(rect->GetOutline().handles.size(), 9u);
    EXPECT_EQ(stage->GetBitmap32().Width(), 0) << "no material given: no stage render";

    controller.RefreshMaterialLayer(Layer(0), stage);
    EXPECT_EQ(stage->GetBitmap32().Width(), 16);
    EXPECT_GT(stage->GetPreview().Width(), 0);
}

TEST_F(MaterialRefreshTest, RectangleRefreshKeepsTheStageRenderAndInvalidatesTheRectangle)
{
    BuildVector();
    // The lighter form: the stage gets a preview but no full render, and only the given rectangle
    // is invalidated while the render cache is kept.
    controller.RefreshMaterialLayerRect(Layer(0), stage, 1, 2, 3, 4);
    EXPECT_EQ(stage->GetBitmap32().Width(), 0);
    EXPECT_GT(stage->GetPreview().Width(), 0);
    EXPECT_EQ(view.renderCacheInvalidations, 0);
    ASSERT_EQ(view.invalidations.size(), 1u);
    EXPECT_EQ(view.invalidations[0], TRect(1, 2, 3, 4));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(MaterialRefreshTest, CurrentMaterialRefreshOnlyWithACurrentMaterial)
{
    // A vector layer without objects has no current material, so the refresh must not even mark
    // the document modified.
    Build({{kLayerVector}}, 0);
    doc.ClearModified();
    doc.RefreshCurrentMaterial();
    EXPECT_FALSE(doc.IsModified());

    BuildVector();
    // Makes the stage current, so the refresh renders it as well as drawing the layer's image.
    Layer(0)->GetObjectList().SetCurrentIndex(1);
    doc.RefreshCurrentMaterial();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(stage->GetBitmap32().Width(), 16);
    EXPECT_EQ(ImagePixel(15, 15), 0xFF000000u);
}

// Selected materials follow the pending move; the others keep their place.
TEST_F(MaterialRefreshTest, OutlinesFollowThePendingMoveOfSelectedMaterials)
{
    BuildVector();
    CSelectableList<CMaterial>& objects = Layer(0)->GetObjectList();
    objects.SetSelected(0, true);
    objects.SetSelected(1, false);
    Layer(0)->AddMoveDelta(5, -3);
    view.RebuildMaterialOutlines(0);
    // Handle 0 is the top left corner: (10, 10) + (5, -3) = (15, 7). The unselected stage stays at
    // (0, 0).
    EXPECT_EQ(rect->GetOutline().handles[0], TPointD(15, 7));
    EXPECT_EQ(stage->GetOutline().handles[0], TPointD(0, 0));
    // The delta is still pending, but on a hidden layer the rebuilt outline ignores it and returns
    // to (10, 10).
    Layer(0)->SetVisible(false);
    view.RebuildMaterialOutlines(-1);
    EXPECT_EQ(rect->GetOutline().handles[0], TPointD(10, 10));
}
