/*
 * Follows how marks grow one dirty rectangle and how it is emptied and filled again.
 */
#include <gtest/gtest.h>

#include "render/base/composite_cache.h"

TEST(CompositeCache, CollectsTheChangedArea)
{
    CCompositeCache cache(nullptr);
    EXPECT_TRUE(cache.Dirty().IsEmpty());
    cache.MarkDirty(10, 10, 5, 5);
    cache.MarkDirty(100, 0, 1, 1);
    // Columns 10 to 100 make the width 91 and rows 0 to 14 the height 15.
    EXPECT_TRUE(cache.Dirty() == TRect(10, 0, 91, 15));
    // After the reader empties it, the next mark alone defines it.
    cache.Dirty().SetEmpty();
    cache.MarkDirty(3, 4, 5, 6);
    EXPECT_TRUE(cache.Dirty() == TRect(3, 4, 5, 6));
    cache.Resize(640, 480);
    cache.Dirty().SetEmpty();
    cache.MarkAllDirty();
    EXPECT_TRUE(cache.Dirty() == TRect(0, 0, 640, 480));
}
