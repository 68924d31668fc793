#include <gtest/gtest.h>

#include "brush/base/stroke_buffers.h"

TEST(StrokeBuffers, ClearsByFlagsAndKeepsTheLiquifyImagesAtTheSameSize)
{
    TStrokeBuffers set;
    set.Resize(300, 200);
    set.ResizeBlur(100, 50);
    EXPECT_EQ(set.blur32.Width(), 100);
    EXPECT_EQ(set.compose16.Width(), 0);
    set.coverage8.SetPixel(1, 1, 1);
    set.blockColor64[2].SetPixel(1, 1, 1);
    set.edgeBack8.SetPixel(1, 1, 1);
    set.work64a.SetPixel(1, 1, 1);
    EXPECT_EQ(set.AllocatedBytes(), 16384 + 131072 + 16384 + 131072);

    ClearStrokeBuffers(set, false, false);
    EXPECT_FALSE(set.coverage8.HasTiles());
    EXPECT_FALSE(set.blockColor64[2].HasTiles());
    EXPECT_TRUE(set.edgeBack8.HasTiles());
    EXPECT_TRUE(set.work64a.HasTiles());
    // A resize to the same size keeps the liquify images and their content.
    set.Resize(300, 200);
    EXPECT_TRUE(set.work64a.HasTiles());
    set.ClearStrokeBuffers(true, true);
    EXPECT_FALSE(set.edgeBack8.HasTiles());
    EXPECT_FALSE(set.work64a.HasTiles());
    set.Resize(30, 20);
    EXPECT_EQ(set.work64b.Width(), 30);
}
