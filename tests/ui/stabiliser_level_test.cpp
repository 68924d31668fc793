/*
 * Checks that indexes up to 40 equal their level and later ones add ten: 43 gives 70.
 */
#include <gtest/gtest.h>

#include "ui/stabiliser_level.h"

TEST(StabiliserLevel, StepsOfTenAboveForty)
{
    const struct { int index, level; } cases[] = {{0, 0}, {1, 1}, {40, 40}, {41, 50}, {43, 70}, {46, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(StabiliserLevelFromIndex(c.index), c.level) << c.index;
}
